// Brush family: the painter engine as brush and eraser, its parameters from QML and the
// tool property values, the painter-run adjust pens, leaving the painter, and the
// stamp-stroke attributes; the pen record and the pen tools, the adjust pens, the art
// pen, motion paths and the folding of finished strokes into one layer.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CLayerController.h"
#include "CObjectData.h"
#include "CPadController.h"
#include "CPenSettings.h"
#include "CPlatformAPI.h"
#include "CStampImageSet.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDMsgBoxQueue.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdControllerApi.h"
#include "IVdPage.h"
#include "ImageLayerRule.h"
#include "ImageUtil.h"
#include "Log.h"
#include "PlatformPaths.h"

#include <QDataStream>
#include <QDebug>
#include <QGraphicsItem>
#include <QImage>
#include <QImageReader>

namespace {

// A locked object of this subtype still passes the lock test in activeVdPainter.
constexpr int kLockedPaintableSubtype = 400;
constexpr int kLayerMaxWidth = 8192;
constexpr int kLayerMaxHeight = 6000;
// 8192 x 6000 = 49,152,000 pixels, kept in 64 bits like the page area it is compared with.
constexpr qint64 kLayerMaxArea = qint64(kLayerMaxWidth) * kLayerMaxHeight;
// Scales the chisel preset's radius for the cursor: a radius of 80 gives a cursor of 10.
constexpr double kChiselWidthFactor = 0.125;
// Radius for the adjust pens when the caller sends no pen_width.
constexpr int kDefaultAdjustRadius = 600;
constexpr int kDefaultBlurRadius = 10;
// On the scale of sharpAmount after its division by 10, so it equals a sharpAmount of 35.
constexpr double kDefaultSharpAmount = 3.5;
constexpr double kSharpHalfSize = 11.0;

// Key of the framework string that tells how the painter is used: "on" as a brush, "adjust" or
// "blur" for an adjust pen, "off" once exitPainter has run.
const char PainterStatus[] = "painter_status";
const char ChiselPreset[] = "1.8.1.Marker_Chisel_Smooth.kpp";


// Covers both values handleBrightBrush sets. Activation uses it to decide whether brush parameters
// must be restored, and createPainterObject to avoid announcing an adjust pen as the brush.
bool isAdjustStatus(const QString &status)
{
    return status == QLatin1String("adjust") || status == QLatin1String("blur");
}

// Fits a page into the painter layer's pixel budget, keeping its shape.
QSize painterLayerSize(const QSize &page)
{
    // The area decides, not the sides: 9000 x 5000 is 45,000,000 pixels and stays as it is
    // although wider than 8192. The product is 64-bit because 50000 x 50000 would overflow an int.
    if (qint64(page.width()) * page.height() <= kLayerMaxArea)
        return page;
    // 10000 x 8000 is over the budget and becomes 7500 x 6000, as the height reaches its limit
    // first.
    return page.scaled(kLayerMaxWidth, kLayerMaxHeight, Qt::KeepAspectRatio);
}

constexpr int kBrushStyleProperty = 101;
// The pen_type_index in the graffiti record for which doSelectGraffiti takes up the art pen
// instead of the pen record.
constexpr int kImagePenIndex = 4;
constexpr int kDefaultPenWidth = 16;
// Longest side of a picture used as a stamp; larger ones are scaled down in selectArtPenImage.
constexpr int kStampSide = 128;

// The tool and the code for colour and width are kept apart because the kinds 1, 6 and 7 select
// different tools but share the ChinaBrush settings, told apart by brushStyle.
struct PenKind {
    int kind;
    int tool;
    int colorCode;
    int brushStyle; // 0: none
};

// By pen kind: the tool it selects, the code that receives colour and width, the brush style.
const PenKind PenKinds[] = {
    {0, ToolCode::Pen, ToolCode::Pen, 0},
    {1, ToolCode::Marker, ToolCode::ChinaBrush, 2},
    {5, ToolCode::SmartPen, ToolCode::SmartPen, 0},
    {6, ToolCode::ChinaColor, ToolCode::ChinaBrush, 3},
    {7, ToolCode::ChinaHair, ToolCode::ChinaBrush, 1},
};

// Gives null for a kind without an entry, such as 2, 3 or 4; applyPenKind then changes nothing.
const PenKind *penKindOf(int kind)
{
    for (const PenKind &pen : PenKinds)
        if (pen.kind == kind)
            return &pen;
    return nullptr;
}

const char *const ArtPenPatterns[] = {"pen/butterfly.png", "pen/mapleleaf.png", "pen/music.png", "pen/sun.png",
                                      "pen/sunflower.png"};

// The object types that mergeDrawLineForPath gathers as strokes. The pointer must not be null.
bool isBrushStroke(const CVDRootObject *obj)
{
    const int type = obj->GetType();
    return type == ObjectType::BrushStroke || type == ObjectType::BaseScribble || type == ObjectType::FreePaint;
}

} // namespace

// ---- Resources ---------------------------------------------------------------------------

void CVDMainWindow::load_painter_resource_impl()
{
    if (!d->m_painterController || d->m_painterLoadStarted)
        return;
    writeLog(logClockTime() + QStringLiteral(" load_painter_resource_impl enter,"));
    // Set before the loading, so a further call returns at once. Without a controller it stays
    // unset, and a later call can still load.
    d->m_painterLoadStarted = true;
    d->m_painterController->loadResources();
    // Released once loadResources has returned, and also when there is no framework to receive the
    // engine.
    d->m_painterLoadDone.release();
    if (d->m_framework)
        d->m_framework->setPainterEngine(d->m_painterController);
    // Set before the signal, so a slot that asks isPainterResouceLoaded gets true.
    d->m_painter_resouce_loaded = true;
    emit painterResouceLoadFinish();
    writeLog(logClockTime() + QStringLiteral(" load_painter_resource_impl leave!"));
}

bool CVDMainWindow::isPainterResouceLoaded()
{
    return d->m_painter_resouce_loaded;
}

bool CVDMainWindow::isPainterBrushActive()
{
    // The eraser runs under the tool code after Brush, so it does not count as the active brush
    // here.
    return d->m_framework && d->m_framework->getCurrentTool() == ToolCode::Brush;
}

// ---- Activation --------------------------------------------------------------------------

bool CVDMainWindow::activeVdPainter(bool erase)
{
    // Activation checks the selected layer, sets the tool, brings the painter's parameters in line
    // with brush or eraser, and starts painting at once if a single suitable layer is selected.
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    IVdPage *page = document ? document->getCurrentPage() : nullptr;
    if (!d->m_graphicsView || !page)
        return false;
    // The eraser works on a layer; the brush without one makes its own.
    if (erase)
        adoptSoleLayer();
    // Read after adoptSoleLayer, so a selection it makes counts in the size test at the end.
    const QList<CVDRootObject *> selected = page->getSelectedObjects();

    CVDRootObject *target = getSelectedLayerObject();
    if (target) {
        // Image layers and groups can be painted on. A target that fails the kind or lock test is
        // dropped instead of ending the call, because the brush can go on without one.
        const bool kind = ImageLayerRule::isImageLayer(target) || target->GetType() == ObjectType::Group;
        const bool lockOk = !target->isLocked() || target->GetSubType() == kLockedPaintableSubtype;
        if (!kind || !lockOk)
            target = nullptr;
    }
    // Erasing needs existing pixels, so without a target the eraser stops here, before the tool is
    // changed.
    if (!target && erase) {
        showMessageDialog(translated(QStringLiteral("IDS_MSGBOX_INFO_TITLE"), QStringLiteral("info")),
                          translated(QStringLiteral("IDS_LABEL_UNSELECTED_IMAGE"),
                                     QStringLiteral("This function requires an image object to be selected, please confirm.")),
                          QStringLiteral("info"));
        return false;
    }
    // The tool is switched before the loading check, so brush or eraser is already chosen while
    // resources are still loading.
    d->m_framework->setCurrentTool(ToolCode::Brush + (erase ? 1 : 0), false, nullptr);
    if (!d->m_painter_resouce_loaded) {
        showMessageDialog(translated(QStringLiteral("IDS_PAINTER_LOAD_RESOURCE"), QStringLiteral("loading resource")),
                          QString(), QStringLiteral("info"));
        // Returns true although the painter has not started: the tool is selected, and
        // doSelectBrush goes on to announce it.
        return true;
    }
    if (d->m_eraseMode != erase) {
        d->m_eraseMode = erase;
        emit eraseModeChanged();
    }
    emit painterSelectedChanged(1);
    d->m_painterState = 1;
    qDebug() << "activeVdPainter erase =" << erase;

    if (d->m_painterController) {
        QVariantMap params {{QStringLiteral("eraserMode"), d->m_eraseMode}};
        // An adjust pen has changed the painter's preset, colour and blending. The values recorded
        // by setParamForPainter are put back before the brush or eraser is used again.
        if (isAdjustStatus(d->m_framework->getStringValue(QLatin1String(PainterStatus)))) {
            d->m_framework->setStringValue(QLatin1String(PainterStatus), QStringLiteral("on"));
            const QVariantMap &record = d->m_painterParamRecord;
            for (const char *key : {"color", "disable_pressure"}) {
                if (record.contains(QLatin1String(key)))
                    params.insert(QLatin1String(key), record.value(QLatin1String(key)));
            }
            // The preset is sent first and alone, so the recorded colour, radius and blending are
            // applied on top of it.
            if (record.contains(QStringLiteral("kpp_file")))
                d->m_painterController->setParams(
                    {{QStringLiteral("kpp_file"), record.value(QStringLiteral("kpp_file"))}}, 0, QString());
            if (record.contains(QStringLiteral("radius")))
                params.insert(QStringLiteral("radius"), record.value(QStringLiteral("radius")));
            // The bright and dark pens leave dodge or burn with preserve_alpha on. Where nothing
            // was recorded, these defaults return the painter to normal blending.
            params.insert(
                QStringLiteral("compositeOp"), record.value(QStringLiteral("compositeOp"), QStringLiteral("normal")));
            params.insert(QStringLiteral("preserve_alpha"), record.value(QStringLiteral("preserve_alpha"), false));
        }
        // Skipped when the target is already the painter object, so its image is not set up a
        // second time.
        if (!target || target != d->m_graphicsView->getPainterObject())
            d->m_graphicsView->initPainterImage();
        d->m_painterController->setParams(params, 0, QString());
        // The radius is read back after setParams, so the cursor follows a preset or radius
        // restored above.
        createPenCursor(int(d->m_painterController->getParams().value(QStringLiteral("radius")).toDouble()), false);
    }
    const bool cropping = page->getCutterObject() != nullptr;
    // Painting starts right away for one selected target whose content is shown and with no crop
    // in progress. In other cases the tool is active but no painter object is set up here.
    if (selected.size() == 1 && target && !cropping && target->isShowContent())
        createPainterObject(false);
    return true;
}

// Finds or creates the layer to paint on and makes it the page's editing object. With requested
// true a selected group is not accepted as the target, so the brush gets a new layer instead.
bool CVDMainWindow::createPainterObject(bool requested)
{
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    if (!d->m_graphicsView || !document || !d->m_painterController)
        return false;
    IVdPage *page = document->getCurrentPage();
    if (!page || !d->m_painter_resouce_loaded) {
        qDebug() << "createPainterObject m_painter_resouce_loaded = false";
        return false;
    }
    d->m_graphicsView->setImageInvalid();
    page->bindDocument(document);
    const QSize pageSize = page->getPageSize().toSize();

    CVDRootObject *target = getSelectedLayerObject();
    if (target) {
        // An image must be visible, show its content and be unlocked; otherwise the brush gets a
        // new layer rather than painting where nothing can be seen.
        const bool image = ImageLayerRule::isImageLayer(target) && target->isVisible() && target->isShowContent()
            && !target->isLocked();
        const bool group = target->GetType() == ObjectType::Group && !requested;
        if (!image && !group)
            target = nullptr;
    }
    bool created = false;
    // The eraser does not create a layer, since a new one would have nothing to erase.
    if (!target && !d->m_eraseMode) {
        page->clearSelection();
        // On a very large page the bitmap is smaller than the page; the object is stretched to
        // page size further down.
        const QSize layerSize = painterLayerSize(pageSize);
        QImage image(layerSize, QImage::Format_ARGB32);
        // QImage is null when its memory cannot be allocated or the size is empty, so this must be
        // tested before filling.
        if (image.isNull())
            return false;
        // White with zero alpha. ARGB32 is not premultiplied, so the pixels keep their white under
        // full transparency.
        image.fill(QColor(255, 255, 255, 0));
        target = d->m_framework->createObjectFromImage(ObjectType::Image, image, -1, true, nullptr);
        if (!target)
            return false;
        page->addObject(target, QPointF(0, 0), false, true);
        target->setOtherParams(QStringLiteral("image_type"), QStringLiteral("vd_painter"));
        target->setVisible(true, true);
        // A page of 10000 x 8000 with a bitmap of 7500 x 6000 still gets a layer covering the
        // whole page.
        if (layerSize != pageSize)
            target->setSize(QSizeF(pageSize), false, true);
        target->getObjectData().painterLayer = true;
        // The earlier selection was cleared above, so the new layer becomes the selected one.
        if (QGraphicsItem *item = target->GetGraphicsItemPtr())
            item->setSelected(true);
        created = true;
    }
    // A target that is already being edited skips this block, so its painting session is not
    // started again.
    if (target && target != page->getEditingObject()) {
        QByteArray block;
        {
            // SetSpecialProperty reads its value from a QDataStream, so the created flag is
            // serialised first. The inner scope ends the writer before the reader is opened on the
            // same bytes.
            QDataStream out(&block, QIODevice::WriteOnly);
            out << created;
        }
        QDataStream in(block);
        page->setEditingObject(target, true);
        // The view's current painter object carries on; another target is first registered with
        // the view and then told to start.
        if (target == d->m_graphicsView->getPainterObject()) {
            target->SetSpecialProperty(SpecialProperty::PainterContinues, in, false);
        } else {
            d->m_graphicsView->setPainterObject(target);
            target->SetSpecialProperty(SpecialProperty::PainterStarts, in, false);
            // Adjust pens use the painter too, but must not make the window show the brush as
            // selected.
            if (!isAdjustStatus(d->m_framework->getStringValue(QLatin1String(PainterStatus)))) {
                emit painterSelectedChanged(1);
                d->m_painterState = 1;
            }
        }
    }
    setPainterObjectParam();
    // Also true when erase mode ended up without a target, so the result does not prove that a
    // layer is being painted.
    return true;
}

// Ends painting on the view's painter object. With announce the change is signalled, and commit is
// handed on to finishPainterObject.
void CVDMainWindow::deactivatePainter(bool announce, bool commit)
{
    if (!d->m_graphicsView)
        return;
    // While the painter is busy nothing changes, not even the state, so a caller cannot take the
    // painter to be closed when this returns.
    if (d->m_painterController && d->m_painterController->isBusy())
        return;
    // The state test keeps painterSelectedChanged(0) from being sent again for a painter already
    // announced as off.
    if (announce && d->m_painterState != 0) {
        emit painterSelectedChanged(0);
        d->m_painterState = 0;
    }
    if (d->m_graphicsView->getPainterObject())
        d->m_graphicsView->finishPainterObject(commit);
    if (d->m_painterController)
        d->m_graphicsView->requestPainterUpdate();
}

bool CVDMainWindow::doSelectBrush(bool erase)
{
    d->m_switchingTool = true;
    const bool active = activeVdPainter(erase);
    // Cleared before the result is tested, so a failed activation does not leave the flag set, and
    // before currentToolChanged, so its slots run outside the switch.
    d->m_switchingTool = false;
    if (!active)
        return false;
    emit currentToolChanged(erase ? QStringLiteral("eraser") : QStringLiteral("painter"));
    if (CVDRootObject *object = getSelectedObject())
        object->updataHandlePosition();
    return true;
}

void CVDMainWindow::exitPainter()
{
    if (!d->m_graphicsView || !d->m_graphicsView->getPainterObject())
        return;
    // Detaches the painter object directly; unlike deactivatePainter this does not go through
    // finishPainterObject.
    d->m_graphicsView->setPainterObject(nullptr);
    if (d->m_framework)
        d->m_framework->setStringValue(QLatin1String(PainterStatus), QStringLiteral("off"));
    emit painterSelectedChanged(0);
    d->m_painterState = 0;
    emit objectSelectionChanged(QStringLiteral("adjustcanvas"));
    notifyCurrentToolChanged(QStringLiteral("select_tool"));
    doSelect();
}

// ---- Parameters --------------------------------------------------------------------------

QVariantMap CVDMainWindow::getParamForPainter()
{
    const QVariantMap params = d->m_painterController ? d->m_painterController->getParams() : QVariantMap();
    // Refreshes the remembered radius on the way. Without a controller the map is empty, and the
    // radius becomes an invalid QVariant.
    d->m_painterParam = params.value(QStringLiteral("radius"));
    return params;
}

void CVDMainWindow::setParamForPainter(const QString &key, const QVariant &value)
{
    // The radius is remembered even before the resources are loaded; other keys are dropped until
    // then by the test below.
    if (key == QLatin1String("radius"))
        d->m_painterParam = value;
    if (!d->m_painterController || !d->m_painter_resouce_loaded)
        return;
    // This record is what activeVdPainter restores from after an adjust pen has used the painter.
    d->m_painterParamRecord.insert(key, value);
    QVariantMap params {{key, value}};
    // Inserted last, so the window's erase mode wins even when the key itself is eraserMode.
    params.insert(QStringLiteral("eraserMode"), d->m_eraseMode);
    d->m_painterController->setParams(params, 1, QString());
    setPainterObjectParam();
}

void CVDMainWindow::setParamForPainter(const QVariantMap &params)
{
    // The map goes to the painter without being recorded. The call below then sends the erase mode
    // again and, through setPainterObjectParam, refreshes the cursor.
    if (d->m_painterController)
        d->m_painterController->setParams(params, 1, QString());
    setParamForPainter(QStringLiteral("eraserMode"), d->m_eraseMode);
}

// Sends nothing to the painter or the object: it reads the painter's parameters back and rebuilds
// the cursor, and does so just while brush or eraser is the current tool.
void CVDMainWindow::setPainterObjectParam()
{
    if (!d->m_painterController || !d->m_framework)
        return;
    const int tool = d->m_framework->getCurrentTool();
    if (tool != ToolCode::Brush && tool != ToolCode::Eraser)
        return;
    const QVariantMap params = d->m_painterController->getParams();
    double radius = params.value(QStringLiteral("radius")).toDouble();
    // The file name must follow a folder path to match; a missing name gives -1 and fails the test
    // as well.
    if (params.value(QStringLiteral("current_kpp_file")).toString().indexOf(QLatin1String(ChiselPreset)) > 0)
        radius *= kChiselWidthFactor;
    createPenCursor(int(radius), false);
}

void CVDMainWindow::handleBrightBrush(const QVariantMap &params, const QString &penType)
{
    // The adjust pens run on the painter, so without loaded resources the call ends with a message
    // and no state is changed.
    if (!d->m_painterController || !d->m_painter_resouce_loaded) {
        showMessageDialog(translated(QStringLiteral("IDS_MSGBOX_INFO_TITLE"), QStringLiteral("tip")),
                          translated(QStringLiteral("IDS_PAINTER_LOAD_RESOURCE"), QStringLiteral("loading resource")),
                          QStringLiteral("warning"));
        writeLog(QStringLiteral("handleBrightBrush faild,resource not loaded!"));
        return;
    }
    const QString brushType = params.value(QStringLiteral("brush_type")).toString();
    if (d->m_framework && d->m_framework->getCurrentTool() != ToolCode::Brush)
        d->m_framework->setCurrentTool(ToolCode::Brush, false, nullptr);
    // Coming from another use of the painter, the remembered preset is cleared so that the one
    // chosen below counts as new and is loaded. The blur pen leaves the status at "blur", so the
    // call after it passes through here too.
    if (d->m_framework && d->m_framework->getStringValue(QLatin1String(PainterStatus)) != QLatin1String("adjust")) {
        d->m_painterBrushTableKey.clear();
        d->m_framework->setStringValue(QLatin1String(PainterStatus), QStringLiteral("adjust"));
    }
    QVariantMap settings {{QStringLiteral("eraserMode"), false}, {QStringLiteral("disable_pressure"), true}};
    // Table 0 notes which pen types have been used, table 1 holds the blur settings and table 2
    // the unsharp settings. They are references, so what is inserted lasts until the next call.
    QVariantMap &pensUsed = d->m_painterBrushTables[0];
    QVariantMap &blurConfig = d->m_painterBrushTables[1];
    QVariantMap &unsharpConfig = d->m_painterBrushTables[2];
    // Must be read before the insert below, which would make it false. It decides whether defaults
    // are filled in or earlier values stay.
    const bool firstUse = !pensUsed.contains(penType);
    pensUsed.insert(penType, true);

    bool filter = false;
    QString filterId;
    QString preset;
    if (penType == QLatin1String("blur_filter")) {
        filter = true;
        if (d->m_framework)
            d->m_framework->setStringValue(QLatin1String(PainterStatus), QStringLiteral("blur"));
        filterId = QStringLiteral("gaussian blur");
        if (params.contains(QStringLiteral("blurRadius"))) {
            // One value serves both directions: a blurRadius of 25 sets horizRadius and vertRadius
            // to 25. A later call without the key keeps these values.
            const int radius = params.value(QStringLiteral("blurRadius")).toInt();
            blurConfig.insert(QStringLiteral("horizRadius"), radius);
            blurConfig.insert(QStringLiteral("vertRadius"), radius);
        } else if (firstUse) {
            blurConfig.insert(QStringLiteral("horizRadius"), kDefaultBlurRadius);
            blurConfig.insert(QStringLiteral("vertRadius"), kDefaultBlurRadius);
        }
        blurConfig.insert(QStringLiteral("lockAspect"), true);
        preset = QStringLiteral("defaultpresets/filter.kpp");
    } else if (penType == QLatin1String("sharp_filter")) {
        filter = true;
        filterId = QStringLiteral("unsharp");
        unsharpConfig.insert(QStringLiteral("halfSize"), kSharpHalfSize);
        // sharpAmount comes as whole tenths: 42 gives an amount of 4.2.
        if (params.contains(QStringLiteral("sharpAmount")))
            unsharpConfig.insert(QStringLiteral("amount"), params.value(QStringLiteral("sharpAmount")).toInt() / 10.0);
        else if (firstUse)
            unsharpConfig.insert(QStringLiteral("amount"), kDefaultSharpAmount);
        unsharpConfig.insert(QStringLiteral("threshold"), 0);
        unsharpConfig.insert(QStringLiteral("lightnessOnly"), false);
        preset = QStringLiteral("defaultpresets/filter.kpp");
    } else if (penType == QLatin1String("finger")) {
        preset = QStringLiteral("presets/1.20.1.finger_pressure_blender_blur.kpp");
    } else if (brushType == QLatin1String("hard")) {
        preset = QStringLiteral("presets/1.2.2.Basic_1.kpp");
    } else if (d->m_painterBrushTableKey.isEmpty() || brushType == QLatin1String("soft")) {
        preset = QStringLiteral("presets/1.13.2.Adjust_Dodge.kpp");
    }
    // For pens that are not filters this refers to the unsharp table, but it is read just where
    // filter is true.
    const QVariantMap &filterConfig = penType == QLatin1String("blur_filter") ? blurConfig : unsharpConfig;
    // Any other brush type keeps the current preset rather than sending a bare folder.
    if (!preset.isEmpty()) {
        preset.prepend(CVDAppSetting::GetInstance()->getPainterSharePath() + QLatin1Char('/'));
        // A preset is loaded when its path differs from the last one, so moving the size or
        // opacity slider does not load it again.
        if (preset != d->m_painterBrushTableKey) {
            d->m_painterBrushTableKey = preset;
            QVariantMap load {{QStringLiteral("kpp_file"), preset}};
            if (filter) {
                load.insert(QStringLiteral("paintopid"), QStringLiteral("filter"));
                load.insert(QStringLiteral("Filter/id"), filterId);
                load.insert(QStringLiteral("filterconfig"), filterConfig);
            }
            d->m_painterController->setParams(load, 0, QString());
        }
    }
    // Without a pen_width the radius goes back to the default of 600; it is not kept from the last
    // call.
    settings.insert(QStringLiteral("radius"), params.value(QStringLiteral("pen_width"), kDefaultAdjustRadius));
    // Without an opacity, the first use of a pen type sets full opacity; later uses send none, so
    // the painter's current value stays.
    if (params.contains(QStringLiteral("opacity")))
        settings.insert(QStringLiteral("opacity"), params.value(QStringLiteral("opacity")));
    else if (firstUse)
        settings.insert(QStringLiteral("opacity"), 1.0);
    // Sent even if the preset was loaded just now. Going from sharp_filter to blur_filter finds
    // the same filter.kpp and skips the load, so the new filter id arrives by this route.
    if (filter) {
        settings.insert(QStringLiteral("paintopid"), QStringLiteral("filter"));
        settings.insert(QStringLiteral("Filter/id"), filterId);
        settings.insert(QStringLiteral("filterconfig"), filterConfig);
        settings.insert(QStringLiteral("compositeOp"), QStringLiteral("normal"));
        settings.insert(QStringLiteral("preserve_alpha"), false);
    } else if (penType == QLatin1String("dark")) {
        // Burning leaves a picture unchanged for white and darkens more as the colour gets darker,
        // so this light grey darkens gently.
        settings.insert(QStringLiteral("color"), QStringLiteral("#FFBFBFBF"));
        settings.insert(QStringLiteral("compositeOp"), QStringLiteral("burn"));
        settings.insert(QStringLiteral("preserve_alpha"), true);
    } else if (penType == QLatin1String("bright")) {
        // Dodging is the reverse: black changes nothing, and this dark grey lightens gently.
        settings.insert(QStringLiteral("color"), QStringLiteral("#FF3A3A3A"));
        settings.insert(QStringLiteral("compositeOp"), QStringLiteral("dodge"));
        settings.insert(QStringLiteral("preserve_alpha"), true);
    } else if (penType == QLatin1String("finger")) {
        settings.insert(QStringLiteral("preserve_alpha"), false);
    }
    if (d->m_graphicsView)
        d->m_graphicsView->initPainterImage();
    // Sent after the preset load, so these values replace what the preset brought along.
    d->m_painterController->setParams(settings, 0, QString());
    createPenCursor(int(d->m_painterController->getParams().value(QStringLiteral("radius")).toDouble()), false);
}

// ---- Stamp strokes -----------------------------------------------------------------------

QVariantMap CVDMainWindow::getPhantomParam()
{
    CVDRootObject *object = getSelectedObject();
    // A selected stamp stroke refreshes the stored attributes; for another object, or none, the
    // last known ones are returned.
    if (object && object->GetType() == ObjectType::StampStroke) {
        d->m_phantomAttribute = object->getAllAttributes();
        emit updatePhantomAttribute();
    }
    return d->m_phantomAttribute;
}

void CVDMainWindow::setPhantomAttribute(const QVariantMap &attrs)
{
    // A page writes the keys it edits; the others keep their values.
    QVariantMap merged = d->m_phantomAttribute;
    for (auto it = attrs.cbegin(); it != attrs.cend(); ++it)
        merged.insert(it.key(), it.value());
    // Without this test a page writing back unchanged values would set off updatePhantomAttribute
    // again.
    if (merged == d->m_phantomAttribute)
        return;
    d->m_phantomAttribute = merged;
    emit updatePhantomAttribute();
}

void CVDMainWindow::setParamForPhantomSelect(const QVariantMap &params)
{
    CVDRootObject *object = getSelectedObject();
    if (!object)
        return;
    // The stored copy gets the new keys merged in, while the object is sent just the keys that
    // were passed.
    setPhantomAttribute(params);
    object->setAllAttributes(params, false);
}

// The top tool bar shows its object buttons while this is true; no object state turns it off.
bool CVDMainWindow::objectNormalState()
{
    return true;
}

void CVDMainWindow::setPainterBrushSize(int size)
{
    // An equal value ends here, so a binding that writes the size back does not start another
    // round of signals.
    if (d->m_painterBrushSize == size)
        return;
    d->m_painterBrushSize = size;
    emit painterBrushSizeChanged();
}

void CVDMainWindow::setPainterBrushOpacity(int opacity)
{
    if (d->m_painterBrushOpacity == opacity)
        return;
    // Stored and announced only; the painter's own parameters are changed through
    // setParamForPainter.
    d->m_painterBrushOpacity = opacity;
    emit painterBrushOpacityChanged();
}

void CVDMainWindow::setEraserSize(int size)
{
    if (d->m_eraserSize == size)
        return;
    // Kept apart from the brush size, so changing one tool leaves the other's size alone.
    d->m_eraserSize = size;
    emit eraserSizeChanged();
}

void CVDMainWindow::setEraserOpacity(int opacity)
{
    if (d->m_eraserOpacity == opacity)
        return;
    d->m_eraserOpacity = opacity;
    emit eraserOpacityChanged();
}

QVariantMap CVDMainWindow::getPenParameter()
{
    // The shape tools share the pen's colour and width and start its record with them: a
    // record without the pen's type is completed, or the pen button would take up no pen.
    if (d->m_penAttribute.contains(QStringLiteral("type")))
        return d->m_penAttribute;
    // These defaults serve to fill gaps: the loop at the end copies a value only where the record
    // has no such key.
    QVariantMap defaults{{QStringLiteral("type"), QStringLiteral("pen")},
                         {QStringLiteral("pen_width"), kDefaultPenWidth},
                         {QStringLiteral("pen_color"), getToolColor(QStringLiteral("pencolor"))},
                         {QStringLiteral("pen_style"), 1},
                         {QStringLiteral("fill_color"), getToolColor(QStringLiteral("fillcolor"))}};
    const QVariantMap graffiti = d->m_userRecordMap.value(QStringLiteral("graffitiparam")).toMap();
    if (graffiti.contains(QStringLiteral("pen_color"))) {
        QColor color(graffiti.value(QStringLiteral("pen_color")).toString());
        // The graffiti colour is taken over as opaque, whatever alpha its text carried.
        color.setAlpha(255);
        defaults.insert(QStringLiteral("pen_color"), color);
    }
    if (graffiti.contains(QStringLiteral("pen_width")))
        defaults.insert(QStringLiteral("pen_width"), graffiti.value(QStringLiteral("pen_width")));
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        if (!d->m_penAttribute.contains(it.key()))
            d->m_penAttribute.insert(it.key(), it.value());
    }
    return d->m_penAttribute;
}

// Applies a pen record in a fixed order: tool by type, then colour and width, then the settings of
// the pen kind. Records without a type change colour and width and leave the tool alone.
void CVDMainWindow::setPenParameter(const QVariantMap &params)
{
    int toolCode = ToolCode::Pen;
    // Starts from the current kind, so without a type, or with one not listed below, the new
    // colour and width still go to the pen in use.
    int penKind = d->m_penKind;
    const bool hasType = params.contains(QStringLiteral("type"));
    if (hasType) {
        const QString type = params.value(QStringLiteral("type")).toString();
        d->m_penAttribute.insert(QStringLiteral("type"), type);
        if (type == QLatin1String("pen")) {
            selectPenTool(ToolCode::Pen);
            penKind = 0;
        } else if (type == QLatin1String("smart_pen")) {
            selectPenTool(ToolCode::SmartPen);
            penKind = 5;
            toolCode = ToolCode::SmartPen;
        } else if (type == QLatin1String("china_brush_hair")) {
            selectPenTool(ToolCode::ChinaBrush);
            setChinaBrushStyle(1);
            penKind = 7;
            toolCode = ToolCode::ChinaBrush;
        } else if (type == QLatin1String("china_brush_draw")) {
            selectPenTool(ToolCode::ChinaBrush);
            setChinaBrushStyle(2);
            penKind = 1;
            toolCode = ToolCode::ChinaBrush;
        } else if (type == QLatin1String("china_brush_color")) {
            selectPenTool(ToolCode::ChinaBrush);
            setChinaBrushStyle(3);
            penKind = 6;
            toolCode = ToolCode::ChinaBrush;
        }
        // Stores the code of the pen family: the three china brush types are all saved as
        // ChinaBrush.
        CVDAppSetting::GetInstance()->setCurrentToolType(0, toolCode);
    }
    // Must come before applyPenKind, which takes colour and width from the application settings
    // written here.
    applyPenColorAndWidth(params, true);
    d->m_penKind = penKind;
    // Selects the tool of the kind itself: china_brush_draw was first set to ChinaBrush above and
    // now ends on Marker.
    applyPenKind(penKind, hasType);
    if (d->m_framework) {
        const int current = d->m_framework->getCurrentTool();
        // A record without a width gains an empty one here, and the cursor is built for 0.
        if (current >= ToolCode::Pen && current <= ToolCode::ChinaHair)
            createPenCursor(d->m_penAttribute[QStringLiteral("pen_width")].toInt(), false);
    }
}

void CVDMainWindow::applyPenColorAndWidth(const QVariantMap &params, bool refreshCursor)
{
    CPenSettings *pen = d->m_framework ? d->m_framework->getPenSettings() : nullptr;
    CVDAppSetting *settings = CVDAppSetting::GetInstance();
    if (params.contains(QStringLiteral("pen_color"))) {
        QColor color(params.value(QStringLiteral("pen_color")).toString());
        // The alpha may come apart from the colour: #FF0000 with a pen_alpha of 128 becomes
        // #80FF0000.
        if (params.contains(QStringLiteral("pen_alpha")))
            color.setAlpha(params.value(QStringLiteral("pen_alpha")).toInt());
        // HexArgb keeps the alpha in the record; the default name() would drop it, and the pen
        // would come back opaque.
        d->m_penAttribute.insert(QStringLiteral("pen_color"), color.name(QColor::HexArgb));
        // Written under the Pen code whatever pen is in use; applyPenKind then copies it to the
        // code of the current kind.
        if (pen)
            pen->setPenColor(color, ToolCode::Pen);
        settings->setCurrentPenColor(color);
    }
    if (params.contains(QStringLiteral("pen_width"))) {
        const int width = params.value(QStringLiteral("pen_width")).toInt();
        d->m_penAttribute.insert(QStringLiteral("pen_width"), width);
        if (pen)
            pen->setPenWidth(width, ToolCode::Pen);
        settings->setCurrentPenWidth(width);
        if (refreshCursor)
            createPenCursor(width, false);
    }
}

void CVDMainWindow::applyPenKind(int penKind, bool selectTool)
{
    const PenKind *kind = penKindOf(penKind);
    if (!kind)
        return;
    if (CPenSettings *pen = d->m_framework ? d->m_framework->getPenSettings() : nullptr) {
        CVDAppSetting *settings = CVDAppSetting::GetInstance();
        // For the kinds 1, 6 and 7 this is the shared ChinaBrush code, so the brush styles have
        // one colour and width in common.
        pen->setPenColor(settings->getCurrentPenColor(), kind->colorCode);
        pen->setPenWidth(settings->getCurrentPenWidth(), kind->colorCode);
        if (kind->brushStyle)
            setChinaBrushStyle(kind->brushStyle);
    }
    if (selectTool && d->m_framework)
        d->m_framework->setCurrentTool(kind->tool, true, nullptr);
}

void CVDMainWindow::selectPenTool(int toolCode)
{
    if (d->m_framework)
        d->m_framework->setCurrentTool(toolCode, true, nullptr);
    // The china brush tools are reported to doAfterToolChanged under the one code ChinaBrush.
    const bool chinaBrush = toolCode == ToolCode::Marker || toolCode == ToolCode::ChinaColor || toolCode == ToolCode::ChinaHair;
    doAfterToolChanged(chinaBrush ? ToolCode::ChinaBrush : toolCode);
}

void CVDMainWindow::setChinaBrushStyle(int style)
{
    if (!d->m_framework)
        return;
    QByteArray bytes;
    {
        // The style travels as a serialised qint32, the form the property call reads. The scope
        // ends the writer before the same bytes are read.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint32(style);
    }
    QDataStream in(bytes);
    d->m_framework->setDefaultSpecialProperty(ObjectType::FreePaint, kBrushStyleProperty, in, false);
}

void CVDMainWindow::doSelectGraffiti()
{
    d->m_switchingTool = true;
    const QVariantMap graffiti = d->m_userRecordMap.value(QStringLiteral("graffitiparam")).toMap();
    if (graffiti.contains(QStringLiteral("pen_type_index"))
        && graffiti.value(QStringLiteral("pen_type_index")).toInt() == kImagePenIndex) {
        // The art pen chosen with the image pen stays, with its stamps; its tool is taken up
        // again whatever tool came between.
        if (d->m_framework)
            d->m_framework->setCurrentTool(ToolCode::ArtPen, true, nullptr);
        createPenCursor(graffiti.value(QStringLiteral("pen_width")).toInt(), false);
    } else {
        // The record is read and applied again as a whole. As getPenParameter fills in a type,
        // this also selects the pen's tool.
        setPenParameter(getPenParameter());
    }
    d->m_switchingTool = false;
    emit objectSelectionChanged(QStringLiteral("Graffiti"));
}

void CVDMainWindow::doSelectSmartPen()
{
    d->m_switchingTool = true;
    // A copy, so the pen record changes only when setPenParameter applies it. The smart pen takes
    // colour and width from the shape settings instead of the pen's.
    QVariantMap pen = getPenParameter();
    pen.insert(QStringLiteral("type"), QStringLiteral("smart_pen"));
    pen.insert(QStringLiteral("pen_color"), d->m_shapeAttribute[QStringLiteral("pen_color")]);
    pen.insert(QStringLiteral("pen_width"), d->m_shapeAttribute[QStringLiteral("pen_width")]);
    setPenParameter(pen);
    d->m_switchingTool = false;
}

bool CVDMainWindow::isUsePainterForAdjustPen(const QString &penType)
{
    // These names must match the pen types handled in handleBrightBrush; other pens are announced
    // as "adjustPen" rather than "filterPen".
    static const QStringList painterPens{QStringLiteral("bright"), QStringLiteral("dark"),
                                         QStringLiteral("blur_filter"), QStringLiteral("sharp_filter"),
                                         QStringLiteral("finger")};
    return painterPens.contains(penType);
}

bool CVDMainWindow::doSelectAdjustPen(const QString &pentype, bool offSignal)
{
    d->m_keyText = pentype;
    // Chosen again as it was chosen: under the action it was chosen with.
    const int action = d->m_curAction;
    // Handed to the image check for a repeat of this choice. It captures copies, as the arguments
    // and m_curAction may have changed by the time it runs.
    const auto again = [this, pentype, offSignal, action] {
        takeUpActionAgain(action);
        doSelectAdjustPen(pentype, offSignal);
    };
    // The image check is skipped when nothing is selected. If either fails, the record mode is
    // reset and the tool stays as it was.
    if (!checkSelectObject(true) || !checkSelectedImageObject(true, again)) {
        resetRecordMode();
        return false;
    }
    if (d->m_framework)
        d->m_framework->setCurrentTool(ToolCode::AdjustPen, false, nullptr);
    notifyCurrentToolChangedImpl(isUsePainterForAdjustPen(pentype) ? QStringLiteral("filterPen")
                                                                    : QStringLiteral("adjustPen"));
    if (CPadController *pad = CVDAppInstance::GetInstance()->getPadController()) {
        if (!pad->isCurrentFocusEditingPageVisible())
            pad->setCurrentFocusEditingPageVisible(false, false);
    }
    emit objectSelectionChanged(QStringLiteral("adjustPen"));
    emit notifyAdjustPenClicked(pentype);
    // offSignal holds back just this second signal; notifyAdjustPenClicked is sent either way.
    if (!offSignal)
        emit notifyAdjustPenToolTypeClicked(pentype);
    return true;
}

void CVDMainWindow::setCloneSourcePicking(bool picking)
{
    CVDGraphicsView *view = d->m_graphicsView;
    if (!view)
        return;
    // The clone pen sets its source on an Alt+click: the next click counts as one.
    view->setNextPressModifiers(picking ? Qt::AltModifier : Qt::NoModifier);
    // Runs on each call with a view, and UniqueConnection keeps repeated calls from connecting
    // twice, which would report one picked source several times.
    connect(view, &CVDGraphicsView::nextPressModifiersTaken, this, &CVDMainWindow::cloneSourcePicked,
            Qt::UniqueConnection);
}

void CVDMainWindow::selectArtPenImage(const QString &path, double stampscale, int stampopacity)
{
    // The tool changes before the file is read, so a stamp file that fails to load leaves the art
    // pen active with its earlier stamps.
    if (d->m_framework)
        d->m_framework->setCurrentTool(ToolCode::ArtPen, true, nullptr);
    const QString file = PlatformPaths::toLocalPath(path);
    QList<QImage> stamps;
    // Paths containing ".bie" are read as stamp sets, others as single pictures. Scale and opacity
    // apply to stamp sets alone.
    if (!file.contains(QLatin1String(".bie"))) {
        QImageReader reader(file);
        QImage image = readImageBounded(reader, file);
        if (image.isNull())
            qWarning().noquote() << "art pen: cannot read the picture" << file << reader.errorString();
        else if (image.width() > kStampSide || image.height() > kStampSide)
            image = image.scaled(kStampSide, kStampSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        stamps.append(image);
    } else {
        CStampImageSet set;
        set.setFilePath(file);
        set.setScale(stampscale);
        set.setOpacity(stampopacity);
        if (!set.loadStampFile()) {
            qWarning().noquote() << "art pen: stamps kept," << set.errorString();
            return;
        }
        stamps = set.getStampImages(true);
    }
    if (CPenSettings *pen = d->m_framework ? d->m_framework->getPenSettings() : nullptr)
        pen->setStampImages(stamps);
}

void CVDMainWindow::selectPenArtPenType(int nType)
{
    if (d->m_framework)
        d->m_framework->setCurrentTool(ToolCode::ArtPen, true, nullptr);
    // An index outside the pattern list still selects the art pen but leaves its stamps as they
    // are.
    if (nType < 0 || nType >= int(std::size(ArtPenPatterns)))
        return;
    const QString skin = PlatformPaths::toLocalPath(CVDAppSetting::GetInstance()->getSkinPath(false));
    const QImage image(skin + QLatin1String(ArtPenPatterns[nType]));
    if (CPenSettings *pen = d->m_framework ? d->m_framework->getPenSettings() : nullptr)
        pen->setStampImages({image});
}

void CVDMainWindow::drawLineForPath()
{
    d->m_drawingMotionPath = true;
    // Noted before the pen is taken up, so the owner is the object selected when the path was
    // begun.
    d->m_motionPathOwner = getSelectedObject();
    // Goes through the normal pen route, so the width of 1 is also written to the pen record and
    // the application settings.
    setPenParameter({{QStringLiteral("type"), QStringLiteral("pen")},
                     {QStringLiteral("pen_width"), 1},
                     {QStringLiteral("pen_color"), getToolColor(QStringLiteral("pencolor"))}});
}

// Merges a run of neighbouring strokes from the layer list into one layer. Returns false, with
// nothing changed, when there are fewer than minCount to merge.
bool CVDMainWindow::mergeDrawLineForPath(CVDRootObject *finished, int minCount)
{
    IVdPage *page = GetCurrentPage();
    if (!page || !d->m_layerController)
        return false;
    const QVariantList &rows = d->m_layerController->getList();
    // Fewer rows than minCount cannot yield enough strokes, so the walk is spared.
    if (rows.size() < minCount)
        return false;
    QList<CVDRootObject *> collected;
    // Walks the rows until the first run of strokes ends. Rows stroke A, stroke B, merged image M,
    // picture P give A, B and M.
    for (const QVariant &row : rows) {
        CVDRootObject *obj = getObjectById(row.toMap().value(QStringLiteral("objId")).toString());
        // The finished object and motion path lines are passed over without ending the run.
        if (!obj || obj == finished
            || obj->getOtherParams(QStringLiteral("drawLineForPath")).toString() == QLatin1String("true"))
            continue;
        if (isBrushStroke(obj)) {
            collected.append(obj);
            continue;
        }
        // Other objects before the first stroke are skipped; after it, they end the run.
        if (collected.isEmpty())
            continue;
        // An image made by an earlier merge is taken in as well, so new strokes join it instead of
        // forming another layer.
        if (obj->GetType() == ObjectType::Image && obj->GetSubType() == ObjectSubType::MergedStrokes)
            collected.append(obj);
        break;
    }
    // Counts a merged image too: one new stroke and an earlier merged image satisfy a minCount of
    // 2.
    if (collected.size() < minCount)
        return false;
    QList<QGraphicsItem *> others;
    for (int i = collected.size(); i < rows.size(); ++i) {
        CVDRootObject *obj = getObjectById(rows.at(i).toMap().value(QStringLiteral("objId")).toString());
        QGraphicsItem *item = obj ? obj->GetGraphicsItemPtr() : nullptr;
        if (item && item->isVisible())
            others.append(item);
    }
    page->mergeObjects(collected, others, nullptr, false, nullptr, true);
    return true;
}
