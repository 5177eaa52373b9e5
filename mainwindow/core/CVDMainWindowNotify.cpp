// What the engine reports through IFrameworkNotify: selections, objects created and
// removed, typed events, page modes and the page scene refresh.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CDrawPanel.h"

#include "CBaseObject.h"
#include "CLayerController.h"
#include "CMultiPageController.h"
#include "CObjectHelper.h"
#include "CObjectListModel.h"
#include "CPadController.h"
#include "CPageBgProp.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IShapeToolController.h"
#include "IVdControllerApi.h"
#include "IVdPage.h"

#include <QDataStream>
#include <QGraphicsItem>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>

namespace {

// Engine tool codes.

// Object types and subtypes of the factory.
constexpr int SubtypeImageNoPath = 200;

// Special property codes and event codes of the engine.
constexpr int PropStartEditing = 101;
constexpr int StateMoved = 100;
constexpr int StateStyle = 101;
constexpr int StateHistogram = 1002;
constexpr int StateTreeChanged = 2002;
constexpr int DocumentPageShown = 5001;
constexpr int LockedFlagParam = 1019;
constexpr int CodePageBackground = 1011;
constexpr int ImageProcessOpen = 1000;
constexpr int ImageProcessFinished = 1001;
constexpr int ImageProcessWait = 1002;
constexpr int ImageProcessProgressKind = 4;

// Motion path rows and the z step below the owner.
constexpr int MotionPathDurationMs = 5000;
constexpr double MotionPathZStep = 1.0;
constexpr int ObjectListRefreshMs = 100;
constexpr char ObjectListRefreshTimer[] = "objectListRefresh";

const char *const BezierCursors[] = {"bezier_pen_create", "bezier_pen_normal", "bezier_pen_drag_1",
                                     "bezier_pen_drag_2", "bezier_pen_drag_line", "bezier_pen_add",
                                     "bezier_pen_delete", "bezier_pen_arrow", "bezier_pen_close"};
constexpr int BezierCursorCount = int(sizeof(BezierCursors) / sizeof(BezierCursors[0]));

// Scale types the panel knows; others read as the first.
constexpr int ScaleTypeFirst = 1;
constexpr int ScaleTypeLast = 4;
constexpr int ScaleValueNegative = 4;

QString idOf(const CVDRootObject *obj)
{
    return CLayerController::objectId(obj);
}

// The object's siblings bottom to top: its group's members, or the page's top level.
QList<CVDRootObject *> siblingsOf(IVdPage *page, CVDRootObject *obj)
{
    if (!obj)
        return {};
    if (CVDRootObject *parent = obj->parentObject())
        return parent->getChildObjects(2);
    return page ? page->getObjects() : QList<CVDRootObject *>();
}

} // namespace

bool CVDMainWindow::NotifyEvent(int type, int param, void *data, int code)
{
    switch (type) {
    case EngineEvent::UndoRedo:
        emit undoredoStatusChanged(d->m_framework && d->m_framework->canUndo(), d->m_framework && d->m_framework->canRedo());
        notifyAISchedulerUndoChanged(param);
        if (param >= 0 && param <= 2) {
            if (code == CodePageBackground)
                emit pageBgUndoredoChanged();
            updatePageScene(QString());
            if (code == 1004 || code == 1016 || code == 1017 || code == 1101)
                updateObjectList(false, true);
        }
        break;
    case EngineEvent::PageSwitched:
    case EngineEvent::PageListChanged: {
        IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
        // Setting the index again is reported back with the same event.
        if (document && !d->m_pageSwitchReporting) {
            d->m_pageSwitchReporting = true;
            setCurrentPageIndex(document->getCurrentPageIndex());
            d->m_pageSwitchReporting = false;
        }
        updateSceneZoom();
        break;
    }
    case EngineEvent::DocumentResized:
        if (d->m_framework && d->m_framework->getCurrentDocument())
            UpdateViewMatrix();
        if (!d->m_keepZoomWhileSizing)
            updateSceneZoom();
        break;
    case EngineEvent::ObjectSettings: {
        CVDRootObject *selected = getSelectedObject();
        const QString *json = static_cast<const QString *>(data);
        if (!selected || !json)
            break;
        const QJsonDocument doc = QJsonDocument::fromJson(json->toUtf8());
        if (!doc.isObject() || !doc.object().value(QStringLiteral("settings")).isArray())
            break;
        const QJsonArray settings = doc.object().value(QStringLiteral("settings")).toArray();
        for (const QJsonValue &entry : settings) {
            const QJsonObject setting = entry.toObject();
            if (!setting.contains(QStringLiteral("id")) || !setting.contains(QStringLiteral("value")))
                continue;
            const QString id = setting.value(QStringLiteral("id")).toVariant().toString();
            const QVariant value = setting.value(QStringLiteral("value")).toVariant();
            if (selected == d->m_currentObject) {
                if (id == QLatin1String("idMotionPlay")) {
                    if (value.toBool())
                        d->m_motionPlayTimer.start();
                    else
                        d->m_motionPlayTimer.stop();
                }
                if (selected->GetType() == ObjectType::AnimatedPortrait && id == QLatin1String("idAnimatedType")) {
                    d->m_vpAnimatedType = value.toInt();
                    emit vpAnimatedTypeChanged();
                }
            }
            emit objectValueUpdate(id, value.toString());
        }
        break;
    }
    case EngineEvent::EducationSettings:
        if (getSelectedObject() && data) {
            loadVariantSettingList(*static_cast<const QString *>(data), d->m_eduObjSettingList);
            emit eduObjSettingListChanged();
        }
        break;
    case EngineEvent::ImageProgress:
        emit imageRecChanged(param);
        break;
    case EngineEvent::FocusBlurSizes:
        if (const int *values = static_cast<const int *>(data))
            emit updateFocusBlurParas(values[0], values[1], values[2], values[3], values[4]);
        break;
    case EngineEvent::FocusBlurOffset:
        if (const float *values = static_cast<const float *>(data))
            emit updateFocusBlurOffsetXY(values[0], values[1]);
        break;
    case EngineEvent::PainterLayerRequest:
        return createPainterObject(true);
    case EngineEvent::FileModified:
        setFileModified(param != 0);
        break;
    case EngineEvent::ObjectFlagChanged:
        if (CVDRootObject *obj = static_cast<CVDRootObject *>(data)) {
            if (d->m_layerController) {
                if (param == LockedFlagParam)
                    d->m_layerController->setLayerLocked(d->m_layerController->getIndexByObjId(idOf(obj)), obj->isLocked());
                else
                    d->m_layerController->setLayerShow(idOf(obj), obj->isShowContent());
            }
        }
        break;
    case EngineEvent::BezierCursor:
        if (param >= 0 && param < BezierCursorCount)
            setCustomCursor(QString::fromLatin1(BezierCursors[param]), 0);
        break;
    case EngineEvent::ForwardedKey:
        if (QKeyEvent *event = static_cast<QKeyEvent *>(data)) {
            if (param == 0)
                keyPressEvent(event);
            else if (param == 1)
                keyReleaseEvent(event);
        }
        break;
    case EngineEvent::GmicBlurCentre:
        if (const double *values = static_cast<const double *>(data))
            emit gmicBlurUpdate(values[0], values[1]);
        break;
    case EngineEvent::GmicCircle:
        if (const double *values = static_cast<const double *>(data))
            emit gmicCircleUpdate(values[0], values[1], values[2], values[3]);
        break;
    case EngineEvent::NoObjectSelected:
        showMessageDialog(translated("IDS_MSGBOX_WARN_TITLE", ""), translated("IDS_MSG_NOT_SELECT_OBJECT", "not select object"),
                          QStringLiteral("warning"), true);
        break;
    case EngineEvent::ImageProcess:
        notifyImageProcess(param, static_cast<bool *>(data));
        break;
    case EngineEvent::SoundPlayState:
        // The sound panel shows the selected sound's state; others keep theirs in the object.
        if (data && static_cast<CVDRootObject *>(data) == getSelectedObject())
            loadSelectedSound(static_cast<CVDRootObject *>(data));
        break;
    default:
        break;
    }
    return true;
}

void CVDMainWindow::notifyImageProcess(int param, bool *goOn)
{
    switch (param) {
    case ImageProcessOpen:
        showProgressDialog(ImageProcessProgressKind);
        d->m_modalResults.insert(QStringLiteral("modal_result"), QString());
        d->m_imageProcessWaiting = true;
        break;
    case ImageProcessFinished:
        emit notifyImageProcessFinished();
        d->m_imageProcessWaiting = false;
        break;
    case ImageProcessWait:
        waitModalResult(QStringLiteral("VdProgressDialog.qml"));
        d->m_imageProcessWaiting = false;
        break;
    default:
        if (!d->m_imageProcessWaiting) {
            if (goOn)
                *goOn = true;
            break;
        }
        emit notifyImageProcessProgress(param);
        const QString result = waitProgressDialog();
        if (goOn)
            *goOn = result != QLatin1String("cancel");
        break;
    }
}

void CVDMainWindow::NotifySelectionChanged(QList<CVDRootObject *> &objs)
{
    dropTextSnapshot();
    IVdPage *page = GetCurrentPage();
    if (d->m_focusBlurOpen || !d->m_framework || !page)
        return;
    const QList<CVDRootObject *> pageSelection = page->getSelectedObjects();
    if (pageSelection.size() == 1 && d->m_layerSelectionSync)
        d->m_mainObjId = idOf(pageSelection.first());

    const int tool = d->m_framework->getCurrentTool();
    CVDRootObject *selected = getSelectedObject();
    d->m_isSignOrBezierpen = false;
    if ((tool == ToolCode::Sign || tool == ToolCode::BezierPen) && selected && selected->GetType() == ObjectType::MathObject) {
        if (selected->GetSubType() == ObjectType::BezierPen) {
            if (tool == ToolCode::BezierPen)
                d->m_isSignOrBezierpen = true;
        } else if (tool == ToolCode::BezierPen) {
            setCustomCursor(QStringLiteral("bezier_pen_create"), 0);
        } else {
            d->m_isSignOrBezierpen = true;
        }
    }

    emit toolOrObjectChanged();
    d->m_currentObject = objs.isEmpty() ? nullptr : objs.first();
    // The rulers shade the selected object's extent.
    if (CDrawPanel *panel = getDrawPanel())
        panel->setCurrentObject(d->m_currentObject);
    if (d->m_currentObject) {
        int scaleType = d->m_currentObject->getScaleType();
        if (scaleType < ScaleTypeFirst || scaleType > ScaleTypeLast)
            scaleType = ScaleTypeFirst;
        int scaleValue = d->m_currentObject->getScaleValue();
        if (scaleValue < 0)
            scaleValue = ScaleValueNegative;
        emit notifyUpdateScaleType(scaleType, scaleValue);
        emit objectNormalStateChanged();
    }
    if (d->m_currentObject && d->m_currentObject->GetSubType() != ObjectType::BezierPen && d->m_curAction == BEZIER_PEN
        && tool == ToolCode::BezierPen)
        return;

    const bool selectionRegion = hasSelectionRegion();
    if (page->isBusy()) {
        d->m_selectionSuppressed = true;
        return;
    }
    if (d->m_selectionSuppressed && objs.isEmpty()) {
        d->m_selectionSuppressed = false;
        return;
    }
    d->m_selectionSuppressed = false;
    d->m_selectObjCount = objs.size();
    emit selectionCountChanged(d->m_selectObjCount);

    if (objs.isEmpty()) {
        if (d->m_switchingTool)
            return;
        announceEmptySelection();
    } else if (!announceSelectedObject(objs, selected, tool, selectionRegion)) {
        return;
    }
    emit selectObjCanDeleteChanged();
    emit selectObjCountChanged();
    emit notifyObjectSelectionChanged();
    clickAdjustLayer(false);
}

void CVDMainWindow::announceCurrentSelection()
{
    IVdPage *page = d->m_framework ? GetCurrentPage() : nullptr;
    QList<CVDRootObject *> selection = page ? page->getSelectedObjects() : QList<CVDRootObject *>();
    if (selection.isEmpty())
        emit objectSelectionChanged(QString());
    else
        NotifySelectionChanged(selection);
}

void CVDMainWindow::announceEmptySelection()
{
    const auto clearLayerSelection = [this] {
        if (d->m_layerController)
            d->m_layerController->setLayerSelectByObjId(QString());
    };
    switch (d->m_curAction) {
    case GRAFFITI:
        doSelectGraffiti();
        return;
    case SIGN:
        doSelectSign();
        return;
    case MOVE:
    case ADJUSTPEN:
        return;
    case SELECTION:
        d->m_framework->setCurrentTool(ToolCode::Selection, true, nullptr);
        emit objectSelectionChanged(QStringLiteral("selection"));
        return;
    default:
        break;
    }
    const int tool = d->m_framework->getCurrentTool();
    if (d->m_curAction == NEWGRAFFITI || tool == ToolCode::Brush || tool == ToolCode::Eraser) {
        clearLayerSelection();
        emit objectSelectionChanged(QStringLiteral("clicknull"));
        return;
    }
    switch (d->m_curAction) {
    case BEZIER_PEN:
        return;
    case AIMAGICPEN:
        emit objectSelectionChanged(QStringLiteral("region_by_magic_pen"));
        return;
    case SHAPE:
        emit objectSelectionChanged(QStringLiteral("shape"));
        return;
    case BUCKETPEN:
    case TEXT:
        return;
    default:
        break;
    }
    if (d->m_loupeMode != 0 || d->m_curAction == ERASEBRUSH)
        return;
    setCustomCursor(QStringLiteral("select"), 0);
    clearLayerSelection();
    doSelectAdjustCanvas();
    emit objectSelectionChanged(QStringLiteral("clicknull"));
}

bool CVDMainWindow::announceSelectedObject(const QList<CVDRootObject *> &objs, CVDRootObject *selected, int tool,
                                           bool selectionRegion)
{
    CVDRootObject *first = objs.first();
    d->m_objectMap.insert(idOf(first), first);
    if (first->GetType() == ObjectType::Group && !first->isLocked()) {
        if (objs.size() == 1)
            updateGroupRightAdjust();
        else
            emit notifyUpdateAdjustOrder(false, false, false, false);
    }
    if (d->m_layerSelectionSync) {
        if (first->GetType() == ObjectType::Text || first->GetType() == ObjectType::ArtText) {
            d->m_aiMagicPenObject = nullptr;
            closeAiMagicPenV2IfNeeded();
        }
        setObjLayerListCurrent(first);
        if (d->m_layerController) {
            for (int i = 1; i < objs.size(); ++i)
                d->m_layerController->setLayerSelected(d->m_layerController->getIndexByObjId(idOf(objs.at(i))), true);
        }
    }
    if (!first->isShowContent()) {
        emit objectSelectionChanged(QStringLiteral("adjustcanvas"));
        return false;
    }
    const auto announce = [this](const char *key) { emit objectSelectionChanged(QString::fromLatin1(key)); };
    const auto closeIfHosted = [this](const QString &qmlName) {
        if (!d->m_dialogMap.contains(qmlName))
            return false;
        closeDialog(qmlName);
        return true;
    };
    switch (first->GetType()) {
    case ObjectType::Image:
        if (getStretchMode() && selected && selected->GetType() == ObjectType::Image)
            restoreObjectHandles(selected);
        if (!closeIfHosted(QStringLiteral("VdFolderBrowser.qml")))
            closeIfHosted(QStringLiteral("./pad/VdMeTopToolBarSlider.qml"));
        if (first->GetSubType() == ObjectSubType::SelectionImage || selectionRegion) {
            d->m_framework->setCurrentTool(ToolCode::Selection, true, nullptr);
            announce("selection");
            emit notifyObjectSelected(true);
        } else if (d->m_curAction == NEWGRAFFITI) {
        } else if (d->m_curAction == SHAPE) {
            doSelectObject();
            setAction(SELECT);
            notifyCurrentToolChangedImpl(QStringLiteral("select_tool"));
            announce("image");
        } else if (d->m_curAction == TEXT || d->m_curAction == MOVE || d->m_curAction == BEZIER_PEN || tool == ToolCode::Selection) {
        } else {
            announce("image");
        }
        break;
    case ObjectType::Text:
        closeIfHosted(QStringLiteral("./pad/VdMeTopToolBarSlider.qml"));
        getTextParam();
        announce("text");
        break;
    case ObjectType::ArtText:
        getArttextParam();
        announce("arttext");
        break;
    case ObjectType::BaseScribble:
        announce("object");
        break;
    case ObjectType::PlainShape:
    case ObjectType::MathObject:
    case ObjectType::SimpleLine:
    case ObjectType::ArrowLine:
        getShapeParam();
        announce("signset");
        break;
    case ObjectType::StampStroke:
        if (selected && selected->GetType() == ObjectType::StampStroke) {
            d->m_phantomAttribute = selected->getAllAttributes();
            emit updatePhantomAttribute();
        }
        announce("phantom");
        break;
    case ObjectType::SvgObject:
        if (first->GetSubType() == ObjectType::Region) {
            announce("region_by_magic_pen");
        } else if (first->GetSubType() == ObjectType::Shape) {
            d->m_aiMagicPenObject = nullptr;
            if (d->m_curAction != AIMAGICPEN)
                closeAiMagicPenV2IfNeeded();
            IShapeToolController *shapeTool = d->m_framework->getShapeToolController();
            if (!shapeTool)
                break;
            if (d->m_curAction == AIMAGICPEN) {
                closeAiMagicPenV2();
                setAction(SELECT);
                doSelectObject();
                notifyCurrentToolChangedImpl(QStringLiteral("select_tool"));
            }
            announce("shape");
            shapeTool->syncFromSelectedShape();
        } else {
            announce("object");
        }
        break;
    case ObjectType::AnimatedPortrait:
        loadSelectedPortrait(first);
        announce("animatedportrait");
        break;
    case ObjectType::Sound:
        loadSelectedSound(first);
        announce("sound");
        break;
    default:
        announce("object");
        break;
    }
    notifyPositionChanged(first);
    emit updateOpacity();
    return true;
}

void CVDMainWindow::UpdateObjectMovable(void *, CVDRootObject *obj)
{
    if (!obj)
        return;
    QVariantMap params = obj->getOtherParams();
    const QString key = QStringLiteral("movable");
    params.insert(key, params.contains(key) ? !params.value(key).toBool() : false);
    obj->setOtherParams(params, false);
}

void CVDMainWindow::SetObjectZOrder(void *, CVDRootObject *obj, int where)
{
    IVdPage *page = GetCurrentPage();
    if (!page || !obj)
        return;
    if (where == 4) {
        deleteLayer();
        return;
    }
    if (where >= 0 && where <= 3) {
        page->setActiveObject(obj);
        const QList<CVDRootObject *> siblings = siblingsOf(page, obj);
        const int index = siblings.indexOf(obj);
        const bool last = index == siblings.size() - 1;
        CVDRootObject *anchor = nullptr;
        QString nameId;
        bool skip = false;
        switch (where) {
        case 0:
            skip = last;
            nameId = QStringLiteral("IDS_ITEM_MOVETOP");
            break;
        case 1:
            skip = last;
            anchor = siblings.value(index + 2, nullptr);
            nameId = QStringLiteral("IDS_ITEM_MOVEUP");
            break;
        case 2:
            skip = index <= 0;
            anchor = siblings.value(index - 1, nullptr);
            nameId = QStringLiteral("IDS_ITEM_MOVEDOWN");
            break;
        default:
            skip = index == 0;
            anchor = siblings.value(0, nullptr);
            nameId = QStringLiteral("IDS_ITEM_MOVEBOTTOM");
            break;
        }
        if (!skip)
            page->moveObjects(obj->parentObject(), anchor, {obj}, true, nameId, true);
    }
    updateObjectList(false, false);
    if (d->m_layerController)
        d->m_layerController->setLayerSelected(d->m_layerController->getIndexByObjId(idOf(obj)), true);
}

QGraphicsView *CVDMainWindow::GetView()
{
    return d->m_graphicsView;
}

void CVDMainWindow::OnObjectCreated(CVDRootObject *obj)
{
    if (!obj)
        return;
    if (d->m_drawingMotionPath && d->m_motionPathOwner) {
        if (obj->motionCanBePath()) {
            if (d->m_motionItemModel)
                d->m_motionItemModel->append(QVariantMap{{QStringLiteral("used"), true},
                                                      {QStringLiteral("guid"), obj->getObjectGUID()},
                                                      {QStringLiteral("duration"), MotionPathDurationMs}});
            obj->setZorder(d->m_motionPathOwner->getZorder() - MotionPathZStep, -1, false);
            obj->setShowContent(true, false, false, true);
            if (IVdPage *page = obj->GetPage())
                page->setActiveObject(d->m_motionPathOwner);
            if (QGraphicsItem *item = d->m_motionPathOwner->GetGraphicsItemPtr())
                item->setSelected(true);
            if (d->m_framework)
                d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
            doAfterToolChanged(ToolCode::Select);
        }
    }
    d->m_drawingMotionPath = false;
    d->m_motionPathOwner = nullptr;
    if (d->m_pageIndex == 3)
        return;
    // The drawing panel gets the current object here once it exists.
    addObjectToLayerList(d->m_layerController, obj, 0, QString(), true);
    // One refresh for a batch of new objects, not one per object.
    auto *refresh = findChild<QTimer *>(QLatin1String(ObjectListRefreshTimer), Qt::FindDirectChildrenOnly);
    if (!refresh) {
        refresh = new QTimer(this);
        refresh->setObjectName(QLatin1String(ObjectListRefreshTimer));
        refresh->setSingleShot(true);
        refresh->setInterval(ObjectListRefreshMs);
        connect(refresh, &QTimer::timeout, this, [this] { updateObjectList(false, true); });
    }
    if (!refresh->isActive())
        refresh->start();

    const int tool = d->m_framework ? d->m_framework->getCurrentTool() : 0;
    if (tool == ToolCode::BezierPen && obj->GetType() == ObjectType::MathObject) {
        setCustomCursor(QStringLiteral("bezier_pen_normal"), 0);
        obj->doSelected(true, false);
        obj->setSubType(ObjectType::BezierPen);
        if (QGraphicsItem *item = obj->GetGraphicsItemPtr()) {
            if (auto *text = dynamic_cast<QGraphicsTextItem *>(item))
                text->setTextInteractionFlags(Qt::NoTextInteraction);
        }
        emit objectSelectionChanged(QStringLiteral("signset"));
        if (IVdPage *page = obj->GetPage()) {
            obj->setPos(QPointF(0, 0), false);
            obj->setSize(page->getPageRect().size(), false, true);
        }
    } else if (tool == ToolCode::Sign && obj->GetType() == ObjectType::MathObject) {
        obj->doSelected(true, false);
    } else if (tool == ToolCode::Text && obj->GetType() == ObjectType::Text) {
        if (IVdPage *page = GetCurrentPage())
            page->textToolStep();
        CObjectHelper::instance()->updateTextParam(obj);
        QByteArray empty;
        QDataStream stream(&empty, QIODevice::ReadOnly);
        obj->SetSpecialProperty(PropStartEditing, stream, false);
        if (CPadController *pad = CVDAppInstance::GetInstance()->getPadController())
            pad->exitTextInsertingMode();
    }
}

void CVDMainWindow::OnObjectRemoved(CVDRootObject *obj)
{
    // Raw pointers go whatever the page shows.
    forgetObject(obj);
    if (d->m_pageIndex == 3 || !obj)
        return;
    if (d->m_layerController)
        d->m_layerController->removeLayerItem(idOf(obj));
}

void CVDMainWindow::OnObjectListRemoved(QList<CVDRootObject *> &objs)
{
    for (CVDRootObject *obj : qAsConst(objs))
        forgetObject(obj);
    if (d->m_pageIndex == 3)
        return;
    if (d->m_layerController)
        d->m_layerController->removeLayer(objs);
}

QString CVDMainWindow::GetWord(const QString &id, const QString &def)
{
    return CVDTranslator::GetInstance()->getString(id, def);
}

void CVDMainWindow::StartEditObject(void *, CVDRootObject *obj)
{
    if (!obj)
        return;
    QByteArray empty;
    QDataStream stream(&empty, QIODevice::ReadOnly);
    obj->SetSpecialProperty(PropStartEditing, stream, false);
}

void CVDMainWindow::OnUpdateObjectList()
{
    if (d->m_objectListAutoRefresh)
        updateObjectList(false, true);
}

void CVDMainWindow::onPathDrawFinished(CVDRootObject *obj)
{
    if (!obj || (obj->GetType() == ObjectType::Image && obj->GetSubType() == SubtypeImageNoPath))
        return;
    if (obj->GetType() == ObjectType::MathObject) {
        if (CPageBgProp *fill = CVDAppSetting::GetInstance()->getBgProp()) {
            // The remembered fill is the shape's, not the page's.
            fill->setForPage(false);
            QByteArray bytes;
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            fill->save(stream);
            d->m_shapeAttribute.insert(QStringLiteral("fill_data"), bytes);
        }
        obj->setAllAttributes(d->m_shapeAttribute, false);
    }
    if (d->m_drawingMotionPath) {
        if (obj->GetType() == ObjectType::BrushStroke)
            obj->setOtherParams(QStringLiteral("drawLineForPath"), QStringLiteral("true"));
        return;
    }
    mergeDrawLineForPath(obj, 2);
}

void CVDMainWindow::onCursorChanged(void *, void *, const QVariantMap &cursor)
{
    setSelectionCursor(cursor.value(QStringLiteral("cursor_name")).toString());
}

void CVDMainWindow::OnObjectStateChanged(CBaseObject *obj, int code, const QString &)
{
    CVDRootObject *object = obj;
    switch (code) {
    case StateMoved:
        notifyPositionChanged(object);
        break;
    case StateStyle:
        emit updateOpacity();
        if (d->m_layerController && object)
            d->m_layerController->setLayerStyle(d->m_layerController->getIndexByObjId(idOf(object)), object);
        if (object && object->GetType() == ObjectType::EffectLayer)
            emit notifyEffectLayerParamChanged();
        // Opacity and style show on the page thumbnails as well; they repaint once a frame.
        if (IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr)
            emit notifyUpdatePageScene(document->getCurrentPageIndex());
        break;
    case StateHistogram:
        updateAttributeHistogram();
        break;
    case StateTreeChanged:
        updateObjectList(true, false);
        break;
    default:
        break;
    }
}

void CVDMainWindow::SetPageModeOne(void *, qintptr value)
{
    if (IVdPage *page = GetCurrentPage()) {
        page->setMode(0, true);
        page->setModeValue(value);
    }
}

void CVDMainWindow::SetPageModeTwo(void *, qintptr value)
{
    if (IVdPage *page = GetCurrentPage()) {
        page->setMode(1, true);
        page->setModeValue(value);
    }
}

void CVDMainWindow::SetPageModeThree(void *, qintptr value)
{
    if (IVdPage *page = GetCurrentPage()) {
        page->setMode(2, true);
        page->setModeValue(value);
    }
}

void CVDMainWindow::ClearPageModes()
{
    if (IVdPage *page = GetCurrentPage()) {
        for (int mode = 0; mode < 3; ++mode)
            page->setMode(mode, false);
        page->setModeValue(0);
    }
}

void CVDMainWindow::OnDocumentChanged(void *, int code, const QString &)
{
    if (code != DocumentPageShown || !d->m_framework)
        return;
    IDocument *document = d->m_framework->getCurrentDocument();
    if (document && document->getValue(QStringLiteral("OriginalThumbnail")).value<QImage>().isNull())
        createOriginalThumbnail();
}

void CVDMainWindow::GetGuidePositionText(int axis, double *pos, QString *text)
{
    if (CDrawPanel *panel = getDrawPanel())
        panel->getGuidePositionText(axis, pos, text);
}

void CVDMainWindow::onStrokeRecognize(void *, CVDRootObject *obj, int flag, const QVector<QPointF> &stroke)
{
    if (flag != 0 || !obj || !d->m_painterController || !d->m_framework)
        return;
    int kind = 0;
    QVector<QPointF> shape;
    double score = 0;
    if (d->m_framework->recognizeObject(obj->GetPage(), kind, shape, score, stroke))
        d->m_painterController->recognisedShape(QVariant::fromValue<void *>(obj->getDocument()), true, kind, shape,
                                             score, 0);
}

void CVDMainWindow::updatePageScene(const QString &objId)
{
    QString id = objId;
    if (id.isEmpty()) {
        CVDRootObject *selected = getSelectedObject();
        if (selected && selected->GetType() == ObjectType::Group)
            selected->doSelected(true, false);
        else if (selected && selected->GetType() == ObjectType::Image)
            emit updateOpacity();
        id = selected ? idOf(selected) : QStringLiteral("0");
    }
    if (d->m_layerController)
        d->m_layerController->updateLayerImages(id);
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    if (!document)
        return;
    CMultiPageController *pages = multiPageController();
    if (pages && pages->getMultiPageModel() && document->getPageCount() != pages->getMultiPageModel()->length())
        initPageRatioList();
    emit notifyUpdatePageScene(document->getCurrentPageIndex());
}
