#include "PlatformScreen.h"

#include <QtTest>

class TestScreenPlacement : public QObject
{
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
};

void TestScreenPlacement::placement_data()
{
    QTest::addColumn<int>("availableHeight");
    QTest::addColumn<bool>("normal");
    QTest::addColumn<QRect>("geometry");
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
    area.right = 1919;
    area.bottom = availableHeight - 1;
    QRect placed;
    QCOMPARE(PlatformScreen::placeWindowNormally(area, 1080, &placed), normal);
    QCOMPARE(placed, geometry);
}

QTEST_GUILESS_MAIN(TestScreenPlacement)
#include "tst_screenplacement.moc"
