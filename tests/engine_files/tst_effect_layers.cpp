#include "FilesTestSupport.h"

#include "CEffectLayerObject.h"
#include "CEffectLayerParams.h"
#include "CImageObject.h"
#include "CUndoRedo.h"
#include "IFrameworkNotify.h"
#include "IVdPage.h"
#include "CPageBgProp.h"
#include "commands/CAttrCmd.h"
#include "fx/FxBlend.h"

#include <QGraphicsView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

class LayerCallback : public ImageCallback
{
public:
    CVDRootObject *createObject(int type, int createArg, bool flag, IVdPage *page) override
    {
        if (type == CEffectLayerObject::kType)
            return createObject_EffectLayer(type, createArg, flag, page);
        return ImageCallback::createObject(type, createArg, flag, page);
    }
};

class StateNotify : public IFrameworkNotify
{
public:
    void OnObjectStateChanged(CBaseObject *obj, int code, const QString &) override
    {
        if (code == 101)
            paramChanges.append(obj);
    }
    QList<CBaseObject *> paramChanges;
};

bool withinOne(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            if (qAbs(qRed(p) - qRed(q)) > 1 || qAbs(qGreen(p) - qGreen(q)) > 1 || qAbs(qBlue(p) - qBlue(q)) > 1
                || qAbs(qAlpha(p) - qAlpha(q)) > 1)
                return false;
        }
    return true;
}

} // namespace

class tst_effect_layers : public QObject
{
    Q_OBJECT

    IFramework *m_framework = nullptr;
    LayerCallback m_callback;
    IDocument *m_document = nullptr;
    IVdPage *m_page = nullptr;
    StateNotify m_notify;

    CImageObject *addImage(const QImage &image, QPointF pos)
    {
        return dynamic_cast<CImageObject *>(addImageObject(m_framework, m_page, image, pos));
    }

    CEffectLayerObject *addLayer(int type, const QString &json = QString())
    {
        auto *layer = dynamic_cast<CEffectLayerObject *>(m_framework->createObject(8, -1, true, nullptr));
        if (!layer)
            return nullptr;
        layer->setEffectParamsJson(json.isEmpty() ? CEffectLayerParams::create(type)->toJson() : json);
        m_page->addObject(layer, QPointF(0, 0), false, false);
        return layer;
    }

private slots:
    void init()
    {
        m_page = openBlankDocument(m_callback, m_framework, m_document);
        m_framework->registerNotify(&m_notify);
        m_notify.paramChanges.clear();
    }
    void cleanup()
    {
        m_framework->registerNotify(nullptr);
        ReleaseFramework();
    }

    void invertLayerChangesOnlyTheRender()
    {
        CImageObject *image = addImage(patternImage(200, 100), QPointF(0, 0));
        const QImage pixels = image->getImageByName(QStringLiteral("original_no_property"));
        const QImage plain = m_page->renderPageImage(false, false);
        CEffectLayerObject *layer = addLayer(CEffectLayerParams::EL_Reverse);
        QVERIFY(layer);
        const QImage inverted = m_page->renderPageImage(false, false).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(QColor(inverted.pixel(13, 7)).red(), 255 - QColor(plain.pixel(13, 7)).red());
        QCOMPARE(image->getImageByName(QStringLiteral("original_no_property")), pixels);
        QCOMPARE(layer->getImageByName(QStringLiteral("original_image")).convertToFormat(plain.format()), plain);

        layer->setOpacity(50);
        const QImage half = m_page->renderPageImage(false, false).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < half.height(); y += 7)
            for (int x = 0; x < half.width(); x += 3) {
                const QRgb p = half.pixel(x, y);
                for (int c : {qRed(p), qGreen(p), qBlue(p)})
                    QVERIFY2(c == 127 || c == 128, qPrintable(QStringLiteral("%1 at %2,%3").arg(c).arg(x).arg(y)));
            }

        layer->setEffectParamsJson(QStringLiteral("{not json"));
        QCOMPARE(m_page->renderPageImage(false, false), plain);
        layer->setEffectParamsJson(CEffectLayerParams::create(CEffectLayerParams::EL_Reverse)->toJson());
        image->setVisible(false, false);
        QCOMPARE(m_page->renderPageImage(false, false).pixelColor(50, 50).alpha(), 0);
    }

    void parameterChangeAndUndoNotify()
    {
        addImage(patternImage(50, 50), QPointF(0, 0));
        CEffectLayerObject *layer = addLayer(CEffectLayerParams::EL_Level);
        m_notify.paramChanges.clear();
        const QVariantMap before = layer->getOtherParams();
        QVariantMap after = before;
        after.insert(QStringLiteral("effectlayer_params"), curveJson());
        CUndoRedo::GetInstance()->push(new CAttrCmd(layer, CAttrCmd::OtherParams, before, after));
        QCOMPARE(m_notify.paramChanges.size(), 1);
        CUndoRedo::GetInstance()->undo();
        QCOMPARE(m_notify.paramChanges.size(), 2);
        QCOMPARE(m_notify.paramChanges.last(), static_cast<CBaseObject *>(layer));
    }

    void blendModeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        const QList<QPair<const char *, QPainter::CompositionMode>> modes{
            {"SourceOver", QPainter::CompositionMode_SourceOver}, {"Darken", QPainter::CompositionMode_Darken},
            {"Multiply", QPainter::CompositionMode_Multiply},     {"ColorBurn", QPainter::CompositionMode_ColorBurn},
            {"Lighten", QPainter::CompositionMode_Lighten},       {"Screen", QPainter::CompositionMode_Screen},
            {"ColorDodge", QPainter::CompositionMode_ColorDodge}, {"Plus", QPainter::CompositionMode_Plus},
            {"Overlay", QPainter::CompositionMode_Overlay},       {"SoftLight", QPainter::CompositionMode_SoftLight},
            {"HardLight", QPainter::CompositionMode_HardLight},   {"Difference", QPainter::CompositionMode_Difference},
            {"Exclusion", QPainter::CompositionMode_Exclusion},   {"NoSuchMode", QPainter::CompositionMode_SourceOver},
            {"", QPainter::CompositionMode_SourceOver}};
        for (const auto &m : modes)
            QTest::newRow(m.first[0] ? m.first : "empty") << QString::fromLatin1(m.first) << int(m.second);
    }

    void blendModeNames()
    {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QCOMPARE(int(Fx::compositionModeByName(name)), mode);
        CImageObject *image = addImage(solidImage(10, 10, Qt::red), QPointF(0, 0));
        image->setOtherParams(QStringLiteral("org_blendmode"), name);
        QCOMPARE(int(image->blendMode()), mode);
    }

    void multiplyAndLayersViewMatchesRender()
    {
        addImage(patternImage(200, 100), QPointF(0, 0));
        CImageObject *top = addImage(solidImage(80, 60, QColor(200, 100, 50)), QPointF(30, 20));
        top->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("Multiply"));
        const QImage render = m_page->renderPageImage(false, false).convertToFormat(QImage::Format_ARGB32);
        const QRgb under = patternImage(200, 100).pixel(50, 40);
        QCOMPARE(qRed(render.pixel(50, 40)), (qRed(under) * 200 + 127) / 255);
        addLayer(CEffectLayerParams::EL_Curve, curveJson());

        CPageBgProp bg;
        bg.setFillType(CPageBgProp::FillColor);
        bg.setFillEnable(true);
        bg.setColor(Qt::white);
        m_page->setBackground(&bg, true);
        const QImage expected = m_page->renderPageImage(true, false);
        QGraphicsView view(m_page->getScene());
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setSceneRect(m_page->getPageRect());
        view.resize(200, 100);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage shown = view.viewport()->grab().toImage();
        QVERIFY(withinOne(shown, expected));
    }

    void savedDocumentRendersAlike()
    {
        QTemporaryDir dir;
        CImageObject *image = addImage(patternImage(150, 80), QPointF(10, 10));
        QVERIFY(image->SetSpecialProperty(202, levelsBlock(), true));
        addLayer(CEffectLayerParams::EL_Curve, curveJson());
        CImageObject *top = addImage(solidImage(60, 40, QColor(90, 200, 120)), QPointF(100, 50));
        top->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("Multiply"));
        const QImage before = m_page->renderPageImage(true, false);

        const QString path = dir.filePath(QStringLiteral("effects.pvd"));
        QCOMPARE(m_document->saveToFile(path, 0, 0, false, false), 1);
        IDocument *loaded = m_framework->createDocument(1, QString(), true);
        QVERIFY(loaded->loadFile(path, true));
        QCOMPARE(loaded->getCurrentPage()->getObjects().size(), 3);
        QCOMPARE(loaded->getCurrentPage()->renderPageImage(true, false), before);
    }
};

QTEST_MAIN(tst_effect_layers)
#include "tst_effect_layers.moc"
