// The tone-curve editor: presses, drags and releases on its plot, channels, its tables
// and its curve-layer parameters.
#include "CBezierPanel.h"
#include "CVDAppInstance.h"
#include "effectlayer/CELCurveParams.h"
#include "effectlayer/CEffectLayerAdjuster.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A panel of fixed size whose mouse handlers are called directly with built events, so a drag
// needs neither a window nor an event loop.
class Panel : public CBezierPanel
{
public:
    Panel()
    {
        setSize(QSizeF(Side, Side));
        setBorder(Border);
        init();
    }
    static constexpr int Side = 268;
    // A side of 268 less a border of 4 at both edges leaves a plot of 260 by 260 starting at (4,
    // 4). Changing either constant changes the rectangle that untouchedCurvesAreIdentity expects.
    static constexpr int Border = 4;

    void press(const QPointF &p) { send(QEvent::MouseButtonPress, p); }
    void move(const QPointF &p) { send(QEvent::MouseMove, p); }
    void release(const QPointF &p) { send(QEvent::MouseButtonRelease, p); }
    // Returns the nodes by value, so a test compares a snapshot and cannot edit the curve through
    // it. The const_cast is there because curve() hands out a const object.
    QList<QPoint> nodes(int channel = 0) { return const_cast<CCubicSplineData &>(curve(channel)).getKeyNodesPtr(); }

private:
    void send(QEvent::Type type, const QPointF &p)
    {
        // Qt reports the buttons still held after the event, so a release carries none while a
        // press and a move carry the left one.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, p, Qt::LeftButton, buttons, Qt::NoModifier);
        if (type == QEvent::MouseButtonPress)
            mousePressEvent(&event);
        else if (type == QEvent::MouseMove)
            mouseMoveEvent(&event);
        else
            mouseReleaseEvent(&event);
    }
};

QByteArray identity()
{
    QByteArray table(256, '\0');
    for (int i = 0; i < 256; ++i)
        table[i] = char(i);
    // Entry i holds i. Values above 127 may be negative as char (200 becomes -56 where char is
    // signed), but the bytes still compare equal to those of a panel's table.
    return table;
}

} // namespace

class TestBezierPanel : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { CVDAppInstance::ReleaseInstance(); }

    void untouchedCurvesAreIdentity()
    {
        Panel panel;
        QCOMPARE(panel.plotRect(), QRect(4, 4, 260, 260));
        for (int i = 0; i < CBezierPanel::Curves; ++i)
            QCOMPARE(panel.lookupTable(i), identity());
    }

    void freePressAddsANodeAndReleaseEndsTheDrag()
    {
        Panel panel;
        QSignalSpy changed(&panel, &CBezierPanel::curveChanged);
        const QPointF at = panel.toItem(QPoint(130, 60));
        panel.press(at);
        // The press itself signals once with true, meaning a drag in progress. The release then
        // signals with false, which makes two in all.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toBool(), true);
        // An untouched curve has two nodes, so the new one makes three. Its x of 130 lies between
        // the ends, which gives it index 1.
        QCOMPARE(panel.nodes().size(), 3);
        QCOMPARE(panel.selectedKey(), 1);
        panel.release(at);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(1).at(0).toBool(), false);
        QVERIFY(panel.lookupTable(0) != identity());
    }

    void pressOnANodeWaitsForTheFirstMove()
    {
        Panel panel;
        const QPointF at = panel.toItem(QPoint(130, 60));
        panel.press(at);
        panel.release(at);
        // The spy starts after the first click has placed the node, so only signals of the second
        // press and its drag are counted.
        QSignalSpy changed(&panel, &CBezierPanel::curveChanged);
        panel.press(at + QPointF(3, -3)); // inside the node's hit square
        QCOMPARE(changed.size(), 0);
        QCOMPARE(panel.selectedKey(), 1);
        panel.move(at + QPointF(0, -40));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toBool(), true);
        // Past the top of the plot the node stays on its edge.
        panel.move(QPointF(at.x(), -200));
        // Node y grows upwards: a pointer far above the item gives the largest value, 260, while x
        // keeps its 130.
        QCOMPARE(panel.nodes().at(1), QPoint(130, 260));
        panel.release(QPointF(at.x(), -200));
        // None for the press on the existing node, one for each of the two moves and one for the
        // release make three.
        QCOMPARE(changed.size(), 3);
    }

    void pressesOutsideThePlotDoNothing()
    {
        Panel panel;
        QSignalSpy changed(&panel, &CBezierPanel::curveChanged);
        // The point (1, 1) lies in the border, since the plot starts at (4, 4).
        panel.press(QPointF(1, 1));
        panel.release(QPointF(1, 1));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(panel.nodes().size(), 2);
    }

    void channelsOutOfRangeAreIgnored()
    {
        Panel panel;
        panel.setRGBChannel(2);
        QCOMPARE(panel.currentChannel(), 2);
        // Both 5 and -1 must leave the channel at 2. They are tried after a valid change, so
        // falling back to channel 0 would be noticed.
        panel.setRGBChannel(5);
        panel.setRGBChannel(-1);
        QCOMPARE(panel.currentChannel(), 2);
        // Edits go to the current channel only.
        const QPointF at = panel.toItem(QPoint(100, 200));
        panel.press(at);
        panel.release(at);
        QCOMPARE(panel.nodes(2).size(), 3);
        QCOMPARE(panel.nodes(0).size(), 2);
    }

    void parametersRoundTrip()
    {
        Panel panel;
        // The first and the last channel are edited and the two between stay untouched, so a
        // mix-up of channels in the saved text would show.
        for (int channel : {0, 3}) {
            panel.setRGBChannel(channel);
            for (const QPoint &p : {QPoint(60, 100), QPoint(200, 150)}) {
                const QPointF at = panel.toItem(p);
                panel.press(at);
                panel.release(at);
            }
        }
        const QString json = panel.getJsonParam();
        Panel other;
        other.initWithJsonParam(json);
        for (int i = 0; i < CBezierPanel::Curves; ++i)
            QCOMPARE(other.curve(i).getKeyNodesModelMap(), panel.curve(i).getKeyNodesModelMap());
        // Two end nodes and two added ones make four. This also rules out that the loop above
        // compared curves that had both lost their nodes.
        QCOMPARE(other.curve(3).getKeyNodesModelMap().size(), 4);
        QCOMPARE(other.lookupTable(3), panel.lookupTable(3));
    }

    // A curve read from a layered file joins its nodes as that file does: the panel draws the
    // table the page applies, and its parameters keep that kind.
    void fileCurveShowsWhatThePageApplies()
    {
        CELCurveParams params;
        params.points = {{QPoint(0, 0), QPoint(70, 30), QPoint(150, 210), QPoint(255, 255)},
                         {QPoint(0, 0), QPoint(255, 255)},
                         {QPoint(0, 0), QPoint(255, 255)},
                         {QPoint(0, 0), QPoint(255, 255)}};
        params.natural = true;
        const QString json = params.toJson();
        // Pixel x of the ramp has the grey value x, so after the adjustment it holds the curve's
        // output for input x. That lets the picture be compared with the panel's table entry by
        // entry.
        QImage ramp(256, 1, QImage::Format_ARGB32);
        for (int x = 0; x < 256; ++x)
            ramp.setPixel(x, 0, qRgb(x, x, x));
        QVERIFY(CEffectLayerAdjuster::apply(json, ramp));
        Panel panel;
        panel.initWithJsonParam(json);
        const QByteArray table = panel.lookupTable(0);
        // The cast to uchar matters for entries above 127, which could otherwise turn into
        // negative integers and never match qRed.
        for (int x = 0; x < 256; ++x)
            QCOMPARE(int(uchar(table.at(x))), qRed(ramp.pixel(x, 0)));
        CELCurveParams back;
        back.fromJson(panel.getJsonParam());
        QVERIFY(back.natural);
        // The editor's own curves stay monotone: a new panel does not inherit the kind.
        panel.reset();
        // Read into a new object, so the flag checked below cannot be left over from the
        // parameters read before the reset.
        CELCurveParams fresh;
        fresh.fromJson(panel.getJsonParam());
        QVERIFY(!fresh.natural);
    }

    void paintsTheCurveAndItsNodes()
    {
        Panel panel;
        const QPointF at = panel.toItem(QPoint(130, 60));
        // There is no release here: the node has just been added by the press and is still the
        // selected one when the panel paints.
        panel.press(at);
        QImage picture(Panel::Side, Panel::Side, QImage::Format_ARGB32);
        picture.fill(Qt::black);
        QPainter painter(&picture);
        panel.paint(&painter);
        painter.end();
        // The selected node is filled white.
        QCOMPARE(picture.pixelColor(at.toPoint()), QColor(Qt::white));
    }
};

// The test class is declared in this source file, so the moc output has to be included after it.
// Without that the Q_OBJECT parts would be undefined at link time.
QTEST_MAIN(TestBezierPanel)
#include "tst_bezierpanel.moc"
