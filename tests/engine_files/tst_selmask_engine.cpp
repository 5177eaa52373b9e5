/*
 * Checks that an image object can be partly hidden, either by the shape of the object beneath it
 * or by a grey picture sent to it as property 202, and that undo, saving and pasting keep the
 * result. Most checks sample single pixels of the page, drawn by CDocRenderer::renderPage and
 * often also through the scene with viewOf, so that both ways of drawing have to agree. Each test
 * starts from a blank document and an emptied undo stack, and counts steps from there. The last
 * two tests cover a polygon clicked out through the selection object and the visibility of the
 * cutter object.
 */
#include "EngineCodes.h"
#include "FilesTestSupport.h"

#include "CDocRenderer.h"
#include "CImageObject.h"
#include "CPageInteraction.h"
#include "CSelectionObject.h"
#include "CUndoRedo.h"
#include "IFrameworkNotify.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The disc touches the edges of its square and the corners stay transparent. With side 100, the
// point (3, 3) lies about 66 from the centre, outside the radius of 50, so it can serve as a clear
// sample.
QImage solidDisc(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::green);
    p.drawEllipse(QRectF(0, 0, side, side));
    return image;
}

// Grey mask: white on the left half, black on the right.
QImage leftHalfMask(int w, int h)
{
    // QImage leaves fresh pixels uninitialised, so the black half needs the fill. For a width of
    // 100, columns 0 to 49 turn white.
    QImage mask(w, h, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter p(&mask);
    p.fillRect(QRect(0, 0, w / 2, h), Qt::white);
    return mask;
}

// Fields are read back by position, so their order and widths matter: a four-byte number, two
// strings, the picture, then a one-byte flag as the very last byte.
QByteArray maskBlock(const QString &action, const QImage &mask, bool negative)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(5) << QStringLiteral("mask") << action << mask << negative;
    return bytes;
}

// Goes to the same property 202 as maskBlock, but starts with another number and carries three
// strings and no picture.
QByteArray removeMaskBlock()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(18) << QStringLiteral("original_mask") << QStringLiteral("") << QStringLiteral("mask");
    return bytes;
}

// The limits leave room for slight blending. Blue is not looked at; the blue and green fixtures
// fail on the red channel.
bool red(const QImage &image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return c.red() > 200 && c.green() < 60 && c.alpha() > 200;
}

// Demands an alpha of exactly zero. A half-covered edge pixel is neither red nor clear, so samples
// must be taken away from edges.
bool clear(const QImage &image, int x, int y) { return image.pixelColor(x, y).alpha() == 0; }

// What a view of the page shows: the scene drawn through its items and their effects.
QImage viewOf(IVdPage *page)
{
    // The page need not start at the scene's origin. Taking its rectangle as the source and (0, 0)
    // as the target gives page coordinates at one pixel per unit, so the same sample points serve
    // for this picture and for renderPage.
    const QRectF rect = page->getPageRect();
    QImage out(rect.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    page->getScene()->render(&p, QRectF(QPointF(0, 0), rect.size()), rect);
    return out;
}

} // namespace

class tst_selmask_engine : public QObject
{
    Q_OBJECT

    IFramework *m_framework = nullptr;
    ImageCallback m_callback;
    IDocument *m_document = nullptr;
    IVdPage *m_page = nullptr;
    // Shared by the tests of this class, so a later save replaces the file of an earlier one. The
    // directory goes when the test object is destroyed.
    QTemporaryDir m_dir;

    int undoCount() const { return CUndoRedo::GetInstance()->count(); }

    // Sends the page through a file and draws the copy that was read back, not the live objects.
    // If saving or loading fails, the null image makes the red() checks fail.
    QImage reloadedRender()
    {
        const QString path = m_dir.filePath(QStringLiteral("selmask.pvd"));
        if (m_document->saveToFile(path, 0, 0, false, false) != 1)
            return QImage();
        IDocument *loaded = m_framework->createDocument(1, QString(), true);
        if (!loaded->loadFile(path, true))
            return QImage();
        return CDocRenderer::renderPage(loaded->getCurrentPage(), false, true);
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_page = openBlankDocument(m_callback, m_framework, m_document);
        // The stack is reached through one global instance, so steps left from opening the
        // document or from an earlier test would otherwise still be there to undo.
        CUndoRedo::GetInstance()->clear();
    }
    void cleanup() { ReleaseFramework(); }

    void clippedObjectShowsOnlyOverItsBase()
    {
        // Order of adding is stacking order: the disc goes in first and becomes the base of the
        // red picture above it.
        addImageObject(m_framework, m_page, solidDisc(100), QPointF(0, 0));
        CVDRootObject *top = addImageObject(m_framework, m_page, solidImage(200, 100, Qt::red), QPointF(0, 0));
        QVERIFY(m_page->canBeClipMask(top));
        const int before = undoCount();
        m_page->setClipMask(top, true);
        QCOMPARE(undoCount(), before + 1);

        // The red picture is 200 wide and the disc 100, so (150, 50) shows red without clipping
        // and nothing with it.
        for (const QImage &shown : {CDocRenderer::renderPage(m_page, false, true), viewOf(m_page)}) {
            QVERIFY(red(shown, 50, 50));   // inside the disc
            QVERIFY(clear(shown, 3, 3));   // the disc's transparent corner
            QVERIFY(clear(shown, 150, 50)); // beside the disc
        }

        CUndoRedo::GetInstance()->undo();
        QVERIFY(red(CDocRenderer::renderPage(m_page, false, true), 150, 50));
        QVERIFY(red(viewOf(m_page), 150, 50));
        CUndoRedo::GetInstance()->redo();
        QVERIFY(clear(viewOf(m_page), 150, 50));

        // Releasing is a step of its own, hence two steps over the starting count, and the part
        // beside the disc comes back.
        m_page->releaseClipMask(top, true);
        QCOMPARE(undoCount(), before + 2);
        QVERIFY(red(CDocRenderer::renderPage(m_page, false, true), 150, 50));
        QVERIFY(red(viewOf(m_page), 150, 50));

        // Saved and loaded, the clipping shows alike.
        m_page->setClipMask(top, false);
        const QImage reloaded = reloadedRender();
        QVERIFY(red(reloaded, 50, 50));
        QVERIFY(clear(reloaded, 3, 3));
        QVERIFY(clear(reloaded, 150, 50));
    }

    // Placing or removing a base changes the roles of its neighbours only, and views follow.
    void viewsFollowBasesRemovedAndInserted()
    {
        // Stack from the bottom: disc, wide blue picture, red picture. Clipped to the wide one,
        // red still covers x = 150; clipped to the disc, it would not.
        CVDRootObject *disc = addImageObject(m_framework, m_page, solidDisc(100), QPointF(0, 0));
        CVDRootObject *wide = addImageObject(m_framework, m_page, solidImage(200, 100, Qt::blue), QPointF(0, 0));
        CVDRootObject *top = addImageObject(m_framework, m_page, solidImage(200, 100, Qt::red), QPointF(0, 0));
        m_page->setClipMask(top, false);
        QVERIFY(red(viewOf(m_page), 150, 50));

        // Without the wide base, the disc below it becomes the base.
        QVERIFY(m_page->deleteObject(wide, true));
        QImage shown = viewOf(m_page);
        QVERIFY(red(shown, 50, 50));
        QVERIFY(clear(shown, 150, 50));

        // A new wide base slid in under the clipped object shows all of it again.
        CVDRootObject *other = m_framework->createObjectFromImage(3, solidImage(200, 100, Qt::blue), -1, true, m_page);
        // The disc is passed as the neighbour so that the new picture lands between it and the
        // clipped object. Put on top of the stack, it would cover the red and the sample would
        // turn blue.
        QVERIFY(m_page->insertObject(nullptr, disc, other, false, true, true));
        QVERIFY(red(viewOf(m_page), 150, 50));
        CUndoRedo::GetInstance()->undo();
        QVERIFY(clear(viewOf(m_page), 150, 50));
    }

    void maskPreviewCancelAndConfirm()
    {
        auto *image = dynamic_cast<CImageObject *>(
            addImageObject(m_framework, m_page, solidImage(200, 100, Qt::red), QPointF(0, 0)));
        QVERIFY(image);
        // The mask is half the picture's size and gets stretched over it: picture x = 50 falls on
        // mask column 25, white and shown, and x = 150 on column 75, black and hidden.
        const QImage mask = leftHalfMask(100, 50);
        const int before = undoCount();

        QVERIFY(image->SetSpecialProperty(202, maskBlock(QStringLiteral("preview"), mask, false), false));
        QVERIFY(clear(CDocRenderer::renderPage(m_page, false, true), 150, 50));
        QVERIFY(image->SetSpecialProperty(202, maskBlock(QStringLiteral("cancel"), QImage(), false), false));
        QVERIFY(red(CDocRenderer::renderPage(m_page, false, true), 150, 50));
        QCOMPARE(undoCount(), before);

        // The preview is negative and the confirm is not, so the checks below pass only if the
        // confirming block decides the result. The pair must make one step, the confirm's.
        QVERIFY(image->SetSpecialProperty(202, maskBlock(QStringLiteral("preview"), mask, true), false));
        QVERIFY(image->SetSpecialProperty(202, maskBlock(QStringLiteral("confirm"), mask, false), true));
        QCOMPARE(undoCount(), before + 1);
        QImage shown = viewOf(m_page);
        QVERIFY(red(shown, 50, 50));
        QVERIFY(clear(shown, 150, 50));

        // A later preview and its cancel keep the confirmed mask.
        QVERIFY(image->SetSpecialProperty(202, maskBlock(QStringLiteral("preview"), mask, true), false));
        // Negated, the white left half hides. Cancelling must then return to the confirmed mask,
        // not to the unmasked picture.
        QVERIFY(clear(CDocRenderer::renderPage(m_page, false, true), 50, 50));
        QVERIFY(image->SetSpecialProperty(202, maskBlock(QStringLiteral("cancel"), QImage(), false), false));
        QVERIFY(red(CDocRenderer::renderPage(m_page, false, true), 50, 50));
        QVERIFY(clear(CDocRenderer::renderPage(m_page, false, true), 150, 50));

        // Since previews leave no steps, a single undo reaches past the later preview to the
        // confirm itself.
        CUndoRedo::GetInstance()->undo();
        QVERIFY(red(CDocRenderer::renderPage(m_page, false, true), 150, 50));
        CUndoRedo::GetInstance()->redo();
        QVERIFY(clear(CDocRenderer::renderPage(m_page, false, true), 150, 50));

        QVERIFY(image->SetSpecialProperty(202, removeMaskBlock(), true));
        QCOMPARE(undoCount(), before + 2);
        QVERIFY(red(CDocRenderer::renderPage(m_page, false, true), 150, 50));
        CUndoRedo::GetInstance()->undo();
        QVERIFY(clear(CDocRenderer::renderPage(m_page, false, true), 150, 50));
    }

    // The picture comes from outside the object: a block cut inside it changes nothing.
    void maskCommandRefusesAShortPicture()
    {
        CVDRootObject *image = addImageObject(m_framework, m_page, solidImage(200, 100, Qt::red), QPointF(0, 0));
        const int before = undoCount();
        const QByteArray whole = maskBlock(QStringLiteral("confirm"), leftHalfMask(100, 50), false);
        // The flag takes the last byte, so cutting 20 bytes also takes 19 from the end of the
        // picture. The block still begins properly and the damage shows only once the picture is
        // read.
        QVERIFY(!image->SetSpecialProperty(202, whole.left(whole.size() - 20), true));
        QCOMPARE(undoCount(), before);
        QVERIFY(red(CDocRenderer::renderPage(m_page, false, true), 150, 50));
        // The same block uncut is accepted, which proves that the cut caused the refusal and that
        // the refusal left the object usable.
        QVERIFY(image->SetSpecialProperty(202, whole, true));
        QCOMPARE(undoCount(), before + 1);
    }

    void maskFollowsThePictureAndSurvivesSaveAndPaste()
    {
        CVDRootObject *image = addImageObject(m_framework, m_page, solidImage(200, 100, Qt::red), QPointF(0, 0));
        QVERIFY(image->SetSpecialProperty(202, maskBlock(QStringLiteral("confirm"), leftHalfMask(100, 50), false), true));

        // At half size and moved, the picture spans x 100 to 200 and y 50 to 100, and the mask's
        // edge moves to x = 150. Hence 125 shows and 175 does not.
        image->setSize(QSizeF(100, 50), false, true);
        image->setPos(QPointF(100, 50), false);
        QImage shown = CDocRenderer::renderPage(m_page, false, true);
        QVERIFY(red(shown, 125, 75));
        QVERIFY(clear(shown, 175, 75));
        QVERIFY(clear(shown, 50, 25));
        shown = viewOf(m_page);
        QVERIFY(red(shown, 125, 75));
        QVERIFY(clear(shown, 175, 75));

        const QImage reloaded = reloadedRender();
        QVERIFY(red(reloaded, 125, 75));
        QVERIFY(clear(reloaded, 175, 75));

        // Moved out of the way first, so that the pixels sampled after pasting belong to the copy.
        // Centred on (150, 75), a 100 by 50 copy covers the same area as before.
        image->setPos(QPointF(0, 0), false);
        QList<CVDRootObject *> pasted;
        m_framework->copy({image});
        QVERIFY(m_framework->pasteObjects(m_page, QPoint(150, 75), pasted));
        QCOMPARE(pasted.size(), 1);
        shown = CDocRenderer::renderPage(m_page, false, true);
        QVERIFY(red(shown, 125, 75));
        QVERIFY(clear(shown, 175, 75));
    }

    void polygonFromTheShapeToolLeavesNoRegion()
    {
        EventNotify notify;
        m_framework->registerNotify(&notify);
        auto *selection = dynamic_cast<CSelectionObject *>(m_framework->createObject(3, 100, false, m_page));
        QVERIFY(selection);
        selection->setSize(m_page->getPageRect().size(), false, true);
        selection->setPos(m_page->getPageRect().topLeft(), false);
        m_page->setSelectionObject(selection);
        m_framework->setCurrentTool(ToolCode::Selection, true);
        m_framework->setStringValue(QStringLiteral("current_shape"), QStringLiteral("polygon"));
        QVERIFY(selection->SetSpecialProperty(
            203, recordBlock({{"type", "select"}, {"shape", "polygon"}}), false));
        CPageInteraction *input = CPageInteraction::forPage(m_page);
        // The fifth click falls within about 1.5 units of the first and closes the polygon. It
        // adds no corner, so four are expected in the notice.
        const QList<QPointF> corners{{10, 10}, {60, 10}, {60, 40}, {10, 40}, {11, 11}};
        for (QPointF corner : corners) {
            input->press(corner);
            input->release(corner);
        }
        QVERIFY(!selection->hasSelectionRegion());
        QVERIFY(!notify.events.isEmpty());
        QCOMPARE(notify.events.last().first, QStringLiteral("polygonDrawn"));
        const QVariantMap params = notify.events.last().second;
        QCOMPARE(params.value(QStringLiteral("angle")).toDouble(), 0.0);
        // The notice carries a QPolygon with whole-number points, so the expected corners are
        // converted to that type before comparing.
        QCOMPARE(params.value(QStringLiteral("corners")).value<QPolygon>(), QPolygonF(corners.mid(0, 4).toVector()).toPolygon());
        // The listener lives on this function's stack and the page was given the selection
        // pointer, so both are withdrawn before either object goes.
        m_framework->registerNotify(nullptr);
        m_page->setSelectionObject(nullptr);
        delete selection;
    }

    void cutterShownOnlyWhileVisible()
    {
        auto *frame = new CBaseObject(11500, false, nullptr, m_page);
        m_page->getScene()->addItem(frame);
        m_page->setCutterObject(frame);
        QVERIFY(m_page->isCutterShown());
        // The frame is still set as the cutter here; hiding it is enough to make the page report
        // none.
        frame->GetGraphicsItemPtr()->setVisible(false);
        QVERIFY(!m_page->isCutterShown());
        // Taken from the page before it is deleted, so the page keeps no pointer to a dead object.
        m_page->setCutterObject(nullptr);
        QVERIFY(!m_page->isCutterShown());
        delete frame;
    }
};

QTEST_MAIN(tst_selmask_engine)
#include "tst_selmask_engine.moc"
