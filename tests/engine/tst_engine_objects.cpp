/*
 * Checks that engine objects and fills come back unchanged from their binary and JSON forms, and
 * that damaged or foreign input is refused without altering the target. Objects are made by kind
 * number, loaded with state by one helper, and turned into byte arrays by two others, so that
 * whole states are compared as bytes. The later tests cover groups and their children, the framing
 * that lets a reader step over an object that does not load, and the numbered calls of an object
 * that sits on a page of a live document.
 */
#include "EngineCodes.h"
#include "EngineTestSupport.h"

#include "CEffectLayerObject.h"
#include "CGroupObject.h"
#include "CLSLayerStyleAllParams.h"
#include "CObjectLoader.h"
#include "CPageBgProp.h"
#include "CUndoRedo.h"
#include "IDocument.h"
#include "IVdPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Saves into a new buffer so that two objects can be compared by their whole saved state. A field
// that save does not write cannot be noticed by such a comparison.
QByteArray streamBytes(CVDRootObject *obj)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    obj->save(out);
    return bytes;
}

// The JSON counterpart. QJsonObject keeps its keys sorted and the compact form adds no white
// space, so equal contents give equal bytes whatever order saveJson inserts them in.
QByteArray jsonBytes(CVDRootObject *obj)
{
    QJsonObject json;
    obj->saveJson(json);
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

// Picks the class for a kind number: groups and effect layers have their own, any other number
// becomes a CBaseObject of that type. The caller owns the result.
CVDRootObject *makeKind(int type)
{
    if (type == CGroupObject::kType)
        return new CGroupObject;
    if (type == CEffectLayerObject::kType)
        return new CEffectLayerObject;
    return new CBaseObject(type, true);
}

// Sets many fields to unusual values, so that one lost on the way through a stream or JSON shows
// as a difference. The round trips can only check what is set here to something other than its
// default, so a newly saved field needs a line in this function.
void fillEverything(CVDRootObject *obj)
{
    obj->setSubType(13002);
    obj->setCreateInfo(obj->GetType(), ObjectType::Text);
    obj->setPos(QPointF(12.5, -3.25), false);
    obj->setSize(QSizeF(320, 240.5), false, true);
    obj->setRotateByCenter(33.5);
    obj->setMirror(true, false);
    obj->setZorder(42, 0, false);
    obj->setVisible(false, false);
    obj->setShowContent(false, false, false, false);
    obj->setLocked(true, false, false);
    obj->setOpacityEx(55, false);
    obj->setMyPen(QPen(QColor(10, 20, 30, 40), 3.5, Qt::DashLine), false);
    CPageBgProp fill;
    fill.setFillType(CPageBgProp::FillGradient);
    fill.setFillEnable(true);
    fill.setGradientStops({QVariantMap{{"position", 0.0}, {"color", "#ff000000"}},
                           QVariantMap{{"position", 1.0}, {"color", "#80ffffff"}}});
    // The text chooses how the fill is applied: "confirm" keeps it, whereas a "preview" can still
    // be taken back with "cancel".
    obj->setFillPropEx(&fill, QStringLiteral("confirm"));
    // Mixes value types on purpose: JSON has no colour, byte array, point or rectangle of its own,
    // so these show whether the JSON form keeps the type as well as the value. The byte array is
    // given its length of 3 because it begins with a zero byte, which would otherwise end it at
    // once.
    obj->setOtherParams(QVariantMap{{"object_name", QStringLiteral("layer")},
                                    {"colour", QColor(1, 2, 3, 4)},
                                    {"fill_data", QByteArray("\x00\x01\xff", 3)},
                                    {"point", QPointF(1.5, 2.5)},
                                    {"rect", QRectF(1, 2, 3, 4)},
                                    {"count", 7},
                                    {"list", QVariantList{1, "two", 3.0}}},
                        false);
    obj->setScaleType(3);
    obj->setScaleValue(9);
    QPainterPath motion;
    motion.moveTo(0, 0);
    motion.cubicTo(10, 10, 20, -10, 30, 0);
    obj->setMotionPath(motion);
    obj->setMotionFollowers({QStringLiteral("k1"), QStringLiteral("k2")});
    QImage mask(8, 6, QImage::Format_Grayscale8);
    mask.fill(200);
    obj->addMaskImage(mask, true, true, QRectF(1, 2, 8, 6), 15.0, true, false);
}

} // namespace

// Qt Test runs init and cleanup around each row of a test, so every row gets its own framework. A
// function ending in _data supplies the rows for the function of the same name without that
// ending.
class tst_engine_objects : public QObject
{
    Q_OBJECT

private slots:
    void init() { CreateFramework(0); }
    void cleanup() { ReleaseFramework(); }

    // The rows are just the fill type numbers 0 to 5; the test derives all the other properties
    // from the same number.
    void pageBgPropRoundTrips_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < 6; ++i)
            QTest::newRow(qPrintable(QStringLiteral("fill %1").arg(i))) << i;
    }

    // Row 4, for example, gives an enabled fill of colour (160, 100, 200, 251) with alpha 104, the
    // transparent image flag and scale-to-fit set, both page flags off, and a green picture of
    // level 120.
    void pageBgPropRoundTrips()
    {
        QFETCH(int, row);
        CPageBgProp prop;
        prop.setFillType(row);
        prop.setFillEnable(row != 0);
        // Row 5 still gives red 200. The factor 40 leaves the range of 0 to 255 at row 7, with
        // 280, so more rows would need another formula.
        prop.setColor(QColor(row * 40, 100, 200, 255 - row));
        prop.setAlpha(100 + row);
        prop.setUseTransparentImage(row % 2 == 0);
        prop.setForPage(row < 3);
        prop.setForPageBackground(row == 1);
        prop.setScaleToFit(row == 4);
        // Zero for rows 0 and 3, which are the hidden ones; the other rows pass 1 or 2.
        prop.setVisible(row % 3);
        if (row == 2) {
            prop.setGradientKind(1);
            prop.setGradientStart(QPointF(0.1, 0.2));
            prop.setGradientEnd(QPointF(0.9, 0.8));
            prop.setGradientStops({QVariantMap{{"position", 0.0}, {"color", "#ffff0000"}},
                                   QVariantMap{{"position", 1.0}, {"color", "#ff0000ff"}}});
        }
        if (row >= 3) {
            QImage picture(5, 4, QImage::Format_ARGB32);
            picture.fill(QColor(0, row * 30, 0, 255));
            prop.setPicture(QPixmap::fromImage(picture));
        }
        CPageBgProp back;
        QVERIFY(back.fromBytes(prop.toBytes()));
        QVERIFY(back == prop);
        // Comparing the bytes as well catches a field that toBytes writes but operator== does not
        // look at.
        QCOMPARE(back.toBytes(), prop.toBytes());

        CPageBgProp fromJson;
        QVERIFY(fromJson.fromJson(prop.toJson(nullptr)));
        QVERIFY(fromJson == prop);

        // QDataStream reads the high byte first, so these two bytes are version 2, while the fill
        // written by hand in the next test starts with 1. The target already equals prop at this
        // point, which is what lets the following check show that a refusal changes nothing.
        QVERIFY(!back.fromBytes(QByteArray("\x00\x02", 2))); // unknown version
        QVERIFY(back == prop);                                // left as it was
        // By the layout used in the next test, nine bytes hold the version (2), a number (4) and a
        // flag (1), and break off two bytes into the colour.
        QVERIFY(!back.fromBytes(prop.toBytes().left(9)));     // short
    }

    // Each row puts the same huge count at another depth. The variant is only a selector: invalid
    // means the number of stops itself, a list means a list held by one entry of a stop, and a map
    // means the number of entries in a stop.
    void pageBgPropRefusesCountsPastItsBytes_data()
    {
        QTest::addColumn<QVariant>("stops");
        QTest::addColumn<quint32>("count");
        QTest::newRow("stop count") << QVariant() << 0x7fffffffu;
        QTest::newRow("list inside a stop") << QVariant(QVariantList{}) << 0x7fffffffu;
        QTest::newRow("entries of a stop") << QVariant(QVariantMap{}) << 0x7fffffffu;
    }

    // Writes a valid start of a fill by hand, then a count far beyond the bytes that follow. The
    // start already carries red, so the colour staying blue shows that a fill takes over what it
    // reads only once the whole input has been accepted.
    void pageBgPropRefusesCountsPastItsBytes()
    {
        QFETCH(QVariant, stops);
        QFETCH(quint32, count);
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << quint16(1) << qint32(1) << true << QColor(Qt::red) << qint32(255);
            if (!stops.isValid()) {
                out << count;
            } else {
                // One stop whose own count runs past the bytes.
                out << quint32(1) << quint32(QMetaType::QVariantMap) << qint8(0);
                // A QVariant is streamed as its type number, a null flag and then the value, and
                // these heads are written by hand because the value itself is cut short. In the
                // list row the stop has one entry, "position", whose own variant head stands
                // before the count.
                if (stops.type() == QVariant::List)
                    out << quint32(1) << QStringLiteral("position") << quint32(QMetaType::QVariantList) << qint8(0)
                        << count;
                else
                    out << count;
            }
            // Leaves something to read after the count, so the data does not simply end there and
            // a few entries could be read before the shortage shows.
            out << QByteArray(64, '\0');
        }
        CPageBgProp prop;
        prop.setColor(Qt::blue);
        QVERIFY(!prop.fromBytes(bytes));
        QCOMPARE(prop.color(), QColor(Qt::blue));
    }

    // Sends a fill through Qt's generic variant streaming. For a custom type this works only while
    // its stream operators are registered with the meta-type system; without them Qt cannot write
    // the value and the map would not come back equal.
    void pageBgPropTravelsInVariantStreams()
    {
        CPageBgProp prop;
        prop.setFillType(CPageBgProp::FillColor);
        prop.setColor(QColor(1, 2, 3, 4));
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << QVariantMap{{"fill", QVariant::fromValue(prop)}};
            QCOMPARE(out.status(), QDataStream::Ok);
        }
        QDataStream in(bytes);
        QVariantMap map;
        in >> map;
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(map.value("fill").value<CPageBgProp>() == prop);
    }

    // A new fill gives no brush at all. The gradient step sets neither kind nor stops, so the
    // defaults alone must already yield a linear gradient.
    void brushFollowsTheFill()
    {
        CPageBgProp prop;
        QCOMPARE(prop.createBrushByProp(QRectF(0, 0, 10, 10)).style(), Qt::NoBrush);
        prop.setFillType(CPageBgProp::FillColor);
        prop.setFillEnable(true);
        prop.setColor(Qt::green);
        QCOMPARE(prop.createBrushByProp(QRectF(0, 0, 10, 10)).color(), QColor(Qt::green));
        prop.setFillType(CPageBgProp::FillGradient);
        QCOMPARE(prop.createBrushByProp(QRectF(0, 0, 10, 10)).style(), Qt::LinearGradientPattern);
    }

    // The scaled picture is kept between calls, and follows a new picture, size or copy.
    void pictureBrushFollowsPictureAndSize()
    {
        // The 8 by 4 picture matches none of the targets used below, so every brush needs a scaled
        // picture.
        auto solid = [](QColor colour) {
            QPixmap pixmap(8, 4);
            pixmap.fill(colour);
            return pixmap;
        };
        CPageBgProp prop;
        prop.setFillType(CPageBgProp::FillPicture);
        prop.setFillEnable(true);
        prop.setPicture(solid(Qt::red));
        // Holds prop by reference, so all calls go to the same fill and would meet whatever it
        // kept from the call before.
        auto texture = [&prop](const QRectF &target) { return prop.createBrushByProp(target).texture().toImage(); };
        QCOMPARE(texture(QRectF(5, 5, 40, 20)).size(), QSize(40, 20));
        QCOMPARE(texture(QRectF(5, 5, 40, 20)).pixelColor(3, 3), QColor(Qt::red));
        // Qt lays a brush texture from the painter's origin, not from the shape being filled; the
        // shift by (5, 5) puts the picture's corner on the corner of the target.
        QCOMPARE(prop.createBrushByProp(QRectF(5, 5, 40, 20)).transform(), QTransform::fromTranslate(5, 5));
        QCOMPARE(texture(QRectF(0, 0, 30, 30)).size(), QSize(30, 30));
        prop.setPicture(solid(Qt::blue));
        QCOMPARE(texture(QRectF(0, 0, 30, 30)).pixelColor(3, 3), QColor(Qt::blue));
        CPageBgProp copy;
        copy.CopyData(&prop);
        QCOMPARE(copy.createBrushByProp(QRectF(0, 0, 12, 6)).texture().toImage().pixelColor(1, 1), QColor(Qt::blue));
        // The copy may have shared its picture with prop until now. Turning it green must leave
        // prop blue, which the last check asks for at the copy's own size of 12 by 6.
        copy.setPicture(solid(Qt::green));
        QCOMPARE(copy.createBrushByProp(QRectF(0, 0, 12, 6)).texture().toImage().pixelColor(1, 1), QColor(Qt::green));
        QCOMPARE(texture(QRectF(0, 0, 12, 6)).pixelColor(1, 1), QColor(Qt::blue));
    }

    // A kind added to this list gets both round trips without further work, as long as makeKind
    // builds the class that can load it.
    void baseDataRoundTripsByteIdentical_data()
    {
        QTest::addColumn<int>("type");
        QList<int> kinds = PlainCallback::kinds();
        kinds << CEffectLayerObject::kType << CGroupObject::kType << 11300 << 11400;
        for (int type : kinds)
            QTest::newRow(qPrintable(QString::number(type))) << type;
    }

    // Loads one filled object into new objects of the same kind, once from the stream and once
    // from JSON, and saves each again. The JSON route must end in the very same stream bytes too,
    // so JSON may not drop anything that the stream holds.
    void baseDataRoundTripsByteIdentical()
    {
        QFETCH(int, type);
        std::unique_ptr<CVDRootObject> source(makeKind(type));
        fillEverything(source.get());

        const QByteArray stream = streamBytes(source.get());
        std::unique_ptr<CVDRootObject> fromStream(makeKind(type));
        QDataStream in(stream);
        QVERIFY(fromStream->load(in));
        // load has to take exactly what save wrote; bytes left over would shift everything read
        // after the object from the same stream.
        QVERIFY(in.atEnd());
        QCOMPARE(streamBytes(fromStream.get()), stream);
        // A new object has a GUID of its own until loading replaces it with the saved one.
        QCOMPARE(fromStream->getObjectGUID(), source->getObjectGUID());
        QCOMPARE(fromStream->getOtherParams(), source->getOtherParams());
        QCOMPARE(fromStream->getOtherParams("colour").value<QColor>().alpha(), 4);

        const QByteArray json = jsonBytes(source.get());
        std::unique_ptr<CVDRootObject> fromJson(makeKind(type));
        QJsonObject object = QJsonDocument::fromJson(json).object();
        QVERIFY(fromJson->loadJson(object));
        QCOMPARE(jsonBytes(fromJson.get()), json);
        QCOMPARE(streamBytes(fromJson.get()), stream);
    }

    // Layer effects are held twice in the parameters: as flat keys such as dropshadow_distance and
    // as one text under layerStyleData. The test goes from keys to text, then from text to keys,
    // then through an edit that carries both.
    void flatStyleKeysAndStyleTextStayInStep()
    {
        CBaseObject obj(3, true);
        obj.setOtherParams(QVariantMap{{"dropshadow_enable", true}, {"dropshadow_distance", 12}}, false);
        const QString text = obj.getOtherParams("layerStyleData").toString();
        QVERIFY(!text.isEmpty());
        CLSLayerStyleAllParams style;
        QVERIFY(style.jsonToParams(text));
        QCOMPARE(style.dropShadows.size(), 1);

        CBaseObject other(3, true);
        other.setOtherParams(QStringLiteral("layerStyleData"), text);
        QCOMPARE(other.getOtherParams("dropshadow_distance").toInt(), 12);
        QVERIFY(other.getOtherParams("dropshadow_enable").toBool());

        // A second edit sends the whole map it began from, old text included, with its changes.
        QVariantMap edit = other.getOtherParams();
        edit.insert("border_enable", true);
        edit.insert("dropshadow_distance", 3);
        // The map now disagrees with itself: its text still says distance 12 and has no border,
        // its keys say 3 and border on. The keys that changed must win, or every edit that starts
        // from the full map would be undone by the old text.
        other.setOtherParams(edit, false);
        QVERIFY(style.jsonToParams(other.getOtherParams("layerStyleData").toString()));
        QCOMPARE(style.strokes.size(), 1);
        QVERIFY(style.strokes.first().enable);
        QCOMPARE(style.dropShadows.first().distance, 3.0);
        QCOMPARE(other.getOtherParams("dropshadow_distance").toInt(), 3);
    }

    // Loading an id must push the counter for new ids past it, otherwise an object made later
    // could get the id of a loaded one. The jump of 5000 puts the saved id well ahead of the
    // running count.
    void loadedIdsAreNeverRepeated()
    {
        CBaseObject source(3, true);
        source.setObjId(source.getObjId() + 5000);
        QJsonObject json;
        source.saveJson(json);
        CBaseObject loaded(3, true);
        QVERIFY(loaded.loadJson(json));
        QCOMPARE(loaded.getObjId(), source.getObjId());
        CBaseObject next(3, true);
        QVERIFY(next.getObjId() > source.getObjId());
    }

    // A stream of kind 7 is offered to an object of kind 3, then the object's own stream with a
    // wrong byte, then one that ends early. Each load must fail and the position must still be (5,
    // 5).
    void loadRefusesOtherKindsAndDamage()
    {
        CBaseObject image(3, true);
        image.setPos(QPointF(5, 5), false);
        CBaseObject text(7, true);
        QByteArray bytes = streamBytes(&text);
        QDataStream other(bytes);
        QVERIFY(!image.load(other));
        QCOMPARE(image.getPos(), QPointF(5, 5));

        bytes = streamBytes(&image);
        // The rest of the stream is the object's own valid save, so this single byte is the only
        // cause of the refusal.
        bytes[1] = 'x'; // magic
        QDataStream damaged(bytes);
        QVERIFY(!image.load(damaged));
        QDataStream shortStream(streamBytes(&image).left(40));
        QVERIFY(!image.load(shortStream));
        QCOMPARE(image.getPos(), QPointF(5, 5));
    }

    // The tree is a group holding a layer and an inner group, which holds another layer.
    // getChildObjects(3) lists the two direct children and getChildObjects(0) all three
    // descendants.
    void groupCarriesItsChildren()
    {
        CGroupObject group;
        auto *layer = new CEffectLayerObject;
        layer->setEffectParamsJson(QStringLiteral("{\"effecttype\":1001,\"bright\":5}"));
        auto *inner = new CGroupObject;
        auto *deep = new CEffectLayerObject;
        inner->appendChildInternal(deep);
        group.appendChildInternal(layer);
        group.appendChildInternal(inner);

        const QByteArray stream = streamBytes(&group);
        CGroupObject copy;
        QDataStream in(stream);
        QVERIFY(copy.load(in));
        QCOMPARE(copy.getChildObjects(3).size(), 2);
        QCOMPARE(copy.getChildObjects(0).size(), 3);
        // The cast shows that the loader built the class belonging to the child's kind, and the
        // effect type that this class read its own data.
        auto *copiedLayer = dynamic_cast<CEffectLayerObject *>(copy.getChildObjects(3).first());
        QVERIFY(copiedLayer);
        QCOMPARE(copiedLayer->effectType(), 1001);
        QCOMPARE(streamBytes(&copy), stream);

        const QByteArray json = jsonBytes(&group);
        CGroupObject fromJson;
        QJsonObject object = QJsonDocument::fromJson(json).object();
        QVERIFY(fromJson.loadJson(object));
        QCOMPARE(fromJson.getChildObjects(0).size(), 3);
        QCOMPARE(jsonBytes(&fromJson), json);
    }

    // Builds the JSON from the inside out, each turn wrapping the result so far in one more group,
    // which ends in 101 nested groups. Loading still succeeds as a whole; only the levels that lie
    // too deep are left out.
    void deepNestingIsRefused()
    {
        QJsonObject json;
        {
            CGroupObject leaf;
            leaf.saveJson(json);
        }
        for (int i = 0; i < 100; ++i) {
            QJsonObject outer;
            CGroupObject level;
            level.saveJson(outer);
            // insert replaces any value saveJson has already put under this key.
            outer.insert(QStringLiteral("children"), QJsonArray{json});
            json = outer;
        }
        CGroupObject top;
        QVERIFY(top.loadJson(json));
        // Counts the groups that have a child. With nothing dropped that would be exactly 100, so
        // a smaller number proves that the loader stopped somewhere.
        int depth = 0;
        for (CVDRootObject *g = &top; g && !g->getChildObjects(3).isEmpty(); g = g->getChildObjects(3).first())
            ++depth;
        QVERIFY(depth < 100); // the levels beyond the bound are dropped, nothing overflows
    }

    // An envelope wraps an object's body in a counted byte array behind a magic and the kind.
    // Since the length is known from outside the body, a reader can pass over one that does not
    // load and still start the next at the right byte.
    void envelopeKeepsLaterObjectsAligned()
    {
        CEffectLayerObject a, b;
        a.setOtherParams(QStringLiteral("object_name"), QStringLiteral("a"));
        b.setOtherParams(QStringLiteral("object_name"), QStringLiteral("b"));
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            CObjectLoader::writeEnvelope(out, &a);
            // an envelope whose body is garbage for its kind
            out << CObjectLoader::kEnvelopeMagic << qint32(8) << qint32(0) << QByteArray("junk");
            CObjectLoader::writeEnvelope(out, &b);
        }
        QDataStream in(bytes);
        std::unique_ptr<CVDRootObject> first(CObjectLoader::readEnvelope(in, nullptr));
        bool framed = false;
        // Must stand before the read that causes the warning; Qt Test also fails the test if the
        // message never comes.
        QTest::ignoreMessage(QtWarningMsg, "engine: dropped an object of kind 8 that did not load");
        // A null result alone does not say whether reading may go on. framed becomes true here
        // because the envelope itself was whole, even though its body was not.
        std::unique_ptr<CVDRootObject> broken(CObjectLoader::readEnvelope(in, nullptr, &framed));
        std::unique_ptr<CVDRootObject> third(CObjectLoader::readEnvelope(in, nullptr));
        QVERIFY(first && third);
        QVERIFY(framed);
        QVERIFY(!broken);
        QCOMPARE(third->getOtherParams("object_name").toString(), QStringLiteral("b"));
    }

    // Uses the numbered calls on one object of kind 3 that is on a page, in a sequence whose later
    // parts build on the state left by the earlier ones.
    void baseCodes()
    {
        IFramework *fw = GetFramework();
        IDocument *doc = fw->createDocument(1, QString(), true);
        auto *obj = new CBaseObject(3, true);
        doc->getCurrentPage()->addObject(obj, QPointF(0, 0), false, false);

        QByteArray move;
        {
            QDataStream out(&move, QIODevice::WriteOnly);
            // Code 2005 expects old size, old position, new size and new position, in this order.
            // The object was never given the size 100 by 100 here, so the undo below can have it
            // only from this stream.
            out << QSizeF(100, 100) << QPointF(0, 0) << QSizeF(50, 60) << QPointF(7, 8);
        }
        QDataStream moveIn(move);
        const int steps = CUndoRedo::GetInstance()->count();
        QVERIFY(obj->SetAttribute(2005, moveIn, false));
        QCOMPARE(obj->getPos(), QPointF(7, 8));
        QCOMPARE(obj->getSize(), QSizeF(50, 60));
        // The old geometry travels along: the move is one step to undo.
        QCOMPARE(CUndoRedo::GetInstance()->count(), steps + 1);
        CUndoRedo::GetInstance()->undo();
        QCOMPARE(obj->getPos(), QPointF(0, 0));
        QCOMPARE(obj->getSize(), QSizeF(100, 100));
        CUndoRedo::GetInstance()->redo();

        QByteArray unknown("\x00\x00\x00\x05", 4);
        QDataStream unknownIn(unknown);
        QVERIFY(!obj->SetSpecialProperty(999, unknownIn, false));
        // A refused code must not have read anything, so that the same stream can still be offered
        // to another handler from its start.
        QCOMPARE(unknownIn.device()->pos(), 0);
        QVERIFY(!obj->GetSpecialProperty(999, unknownIn));
        QVERIFY(!obj->SetAttribute(999, unknownIn, false));

        QByteArray block;
        {
            QDataStream out(&block, QIODevice::WriteOnly);
            out << QVariantMap{{"gmicName", "x"}};
        }
        // Here the bytes are passed as they are, without a stream around them. Code 203 unpacks
        // the map and its entries turn up among the other parameters.
        QVERIFY(obj->SetSpecialProperty(203, block, false));
        QCOMPARE(obj->getOtherParams("gmicName").toString(), QStringLiteral("x"));

        obj->setOtherParams(QVariantMap{{"a", 1}}, false);
        obj->setOtherParams(QVariantMap{{"b", 2}}, false);
        QCOMPARE(obj->getOtherParams("a").toInt(), 1); // merged, never removed

        QVERIFY(obj->canDo(39));
        QVERIFY(!obj->canDo(37));
        QVERIFY(obj->isSupportProperty(2001));
        QCOMPARE(obj->getLocalDisplayInfo(QStringLiteral("typename"), nullptr), QStringLiteral("Image"));

        QVERIFY(obj->addTrackingPoint(1, 1));
        // The same pair is taken once and refused the second time, so no tracking point is held
        // twice.
        QVERIFY(!obj->addTrackingPoint(1, 1));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included below;
// Qt Test finds the slots through it.
QTEST_MAIN(tst_engine_objects)
#include "tst_engine_objects.moc"
