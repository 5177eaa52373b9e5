/*
 * Checks freehand strokes: how points are recorded from mouse events, how stamps are spaced along
 * a stroke, how resizing scales the points, and what the stream and JSON forms keep. The cases
 * drive a scribble object from outside and compare its position, points and sizes, while two of
 * them feed the stamp placer directly. Helpers build flat-colour images and hand-made streams
 * whose announced point count may disagree with the points that follow. The test class has no data
 * members, so each case builds its own objects and does not depend on the order of the tests.
 */
#include "CanvasTestSupport.h"

#include "CBaseScribbleObj.h"
#include "CStampPlacer.h"

#include <QBuffer>
#include <QJsonObject>
#include <QPainterPath>
#include <QtTest>

namespace {

QImage solid(int w, int h, QRgb color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

QByteArray imageListBlock(const QList<QImage> &images)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << images;
    return bytes;
}

// Sorted, so that comparing two results ignores the order of the images. Pixel (0, 0) stands for
// the whole image, which holds only for flat colours.
QList<QRgb> colours(const QList<QImage> &images)
{
    QList<QRgb> list;
    for (const QImage &image : images)
        list << image.pixel(0, 0);
    std::sort(list.begin(), list.end());
    return list;
}

// Base data of a fresh stroke, then its own part as given.
QByteArray strokeStream(int subType, const QList<QPointF> &points, qint32 count)
{
    CBaseScribbleObj obj(-1, false, nullptr, nullptr);
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    obj.SaveBaseData(stream);
    // The text is streamed as a const char *, which gives a 32-bit length that counts the closing
    // zero, then the bytes. The count is written as passed in and not taken from points.size(), so
    // a case can announce more points than really follow.
    stream << qint32(subType) << "pt list" << count;
    for (const QPointF &p : points)
        stream << p;
    return bytes;
}

} // namespace

class tst_canvas_scribble : public QObject
{
    Q_OBJECT

private slots:
    void clickWithArtPenGivesTwoPoints()
    {
        CBaseScribbleObj obj(-1, false, nullptr, nullptr);
        obj.setScribbleSubType(103);
        obj.setPos(QPointF(50, 50), false);
        sendMouse(&obj, QEvent::GraphicsSceneMousePress, QPointF(50, 50));
        // The release is only (2, 1) away from the press, yet with sub type 103 the second point
        // is expected at (10, 10) from the first.
        sendMouse(&obj, QEvent::GraphicsSceneMouseRelease, QPointF(52, 51));
        QVERIFY(obj.isCreateFinished());
        QCOMPARE(obj.trackingPoints(), (QVector<QPoint>{QPoint(0, 0), QPoint(10, 10)}));
        QCOMPARE(obj.getPos(), QPointF(50, 50));
    }

    void artPenClickWithStampsMovesByHalfAStamp()
    {
        CBaseScribbleObj obj(-1, false, nullptr, nullptr);
        QByteArray subType;
        QDataStream(&subType, QIODevice::WriteOnly) << qint32(103);
        // The answer is false even though the value is taken over, as the stamp size and the click
        // below show, so false does not mean that the call had no effect.
        QVERIFY(!obj.SetSpecialProperty(501, subType, false));
        QVERIFY(!obj.SetSpecialProperty(150, imageListBlock({solid(20, 20, 0xffff0000), solid(12, 8, 0xff00ff00)}), false));
        QCOMPARE(obj.stampSize(), QSize(20, 20));
        obj.setPos(QPointF(50, 50), false);
        sendMouse(&obj, QEvent::GraphicsSceneMousePress, QPointF(50, 50));
        sendMouse(&obj, QEvent::GraphicsSceneMouseRelease, QPointF(50, 50));
        // Half of the 20 pixel stamp moves the position from 50 to 40, and the points shift by the
        // same 10, so the first one still lies at 50 in the scene. The points span 10 and the
        // stamp adds 20, which gives the 30 by 30 client rectangle.
        QCOMPARE(obj.getPos(), QPointF(40, 40));
        QCOMPARE(obj.trackingPoints(), (QVector<QPoint>{QPoint(10, 10), QPoint(20, 20)}));
        QCOMPARE(obj.getClientRect(), QRectF(0, 0, 30, 30));
        QCOMPARE(obj.stampPlacer()->centres().size(), 1);
    }

    void dragRecordsItemPoints()
    {
        CBaseScribbleObj obj(-1, false, nullptr, nullptr);
        obj.setPos(QPointF(100, 100), false);
        sendMouse(&obj, QEvent::GraphicsSceneMousePress, QPointF(100, 100));
        sendMouse(&obj, QEvent::GraphicsSceneMouseMove, QPointF(90, 120));
        // The fraction is cut off and not rounded: 110.7 lies 10.7 below the final top of 100, and
        // the recorded y is 10.
        sendMouse(&obj, QEvent::GraphicsSceneMouseMove, QPointF(130, 110.7));
        sendMouse(&obj, QEvent::GraphicsSceneMouseRelease, QPointF(140, 140));
        // Normalised to the points' top-left corner.
        QCOMPARE(obj.getPos(), QPointF(90, 100));
        // The smallest x is 90 and the smallest y is 100, so the press at (100, 100) ends up as
        // (10, 0) and the release at (140, 140) as (50, 40).
        QCOMPARE(obj.trackingPoints(),
                 (QVector<QPoint>{QPoint(10, 0), QPoint(0, 20), QPoint(40, 10), QPoint(50, 40)}));
        // Without stamps the reference size is the span of the points less one: 50 - 1 = 49 and 40
        // - 1 = 39.
        QCOMPARE(obj.referenceSize(), QSizeF(49, 39));
    }

    void emptyPolylineStreamBytes()
    {
        CBaseScribbleObj obj(-1, false, nullptr, nullptr);
        QByteArray base;
        {
            QDataStream stream(&base, QIODevice::WriteOnly);
            obj.SaveBaseData(stream);
        }
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            QVERIFY(obj.save(stream));
        }
        // After the base data come sub type 108 (0x6c), the text length 8 with its closing zero,
        // the text itself and a point count of 0.
        QCOMPARE(bytes, base + hex("0000006c" "00000008" "7074206c69737400" "00000000"));

        CBaseScribbleObj loaded(-1, false, nullptr, nullptr);
        QDataStream in(bytes);
        QVERIFY(loaded.load(in));
        QVERIFY(loaded.trackingPoints().isEmpty());
        // Without points there is nothing to scale, so setSize must leave the size as it was.
        const QSizeF before = loaded.getSize();
        loaded.setSize(QSizeF(300, 200), false, true);
        QCOMPARE(loaded.getSize(), before);
    }

    void stampPlacerSpacesOneStampApart()
    {
        CStampPlacer placer;
        placer.addPoint(QPointF(0, 0));
        placer.addPoint(QPointF(40, 0));
        QCOMPARE(placer.centres().size(), 1); // no stamp size yet
        placer.setStampSize(QSize(20, 20));
        placer.addPoint(QPointF(65, 10));
        QCOMPARE(placer.centres().size(), 4);
        // The stamps start from the last centre at (0, 0), not from the point (40, 0) that came
        // before the size was set. They lie on the straight line to (65, 10), 20 apart in x: at x
        // = 20, y is 20 * 10 / 65 = 3.08. A fourth step to x = 80 would pass the end.
        const QPointF expected[] = {QPointF(20, 3.08), QPointF(40, 6.15), QPointF(60, 9.23)};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(placer.centres().at(i + 1).x(), expected[i].x());
            QCOMPARE(qRound(placer.centres().at(i + 1).y() * 100), qRound(expected[i].y() * 100));
        }

        CStampPlacer near;
        near.setStampSize(QSize(20, 20));
        near.addPoint(QPointF(0, 0));
        // The distance is about 21.2, more than a stamp, but each axis moves only 15. No second
        // centre is expected, so the spacing goes by axis and not by the length of the diagonal.
        near.addPoint(QPointF(15, 15));
        QCOMPARE(near.centres().size(), 1);
    }

    void stampPathMirrorsAndFlips()
    {
        CStampPlacer placer;
        placer.setStampSize(QSize(20, 20));
        placer.addPoint(QPointF(10, 10));
        const QRectF client(0, 0, 100, 100);
        QPainterPath plain, mirrored, flipped;
        // The last two arguments reflect the centres inside the client rectangle: mirroring turns
        // x = 10 into 100 - 10 = 90, and flipping does the same to y.
        placer.buildPath(plain, QSize(20, 20), client, false, false);
        placer.buildPath(mirrored, QSize(20, 20), client, true, false);
        placer.buildPath(flipped, QSize(20, 20), client, false, true);
        QCOMPARE(plain.boundingRect().center(), QPointF(10, 10));
        QCOMPARE(mirrored.boundingRect().center(), QPointF(90, 10));
        QCOMPARE(flipped.boundingRect().center(), QPointF(10, 90));
    }

    void resizeStartsFromTheReferencePoints()
    {
        CBaseScribbleObj obj(-1, false, nullptr, nullptr);
        for (const QPoint &p : {QPoint(0, 0), QPoint(40, 0), QPoint(40, 30), QPoint(0, 30)})
            obj.addTrackingPoint(p.x(), p.y());
        obj.onCreateFinished(true);
        const QVector<QPoint> reference = obj.trackingPoints();
        const QSizeF referenceSize = obj.referenceSize();
        obj.setSize(QSizeF(200, 45), false, true);
        QVERIFY(obj.trackingPoints() != reference);
        QCOMPARE(obj.getSize(), QSizeF(200, 45));
        // Points are whole numbers, so scaling the already scaled list could add up rounding
        // errors. Going back to the reference size must give the exact list, which holds when
        // every resize starts from the reference points.
        obj.setSize(referenceSize, false, true);
        QCOMPARE(obj.trackingPoints(), reference);
    }

    void narrowStampsNeverDivideByZero()
    {
        CBaseScribbleObj obj(-1, false, nullptr, nullptr);
        obj.setScribbleSubType(103);
        obj.setStampImages({solid(8, 8, 0xff0000ff)});
        obj.addTrackingPoint(0, 0);
        obj.addTrackingPoint(0, 1);
        obj.onCreateFinished(true);
        // The points span 0 by 1 and the 8 pixel stamp is added, giving 8 by 9. Taking the stamp
        // off again leaves a width of 0, which must not become a divisor; the bound of 1000 below
        // would expose the result.
        QCOMPARE(obj.referenceSize(), QSizeF(8, 9));
        obj.setSize(QSizeF(8, 9), false, true);
        for (const QPoint &p : obj.trackingPoints())
            QVERIFY(qAbs(p.x()) < 1000 && qAbs(p.y()) < 1000);
    }

    void specialProperties()
    {
        CBaseScribbleObj obj(-1, false, nullptr, nullptr);
        QByteArray value;
        QDataStream(&value, QIODevice::WriteOnly) << qint32(-5);
        QVERIFY(!obj.SetSpecialProperty(501, value, false));
        // A negative sub type is replaced by 100 and not stored.
        QCOMPARE(obj.GetSubType(), 100);

        QByteArray buffer("\x01\x02\x03\x04", 4);
        QDataStream stream(&buffer, QIODevice::ReadWrite);
        // The stream stands at byte 3 before the call. The first byte changes from 1 to 0 only if
        // the value is written from the start of the buffer, not from the current position.
        stream.skipRawData(3);
        QVERIFY(obj.GetSpecialProperty(2200, stream));
        QCOMPARE(buffer.at(0), '\0');

        QByteArray unknown;
        QDataStream other(&unknown, QIODevice::ReadWrite);
        QVERIFY(!obj.GetSpecialProperty(4711, other));
    }

    void artPenStreamKeepsPointsAndImages()
    {
        CBaseScribbleObj obj(-1, false, nullptr, nullptr);
        obj.setScribbleSubType(103);
        const QList<QImage> images{solid(6, 6, 0xffff0000), solid(6, 6, 0xff00ff00), solid(6, 6, 0xff0000ff)};
        obj.setStampImages(images);
        obj.addTrackingPoint(0, 0);
        obj.addTrackingPoint(30, 12);
        obj.onCreateFinished(true);
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            QVERIFY(obj.save(out));
        }
        CBaseScribbleObj loaded(-1, false, nullptr, nullptr);
        QDataStream in(bytes);
        QVERIFY(loaded.load(in));
        QCOMPARE(loaded.GetSubType(), 103);
        QCOMPARE(loaded.trackingPoints(), obj.trackingPoints());
        // Only the set of colours is compared, so the order of the images after loading is left
        // open.
        QCOMPARE(colours(loaded.stampImages()), colours(images));
        QVERIFY(loaded.isCreateFinished());
    }

    void jsonRoundTrip()
    {
        CBaseScribbleObj obj(-1, false, nullptr, nullptr);
        obj.addTrackingPoint(0, 0);
        obj.addTrackingPoint(15, 7);
        obj.addTrackingPoint(3, 22);
        obj.onCreateFinished(true);
        QJsonObject json;
        QVERIFY(obj.saveJson(json));
        QCOMPARE(json.value("SubType").toInt(), 108);
        QCOMPARE(json.value("Pt_Count").toInt(), 3);
        CBaseScribbleObj loaded(-1, false, nullptr, nullptr);
        QVERIFY(loaded.loadJson(json));
        QCOMPARE(loaded.trackingPoints(), obj.trackingPoints());

        // The count now claims 50 points where three are stored. Unlike the short stream list
        // below, JSON loading still succeeds and keeps the three.
        json.insert("Pt_Count", 50);
        CBaseScribbleObj longer(-1, false, nullptr, nullptr);
        QVERIFY(longer.loadJson(json));
        QCOMPARE(longer.trackingPoints().size(), 3);
    }

    void damagedStreamsKeepWhatWasRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("points");
        const QList<QPointF> two{QPointF(0, 0), QPointF(20, 10)};
        QTest::newRow("huge count") << strokeStream(108, {}, 0x7fffffff) << false << 0;
        QTest::newRow("negative count") << strokeStream(108, two, -3) << false << 0;
        // The third point is missing, so load fails, but the two points read before the end stay
        // in the object.
        QTest::newRow("short list") << strokeStream(108, two, 3) << false << 2;
        QByteArray artPen = strokeStream(103, two, 2);
        // The damage comes after the points, where the images would follow. The load still counts
        // as successful and only the images are lost.
        QTest::newRow("art pen without images") << artPen + hex("7fffffff") << true << 2;
    }

    void damagedStreamsKeepWhatWasRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, answer);
        QFETCH(int, points);
        CBaseScribbleObj obj(-1, false, nullptr, nullptr);
        QDataStream in(bytes);
        QCOMPARE(obj.load(in), answer);
        QCOMPARE(obj.trackingPoints().size(), points);
        QVERIFY(obj.stampImages().isEmpty());
    }
};

// Q_OBJECT is used in a .cpp file, so its meta-object code has to come in through the .moc include
// below.
QTEST_MAIN(tst_canvas_scribble)
#include "tst_canvas_scribble.moc"
