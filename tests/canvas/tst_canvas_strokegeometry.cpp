/*
 * Checks the arithmetic of stroke smoothing against numbers worked out by hand: averaging raw
 * input points, placing curve control points, chaining them through the smoother and finding where
 * a stroke crosses itself. The tests share no state. The smoother alone keeps state between calls
 * and is driven through begin, next and finish.
 */
#include "CStrokeSmoother.h"
#include "StrokeGeometry.h"

#include <QtTest>

using namespace StrokeGeometry;

class tst_canvas_strokegeometry : public QObject
{
    Q_OBJECT

private slots:
    void weightedAverageOfValues()
    {
        // The weights sum to 31, so 31 in the last slot gives 31 * 16 / 31 = 16.
        const double weights[6] = {1, 2, 3, 4, 5, 16};
        const double equal[6] = {7, 7, 7, 7, 7, 7};
        QCOMPARE(weightedAverage(equal, 6, weights), 7.0);
        const double newest[6] = {0, 0, 0, 0, 0, 31};
        QCOMPARE(weightedAverage(newest, 6, weights), 16.0);
    }

    void inputAveraging()
    {
        QPolygonF input;
        input << QPointF(4, -2);
        QCOMPARE(smoothedInputPoint(input), QPointF(4, -2));
        // With two points the older one fills the five lighter slots, 1 + 2 + 3 + 4 + 5 = 15,
        // giving (20, 14).
        input << QPointF(35, 29);
        // (15 p + 16 q) / 31
        QCOMPARE(smoothedInputPoint(input), QPointF(float((15 * 4 + 16 * 35) / 31.0), float((15 * -2 + 16 * 29) / 31.0)));
    }

    void releaseTailEndsOnTheNewestInput()
    {
        QPolygonF input;
        input << QPointF(0, 0) << QPointF(30, 0);
        // The newest point takes one more slot per step, so its weight grows 16, 21, 25, 28, 30,
        // 31; 30 * 16 / 31 = 15.48 is cut to 15.
        const QVector<QPointF> tail = releaseTail(input);
        QCOMPARE(tail.size(), 6);
        QCOMPARE(tail.last(), QPointF(30, 0));
        QVector<int> xs;
        for (const QPointF &p : tail)
            xs << int(p.x());
        QCOMPARE(xs, (QVector<int>{15, 20, 24, 27, 29, 30}));
    }

    void controlPointsOnAStraightLine()
    {
        QPointF before, after;
        QCOMPARE(computeControlPoints(QPointF(0, 0), QPointF(10, 0), QPointF(20, 0), 0.7, before, after), kSuccess);
        // The handles lie 0.7 * 10 / 2 = 3.5 on either side of the middle point.
        QCOMPARE(before, QPointF(6.5, 0));
        QCOMPARE(after, QPointF(13.5, 0));
        QCOMPARE(computeControlPoints(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3), 0.7, before, after), kPointsCoincide);
    }

    void smootherBeginAndSegments()
    {
        CStrokeSmoother smoother(0.7);
        QCOMPARE(smoother.begin(QPointF(5, 5), QPointF(5, 5)), kPointsCoincide);
        QCOMPARE(smoother.begin(QPointF(0, 0), QPointF(10, 0)), kSuccess);
        QCOMPARE(smoother.pendingControlPoint(), QPointF(3.5, 0));

        CStrokeSmoother::Segment segment;
        QCOMPARE(smoother.next(QPointF(20, 0), segment), kSuccess);
        // A segment ends one point behind the input, because its second control point depends on
        // the point that follows; finish() delivers the last one.
        QCOMPARE(segment.control1, QPointF(3.5, 0));
        QCOMPARE(segment.control2, QPointF(6.5, 0));
        QCOMPARE(segment.end, QPointF(10, 0));
        QCOMPARE(smoother.finish(segment), kSuccess);
        QCOMPARE(segment.end, QPointF(20, 0));
    }

    void crossingPoint()
    {
        QPointF cross;
        int k = -1;
        int i = -1;
        QVERIFY(findCrossPoint({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(5, -5)}, cross, k, i));
        // Segment 0 meets segment 2 two thirds of the way from (10, 10) to (5, -5), at x = 6.67.
        QCOMPARE(k, 0);
        QCOMPARE(i, 2);
        QCOMPARE(qRound(cross.x() * 100), 667);
        QCOMPARE(cross.y(), 0.0);
        QVERIFY(!findCrossPoint({QPointF(0, 0), QPointF(10, 0), QPointF(0, 5)}, cross, k, i));
    }

    void collinearSegmentsDoNotCross()
    {
        QPointF cross;
        QVERIFY(!segmentsCross(QPointF(0, 0), QPointF(10, 0), QPointF(5, 0), QPointF(15, 0), cross));
        QVERIFY(!segmentsCross(QPointF(0, 0), QPointF(10, 0), QPointF(20, 5), QPointF(20, -5), cross));
        QVERIFY(segmentsCross(QPointF(0, 0), QPointF(10, 10), QPointF(0, 10), QPointF(10, 0), cross));
        QCOMPARE(cross, QPointF(5, 5));
        // Orientations beyond the int range keep their sign.
        QVERIFY(segmentsCross(QPointF(-40000, 0), QPointF(40000, 0), QPointF(0, -40000), QPointF(0, 40000), cross));
        // Here 80000 * 40000 = 3.2e9, above the int limit of 2147483647.
        QCOMPARE(cross, QPointF(0, 0));
    }
};

QTEST_GUILESS_MAIN(tst_canvas_strokegeometry)
#include "tst_canvas_strokegeometry.moc"
