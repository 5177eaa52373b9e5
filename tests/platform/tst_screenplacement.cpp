/*
 * Tests two decisions without needing a real screen layout or window manager: whether a work area
 * calls for placing the window normally, and which X11 errors are kept from Qt. Both tests are
 * tables of cases fed straight into the function or filter, with made-up work areas and error
 * records.
 */
#include "ForeignWindowErrors.h"
#include "PlatformScreen.h"

#include <QWindow>
#include <QtTest>

#include <xcb/xcb.h>

class TestScreenPlacement : public QObject
{
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
    void foreignWindowErrors_data();
    void foreignWindowErrors();
};

void TestScreenPlacement::placement_data()
{
    QTest::addColumn<int>("availableHeight");
    QTest::addColumn<bool>("normal");
    QTest::addColumn<QRect>("geometry");
    // The screen height is fixed at 1080 in the test, so these rows lie below, on and above the
    // limit; an equal height does not count as taller.
    QTest::addRow("task bar visible") << 1040 << false << QRect();
    QTest::addRow("whole screen height") << 1080 << false << QRect();
    // A hidden task bar's work area reaching past the screen.
    QTest::addRow("taller than the screen") << 1081 << true << QRect(0, 0, 1920, 1079);
}

void TestScreenPlacement::placement()
{
    QFETCH(int, availableHeight);
    QFETCH(bool, normal);
    QFETCH(QRect, geometry);
    PlatformScreen::WorkArea area;
    // The edges are inclusive: a right edge of 1919 means a width of 1920, and a height of 1040
    // gives a bottom of 1039. Left and top keep their defaults.
    area.right = 1919;
    area.bottom = availableHeight - 1;
    QRect placed;
    QCOMPARE(PlatformScreen::placeWindowNormally(area, 1080, &placed), normal);
    // When the answer is no, the rectangle has to stay as empty as it was passed in.
    QCOMPARE(placed, geometry);
}

// A window manager's frame gone before Qt asked where it lies is dropped; the same error about
// a window of ours, any other error and any event go on to Qt.
void TestScreenPlacement::foreignWindowErrors_data()
{
    QTest::addColumn<QByteArray>("eventType");
    QTest::addColumn<int>("responseType");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<int>("majorCode");
    QTest::addColumn<bool>("ours");
    QTest::addColumn<bool>("dropped");
    const QByteArray xcb("xcb_generic_event_t");
    const int badWindow = ForeignWindowErrors::BadWindowError;
    const int translate = ForeignWindowErrors::TranslateCoordsRequest;
    constexpr int badMatch = 8;
    constexpr int getGeometry = 14;
    constexpr int configureNotify = 22;
    // Every later row changes one field of this one, so each condition of the filter is shown to
    // matter by itself. In X11 a response type of 0 marks an error, any other an event or reply.
    QTest::addRow("a frame gone") << xcb << 0 << badWindow << translate << false << true;
    QTest::addRow("a window of ours") << xcb << 0 << badWindow << translate << true << false;
    QTest::addRow("another request") << xcb << 0 << badWindow << getGeometry << false << false;
    QTest::addRow("another error") << xcb << 0 << badMatch << translate << false << false;
    QTest::addRow("an event") << xcb << configureNotify << badWindow << translate << false << false;
    QTest::addRow("another system's message") << QByteArray("windows_generic_MSG") << 0 << badWindow << translate
                                              << false << false;
}

void TestScreenPlacement::foreignWindowErrors()
{
    QFETCH(QByteArray, eventType);
    QFETCH(int, responseType);
    QFETCH(int, errorCode);
    QFETCH(int, majorCode);
    QFETCH(bool, ours);
    QFETCH(bool, dropped);
    QWindow window;
    // Creates the native window without showing it, so that there is an id which belongs to this
    // application.
    window.create();
    constexpr quint32 foreignWindow = 0x2004cf;
    // The foreign id is just a number, so a chance match with our own window has to be ruled out
    // first.
    QVERIFY(quint32(window.winId()) != foreignWindow);
    xcb_generic_error_t error{};
    error.response_type = quint8(responseType);
    error.error_code = quint8(errorCode);
    error.major_code = quint8(majorCode);
    error.resource_id = ours ? quint32(window.winId()) : foreignWindow;
    // The filter is called directly and never installed, so no real event passes through it.
    ForeignWindowErrors filter;
    QCOMPARE(filter.nativeEventFilter(eventType, &error, nullptr), dropped);
}

QTEST_MAIN(TestScreenPlacement)
#include "tst_screenplacement.moc"
