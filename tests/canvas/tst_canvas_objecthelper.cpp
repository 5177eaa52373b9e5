/*
 * Checks how the object helper talks to text objects: which codes it sends, which attributes it
 * applies and the exact bytes it builds for a text layer. TextFactory is installed as the
 * framework's callback and answers type 7 with a TextStub, which records codes, attributes and
 * payload. The tests call the helper and then read those records. The framework is created and
 * released around each test, while the helper instance and the stub's static refusal switch carry
 * over from one test to the next.
 */
#include "CBaseObject.h"
#include "CObjectHelper.h"
#include "CanvasTestSupport.h"
#include "TextLayerRecord.h"

#include <QtTest>

namespace {

// A text object as the text kind will answer: records the codes it gets, answers 101
// and 119 from its settings.
class TextStub : public CBaseObject
{
public:
    TextStub() : CBaseObject(7, false) {}
    // The text kind turning a layer's payload down.
    static inline bool refuseLayer = false;
    // Code 108 delivers the layer's payload. It is read to the end so that a test can compare
    // every byte, and the answer decides whether createTextObject() succeeds. The switch is static
    // because the helper creates the object itself, leaving a test no instance to set up
    // beforehand.
    bool SetSpecialProperty(int code, QDataStream &stream, bool flag) override
    {
        codes << code;
        if (code == 108) {
            if (stream.device())
                payload = stream.device()->readAll();
            return !refuseLayer;
        }
        return CBaseObject::SetSpecialProperty(code, stream, flag);
    }
    bool SetSpecialProperty(int code, const QByteArray &, bool) override
    {
        codes << code;
        return true;
    }
    bool GetSpecialProperty(int code, QDataStream &stream) override
    {
        codes << code;
        // Question and answer share one stream: the kind asked about is read, then the bool is
        // written over it from position 0. The stream must therefore be readable, writable and
        // seekable.
        if (code == 101) {
            qint32 kind = -1;
            stream >> kind;
            stream.device()->seek(0);
            stream << (kind == answeredKind);
            return true;
        }
        // An orientation of 2, then the two factors. getTextTransform() has to turn these into
        // horizontal = false, 1.5 and 0.5.
        if (code == 119) {
            stream << qint32(2) << 1.5 << 0.5;
            return true;
        }
        return false;
    }
    // Keeps only the latest call, so a test sees the last map and whether undo was asked for.
    bool setAllAttributes(const QVariantMap &attributes, bool commit) override
    {
        applied = attributes;
        appliedWithUndo = commit;
        return CBaseObject::setAllAttributes(attributes, commit);
    }
    QList<int> codes;
    QByteArray payload;
    int answeredKind = 1;
    QVariantMap applied;
    bool appliedWithUndo = false;
};

// The application's factory with the text kind standing in.
class TextFactory : public CVdCallback
{
public:
    // Only type 7 is replaced; the other types still come from the real callback.
    CVDRootObject *createObject(int type, int arg, bool flag, IVdPage *page) override
    {
        if (type == 7)
            return new TextStub;
        return CVdCallback::createObject(type, arg, flag, page);
    }
};

// Nearly every field gets a value of its own, so two fields swapped in the payload would show up
// in the byte comparison. The transform and the remaining warp values keep their defaults.
TextLayerRecord layerRecord(bool box)
{
    TextLayerRecord record;
    record.textData = "{\"t\":1}";
    record.textRect = QRectF(0, 0, 120, 40);
    record.boxText = box;
    record.orientation = 2;
    record.left = 5;
    record.top = 6;
    record.warpStyle = 3;
    record.warpDirection = 2;
    record.warpValues[0] = 0.25;
    record.boxRect = QRectF(1, 2, 3, 4);
    record.boxBounds = QRectF(5, 6, 7, 8);
    record.layerImage = QImage(4, 3, QImage::Format_ARGB32);
    record.layerImage.fill(Qt::red);
    return record;
}

class tst_canvas_objecthelper : public QObject
{
    Q_OBJECT

private:
    TextFactory factory;
    IFramework *framework = nullptr;
    IDocument *document = nullptr;
    IVdPage *page = nullptr;
    CObjectHelper *helper = CObjectHelper::instance();

    TextStub *addText()
    {
        auto *text = new TextStub;
        page->addObject(text, QPointF(0, 0), false, false);
        return text;
    }

private slots:
    void init()
    {
        framework = CreateFramework(0);
        // The factory goes in before any document exists, so objects made later already pass
        // through it.
        framework->setCallback(&factory);
        document = framework->createDocument(1, QString(), true);
        page = document->getCurrentPage();
    }
    void cleanup() { ReleaseFramework(); }

    void testTextFlagNeedsOneTextObject()
    {
        QVERIFY(!helper->testTextFlag(1, nullptr));
        TextStub *a = addText();
        TextStub *b = addText();
        // With a null object the helper looks at the selection, and two selected texts count as
        // none.
        page->setSelection({a, b});
        QVERIFY(!helper->testTextFlag(1, nullptr));
        page->setSelection({a});
        QVERIFY(helper->testTextFlag(1, nullptr));
        // The stub answers only for kind 1, so kind 2 shows that the object's reply decides.
        QVERIFY(!helper->testTextFlag(2, nullptr));
        // Naming an object is not enough: type 3 is not text and is turned down.
        auto *other = new CBaseObject(3, false);
        page->addObject(other, QPointF(0, 0), false, false);
        QVERIFY(!helper->testTextFlag(1, other));
        bool horizontal = true;
        double xx = 0, yy = 0;
        helper->getTextTransform(a, horizontal, xx, yy);
        QCOMPARE(horizontal, false);
        QCOMPARE(xx, 1.5);
        QCOMPARE(yy, 0.5);
        helper->stopTextEditing(b);
        // The exact list also shows that b was not asked anything while both texts were selected.
        QCOMPARE(b->codes, QList<int>{102});
    }

    void setTextParamAction_data()
    {
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<bool>("withUndo");
        const QVariantMap map{{"font_bold", true}};
        // The two view actions send one code and leave the attributes alone, even when a map is
        // given.
        QTest::newRow("startview ignores the map") << map << "startview" << QList<int>{114} << false << false;
        QTest::newRow("cancel ignores the map") << map << "cancel" << QList<int>{115} << false << false;
        QTest::newRow("startview, empty map") << QVariantMap() << "startview" << QList<int>{114} << false << false;
        // With nothing to apply, "confirm" neither sends a code nor touches the attributes, yet
        // still answers true.
        QTest::newRow("confirm, empty map") << QVariantMap() << "confirm" << QList<int>{} << false << false;
        QTest::newRow("confirm") << map << "confirm" << QList<int>{} << true << true;
        // An empty action applies the map without an undo step; "confirm" applies the same map
        // with one.
        QTest::newRow("live preview") << map << "" << QList<int>{} << true << false;
    }
    void setTextParamAction()
    {
        QFETCH(QVariantMap, params);
        QFETCH(QString, action);
        QFETCH(QList<int>, codes);
        QFETCH(bool, applied);
        QFETCH(bool, withUndo);
        TextStub *text = addText();
        QVERIFY(helper->setTextParamAction(params, action, text));
        QCOMPARE(text->codes, codes);
        QCOMPARE(!text->applied.isEmpty(), applied);
        QCOMPARE(text->appliedWithUndo, withUndo);
        // A null object is also answered with true, so the result does not tell whether anything
        // was changed.
        QVERIFY(helper->setTextParamAction(params, action, nullptr));
    }

    void updateTextParamDefaultsAndSaved()
    {
        framework->setDefaultFont(QStringLiteral("Sans"), 18);
        TextStub *text = addText();
        // An empty map applies the full set of 32 defaults, with the font taken from the
        // framework.
        helper->updateTextParam(text, QVariantMap());
        QCOMPARE(text->applied.value("pen_color").toString(), QStringLiteral("#0000FF"));
        QCOMPARE(text->applied.value("font_family").toString(), QStringLiteral("Sans"));
        QCOMPARE(text->applied.value("font_pointsize").toInt(), 18);
        QCOMPARE(text->applied.value("text_horizontal").toBool(), true);
        QCOMPARE(text->applied.value("text_init_flag").toBool(), true);
        QCOMPARE(text->applied.size(), 32);
        QVERIFY(text->appliedWithUndo);
        QCOMPARE(text->getOpacityEx(), 100);

        const QVariantMap saved{{"font_bold", true}, {"unknown_key", 3}, {"pen_color", "#112233"}};
        // Saved values replace the defaults key by key, and a key outside the known set is
        // dropped.
        helper->updateTextParam(text, {{QStringLiteral("textparam"), saved}});
        QCOMPARE(text->applied.value("font_bold").toBool(), true);
        QCOMPARE(text->applied.value("pen_color").toString(), QStringLiteral("#112233"));
        QVERIFY(!text->applied.contains("unknown_key"));
    }

    void createTextObjectPayload_data()
    {
        QTest::addColumn<bool>("box");
        QTest::newRow("point text") << false;
        QTest::newRow("box text") << true;
    }
    void createTextObjectPayload()
    {
        QFETCH(bool, box);
        TextLayerRecord record = layerRecord(box);
        QByteArray expected;
        {
            QDataStream out(&expected, QIODevice::WriteOnly);
            // The order is the text, the box flag, the orientation, width and height, left and
            // top, six transform numbers (the identity here), then warp style, direction and three
            // values.
            out << record.textData << box << qint32(2) << 120.0 << 40.0 << 5.0 << 6.0 << 1.0 << 0.0 << 0.0 << 1.0
                << 0.0 << 0.0 << qint32(3) << qint32(2) << 0.25 << 0.0 << 0.0;
            // Rectangles are written as edges, not sizes: QRectF(1, 2, 3, 4) becomes 1, 2, 4, 6,
            // since 1 + 3 = 4 and 2 + 4 = 6.
            if (box)
                out << 1.0 << 2.0 << 4.0 << 6.0 << 5.0 << 6.0 << 12.0 << 14.0;
        }
        // Without the text: 4 bytes of length prefix, 1 for the bool, 12 for three integers and 13
        // doubles of 8 bytes make 121. A box adds 8 doubles, 64 bytes, for 185.
        QCOMPARE(expected.size(), record.textData.size() + (box ? 185 : 121));
        auto *text = static_cast<TextStub *>(helper->createTextObject(record));
        QVERIFY(text);
        QCOMPARE(text->payload, expected);
        // The image goes with the object, not with the record.
        record = TextLayerRecord();
        QCOMPARE(text->getTempValue(QStringLiteral("temp_img_data")).value<QImage>().pixelColor(0, 0),
                 QColor(Qt::red));
        record.textData.clear();
        // Both an empty text and an object that refuses the payload give null.
        QVERIFY(!helper->createTextObject(record));
        TextStub::refuseLayer = true;
        QVERIFY(!helper->createTextObject(layerRecord(box)));
        // The switch is static, so it must be put back or later tests would be refused too.
        TextStub::refuseLayer = false;
    }

    void abbreviatedFamily()
    {
        // A family that is not found, or an empty name, comes back unchanged. The last check needs
        // the DejaVu Sans font on the machine.
        QCOMPARE(getAbbrFontFamily(QStringLiteral("No Such Family 42")), QStringLiteral("No Such Family 42"));
        QCOMPARE(getAbbrFontFamily(QString()), QString());
        // The regular face names the family.
        QCOMPARE(getAbbrFontFamily(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVuSans"));
    }
};

} // namespace

QTEST_MAIN(tst_canvas_objecthelper)
#include "tst_canvas_objecthelper.moc"
