/*
 * Checks the callback that turns tool ids, type numbers, streams and JSON into canvas objects, and
 * what it reports to its listener. Each test runs on a new CanvasFixture, which supplies the
 * framework, the callback, a page and a recorder with separate lists for drawn and for created
 * objects. The stream and JSON tests first finish and save a source object, then load it through
 * the callback and compare the points. Objects made here are deleted by the test that made them.
 */
#include "CanvasTestSupport.h"

#include "CBaseObject.h"
#include "CBaseScribbleObj.h"
#include "CScribbleStampObj.h"
#include "CVdScribbleObj.h"
#include "EngineCodes.h"
#include "ImageLayerRule.h"

#include <QGraphicsItem>
#include <QJsonObject>
#include <QtTest>

class tst_canvas_factory : public QObject
{
    Q_OBJECT

private:
    CanvasFixture fx;

private slots:
    void init() { fx.setUp(); }
    void cleanup() { fx.tearDown(); }

    void toolIdsMapToObjectTypes_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("type");
        // Several tools can share one type: 100 and 105 both give 1020, while 103 and 300 both
        // give 1030.
        QTest::newRow("pen 100") << 100 << 1020;
        QTest::newRow("pen 105") << 105 << 1020;
        QTest::newRow("art pen") << 103 << 1030;
        QTest::newRow("text tool") << 300 << 1030;
        QTest::newRow("free paint") << 104 << 2230;
        QTest::newRow("smart pen") << 106 << 1040;
        QTest::newRow("arrow line") << 203 << 1151;
        QTest::newRow("math") << 301 << 10310;
        QTest::newRow("bezier pen") << 306 << 13001;
        QTest::newRow("region") << 312 << 13003;
        // A tool without an entry gets 13004, the same type that "select" gets. createObject()
        // answers null for it, as unknownTypeGivesNullAndNotifiesNobody() shows.
        QTest::newRow("no entry") << 109 << 13004;
        QTest::newRow("select") << 91 << 13004;
    }

    void toolIdsMapToObjectTypes()
    {
        QFETCH(int, tool);
        QFETCH(int, type);
        QCOMPARE(fx.callback.getObjectTypeByTool(tool), type);
    }

    void imageLayerRule_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("subtype");
        QTest::addColumn<bool>("paints");
        QTest::addColumn<bool>("selects");
        QTest::newRow("picture") << int(ObjectType::Image) << 0 << true << true;
        // The one row where the two uses differ: a selection picture can be selected as an image
        // layer but does not paint as one.
        QTest::newRow("selection picture") << int(ObjectType::Image) << int(ObjectSubType::SelectionImage) << false
                                           << true;
        QTest::newRow("stroke") << 1030 << 0 << false << false;
        QTest::newRow("group") << 1010 << 0 << false << false;
    }

    void imageLayerRule()
    {
        QFETCH(int, type);
        QFETCH(int, subtype);
        QFETCH(bool, paints);
        QFETCH(bool, selects);
        // The test owns the object, so the unique_ptr frees it even when a check below returns
        // early.
        std::unique_ptr<CVDRootObject> object(fx.framework->createObject(type, subtype, false, fx.page));
        QVERIFY(object);
        QCOMPARE(ImageLayerRule::isImageLayer(object.get()), paints);
        QCOMPARE(ImageLayerRule::isImageLayer(object.get(), ImageLayerRule::Use::Select), selects);
        // A null object is a plain "no", so callers need not check for it first.
        QVERIFY(!ImageLayerRule::isImageLayer(nullptr, ImageLayerRule::Use::Select));
    }

    void unknownTypeGivesNullAndNotifiesNobody()
    {
        // Qt fails the test if this message does not arrive, so the line checks the debug output
        // as well as keeping it out of the log.
        QTest::ignoreMessage(QtDebugMsg, "unknow object");
        QVERIFY(!fx.callback.createObject(13004, 0, true, fx.page));
        QVERIFY(fx.notify.drawn.isEmpty());
    }

    void appDataKeyOnExactlyTheListedTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("keyFalse");
        QTest::newRow("brush stroke") << 1020 << true;
        QTest::newRow("base scribble") << 1030 << false;
        QTest::newRow("stamp stroke") << 1031 << false;
        QTest::newRow("effect layer") << 8 << false;
        QTest::newRow("group") << 1010 << false;
    }

    void appDataKeyOnExactlyTheListedTypes()
    {
        QFETCH(int, type);
        QFETCH(bool, keyFalse);
        CVDRootObject *obj = fx.callback.createObject(type, 0, true, fx.page);
        QVERIFY(obj);
        // An unset key yields an invalid QVariant, whose toBool() is also false. Validity is
        // therefore checked apart from the value, to tell "stored as false" from "not stored".
        const QVariant key = obj->GetGraphicsItemPtr()->data(CBaseObject::kAppDataKey);
        if (keyFalse) {
            QVERIFY(key.isValid());
            QCOMPARE(key.toBool(), false);
        } else {
            QVERIFY(!key.isValid());
        }
        // Exactly one notification, and it carries the very object that was returned.
        QCOMPARE(fx.notify.drawn, QList<CVDRootObject *>{obj});
        delete obj;
    }

    void ownKindsAreAttachedToThePage()
    {
        // The 5 is an arbitrary creation argument that getCreateArg() must give back below.
        CVDRootObject *scribble = fx.callback.createObject(1030, 5, true, fx.page);
        QVERIFY(dynamic_cast<CBaseScribbleObj *>(scribble));
        QCOMPARE(scribble->GetPage(), fx.page);
        QCOMPARE(scribble->GetType(), int(ObjectType::BaseScribble));
        // The graphics item's type is the object type moved up by Qt's UserType (65536), so 1030
        // becomes 66566. GetType() keeps the plain number.
        QCOMPARE(scribble->GetGraphicsItemPtr()->type(), QGraphicsItem::UserType + 1030);
        QCOMPARE(scribble->getCreateArg(), 5);

        CVDRootObject *brush = fx.callback.createObject(1020, 5, true, fx.page);
        QVERIFY(dynamic_cast<CVdScribbleObj *>(brush));
        QCOMPARE(brush->GetPage(), fx.page);
        QCOMPARE(brush->GetGraphicsItemPtr()->type(), QGraphicsItem::UserType + 1020);

        // A null page is allowed: the object is still made and just has no page.
        CVDRootObject *stamp = fx.callback.createObject(1031, 0, true, nullptr);
        QVERIFY(dynamic_cast<CScribbleStampObj *>(stamp));
        QVERIFY(!stamp->GetPage());
        QCOMPARE(stamp->GetGraphicsItemPtr()->type(), QGraphicsItem::UserType + 1031);
        delete scribble;
        delete brush;
        delete stamp;
    }

    void defaultSpecialPropertyOfOtherTypesIsFalse()
    {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::ReadWrite);
        // Nothing is written to the stream beforehand; the answer is false for both types.
        QVERIFY(!fx.callback.setDefaultSpecialProperty(3, 101, stream));
        QVERIFY(!fx.callback.setDefaultSpecialProperty(1030, 101, stream));
    }

    void streamWithUnknownTypeAnswersTrueAndNull()
    {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::ReadOnly);
        // A non-null marker that must not be dereferenced. It proves that the call itself writes
        // null to the output, which a pointer starting as null could not show.
        CVDRootObject *obj = reinterpret_cast<CVDRootObject *>(0x1);
        QTest::ignoreMessage(QtDebugMsg, "unknow object");
        // True here does not mean that an object exists. A caller has to check the output pointer
        // too, and the same holds for createItemFromStream() below.
        QVERIFY(fx.callback.createObjectFromStream(4242, 0, stream, obj, fx.page));
        QVERIFY(!obj);
        QGraphicsItem *item = reinterpret_cast<QGraphicsItem *>(0x1);
        QTest::ignoreMessage(QtDebugMsg, "unknow object");
        QVERIFY(fx.callback.createItemFromStream(4242, 0, stream, item, fx.page));
        QVERIFY(!item);
    }

    void streamLoadKeepsTheCreationId()
    {
        CBaseScribbleObj source(-1, false, nullptr, nullptr);
        source.addTrackingPoint(0, 0);
        source.addTrackingPoint(40, 30);
        // The source is finished before it is saved, so the bytes describe a complete stroke.
        source.onCreateFinished(false);
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            QVERIFY(source.save(out));
        }
        QDataStream in(bytes);
        CVDRootObject *loaded = nullptr;
        QVERIFY(fx.callback.createObjectFromStream(1030, 0, in, loaded, fx.page));
        QVERIFY(loaded);
        // The id is not taken from the saved data, so loading the same bytes twice cannot give two
        // objects the source's id.
        QVERIFY(loaded->getObjId() != source.getObjId());
        QCOMPARE(loaded->trackingPoints(), source.trackingPoints());
        QGraphicsItem *item = nullptr;
        // The first load has moved its stream forward, so the second load starts over with a
        // stream of its own.
        QDataStream again(bytes);
        QVERIFY(fx.callback.createItemFromStream(1030, 0, again, item, fx.page));
        QVERIFY(item);
        delete loaded;
        delete item;
    }

    void jsonCreationNotifiesAndDoesNotFinishTwice()
    {
        CVdScribbleObj source(0, false, nullptr, nullptr);
        source.addTrackingPoint(0, 0);
        source.addTrackingPoint(20, 10);
        source.addTrackingPoint(30, 30);
        source.onCreateFinished(false);
        QJsonObject json;
        QVERIFY(source.saveJson(json));
        QGraphicsItem *item = nullptr;
        QVERIFY(fx.callback.createItemFromJson(1020, 0, json, item, fx.page));
        QVERIFY(item);
        // One load gives one notification. The recorded entry also gives access to the object
        // behind the plain graphics item.
        QCOMPARE(fx.notify.created.size(), 1);
        auto *loaded = dynamic_cast<CVdScribbleObj *>(fx.notify.created.first());
        QVERIFY(loaded);
        // The loader has already finished the stroke, so a caller must not finish it again.
        QVERIFY(loaded->isCreateFinished());
        QCOMPARE(loaded->trackingPoints(), source.trackingPoints());
        QCOMPARE(loaded->GetPage(), fx.page);
        // Finished while still empty, it keeps none of a dot's restrictions once its points load.
        for (int handle : {2, 10, 20, 21, 22, 24, 25, 26, 27})
            QVERIFY(!loaded->isDisabledHandle(handle));
        QVERIFY(loaded->codeList().contains(2100));
        QVERIFY(loaded->codeList().contains(2003));
        delete loaded;

        // An empty JSON object makes the load fail. Unlike an unknown type in a stream, this
        // returns false, leaves the item null and adds no notification, so the count stays at 1.
        QJsonObject broken;
        item = nullptr;
        QVERIFY(!fx.callback.createItemFromJson(1020, 0, broken, item, fx.page));
        QVERIFY(!item);
        QCOMPARE(fx.notify.created.size(), 1);
    }
};

QTEST_MAIN(tst_canvas_factory)
#include "EngineCodes.h"
#include "tst_canvas_factory.moc"
