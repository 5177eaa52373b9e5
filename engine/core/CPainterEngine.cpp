#include "CPainterEngine.h"

#include "CDocument.h"
#include "CNotifyDispatcher.h"
#include "CUndoRedo.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "commands/CPixelEditCmd.h"

#include <QDir>
#include <QGraphicsItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QTabletEvent>

#include <cmath>

namespace {

constexpr int kBrushTool = 304;
constexpr int kEraserTool = 305;

IDocument *currentDocument()
{
    IFramework *framework = GetFramework();
    return framework ? framework->getCurrentDocument() : nullptr;
}

} // namespace

CPainterEngine::CPainterEngine(const QString &painterPath, const QString &) : m_painterPath(painterPath)
{
    m_params.insert(QStringLiteral("radius"), 600);
}

CPainterEngine::~CPainterEngine() = default;

void CPainterEngine::setOption(int id, bool on) { m_options.insert(id, on); }

bool CPainterEngine::loadResources()
{
    m_presets.clear();
    for (const QString &folder : {QStringLiteral("presets"), QStringLiteral("defaultpresets")}) {
        const QDir dir(m_painterPath + QLatin1Char('/') + folder);
        for (const QString &name : dir.entryList({QStringLiteral("*.kpp")}, QDir::Files, QDir::Name))
            m_presets.append(folder + QLatin1Char('/') + name);
    }
    return true;
}

void CPainterEngine::setParams(const QVariantMap &params, int, const QString &)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        m_params.insert(it.key(), it.value());
    if (params.contains(QStringLiteral("kpp_file")))
        m_params.insert(QStringLiteral("current_kpp_file"), params.value(QStringLiteral("kpp_file")));
}

QVariantMap CPainterEngine::getParams() { return m_params; }

bool CPainterEngine::keyEvent(QKeyEvent *event)
{
    // Only Escape ends a session; the window steps brush sizes itself.
    if (!event || event->type() != QEvent::KeyPress || event->key() != Qt::Key_Escape)
        return false;
    IDocument *document = currentDocument();
    if (!document || !document->getPainterObject())
        return false;
    if (m_stroking)
        endStroke();
    document->finishPainting(true);
    return true;
}

bool CPainterEngine::statusQuery()
{
    IDocument *document = currentDocument();
    return m_stroking || (document && document->getPainterObject());
}

void CPainterEngine::onFocusLost(int)
{
    if (m_stroking)
        endStroke();
}

void CPainterEngine::recognisedShape(const QVariant &, bool, int, const QVector<QPointF> &shape, double, int)
{
    if (shape.size() < 2 || !beginStroke(shape.first(), 1.0))
        return;
    for (int i = 1; i < shape.size(); ++i)
        strokeTo(shape.at(i), 1.0);
    endStroke();
}

void CPainterEngine::shutdown()
{
    if (m_stroking)
        endStroke();
}

void CPainterEngine::release() { delete this; }

void CPainterEngine::onDocumentClosed(IDocument *document)
{
    if (m_stroking && document && document->getPainterObject() == m_object) {
        m_stroking = false;
        m_object = nullptr;
        m_before = QImage();
    }
}

void CPainterEngine::onViewRemoved(QGraphicsView *) {}

bool CPainterEngine::renderImage(QGraphicsView *, int, QImageEx &, QRect, bool, bool, double) { return false; }

CVDRootObject *CPainterEngine::liveObject()
{
    if (m_object && !m_objectGuard) {
        m_object = nullptr;
        m_stroking = false;
        m_before = QImage();
        m_dirty = QRect();
    }
    return m_object;
}

CVDRootObject *CPainterEngine::target() const
{
    IDocument *document = currentDocument();
    return document ? document->getPainterObject() : nullptr;
}

QPointF CPainterEngine::toPixels(const QPointF &scenePos) const
{
    QGraphicsItem *item = m_object ? m_object->GetGraphicsItemPtr() : nullptr;
    QImage *pixels = m_object ? m_object->editablePixels() : nullptr;
    if (!item || !pixels)
        return scenePos;
    const QPointF local = item->mapFromScene(scenePos);
    const QRectF frame = m_object->getClientRect();
    if (frame.isEmpty())
        return local;
    return QPointF((local.x() - frame.left()) * pixels->width() / frame.width(),
                   (local.y() - frame.top()) * pixels->height() / frame.height());
}

bool CPainterEngine::beginStroke(const QPointF &scenePos, double pressure)
{
    if (m_stroking)
        endStroke();
    m_object = target();
    m_objectGuard = dynamic_cast<QObject *>(m_object);
    if (!m_objectGuard) {
        m_object = nullptr;
        return false;
    }
    if (!m_object->editablePixels()) {
        QByteArray none;
        QDataStream stream(&none, QIODevice::ReadOnly);
        m_object->SetSpecialProperty(SpecialProperty::PainterStarts, stream, false);
    }
    QImage *pixels = m_object->editablePixels();
    if (!pixels || pixels->format() != QImage::Format_ARGB32_Premultiplied) {
        m_object = nullptr;
        return false;
    }
    m_before = pixels->copy();
    m_dirty = QRect();
    m_stroking = true;
    m_carry = 0.0;
    m_last = toPixels(scenePos);
    m_lastPressure = pressure;
    dab(m_last, pressure);
    return true;
}

void CPainterEngine::strokeTo(const QPointF &scenePos, double pressure)
{
    if (!m_stroking || !liveObject())
        return;
    const QPointF to = toPixels(scenePos);
    const double radius = qMax(0.5, m_params.value(QStringLiteral("radius")).toDouble());
    const double step = qMax(0.5, 2.0 * radius * qBound(0.01, m_params.value(QStringLiteral("spacing"), 0.1).toDouble(), 10.0));
    const QPointF delta = to - m_last;
    const double length = std::hypot(delta.x(), delta.y());
    double travelled = step - m_carry;
    while (travelled <= length) {
        const double t = length > 0 ? travelled / length : 1.0;
        dab(m_last + delta * t, m_lastPressure + (pressure - m_lastPressure) * t);
        travelled += step;
    }
    m_carry = length - (travelled - step);
    m_last = to;
    m_lastPressure = pressure;
}

void CPainterEngine::dab(const QPointF &at, double pressure)
{
    QImage *pixels = m_object ? m_object->editablePixels() : nullptr;
    if (!pixels)
        return;
    const bool usePressure = !m_params.value(QStringLiteral("disable_pressure")).toBool();
    const double p = usePressure ? qBound(0.0, pressure, 1.0) : 1.0;
    const double radius = qMax(0.5, m_params.value(QStringLiteral("radius")).toDouble()) * (usePressure ? qMax(0.1, p) : 1.0);
    const double opacity = qBound(0.0, m_params.value(QStringLiteral("opacity"), 1.0).toDouble(), 1.0)
        * qBound(0.0, m_params.value(QStringLiteral("flow"), 1.0).toDouble(), 1.0) * p;
    if (opacity <= 0.0)
        return;
    const QString preset = m_params.value(QStringLiteral("current_kpp_file")).toString();
    const double hardness = preset.isEmpty() || preset.contains(QLatin1String("Basic"), Qt::CaseInsensitive)
            || preset.contains(QLatin1String("Marker"), Qt::CaseInsensitive)
        ? 1.0
        : 0.5;
    IFramework *framework = GetFramework();
    const bool eraser = m_params.value(QStringLiteral("eraserMode")).toBool()
        || (framework && framework->getCurrentTool() == kEraserTool)
        || m_params.value(QStringLiteral("compositeOp")).toString() == QLatin1String("erase");
    QColor color(m_params.value(QStringLiteral("color"), QStringLiteral("#FF000000")).toString());
    if (!color.isValid())
        color = Qt::black;
    color.setAlphaF(color.alphaF() * opacity);

    QPainter painter(pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString op = m_params.value(QStringLiteral("compositeOp")).toString();
    if (eraser)
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    else if (m_params.value(QStringLiteral("preserve_alpha")).toBool())
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    else if (op == QLatin1String("burn"))
        painter.setCompositionMode(QPainter::CompositionMode_ColorBurn);
    else if (op == QLatin1String("dodge"))
        painter.setCompositionMode(QPainter::CompositionMode_ColorDodge);
    if (eraser)
        color = QColor(0, 0, 0, color.alpha());
    painter.setPen(Qt::NoPen);
    if (hardness >= 1.0) {
        painter.setBrush(color);
    } else {
        QRadialGradient gradient(at, radius);
        QColor edge = color;
        edge.setAlpha(0);
        gradient.setColorAt(0.0, color);
        gradient.setColorAt(hardness, color);
        gradient.setColorAt(1.0, edge);
        painter.setBrush(gradient);
    }
    painter.drawEllipse(at, radius, radius);
    painter.end();
    const QRect touched = QRectF(at.x() - radius - 1, at.y() - radius - 1, 2 * radius + 2, 2 * radius + 2)
                              .toAlignedRect()
                              .intersected(pixels->rect());
    if (touched.isEmpty())
        return;
    m_dirty = m_dirty.united(touched);
    m_object->pixelsChanged(touched);
}

void CPainterEngine::endStroke()
{
    if (!m_stroking)
        return;
    m_stroking = false;
    QImage *pixels = liveObject() ? m_object->editablePixels() : nullptr;
    auto *document = dynamic_cast<CDocument *>(currentDocument());
    if (pixels && document && !m_dirty.isEmpty())
        document->undoStack()->push(new CPixelEditCmd(m_object, m_dirty, m_before.copy(m_dirty), pixels->copy(m_dirty),
                                                      QStringLiteral("IDS_PAINTER_STROKE")));
    m_before = QImage();
    m_object = nullptr;
    m_dirty = QRect();
}

bool CPainterEngine::handleEvent(QEvent *event)
{
    IFramework *framework = GetFramework();
    const int tool = framework ? framework->getCurrentTool(1) : 0;
    if (!event || (tool != kBrushTool && tool != kEraserTool))
        return false;
    const bool pressing = event->type() == QEvent::GraphicsSceneMousePress || event->type() == QEvent::TabletPress
        || event->type() == QEvent::MouseButtonPress;
    // Without a layer to paint on, the window is asked for one when a stroke starts.
    if (!target() && pressing)
        CNotifyDispatcher::event(200);
    if (!target()) {
        // The layer went away under a stroke: the stroke ends with it.
        endStroke();
        return false;
    }
    QPointF pos;
    double pressure = 1.0;
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
    case QEvent::GraphicsSceneMouseMove:
    case QEvent::GraphicsSceneMouseRelease:
        pos = static_cast<QGraphicsSceneMouseEvent *>(event)->scenePos();
        break;
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease: {
        auto *tablet = static_cast<QTabletEvent *>(event);
        pos = tablet->posF();
        pressure = tablet->pressure();
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        pos = static_cast<QMouseEvent *>(event)->localPos();
        break;
    default:
        return false;
    }
    // View events carry view coordinates; the first registered view maps them.
    if (event->type() < QEvent::GraphicsSceneMouseMove || event->type() > QEvent::GraphicsSceneWheel) {
        auto *document = dynamic_cast<CDocument *>(currentDocument());
        if (document && !document->views().isEmpty())
            pos = document->views().first()->mapToScene(pos.toPoint());
    }
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
    case QEvent::TabletPress:
    case QEvent::MouseButtonPress:
        return beginStroke(pos, pressure);
    case QEvent::GraphicsSceneMouseMove:
    case QEvent::TabletMove:
    case QEvent::MouseMove:
        if (!m_stroking)
            return false;
        strokeTo(pos, pressure);
        return true;
    default:
        if (!m_stroking)
            return false;
        strokeTo(pos, pressure);
        endStroke();
        return true;
    }
}
