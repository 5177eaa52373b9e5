/*
 * Builds message boxes with fixed metrics and inspects the widgets inside, which are found by
 * object name. Geometry, fonts and colours are compared as exact rectangles or as fragments of
 * style sheets, so moving or renaming a part breaks these tests. The answer tests run a box
 * modally and act on it from a queued call, as a user would, then compare the number returned by
 * exec. Further tests cover dragging, scrollable text, scaling and skin colours.
 */
#include "CVDMsgBox.h"

#include <QtTest>
#include <QtWidgets>

// Needs a working window platform, since boxes are shown, clicked and moved here.
class TestMsgBox : public QObject
{
    Q_OBJECT
private slots:
    void layoutAtRatioOne();
    void buttonRows_data();
    void buttonRows();
    void confirmColourFollowsTheKind_data();
    void confirmColourFollowsTheKind();
    void answers_data();
    void answers();
    void escapeCancelsEverySet_data();
    void escapeCancelsEverySet();
    void dragOnlyFromTopStrip();
    void scrollableTextGrows();
    void scaledLayout();
    void skinColours();
};

// Leaves the ratios at their defaults and fixes only the font family, so the style sheet checks do
// not depend on the fonts of the machine.
static CVDMsgBox::Metrics ratioOne()
{
    CVDMsgBox::Metrics metrics;
    metrics.fontFamily = QStringLiteral("DejaVu Sans");
    return metrics;
}

// Returns null when the box has no such child. buttonRows relies on that to tell which buttons a
// set creates.
template<typename T>
static T *child(const CVDMsgBox &box, const char *name)
{
    return box.findChild<T *>(QLatin1String(name));
}

// Runs the box modally and performs the action once the run has started.
static int runWith(CVDMsgBox &box, const std::function<void()> &action)
{
    // exec blocks until the box is answered, so the action has to be queued first; a zero timer
    // fires once the modal loop is running. With the box as context, the call is dropped if the
    // box is destroyed before that.
    QTimer::singleShot(0, &box, action);
    return box.exec();
}

void TestMsgBox::layoutAtRatioOne()
{
    CVDMsgBox box(nullptr, 1, 8, false, ratioOne());
    QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(box.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(!box.parentWidget());
    QCOMPARE(child<QWidget>(box, "panel")->geometry(), QRect(0, 0, 560, 280));
    // The row fills the 560-pixel panel with equal side margins: 24 + 512 + 24.
    QCOMPARE(child<QLabel>(box, "titleLabel")->geometry(), QRect(24, 50, 512, 48));
    QCOMPARE(child<QLabel>(box, "textLabel")->geometry(), QRect(24, 97, 512, 85));
    QVERIFY(child<QLabel>(box, "titleLabel")->styleSheet().contains("font-size:28px"));
    QVERIFY(child<QLabel>(box, "textLabel")->styleSheet().contains("font-size:20px;font: normal;font-family:DejaVu Sans"));
    box.setTitle("Title");
    box.setText("Body");
    QCOMPARE(child<QLabel>(box, "titleLabel")->text(), QString("Title"));
    QCOMPARE(child<QLabel>(box, "textLabel")->text(), QString("Body"));
}

void TestMsgBox::buttonRows_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<QRect>("primary");
    QTest::addColumn<QRect>("secondary");
    QTest::addColumn<QRect>("cancel");
    QTest::addColumn<QString>("primaryText");
    // A single button spans the full 512 pixels. Two buttons take 244 each and three take 154
    // each, at steps of 177 (24, 201, 378). The primary button is the rightmost in every row.
    QTest::newRow("OK") << 1 << QRect(24, 206, 512, 50) << QRect() << QRect() << "Confirm";
    QTest::newRow("YESNO") << 4 << QRect(291, 206, 244, 50) << QRect(24, 206, 244, 50) << QRect() << "Yes";
    QTest::newRow("YESNOCANCEL") << 8 << QRect(378, 206, 154, 50) << QRect(201, 206, 154, 50)
                                 << QRect(24, 206, 154, 50) << "Yes";
    QTest::newRow("SMB_YESOPEN") << 16 << QRect(291, 206, 244, 50) << QRect(24, 206, 244, 50) << QRect()
                                 << "Open save path";
    // A set without a row of its own builds a box with no buttons at all.
    QTest::newRow("unknown") << 2 << QRect() << QRect() << QRect() << QString();
}

void TestMsgBox::buttonRows()
{
    QFETCH(int, set);
    QFETCH(QRect, primary);
    QFETCH(QRect, secondary);
    QFETCH(QRect, cancel);
    QFETCH(QString, primaryText);
    CVDMsgBox box(nullptr, set, 2, false, ratioOne());
    auto *p = child<QPushButton>(box, "primaryButton");
    auto *s = child<QPushButton>(box, "secondaryButton");
    auto *c = child<QPushButton>(box, "cancelButton");
    // A button that was not created is compared as an empty rectangle, so the table covers absence
    // as well as position.
    QCOMPARE(p ? p->geometry() : QRect(), primary);
    QCOMPARE(s ? s->geometry() : QRect(), secondary);
    QCOMPARE(c ? c->geometry() : QRect(), cancel);
    if (p) {
        QCOMPARE(p->text(), primaryText);
        QVERIFY(p->styleSheet().contains("#FF0000"));
        // In the sets that ask something the primary button is the default one and reacts to
        // Enter; the lone Confirm button is not marked as default.
        QCOMPARE(p->isDefault(), set != 1);
    }
    if (s)
        QVERIFY(s->styleSheet().contains("#555555"));
}

// An information box is acknowledged with the accent colour; a warning or an error keeps
// the red of the rows that ask.
void TestMsgBox::confirmColourFollowsTheKind_data()
{
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("colour");
    QTest::newRow("information") << int(CVDMsgBox::IconInfo) << "#0297D7";
    QTest::newRow("warning") << int(CVDMsgBox::IconWarning) << "#FF0000";
    QTest::newRow("error") << int(CVDMsgBox::IconError) << "#FF0000";
}

void TestMsgBox::confirmColourFollowsTheKind()
{
    QFETCH(int, icon);
    QFETCH(QString, colour);
    CVDMsgBox box(nullptr, CVDMsgBox::ButtonsOk, icon, false, ratioOne());
    auto *confirm = child<QPushButton>(box, "primaryButton");
    QVERIFY(confirm);
    // Matching the whole "background-color:" pair keeps a text or border colour of the same value
    // from passing. The style sheet is printed on failure.
    QVERIFY2(confirm->styleSheet().contains("background-color:" + colour), qPrintable(confirm->styleSheet()));
}

void TestMsgBox::answers_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    // The usual numbers are 0 for primary, 1 for secondary and 2 for cancel.
    QTest::newRow("confirm") << 1 << "primaryButton" << 0;
    QTest::newRow("yes") << 4 << "primaryButton" << 0;
    QTest::newRow("no") << 4 << "secondaryButton" << 1;
    QTest::newRow("yes of three") << 8 << "primaryButton" << 0;
    QTest::newRow("no of three") << 8 << "secondaryButton" << 1;
    QTest::newRow("cancel") << 8 << "cancelButton" << 2;
    // Set 16 breaks that pattern: its secondary button answers 0 and its primary answers 4. A
    // caller therefore has to judge the number by the set it asked for, not by the button's place.
    QTest::newRow("complete") << 16 << "secondaryButton" << 0;
    QTest::newRow("open") << 16 << "primaryButton" << 4;
}

void TestMsgBox::answers()
{
    QFETCH(int, set);
    QFETCH(QString, button);
    QFETCH(int, result);
    CVDMsgBox box(nullptr, set, 8, false, ratioOne());
    auto *target = box.findChild<QPushButton *>(button);
    // Stops the test here if the button is missing; otherwise the click would use a null pointer.
    QVERIFY(target);
    QCOMPARE(runWith(box, [target] { QTest::mouseClick(target, Qt::LeftButton); }), result);
}

void TestMsgBox::escapeCancelsEverySet_data()
{
    QTest::addColumn<int>("set");
    // Sets 1, 4 and 16 have no cancel button, and 3 is not one of the sets laid out above, yet
    // each must still be possible to dismiss.
    for (int set : {1, 4, 8, 16, 3})
        QTest::newRow(qPrintable(QString::number(set))) << set;
}

void TestMsgBox::escapeCancelsEverySet()
{
    QFETCH(int, set);
    CVDMsgBox box(nullptr, set, 1, false, ratioOne());
    // Escape gives 2, the number of the cancel button, so a caller cannot tell the two apart.
    QCOMPARE(runWith(box, [&box] { QTest::keyClick(&box, Qt::Key_Escape); }), 2);
    CVDMsgBox closed(nullptr, set, 1, false, ratioOne());
    // Closing the window takes the same way out as Escape. A fresh box is used because the first
    // has already finished its run.
    QCOMPARE(runWith(closed, [&closed] { closed.close(); }), 2);
}

void TestMsgBox::dragOnlyFromTopStrip()
{
    CVDMsgBox box(nullptr, 4, 4, false, ratioOne());
    box.setGeometry(100, 100, 560, 290);
    box.show();
    const QPoint start = box.pos();
    // Sends press, move and release straight to the box, past any label or button under the point,
    // so only the box's own mouse handling is tested.
    auto drag = [&box](Qt::MouseButton button, QPoint from) {
        QMouseEvent press(QEvent::MouseButtonPress, from, box.mapToGlobal(from), button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(&box, &press);
        const QPoint to = from + QPoint(30, 20);
        // Qt reports a move with no triggering button and lists the held one separately, hence
        // NoButton followed by the button.
        QMouseEvent move(QEvent::MouseMove, to, box.mapToGlobal(from) + QPoint(30, 20), Qt::NoButton, button,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&box, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, box.mapToGlobal(from) + QPoint(30, 20), button,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&box, &release);
    };
    // The strip ends between y = 57, which drags, and y = 58, which does not. The two drags that
    // must fail come first, because the last one really moves the box away from start.
    drag(Qt::LeftButton, QPoint(200, 58));
    QCOMPARE(box.pos(), start);
    drag(Qt::RightButton, QPoint(200, 20));
    QCOMPARE(box.pos(), start);
    drag(Qt::LeftButton, QPoint(200, 57));
    // The box follows the pointer by exactly the distance dragged.
    QCOMPARE(box.pos(), start + QPoint(30, 20));
}

void TestMsgBox::scrollableTextGrows()
{
    CVDMsgBox box(nullptr, 1, 8, true, ratioOne());
    auto *area = child<QScrollArea>(box, "textArea");
    QVERIFY(area);
    // With scrolling on, the scroll area takes the rectangle that the plain text label has
    // otherwise.
    QCOMPARE(area->geometry(), QRect(24, 97, 512, 85));
    QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // 60 copies of 33 characters make 1980, far more than fits into 512 by 85 pixels. The label
    // keeps its width and grows downward.
    box.setText(QString("A long line of words that wraps. ").repeated(60));
    auto *label = child<QLabel>(box, "textLabel");
    QCOMPARE(label->width(), 512);
    QVERIFY(label->height() > 85);
    QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
}

void TestMsgBox::scaledLayout()
{
    CVDMsgBox::Metrics metrics = ratioOne();
    // Positions and sizes follow widthRatio, as in 560 * 0.5 = 280 and 50 * 0.5 = 25. Font sizes
    // follow fontRatio alone: 28 * 1.5 = 42 for the title and 20 * 1.5 = 30 for the buttons.
    metrics.widthRatio = 0.5;
    metrics.fontRatio = 1.5;
    CVDMsgBox box(nullptr, 4, 4, false, metrics);
    QCOMPARE(child<QWidget>(box, "panel")->geometry(), QRect(0, 0, 280, 140));
    QCOMPARE(child<QLabel>(box, "titleLabel")->geometry(), QRect(12, 25, 256, 24));
    QVERIFY(child<QLabel>(box, "titleLabel")->styleSheet().contains("font-size:42px"));
    QVERIFY(child<QPushButton>(box, "primaryButton")->styleSheet().contains("font-size:30px"));
}


// Every part takes its colour from the skin's dialog and button colours, so a box looks as
// the skin's other dialogs do.
void TestMsgBox::skinColours()
{
    CVDMsgBox::Metrics metrics = ratioOne();
    // Every colour is different, so a part that took its neighbour's colour would be noticed.
    metrics.panelColour = QStringLiteral("#101112");
    metrics.borderColour = QStringLiteral("#202122");
    metrics.titleColour = QStringLiteral("#303132");
    metrics.textColour = QStringLiteral("#404142");
    metrics.warningColour = QStringLiteral("#505152");
    metrics.defaultColour = QStringLiteral("#606162");
    metrics.buttonTextColour = QStringLiteral("#707172");
    CVDMsgBox box(nullptr, CVDMsgBox::ButtonsYesNo, CVDMsgBox::IconQuestion, false, metrics);
    const QString panel = child<QWidget>(box, "panel")->styleSheet();
    QVERIFY2(panel.contains("background-color:#101112") && panel.contains("border-color:#202122"), qPrintable(panel));
    QVERIFY(child<QLabel>(box, "titleLabel")->styleSheet().contains("color:#303132"));
    QVERIFY(child<QLabel>(box, "textLabel")->styleSheet().contains("color:#404142"));
    // The primary button is painted with warningColour and the secondary with defaultColour.
    const QString yes = child<QPushButton>(box, "primaryButton")->styleSheet();
    QVERIFY2(yes.contains("background-color:#505152") && yes.contains("color:#707172"), qPrintable(yes));
    QVERIFY(child<QPushButton>(box, "secondaryButton")->styleSheet().contains("background-color:#606162"));
}

// The boxes are widgets, so a full QApplication has to exist before the first one is built.
QTEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
