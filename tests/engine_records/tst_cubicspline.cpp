/*
 * Checks the editable tone curve behind CCubicSplineData: nodes live in plot coordinates, while
 * the colour map and the model nodes use 0 to 255. The cases follow one path: set the plot size
 * with init, change the nodes by hand, from model levels or from fractions, then read back nodes,
 * curve and map. Refused edits and failed loads must leave the earlier nodes in place, so those
 * cases take a copy first and compare afterwards. Each case builds its own objects and shares no
 * state with the others.
 */
#include "CCubicSplineData.h"

#include <QtTest>

class TestCubicSpline : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name plus _data, and runs the plain slot once
    // for each row the _data slot adds.
    void untouchedCurveIsIdentity_data();
    void untouchedCurveIsIdentity();
    void addKeyNode_data();
    void addKeyNode();
    void moveAndDeleteRules();
    void curvePassesThroughNodesAndStaysMonotone();
    void curvePointsCoverThePlot();
    void modelNodesRoundTrip();
    void setKeyNodesSanitises();
    void rateNodes();
    void streamRoundTrip();
    void truncatedStreamIsRefused();
};

static bool isIdentity(const CCubicSplineData &d)
{
    // A missing key falls back to i and so counts as identity. That is why the caller checks
    // separately that the map holds 256 entries.
    QMap<int, int> map;
    d.getColorMap(map);
    for (int i = 0; i < 256; ++i) {
        if (map.value(i, i) != i)
            return false;
    }
    return true;
}

void TestCubicSpline::untouchedCurveIsIdentity_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    // A width of -1 marks the row that leaves out init and tests the object as constructed. The
    // zero row does call init, with an empty plot.
    QTest::newRow("default") << -1 << -1;
    QTest::newRow("255x255") << 255 << 255;
    QTest::newRow("editor 292x312") << 292 << 312;
    QTest::newRow("small 17x9") << 17 << 9;
    QTest::newRow("wide 1000x50") << 1000 << 50;
    QTest::newRow("zero size") << 0 << 0;
}

void TestCubicSpline::untouchedCurveIsIdentity()
{
    QFETCH(int, w);
    QFETCH(int, h);
    CCubicSplineData d;
    if (w >= 0)
        d.init(w, h, QPoint(0, 0), QPoint(w, h));
    QVERIFY(isIdentity(d));
    QMap<int, int> map;
    d.getColorMap(map);
    QCOMPARE(map.size(), 256);
    QCOMPARE(d.getKeyNodesModelMap(), (QList<QPoint>{QPoint(0, 0), QPoint(255, 255)}));
}

void TestCubicSpline::addKeyNode_data()
{
    QTest::addColumn<QPoint>("pt");
    QTest::addColumn<int>("expected");
    // Plot 200x100 with an extra node at x 100.
    QTest::newRow("between ends") << QPoint(50, 40) << 1;
    // The result is the index in x order: 150 lies behind the nodes at 0 and 100, so it gets 2.
    // Only the x distance decides closeness: 107 is refused although its y is 10 away from the
    // node, and 108 is accepted.
    QTest::newRow("after the middle node") << QPoint(150, 40) << 2;
    QTest::newRow("7 px from a node") << QPoint(107, 40) << -1;
    QTest::newRow("8 px from a node") << QPoint(108, 40) << 2;
    QTest::newRow("7 px from the start") << QPoint(7, 0) << -1;
    QTest::newRow("on the end node") << QPoint(200, 10) << -1;
    QTest::newRow("left of the plot") << QPoint(-1, 10) << -1;
    QTest::newRow("above the plot") << QPoint(50, 101) << -1;
    QTest::newRow("below the plot") << QPoint(50, -1) << -1;
}

void TestCubicSpline::addKeyNode()
{
    QFETCH(QPoint, pt);
    QFETCH(int, expected);
    CCubicSplineData d;
    d.init(200, 100, QPoint(0, 0), QPoint(200, 100));
    QCOMPARE(d.addKeyNode(QPoint(100, 30)), 1);
    // A copy, taken after the middle node went in, so that a refused point can be shown to leave
    // the list as it was.
    const QList<QPoint> before = d.getKeyNodesPtr();
    QCOMPARE(d.addKeyNode(pt), expected);
    if (expected < 0)
        QCOMPARE(d.getKeyNodesPtr(), before);
    else
        QCOMPARE(d.getKeyNodesPtr().at(expected), pt);
}

void TestCubicSpline::moveAndDeleteRules()
{
    // With the two added nodes the indexes are 0 and 3 for the ends and 1 and 2 between them,
    // which makes 4 the first index past the list.
    CCubicSplineData d;
    d.init(200, 100, QPoint(0, 0), QPoint(200, 100));
    QCOMPARE(d.addKeyNode(QPoint(60, 30)), 1);
    QCOMPARE(d.addKeyNode(QPoint(120, 70)), 2);

    QVERIFY(d.moveKeyNode(1, QPoint(80, 40)));
    QCOMPARE(d.getKeyNodesPtr().at(1), QPoint(80, 40));
    QVERIFY2(!d.moveKeyNode(1, QPoint(130, 40)), "may not pass its right neighbour");
    QVERIFY2(!d.moveKeyNode(1, QPoint(120, 40)), "may not land on its neighbour");
    QVERIFY2(!d.moveKeyNode(2, QPoint(0, 40)), "may not pass its left neighbour");
    QVERIFY2(!d.moveKeyNode(1, QPoint(80, 101)), "may not leave the plot");
    QVERIFY(!d.moveKeyNode(4, QPoint(10, 10)));
    QVERIFY(!d.moveKeyNode(-1, QPoint(10, 10)));

    // End nodes move only vertically.
    QVERIFY(d.moveKeyNode(0, QPoint(50, 20)));
    QCOMPARE(d.getKeyNodesPtr().first(), QPoint(0, 20));
    QVERIFY(d.moveKeyNode(3, QPoint(10, 90)));
    QCOMPARE(d.getKeyNodesPtr().last(), QPoint(200, 90));

    QVERIFY(!d.delKeyNode(0));
    QVERIFY(!d.delKeyNode(3));
    QVERIFY(!d.delKeyNode(4));
    QVERIFY(!d.delKeyNode(-1));
    // Removing index 1 shifts the later nodes down, so (120, 70) moves from index 2 to 1. Indexes
    // held by a caller are stale after this.
    QVERIFY(d.delKeyNode(1));
    QCOMPARE(d.getKeyNodesPtr().size(), 3);
    QCOMPARE(d.getKeyNodesPtr().at(1), QPoint(120, 70));
}

void TestCubicSpline::curvePassesThroughNodesAndStaysMonotone()
{
    CCubicSplineData d;
    // The middle part climbs 230 levels in 64 steps between two nearly flat parts, a shape where
    // an unrestrained cubic tends to swing past its nodes.
    const QList<QPoint> nodes{QPoint(0, 0), QPoint(64, 10), QPoint(128, 240), QPoint(255, 255)};
    d.setKeyNodesForModel(nodes);
    QMap<int, int> map;
    d.getColorMap(map);
    for (const QPoint &p : nodes)
        QCOMPARE(map.value(p.x()), p.y());
    for (int i = 1; i < 256; ++i) {
        QVERIFY2(map.value(i) >= map.value(i - 1), qPrintable(QString::number(i)));
        QVERIFY(map.value(i) >= 0 && map.value(i) <= 255);
    }

    // A curve that goes down and up again stays inside 0-255 without
    // overshooting its nodes.
    d.setKeyNodesForModel({QPoint(0, 255), QPoint(100, 0), QPoint(200, 255), QPoint(255, 0)});
    // The turning nodes sit on the limits 0 and 255 themselves, so the curve has no room to
    // overshoot at a turn.
    d.getColorMap(map);
    for (int i = 0; i < 256; ++i)
        QVERIFY(map.value(i) >= 0 && map.value(i) <= 255);
    QCOMPARE(map.value(100), 0);
    QCOMPARE(map.value(200), 255);
}

void TestCubicSpline::curvePointsCoverThePlot()
{
    CCubicSplineData d;
    d.init(300, 120, QPoint(0, 0), QPoint(300, 120));
    QVERIFY(d.addKeyNode(QPoint(150, 100)) > 0);
    // The curve is in plot units with one entry per column, both edges included: a width of 300
    // gives keys 0 to 300, which is 301 entries.
    const QMap<int, int> &curve = d.getCurlvePointsPtr();
    QCOMPARE(curve.size(), 301);
    QCOMPARE(curve.firstKey(), 0);
    QCOMPARE(curve.lastKey(), 300);
    QCOMPARE(curve.value(150), 100);
    QCOMPARE(curve.value(0), 0);
    QCOMPARE(curve.value(300), 120);
    for (int v : curve)
        QVERIFY(v >= 0 && v <= 120);
}

void TestCubicSpline::modelNodesRoundTrip()
{
    const QList<QPoint> levels{QPoint(0, 10), QPoint(40, 90), QPoint(200, 180), QPoint(255, 240)};
    CCubicSplineData exact;
    exact.setKeyNodesForModel(levels);
    QCOMPARE(exact.getKeyNodesModelMap(), levels);

    CCubicSplineData scaled;
    scaled.init(292, 312, QPoint(0, 0), QPoint(292, 312));
    scaled.setKeyNodesForModel(levels);
    const QList<QPoint> back = scaled.getKeyNodesModelMap();
    QCOMPARE(back.size(), levels.size());
    for (int i = 0; i < levels.size(); ++i) {
        // Nodes are held as whole plot positions, so levels may shift by one on the way back.
        // Level 40 corresponds to about 45.8 of 292 columns, which has to be rounded.
        QVERIFY(qAbs(back.at(i).x() - levels.at(i).x()) <= 1);
        QVERIFY(qAbs(back.at(i).y() - levels.at(i).y()) <= 1);
    }
}

void TestCubicSpline::setKeyNodesSanitises()
{
    CCubicSplineData d;
    // Sorted by x, the first node given for an x wins, values clamped to 0-255.
    d.setKeyNodesForModel({QPoint(255, 255), QPoint(100, 50), QPoint(-4, 0), QPoint(100, 70), QPoint(400, -9)});
    // Clamping comes before the duplicate check: (400, -9) becomes x 255 and loses to the (255,
    // 255) given earlier. In the same way (-4, 0) becomes the start node and (100, 70) is dropped.
    QCOMPARE(d.getKeyNodesModelMap(), (QList<QPoint>{QPoint(0, 0), QPoint(100, 50), QPoint(255, 255)}));

    // Fewer than two nodes cannot make a curve: the old one stays.
    const QList<QPoint> before = d.getKeyNodesPtr();
    d.setKeyNodesForModel({});
    d.setKeyNodesForModel({QPoint(10, 10)});
    // Two nodes that share an x collapse into one, so this input is also too short.
    d.setKeyNodesForModel({QPoint(10, 10), QPoint(10, 20)});
    QCOMPARE(d.getKeyNodesPtr(), before);
}

void TestCubicSpline::rateNodes()
{
    CCubicSplineData d;
    d.init(200, 100, QPoint(0, 0), QPoint(200, 100));
    // Fractions are scaled by the plot size: 0.5 of 200 is 100 and 0.25 of 100 is 25.
    d.setKeyNodesForRate({QPointF(0, 0), QPointF(0.5, 0.25), QPointF(1, 1)});
    QCOMPARE(d.getKeyNodesPtr(), (QList<QPoint>{QPoint(0, 0), QPoint(100, 25), QPoint(200, 100)}));
    // A node with a NaN coordinate is dropped alone. The two that remain still make a curve and
    // replace the earlier three nodes.
    d.setKeyNodesForRate({QPointF(0, 0), QPointF(qQNaN(), 0.5), QPointF(1, 1)});
    QCOMPARE(d.getKeyNodesPtr(), (QList<QPoint>{QPoint(0, 0), QPoint(200, 100)}));
}

void TestCubicSpline::streamRoundTrip()
{
    CCubicSplineData d;
    d.init(292, 312, QPoint(0, 0), QPoint(292, 312));
    QVERIFY(d.addKeyNode(QPoint(100, 200)) > 0);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        d.save(out);
    }
    // Left without init on purpose: the plot size checked below has to come from the stream.
    CCubicSplineData back;
    QDataStream in(bytes);
    QVERIFY(back.load(in));
    QCOMPARE(back.getKeyNodesPtr(), d.getKeyNodesPtr());
    QCOMPARE(back.plotWidth(), 292);
    QCOMPARE(back.plotHeight(), 312);
    QCOMPARE(back.getCurlvePointsPtr(), d.getCurlvePointsPtr());
}

void TestCubicSpline::truncatedStreamIsRefused()
{
    CCubicSplineData d;
    QVERIFY(d.addKeyNode(QPoint(100, 200)) > 0);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        d.save(out);
    }
    for (int cut : {0, 3, 10, bytes.size() - 1}) {
        CCubicSplineData back;
        // Nodes unlike both the defaults and the saved ones, so that a half-applied load would
        // show.
        back.setKeyNodesForModel({QPoint(0, 30), QPoint(255, 200)});
        const QList<QPoint> before = back.getKeyNodesPtr();
        QDataStream in(bytes.left(cut));
        QVERIFY(!back.load(in));
        QCOMPARE(back.getKeyNodesPtr(), before);
    }
    // A count far beyond the bytes that follow.
    QByteArray huge;
    {
        QDataStream out(&huge, QIODevice::WriteOnly);
        // The stream ends right after the count of 1000, so load has to fail instead of making up
        // nodes.
        out << quint16(1) << qint32(255) << qint32(255) << qint32(1000);
    }
    CCubicSplineData back;
    QDataStream in(huge);
    QVERIFY(!back.load(in));
}

// Starts the cases with a core application, without a GUI. The moc include below is needed because
// the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestCubicSpline)
#include "tst_cubicspline.moc"
