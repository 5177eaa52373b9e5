#include "EngineCodes.h"
#include "FilesTestSupport.h"

#include "CImageObject.h"
#include "CPageBgProp.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "QImageEx.h"

#include <QTemporaryDir>
#include <QtTest>

class TestEngineRender : public QObject
{
    Q_OBJECT

    IFramework *m_framework = nullptr;
    ImageCallback m_callback;
    IDocument *m_document = nullptr;
    IVdPage *m_page = nullptr;

    CVDRootObject *addImage(const QImage &image, QPointF pos)
    {
        return addImageObject(m_framework, m_page, image, pos);
    }

private slots:
    void init()
    {
        m_page = openBlankDocument(m_callback, m_framework, m_document);
    }
    void cleanup() { ReleaseFramework(); }

    void imageObjectsFromPictures()
    {
        QVERIFY(!m_framework->createObjectFromImage(3, QImage(), -1, true, m_page));
        CVDRootObject *obj = m_framework->createObjectFromImage(3, solidImage(30, 20, Qt::red), -1, true, m_page);
        QVERIFY(obj);
        QCOMPARE(obj->GetType(), int(ObjectType::Image));
        QCOMPARE(obj->getSize(), QSizeF(30, 20));
        QCOMPARE(obj->getImageSize(), QSize(30, 20));
        QCOMPARE(obj->getImageByName(QStringLiteral("original")).pixelColor(0, 0), QColor(Qt::red));
        QVERIFY(obj->getImageByName(QStringLiteral("no such name")).isNull());
        delete obj;

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.png"));
        QVERIFY(patternImage(17, 9).save(path));
        obj = m_framework->createObjectFromFile(3, path, -1, true, m_page);
        QVERIFY(obj);
        QCOMPARE(obj->getImageSize(), QSize(17, 9));
        delete obj;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^engine: picture refused .*none.png")));
        QVERIFY(!m_framework->createObjectFromFile(3, dir.filePath(QStringLiteral("none.png")), -1, true, m_page));

        obj = m_framework->createAnimatedImageObject(path);
        QVERIFY(obj);
        QCOMPARE(obj->GetType(), int(ObjectType::Image));
        QCOMPARE(obj->getCreateType(), 30001);
        delete obj;
    }

    void compositesSourceOverWithOpacityAndVisibility()
    {
        CVDRootObject *red = addImage(solidImage(50, 50, Qt::red), QPointF(10, 10));
        CVDRootObject *blue = addImage(solidImage(20, 20, Qt::blue), QPointF(50, 50));
        QVERIFY(red && blue);

        QImage page = m_page->renderPageImage(false, false);
        QCOMPARE(page.size(), QSize(200, 100));
        QCOMPARE(page.pixelColor(5, 5).alpha(), 0);
        QCOMPARE(page.pixelColor(20, 20), QColor(Qt::red));
        QCOMPARE(page.pixelColor(55, 55), QColor(Qt::blue)); // upper object wins
        QCOMPARE(page.pixelColor(65, 65), QColor(Qt::blue));

        blue->setOpacity(50);
        page = m_page->renderPageImage(false, false);
        const QColor mixed = page.pixelColor(55, 55);
        QVERIFY(qAbs(mixed.red() - 128) <= 2 && qAbs(mixed.blue() - 127) <= 2);
        QVERIFY(qAbs(page.pixelColor(65, 65).alpha() - 128) <= 2);

        blue->setVisible(false, false);
        page = m_page->renderPageImage(false, false);
        QCOMPARE(page.pixelColor(55, 55), QColor(Qt::red));
        QCOMPARE(page.pixelColor(65, 65).alpha(), 0);

        red->setShowContent(false, false, false, false);
        QCOMPARE(m_page->renderPageImage(false, false).pixelColor(20, 20).alpha(), 0);
    }

    void backgroundAndScaledEntryPoints()
    {
        addImage(solidImage(50, 50, Qt::red), QPointF(10, 10));
        CPageBgProp background;
        background.setFillType(CPageBgProp::FillColor);
        background.setColor(Qt::white);
        background.setFillEnable(true);
        m_page->setBackground(&background, false);

        QCOMPARE(m_page->renderPageImage(true, true).pixelColor(5, 5), QColor(Qt::white));
        QCOMPARE(m_page->renderPageImage(false, true).pixelColor(5, 5).alpha(), 0);
        const QImage thumb = m_page->getThumbnail(QSize(100, 100), true);
        QCOMPARE(thumb.size(), QSize(100, 50));
        QCOMPARE(thumb.pixelColor(15, 15), QColor(Qt::red));
        QCOMPARE(m_page->renderPageImage(QSize(50, 50), false).size(), QSize(50, 25));
        const QImage area = m_page->renderAreaToImage(QRectF(10, 10, 20, 20), Qt::blue);
        QCOMPARE(area.size(), QSize(20, 20));
        QCOMPARE(area.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(area.pixelColor(19, 19), QColor(Qt::red));
    }

    void groupsAndRotation()
    {
        CVDRootObject *a = addImage(solidImage(20, 20, Qt::red), QPointF(0, 0));
        CVDRootObject *b = addImage(solidImage(20, 20, Qt::green), QPointF(100, 0));
        QVERIFY(m_page->groupObjects({a, b}));
        CVDRootObject *group = a->parentObject();
        QVERIFY(group && group->isGroup());
        QImage page = m_page->renderPageImage(false, false);
        QCOMPARE(page.pixelColor(5, 5), QColor(Qt::red));
        QCOMPARE(page.pixelColor(105, 5), QColor(Qt::green));
        group->setVisible(false, false);
        page = m_page->renderPageImage(false, false);
        QCOMPARE(page.pixelColor(5, 5).alpha(), 0);
        QCOMPARE(page.pixelColor(105, 5).alpha(), 0);
        group->setVisible(true, false);
        group->setOpacity(50);
        QVERIFY(qAbs(m_page->renderPageImage(false, false).pixelColor(5, 5).alpha() - 128) <= 2);

        CVDRootObject *bar = addImage(solidImage(40, 10, Qt::blue), QPointF(50, 50));
        bar->rotateObj(90, false);
        page = m_page->renderPageImage(false, false);
        // Rotated about its centre (70, 55): now tall and narrow.
        QCOMPARE(page.pixelColor(70, 40), QColor(Qt::blue));
        QCOMPARE(page.pixelColor(55, 55).alpha(), 0);
    }

    void layerMaskHidesPixels()
    {
        CVDRootObject *obj = addImage(solidImage(20, 20, Qt::red), QPointF(10, 10));
        QImage mask(10, 20, QImage::Format_Grayscale8);
        mask.fill(0);
        // The mask lies in page pixels over the left half of the object.
        QVERIFY(obj->addMaskImage(mask, true, false, QRectF(10, 10, 10, 20), 0.0, false, false));
        QImage page = m_page->renderPageImage(false, false);
        QCOMPARE(page.pixelColor(12, 15).alpha(), 0);
        QCOMPARE(page.pixelColor(25, 15), QColor(Qt::red));
        QVERIFY(obj->addMaskImage(mask, true, true, QRectF(10, 10, 10, 20), 0.0, false, false));
        page = m_page->renderPageImage(false, false);
        QCOMPARE(page.pixelColor(12, 15), QColor(Qt::red));
        QVERIFY(obj->addMaskImage(mask, false, false, QRectF(10, 10, 10, 20), 0.0, false, false));
        QCOMPARE(m_page->renderPageImage(false, false).pixelColor(12, 15), QColor(Qt::red));
    }

    void blankImages()
    {
        CVDRootObject *below = addImage(solidImage(10, 10, Qt::red), QPointF(0, 0));
        addImage(solidImage(10, 10, Qt::blue), QPointF(50, 0));
        m_page->setSelection({below});
        CVDRootObject *blank = m_page->createBlankImage(QStringLiteral("Layer"), Qt::green, true, false, false);
        QVERIFY(blank);
        QCOMPARE(blank->getImageSize(), QSize(200, 100));
        QCOMPARE(blank->getOtherParams(QStringLiteral("object_name")).toString(), QStringLiteral("Layer"));
        QCOMPARE(m_page->getObjects().indexOf(blank), 1); // right above the selected object
        QCOMPARE(blank->getImage().pixelColor(5, 5), QColor(Qt::green));
        m_page->clearSelection();
        CVDRootObject *empty = m_page->createBlankImage(QString(), Qt::green, false, true, true);
        QCOMPARE(m_page->getObjects().last(), empty);
        QCOMPARE(empty->getImage().pixelColor(5, 5).alpha(), 0);
    }

    void mergeRasterisesInPlaceAsOneStep()
    {
        CVDRootObject *bottom = addImage(solidImage(20, 20, Qt::yellow), QPointF(0, 0));
        CVDRootObject *a = addImage(solidImage(20, 20, Qt::red), QPointF(10, 10));
        CVDRootObject *b = addImage(solidImage(20, 20, QColor(0, 0, 255, 128)), QPointF(20, 20));
        CVDRootObject *top = addImage(solidImage(10, 10, Qt::green), QPointF(150, 50));
        m_document->clearUndo();
        const QImage before = m_page->renderPageImage(false, false);
        QVERIFY(!m_page->canMerge({a}));
        QVERIFY(m_page->canMerge({a, b}));
        QVERIFY(m_page->mergeObjects({b, a}, {}, nullptr, false, nullptr, true));
        const QList<CVDRootObject *> objs = m_page->getObjects();
        QCOMPARE(objs.size(), 3);
        QCOMPARE(objs.first(), bottom);
        QCOMPARE(objs.last(), top);
        CVDRootObject *merged = objs.at(1);
        QCOMPARE(merged->GetType(), int(ObjectType::Image));
        QCOMPARE(merged->getPos(), QPointF(10, 10));
        QCOMPARE(merged->getImageSize(), QSize(30, 30));
        QCOMPARE(m_page->getSelectedObjects(), QList<CVDRootObject *>{merged});
        QCOMPARE(m_page->renderPageImage(false, false), before);
        m_framework->undo();
        QCOMPARE(m_page->getObjects(), (QList<CVDRootObject *>{bottom, a, b, top}));
        m_framework->redo();
        QCOMPARE(m_page->getObjects().size(), 3);
    }

    void objectPreviews()
    {
        CVDRootObject *obj = addImage(patternImage(80, 40), QPointF(5, 5));
        const QImage preview = obj->getPreviewImage(QSize(40, 40), true, 0);
        QCOMPARE(preview.size(), QSize(40, 20));
        QCOMPARE(obj->getImageBySpecialProperty(40, 40, true, 0, QByteArray()).size(), QSize(40, 20));
        QVERIFY(obj->getImageBySpecialProperty(40, 40, true, 202, QByteArray("x")).isNull());
        QImageEx ex;
        QVERIFY(obj->getPreviewImage(ex, 20, 20, false, 1));
        QCOMPARE(ex.size(), QSize(20, 20));
        // A strong reduction draws from the cached smaller copy and still gives the average.
        CVDRootObject *flat = addImage(solidImage(1000, 1000, QColor(10, 200, 30)), QPointF(0, 0));
        QCOMPARE(flat->getPreviewImage(QSize(10, 10), true, 0).pixelColor(5, 5), QColor(10, 200, 30));
    }
};

QTEST_MAIN(TestEngineRender)
#include "tst_engine_render.moc"
