// Tools family: rotation, mirror and flip, the size modes, position and size with undo,
// alignment, opacity, other parameters and conversion into one image; and the setting
// lists of education, dynamic and motion objects, filled from the object's setting JSON
// and changed one value at a time from the settings panels.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "ObjectEditing.h"

#include "CLayerController.h"
#include "CObjectHelper.h"
#include "CObjectManager.h"
#include "COtherParamCommand.h"
#include "CUndoRedo.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ShellImageUtil.h"

#include <QDataStream>
#include <QDebug>
#include <QGraphicsItem>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtMath>

#include <cmath>

using namespace ObjectEditing;

namespace {

// Changes the geometry, opacity and settings of the selected object and reports the result to the
// panels. Size modes and alignment work out a target rectangle and send it with the old one
// through applyObjectRect, while typed positions, opacity and other parameters are recorded as
// undo commands. Previews change the object directly, and only a confirm makes an undo step, from
// a start state kept in the window between calls. Setting lists are loaded from JSON, then changed
// one entry at a time, with the change sent to the object.
constexpr int GeometryAttribute = 2005;
constexpr qint32 ConfirmRotateCommand = 20;
constexpr int DefaultPageSide = 300;
constexpr int PercentMode = 3;
constexpr int DefaultScaleType = 1;
constexpr int GridColumns = 3;

// Size value codes of the percentage list, "500%" first.
const QList<int> PercentSteps = {500, 300, 200, 100, 80, 60, 50, 25, 15, 10};

// Codes count from 1 in list order: 500 gives 1 and 100 gives 4. A percentage outside the list,
// such as 70, gives -1.
int scaleValueCode(int percent)
{
    const int index = PercentSteps.indexOf(percent);
    return index < 0 ? -1 : index + 1;
}

} // namespace

// ---- Geometry notifications ----------------------------------------------------------------

void CVDMainWindow::notifyPositionChanged(CVDRootObject *object)
{
    if (!object)
        return;
    const QPointF pos = object->getPos();
    const QSizeF size = object->getSize();
    int mode = object->getScaleType();
    int code = object->getScaleValue();
    // Stored types are the scale mode plus one, hence 1 to 4. The fallback only goes into the
    // signal; the object keeps its own value.
    if (mode < 1 || mode > 4)
        mode = DefaultScaleType;
    if (code < 0)
        code = DefaultScaleValue;
    emit notifyUpdateScaleType(mode, code);
    // The casts drop fractions, so a position of 12.9 is reported as 12; refreshObjInfo keeps the
    // full values.
    emit objectPositionChanged(int(object->getRotate()), int(pos.x()), int(pos.y()), int(size.width()),
                               int(size.height()));
    if (d->m_graphicsView)
        d->m_graphicsView->updateInfoLabels(object, d->m_docDefaultMap);
}

void CVDMainWindow::refreshObjInfo(CVDRootObject *object)
{
    if (!object)
        return;
    const QPointF pos = object->getPos();
    const QSizeF size = object->getSize();
    d->m_objInfo.insert(QStringLiteral("PosX"), pos.x());
    d->m_objInfo.insert(QStringLiteral("PosY"), pos.y());
    d->m_objInfo.insert(QStringLiteral("width"), size.width());
    d->m_objInfo.insert(QStringLiteral("height"), size.height());
    d->m_objInfo.insert(QStringLiteral("angle"), object->getRotate());
    emit updateObjInfo();
}

QSize CVDMainWindow::getCurrentPageSize()
{
    // Without a document or page the result is 300 by 300, so the fitting and alignment code has a
    // size to divide by.
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    IVdPage *page = document ? GetCurrentPage() : nullptr;
    return page ? page->getPageSize().toSize() : QSize(DefaultPageSide, DefaultPageSide);
}

// The new rectangle comes before the old one in the arguments, but the stream holds the old one
// first. Both have the same type, so a swap would compile and reverse the move.
void CVDMainWindow::applyObjectRect(CVDRootObject *obj, const QRectF &newRect, const QRectF &oldRect)
{
    if (!obj)
        return;
    QByteArray data;
    {
        QDataStream out(&data, QIODevice::WriteOnly);
        // The reader has to take the values in this order, size before corner in each pair.
        out << oldRect.size() << oldRect.topLeft() << newRect.size() << newRect.topLeft();
    }
    QDataStream in(data);
    // The geometry step reports the move itself, on undo and redo too.
    obj->SetAttribute(GeometryAttribute, in, false);
}

// ---- Rotation, mirror and flip ----------------------------------------------------------------

bool CVDMainWindow::confirmRotate(CVDRootObject *obj, bool a, bool b)
{
    // Adding a full turn brings negative angles such as -90 into the positive range. The cast
    // drops fractions, so an angle between -1 and 1 counts as not turned and there is nothing to
    // confirm.
    if (!obj || obj->GetType() != ObjectType::Image || (int(obj->getRotate()) + FullTurn) % FullTurn == 0)
        return false;
    QByteArray block;
    {
        QDataStream out(&block, QIODevice::WriteOnly);
        // The command number is a qint32 to fix its width in the stream; the two names and the two
        // flags follow in this order.
        out << ConfirmRotateCommand << QStringLiteral("confirm_rotate") << QStringLiteral("confirm") << a << b;
    }
    obj->SetSpecialProperty(SpecialProperty::CommandBlock, block, true);
    notifyPositionChanged(obj);
    refreshObjInfo(obj);
    return true;
}

void CVDMainWindow::rotate(int degree)
{
    CVDRootObject *obj = getSelectedObject();
    if (!obj || (degree + FullTurn) % FullTurn == 0)
        return;
    // rotateObj takes a step relative to the present angle, which is why setRotate passes it a
    // difference.
    obj->rotateObj(degree, true);
    obj->updataHandlePosition();
    notifyPositionChanged(obj);
}

void CVDMainWindow::setRotate(int degree)
{
    CVDRootObject *obj = getSelectedObject();
    if (!obj)
        return;
    const double angle = obj->getRotate();
    // A difference below one degree is ignored. At 30.4, a request for 30 does nothing, while a
    // request for 45 passes on 14.6.
    if (std::abs(angle - degree) < 1)
        return;
    obj->rotateObj(degree - angle, true);
    notifyPositionChanged(obj);
}

// degree is the target angle, not a step: an object at 30 given 45 ends at 45.
void CVDMainWindow::setRotateRelative(int degree)
{
    CVDRootObject *obj = getSelectedObject();
    if (!obj)
        return;
    qDebug() << "old = " << obj->getRotate() << " ,new = " << degree;
    setRotate(degree);
}

void CVDMainWindow::doMergeRotationAttribute()
{
    if (CVDRootObject *obj = getSelectedObject())
        confirmRotate(obj, false, false);
}

void CVDMainWindow::mirror()
{
    CVDRootObject *obj = getSelectedObject();
    if (obj && d->m_framework)
        d->m_framework->mirrorObject(obj);
}

void CVDMainWindow::flip()
{
    CVDRootObject *obj = getSelectedObject();
    if (obj && d->m_framework)
        d->m_framework->flipObject(obj);
}

void CVDMainWindow::rotateImage(int)
{
    // No picture browser widget here that would turn.
}

// ---- Size modes, position and size ----------------------------------------------------------

int CVDMainWindow::scaleObjectType(int scaleMode, int value, CVDRootObject *pObj)
{
    // The mode plus one is returned even without an object. A percentage outside the list leaves
    // the stored value code as it was.
    if (pObj) {
        pObj->setScaleType(scaleMode + 1);
        if (scaleMode == PercentMode) {
            const int code = scaleValueCode(value);
            if (code > 0)
                pObj->setScaleValue(code);
        }
    }
    return scaleMode + 1;
}

void CVDMainWindow::scaleObject(int scaleMode, int value)
{
    scaleObject(getSelectedObject(), scaleMode, value);
}

void CVDMainWindow::scaleObject(CVDRootObject *pObj, int scaleMode, int value)
{
    if (!pObj)
        return;
    const bool imageKind = pObj->GetType() == ObjectType::Image || pObj->GetType() == ObjectType::AnimatedPortrait;
    // Mode 2 is open to every kind of object; the others need an image or an animated portrait,
    // because they start from the picture's own size.
    if (scaleMode != 2 && !imageKind)
        return;
    // Runs before size and position are read, so the old rectangle sent below is the one the
    // confirm left behind.
    if (scaleMode == 1 || scaleMode == 2)
        confirmRotate(pObj, false, false);
    const QSize oldSize = pObj->getSize().toSize();
    const QPoint oldPos = pObj->getPos().toPoint();
    // Modes 0 and 3 start from the picture's own size, not the present one, so choosing 50 percent
    // twice does not give 25.
    const QSize own = pObj->getImageSize();
    const QSize page = getCurrentPageSize();
    QSize size = oldSize;
    QPoint pos = oldPos;
    switch (scaleMode) {
    case 0:
        size = own;
        break;
    case 1: {
        // A picture without width or height has no aspect ratio to keep.
        if (own.width() <= 0 || own.height() <= 0 || page.height() <= 0)
            return;
        const double r = double(own.width()) / own.height();
        // A picture wider in proportion than the page is limited by the page width, otherwise by
        // its height. A 400 by 200 picture on a 300 by 300 page has r = 2, becomes 300 by 150 and
        // is centred at (0, 75).
        if (r > double(page.width()) / page.height())
            size = QSize(page.width(), int(page.width() / r));
        else
            size = QSize(int(page.height() * r), page.height());
        pos = QPoint((page.width() - size.width()) / 2, (page.height() - size.height()) / 2);
        break;
    }
    // Fills the whole page from its corner whatever the object's proportions, so KeepAspect is
    // sent 0 before the new size is applied.
    case 2: {
        QByteArray off;
        {
            QDataStream out(&off, QIODevice::WriteOnly);
            out << qint32(0);
        }
        pObj->SetSpecialProperty(SpecialProperty::KeepAspect, off, false);
        size = page;
        pos = QPoint(0, 0);
        break;
    }
    case PercentMode:
        if (value < 1)
            return;
        // The product is taken in 64 bits because width times percentage could overflow an int.
        // Fractions are dropped: 333 at 50 percent gives 166.
        size = QSize(int(qint64(own.width()) * value / 100), int(qint64(own.height()) * value / 100));
        break;
    default:
        return;
    }
    if (size == oldSize && pos == oldPos)
        return;
    // Stored before the rectangle is applied, since notifyPositionChanged reads the type and value
    // back from the object.
    scaleObjectType(scaleMode, value, pObj);
    applyObjectRect(pObj, QRectF(pos, size), QRectF(oldPos, oldSize));
}

void CVDMainWindow::setObjectPosition(int x, int y, int width, int height)
{
    CVDRootObject *obj = getSelectedObject();
    if (!obj || width < 1 || height < 1)
        return;
    // Rounded to whole units like the input, so a difference in fractions alone does not make an
    // undo step.
    const QRect old = QRectF(obj->getPos(), obj->getSize()).toRect();
    const QRect rect(x, y, width, height);
    if (rect == old)
        return;
    // The rectangle is not applied here; the command does that through setObjectRect. Opacity and
    // other parameters work the other way round and are already set when their command is pushed.
    auto *command = new COtherParamCommand(this, obj, COtherParamCommand::Position);
    {
        QDataStream redo(&command->redoRecord(), QIODevice::WriteOnly);
        redo << rect;
        QDataStream undo(&command->undoRecord(), QIODevice::WriteOnly);
        undo << old;
    }
    CUndoRedo::GetInstance()->push(command);
}

void CVDMainWindow::setObjectRect(CVDRootObject *object, const QRect &rect)
{
    if (!object)
        return;
    // Runs inside the position command: a resize begin/done pair here would record a
    // second step while the first one is being done or undone.
    object->setPos(rect.topLeft(), false);
    object->setSize(rect.size(), false, true);
    refreshObjInfo(object);
    if (d->m_graphicsView)
        d->m_graphicsView->updateInfoLabels(object, d->m_docDefaultMap);
}

QSize CVDMainWindow::getRotateObjSize()
{
    CVDRootObject *obj = getSelectedObject();
    return obj ? obj->getRotateObjPos().size().toSize() : QSize(0, 0);
}

// Gives the size of the upright box around a w by h rectangle turned by angle, and in offset the
// place of the rectangle's original top left corner inside that box. With y pointing down, 100 by
// 40 at 90 degrees gives a box of 40 by 100 and offset (40, 0); at 180 degrees the box is 100 by
// 40 and the offset (100, 40).
void CVDMainWindow::getRotatedBoundingSize(double angle, const QSizeF &size, double &width, double &height,
                                           QPointF &offset)
{
    constexpr int fullTurn = 360;
    constexpr int quarter = 90;
    const double w = size.width();
    const double h = size.height();
    width = w;
    height = h;
    offset = QPointF(0, 0);
    // Whole degrees serve to choose the quarter; the box size uses the exact angle. The added turn
    // handles negative angles down to -360, and 0.001 keeps a value like 89.9999 from being cut to
    // 89.
    const int a = int(angle + fullTurn + 0.001) % fullTurn;
    if (a == 0)
        return;
    const double s = std::abs(std::sin(qDegreesToRadians(angle)));
    const double c = std::abs(std::cos(qDegreesToRadians(angle)));
    width = h * s + w * c;
    height = w * s + h * c;
    // Up to 90 degrees the original corner stays on the top edge and moves right by h times the
    // sine.
    if (a <= quarter) {
        offset = QPointF(h * s, 0);
    } else if (a <= 2 * quarter) {
        const double t = qDegreesToRadians(double(a - quarter));
        offset = QPointF(w * std::abs(std::sin(t)) + h * std::abs(std::cos(t)), h * std::abs(std::sin(t)));
    } else if (a <= 3 * quarter) {
        const double t = qDegreesToRadians(double(a - 2 * quarter));
        offset = QPointF(w * std::abs(std::cos(t)), h * std::abs(std::cos(t)) + w * std::abs(std::sin(t)));
    } else {
        // In the last quarter the corner lies on the left edge and rises to the top as the turn
        // completes.
        const double t = qDegreesToRadians(double(a - 3 * quarter));
        offset = QPointF(0, w * std::abs(std::cos(t)));
    }
}

bool CVDMainWindow::getStretchMode()
{
    CVDRootObject *obj = getSelectedObject();
    return obj && obj->GetType() == ObjectType::Image && obj->getObjectData().stretch;
}

QVariantMap CVDMainWindow::getStretchParams()
{
    CVDRootObject *obj = getSelectedObject();
    return obj && obj->GetType() == ObjectType::Image ? obj->getOtherParams() : QVariantMap();
}

void CVDMainWindow::setStretchMode(bool transform)
{
    CVDRootObject *obj = getSelectedObject();
    if (!obj || obj->GetType() != ObjectType::Image)
        return;
    // getObjectData returns a reference, so this writes into the object itself.
    obj->getObjectData().stretch = transform;
    if (!transform)
        restoreObjectHandles(obj);
}

void CVDMainWindow::setStretchMode(bool stretch_transform, const QString &transform_tool)
{
    CVDRootObject *obj = getSelectedObject();
    if (!obj || obj->GetType() != ObjectType::Image)
        return;
    if (d->m_framework)
        d->m_framework->setStringValue(QStringLiteral("transform_tool"), transform_tool);
    // The tool name doubles as the deform mode. A name outside the four modes changes only the
    // rotation handle.
    if (stretch_transform)
        checkAndSetDeformHandles(obj, transform_tool);
    else
        restoreObjectHandles(obj);
    CObjectData &data = obj->getObjectData();
    data.stretch = true;
    data.transformTool = transform_tool;
    // FREE only fills an empty mode; one chosen earlier survives a change of tool.
    if (data.transformMode.isEmpty())
        data.transformMode = QStringLiteral("FREE");
}

double CVDMainWindow::getSelectedObjectScale()
{
    CVDRootObject *obj = getSelectedObject();
    if (!obj)
        return 1.0;
    const QSizeF size = obj->getSize();
    // The longer side counts, with 100 units as scale 1: an object of 250 by 80 gives 2.5.
    return qMax(size.width() / 100.0, size.height() / 100.0);
}

int CVDMainWindow::getSelectedObjectMatchValue()
{
    CVDRootObject *obj = getSelectedObject();
    if (!obj)
        return 100;
    const QSizeF size = obj->getSize();
    // A quarter of the shorter side, cut to a whole number: 400 by 200 gives 50.
    return qMin(int(size.width() * 0.25), int(size.height() * 0.25));
}

// ---- Alignment -------------------------------------------------------------------------------

void CVDMainWindow::alignMultiObjects(const QString &align)
{
    if (d->m_objectManager && d->m_lastSelectedItem)
        d->m_objectManager->alignObjects(d->m_lastSelectedItem, align);
}

// Modes 0 to 8 number a three by three grid row by row. Mode 5 is column 2, row 1, the right edge
// at middle height: on a 300 by 300 page a drawn frame of 100 by 60 goes to (200, 120).
void CVDMainWindow::alignObject(int aligneMode)
{
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    CVDRootObject *obj = document ? getSelectedObject() : nullptr;
    if (!obj || aligneMode < 0 || aligneMode >= GridColumns * GridColumns)
        return;
    // The frame as drawn, turned, mirrored and flipped as it is, goes to the grid cell; the
    // object's own corner moves by as much.
    const QRectF drawn = obj->getRotateObjPos();
    const QSize page = getCurrentPageSize();
    const int column = aligneMode % GridColumns;
    const int row = aligneMode / GridColumns;
    const QPointF target(column * (page.width() - drawn.width()) * 0.5, row * (page.height() - drawn.height()) * 0.5);
    const QPointF shift = target - drawn.topLeft();
    // Less than one unit off in both directions counts as aligned, so the document is not marked
    // as modified.
    if (std::abs(shift.x()) < 1 && std::abs(shift.y()) < 1)
        return;
    const QPointF pos = obj->getPos();
    const QSizeF size = obj->getSize();
    document->setModified(true);
    applyObjectRect(obj, QRectF(pos + shift, size), QRectF(pos, size));
}

void CVDMainWindow::setActiveAction(int actionIndex, CVDRootObject *pObj)
{
    // Without an explicit object this falls back to the root object, not to the selected one as
    // elsewhere.
    CVDRootObject *obj = pObj ? pObj : getRootObject();
    if (!obj)
        return;
    CVDRootObject *parent = obj->parentObject();
    // A part directly below an SVG object qualifies as well as the SVG object itself; a bezier
    // path qualifies only when it has no parent.
    const bool svgKind = obj->GetType() == ObjectType::SvgObject || (parent && parent->GetType() == ObjectType::SvgObject);
    const bool bezierPath = !parent && obj->GetType() == ObjectType::MathObject && obj->GetSubType() == ObjectType::BezierPen;
    if (!svgKind && !bezierPath)
        return;
    QByteArray data;
    {
        QDataStream out(&data, QIODevice::WriteOnly);
        out << qint32(actionIndex);
    }
    QDataStream in(data);
    obj->SetAttribute(0, in, true);
}

// ---- Opacity and other parameters ------------------------------------------------------------

void CVDMainWindow::setOpacity(int value, const QString &action)
{
    CVDRootObject *obj = getSelectedLayerObject();
    if (!obj)
        return;
    // The drag's first preview keeps the opacity it started from: the confirm makes one step of it.
    const QString objId = CLayerController::objectId(obj);
    // A new object id marks the start of an edit. From opacity 100, previews of 80 and 60 and a
    // confirm at 50 give one step from 100 to 50.
    if (d->m_opacityObjId != objId) {
        d->m_opacityBeforeEdit = obj->getOpacityEx();
        d->m_opacityObjId = objId;
    }
    if (action != QLatin1String("confirm")) {
        obj->setOpacityEx(value, false);
        return;
    }
    const int before = d->m_opacityBeforeEdit;
    // Forgetting the id makes the next edit of the same object take a fresh start value.
    d->m_opacityObjId.clear();
    obj->setOpacityEx(value, true);
    // Read back rather than taken from value, so the comparison and the redo record hold what the
    // object really reports.
    const int after = obj->getOpacityEx();
    if (after == before)
        return;
    auto *command = new COtherParamCommand(nullptr, obj, COtherParamCommand::Opacity);
    {
        QDataStream redo(&command->redoRecord(), QIODevice::WriteOnly);
        redo << qint32(after);
        QDataStream undo(&command->undoRecord(), QIODevice::WriteOnly);
        undo << qint32(before);
    }
    CUndoRedo::GetInstance()->push(command);
}

int CVDMainWindow::getOpacity()
{
    CVDRootObject *obj = getSelectedLayerObject();
    return obj ? obj->getOpacityEx() : 100;
}

QByteArray CVDMainWindow::objectParamBlock(const QVariantMap &params)
{
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    // A fixed stream version keeps the bytes independent of the Qt default; whoever reads the
    // block must use the same version.
    out.setVersion(QDataStream::Qt_5_15);
    out << params;
    return block;
}

void CVDMainWindow::setSelectObjParam(CVDRootObject *object, const QVariantMap &params)
{
    if (!d->m_graphicsView || !object)
        return;
    const QByteArray block = objectParamBlock(params);
    const QString type = params.value(QStringLiteral("type")).toString();
    const int size = params.value(QStringLiteral("size")).toInt();
    if (type == QLatin1String("liquefy") && size > 0) {
        d->m_cursorName = QStringLiteral("liquefy") + QString::number(size);
        // The circle is twice the size, scaled by the view zoom: size 20 at zoom 1.5 gives 60
        // pixels. A strong zoom out can bring it to 0, and then the cursor stays as it is.
        const int side = int(size * 2 * (d->m_framework ? d->m_framework->getViewZoom() : 1.0f));
        if (side > 0)
            d->m_graphicsView->viewport()->setCursor(QCursor(createCircleCursorPixmap(side)));
    }
    // The pen cursors of the erase and graffito records come with the tool cursors.
    if (params.value(QStringLiteral("action")).toString() == QLatin1String("move"))
        setCustomCursor(QStringLiteral("moveshape"), 0);
    object->SetSpecialProperty(SpecialProperty::ParamBlock, block, false);
}

void CVDMainWindow::setOtherParam(const QVariantMap &params, bool)
{
    CVDRootObject *obj = getSelectedObject();
    if (!obj || !params.contains(QStringLiteral("action")))
        return;
    const QString action = params.value(QStringLiteral("action")).toString();
    qDebug() << "action = " << action;
    const QString objId = CLayerController::objectId(obj);
    if (action == QLatin1String("startview")) {
        // The snapshot has to be taken before setOtherParams below changes the object, because a
        // later confirm uses it as the undo state.
        d->m_otherParams = obj->getOtherParams();
        d->m_otherParamsObjId = objId;
        emit updateShadowAttribute();
    }
    if (action != QLatin1String("confirm")) {
        obj->setOtherParams(params, false);
    } else {
        // A snapshot of another object is no undo state for this one.
        if (d->m_otherParamsObjId != objId) {
            d->m_otherParams = obj->getOtherParams();
            d->m_otherParamsObjId = objId;
        }
        // Takes the new parameters together with the snapshot, so previews in between leave no
        // steps of their own.
        auto *command = new COtherParamCommand(obj, params, d->m_otherParams);
        obj->setOtherParams(params, false);
        CUndoRedo::GetInstance()->push(command);
    }
    setShadowAttribute(params);
}

// ---- Conversion into one image ---------------------------------------------------------------

void CVDMainWindow::doMenuproConvertToImage(bool bAutoSelect)
{
    IVdPage *page = GetCurrentPage();
    CVDRootObject *obj = getSelectedObject();
    if (!page || !obj)
        return;
    // A group without direct members has nothing to draw.
    if (obj->GetType() == ObjectType::Group && obj->getChildObjects(DirectMembers).isEmpty())
        return;
    // Open text editing is ended before the object is converted.
    if (obj->GetType() == ObjectType::Text)
        CObjectHelper::instance()->stopTextEditing(obj);
    if (obj->GetType() == ObjectType::Image)
        return;
    QList<QGraphicsItem *> include;
    QList<QGraphicsItem *> exclude;
    page->getRenderLists(include, exclude);
    const QList<CVDRootObject *> selected = page->getSelectedObjects();
    // With bAutoSelect the new image is selected and entered in the layer list here; a failed
    // conversion returns null and changes neither. Otherwise mergeObjects does the work and also
    // gets the list of excluded items.
    if (bAutoSelect) {
        if (CVDRootObject *image = page->convertToImageObject(selected, nullptr, true)) {
            if (QGraphicsItem *item = image->GetGraphicsItemPtr())
                item->setSelected(true);
            addObjectToLayerList(d->m_layerController, image, 0, QString(), true);
        }
        return;
    }
    page->mergeObjects(selected, exclude, nullptr, false, nullptr, true);
}

// ---- Tool-mode helpers -----------------------------------------------------------------------

void CVDMainWindow::loadVariantSettingList(const QString &json, QVariantList &out)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    // On invalid JSON or a missing "settings" key, out keeps its old content; an empty "settings"
    // array does clear it.
    if (error.error != QJsonParseError::NoError || !document.object().contains(QStringLiteral("settings")))
        return;
    out.clear();
    const QJsonArray settings = document.object().value(QStringLiteral("settings")).toArray();
    for (const QJsonValue &setting : settings)
        out.append(setting.toObject().toVariantMap());
}

void CVDMainWindow::applySettingValue(CVDRootObject *object, const QString &id, const QString &value,
                                      QVariantList &list)
{
    const QString idKey = QStringLiteral("id");
    const QString valueKey = QStringLiteral("value");
    for (int i = 0; i < list.size(); ++i) {
        // toMap gives a copy, so the changed entry has to be written back into the list below.
        QVariantMap entry = list.at(i).toMap();
        if (!entry.contains(idKey) || entry.value(idKey) != QVariant(id))
            continue;
        const bool changed = entry.contains(valueKey) && entry.value(valueKey).toString() != value;
        // An unchanged value is skipped unless the entry is a command, which is sent each time. An
        // entry without a value counts as unchanged.
        if (!changed && entry.value(QStringLiteral("control")).toString() != QLatin1String("command"))
            continue;
        entry.insert(valueKey, value);
        list[i] = entry;
        // Only the one setting is sent, wrapped in a "settings" array like the one
        // loadVariantSettingList reads.
        const QJsonObject setting{{idKey, id}, {valueKey, value}};
        const QJsonObject change{{QStringLiteral("settings"), QJsonArray{setting}}};
        object->SetSettingJson(QString::fromUtf8(QJsonDocument(change).toJson(QJsonDocument::Compact)), false, true);
        return;
    }
}

void CVDMainWindow::setEduObjValue(const QString &strEduObjId, const QString &strEduObjValue, const QString &strTag)
{
    CVDRootObject *object = getSelectedObject();
    if (!object)
        return;
    // The tag selects the list together with its change signal, so the rest of the method is
    // shared. Tags are compared exactly as spelled here, and an unknown one ends the call.
    QVariantList *list = nullptr;
    void (CVDMainWindow::*changed)() = nullptr;
    if (strTag == QLatin1String("eduobj")) {
        list = &d->m_eduObjSettingList;
        changed = &CVDMainWindow::eduObjSettingListChanged;
    } else if (strTag == QLatin1String("dynmaicobj")) {
        list = &d->m_dynamicSettingList;
        changed = &CVDMainWindow::dynamicSettingListChanged;
    } else if (strTag == QLatin1String("motionobj")) {
        list = &d->m_motionSettingList;
        changed = &CVDMainWindow::motionSettingListChanged;
    } else {
        return;
    }
    // Starting playback while the motion type is 0 only raises a hint; the value is still applied
    // below. Text that is not a number also reads as 0.
    if (strTag == QLatin1String("motionobj") && strEduObjId == QLatin1String("idMotionPlay")
        && strEduObjValue == QLatin1String("true")) {
        for (const QVariant &item : qAsConst(*list)) {
            const QVariantMap entry = item.toMap();
            if (entry.value(QStringLiteral("id")).toString() == QLatin1String("idMotionType")
                && entry.contains(QStringLiteral("value"))) {
                if (entry.value(QStringLiteral("value")).toInt() == 0)
                    emit motionPanelToast(translated("IDS_MOTIONATTRIBUTE_SET_MOTION_TYPE", "set motion type first"));
                break;
            }
        }
    }
    const QVariantList before = *list;
    applySettingValue(object, strEduObjId, strEduObjValue, *list);
    // Compares whole lists, so a command sent again with the same value reaches the object without
    // a change signal.
    if (*list != before)
        emit (this->*changed)();
}
