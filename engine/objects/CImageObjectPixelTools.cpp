// Brush tools inside the pixels: the erase, restore and clean pens, clone, the selection
// pen, liquefy and moving the content in its frame. Each move changes the pixels under the
// brush only; each drag is one undo step over the rectangle it touched.
#include "CImageObject.h"

#include "CNotifyDispatcher.h"
#include "commands/CPixelEditCmd.h"
#include "CSelectionObject.h"
#include "CUndoRedo.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMinSize = 1;
constexpr int kMaxPenSize = 1000;
constexpr int kMaxPercent = 100;

// A record's number under key, when present, must be a whole number in [low, high].
bool numberIn(const QVariantMap &record, const char *key, int low, int high, int *out)
{
    // An absent key succeeds and leaves *out alone, so callers load it with the current value
    // first. A refused value leaves it alone too.
    const QString name = QLatin1String(key);
    if (!record.contains(name))
        return true;
    bool ok = false;
    // NaN would pass both range comparisons, hence the separate finite test. The range is checked
    // before rounding, so 1000.4 is refused for a limit of 1000.
    const double value = record.value(name).toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < low || value > high)
        return false;
    *out = int(std::lround(value));
    return true;
}

// Distance from p to the segment a–b.
double segmentDistance(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    // Clamping t keeps the nearest point on the segment, which gives strokes round ends. For a =
    // (0,0), b = (10,0), p = (13,4), t is 1.3 cut to 1, and the distance is 5. A zero-length
    // segment, as on a press, measures from a.
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF nearest = a + ab * t;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

// All four channels shrink by the same factor, as premultiplied colour requires: colour must not
// exceed alpha. Adding 127 rounds to nearest, so 3 at 128 gives 511 / 255 = 2.
QRgb scaled(QRgb premultiplied, int keepOf255)
{
    const auto part = [keepOf255](int v) { return (v * keepOf255 + 127) / 255; };
    return qRgba(part(qRed(premultiplied)), part(qGreen(premultiplied)), part(qBlue(premultiplied)),
                 part(qAlpha(premultiplied)));
}

QRgb mixed(QRgb from, QRgb to, int towardOf255)
{
    // Integer division cuts toward zero, so the rounding term takes the sign of the change. From
    // 100 to 50 at 128: (-6400 - 127) / 255 = -25, giving 75. At 255 the result is exactly the
    // target.
    const auto part = [towardOf255](int a, int b) { return a + ((b - a) * towardOf255 + (b > a ? 127 : -127)) / 255; };
    return qRgba(part(qRed(from), qRed(to)), part(qGreen(from), qGreen(to)), part(qBlue(from), qBlue(to)),
                 part(qAlpha(from), qAlpha(to)));
}

} // namespace

bool CImageObject::armPixelTool(const QString &type, const QVariantMap &record)
{
    if (m_image.isNull())
        return false;
    // Everything is worked out in a copy, and m_tool is replaced after the last check that can
    // refuse the record.
    PixelTool next = m_tool;
    // Sizes and strengths are checked before anything is kept: a bad record changes nothing.
    int eraseSize = next.size;
    if (!numberIn(record, "erase_pen_size", kMinSize, kMaxPenSize, &eraseSize)
        || !numberIn(record, "pen_width", kMinSize, kMaxPenSize, &eraseSize)
        || !numberIn(record, "erase_pen_intensity", 0, kMaxPercent, &next.intensity)
        || !numberIn(record, "amplitude", 0, kMaxPercent, &next.amplitude))
        return false;
    int liquefySize = next.size;
    if (!numberIn(record, "size", kMinSize, kMaxPenSize, &liquefySize))
        return false;
    if (type == QLatin1String("graffito") || type == QLatin1String("erase")) {
        QString pen = record.value(QStringLiteral("pen_type")).toString();
        if (pen.isEmpty())
            pen = record.value(QStringLiteral("erase_type")).toString();
        static const QStringList graffito{QStringLiteral("select"), QStringLiteral("clone"), QStringLiteral("erase")};
        static const QStringList erase{QStringLiteral("erase"), QStringLiteral("restore"), QStringLiteral("clean")};
        // Each type accepts its own three pens, so "clone" is refused under "erase" and "restore"
        // under "graffito".
        if (!(type == QLatin1String("graffito") ? graffito : erase).contains(pen))
            return false;
        next.kind = pen;
        next.size = eraseSize;
        if (record.contains(QStringLiteral("clone_interrupt")))
            next.cloneInterrupt = record.value(QStringLiteral("clone_interrupt")).toBool();
    } else if (type == QLatin1String("liquefy")) {
        if (record.contains(QStringLiteral("subtype"))
            && !Fx::LiquefyMesh::kindFromName(record.value(QStringLiteral("subtype")).toString(), next.liquefy))
            return false;
        next.kind = type;
        next.size = liquefySize;
        if (record.contains(QStringLiteral("spacing")))
            next.spacing = std::clamp(record.value(QStringLiteral("spacing")).toInt(), 0, kMaxPercent);
        if (record.contains(QStringLiteral("reverse")))
            next.reverse = record.value(QStringLiteral("reverse")).toBool();
    } else {
        // Any other type arms the move tool, which uses neither size nor strength.
        next.kind = QStringLiteral("move");
    }
    // This has to run before m_tool is replaced, because the release reads the old kind to choose
    // how to finish the drag and to name its undo step.
    if (next.kind != m_tool.kind && m_toolDragging)
        pixelToolRelease(QPointF()); // a drag never outlives its tool
    m_tool = next;
    // Keys are merged, so values from earlier records stay unless this one repeats them.
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        m_toolRecord.insert(it.key(), it.value());
    // The snapshot is taken when the first tool is armed and kept through later changes of tool,
    // until endEditing() drops it. The clean pen copies from it.
    if (m_editSnapshot.isNull())
        m_editSnapshot = m_image;
    // Being edited is what brings this object the page's drags.
    if (m_page && m_page->getEditingObject() != this)
        m_page->setEditingObject(this, false);
    return true;
}

void CImageObject::endEditing()
{
    // A drag still running is committed first, since the release depends on the kind cleared just
    // below.
    if (m_toolDragging)
        pixelToolRelease(m_toolLast);
    m_tool.kind.clear();
    m_editSnapshot = QImage();
    m_liquefySource = QImage();
    m_liquefyResult = QImage();
    m_mesh.reset(QSize());
    CBaseObject::endEditing();
}

bool CImageObject::pixelToolTakesInput() const
{
    if (m_tool.kind.isEmpty() || m_image.isNull())
        return false;
    IFramework *framework = GetFramework();
    // Without a framework the select tool is assumed, and an armed pen still works.
    const int tool = framework ? framework->getCurrentTool() : ToolCode::Select;
    return tool == ToolCode::AdjustPen || tool == ToolCode::Select;
}

void CImageObject::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!pixelToolTakesInput()) {
        CBaseObject::mousePressEvent(event);
        return;
    }
    event->accept();
    pixelToolPress(event->scenePos(), event->modifiers());
}

void CImageObject::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // The running drag decides here, not the current tool, so a drag that began with a pen is
    // finished by it even if the tool changes midway.
    if (!m_toolDragging) {
        CBaseObject::mouseMoveEvent(event);
        return;
    }
    event->accept();
    pixelToolMove(event->scenePos());
}

void CImageObject::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_toolDragging) {
        CBaseObject::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // The stretch up to the release point is applied before the drag is committed; the release
    // itself ignores its position.
    pixelToolMove(event->scenePos());
    pixelToolRelease(event->scenePos());
}

QPointF CImageObject::toPixel(QPointF scenePos) const
{
    // Goes from scene to item, then from the client rectangle to image pixels. For a
    // 1000-pixel-wide image in a rectangle 200 wide, 50 units from the left edge is pixel 250. An
    // empty rectangle skips the scaling and so the division by zero.
    const QPointF local = mapFromScene(scenePos) - m_clientRect.topLeft();
    if (m_clientRect.isEmpty())
        return local;
    return QPointF(local.x() * m_image.width() / m_clientRect.width(),
                   local.y() * m_image.height() / m_clientRect.height());
}

double CImageObject::pixelsPerUnit() const
{
    if (m_clientRect.isEmpty())
        return 1.0;
    const double sceneScale = std::sqrt(std::abs(sceneTransform().determinant()));
    // Turns a length in scene units into image pixels. A 1000-pixel image in a 200-unit rectangle
    // drawn at scene scale 2 gives 5 / 2 = 2.5, so a pen of size 40 spans 100 pixels. The lower
    // bound guards against a collapsed transform.
    return m_image.width() / m_clientRect.width() / std::max(1e-6, sceneScale);
}

bool CImageObject::pixelToolPress(QPointF scenePos, Qt::KeyboardModifiers modifiers)
{
    const QPointF at = toPixel(scenePos);
    if (m_tool.kind == QLatin1String("clone")) {
        // Alt-click sets the clone source without starting a drag. Dropping the offset makes the
        // next plain press line up with the new source.
        if (modifiers & Qt::AltModifier) {
            m_cloneSource = at;
            m_cloneOffset.reset();
            return true;
        }
        if (!m_cloneSource) {
            CNotifyDispatcher::cloneSourceMissing();
            return false;
        }
        // The offset normally outlives the drag. With source (300,100) and a first press at
        // (100,100) it is (200,0), so a later press at (150,120) copies from (350,120). With
        // cloneInterrupt each press starts from the source again.
        if (!m_cloneOffset || m_tool.cloneInterrupt)
            m_cloneOffset = *m_cloneSource - at;
    }
    endPreview();
    {
        QMutexLocker lock(&m_pixelsMutex);
        ++m_pixelGeneration; // a worker's preview of the pixels before the drag is stale
    }
    m_toolDragging = true;
    m_toolPress = m_toolLast = at;
    // The backup must begin before any pen writes: the strokes read the untouched pixels from it,
    // and the release takes the undo rectangle from it.
    m_backup.begin(&m_image);
    if (m_tool.kind == QLatin1String("move")) {
        // The whole picture is kept because every move redraws all of it. QImage shares its data,
        // so this costs no copy until the pixels change.
        m_moveSource = m_image;
        return true;
    }
    if (m_tool.kind == QLatin1String("liquefy")) {
        // An undo, redo or another edit since the last drag: the session starts again
        // unless the pixels are still what it made.
        if (m_mesh.pictureSize() != m_image.size() || m_liquefySource.size() != m_image.size()
            || m_image != m_liquefyResult) {
            m_mesh.reset(m_image.size());
            m_liquefySource = m_image;
        }
        m_liquefyDab = at;
        return true;
    }
    if (m_tool.kind == QLatin1String("select")) {
        // The selection pen paints into the page's selection object in scene coordinates; the
        // image's pixels stay as they are.
        if (CSelectionObject *selection = CSelectionObject::forPage(m_page))
            selection->paintStroke(scenePos, scenePos, m_tool.size);
        return true;
    }
    // A segment of no length stamps one round dab, so a click without a move leaves a mark.
    brushSegment(at, at);
    return true;
}

void CImageObject::pixelToolMove(QPointF scenePos)
{
    if (!m_toolDragging)
        return;
    const QPointF at = toPixel(scenePos);
    if (m_tool.kind == QLatin1String("move"))
        moveContent(at);
    else if (m_tool.kind == QLatin1String("liquefy"))
        liquefySegment(m_toolLast, at);
    else if (m_tool.kind == QLatin1String("select")) {
        if (CSelectionObject *selection = CSelectionObject::forPage(m_page)) {
            // m_toolLast is held in image pixels, so it is taken back through the client rectangle
            // to the scene, the reverse of toPixel().
            const QTransform toScene = sceneTransform();
            const QPointF last = toScene.map(m_clientRect.topLeft()
                                             + QPointF(m_toolLast.x() * m_clientRect.width() / m_image.width(),
                                                       m_toolLast.y() * m_clientRect.height() / m_image.height()));
            selection->paintStroke(last, scenePos, m_tool.size);
        }
    } else
        brushSegment(m_toolLast, at);
    m_toolLast = at;
}

// Ends the drag and turns it into at most one undo step. The mesh, source and result of a liquefy
// session stay for the next drag; the backup does not.
void CImageObject::pixelToolRelease(QPointF)
{
    if (!m_toolDragging)
        return;
    m_toolDragging = false;
    if (m_tool.kind == QLatin1String("select")) {
        if (CSelectionObject *selection = CSelectionObject::forPage(m_page))
            selection->strokeFinished();
        m_backup.clear();
        return;
    }
    QRect rect = m_backup.touched();
    QImage before;
    if (m_tool.kind == QLatin1String("move")) {
        // Moving content bypasses the backup, so its undo step covers the full picture, with the
        // copy taken at the press as the old state.
        rect = m_image.rect();
        before = m_moveSource;
        m_moveSource = QImage();
    } else {
        if (m_tool.kind == QLatin1String("liquefy") && !rect.isEmpty()) {
            // The quick look becomes the full-resolution, bilinear result.
            m_mesh.warp(m_liquefySource, m_image, rect, false);
            pixelsChanged(rect);
            // Remembered so that the next press can tell whether the pixels are still those this
            // session produced.
            m_liquefyResult = m_image;
        }
        before = rect.isEmpty() ? QImage() : m_backup.before(rect);
    }
    m_backup.clear();
    if (rect.isEmpty() || before.isNull())
        return;
    const QImage after = m_image.copy(rect);
    const QImage beforePart = before.size() == rect.size() ? before : before.copy(rect);
    // A drag that left the pixels as they were adds no undo step and sends no notification.
    if (beforePart == after)
        return;
    undoStack()->push(new CPixelEditCmd(this, rect, beforePart, after, QStringLiteral("IDS_IMAGE_") + m_tool.kind));
    notifyState(ObjectState::Pixels);
}

void CImageObject::brushSegment(QPointF from, QPointF to)
{
    const double radius = std::max(0.5, m_tool.size * pixelsPerUnit() / 2.0);
    // The box round the segment is widened by the radius and cut to the picture, which keeps the
    // row access below in bounds. A stroke wholly outside ends here.
    const QRect rect = QRectF(from, to).normalized().adjusted(-radius, -radius, radius, radius).toAlignedRect()
                           .intersected(m_image.rect());
    if (rect.isEmpty())
        return;
    const QString &kind = m_tool.kind;
    const bool clean = kind == QLatin1String("clean");
    const bool restore = kind == QLatin1String("restore");
    const bool clone = kind == QLatin1String("clone");
    // The restore pen goes back to the pixels as loaded; a picture cut or turned since has
    // no such pixels, and goes back to where editing began.
    const QImage &source = clean || m_original.size() != m_image.size() ? m_editSnapshot : m_original;
    // Both pens copy from the same x and y in the source, so one of another size cannot be used.
    if ((clean || restore) && source.size() != m_image.size())
        return;
    if (clone && !m_cloneOffset)
        return;
    const QPoint offset = clone ? m_cloneOffset->toPoint() : QPoint();
    // Per cent becomes a share of 255, cut down: 50 gives 127 and 100 gives 255. The eraser keeps
    // the rest, 128 and 0 in these cases, so full strength clears a pixel completely.
    const int strength = m_tool.intensity * 255 / kMaxPercent;
    // Saving comes before the first write, or the loop would read back pixels it has already
    // changed.
    m_backup.save(rect);
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(m_image.scanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x) {
            // Distance is taken from the pixel's centre, hence the half; the corners of the box
            // fall outside the round brush.
            if (segmentDistance(QPointF(x + 0.5, y + 0.5), from, to) > radius)
                continue;
            // Every pen works from the pixels as the drag found them, so going over a spot
            // twice in one drag does not do it twice.
            const QRgb before = m_backup.pixel(x, y);
            if (clone) {
                const QPoint from(x + offset.x(), y + offset.y());
                // Where the shifted source lies off the picture, the pixel keeps its value.
                if (m_image.rect().contains(from))
                    row[x] = m_backup.pixel(from.x(), from.y());
            } else if (clean) {
                row[x] = reinterpret_cast<const QRgb *>(source.constScanLine(y))[x];
            } else if (restore) {
                row[x] = mixed(before, reinterpret_cast<const QRgb *>(source.constScanLine(y))[x], strength);
            } else {
                row[x] = scaled(before, 255 - strength);
            }
        }
    }
    pixelsChanged(rect);
}

void CImageObject::liquefySegment(QPointF from, QPointF to)
{
    const double radius = std::max(1.0, m_tool.size * pixelsPerUnit() / 2.0);
    const double strength = m_tool.amplitude / double(kMaxPercent);
    // Dabs every spacing per cent of the brush's size along the drag.
    const double step = std::max(1.0, m_tool.size * pixelsPerUnit() * m_tool.spacing / double(kMaxPercent));
    Q_UNUSED(from)
    QRect changed;
    // Dabs keep their spacing across moves: a slow drag adds up to the next dab.
    while (QLineF(m_liquefyDab, to).length() >= step) {
        const QPointF at = m_liquefyDab + (to - m_liquefyDab) * (step / QLineF(m_liquefyDab, to).length());
        changed |= m_mesh.dab(m_tool.liquefy, at, radius, strength, at - m_liquefyDab, m_tool.reverse);
        m_liquefyDab = at;
    }
    if (changed.isEmpty())
        return;
    m_backup.save(changed);
    // The warp reads the session's source, not the current pixels, so successive dabs do not blur
    // the result. This is the quick version; pixelToolRelease() redoes the touched area at full
    // quality.
    m_mesh.warp(m_liquefySource, m_image, changed, true);
    pixelsChanged(changed);
}

void CImageObject::moveContent(QPointF to)
{
    // The offset runs from the press, not from the last move, and is applied to the kept original.
    // Rounding does not add up, and content pushed past the edge returns when dragged back.
    const QPoint offset = (to - m_toolPress).toPoint();
    QImage moved(m_moveSource.size(), QImage::Format_ARGB32_Premultiplied);
    moved.fill(Qt::transparent);
    {
        QPainter p(&moved);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(offset, m_moveSource);
    }
    {
        // The new picture is finished beforehand, so the lock is held just for the swap.
        QMutexLocker lock(&m_pixelsMutex);
        m_image = moved;
    }
    pixelsChanged(m_image.rect());
}
