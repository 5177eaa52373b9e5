// Documents family: a loaded picture reaches the page, as an object of the current page
// or as the content of a new picture document; the ends of a layered-file import, and a
// page built from a chain of layer pictures.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBoxQueue.h"
#include "WindowNames.h"

#include "CAITaskScheduler.h"
#include "CPadController.h"
#include "CPageBgProp.h"
#include "CPsdLayerTool.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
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
#include <QDataStream>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMutexLocker>
#include <QPixmap>

#include <algorithm>
#include <memory>

namespace {

// Places finished pictures in a document. slotCreateObjectFinish takes one loaded picture, opens a
// new document unless it is to be an object, and passes the engine object to doInsertImageObject,
// which sizes, positions and selects it or makes the page match it. insertPsdFile rebuilds a
// layered file instead: groups first, then one object per layer, then the nesting and the
// committed order. The methods share m_docDefaultMap for the document's size and resolution, and
// d->m_framework for the current document and tool.
constexpr int CascadeStep = 10;
// The size mode that fits a picture into the page, centred, keeping its proportions.
constexpr int FitPageMode = 1;

// The largest size of the same proportions inside bounds, when size exceeds them.
QSizeF fittedInto(const QSizeF &size, const QSizeF &bounds)
{
    // A 4000 x 3000 picture on a 2000 x 2000 page becomes 2000 x 1500. One that fits, even
    // exactly, keeps its size, so small pictures are not enlarged.
    if (size.width() > bounds.width() || size.height() > bounds.height())
        return size.scaled(bounds, Qt::KeepAspectRatio);
    return size;
}

// These three values of a layer's kind get their own treatment in insertPsdFile. Layers of other
// kinds become plain picture objects.
constexpr int BackgroundLayer = 1;
constexpr int TextLayer = 2;
constexpr int AdjustmentLayer = 3;
// The main page that shows no guides.
constexpr int GuidelessPage = 3;
constexpr int ColourFill = 1;

// Only compares the pointer with the pages of the open documents and never dereferences it, so it
// can be asked about a page that has already been deleted.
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
    QString text;
    for (const PsdTextRun &run : runs)
        text += run.text;
    // Just one character goes: "Title\r" gives "Title", while "Title\r\r" keeps its first break,
    // so blank lines inside the text survive.
    if (text.endsWith(QLatin1Char('\r')) || text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

// Gives the top left corner of the visible area in scene coordinates, moved by 10 for each earlier
// insertion so that new objects do not cover each other exactly. With the view's left edge at 200
// and three earlier insertions, x is 230.
QPointF CVDMainWindow::getObjInsertPos()
{
    IVdPage *page = GetCurrentPage();
    QGraphicsScene *scene = page ? page->getScene() : nullptr;
    // Without a scene or view there is no visible area to measure. The cascade count stays as it
    // is.
    if (!scene || scene->views().isEmpty())
        return QPointF(0, 0);
    QGraphicsView *view = scene->views().first();
    // Mapping through the view takes zoom and scrolling into account. The bounding rectangle is
    // needed because mapToScene returns a polygon.
    const QRectF v = view->mapToScene(view->viewport()->rect()).boundingRect();
    const QRectF p = page->getPageRect();
    const double step = CascadeStep * d->m_insertCascadeCount;
    QPointF position;
    // While the view reaches the page, a negative edge counts as 0, so the object starts on the
    // page and not in the margin beside it: an edge at -50 with step 20 gives 20. With the page
    // out of sight, the view's own corner is used and the object still appears where the user is
    // looking.
    if (v.right() >= 0 && v.bottom() >= 0 && v.x() <= p.width() && v.y() <= p.height())
        position = QPointF(v.x() < 0 ? step : v.x() + step, v.y() < 0 ? step : v.y() + step);
    else
        position = QPointF(v.x() + step, v.y() + step);
    ++d->m_insertCascadeCount;
    return position;
}

void CVDMainWindow::slotCreateObjectFinish(QImageEx *pImage, bool isObject, const QString &strObjectType,
                                           const QString &strFileName, const QString &strBaseName)
{
    if (!pImage) {
        // A null picture stands for a failed load. It is reported only if the handshake is at
        // least 1; otherwise the slot ends silently.
        if (d->m_loadHandshake < 1)
            return;
        // A file of which nothing could be read gets the damaged-file text; other failures get the
        // general read error with the file name.
        const QString text = d->m_lastLoadDamage == QImageEx::NothingRead
            ? damagedFileText(strFileName, false)
            : translated("IDS_MSGBOX_ERRORREAD") + translated(" %1", " %1").arg(strFileName);
        if (d->m_framework && d->m_framework->getCurrentDocument()) {
            showMessageDialog(translated("IDS_MSGBOX_WARN_TITLE"), text, QStringLiteral("warning"));
        } else {
            // Confirmed, the person is taken to the list of documents.
            setMessageBoxReply([this](const QString &) { openDocumentFromList(); });
            showMessageDialog(translated("IDS_MSGBOX_WARN_TITLE"), text, QStringLiteral("warning"), false);
        }
        return;
    }
    // The slot owns the picture from here on, and it is freed on every return below.
    std::unique_ptr<QImageEx> image(pImage);
    int newView = -1;
    if (!isObject) {
        // The new document must exist before the engine object is made and placed, because the
        // code below works on the current document and page. The view index is kept so that this
        // document can be closed again on failure; -1 means none was opened.
        newView = handle_for_afterLoadTool();
        if (image->isCmyk() && d->m_framework && d->m_framework->getCurrentDocument()) {
            d->m_framework->getCurrentDocument()->setColorSpace(1);
            d->m_framework->getCurrentDocument()->setCmykProfile(true);
            // CMYK content: the document keeps the file's own profile when it is written.
            d->m_framework->getCurrentDocument()->setLoadedColorSpace(1);
            d->m_framework->getCurrentDocument()->setIccProfile(image->iccProfile());
            d->m_docDefaultMap.insert(QStringLiteral("docColorSpace"), 1);
        }
    }
    // Adding a half before the cut to int rounds to the nearest value. 11811 dots per metre are
    // 299.9994 dpi, which would otherwise end up as 299.
    const int dpi = int(image->dotsPerMeterX() * InchPerMetre100 + 0.5);
    CVDRootObject *object = d->m_framework
        ? d->m_framework->createObjectFromImage(ObjectType::Image, image.get(), -1, true, nullptr)
        : nullptr;
    if (!object) {
        // A picture the engine cannot hold ends the open like an unreadable file, and
        // the document made for it goes again.
        if (newView >= 0) {
            // The empty document holds no work of the user, so it is marked unchanged before it is
            // closed.
            if (IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr)
                document->setModified(false);
            closeDocument(newView, true);
        }
        showMessageDialog(translated("IDS_MSGBOX_WARN_TITLE"),
                          translated("IDS_MSGBOX_ERRORREAD") + translated(" %1", " %1").arg(strFileName),
                          QStringLiteral("warning"));
        return;
    }
    doInsertImageObject(object, isObject, strObjectType, dpi, strFileName, strBaseName);
    // Read after the insertion, so it is the size the object got there, not the size of the file's
    // picture. It is stored in the document's zoom values at the end.
    const QSizeF objectSize = object->getSize();
    runLoadFinishedCallback(true);
    if (d->m_openAppType == QLatin1String("BuckleSeal")) {
        if (d->m_framework)
            changeViewZoom(9, true);
        emit notifyShowBinarization();
    } else if (d->m_openAppType == QLatin1String("BuckleFigure") || d->m_openAppType == QLatin1String("SplitTheSky")) {
        emit notifyShowOnlineCutout(d->m_openAppType);
        // The requested tool is used up here. Left set, it would open again with the next picture.
        d->m_openAppType.clear();
    } else if (d->m_openAppType == QLatin1String("SuperResolution")) {
        emit notifyShowOnlineSuperPoints();
        d->m_openAppType.clear();
    } else if (d->m_openAppType == QLatin1String("SmartBeauty")) {
        emit notifyShowSmartBeauty();
        d->m_openAppType.clear();
    }
    // Cropping and rotation of added files come with the add-file features.
    if (d->m_runCache.value(QStringLiteral("bAddFile")).toBool() && d->m_runCache.value(QStringLiteral("bMask")).toBool()) {
        // The mask belongs to one added file: the path and the flag are reset right after use, so
        // the next picture does not get it too.
        applyMaskToObject(d->m_runCache.value(QStringLiteral("MaskFile")).toString());
        d->m_runCache.insert(QStringLiteral("MaskFile"), QString());
        d->m_runCache.insert(QStringLiteral("bMask"), false);
    }
    // Reset whether or not there was a mask, so a later ordinary open is not taken for an added
    // file.
    d->m_runCache.insert(QStringLiteral("bAddFile"), false);
    if (IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr) {
        document->setValue(QStringLiteral("zoom_CanvasPageWidth"), int(objectSize.width()));
        document->setValue(QStringLiteral("zoom_CanvasPageHeight"), int(objectSize.height()));
    }
}

bool CVDMainWindow::doInsertImageObject(CVDRootObject *pObj, bool isObject, const QString &strObjectType, int nDpi,
                                        const QString &strFileName, const QString &strBaseName)
{
    // The layer's name is the given base name if there is one, then the translated AI name for
    // generated pictures, then the file name without its last suffix: "cat.v2.png" gives "cat.v2".
    const QFileInfo info(strFileName);
    const QString suffix = info.suffix().toLower();
    const bool forAigc = strObjectType == QLatin1String("imageForAIGC");
    // A generated picture's file name is an internal one: its layer is named for what made it.
    QString name = strBaseName;
    if (name.isEmpty())
        name = forAigc ? translated("IDS_AI_LAYER_NAME", "AI painting") : info.completeBaseName();
    IVdPage *page = GetCurrentPage();
    if (!page || !pObj)
        return true;
    // Opened under the same condition as the endUndoGroup near the end. There is no return between
    // the two; one added there would leave the group open.
    if (forAigc && d->m_framework)
        d->m_framework->beginUndoGroup(QStringLiteral("IDS_UNDO_INSERT_PICTURE"));
    // A name the object already has is kept.
    if (pObj->getOtherParams(QStringLiteral("object_name")).toString().isEmpty())
        pObj->setOtherParams(QStringLiteral("object_name"), name);
    const QRectF pageRect = page->getPageRect();
    const QSizeF pageSize = page->getPageSize();
    if (isObject) {
        // Asked for even if a fixed position replaces it below, so the cascade count moves on with
        // each insertion.
        const QPointF defaultPos = getObjInsertPos();
        QPointF position = defaultPos;
        // A position set beforehand serves one insertion and is then reset. QPointF(0, 0) is the
        // null point, so it stands for "no position given" and cannot be requested this way.
        if (!d->m_imgInsertPos.isNull()) {
            position = d->m_imgInsertPos;
            d->m_imgInsertPos = QPointF(0, 0);
        }
        const int docRatio = d->m_docDefaultMap.value(QStringLiteral("docRatio")).toInt();
        // Keeping the print size means scaling by the ratio of the resolutions, so it needs the
        // user's setting, a picture resolution of at least MinDpi, and a document resolution that
        // differs from it.
        const bool keepPrint = CVDAppSetting::GetInstance()->getAddObjKeepPrint() && nDpi >= MinDpi && docRatio != nDpi;
        if (strObjectType == QLatin1String("sticker")) {
            d->m_insertingImage = true;
            // A sticker may take up half the page in each direction, cut to whole pixels: a 1001 x
            // 800 page allows 500 x 400.
            const QSizeF limit(int(pageSize.width() * 0.5), int(pageSize.height() * 0.5));
            const QSizeF size = pObj->getSize();
            if (!keepPrint && (size.width() > limit.width() || size.height() > limit.height())) {
                QByteArray block;
                QDataStream(&block, QIODevice::WriteOnly) << qint32(1);
                pObj->SetSpecialProperty(112, block, false);
                // Proportions are kept, so the tighter side decides: with a limit of 500 x 400, a
                // 1000 x 500 sticker becomes 500 x 250.
                pObj->setSize(QSizeF(size.toSize()).scaled(limit, Qt::KeepAspectRatio), false, true);
            }
        } else if (strObjectType == QLatin1String("frame")) {
            d->m_insertingImage = true;
            QByteArray block;
            QDataStream(&block, QIODevice::WriteOnly) << qint32(0);
            pObj->SetSpecialProperty(112, block, false);
            // A frame takes the page's exact size, whatever its own proportions, because it has to
            // surround the whole page.
            pObj->setSize(QSizeF(pageSize.toSize()), false, true);
            position = QPointF(0, 0);
        }
        if (d->m_insertingImage) {
            // The flag was raised above for a sticker or frame and covers this insertion only.
            // Left on, it would send the next ordinary picture down this branch.
            d->m_insertingImage = false;
            pObj->setPos(position, false);
            if (keepPrint && nDpi > 0) {
                // A 300 dpi picture in a 72 dpi document gets the factor 0.24, so 1000 pixels
                // become 240 and both stand for the same printed length.
                const double factor = double(docRatio) / nDpi;
                pObj->setSize(pObj->getSize() * factor, false, true);
            }
            // Measured after the print scaling, which can enlarge the picture: a 72 dpi picture in
            // a 300 dpi document grows about four times and may no longer fit the page.
            const QSizeF size = fittedInto(pObj->getSize(), pageSize);
            pObj->setCenterPos(pageRect.center(), size);
            // The layer of the current selection comes with the layer panel's grouping.
            page->insertObject(nullptr, nullptr, pObj, true, true, true);
        } else {
            const QSizeF size = fittedInto(pObj->getSize(), pageSize);
            pObj->setCenterPos(pageRect.center(), size);
            page->addObject(pObj, position, true, true);
        }
        // A placed picture is no drawing to enhance.
        if (CPadController *pad = CVDAppInstance::GetInstance()->getPadController())
            pad->aiTaskScheduler()->setting()->setDsEnhanceEnable(false);
        if (d->m_isVPEditing) {
            const QSizeF size = pObj->getSize();
            // Half of the space left over on each side: an object 400 wide on a page 1000 wide
            // starts at 300. An object larger than the page gets a negative position and hangs
            // over equally on both sides.
            pObj->setPos(QPointF((pageRect.width() - size.width()) * 0.5, (pageRect.height() - size.height()) * 0.5),
                         false);
        }
        // A generated picture arrives at the service's size, often far smaller than the
        // page it was made from: it takes the page's.
        if (forAigc)
            scaleObject(pObj, FitPageMode, 0);
        pObj->setScaleType(ScaleTypeOwnSize);
        pObj->setScaleValue(ScaleValueFull);
        pObj->setVisible(true, false);
        setCurrentPage(QStringLiteral("VdImageCombine"));
    } else {
        // Here the picture is the document itself, so the page takes its size and resolution from
        // the picture and nothing is scaled.
        CPageBgProp background;
        background.setColor(QColor(255, 255, 255, 255));
        // These two formats get a solid white page, which shows wherever the picture is
        // see-through. The others lie on a transparent page.
        if (suffix == QLatin1String("gif") || suffix == QLatin1String("svg")) {
            background.setFillType(CPageBgProp::FillColor);
            background.setFillEnable(true);
            background.setUseTransparentImage(false);
        } else {
            background.setFillType(CPageBgProp::FillNone);
            background.setFillEnable(false);
            background.setUseTransparentImage(true);
        }
        page->setBackground(&background, false);
        if (d->m_framework)
            d->m_framework->applyPageBackground(page, &background, true);
        const QSize imageSize = pObj->getImageSize();
        // A picture without a stored resolution arrives with 0, which is no usable document
        // resolution, so MinDpi is the lower bound.
        const int dpi = std::max(nDpi, MinDpi);
        // These defaults outlive this call: docRatio is what a later object insertion compares its
        // own resolution with.
        d->m_docDefaultMap.insert(QStringLiteral("docWidth"), imageSize.width());
        d->m_docDefaultMap.insert(QStringLiteral("docHeight"), imageSize.height());
        d->m_docDefaultMap.insert(QStringLiteral("docRatio"), dpi);
        if (IDocument *document = page->getDocument()) {
            document->setValue(QStringLiteral("docDpi"), dpi);
            // The engine's own resolution too, which the page size reports announce.
            document->setDpi(dpi);
            document->setDocumentSize(QSizeF(imageSize));
        }
        // The page and the scene have the picture's pixel size before the picture goes in at 0,0,
        // so it covers the page exactly.
        updateSceneSize(imageSize.width(), imageSize.height(), false);
        page->addObject(pObj, QPointF(0, 0), false, true);
    }
    if (forAigc && d->m_framework)
        d->m_framework->endUndoGroup();
    // Selection, tools and cursor are touched only outside the browse page.
    if (d->m_pageIndex != BrowsePageIndex) {
        // The magic pen's strokes belong to the picture it was on, not to the one placed now.
        clearMaskObjectsForAiMagicPenV2IfNeeded();
        if (d->m_framework) {
            const int tool = d->m_framework->getCurrentTool();
            // With the brush or eraser active, the selection is made under the select tool and the
            // old tool is put back. This matters for generated pictures, where the user can go on
            // painting; for others the select tool is set for good just below.
            if (tool == ToolCode::Brush || tool == ToolCode::Eraser) {
                d->m_framework->setCurrentTool(ToolCode::Select, false, nullptr);
                page->selectObject(pObj);
                d->m_framework->setCurrentTool(tool, false, nullptr);
            } else {
                page->selectObject(pObj);
            }
        }
        emit objectSelectionChanged(QStringLiteral("image"));
        // A generated picture leaves the current tool and the magic pen as they are. Any other
        // picture ends them and puts the engine, the window's action and the tool panel on the
        // select tool together.
        if (!forAigc) {
            closeAiMagicPenV2IfNeeded();
            if (d->m_framework)
                d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
            setAction(SELECT);
            emit currentToolChanged(QStringLiteral("select_tool"));
            if (CVDRootObject *selected = getSelectedObject())
                selected->updataHandlePosition();
            doSelect();
            emit notifyChooseLeftFunc(QStringLiteral("select"));
        }
        // Comes last, so that after the tool changes above the edit page shows the loupe cursor
        // again if a loupe mode is on.
        if (d->m_pageIndex == EditPageIndex) {
            if (d->m_loupeMode == 1)
                setCustomCursor(QStringLiteral("zoomin"), 0);
            else if (d->m_loupeMode == 2)
                setCustomCursor(QStringLiteral("zoomout"), 0);
        }
    }
    return true;
}

// Tidies up after layers were inserted: the document counts as unchanged and is zoomed to fit.
// Only the call with bEnd set reports the end of the import and adds the history entry.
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
    // Sent before the check for open views, so the waiting side hears of the end even if no
    // document was made.
    emit notifyImageProcessFinished();
    if (d->m_viewList.isEmpty())
        return;
    if (IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr)
        document->setModified(false);
    // The import's own document is the last one opened.
    closeDocument(d->m_viewList.size() - 1, true);
}

void CVDMainWindow::insertPsdFile(IVdPage *pPage, QImageEx *image, const int totalLayers, const int canvasW,
                                  const int canvasH, const QString &fileName)
{
    // The chain is handed over: every picture goes with it when this returns.
    const std::unique_ptr<QImageEx> chain(image);
    // Queued: the page may have closed since the signal was sent.
    if (!image || !pageIsOpen(d->m_framework, pPage))
        return;
    // pageIsOpen is false without a framework, so below this point d->m_framework is used
    // unchecked. The document can still be null and is tested wherever it is needed.
    IVdPage *page = pPage;
    IDocument *document = page->getDocument();
    const QList<PsdGroupData> groupRecords = psdGroupList(*image);
    QMap<int, CVDRootObject *> groupMap;
    QList<PsdLayerEntry> groups;
    // Two passes: all groups are made first and nested afterwards, because a child may be listed
    // before its parent and the parent must already be in groupMap. A group that cannot be made is
    // left out.
    for (const PsdGroupData &record : groupRecords) {
        CVDRootObject *group = page->createGroup(record);
        if (!group)
            continue;
        groupMap.insert(record.id, group);
        CPsdLayerUtil::setPsdGroupInfo(group, record);
        groups.append({record.orderIndex, record.parentId, group});
    }
    for (const PsdGroupData &record : groupRecords) {
        CVDRootObject *group = groupMap.value(record.id, nullptr);
        // A parent id of 0 means top level, so such a group stays where it was created.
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
        // Without usable text bounds the layer's picture supplies position and size, and no
        // rotation is applied.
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
            // The lock covers only the copy out of the shared record. The changes below touch the
            // local map, so the user's stored text settings stay as they are.
            QMutexLocker lock(&d->m_userRecordMutex);
            attributes = d->m_userRecordMap.value(QStringLiteral("textparam")).toMap();
        }
        // value(0) gives a default run when the list is empty, where an index would be out of
        // range. Font, colour and bold come from this first run for the whole object; the later
        // runs add only their text.
        const PsdTextRun first = data.textRuns.value(0);
        // HexArgb keeps the opacity in the string: 0xff112233 becomes "#ff112233".
        const QString colour = QColor::fromRgba(first.color).name(QColor::HexArgb);
        // The inserts replace what the user's settings hold under the same keys; all other
        // settings are passed on to the object.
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
    // With two or more pictures the head of the chain is not placed as a layer; it only supplies
    // the colour mode, the groups and the guides. A single picture is the content itself and is
    // placed.
    const bool skipComposite = totalLayers >= 2;
    const QList<PsdGuide> guides = image->hasPsdLayerData() ? image->psdLayerData().guides : QList<PsdGuide>();
    QList<PsdLayerEntry> layers;
    QList<CVDRootObject *> clipped;
    // Starts at 1 when the head is skipped, so the first real layer meets the page setup test
    // below. With three pictures in all, walked is 1 and then 2, and the page is set up once.
    int walked = skipComposite ? 1 : 0;
    for (QImageEx *picture = skipComposite ? image->nextLayer() : image; picture;
         picture = picture->nextLayer(), ++walked) {
        // A picture without layer data gets an empty record with group 0, so the code below can
        // read it like any other and it lands at the top level.
        if (!picture->hasPsdLayerData()) {
            PsdLayerData empty;
            empty.parentGroupId = 0;
            picture->setPsdLayerData(empty);
        }
        const PsdLayerData data = picture->psdLayerData();
        // The page is set up with the first placed picture, before any object is added, so that
        // the layers land on a page of the canvas size.
        if (walked == 1 || totalLayers == 1) {
            CPageBgProp background;
            if (data.kind == BackgroundLayer) {
                background.setFillType(CPageBgProp::FillPicture);
                background.setFillEnable(true);
                // QPixmap may only be used on the GUI thread, so this method has to run there. The
                // background layer also goes on to become an object below.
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
            // An adjustment layer has no picture of its own: it becomes an effect object at the
            // page's origin and takes its settings from the layer data.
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
        // A layer the engine cannot make is skipped and the rest of the file is still imported.
        if (!object)
            continue;
        // Only noted here. The clip mask is switched on once all layers have reached their groups.
        if (data.clipping)
            clipped.append(object);
        // Locked last, after the object has been placed and sized.
        object->setLocked(data.locked, false, false);
        layers.append({data.orderIndex, data.parentGroupId, object});
    }
    // Needs the complete lists: groups and layers carry their order index and parent id, and
    // groupMap turns that id into the group object.
    nestLayerEntries(page, groups, layers, groupMap);
    for (CVDRootObject *object : clipped)
        object->setOtherParams(QStringLiteral("clipmask_enable"), true);
    // Order and tree are committed once, after all nesting and clipping, instead of after each
    // layer.
    page->commitLayerOrder();
    page->commitLayerTree();
    d->m_importCompleted = true;
    // Direction 0 makes a vertical guide, any other value a horizontal one. The position is cut to
    // a whole pixel.
    if (d->m_pageIndex != GuidelessPage) {
        for (const PsdGuide &guide : guides)
            doDrawGuideLine(guide.direction == 0 ? GuideVertical : GuideHorizontal, int(guide.position),
                            GuideUnitPixel);
    }
    if (IDocument *current = d->m_framework->getCurrentDocument()) {
        // Building the layers is not an edit by the user, so the document starts out unchanged.
        current->setModified(false);
        handle_for_afterLoadImage(true, fileName, false, true, 0);
        changeViewZoom(FitPageZoomIndex, true);
        emit notifyImageProcessFinished();
        buildHistoricalData(fileName);
    }
    // Runs even if there is no current document any more, so a caller waiting for the load is
    // still told.
    runLoadFinishedCallback(true);
}
