/*
 * Fills the editing page's background and paints two ruler strips over it, while the mouse
 * handlers turn a drag out of a strip into a guide line. Both strips share one callback that ends
 * in paintRulers, so a change of unit, cursor, current object or size only has to reach
 * refreshStrips. The settings hold the ruler unit, and m_unit is a copy taken by readUnit. A drag
 * lives in the pressed, armed and guide fields: a press arms a direction, the first move past the
 * strip has the host create the guide, and the release resets them.
 */
#include "CDrawPanel.h"
#include "CRulerStrip.h"
#include "PanelNames.h"
#include "PanelItemHost.h"

#include "CBaseObject.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IPanelHost.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSGSimpleRectNode>
#include <QScrollBar>

#include <cmath>

namespace {

const QString PixelUnit = QStringLiteral("px");
// The order is the corner's cycle. It is also the list of accepted units: readUnit treats a
// setting missing here as pixels.
const QStringList UnitCycle{PixelUnit, QStringLiteral("mm"), QStringLiteral("cm"), QStringLiteral("inch"),
                            QStringLiteral("point")};
constexpr int MinimumDpi = 30;
constexpr double PointsPerInch = 72.0;
constexpr int DefaultStrip = 24;
// Labelled ticks stand at least this far apart on screen; four small ticks between them.
constexpr double MinimumLabelGap = 60.0;
constexpr int SubTicks = 5;
const QColor StripColour(60, 60, 60);
const QColor TickColour(170, 170, 170);
const QColor CursorColour(2, 151, 215);
const QColor ExtentColour(2, 151, 215, 70);

// Both pointers refer to string literals, so copies carry no ownership.
struct UnitLabel {
    int decimals;
    const char *id;
    const char *fallback;
};

// Direction 2 asks for whole pixels where the other directions get one decimal.
UnitLabel labelFor(const QString &unit, int direction)
{
    if (unit == QLatin1String("px"))
        return {direction == 2 ? 0 : 1, "IDS_LABEL_PIXEL", "px"};
    if (unit == QLatin1String("mm"))
        return {1, "IDS_LABEL_MILLIMETER", "mm"};
    if (unit == QLatin1String("cm"))
        return {2, "IDS_LABEL_CENTIMETER", "cm"};
    if (unit == QLatin1String("inch"))
        return {3, "IDS_LABEL_INCH", "inch"};
    if (unit == QLatin1String("point"))
        return {1, "IDS_CHEMICAL_FORMULA_DOT", "point"};
    // An empty m_unit ends here, so the pixel scale gets no decimals, unlike an explicit "px" with
    // direction 0.
    return {0, "IDS_LABEL_PIXEL", "px"};
}

// A step of 1, 2 or 5 times a power of ten, the smallest one at least `minimum`.
double niceStep(double minimum)
{
    // The power of ten at or below the minimum. For 120 it is 100, and the factors try 100, then
    // 200, which is returned; for 0.3 it is 0.1 and the result is 0.5. The minimum must be above
    // zero to have a logarithm.
    const double power = std::pow(10.0, std::floor(std::log10(minimum)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= minimum)
            return factor * power;
    }
    return 10.0 * power;
}

} // namespace

CDrawPanel::CDrawPanel(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Without this flag Qt Quick does not call updatePaintNode and the background stays undrawn.
    setFlag(ItemHasContents);
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const QVariantMap area = setting->workArea();
    // The product is cut to whole pixels: an offset of 24 at a ratio of 1.3 gives 31.
    m_rulerWidth = int(area.value(QStringLiteral("x_offset"), DefaultStrip).toInt() * setting->getObjectWidthRatio());
    m_rulerHeight =
        int(area.value(QStringLiteral("y_offset"), DefaultStrip).toInt() * setting->getObjectHeightRatio());
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(false);
    readUnit();
    // The callback captures this panel, so the strips must not outlive it.
    const CRulerStrip::Painter paintRulers = [this](QPainter *painter) { this->paintRulers(painter); };
    // The top strip takes the corner; the left one starts below it.
    m_topStrip = new CRulerStrip(paintRulers, m_background, this);
    m_leftStrip = new CRulerStrip(paintRulers, m_background, this);
    m_leftStrip->setY(m_rulerHeight);
    // Has to follow the creation of both strips, because refreshStrips works on them straight
    // away.
    refreshStrips();
}

void CDrawPanel::invalidate()
{
    update();
    refreshStrips();
}

void CDrawPanel::setCurrentObject(CVDRootObject *object)
{
    CBaseObject *current = CBaseObject::fromRoot(object);
    if (m_currentObject == current)
        return;
    m_currentObject = current;
    refreshStrips();
}

void CDrawPanel::updateCursorPos(const QPoint *globalPos)
{
    if (globalPos) {
        // In the panel's coordinates from here on. A negative x or y, left of or above the panel,
        // makes paintRulers leave out the marker.
        m_cursor = mapFromGlobal(QPointF(*globalPos));
        // Only the strips show the cursor.
        refreshStrips();
        return;
    }
    invalidate();
}

QString CDrawPanel::nextRulerUnit(const QString &unit)
{
    const int index = UnitCycle.indexOf(unit);
    // The modulo takes "point", the last entry, back to "px": (4 + 1) % 5 is 0.
    return index < 0 ? PixelUnit : UnitCycle.at((index + 1) % UnitCycle.size());
}

double CDrawPanel::pixelsPerUnit(const QString &unit, int dpi)
{
    // Small positive values are raised, so 20 counts as 30. At 144 dpi a point is 144 / 72 = 2
    // pixels.
    const double d = dpi <= 0 ? DefaultDpi : qMax(dpi, MinimumDpi);
    if (unit == QLatin1String("mm"))
        return d / MillimetresPerInch;
    if (unit == QLatin1String("cm"))
        return d / CentimetresPerInch;
    if (unit == QLatin1String("point"))
        return d / PointsPerInch;
    if (unit == QLatin1String("inch"))
        return d;
    // Pixels, an empty unit and unknown texts all count one to one.
    return 1.0;
}

void CDrawPanel::readUnit()
{
    const QString unit = CVDAppSetting::GetInstance()->getRulerUnit();
    m_unit = UnitCycle.contains(unit) && unit != PixelUnit ? unit : QString();
}

int CDrawPanel::documentDpi() const
{
    IFramework *framework = GetFramework();
    IDocument *document = framework ? framework->getCurrentDocument() : nullptr;
    return document ? document->getDpi() : DefaultDpi;
}

// *position is both input and output: with Shift held it is overwritten with a rounded place, so
// the caller has to read it back. Direction 0 measures from m_zeroY, as a horizontal guide is
// placed by its y, and other directions from m_zeroX.
void CDrawPanel::getGuidePositionText(int direction, double *position, QString *text)
{
    if (!position || !text)
        return;
    const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    IFramework *framework = GetFramework();
    const double scale = framework ? framework->getViewZoom() : 1.0;
    CVDTranslator *translator = CVDTranslator::GetInstance();
    if (m_unit.isEmpty() && m_zeroX == 0 && m_zeroY == 0) {
        double value = *position;
        if (shift) {
            value = std::round(scale * *position);
            *position = value;
        }
        *text = QString::number(value, 'f', 0)
            + translator->getString(QStringLiteral("IDS_LABEL_PIXEL"), QStringLiteral("px"));
        return;
    }
    const double perUnit = pixelsPerUnit(m_unit, documentDpi());
    const double zero = direction == 0 ? m_zeroY : m_zeroX;
    // At 300 dpi a position 300 pixels past the zero point is 1 inch, written as 1.000 with
    // labelFor's three decimals.
    double value = (*position - zero) / perUnit;
    if (shift) {
        const double whole = std::round(scale * (*position - zero));
        value = whole;
        *position = whole * perUnit + zero;
    }
    const UnitLabel label = labelFor(m_unit, direction);
    *text = QString::number(value, 'f', label.decimals)
        + translator->getString(QString::fromLatin1(label.id), QString::fromLatin1(label.fallback));
}

bool CDrawPanel::rulersActive()
{
    const QVariantMap state = CVDAppSetting::GetInstance()->getPageState();
    if (!state.value(QStringLiteral("showRuler"), false).toBool())
        return false;
    // A page state that names no page counts as the editing page.
    return !state.contains(QStringLiteral("pageName")) || state.value(QStringLiteral("pageName")) == EditPageName;
}

void CDrawPanel::mousePressEvent(QMouseEvent *event)
{
    if (!rulersActive())
        return;
    const QPointF pos = event->localPos();
    // The corner is twice the strip wide.
    if (QRectF(0, 0, 2 * m_rulerWidth, m_rulerHeight).contains(pos)) {
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        // Worked out from the setting, not from m_unit, which is empty for pixels. readUnit must
        // follow, or the strips would be drawn with the old unit.
        setting->setRulerUnit(nextRulerUnit(setting->getRulerUnit()));
        readUnit();
        refreshStrips();
        // m_pressed stays false, so a drag that begins in the corner makes no guide.
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    // A press on the top strip arms the horizontal guide, one on the left strip the vertical
    // guide.
    if (pos.x() > 2 * m_rulerWidth) {
        setCursor(Qt::SplitVCursor);
        m_horizontalArmed = true;
    }
    if (pos.y() > m_rulerHeight) {
        setCursor(Qt::SplitHCursor);
        m_verticalArmed = true;
    }
    // The drag leaves the strip, and the grab keeps its moves and release coming here.
    grabMouse();
}

void CDrawPanel::mouseMoveEvent(QMouseEvent *event)
{
    IPanelHost *w = PanelItemHost::get();
    CVDGraphicsView *view = w ? w->getCurrentCanvasView() : nullptr;
    if (!m_pressed || !view)
        return;
    const QPointF pos = event->localPos();
    // Callers take the strip size off the panel position, since the view begins past the strips:
    // with a strip of 24, y = 124 is row 100 of the view.
    const auto follow = [&](int direction, const QPoint &viewPoint, int placeholder) {
        const QPointF scenePoint = view->mapToScene(viewPoint);
        // The first move that leaves the strip makes the guide, so a plain click makes none. The
        // flag is kept apart from the id, so a negative id from the host does not cause another
        // creation at the next move.
        if (!m_guideCreated) {
            m_guideId = w->doDrawGuideLine(direction, placeholder, 1);
            m_guideCreated = true;
        }
        // Carries the scene point as its local position. It lives on the stack and is valid only
        // during the call below.
        QMouseEvent moved(event->type(), scenePoint, event->windowPos(), event->screenPos(), event->button(),
                          event->buttons(), event->modifiers());
        w->doDrawGuideLineMove(m_guideId, &moved);
    };
    if (m_horizontalArmed && pos.y() > m_rulerHeight)
        follow(0, QPoint(0, int(pos.y() - m_rulerHeight)), int(pos.y()));
    else if (m_verticalArmed && pos.x() > m_rulerWidth)
        follow(1, QPoint(int(pos.x() - m_rulerWidth), 0), int(pos.x()));
}

void CDrawPanel::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF pos = event->localPos();
    // Only a release over a strip's band reaches doDrawGuideLineEnd; elsewhere no further call is
    // made for the guide. The id is still -1 if the drag made none.
    if (m_guideId >= 0 && (pos.x() <= m_rulerWidth || pos.y() <= m_rulerHeight)) {
        if (IPanelHost *w = PanelItemHost::get())
            w->doDrawGuideLineEnd(m_guideId);
    }
    // Cleared wherever the release fell, or the next drag would go on moving the old guide.
    m_pressed = false;
    m_horizontalArmed = false;
    m_verticalArmed = false;
    m_guideCreated = false;
    m_guideId = -1;
    ungrabMouse();
    setCursor(Qt::ArrowCursor);
}

QSGNode *CDrawPanel::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGSimpleRectNode *>(old);
    if (!PanelItemHost::get()) {
        // The old node is deleted before null is returned, so no stale background is left behind.
        delete node;
        return nullptr;
    }
    if (!node)
        node = new QSGSimpleRectNode;
    node->setRect(boundingRect());
    node->setColor(m_background);
    return node;
}

void CDrawPanel::geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        invalidate();
}

void CDrawPanel::refreshStrips()
{
    // Worked out at each call, so a changed page state shows only once something calls this method
    // again.
    const bool shown = PanelItemHost::get() && rulersActive();
    m_topStrip->setSize(QSizeF(width(), m_rulerHeight));
    m_leftStrip->setSize(QSizeF(m_rulerWidth, qMax(0.0, height() - m_rulerHeight)));
    for (CRulerStrip *strip : {m_topStrip, m_leftStrip}) {
        strip->setVisible(shown);
        if (shown)
            strip->update();
    }
}

// Draws both strips, the corner and the cursor marks in the panel's coordinates, without knowing
// which strip asked.
void CDrawPanel::paintRulers(QPainter *painter)
{
    CVDGraphicsView *view = PanelItemHost::get()->getCurrentCanvasView();
    const QRectF top(0, 0, width(), m_rulerHeight);
    const QRectF left(0, 0, m_rulerWidth, height());
    painter->fillRect(top, StripColour);
    painter->fillRect(left, StripColour);
    if (!view || !view->scene())
        return;
    painter->setRenderHint(QPainter::Antialiasing, false);

    // Where scene points land in the item: the view sits just past the strips.
    const QPointF origin = QPointF(view->mapFromScene(QPointF(0, 0))) + QPointF(m_rulerWidth, m_rulerHeight);
    // One factor serves both axes, so the view is taken to scale evenly and without rotation.
    const double zoom = view->transform().m11();
    // niceStep has no usable result for such a zoom, and the scale loop below would never reach
    // its end.
    if (zoom <= 0)
        return;
    const QString unit = m_unit.isEmpty() ? PixelUnit : m_unit;
    const double perUnit = pixelsPerUnit(unit, documentDpi());
    const double screenPerUnit = perUnit * zoom;
    // With pixels at a zoom of 0.5, 60 screen pixels are 120 units, so the step is 200: labels
    // stand 100 screen pixels apart and small ticks 20.
    const double step = niceStep(MinimumLabelGap / screenPerUnit);
    const UnitLabel label = labelFor(m_unit, 0);

    QFont font = painter->font();
    font.setPixelSize(qMax(8, m_rulerHeight / 3));
    painter->setFont(font);

    // The current object's extent, shaded.
    if (m_currentObject) {
        const QRectF extent = m_currentObject->getRotateObjPos();
        const double x0 = origin.x() + extent.left() * zoom;
        const double y0 = origin.y() + extent.top() * zoom;
        painter->fillRect(QRectF(x0, 0, extent.width() * zoom, m_rulerHeight), ExtentColour);
        painter->fillRect(QRectF(0, y0, m_rulerWidth, extent.height() * zoom), ExtentColour);
    }

    painter->setPen(TickColour);
    const auto drawScale = [&](bool horizontal) {
        const double start = horizontal ? 2 * m_rulerWidth : m_rulerHeight;
        const double end = horizontal ? width() : height();
        const double base = horizontal ? origin.x() : origin.y();
        // The last labelled value at or before the strip's start. Ticks that fall before the start
        // are skipped in the loop, which keeps the small ticks in phase with the labels.
        const double first = std::floor((start - base) / (step * screenPerUnit)) * step;
        // Just enough digits to tell neighbouring labels apart, up to the unit's own limit: a step
        // of 0.5 needs one, a step of 10 none.
        const int decimals = step < 1.0 ? qMin(label.decimals, int(std::ceil(-std::log10(step)))) : 0;
        for (double value = first;; value += step / SubTicks) {
            const double at = base + value * screenPerUnit;
            if (at > end)
                break;
            if (at < start)
                continue;
            // Repeated adding leaves small errors, so a value within a tenth of a step of a
            // multiple counts as labelled. With a step of 100, 99.999 gives about 9.999, below 20,
            // and is major; 80 gives 90 and is not.
            const bool major = std::fmod(std::abs(value) + step / (2 * SubTicks), step) < step / SubTicks;
            const double length = major ? (horizontal ? m_rulerHeight : m_rulerWidth) : m_rulerHeight / 4.0;
            if (horizontal) {
                painter->drawLine(QPointF(at, m_rulerHeight - length), QPointF(at, m_rulerHeight));
                if (major)
                    painter->drawText(QPointF(at + 2, font.pixelSize()), QString::number(value, 'f', decimals));
            } else {
                painter->drawLine(QPointF(m_rulerWidth - length, at), QPointF(m_rulerWidth, at));
                if (major) {
                    // Restored after each label, or the shift and rotation would carry over to the
                    // next tick.
                    painter->save();
                    painter->translate(font.pixelSize(), at + 2);
                    painter->rotate(90);
                    painter->drawText(QPointF(0, 0), QString::number(value, 'f', decimals));
                    painter->restore();
                }
            }
        }
    };
    drawScale(true);
    drawScale(false);

    // The corner names the unit.
    painter->drawText(QRectF(0, 0, 2 * m_rulerWidth, m_rulerHeight), Qt::AlignCenter,
                      CVDTranslator::GetInstance()->getString(QString::fromLatin1(labelFor(unit, 0).id),
                                                              QString::fromLatin1(labelFor(unit, 0).fallback)));

    if (m_cursor.x() >= 0 && m_cursor.y() >= 0) {
        painter->setPen(CursorColour);
        painter->drawLine(QPointF(m_cursor.x(), 0), QPointF(m_cursor.x(), m_rulerHeight));
        painter->drawLine(QPointF(0, m_cursor.y()), QPointF(m_rulerWidth, m_cursor.y()));
    }
}
