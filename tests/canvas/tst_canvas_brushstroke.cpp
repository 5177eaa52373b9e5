/*
 * Exercises CVdScribbleObj, a freehand stroke, by building objects directly rather than through
 * CanvasFixture. Strokes arrive either as press, move and release input, through mouse events or
 * special properties, or as a complete point list. The tests then compare the tracking points, the
 * smoothed path and its control list, the painted pixels, and what is saved and loaded. Input has
 * to begin with a press and ends with a release, after which the stroke is finished and further
 * moves leave it unchanged.
 */
#include "CanvasTestSupport.h"

#include "CVdScribbleObj.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtTest>
#include <cmath>

namespace {

// The layout is a 4-byte count followed by 8 bytes per point, so three points take 28 bytes.
QByteArray pointBlock(const QVector<QPoint> &points)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(points.size());
    for (const QPoint &p : points)
        stream << p;
    return bytes;
}

// readBytes allocates the buffer with new[], so it has to be freed here once the bytes are copied.
// The tags compared in these tests include their closing zero byte, hence a length of 8 for the
// seven letters of "pt list".
QByteArray readTag(QDataStream &stream)
{
    char *raw = nullptr;
    uint length = 0;
    stream.readBytes(raw, length);
    const QByteArray tag(raw, int(length));
    delete[] raw;
    return tag;
}

// Points come out as QPointF even where they went in as QPoint. Rounding to two decimals lets a
// computed value such as 20/3 be compared as 6.67. The tag in front has to be read first, or its
// bytes would be taken for the count.
QVector<QPointF> readPoints(QDataStream &stream)
{
    qint32 count = 0;
    stream >> count;
    QVector<QPointF> points;
    for (int i = 0; i < count; ++i) {
        QPointF p;
        stream >> p;
        points << QPointF(qRound(p.x() * 100) / 100.0, qRound(p.y() * 100) / 100.0);
    }
    return points;
}

} // namespace

class tst_canvas_brushstroke : public QObject
{
    Q_OBJECT

private slots:
    void pressAndReleaseGiveTheTailPoints()
    {
        CVdScribbleObj obj(0, false, nullptr, nullptr);
        obj.setPos(QPointF(100, 100), false);
        sendMouse(&obj, QEvent::GraphicsSceneMousePress, QPointF(100, 100));
        sendMouse(&obj, QEvent::GraphicsSceneMouseRelease, QPointF(130, 100));
        QVERIFY(obj.isCreateFinished());
        // The points are relative to the object's position, so scene (130, 100) becomes (30, 0).
        // The release adds a tail with shrinking gaps of 15, 5, 4, 3, 2 and 1, which add up to the
        // 30 units from the press.
        QCOMPARE(obj.trackingPoints(), (QVector<QPoint>{QPoint(0, 0), QPoint(15, 0), QPoint(20, 0), QPoint(24, 0),
                                                         QPoint(27, 0), QPoint(29, 0), QPoint(30, 0)}));
        QVERIFY(!obj.smoothedPath().isEmpty());
        QVERIFY(obj.smoothedPath().elementAt(0).isMoveTo());
        QCOMPARE(QPointF(obj.smoothedPath().elementAt(0)), QPointF(0, 0));
        QCOMPARE(obj.smoothedPath().currentPosition(), QPointF(30, 0));
        // The rectangle reaches 2.5 units past both ends of the line, so its width is 30 + 2 x 2.5
        // = 35.
        QCOMPARE(obj.getClientRect(), QRectF(-2.5, -2.5, 35, 6));
        QPointF last;
        QVERIFY(obj.getLastInputPoint(last));
        QCOMPARE(last, QPointF(30, 0));
    }

    void aClickLeavesADot()
    {
        CVdScribbleObj obj(0, false, nullptr, nullptr);
        sendMouse(&obj, QEvent::GraphicsSceneMousePress, QPointF(0, 0));
        sendMouse(&obj, QEvent::GraphicsSceneMouseRelease, QPointF(0, 0));
        // Pressing and releasing on one spot adds no tail, so a single point remains, and a stroke
        // without extent refuses the handles listed here.
        QCOMPARE(obj.trackingPoints().size(), 1);
        for (int handle : {2, 10, 20, 21, 22, 24, 25, 26, 27})
            QVERIFY(obj.isDisabledHandle(handle));
        QVERIFY(!obj.canDo(20));
        // The region is built on request, so it has to be regenerated before it is read. A single
        // point still gets an area of 14 by 14 around it.
        obj.regenRegionShape(&obj);
        QCOMPARE(obj.regionPath().boundingRect(), QRectF(-7, -7, 14, 14));
    }

    void movesBuildTheSmoothedChain()
    {
        CVdScribbleObj obj(0, false, nullptr, nullptr);
        sendMouse(&obj, QEvent::GraphicsSceneMousePress, QPointF(0, 0));
        for (int i = 1; i <= 20; ++i)
            sendMouse(&obj, QEvent::GraphicsSceneMouseMove, QPointF(i * 10, (i % 3) * 10));
        QVERIFY(!obj.isCreateFinished());
        const int points = obj.strokePoints().size();
        // A chain of cubic curves has one start point and three more per segment. A live stroke
        // holds back its last segment: 5 points give 1 + 3 x 3 = 10 entries, and 13 once the
        // stroke is finished.
        QCOMPARE(obj.controlList().size(), 1 + 3 * (points - 2));
        sendMouse(&obj, QEvent::GraphicsSceneMouseRelease, QPointF(210, 0));
        QVERIFY(obj.isCreateFinished());
        // The release adds points of its own, so the count is read again instead of reusing the
        // earlier one.
        QCOMPARE(obj.controlList().size(), 1 + 3 * (obj.strokePoints().size() - 1));
    }

    // Repainting a small area of a long live stroke gives the pixels that drawing the
    // whole line gives there, loops and translucent or mitred pens included.
    void liveRepaintMatchesTheWholeLine_data()
    {
        QTest::addColumn<QPen>("pen");
        QTest::newRow("opaque round") << QPen(QColor(10, 10, 10), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        // With a translucent pen, drawing a piece of the line twice darkens the overlap, so a
        // partial repaint that splits the stroke differently would show.
        QTest::newRow("translucent wide")
            << QPen(QColor(200, 40, 40, 120), 24, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        // Mitred corners reach further out than half the pen width, so a segment whose centre line
        // is outside the exposed area can still have pixels in it.
        QTest::newRow("miter") << QPen(QColor(20, 90, 200, 200), 9, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    }

    void liveRepaintMatchesTheWholeLine()
    {
        QFETCH(QPen, pen);
        CVdScribbleObj obj(0, false, nullptr, nullptr);
        obj.setMyPen(pen, false);
        sendMouse(&obj, QEvent::GraphicsSceneMousePress, QPointF(0, 0));
        // Circles drifting right: later loops cross the earlier ones.
        for (int i = 1; i <= 900; ++i) {
            // One turn takes about 90 moves, so 900 moves make ten loops of radius 120, each
            // shifted about 22 units to the right of the one before.
            const double a = i * 0.07;
            sendMouse(&obj, QEvent::GraphicsSceneMouseMove, QPointF(i * 0.25 + 120 * std::cos(a), 120 * std::sin(a)));
        }
        QVERIFY(!obj.isCreateFinished());
        // The same formula for i = 900, where the angle is 900 x 0.07 = 63.
        const QPointF last = obj.mapFromScene(QPointF(900 * 0.25 + 120 * std::cos(63.0), 120 * std::sin(63.0)));
        // The areas are the live end of the stroke, its beginning, and a tall strip that cuts
        // through many loops.
        for (const QRectF &area : {QRectF(last - QPointF(12, 12), QSizeF(24, 24)), QRectF(-20, -20, 60, 40),
                                   QRectF(100, -130, 30, 260)}) {
            QImage part(400, 400, QImage::Format_ARGB32_Premultiplied), whole = part;
            for (QImage *image : {&part, &whole}) {
                image->fill(Qt::transparent);
                QPainter painter(image);
                // The centre of the area lands in the middle of the 400 by 400 image, which leaves
                // room for the tallest one, 260 units.
                painter.translate(-area.center() + QPointF(200, 200));
                painter.setClipRect(area);
                QStyleOptionGraphicsItem option;
                // The clip is the same for both images and only the exposed rectangle differs, so
                // any difference comes from what paint leaves out for a small exposure. The
                // comparison below allows no tolerance.
                option.exposedRect = image == &part ? area : obj.boundingRect();
                obj.paint(&painter, &option, nullptr);
            }
            QVERIFY(part == whole);
        }
    }

    void crossingLoopOfSpecialProperty107()
    {
        CVdScribbleObj obj(0, false, nullptr, nullptr);
        // The last segment, from (10, 10) to (5, -5), crosses the first at y = 0, two thirds of
        // the way along: x = 10 - 5 x 2/3 = 6.67. The answer is the closed loop from that crossing
        // back to it, without the start (0, 0) and the end (5, -5).
        QVERIFY(obj.SetSpecialProperty(106, pointBlock({QPoint(0, 0), QPoint(10, 0), QPoint(10, 10), QPoint(5, -5)}),
                                       false));
        QVERIFY(obj.isCreateFinished());
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        QVERIFY(obj.GetSpecialProperty(107, out));
        QDataStream in(bytes);
        QCOMPARE(readTag(in), QByteArray("pt list removed cross point", 28));
        QCOMPARE(readPoints(in),
                 (QVector<QPointF>{QPointF(6.67, 0), QPointF(10, 0), QPointF(10, 10), QPointF(6.67, 0)}));

        // Without a crossing there is nothing to cut off, and all three points come back.
        CVdScribbleObj straight(0, false, nullptr, nullptr);
        QVERIFY(straight.SetSpecialProperty(101, pointBlock({QPoint(0, 0), QPoint(10, 0), QPoint(20, 5)}), false));
        QByteArray plain;
        QDataStream plainOut(&plain, QIODevice::WriteOnly);
        QVERIFY(straight.GetSpecialProperty(107, plainOut));
        QDataStream plainIn(plain);
        readTag(plainIn);
        QCOMPARE(readPoints(plainIn).size(), 3);
    }

    void specialPropertiesAndCapabilities()
    {
        CVdScribbleObj obj(0, false, nullptr, nullptr);
        QVERIFY(obj.canDo(51)); // refused only for 101, 103 and 108
        const QByteArray value = block(qint32(108));
        // The answer is false although the value takes effect, as canDo(51) shows next. For code
        // 501 the return value therefore does not tell whether anything changed.
        QVERIFY(!obj.SetSpecialProperty(501, value, false));
        QVERIFY(!obj.canDo(51));
        const QByteArray negative = block(qint32(-1));
        // A negative value is not kept as it is: the subtype becomes 100, which allows 51 again.
        QVERIFY(!obj.SetSpecialProperty(501, negative, false));
        QCOMPARE(obj.GetSubType(), 100);
        QVERIFY(obj.canDo(51));
        QVERIFY(!obj.canDo(37));
        QVERIFY(obj.isSupportProperty(104));

        const QByteArray rect = block(QRect(1, 2, 3, 4));
        QVERIFY(obj.SetSpecialProperty(200, rect, false));
        QCOMPARE(obj.keptRect(), QRect(1, 2, 3, 4));
    }

    void inputThroughSpecialPropertiesStopsWhenFinished()
    {
        CVdScribbleObj obj(0, false, nullptr, nullptr);
        const QByteArray p = block(QPointF(0, 0));
        QVERIFY(obj.SetSpecialProperty(SpecialProperty::StrokeInputPress, p, false));
        const QByteArray move = block(QPointF(40, 40));
        QVERIFY(obj.SetSpecialProperty(SpecialProperty::StrokeInputMove, move, false));
        QVERIFY(obj.SetSpecialProperty(SpecialProperty::StrokeInputRelease, move, false));
        QVERIFY(obj.isCreateFinished());
        const QVector<QPoint> done = obj.trackingPoints();
        const QByteArray later = block(QPointF(400, 400));
        // A move after the release is still answered with true, so only the unchanged points show
        // that it was ignored.
        QVERIFY(obj.SetSpecialProperty(SpecialProperty::StrokeInputMove, later, false));
        QCOMPARE(obj.trackingPoints(), done);

        // The buffer carries the question in and the answer out, which is why the stream is opened
        // for both. The first byte of the double 400 is 0x40, so a zero there afterwards is the
        // written answer: the point is outside the outline.
        QByteArray inside = block(QPointF(400, 400));
        QDataStream hit(&inside, QIODevice::ReadWrite);
        QVERIFY(obj.SetSpecialProperty(SpecialProperty::StrokeOutlineContains, hit, false));
        QCOMPARE(inside.at(0), '\0');
    }

    void inputWithoutAPointAnswersFalse_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("move") << int(SpecialProperty::StrokeInputMove);
        QTest::newRow("release") << int(SpecialProperty::StrokeInputRelease);
    }

    void inputWithoutAPointAnswersFalse()
    {
        QFETCH(int, code);
        CVdScribbleObj obj(0, false, nullptr, nullptr);
        QVERIFY(obj.SetSpecialProperty(SpecialProperty::StrokeInputPress, block(QPointF(0, 0)), false));
        const QVector<QPoint> before = obj.trackingPoints();
        // Two bytes are too short for a QPointF, which takes 16. The call has to fail before it
        // touches the stroke, so a broken release does not finish it either.
        QVERIFY(!obj.SetSpecialProperty(code, QByteArray("\x01\x02", 2), false));
        QCOMPARE(obj.trackingPoints(), before);
        QVERIFY(!obj.isCreateFinished());
    }

    void sizeNeverBelowTheDrawnExtent()
    {
        CVdScribbleObj obj(0, false, nullptr, nullptr);
        QVERIFY(obj.SetSpecialProperty(101, pointBlock({QPoint(0, 0), QPoint(100, 20), QPoint(40, 50)}), false));
        // The requested size is smaller than the drawn stroke, so the object ends up with the size
        // of its client rectangle instead.
        obj.setSize(QSizeF(2, 2), false, true);
        QVERIFY(obj.getSize().width() > 2);
        QCOMPARE(obj.getSize(), obj.getClientRect().size());
        // Going back to the reference size restores the exact points, so shrinking must not lose
        // the originals to rounding.
        obj.setSize(obj.referenceSize(), false, true);
        QCOMPARE(obj.trackingPoints(), (QVector<QPoint>{QPoint(0, 0), QPoint(100, 20), QPoint(40, 50)}));

        // Squeezed until its points merge, a smoothed stroke is drawn as the polyline it became.
        CVdScribbleObj wide(0, false, nullptr, nullptr);
        QVERIFY(wide.SetSpecialProperty(101, pointBlock({QPoint(0, 0), QPoint(10, 0), QPoint(20, 0), QPoint(30, 0),
                                                         QPoint(40, 30)}), false));
        QVERIFY(!wide.smoothedPath().isEmpty());
        // The first four points lie on one horizontal line and fall together when the width is
        // squeezed. With the height kept, the fifth stays apart at the bottom, which leaves two
        // points.
        wide.setSize(QSizeF(1, wide.referenceSize().height()), false, true);
        QCOMPARE(wide.trackingPoints().size(), 2);
        QVERIFY(wide.smoothedPath().isEmpty());
    }

    void streamAndJsonRoundTrips()
    {
        CVdScribbleObj obj(0, false, nullptr, nullptr);
        const QVector<QPoint> points{QPoint(0, 0), QPoint(12, 30), QPoint(50, 31), QPoint(70, 2), QPoint(90, 40)};
        QVERIFY(obj.SetSpecialProperty(101, pointBlock(points), false));
        obj.setPos(QPointF(33, 44), false);

        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            QVERIFY(obj.save(out));
        }
        CVdScribbleObj fromStream(0, false, nullptr, nullptr);
        QDataStream in(bytes);
        QVERIFY(fromStream.load(in));
        QCOMPARE(fromStream.trackingPoints(), points);
        QCOMPARE(fromStream.getPos(), QPointF(33, 44));
        QCOMPARE(fromStream.smoothedPath(), obj.smoothedPath());

        QJsonObject json;
        QVERIFY(obj.saveJson(json));
        CVdScribbleObj fromJson(0, false, nullptr, nullptr);
        QVERIFY(fromJson.loadJson(json));
        QCOMPARE(fromJson.trackingPoints(), points);
        QCOMPARE(fromJson.getPos(), QPointF(33, 44));

        // A count that is too high is tolerated in JSON: loading succeeds with the five points
        // that are there.
        json.insert("Pt_Count", 9);
        CVdScribbleObj longer(0, false, nullptr, nullptr);
        QVERIFY(longer.loadJson(json));
        QCOMPARE(longer.trackingPoints(), points);
        // A stream cut short is reported as a failure, yet the three points read completely before
        // the end stay in the object, so a caller must check the result of load.
        QByteArray damaged = bytes.left(bytes.size() - 20);
        QDataStream short_(damaged);
        CVdScribbleObj cut(0, false, nullptr, nullptr);
        QVERIFY(!cut.load(short_));
        QCOMPARE(cut.trackingPoints(), points.mid(0, 3));
    }

    void shortPointListKeepsThePointsRead()
    {
        // The count promises five points, the block holds three.
        QByteArray bytes = pointBlock({QPoint(0, 0), QPoint(30, 5), QPoint(60, 40)});
        // The count is stored with its high byte first, so index 3 is the low byte and 00 00 00 03
        // becomes 00 00 00 05. Unlike load, this property answers true for a short list.
        bytes[3] = 5;
        CVdScribbleObj obj(0, false, nullptr, nullptr);
        QVERIFY(obj.SetSpecialProperty(106, bytes, false));
        QCOMPARE(obj.trackingPoints(), (QVector<QPoint>{QPoint(0, 0), QPoint(30, 5), QPoint(60, 40)}));
    }

    void pointListOfSpecialProperty102()
    {
        CVdScribbleObj obj(0, false, nullptr, nullptr);
        // Two points are enough for a finished list, and property 102 returns them unchanged,
        // without the cutting that 107 does.
        QVERIFY(obj.SetSpecialProperty(101, pointBlock({QPoint(0, 0), QPoint(8, 9)}), false));
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        QVERIFY(obj.GetSpecialProperty(102, out));
        QDataStream in(bytes);
        QCOMPARE(readTag(in), QByteArray("pt list", 8));
        QCOMPARE(readPoints(in), (QVector<QPointF>{QPointF(0, 0), QPointF(8, 9)}));
    }
};

QTEST_MAIN(tst_canvas_brushstroke)
#include "tst_canvas_brushstroke.moc"
