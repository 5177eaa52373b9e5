// Documents family: the ends of a layered-file import, and a page built from a chain of layer
// pictures.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CPageBgProp.h"
#include "CPsdLayerTool.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "PsdGroupList.h"
#include "PsdLayerEntry.h"
#include "QImageEx.h"

#include <QColor>
#include <QMutexLocker>
#include <QPixmap>

#include <memory>

namespace {

// Finishes, cancels or carries out the import of a layered picture. insertPsdFile does the
// building: it makes the groups, turns the chain's pictures into page objects, and only then nests
// those objects, sets the clip flags and commits order and tree. Objects are collected flat with
// their order index and parent id, because nesting needs every group and layer to exist. The
// closing steps (clear the modified flag, after-load handling, fit to page, finished signal,
// history) work on the framework's current document and match those of insertPsdLayerFinish.
constexpr int BackgroundLayer = 1;
constexpr int TextLayer = 2;
constexpr int AdjustmentLayer = 3;
// The main page that shows no guides.
constexpr int GuidelessPage = 3;
constexpr int ColourFill = 1;

// The page pointer is only compared with the pages of the open documents, never dereferenced, so a
// pointer to a page that is already gone may be asked about.
bool pageIsOpen(IFramework *framework, IVdPage *page)
{
    if (!framework)
        return false;
    for (IDocument *document : framework->getDocuments()) {
        if (document->getPages().contains(page))
            return true;
    }
    return false;
}

// The texts of the runs, without the one line break a layer's text ends with.
QString joinedRunText(const QList<PsdTextRun> &runs)
{
    // Breaks between runs stay: "a\r" and "b\r" give "a\rb".
    QString text;
    for (const PsdTextRun &run : runs)
        text += run.text;
    if (text.endsWith(QLatin1Char('\r')) || text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

// With bEnd false the view is refreshed but neither the finished signal nor the history entry is
// made, so a caller with more to come passes true on its last call only.
void CVDMainWindow::insertPsdLayerFinish(const QString &strFileName, bool bEnd)
{
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    if (!document)
        return;
    document->setModified(false);
    handle_for_afterLoadImage(true, strFileName, false, true, 0);
    changeViewZoom(FitPageZoomIndex, true);
    if (bEnd) {
        emit notifyImageProcessFinished();
        buildHistoricalData(strFileName);
    }
}

void CVDMainWindow::insertPsdLayerCanceled()
{
    // Sent before the empty-list check, so listeners hear of the end even when there is no view to
    // close.
    emit notifyImageProcessFinished();
    if (d->m_viewList.isEmpty())
        return;
    // Cleared before closeDocument runs, so the half-built document no longer counts as changed.
    if (IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr)
        document->setModified(false);
    // The import's own document is the last one opened.
    closeDocument(d->m_viewList.size() - 1, true);
}

// totalLayers decides where the walk starts, and canvasW and canvasH set the document and scene
// size. On an early return nothing has been built and the finished callback is not called.
void CVDMainWindow::insertPsdFile(IVdPage *pPage, QImageEx *image, const int totalLayers, const int canvasW,
                                  const int canvasH, const QString &fileName)
{
    // The chain is handed over: every picture goes with it when this returns.
    const std::unique_ptr<QImageEx> chain(image);
    // Queued: the page may have closed since the signal was sent.
    if (!image || !pageIsOpen(d->m_framework, pPage))
        return;
    IVdPage *page = pPage;
    IDocument *document = page->getDocument();
    const QList<PsdGroupData> groupRecords = psdGroupList(*image);
    // Group objects by record id. A group that could not be created is missing here, and lookups
    // for it give nullptr.
    QMap<int, CVDRootObject *> groupMap;
    QList<PsdLayerEntry> groups;
    for (const PsdGroupData &record : groupRecords) {
        CVDRootObject *group = page->createGroup(record);
        if (!group)
            continue;
        groupMap.insert(record.id, group);
        CPsdLayerUtil::setPsdGroupInfo(group, record);
        groups.append({record.orderIndex, record.parentId, group});
    }
    // Needs its own pass, since a child may be listed before its parent: with group 5 inside group
    // 9 and 5 listed first, 9 does not exist yet when 5 is made. A parent id of 0 means top level.
    for (const PsdGroupData &record : groupRecords) {
        CVDRootObject *group = groupMap.value(record.id, nullptr);
        if (group && record.parentId != 0)
            page->moveObjects(groupMap.value(record.parentId, nullptr), nullptr, {group}, false, QString(), true);
    }
    if (image->isCmyk() && document) {
        document->setColorSpace(CmykColorSpace);
        document->setCmykProfile(true);
        d->m_docDefaultMap.insert(QStringLiteral("docColorSpace"), CmykColorSpace);
    }
    // A text layer as an art text object with the user's text settings.
    const auto makeTextObject = [this, page](const PsdLayerData &data, const QImageEx &picture) -> CVDRootObject * {
        CVDRootObject *object = d->m_framework->createObject(ObjectType::ArtText, 0, true, nullptr);
        if (!object)
            return nullptr;
        CPsdLayerUtil::setPsdLayerInfo(object, data);
        // Without a usable text box the picture's own offset and size stand in, and no rotation is
        // applied.
        if (data.bounds.width() < 1 || data.bounds.height() < 1) {
            page->addObject(object, QPointF(picture.offset()), false, false);
            object->setSize(QSizeF(picture.size()), false, false);
        } else {
            page->addObject(object, QPointF(data.bounds.topLeft()), false, false);
            object->setSize(QSizeF(data.bounds.size()), false, false);
            object->setRotateByCenter(data.rotation);
        }
        QVariantMap attributes;
        {
            // The lock covers just the copy; the changes below go to the local map and leave the
            // user's record as it was.
            QMutexLocker lock(&d->m_userRecordMutex);
            attributes = d->m_userRecordMap.value(QStringLiteral("textparam")).toMap();
        }
        // The first run styles the whole object: a red "Sale" followed by a blue " now" becomes
        // one red "Sale now". With no runs, value(0) gives a default run instead of failing.
        const PsdTextRun first = data.textRuns.value(0);
        const QString colour = QColor::fromRgba(first.color).name(QColor::HexArgb);
        attributes.insert(QStringLiteral("text"), joinedRunText(data.textRuns));
        attributes.insert(QStringLiteral("transparent"), FullOpacity);
        attributes.insert(QStringLiteral("font_family"), CVDTranslator::GetFontName(first.fontName));
        attributes.insert(QStringLiteral("color"), colour);
        attributes.insert(QStringLiteral("fillcolor"), colour);
        attributes.insert(QStringLiteral("shape"), 0);
        attributes.insert(QStringLiteral("pen_width"), 0);
        attributes.insert(QStringLiteral("font_somehow"), first.fauxBold);
        object->setAllAttributes(attributes, true);
        setFillPropertyByParams(object, ColourFill, attributes);
        object->onCreateFinished(false);
        return object;
    };
    // From two layers up the chain's head is passed over and walked starts at 1. With 4 layers the
    // walk begins at the second picture with walked 1; with 1 layer it begins at the head with
    // walked 0.
    const bool skipComposite = totalLayers >= 2;
    const QList<PsdGuide> guides = image->hasPsdLayerData() ? image->psdLayerData().guides : QList<PsdGuide>();
    QList<PsdLayerEntry> layers;
    QList<CVDRootObject *> clipped;
    int walked = skipComposite ? 1 : 0;
    for (QImageEx *picture = skipComposite ? image->nextLayer() : image; picture;
         picture = picture->nextLayer(), ++walked) {
        // A picture without layer data gets a default record with parent 0, so it is treated as a
        // top-level layer.
        if (!picture->hasPsdLayerData()) {
            PsdLayerData empty;
            empty.parentGroupId = 0;
            picture->setPsdLayerData(empty);
        }
        const PsdLayerData data = picture->psdLayerData();
        // Page set-up happens at the first layer. The second condition is for a one-layer file,
        // where walked is still 0 at that point.
        if (walked == 1 || totalLayers == 1) {
            CPageBgProp background;
            // A background layer fills the page with its picture and still becomes an image object
            // further down; another first layer leaves the page transparent.
            if (data.kind == BackgroundLayer) {
                background.setFillType(CPageBgProp::FillPicture);
                background.setFillEnable(true);
                background.setPicture(QPixmap::fromImage(*picture));
            } else {
                background.setFillType(CPageBgProp::FillNone);
                background.setUseTransparentImage(true);
            }
            page->setBackground(&background, false);
            d->m_framework->applyPageBackground(page, &background, true);
            d->m_docDefaultMap.insert(QStringLiteral("docWidth"), canvasW);
            d->m_docDefaultMap.insert(QStringLiteral("docHeight"), canvasH);
            if (document)
                document->setDocumentSize(canvasW, canvasH);
            updateSceneSize(canvasW, canvasH, false);
        }
        CVDRootObject *object = nullptr;
        if (data.kind == TextLayer) {
            object = makeTextObject(data, *picture);
        } else if (data.kind == AdjustmentLayer) {
            // An adjustment layer takes its settings from the data alone; its picture is not used
            // and it sits at the page origin.
            object = d->m_framework->createObject(ObjectType::EffectLayer, -1, true, nullptr);
            if (object) {
                page->addObject(object, QPointF(0, 0), false, false);
                CPsdLayerUtil::setPsdAdjustLayerInfo(object, data);
            }
        } else {
            object = d->m_framework->createObjectFromImage(ObjectType::Image, picture, -1, true, nullptr);
            if (object) {
                CPsdLayerUtil::setPsdLayerInfo(object, data);
                page->addObject(object, QPointF(picture->offset()), false, false);
            }
        }
        // A layer whose object could not be made is left out, and the rest of the import goes on.
        if (!object)
            continue;
        if (data.clipping)
            clipped.append(object);
        object->setLocked(data.locked, false, false);
        layers.append({data.orderIndex, data.parentGroupId, object});
    }
    // Runs before the clip flags are set and the order and tree are committed, so both work on
    // objects already in their groups.
    nestLayerEntries(page, groups, layers, groupMap);
    for (CVDRootObject *object : clipped)
        object->setOtherParams(QStringLiteral("clipmask_enable"), true);
    page->commitLayerOrder();
    page->commitLayerTree();
    d->m_importCompleted = true;
    if (d->m_pageIndex != GuidelessPage) {
        for (const PsdGuide &guide : guides)
            doDrawGuideLine(guide.direction == 0 ? GuideVertical : GuideHorizontal, int(guide.position),
                            GuideUnitPixel);
    }
    if (IDocument *current = d->m_framework->getCurrentDocument()) {
        current->setModified(false);
        handle_for_afterLoadImage(true, fileName, false, true, 0);
        changeViewZoom(FitPageZoomIndex, true);
        emit notifyImageProcessFinished();
        buildHistoricalData(fileName);
    }
    // Comes last, so whoever waits on the callback finds the page complete.
    if (d->m_loadFinishedCallback)
        d->m_loadFinishedCallback(true);
}
