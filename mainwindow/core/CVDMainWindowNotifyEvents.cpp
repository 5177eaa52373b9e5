// Named events of the engine and its objects (text editing, polygons, locks, cropping,
// the painter) and the text layer's name that follows its text.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CLayerController.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QDataStream>
#include <QGraphicsItem>
#include <QPolygon>
#include <QRegion>

namespace {

constexpr int PropPolygon = 5004;
constexpr int PropStartPainter = 1103;
constexpr int SubtextSelection = 0;
constexpr int SubtextEditing = 3;

// The polygon block of property 5004: its kind, its frame, the angle, a fixed value and
// the points relative to the frame's corner.
constexpr qint32 PolygonKind = 2;
constexpr qint32 PolygonFixed = 50;
constexpr int PolygonPenWidth = 5;
// A crop keeps the canvas scale.
constexpr double NoScale = 1.0;

void copyInto(QVariantMap &target, const QVariantMap &params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        target.insert(it.key(), it.value());
}

} // namespace

void CVDMainWindow::eventNotify(CVDRootObject *obj, const QString &name, const QVariantMap &params)
{
    if (!d->m_graphicsView)
        return;
    if (name == QLatin1String("generate_polygon")) {
        generatePolygon(params);
    } else if (name == QLatin1String("confirm_rotate") || name == QLatin1String("position_changed")) {
        notifyPositionChanged(obj);
    } else if (name == QLatin1String("ItemSelectedHasChanged")) {
        d->m_lastSelectedItem = obj;
    } else if (name == QLatin1String("mergerSelectedObjects")) {
        mergerSelectedObjects();
    } else if (name == QLatin1String("text_operation")) {
        const QString key = QStringLiteral("sub_operator");
        if (!params.contains(key))
            return;
        const int sub = params.value(key).toInt();
        if (sub == SubtextSelection) {
            copyInto(d->m_textAttribute, params);
            emit updateTextAttribute();
        } else if (sub == SubtextEditing) {
            const bool editing = params.value(QStringLiteral("editflag")).toBool();
            updateTextLayerName(obj, editing);
            d->m_shortcutEnabled = !editing;
            if (!editing && d->m_framework && d->m_framework->getCurrentTool() == ToolCode::Select) {
                setAction(SELECT);
                notifyCurrentToolChangedImpl(QStringLiteral("select_tool"));
                doSelect();
            }
        }
    } else if (name == QLatin1String("text_selection")) {
        copyInto(d->m_textAttribute, params);
        emit updateTextAttribute();
    } else if (name == QLatin1String("text_editfinish")) {
        updatePageScene(CLayerController::objectId(obj));
    } else if (name == QLatin1String("text_hover")) {
        if (params.value(QStringLiteral("hover")).toString() == QLatin1String("enter")) {
            d->m_savedCursorName = d->m_cursorName;
            d->m_savedCursorRotated = d->m_cursorAngle;
            setCustomCursor(params.value(QStringLiteral("horizontal")).toBool() ? QStringLiteral("text-horizontal-in")
                                                                                : QStringLiteral("text-vertical-in"),
                            0);
        } else {
            setCustomCursor(d->m_savedCursorName, d->m_savedCursorRotated);
        }
    } else if (name == QLatin1String("lockSelectedObjects")) {
        IVdPage *page = GetCurrentPage();
        if (!page)
            return;
        for (CVDRootObject *selected : page->getSelectedObjects()) {
            if (selected->GetType() == ObjectType::EducationObject || selected->GetType() == ObjectType::Unlockable)
                continue;
            if (d->m_layerController)
                d->m_layerController->setLayerLocked(
                    d->m_layerController->getIndexByObjId(CLayerController::objectId(selected)), true);
            selected->setLocked(true, false, false);
            selected->setEditable(false);
            if (QGraphicsItem *item = selected->GetGraphicsItemPtr())
                item->setSelected(true);
        }
    } else if (name == QLatin1String("selectionToImage")) {
        OnObjectCreated(obj);
        sortLayerRowsByZorder(d->m_layerController);
    } else if (name == QLatin1String("imageToSelection")) {
        OnObjectRemoved(obj);
        sortLayerRowsByZorder(d->m_layerController);
    } else if (name == QLatin1String("scribble_preview")) {
        updatePageScene(params.value(QStringLiteral("objId")).toString());
    } else if (name == QLatin1String("selection_info_changed")) {
        copyInto(d->m_selectionInfo, params);
        emit selectionInfoChanged();
    } else if (name == QLatin1String("exit_painter")) {
    } else if (name == QLatin1String("cloneBrush_Press_AltKey")) {
        showMessageDialog(translated("IDS_MSGBOX_WARN_TITLE", ""),
                          translated("IDS_DIALOG_CLONEBRUSH_MSG",
                             "Unable to use a clone brush because the region to be copied is not yet defined (hold "
                             "down Alt and click to define the point as the source)."),
                          QStringLiteral("warning"), true);
    } else if (name == QLatin1String("turn_off_magnetic_preview")) {
        emit notifyTurnOffMagneticPreview();
    } else {
        doActivateImageEditing(false);
        const auto value = [&params](const char *key) { return params.value(QString::fromLatin1(key)).toInt(); };
        if (name == QLatin1String("canvasCrop")) {
            doCutCanvasImpl(value("xOffset"), value("yOffset"), NoScale, NoScale, value("width"), value("height"));
            doSetCutterVisable(false);
        } else if (name == QLatin1String("undoCrop")) {
            doCutCanvasImpl(-value("xOffset"), -value("yOffset"), NoScale, NoScale, value("old_width"), value("old_height"));
        } else if (name == QLatin1String("updatePainterUI")) {
            startPainterOn(obj);
        }
    }
}

void CVDMainWindow::generatePolygon(const QVariantMap &params)
{
    IVdPage *page = GetCurrentPage();
    if (!page || !d->m_framework)
        return;
    const int count = qMax(0, params.value(QStringLiteral("pointcount")).toInt());
    QPolygon polygon;
    for (int i = 0; i < count; ++i)
        polygon.append(params.value(QString::number(i)).toPoint());
    const QRect bounds = QRegion(polygon, Qt::OddEvenFill).boundingRect();
    const QPointF topLeft = bounds.topLeft();
    const QSizeF size = bounds.size();

    CVDRootObject *obj = d->m_framework->createObject(ObjectType::MathObject, -1, true, page);
    if (!obj)
        return;
    obj->setMyPenColor(QColor(Qt::red), false);
    obj->setMyPenWidth(PolygonPenWidth, false);
    page->addObject(obj, topLeft, false, false);

    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out << PolygonKind << QPointF(0, 0) << QPointF(size.width(), size.height())
        << params.value(QStringLiteral("angle")).toDouble() << PolygonFixed << qint32(count);
    for (const QPoint &point : qAsConst(polygon))
        out << QPointF(point.x() - topLeft.x(), point.y() - topLeft.y());
    out << false;
    QDataStream in(block);
    obj->SetSpecialProperty(PropPolygon, in, false);
}

void CVDMainWindow::startPainterOn(CVDRootObject *obj)
{
    if (!obj || d->m_graphicsView->getPainterObject() || !d->m_framework)
        return;
    d->m_framework->setCurrentTool(d->m_eraseMode ? ToolCode::Eraser : ToolCode::Brush, false, nullptr);
    d->m_framework->setStringValue(QStringLiteral("painter_status"), QStringLiteral("on"));
    if (obj != getSelectedObject()) {
        if (IVdPage *page = GetCurrentPage())
            page->setActiveObject(obj);
    }
    d->m_graphicsView->setPainterObject(obj);
    QByteArray empty;
    QDataStream stream(&empty, QIODevice::ReadOnly);
    obj->SetSpecialProperty(PropStartPainter, stream, false);
    emit painterSelectedChanged(1);
    d->m_painterState = 1;
}

void CVDMainWindow::updateTextLayerName(CVDRootObject *obj, bool editing)
{
    if (editing || !obj || obj->GetType() != ObjectType::Text)
        return;
    const QVariantMap attributes = obj->getAllAttributes();
    const bool manual = obj->getOtherParams(QStringLiteral("TEXT_LAYERNAME_MANUALCHANGED_KEY")).toBool();
    if (!attributes.contains(QStringLiteral("text")) || manual)
        return;
    QString name = attributes.value(QStringLiteral("text")).toString();
    if (name.isEmpty())
        name = obj->getOtherParams(QStringLiteral("object_name")).toString();
    if (d->m_layerController)
        d->m_layerController->setLayerName(CLayerController::objectId(obj), name);
}
