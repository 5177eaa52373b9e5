/*
 * Checks how an image editing engine turns a page of objects into pixels, by building small scenes
 * and probing single pixels of the rendered picture. Qt Test calls init before a test or data row
 * and cleanup after it, so tests share no page state; functions ending in _data supply the rows
 * that the test of the same name fetches. A typical test places solid squares through addImage or
 * styledSquare, renders with renderPageImage and compares against colours worked out by hand.
 * Others compare two routes to the same picture, such as the scene against the page image, or
 * watch counters and change marks.
 */
#include "EngineCodes.h"
#include "FilesTestSupport.h"

#include "CDocRenderer.h"
#include "CImageObject.h"
#include "CLSLayerStyleAllParams.h"
#include "CPageBgProp.h"
#include "CPsdStoredPixels.h"
#include "CRenderGeneration.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "QImageEx.h"
#include "fx/CLayerStyleRenderer.h"

#include <QGraphicsScene>
#include <QPainter>

#include <QTemporaryDir>
#include <QtTest>

// The private slots are the tests, found by Qt Test through the meta-object; helpers stay outside
// that section, since a slot there with no arguments would be run as a test.
class TestEngineRender : public QObject
{
    Q_OBJECT

    IFramework *m_framework = nullptr;
    // Handed to openBlankDocument by init. Being a member, it outlives the framework of the
    // current test, which cleanup releases.
    ImageCallback m_callback;
    // Set again by init for each test, together with the framework and the page. After cleanup
    // these pointers are stale until the next init, so nothing may use them in between.
    IDocument *m_document = nullptr;
    IVdPage *m_page = nullptr;

    // The position is the top left corner in page pixels. The result can be null, so callers check
    // it before they go on.
    CVDRootObject *addImage(const QImage &image, QPointF pos)
    {
        return addImageObject(m_framework, m_page, image, pos);
    }


    // An opaque red 32 × 32 square at (16, 16) with the style's flat keys.
    CVDRootObject *styledSquare(const QVariantMap &style)
    {
        // The square covers pixels 16 to 47 on both axes, so 15 and 48 are the first ones outside.
        // The probe coordinates in the style tests are counted from these edges.
        CVDRootObject *obj = addImage(solidImage(32, 32, Qt::red), QPointF(16, 16));
        if (obj)
            obj->setOtherParams(style, false);
        return obj;
    }

    // Size 0 keeps the edge hard, so the shadow is the square shifted by exactly 6 pixels and can
    // be probed to the pixel. No blend mode is set, which leaves the default, multiply; tests that
    // need the plain blue insert "SourceOver".
    static QVariantMap blueShadow(int angle)
    {
        return {{"dropshadow_enable", true},      {"dropshadow_distance", 6}, {"dropshadow_size", 0},
                {"dropshadow_fillcolor", "#0000ff"}, {"dropshadow_opacity", 100}, {"dropshadow_angle", angle},
                {"dropshadow_globallight", false}};
    }

    // The position picks the side of the edge: the probes show 0 drawing the 3 pixels outside the
    // object and 1 drawing them inside.
    static QVariantMap greenStroke(int position)
    {
        return {{"border_enable", true}, {"border_size", 3}, {"border_style", position},
                {"border_fillcolor", "#00ff00"}, {"border_opacity", 100}};
    }

    // Allows one level per channel for rounding in 8-bit mixing: red under a half blue overlay may
    // come out as 127 or 128 and still match #800080. Alpha is compared too, so a transparent
    // expectation rejects any pixel with alpha 2 or more.
    static bool near(const QColor &a, const QColor &b)
    {
        return qAbs(a.red() - b.red()) <= 1 && qAbs(a.green() - b.green()) <= 1 && qAbs(a.blue() - b.blue()) <= 1
            && qAbs(a.alpha() - b.alpha()) <= 1;
    }

    // Compares by colour and not by bytes, so images of different pixel formats can match. A
    // difference in size fails at once, which also keeps the loops inside both images.
    static bool sameImage(const QImage &a, const QImage &b)
    {
        if (a.size() != b.size())
            return false;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (!near(a.pixelColor(x, y), b.pixelColor(x, y)))
                    return false;
        return true;
    }

private slots:
    // Each data row gets its own framework, document and page, so edits in one row can't reach the
    // next.
    void init()
    {
        m_page = openBlankDocument(m_callback, m_framework, m_document);
    }
    // Releasing the framework ends the test's documents as well, so test bodies may leave those
    // they created open.
    void cleanup() { ReleaseFramework(); }

    // The flattened picture read with a document holds until a change in that document; a
    // change in another one, or to a picture on no page yet, leaves it.
    void compositeAsReadHoldsPerDocument_data()
    {
        // The text names the edit to make; the two flags say whether the composite of this page
        // and that of the other document's page must still hold afterwards.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("thisHolds");
        QTest::addColumn<bool>("otherHolds");
        // An empty name matches no branch of the edit chain, so this row proves that both
        // composites hold when nothing is touched.
        QTest::newRow("nothing") << QString() << true << true;
        QTest::newRow("the other's pixels") << "other pixels" << true << false;
        QTest::newRow("the other's opacity") << "other opacity" << true << false;
        QTest::newRow("a layer added to the other") << "other added" << true << false;
        QTest::newRow("this one moved") << "moved" << false << true;
        QTest::newRow("this one hidden") << "hidden" << false << true;
        QTest::newRow("this one's layer deleted") << "deleted" << false << true;
        QTest::newRow("a picture on no page") << "unplaced" << true << true;
    }

    void compositeAsReadHoldsPerDocument()
    {
        QFETCH(QString, change);
        QFETCH(bool, thisHolds);
        QFETCH(bool, otherHolds);
        // Both pages need an object before the composites are remembered, because adding one is
        // itself a change that would drop them.
        CVDRootObject *mine = addImage(solidImage(16, 16, Qt::red), QPointF(4, 4));
        IDocument *otherDocument = m_framework->createDocument(1, QString(), true);
        IVdPage *other = otherDocument->getCurrentPage();
        CVDRootObject *theirs = addImageObject(m_framework, other, solidImage(16, 16, Qt::blue), QPointF(4, 4));
        QVERIFY(mine && theirs);
        // The same stored channels serve both pages, so a difference between the two answers can
        // only come from the edit made afterwards.
        const PsdStoredChannels stored(PsdStoredChannels::Source(), QRect(0, 0, 64, 64),
                                       {{0, 26, 2, QByteArray(32, 'x')}});
        CPsdStoredPixels::rememberComposite(m_page, stored);
        CPsdStoredPixels::rememberComposite(other, stored);

        // Exactly one edit runs per row. The unplaced picture is created with no page and deleted
        // at once, so neither its making nor its end may count as a change to either document.
        if (change == QLatin1String("other pixels"))
            theirs->pixelsChanged(QRect(0, 0, 4, 4));
        else if (change == QLatin1String("other opacity"))
            CBaseObject::fromRoot(theirs)->setOpacity(50);
        else if (change == QLatin1String("other added"))
            QVERIFY(addImageObject(m_framework, other, solidImage(8, 8, Qt::green), QPointF(0, 0)));
        else if (change == QLatin1String("moved"))
            mine->setPos(mine->getPos() + QPointF(3, 0), false);
        else if (change == QLatin1String("hidden"))
            CBaseObject::fromRoot(mine)->setVisible(false, false);
        else if (change == QLatin1String("deleted"))
            QVERIFY(m_page->deleteObject(mine, false));
        else if (change == QLatin1String("unplaced"))
            delete m_framework->createObjectFromImage(3, solidImage(8, 8, Qt::green), -1, true, nullptr);

        // Both pages are asked in each row: one answer shows that an edit drops the composite it
        // should, the other that it doesn't reach across documents.
        QCOMPARE(CPsdStoredPixels::compositeAsRead(m_page), thisHolds);
        QCOMPARE(CPsdStoredPixels::compositeAsRead(other), otherHolds);
    }

    // A document's change marks go with it: nothing keyed to it survives its closing, so
    // a later document under its guid (the same file opened again) inherits none, while one
    // still open under that guid (a copy of the file) keeps them.
    void changeMarksGoWithTheirDocument_data()
    {
        QTest::addColumn<bool>("copyOpen");
        QTest::newRow("closed alone") << false;
        QTest::newRow("closed beside a copy") << true;
    }

    void changeMarksGoWithTheirDocument()
    {
        QFETCH(bool, copyOpen);
        // The guid under which the marks are looked up is the identity written as lower-case hex,
        // so both forms come from the same bytes here.
        const QByteArray identity = QByteArray::fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
        const QString guid = QString::fromLatin1(identity.toHex());
        // A guid that no document has gives the value changedAt returns when there is no mark, the
        // baseline for the comparisons below.
        const QString unknown = QStringLiteral("no document");
        IDocument *closing = m_framework->createDocument(1, QString(), true);
        // The identity is set before the picture is added, so that the change is marked under this
        // guid and not under the one the document was created with.
        closing->setIdentity(identity);
        IDocument *copy = copyOpen ? m_framework->createDocument(1, QString(), true) : nullptr;
        if (copy)
            copy->setIdentity(identity);
        // Adding an object is what makes the mark. The copy itself is never edited, so the mark it
        // keeps later comes from the shared guid alone.
        QVERIFY(addImageObject(m_framework, closing->getCurrentPage(), solidImage(8, 8, Qt::green), QPointF()));
        const quint64 marked = CRenderGeneration::changedAt(guid);
        // Without this check the test could pass with no mark ever made, since both sides would
        // then equal the baseline.
        QVERIFY(marked > CRenderGeneration::changedAt(unknown));

        m_framework->closeDocument(closing);
        // With a copy open the mark must keep its exact value, not merely stay above the baseline;
        // closed alone, it must fall back to the baseline.
        QCOMPARE(CRenderGeneration::changedAt(guid), copyOpen ? marked : CRenderGeneration::changedAt(unknown));
        if (!copy)
            return;
        // They go with the last document under the guid.
        m_framework->closeDocument(copy);
        QCOMPARE(CRenderGeneration::changedAt(guid), CRenderGeneration::changedAt(unknown));
    }

    // An opaque picture becomes an image object's pixels as it is, shared with whoever gave
    // it (a layered file's reader) until either writes; a see-through one is premultiplied.
    void opaquePicturesAreSharedNotCopied_data()
    {
        // The second column says whether the object must use the very same pixel memory as the
        // picture it was given.
        QTest::addColumn<QImage>("given");
        QTest::addColumn<bool>("shared");
        QImage argb = patternImage(40, 30);
        QTest::newRow("opaque, straight alpha") << argb << true;
        // The format has no alpha channel, so it counts as opaque although its format differs from
        // the one the object reports.
        QTest::newRow("without alpha") << argb.convertToFormat(QImage::Format_RGB32) << true;
        QImage seeThrough = argb;
        // The see-through pixel is the last one of the 40 × 30 picture, so a check for opacity
        // that stops early would miss it. Writing it detaches this image from the one in the first
        // row, which stays opaque.
        seeThrough.setPixel(39, 29, qRgba(200, 100, 50, 128));
        QTest::newRow("one pixel see-through") << seeThrough << false;
    }

    void opaquePicturesAreSharedNotCopied()
    {
        QFETCH(QImage, given);
        QFETCH(bool, shared);
        // A deep copy, not a shared one: if painting on the object wrote into the given picture's
        // memory, a shared copy would change along with it and hide the fault.
        const QImage before = given.copy();
        CVDRootObject *obj = addImage(given, QPointF(0, 0));
        QVERIFY(obj);
        QImage *pixels = obj->editablePixels();
        QVERIFY(pixels);
        // Opaque pixels have the same bytes in straight and premultiplied form, so the object can
        // carry the premultiplied format over shared memory without converting.
        QCOMPARE(pixels->format(), QImage::Format_ARGB32_Premultiplied);
        // constBits is used because bits would detach a shared image and make the two addresses
        // differ by the mere act of asking.
        QCOMPARE(pixels->constBits() == given.constBits(), shared);
        QCOMPARE(*pixels, before.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        // A dab on the object leaves the picture it was given as it was.
        QPainter(pixels).fillRect(QRect(2, 2, 6, 6), Qt::blue);
        // Painting straight into the pixels bypasses the object, so it has to be told which
        // rectangle changed.
        obj->pixelsChanged(QRect(2, 2, 6, 6));
        QCOMPARE(given, before);
        // The pixel lies inside the dab, which covers 2 to 7 on both axes, and proves that the
        // object did take the paint.
        QCOMPARE(pixels->pixel(4, 4), qRgb(0, 0, 255));
    }

    void imageObjectsFromPictures()
    {
        // A null picture yields no object at all, rather than an empty one.
        QVERIFY(!m_framework->createObjectFromImage(3, QImage(), -1, true, m_page));
        CVDRootObject *obj = m_framework->createObjectFromImage(3, solidImage(30, 20, Qt::red), -1, true, m_page);
        QVERIFY(obj);
        QCOMPARE(obj->GetType(), int(ObjectType::Image));
        QCOMPARE(obj->getSize(), QSizeF(30, 20));
        QCOMPARE(obj->getImageSize(), QSize(30, 20));
        QCOMPARE(obj->getImageByName(QStringLiteral("original")).pixelColor(0, 0), QColor(Qt::red));
        // An unknown name gives a null image and not the original as a substitute.
        QVERIFY(obj->getImageByName(QStringLiteral("no such name")).isNull());
        // The object was made for the page but not put on it, so the test owns it and deletes it;
        // the same goes for the ones below.
        delete obj;

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.png"));
        QVERIFY(patternImage(17, 9).save(path));
        obj = m_framework->createObjectFromFile(3, path, -1, true, m_page);
        QVERIFY(obj);
        QCOMPARE(obj->getImageSize(), QSize(17, 9));
        delete obj;
        // The expected warning has to be announced before the call that prints it. Qt Test fails
        // the test if the message never comes, so the refusal must be reported as well as return
        // null.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^engine: picture refused .*none.png")));
        QVERIFY(!m_framework->createObjectFromFile(3, dir.filePath(QStringLiteral("none.png")), -1, true, m_page));

        // A still PNG goes through the animated entry point too: it gives an ordinary image
        // object, told apart only by its create type.
        obj = m_framework->createAnimatedImageObject(path);
        QVERIFY(obj);
        QCOMPARE(obj->GetType(), int(ObjectType::Image));
        QCOMPARE(obj->getCreateType(), 30001);
        delete obj;
    }

    void compositesSourceOverWithOpacityAndVisibility()
    {
        // Red covers 10 to 59 and blue 50 to 69 on both axes, so (20, 20) is red alone, (55, 55)
        // is the overlap and (65, 65) is blue alone.
        CVDRootObject *red = addImage(solidImage(50, 50, Qt::red), QPointF(10, 10));
        CVDRootObject *blue = addImage(solidImage(20, 20, Qt::blue), QPointF(50, 50));
        QVERIFY(red && blue);

        QImage page = m_page->renderPageImage(false, false);
        QCOMPARE(page.size(), QSize(200, 100));
        QCOMPARE(page.pixelColor(5, 5).alpha(), 0);
        QCOMPARE(page.pixelColor(20, 20), QColor(Qt::red));
        QCOMPARE(page.pixelColor(55, 55), QColor(Qt::blue)); // upper object wins
        QCOMPARE(page.pixelColor(65, 65), QColor(Qt::blue));

        // Opacity runs in percent. In the overlap half blue over opaque red gives about (128, 0,
        // 127); where blue lies alone over the clear page, its alpha drops to about 128 instead.
        blue->setOpacity(50);
        page = m_page->renderPageImage(false, false);
        const QColor mixed = page.pixelColor(55, 55);
        QVERIFY(qAbs(mixed.red() - 128) <= 2 && qAbs(mixed.blue() - 127) <= 2);
        QVERIFY(qAbs(page.pixelColor(65, 65).alpha() - 128) <= 2);

        blue->setVisible(false, false);
        page = m_page->renderPageImage(false, false);
        QCOMPARE(page.pixelColor(55, 55), QColor(Qt::red));
        QCOMPARE(page.pixelColor(65, 65).alpha(), 0);

        // Hiding the content is a separate switch from visibility, yet it must empty the object's
        // pixels from the page just the same.
        red->setShowContent(false, false, false, false);
        QCOMPARE(m_page->renderPageImage(false, false).pixelColor(20, 20).alpha(), 0);
    }

    // A clear layer leaves a see-through page as it was in every mode: the painter's own
    // separable modes would lift each pixel's alpha a level, a veil once layers pile up.
    void clearLayersLeaveTheSeeThroughPage_data()
    {
        // Each mode gets two rows, one drawn directly and one with a layer style, which sends the
        // layer through a buffer and so along another drawing path.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("styled");
        for (const char *mode : {"Multiply", "Screen", "Overlay", "Darken", "Lighten", "ColorDodge", "HardLight",
                                 "SoftLight", "Difference", "Exclusion", "ColorBurn", "LinearDodge", "Dissolve"}) {
            QTest::addRow("%s", mode) << QString::fromLatin1(mode) << false;
            QTest::addRow("%s, through a buffer", mode) << QString::fromLatin1(mode) << true;
        }
    }

    void clearLayersLeaveTheSeeThroughPage()
    {
        QFETCH(QString, mode);
        QFETCH(bool, styled);
        // The page is half covered at alpha 128, because a lift in alpha can't show on pixels that
        // are already opaque.
        QImage half(200, 100, QImage::Format_ARGB32);
        half.fill(qRgba(40, 90, 200, 128));
        QVERIFY(addImage(half, QPointF(0, 0)));
        const QImage before = m_page->renderPageImage(false, false);
        // Several clear layers let a small error per layer add up to a visible one.
        constexpr int kClearLayers = 3;
        for (int i = 0; i < kClearLayers; ++i) {
            QImage clear(200, 100, QImage::Format_ARGB32);
            clear.fill(Qt::transparent);
            CVDRootObject *obj = addImage(clear, QPointF(0, 0));
            QVERIFY(obj);
            obj->setOtherParams(QStringLiteral("org_blendmode"), mode);
            // A clear layer has no shape to cast a shadow from, so the style changes the path
            // taken but not the expected picture.
            if (styled)
                obj->setOtherParams(blueShadow(90), false);
        }
        const QImage after = m_page->renderPageImage(false, false);
        // Raw pixel values are compared with no tolerance, since near would let through the very
        // one-level lift being looked for.
        QCOMPARE(after.pixel(100, 50), before.pixel(100, 50));
        QCOMPARE(after.pixel(0, 99), before.pixel(0, 99));
    }

    void backgroundAndScaledEntryPoints()
    {
        addImage(solidImage(50, 50, Qt::red), QPointF(10, 10));
        CPageBgProp background;
        background.setFillType(CPageBgProp::FillColor);
        background.setColor(Qt::white);
        // The colour and fill type alone are set above; the fill also has to be switched on before
        // the page gets the background.
        background.setFillEnable(true);
        m_page->setBackground(&background, false);

        // The first argument decides whether the background is drawn: (5, 5) lies outside the red
        // square, so it is white with it and clear without it.
        QCOMPARE(m_page->renderPageImage(true, true).pixelColor(5, 5), QColor(Qt::white));
        QCOMPARE(m_page->renderPageImage(false, true).pixelColor(5, 5).alpha(), 0);
        // The 200 × 100 page is fitted into the box with its ratio kept, giving 100 × 50 at scale
        // 0.5. Thumbnail pixel (15, 15) therefore shows page pixel (30, 30), inside the red
        // square.
        const QImage thumb = m_page->getThumbnail(QSize(100, 100), true);
        QCOMPARE(thumb.size(), QSize(100, 50));
        QCOMPARE(thumb.pixelColor(15, 15), QColor(Qt::red));
        QCOMPARE(m_page->renderPageImage(QSize(50, 50), false).size(), QSize(50, 25));
        // The area spans page pixels 10 to 29, all within the red square, so neither the blue fill
        // nor the background may show in its corners.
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
        // The group is reached through a member's parent. Its members must still be drawn at their
        // old page positions, which the next two probes check.
        CVDRootObject *group = a->parentObject();
        QVERIFY(group && group->isGroup());
        QImage page = m_page->renderPageImage(false, false);
        QCOMPARE(page.pixelColor(5, 5), QColor(Qt::red));
        QCOMPARE(page.pixelColor(105, 5), QColor(Qt::green));
        // Only the group is hidden, not its members, so both squares vanishing shows that the
        // group's state is applied on top of theirs.
        group->setVisible(false, false);
        page = m_page->renderPageImage(false, false);
        QCOMPARE(page.pixelColor(5, 5).alpha(), 0);
        QCOMPARE(page.pixelColor(105, 5).alpha(), 0);
        group->setVisible(true, false);
        // The group's opacity reaches its members in the same way: an opaque red square comes out
        // with alpha of about 128.
        group->setOpacity(50);
        QVERIFY(qAbs(m_page->renderPageImage(false, false).pixelColor(5, 5).alpha() - 128) <= 2);

        CVDRootObject *bar = addImage(solidImage(40, 10, Qt::blue), QPointF(50, 50));
        // The bar covers x 50 to 89 and y 50 to 59 before the turn, and x 65 to 74 and y 35 to 74
        // after it. So (70, 40) gains colour and (55, 55) loses it.
        bar->rotateObj(90, false);
        page = m_page->renderPageImage(false, false);
        // Rotated about its centre (70, 55): now tall and narrow.
        QCOMPARE(page.pixelColor(70, 40), QColor(Qt::blue));
        QCOMPARE(page.pixelColor(55, 55).alpha(), 0);
    }

    void layerMaskHidesPixels()
    {
        CVDRootObject *obj = addImage(solidImage(20, 20, Qt::red), QPointF(10, 10));
        // A mask value of 0 hides. The mask is 10 pixels wide and the object 20, so its right half
        // lies outside the mask and must stay visible.
        QImage mask(10, 20, QImage::Format_Grayscale8);
        mask.fill(0);
        // The mask lies in page pixels over the left half of the object.
        QVERIFY(obj->addMaskImage(mask, true, false, QRectF(10, 10, 10, 20), 0.0, false, false));
        QImage page = m_page->renderPageImage(false, false);
        QCOMPARE(page.pixelColor(12, 15).alpha(), 0);
        QCOMPARE(page.pixelColor(25, 15), QColor(Qt::red));
        // With the third argument true the mask is inverted, so its zeros now show the left half.
        // The new mask replaces the earlier one; if the two were combined, (12, 15) would still be
        // hidden.
        QVERIFY(obj->addMaskImage(mask, true, true, QRectF(10, 10, 10, 20), 0.0, false, false));
        page = m_page->renderPageImage(false, false);
        QCOMPARE(page.pixelColor(12, 15), QColor(Qt::red));
        // With the second argument false the mask is not applied, so the same zeros that hid the
        // pixel at first have no effect.
        QVERIFY(obj->addMaskImage(mask, false, false, QRectF(10, 10, 10, 20), 0.0, false, false));
        QCOMPARE(m_page->renderPageImage(false, false).pixelColor(12, 15), QColor(Qt::red));
    }

    void blankImages()
    {
        CVDRootObject *below = addImage(solidImage(10, 10, Qt::red), QPointF(0, 0));
        addImage(solidImage(10, 10, Qt::blue), QPointF(50, 0));
        // The selection decides where the new layer goes: with the lower of two objects selected
        // it lands at index 1, between them, and with none selected it goes on top.
        m_page->setSelection({below});
        CVDRootObject *blank = m_page->createBlankImage(QStringLiteral("Layer"), Qt::green, true, false, false);
        QVERIFY(blank);
        // A blank layer takes the size of the page, not that of the selected object.
        QCOMPARE(blank->getImageSize(), QSize(200, 100));
        QCOMPARE(blank->getOtherParams(QStringLiteral("object_name")).toString(), QStringLiteral("Layer"));
        QCOMPARE(m_page->getObjects().indexOf(blank), 1); // right above the selected object
        QCOMPARE(blank->getImage().pixelColor(5, 5), QColor(Qt::green));
        m_page->clearSelection();
        // Green is passed here too, yet the layer comes out clear: the flags decide whether the
        // colour is used.
        CVDRootObject *empty = m_page->createBlankImage(QString(), Qt::green, false, true, true);
        QCOMPARE(m_page->getObjects().last(), empty);
        QCOMPARE(empty->getImage().pixelColor(5, 5).alpha(), 0);
    }

    void mergeRasterisesInPlaceAsOneStep()
    {
        CVDRootObject *bottom = addImage(solidImage(20, 20, Qt::yellow), QPointF(0, 0));
        CVDRootObject *a = addImage(solidImage(20, 20, Qt::red), QPointF(10, 10));
        // Half-transparent blue makes the overlap depend on the stacking order, so merging the two
        // in the wrong order would change the picture.
        CVDRootObject *b = addImage(solidImage(20, 20, QColor(0, 0, 255, 128)), QPointF(20, 20));
        CVDRootObject *top = addImage(solidImage(10, 10, Qt::green), QPointF(150, 50));
        // The setup steps are dropped from the undo stack, so the single undo below can only take
        // back the merge.
        m_document->clearUndo();
        const QImage before = m_page->renderPageImage(false, false);
        // One object alone is not enough to merge.
        QVERIFY(!m_page->canMerge({a}));
        QVERIFY(m_page->canMerge({a, b}));
        // The objects are passed in reverse on purpose: the order on the page has to decide how
        // they are stacked, not the order of the list.
        QVERIFY(m_page->mergeObjects({b, a}, {}, nullptr, false, nullptr, true));
        const QList<CVDRootObject *> objs = m_page->getObjects();
        // Four objects less the two merged plus the result make three, and the result takes their
        // place between bottom and top.
        QCOMPARE(objs.size(), 3);
        QCOMPARE(objs.first(), bottom);
        QCOMPARE(objs.last(), top);
        CVDRootObject *merged = objs.at(1);
        QCOMPARE(merged->GetType(), int(ObjectType::Image));
        QCOMPARE(merged->getPos(), QPointF(10, 10));
        // The result spans the union of both squares: 10 to 29 and 20 to 39 together make 10 to
        // 39, which is 30 pixels each way.
        QCOMPARE(merged->getImageSize(), QSize(30, 30));
        QCOMPARE(m_page->getSelectedObjects(), QList<CVDRootObject *>{merged});
        QCOMPARE(m_page->renderPageImage(false, false), before);
        m_framework->undo();
        // The list holds pointers, so undo must bring back the very same objects in the same
        // order, not equal copies of them.
        QCOMPARE(m_page->getObjects(), (QList<CVDRootObject *>{bottom, a, b, top}));
        m_framework->redo();
        QCOMPARE(m_page->getObjects().size(), 3);
    }

    void layerStyleProbes_data()
    {
        QTest::addColumn<QVariantMap>("style");
        // "x,y" → expected colour ("transparent" for none).
        QTest::addColumn<QVariantMap>("probes");
        const QString none = QStringLiteral("transparent");
        // The square moves down 6 rows to 22 to 53. Rows 48 to 53 show below the object and 54 is
        // clear, as are the rows above the top edge at 16.
        QTest::newRow("shadow at 90 casts below") << blueShadow(90)
            << QVariantMap{{"30,48", "#0000ff"}, {"30,53", "#0000ff"}, {"30,54", none}, {"30,15", none},
                           {"30,10", none}, {"10,30", none}, {"30,30", "#ff0000"}};
        // The square moves left 6 columns to 10 to 41, so the shadow shows in columns 10 to 15,
        // with nothing on the right or below.
        QTest::newRow("shadow at 0 casts left") << blueShadow(0)
            << QVariantMap{{"10,30", "#0000ff"}, {"15,30", "#0000ff"}, {"9,30", none}, {"48,30", none},
                           {"30,50", none}};
        // The stroke takes columns 13 to 15 on the left and 48 to 50 on the right; 12 and 51 stay
        // clear and the object keeps its own edge pixels.
        QTest::newRow("stroke outside is 3 px") << greenStroke(0)
            << QVariantMap{{"13,30", "#00ff00"}, {"15,30", "#00ff00"}, {"12,30", none}, {"16,30", "#ff0000"},
                           {"50,30", "#00ff00"}, {"51,30", none}, {"30,13", "#00ff00"}};
        // The stroke takes columns 16 to 18 and 45 to 47 of the object itself; 19 and 44 are still
        // red and nothing is drawn outside.
        QTest::newRow("stroke inside eats 3 px") << greenStroke(1)
            << QVariantMap{{"16,30", "#00ff00"}, {"18,30", "#00ff00"}, {"19,30", "#ff0000"}, {"15,30", none},
                           {"47,30", "#00ff00"}, {"44,30", "#ff0000"}};
        // Half blue over red gives about (128, 0, 128), which is #800080. The corner probe shows
        // that the overlay reaches the object's edge, and the clear probes that it stops there.
        QVariantMap overlay{{"coloroverlay_enable", true}, {"coloroverlay_fillcolor", "#0000ff"},
                            {"coloroverlay_opacity", 50}};
        QTest::newRow("colour overlay at half") << overlay
            << QVariantMap{{"30,30", "#800080"}, {"16,16", "#800080"}, {"10,10", none}, {"15,30", none}};
        QVariantMap off = blueShadow(90);
        // This switch turns off the whole style although the shadow's own enable key is still
        // true.
        off.insert("layer_effects_enable", false);
        QTest::newRow("effects switched off") << off << QVariantMap{{"30,50", none}, {"30,30", "#ff0000"}};
        QVariantMap previewOff = blueShadow(90);
        previewOff.insert("preview_enable", false);
        QTest::newRow("preview switched off") << previewOff << QVariantMap{{"30,50", none}};
        QVariantMap unknownBlend = overlay;
        // An unknown mode must draw as plain source-over, and an unknown key must be ignored, so
        // the result equals the plain overlay's.
        unknownBlend.insert("coloroverlay_blendmode", "NoSuchMode");
        unknownBlend.insert("coloroverlay_unknown_key", 7);
        QTest::newRow("unknown blend draws over") << unknownBlend << QVariantMap{{"30,30", "#800080"}};
        QVariantMap huge = greenStroke(0);
        // The huge width must be cut to something the renderer can handle, yet still reach the
        // whole page: the far corner (199, 99) is about 161 pixels from the object's corner at
        // (47, 47).
        huge.insert("border_size", 1e9);
        QTest::newRow("sizes are clamped") << huge << QVariantMap{{"0,0", "#00ff00"}, {"199,99", "#00ff00"}};
    }

    void layerStyleProbes()
    {
        QFETCH(QVariantMap, style);
        QFETCH(QVariantMap, probes);
        QVERIFY(styledSquare(style));
        const QImage page = m_page->renderPageImage(false, false);
        // Each key is split at the comma, so "30,48" reads the pixel at x 30, y 48. The name
        // "transparent" parses to a colour with alpha 0, which near compares like any other.
        for (auto it = probes.cbegin(); it != probes.cend(); ++it) {
            const QStringList xy = it.key().split(',');
            const QColor got = page.pixelColor(xy.at(0).toInt(), xy.at(1).toInt());
            const QColor want(it.value().toString());
            QVERIFY2(near(got, want), qPrintable(QStringLiteral("%1: %2, not %3")
                                                     .arg(it.key(), got.name(QColor::HexArgb), want.name(QColor::HexArgb))));
        }
    }

    void layerStyleInsideOrOutside_data()
    {
        // The flags say whether at least one pixel must change within the object's square and
        // beyond it. A false flag is as strict as a true one: no pixel there may change.
        QTest::addColumn<QVariantMap>("style");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<bool>("outside");
        QTest::newRow("inner shadow") << QVariantMap{{"innershadow_enable", true}, {"innershadow_size", 4},
                                                     {"innershadow_opacity", 100}} << true << false;
        // White drawn plainly is chosen so that the glow is sure to show on the red square.
        QTest::newRow("inner glow") << QVariantMap{{"inner_enable", true}, {"inner_size", 6},
                                                   {"inner_fillcolor", "#ffffff"}, {"inner_opacity", 100},
                                                   {"inner_blendmode", "SourceOver"}} << true << false;
        QTest::newRow("inner glow precise") << QVariantMap{{"inner_enable", true}, {"inner_size", 6},
                                                           {"inner_technique", 1}, {"inner_opacity", 100},
                                                           {"inner_fillcolor", "#ffffff"},
                                                           {"inner_blendmode", "SourceOver"}} << true << false;
        QTest::newRow("outer glow") << QVariantMap{{"outer_enable", true}, {"outer_size", 6},
                                                   {"outer_opacity", 100}} << false << true;
        QTest::newRow("outer glow precise gradient")
            << QVariantMap{{"outer_enable", true}, {"outer_size", 6}, {"outer_technique", 1}, {"outer_filltype", 1},
                           {"outer_color_stops", "[{\"position\":0,\"color\":\"#00ff00\"},{\"position\":1,\"color\":\"#0000ff\"}]"},
                           {"outer_opacity", 100}} << false << true;
        // This row and the two after it set few keys besides the switch, so the defaults alone
        // have to make a visible change.
        QTest::newRow("satin") << QVariantMap{{"satin_enable", true}, {"satin_opacity", 100}} << true << false;
        QTest::newRow("bevel") << QVariantMap{{"bevel_enable", true}, {"bevel_size", 5}} << true << false;
        QTest::newRow("gradient overlay") << QVariantMap{{"gradientoverlay_enable", true}} << true << false;
    }

    void layerStyleInsideOrOutside()
    {
        QFETCH(QVariantMap, style);
        QFETCH(bool, inside);
        QFETCH(bool, outside);
        // The square starts with no style and the same object gets it later, so the style is the
        // only difference between the two renders.
        CVDRootObject *obj = styledSquare({});
        const QImage plain = m_page->renderPageImage(false, false);
        obj->setOtherParams(style, false);
        const QImage styled = m_page->renderPageImage(false, false);
        const QRect square(16, 16, 32, 32);
        // One differing pixel is enough to set a flag, and the comparison is exact, so even a
        // faint spill over the edge counts.
        bool changedInside = false, changedOutside = false;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (plain.pixel(x, y) != styled.pixel(x, y))
                    (square.contains(x, y) ? changedInside : changedOutside) = true;
        QCOMPARE(changedInside, inside);
        QCOMPARE(changedOutside, outside);
        // Whatever an effect does to the colour, the middle of an opaque object must stay opaque.
        QCOMPARE(styled.pixelColor(30, 30).alpha(), 255);
    }

    // Outside the object's own pixels the outer effects mix with what lies below in their modes.
    void outerEffectsBlendWithTheBackdrop_data()
    {
        QTest::addColumn<QColor>("backdrop");
        QTest::addColumn<QVariantMap>("style");
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<QColor>("expected");
        // With the default multiply mode, blue (0, 0, 255) times yellow (255, 255, 0) leaves
        // black. The probe at row 51 lies in the strip 48 to 53 where the shadow shows.
        QVariantMap shadow = blueShadow(90);
        QTest::newRow("multiplied shadow on yellow") << QColor(Qt::yellow) << shadow << QPoint(30, 51)
                                                     << QColor(Qt::black);
        // Rows hold their own copy of the map, so changing it here leaves the row above with the
        // default mode.
        shadow.insert("dropshadow_blendmode", "SourceOver");
        QTest::newRow("plain shadow on yellow") << QColor(Qt::yellow) << shadow << QPoint(30, 51) << QColor(Qt::blue);
        // The glow's default mode is screen: red over blue gives magenta, and over white it can't
        // get any lighter. The probe at row 13 lies 3 pixels above the object's top edge.
        const QVariantMap glow{{"outer_enable", true}, {"outer_size", 4}, {"outer_chock", 100}, {"outer_technique", 1},
                               {"outer_opacity", 100}, {"outer_fillcolor", "#ff0000"}};
        QTest::newRow("screened glow on blue") << QColor(Qt::blue) << glow << QPoint(30, 13) << QColor(Qt::magenta);
        QTest::newRow("screened glow on white") << QColor(Qt::white) << glow << QPoint(30, 13) << QColor(Qt::white);
        QVariantMap stroke = greenStroke(0);
        // Green against white by difference gives (255 - 0, 255 - 255, 255 - 0), which is magenta.
        stroke.insert("border_blendmode", "Difference");
        QTest::newRow("stroke by difference") << QColor(Qt::white) << stroke << QPoint(14, 30) << QColor(Qt::magenta);
    }
    void outerEffectsBlendWithTheBackdrop()
    {
        QFETCH(QColor, backdrop);
        QFETCH(QVariantMap, style);
        QFETCH(QPoint, probe);
        QFETCH(QColor, expected);
        // Added first, so it lies below the styled square, and it fills the whole page.
        QVERIFY(addImage(solidImage(200, 100, backdrop), QPointF(0, 0)));
        CVDRootObject *obj = styledSquare(style);
        QVERIFY(obj);
        const QImage page = m_page->renderPageImage(false, false);
        QVERIFY2(near(page.pixelColor(probe), expected), qPrintable(page.pixelColor(probe).name()));
        // The object's own pixels must stay pure red: the outer effects mix with the backdrop, not
        // with the object above them.
        QCOMPARE(page.pixelColor(30, 30), QColor(Qt::red));

        // The scene is a second way to draw the page, and it has to agree with the page image on
        // the blended effects too.
        QImage view(page.size(), QImage::Format_ARGB32_Premultiplied);
        view.fill(Qt::transparent);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // image is compared.
            QPainter p(&view);
            m_page->getScene()->render(&p, QRectF(view.rect()), m_page->getPageRect());
        }
        QVERIFY(sameImage(view, page));
    }

    // Pictures of chosen objects take in what their styles draw around them.
    void exportsOfAStyledObjectHoldItsOuterEffects()
    {
        QVariantMap style = blueShadow(90);
        // Plain mode gives the shadow its own blue over a clear background, a colour the probes
        // can check directly.
        style.insert("dropshadow_blendmode", "SourceOver");
        CVDRootObject *obj = styledSquare(style);
        QVERIFY(obj);
        // A mode mixed by the renderer's own kernels draws through a buffer: its reach too.
        obj->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("Dissolve"));
        QVERIFY(near(m_page->renderPageImage(false, false).pixelColor(30, 51), Qt::blue));
        // Only this object is exported, onto transparency, so the size of the picture shows how
        // much room was left for its effects.
        const QImage alone =
            m_page->renderToImage(QColor(Qt::transparent), 0, {obj->GetGraphicsItemPtr()}, {}, QRect(), false);
        // The margin is the same on both sides although the shadow falls only below, hence twice
        // the distance of 6: at least 44 rows.
        QVERIFY2(alone.height() >= 32 + 2 * 6, qPrintable(QStringLiteral("%1 x %2").arg(alone.width()).arg(alone.height())));
        // The square sits centred in the export. At 44 rows it starts at 6 and ends at 37, and the
        // probe at 6 + 32 + 3 = 41 falls within the shadow's rows 38 to 43.
        const int top = (alone.height() - 32) / 2;
        const QColor below = alone.pixelColor(alone.width() / 2, top + 32 + 3);
        QVERIFY2(near(below, Qt::blue), qPrintable(below.name(QColor::HexArgb)));
        QCOMPARE(alone.pixelColor(alone.width() / 2, top + 16), QColor(Qt::red));
    }

    void bevelLightsTheEdgeFacingTheLight()
    {
        // Light from above: the top edge brightens, the bottom one darkens.
        styledSquare({{"bevel_enable", true}, {"bevel_size", 5}, {"bevel_angle", 90}, {"bevel_globallight", false}});
        const QImage page = m_page->renderPageImage(false, false);
        // Rows 17 and 46 are each the second row in from their edge, well inside the bevel's 5
        // pixels; the middle of the square serves as the unlit reference.
        const QColor top = page.pixelColor(30, 17), bottom = page.pixelColor(30, 46), middle = page.pixelColor(30, 30);
        // Red is already at 255, so added light shows in the green channel, while shade shows as a
        // loss of red.
        QVERIFY2(top.green() > middle.green() + 20, qPrintable(top.name()));
        QVERIFY2(bottom.red() < middle.red() - 20, qPrintable(bottom.name()));
    }

    void styledObjectRendersAlikeEverywhere()
    {
        // Combines a slanted, softened shadow with a stroke, so that any route that loses or moves
        // part of the style gives a different picture.
        QVariantMap style = blueShadow(45);
        style.insert("dropshadow_size", 4);
        style.insert("border_enable", true);
        style.insert("border_size", 2);
        CVDRootObject *obj = styledSquare(style);
        QVERIFY(obj);
        const QImage page = m_page->renderPageImage(false, false);
        QVERIFY(page.pixelColor(30, 52).alpha() > 0);
        // The stroke is given no colour or position here; its defaults are red and outside, so
        // column 14 belongs to it.
        QVERIFY2(near(page.pixelColor(14, 30), Qt::red), qPrintable(page.pixelColor(14, 30).name(QColor::HexArgb)));

        QImage view(page.size(), QImage::Format_ARGB32_Premultiplied);
        view.fill(Qt::transparent);
        {
            QPainter p(&view);
            m_page->getScene()->render(&p, QRectF(view.rect()), m_page->getPageRect());
        }
        // The scene is compared with the render that takes in the page background, as its first
        // argument is true.
        QVERIFY(sameImage(view, m_page->renderPageImage(true, false)));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("styled.pvd"));
        // A return of 1 means the file was saved. The style has to survive being written and read
        // back, not just be drawn from memory.
        QCOMPARE(m_document->saveToFile(path, 0, 0, false, false), 1);
        IDocument *loaded = m_framework->createDocument(1, QString(), true);
        int status = -1;
        QVERIFY(loaded->loadFile(path, true, &status, nullptr));
        QVERIFY(sameImage(loaded->getCurrentPage()->renderPageImage(false, false), page));

        m_framework->copy({obj});
        IDocument *other = m_framework->createDocument(1, QString(), true);
        QList<CVDRootObject *> pasted;
        // The paste point (32, 32) is the centre of the square, 16 + 16 on each axis, so the
        // pasted object lands where the first one was and the pages can be compared pixel by
        // pixel.
        QVERIFY(m_framework->pasteObjects(other->getCurrentPage(), QPoint(32, 32), pasted));
        QCOMPARE(pasted.size(), 1);
        QVERIFY(sameImage(other->getCurrentPage()->renderPageImage(false, false), page));
    }

    void styledLayerIsCached()
    {
        QVariantMap style = blueShadow(90);
        style.insert("dropshadow_size", 3);
        CVDRootObject *obj = styledSquare(style);
        const QImage before = m_page->renderPageImage(false, false);
        // The counter is read after the first render has filled the cache, and the checks below
        // compare against this starting value, as it isn't reset between tests.
        const quint64 made = CLayerStyleRenderer::renderCount();
        m_page->renderPageImage(false, false);
        QCOMPARE(CLayerStyleRenderer::renderCount(), made);

        // The cached layer doesn't depend on the position, so a move redraws it elsewhere without
        // making it again: what was at x 30 must now be at x 50, unchanged.
        obj->setPos(obj->getPos() + QPointF(20, 0), false);
        const QImage moved = m_page->renderPageImage(false, false);
        QCOMPARE(CLayerStyleRenderer::renderCount(), made);
        QCOMPARE(moved.pixelColor(50, 52), before.pixelColor(30, 52));

        // Changing a style key does invalidate the cache, but just once: two renders follow and
        // only the first of them may make the layer anew.
        obj->setOtherParams(QStringLiteral("dropshadow_size"), 5);
        m_page->renderPageImage(false, false);
        m_page->renderPageImage(false, false);
        QCOMPARE(CLayerStyleRenderer::renderCount(), made + 1);

        // An explicit clear forces one more rendering even though nothing about the object has
        // changed.
        obj->clearLayerEffectCache(0);
        m_page->renderPageImage(false, false);
        QCOMPARE(CLayerStyleRenderer::renderCount(), made + 2);
    }

    void brokenStyleTextDrawsNoStyle()
    {
        CVDRootObject *obj = styledSquare(blueShadow(90));
        // The style text takes precedence over the flat keys, so when it can't be parsed no style
        // is drawn, even though those keys still describe a full shadow.
        obj->setOtherParams(QStringLiteral("layerStyleData"), QStringLiteral("{not json"));
        const QImage page = m_page->renderPageImage(false, false);
        QCOMPARE(page.pixelColor(30, 50).alpha(), 0);
        QCOMPARE(page.pixelColor(30, 30), QColor(Qt::red));
        // The flat keys must survive: broken text only affects drawing and doesn't erase what was
        // set.
        QCOMPARE(obj->getOtherParams(QStringLiteral("dropshadow_distance")).toInt(), 6);
    }

    // The text of another editor's file mixes its edges in the text gamma, unless it carries a
    // style: then the text and its shadow or glow mix plainly, as one picture.
    void styledTextOfAFileMixesPlainly()
    {
        addImage(solidImage(100, 100, QColor(20, 160, 40)), QPointF(0, 0));
        // Alpha 128 stands in for the partly covered edges of text, since the kind of mixing makes
        // no difference to opaque pixels.
        CVDRootObject *text = addImage(solidImage(32, 32, QColor(230, 20, 30, 128)), QPointF(16, 16));
        QVERIFY(text);
        text->setOtherParams(blueShadow(90), false);
        const QImage plainStyled = m_page->renderPageImage(false, false);
        // With a style present the gamma key must change nothing, so the two renders are compared
        // exactly.
        text->setOtherParams(CDocRenderer::textGammaKey(), true);
        QCOMPARE(m_page->renderPageImage(false, false), plainStyled);

        // Turning the shadow off leaves the object without a style, so the gamma key, still set,
        // now takes effect in this render.
        text->setOtherParams(QStringLiteral("dropshadow_enable"), false);
        const QImage gamma = m_page->renderPageImage(false, false);
        text->setOtherParams(CDocRenderer::textGammaKey(), false);
        // The key is cleared before this render. The difference proves that the key does matter,
        // without which the equality above would say nothing.
        QVERIFY(m_page->renderPageImage(false, false).pixelColor(30, 30) != gamma.pixelColor(30, 30));
    }

    void objectPreviews()
    {
        CVDRootObject *obj = addImage(patternImage(80, 40), QPointF(5, 5));
        // With the ratio kept, 80 × 40 fits a 40 × 40 box as 40 × 20.
        const QImage preview = obj->getPreviewImage(QSize(40, 40), true, 0);
        QCOMPARE(preview.size(), QSize(40, 20));
        QCOMPARE(obj->getImageBySpecialProperty(40, 40, true, 0, QByteArray()).size(), QSize(40, 20));
        // A property of 202 with these bytes has no picture to give, and the result is a null
        // image rather than the plain preview.
        QVERIFY(obj->getImageBySpecialProperty(40, 40, true, 202, QByteArray("x")).isNull());
        QImageEx ex;
        // With the ratio not kept, the 80 × 40 picture is stretched to fill the full 20 × 20.
        QVERIFY(obj->getPreviewImage(ex, 20, 20, false, 1));
        QCOMPARE(ex.size(), QSize(20, 20));
        // A strong reduction draws from the cached smaller copy and still gives the average.
        CVDRootObject *flat = addImage(solidImage(1000, 1000, QColor(10, 200, 30)), QPointF(0, 0));
        // The reduction is 100 to 1, and a single-colour source makes the average known exactly,
        // so no tolerance is needed.
        QCOMPARE(flat->getPreviewImage(QSize(10, 10), true, 0).pixelColor(5, 5), QColor(10, 200, 30));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included below
// it, after the full declaration, for the program to link.
QTEST_MAIN(TestEngineRender)
#include "tst_engine_render.moc"
