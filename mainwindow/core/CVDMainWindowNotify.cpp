// What the engine reports through IFrameworkNotify: selections, objects created and
// removed, typed events, page modes and the page scene refresh.
#include "CVDMainWindow.h"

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

namespace {

// Engine tool codes.

// Object types and subtypes of the factory.
constexpr int SubtypeImageNoPath = 200;

// Special property code of the engine.
constexpr int PropStartEditing = 101;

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

void CVDMainWindow::onUndoRedoApplied(UndoStep::Kind step, UndoId::Code code)
{
    emit undoredoStatusChanged(m_framework && m_framework->canUndo(), m_framework && m_framework->canRedo());
    notifyAISchedulerUndoChanged(step);
    if (code == UndoId::PageBackground)
        emit pageBgUndoredoChanged();
    updatePageScene(QString());
    if (code == UndoId::AddRemove || code == UndoId::Grouping || code == UndoId::Restacking || code == UndoId::Pixels)
        updateObjectList(false, true);
}

void CVDMainWindow::onPageSwitched()
{
    IDocument *document = m_framework ? m_framework->getCurrentDocument() : nullptr;
    // An open makes its document current before the document has a view: the view in
    // front is still the leaving document's and keeps its page, zoom and tool.
    if (document && m_graphicsView && m_graphicsView->getDocument() && m_graphicsView->getDocument() != document) {
        if (!m_graphicsView->hasSavedStatus())
            m_graphicsView->saveViewStatus(m_curAction);
        return;
    }
    // Setting the index again is reported back with the same event.
    if (document && !m_pageSwitchReporting) {
        m_pageSwitchReporting = true;
        setCurrentPageIndex(document->getCurrentPageIndex());
        m_pageSwitchReporting = false;
    }
    updateSceneZoom();
}

void CVDMainWindow::onPageListChanged()
{
    onPageSwitched();
}

void CVDMainWindow::onDocumentResized()
{
    if (m_framework && m_framework->getCurrentDocument())
        UpdateViewMatrix();
    if (!m_keepZoomWhileSizing)
        updateSceneZoom();
}

void CVDMainWindow::onFileModifiedChanged(bool modified)
{
    setFileModified(modified);
}

void CVDMainWindow::onObjectFlagChanged(CVDRootObject *obj, ObjectFlag::Kind flag)
{
    if (!obj || !m_layerController)
        return;
    if (flag == ObjectFlag::Locked)
        m_layerController->setLayerLocked(m_layerController->getIndexByObjId(idOf(obj)), obj->isLocked());
    else
        m_layerController->setLayerShow(idOf(obj), obj->isShowContent());
}

bool CVDMainWindow::onPainterLayerRequested()
{
    return createPainterObject(true);
}

void CVDMainWindow::onBezierCursorChanged(int cursor)
{
    if (cursor >= 0 && cursor < BezierCursorCount)
        setCustomCursor(QString::fromLatin1(BezierCursors[cursor]), 0);
}

void CVDMainWindow::onImageProgress(int percent)
{
    emit imageRecChanged(percent);
}

void CVDMainWindow::onFocusBlurSizes(int outerWidth, int outerHeight, int innerWidth, int innerHeight, int imageWidth)
{
    emit updateFocusBlurParas(outerWidth, outerHeight, innerWidth, innerHeight, imageWidth);
}

void CVDMainWindow::onFocusBlurOffset(float x, float y)
{
    emit updateFocusBlurOffsetXY(x, y);
}

void CVDMainWindow::onGmicBlurCentreMoved(double x, double y)
{
    emit gmicBlurUpdate(x, y);
}

void CVDMainWindow::onGmicCircleMoved(double centreX, double centreY, double radiusX, double radiusY)
{
    emit gmicCircleUpdate(centreX, centreY, radiusX, radiusY);
}

void CVDMainWindow::onSoundPlayStateChanged(CVDRootObject *sound, bool)
{
    // The sound panel shows the selected sound's state; others keep theirs in the object.
    if (sound && sound == getSelectedObject())
        loadSelectedSound(sound);
}

void CVDMainWindow::NotifySelectionChanged(QList<CVDRootObject *> &objs)
{
    dropTextSnapshot();
    IVdPage *page = GetCurrentPage();
    if (m_focusBlurOpen || !m_framework || !page)
        return;
    const QList<CVDRootObject *> pageSelection = page->getSelectedObjects();
    if (pageSelection.size() == 1 && m_layerSelectionSync)
        m_mainObjId = idOf(pageSelection.first());

    const int tool = m_framework->getCurrentTool();
    CVDRootObject *selected = getSelectedObject();
    m_isSignOrBezierpen = false;
    if ((tool == ToolCode::Sign || tool == ToolCode::BezierPen) && selected && selected->GetType() == ObjectType::MathObject) {
        if (selected->GetSubType() == ObjectType::BezierPen) {
            if (tool == ToolCode::BezierPen)
                m_isSignOrBezierpen = true;
        } else if (tool == ToolCode::BezierPen) {
            setCustomCursor(QStringLiteral("bezier_pen_create"), 0);
        } else {
            m_isSignOrBezierpen = true;
        }
    }

    emit toolOrObjectChanged();
    m_currentObject = objs.isEmpty() ? nullptr : objs.first();
    // The rulers shade the selected object's extent.
    if (CDrawPanel *panel = getDrawPanel())
        panel->setCurrentObject(m_currentObject);
    if (m_currentObject) {
        int scaleType = m_currentObject->getScaleType();
        if (scaleType < ScaleTypeFirst || scaleType > ScaleTypeLast)
            scaleType = ScaleTypeFirst;
        int scaleValue = m_currentObject->getScaleValue();
        if (scaleValue < 0)
            scaleValue = ScaleValueNegative;
        emit notifyUpdateScaleType(scaleType, scaleValue);
        emit objectNormalStateChanged();
    }
    if (m_currentObject && m_currentObject->GetSubType() != ObjectType::BezierPen && m_curAction == BEZIER_PEN
        && tool == ToolCode::BezierPen)
        return;

    const bool selectionRegion = hasSelectionRegion();
    if (page->isBusy()) {
        m_selectionSuppressed = true;
        return;
    }
    if (m_selectionSuppressed && objs.isEmpty()) {
        m_selectionSuppressed = false;
        return;
    }
    m_selectionSuppressed = false;
    m_selectObjCount = objs.size();
    emit selectionCountChanged(m_selectObjCount);

    if (objs.isEmpty()) {
        if (m_switchingTool)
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
    IVdPage *page = m_framework ? GetCurrentPage() : nullptr;
    QList<CVDRootObject *> selection = page ? page->getSelectedObjects() : QList<CVDRootObject *>();
    if (selection.isEmpty())
        emit objectSelectionChanged(QString());
    else
        NotifySelectionChanged(selection);
}

void CVDMainWindow::announceEmptySelection()
{
    const auto clearLayerSelection = [this] {
        if (m_layerController)
            m_layerController->setLayerSelectByObjId(QString());
    };
    switch (m_curAction) {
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
        m_framework->setCurrentTool(ToolCode::Selection, true, nullptr);
        emit objectSelectionChanged(QStringLiteral("selection"));
        return;
    default:
        break;
    }
    const int tool = m_framework->getCurrentTool();
    if (m_curAction == NEWGRAFFITI || tool == ToolCode::Brush || tool == ToolCode::Eraser) {
        clearLayerSelection();
        emit objectSelectionChanged(QStringLiteral("clicknull"));
        return;
    }
    switch (m_curAction) {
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
    if (m_loupeMode != 0 || m_curAction == ERASEBRUSH)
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
    m_objectMap.insert(idOf(first), first);
    if (first->GetType() == ObjectType::Group && !first->isLocked()) {
        if (objs.size() == 1)
            updateGroupRightAdjust();
        else
            emit notifyUpdateAdjustOrder(false, false, false, false);
    }
    if (m_layerSelectionSync) {
        if (first->GetType() == ObjectType::Text || first->GetType() == ObjectType::ArtText) {
            m_aiMagicPenObject = nullptr;
            closeAiMagicPenV2IfNeeded();
        }
        setObjLayerListCurrent(first);
        if (m_layerController) {
            for (int i = 1; i < objs.size(); ++i)
                m_layerController->setLayerSelected(m_layerController->getIndexByObjId(idOf(objs.at(i))), true);
        }
    }
    if (!first->isShowContent()) {
        emit objectSelectionChanged(QStringLiteral("adjustcanvas"));
        return false;
    }
    const auto announce = [this](const char *key) { emit objectSelectionChanged(QString::fromLatin1(key)); };
    const auto closeIfHosted = [this](const QString &qmlName) {
        if (!m_dialogMap.contains(qmlName))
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
            m_framework->setCurrentTool(ToolCode::Selection, true, nullptr);
            announce("selection");
            emit notifyObjectSelected(true);
        } else if (m_curAction == NEWGRAFFITI) {
        } else if (m_curAction == SHAPE) {
            doSelectObject();
            setAction(SELECT);
            notifyCurrentToolChangedImpl(QStringLiteral("select_tool"));
            announce("image");
        } else if (m_curAction == TEXT || m_curAction == MOVE || m_curAction == BEZIER_PEN || tool == ToolCode::Selection) {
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
            m_phantomAttribute = selected->getAllAttributes();
            emit updatePhantomAttribute();
        }
        announce("phantom");
        break;
    case ObjectType::SvgObject:
        if (first->GetSubType() == ObjectType::Region) {
            announce("region_by_magic_pen");
        } else if (first->GetSubType() == ObjectType::Shape) {
            m_aiMagicPenObject = nullptr;
            if (m_curAction != AIMAGICPEN)
                closeAiMagicPenV2IfNeeded();
            IShapeToolController *shapeTool = m_framework->getShapeToolController();
            if (!shapeTool)
                break;
            if (m_curAction == AIMAGICPEN) {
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

void CVDMainWindow::UpdateObjectMovable(IVdPage *, CVDRootObject *obj)
{
    if (!obj)
        return;
    QVariantMap params = obj->getOtherParams();
    const QString key = QStringLiteral("movable");
    params.insert(key, params.contains(key) ? !params.value(key).toBool() : false);
    obj->setOtherParams(params, false);
}

void CVDMainWindow::SetObjectZOrder(IVdPage *, CVDRootObject *obj, int where)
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
    if (m_layerController)
        m_layerController->setLayerSelected(m_layerController->getIndexByObjId(idOf(obj)), true);
}

QGraphicsView *CVDMainWindow::GetView()
{
    return m_graphicsView;
}

void CVDMainWindow::OnObjectCreated(CVDRootObject *obj)
{
    if (!obj)
        return;
    if (m_drawingMotionPath && m_motionPathOwner) {
        if (obj->motionCanBePath()) {
            if (m_motionItemModel)
                m_motionItemModel->append(QVariantMap{{QStringLiteral("used"), true},
                                                      {QStringLiteral("guid"), obj->getObjectGUID()},
                                                      {QStringLiteral("duration"), MotionPathDurationMs}});
            obj->setZorder(m_motionPathOwner->getZorder() - MotionPathZStep, -1, false);
            obj->setShowContent(true, false, false, true);
            if (IVdPage *page = obj->GetPage())
                page->setActiveObject(m_motionPathOwner);
            if (QGraphicsItem *item = m_motionPathOwner->GetGraphicsItemPtr())
                item->setSelected(true);
            if (m_framework)
                m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
            doAfterToolChanged(ToolCode::Select);
        }
    }
    m_drawingMotionPath = false;
    m_motionPathOwner = nullptr;
    if (m_pageIndex == 3)
        return;
    // The drawing panel gets the current object here once it exists.
    addObjectToLayerList(m_layerController, obj, 0, QString(), true);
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

    const int tool = m_framework ? m_framework->getCurrentTool() : 0;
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
    if (m_pageIndex == 3 || !obj)
        return;
    if (m_layerController)
        m_layerController->removeLayerItem(idOf(obj));
}

void CVDMainWindow::OnObjectListRemoved(QList<CVDRootObject *> &objs)
{
    for (CVDRootObject *obj : qAsConst(objs))
        forgetObject(obj);
    if (m_pageIndex == 3)
        return;
    if (m_layerController)
        m_layerController->removeLayer(objs);
}

QString CVDMainWindow::GetWord(const QString &id, const QString &def)
{
    return CVDTranslator::GetInstance()->getString(id, def);
}

void CVDMainWindow::StartEditObject(IVdPage *, CVDRootObject *obj)
{
    if (!obj)
        return;
    QByteArray empty;
    QDataStream stream(&empty, QIODevice::ReadOnly);
    obj->SetSpecialProperty(PropStartEditing, stream, false);
}

void CVDMainWindow::OnUpdateObjectList()
{
    if (m_objectListAutoRefresh)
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
            m_shapeAttribute.insert(QStringLiteral("fill_data"), bytes);
        }
        obj->setAllAttributes(m_shapeAttribute, false);
    }
    if (m_drawingMotionPath) {
        if (obj->GetType() == ObjectType::BrushStroke)
            obj->setOtherParams(QStringLiteral("drawLineForPath"), QStringLiteral("true"));
        return;
    }
    mergeDrawLineForPath(obj, 2);
}

void CVDMainWindow::onCursorChanged(IVdPage *, const QVariantMap &cursor)
{
    setSelectionCursor(cursor.value(QStringLiteral("cursor_name")).toString());
}

void CVDMainWindow::OnObjectStateChanged(CBaseObject *obj, ObjectState::Code code, const QString &)
{
    CVDRootObject *object = obj;
    switch (code) {
    case ObjectState::Moved:
        notifyPositionChanged(object);
        break;
    case ObjectState::Style:
        emit updateOpacity();
        if (m_layerController && object)
            m_layerController->setLayerStyle(m_layerController->getIndexByObjId(idOf(object)), object);
        if (object && object->GetType() == ObjectType::EffectLayer)
            emit notifyEffectLayerParamChanged();
        // Opacity and style show on the page thumbnails as well; they repaint once a frame.
        if (IDocument *document = m_framework ? m_framework->getCurrentDocument() : nullptr)
            emit notifyUpdatePageScene(document->getCurrentPageIndex());
        break;
    case ObjectState::Pixels:
        updateAttributeHistogram();
        break;
    case ObjectState::TreeChanged:
        updateObjectList(true, false);
        break;
    default:
        break;
    }
}

void CVDMainWindow::SetPageModeOne(IVdPage *, qintptr value)
{
    if (IVdPage *page = GetCurrentPage()) {
        page->setMode(0, true);
        page->setModeValue(value);
    }
}

void CVDMainWindow::SetPageModeTwo(IVdPage *, qintptr value)
{
    if (IVdPage *page = GetCurrentPage()) {
        page->setMode(1, true);
        page->setModeValue(value);
    }
}

void CVDMainWindow::SetPageModeThree(IVdPage *, qintptr value)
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

void CVDMainWindow::OnDocumentChanged(IDocument *, DocumentChange::Code code, const QString &)
{
    if (code != DocumentChange::PageShown || !m_framework)
        return;
    IDocument *document = m_framework->getCurrentDocument();
    if (document && document->getValue(QStringLiteral("OriginalThumbnail")).value<QImage>().isNull())
        createOriginalThumbnail();
}

void CVDMainWindow::GetGuidePositionText(int axis, double *pos, QString *text)
{
    if (CDrawPanel *panel = getDrawPanel())
        panel->getGuidePositionText(axis, pos, text);
}

void CVDMainWindow::onStrokeRecognize(IVdPage *, CVDRootObject *obj, int flag, const QVector<QPointF> &stroke)
{
    if (flag != 0 || !obj || !m_painterController || !m_framework)
        return;
    int kind = 0;
    QVector<QPointF> shape;
    double score = 0;
    if (m_framework->recognizeObject(obj->GetPage(), kind, shape, score, stroke))
        m_painterController->recognisedShape(QVariant::fromValue<void *>(obj->getDocument()), true, kind, shape,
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
    if (m_layerController)
        m_layerController->updateLayerImages(id);
    IDocument *document = m_framework ? m_framework->getCurrentDocument() : nullptr;
    if (!document)
        return;
    CMultiPageController *pages = multiPageController();
    if (pages && pages->getMultiPageModel() && document->getPageCount() != pages->getMultiPageModel()->length())
        initPageRatioList();
    emit notifyUpdatePageScene(document->getCurrentPageIndex());
}
