/*
 * Turns mouse input, pen strokes and records into changes of one page region, held in m_mask. A
 * drawn shape travels as a path in page units through shapeMask, a sampled one comes from
 * floodRegion, and both then pass finishShape, which softens them, and combineRegion, which merges
 * them by the current mode. The bucket is the exception: it borrows m_mask for the length of a
 * fill and then puts the old region back. Pen strokes write into m_mask directly and need
 * strokeFinished after the last paintStroke, or the outline, report and undo step are missing.
 * regionChanged derives the outline from the mask and sends the news, so code that alters the mask
 * for good has to end there. Mask pixels count from the page rectangle's top left, hence the many
 * shifts by that corner.
 */
#include "CSelectionObject.h"

#include "CDocRenderer.h"
#include "CPageInteraction.h"
#include "CNotifyDispatcher.h"
#include "CPageBgProp.h"
#include "CStagedFeature.h"
#include "CToolSettings.h"
#include "CUndoRedo.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ImageBlur.h"
#include "QImageEx.h"
#include "commands/CSelectionRegionCmd.h"
#include "fx/FxMask.h"

#include <QDataStream>
#include <QGraphicsScene>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kOutlineZ = 1e11;
// Bounds the blur radius in inflate and the radius a record may ask for, in mask pixels.
constexpr int kMaxRadius = 250;
// Measured in page units, since it is compared with click positions and not with screen pixels.
constexpr double kCloseDistance = 5.0;
const QString kSelect = QStringLiteral("select");

// The largest single channel difference, not a sum: (10,20,30,255) against (15,60,30,255) gives
// 40. Alpha counts like a colour, so transparent and opaque black are 255 apart.
int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

// Grows (radius > 0) or shrinks (radius < 0) a mask by about |radius| pixels.
void inflate(QImage &mask, int radius)
{
    // Leaving here keeps soft edges as they are; any other radius ends in a mask of 0 and 255
    // alone.
    if (radius == 0)
        return;
    // Shrinking is growing the outside: the mask is inverted, grown and inverted back. A soft
    // pixel counts as outside here, because its inverse is not zero, while in growing it counts as
    // inside.
    const bool shrink = radius < 0;
    if (shrink)
        mask.invertPixels();
    // The blur carries small values outward from the region, and the loop below lifts each value
    // above zero to 255, so the reach of the blur becomes the growth.
    boxBlurImage(mask, std::min(std::abs(radius), kMaxRadius));
    for (int y = 0; y < mask.height(); ++y) {
        uchar *row = mask.scanLine(y);
        for (int x = 0; x < mask.width(); ++x)
            row[x] = row[x] ? 255 : 0;
    }
    if (shrink)
        mask.invertPixels();
}

// Walks 2 * points corners clockwise from the top, the odd ones drawn in to 0.4 of the half size.
// With 5 points the step is 36 degrees: the tip at -90, the first inner corner at -54, the next
// tip at -18. Width and height scale separately, so a flat rectangle gives a flat star.
QPainterPath starPath(const QRectF &r, int points)
{
    QPainterPath path;
    const QPointF c = r.center();
    for (int i = 0; i < 2 * points; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / points;
        const double k = i % 2 ? 0.4 : 1.0;
        const QPointF p(c.x() + std::cos(angle) * r.width() / 2 * k, c.y() + std::sin(angle) * r.height() / 2 * k);
        i == 0 ? path.moveTo(p) : path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

// Four curves from the notch, down the left side to the tip and back up the right. In a 100 by 100
// rectangle at the origin the notch is at (50,30) and the tip at (50,100).
QPainterPath heartPath(const QRectF &r)
{
    QPainterPath path;
    const double w = r.width(), h = r.height();
    path.moveTo(r.left() + w / 2, r.top() + h * 0.3);
    path.cubicTo(r.left() + w / 2, r.top(), r.left(), r.top(), r.left(), r.top() + h * 0.3);
    path.cubicTo(r.left(), r.top() + h * 0.6, r.left() + w / 2, r.top() + h * 0.8, r.left() + w / 2, r.bottom());
    path.cubicTo(r.left() + w / 2, r.top() + h * 0.8, r.right(), r.top() + h * 0.6, r.right(), r.top() + h * 0.3);
    path.cubicTo(r.right(), r.top(), r.left() + w / 2, r.top(), r.left() + w / 2, r.top() + h * 0.3);
    return path;
}

// Takes a polygon as it is, or a list whose entries are points or maps with x and y. Other entries
// are skipped, and a map without a coordinate reads it as 0, so the caller has to check how many
// points came out.
QPolygonF pointsOf(const QVariant &value)
{
    if (value.canConvert<QPolygonF>() && value.userType() == qMetaTypeId<QPolygonF>())
        return value.value<QPolygonF>();
    QPolygonF points;
    for (const QVariant &v : value.toList()) {
        if (v.canConvert<QPointF>())
            points.append(v.toPointF());
        else if (v.type() == QVariant::Map)
            points.append(QPointF(v.toMap().value(QStringLiteral("x")).toDouble(),
                                  v.toMap().value(QStringLiteral("y")).toDouble()));
    }
    return points;
}

} // namespace

CSelectionObject::CSelectionObject(IVdPage *page) : CBaseObject(3, false, nullptr, page)
{
    m_subType = kSubType;
    setCreateInfo(3, kSubType);
    m_codeList.clear();
    // On the page's scene from the start, which then owns it like the page's other items.
    ensureOnScene();
}

// The new object is registered with the page at the end, which is what lets the next call find it
// and not make a second one. Null comes back without a page or framework, or when the factory
// yields another type.
CSelectionObject *CSelectionObject::forPage(IVdPage *page)
{
    if (!page)
        return nullptr;
    if (auto *existing = dynamic_cast<CSelectionObject *>(page->getSelectionObject()))
        return existing;
    IFramework *fw = GetFramework();
    auto *selection = fw ? dynamic_cast<CSelectionObject *>(fw->createObject(ObjectType::Image, kSubType, false, page))
                         : nullptr;
    if (!selection)
        return nullptr;
    const QRectF rect = page->getPageRect();
    selection->setSize(rect.size(), false, true);
    selection->setPos(rect.topLeft(), false);
    page->setSelectionObject(selection);
    return selection;
}

void CSelectionObject::paintStroke(QPointF from, QPointF to, double width)
{
    ensureOnScene();
    // The mask is made on first use. emptyMask can still answer null, which is why the test is
    // repeated below.
    if (m_mask.isNull())
        m_mask = emptyMask();
    if (m_mask.isNull() || width <= 0)
        return;
    const QPointF origin = m_page ? m_page->getPageRect().topLeft() : QPointF();
    // Opened once per stroke and before its first segment is painted, so that the backup can give
    // the region as it was before the whole stroke, however many segments follow.
    if (!m_stroking) {
        m_strokeBackup.begin(&m_mask);
        m_stroking = true;
    }
    // Must come before the painting, as it keeps the old pixels. The margin is the full width
    // where the pen reaches half of it: a line from (10,10) to (20,10) of width 4 saves x 6 to 24
    // and y 6 to 14.
    m_strokeBackup.save(QRectF(from - origin, to - origin).normalized().adjusted(-width, -width, width, width)
                            .toAlignedRect());
    // Grey 8 is painted through an alpha view of the same bytes.
    QImage alpha(m_mask.bits(), m_mask.width(), m_mask.height(), m_mask.bytesPerLine(), QImage::Format_Alpha8);
    QPainter p(&alpha);
    p.setRenderHint(QPainter::Antialiasing, false);
    // An Alpha8 image stores just the alpha, so opaque black writes 255, fully selected. Without
    // antialiasing the stroke has hard edges, and neither the softness nor the combine mode
    // applies to it.
    p.setPen(QPen(QColor(0, 0, 0, 255), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A press without movement has no line to draw, so it leaves a round dot of the pen's width.
    if (from == to) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 255));
        p.drawEllipse(from - origin, width / 2, width / 2);
    } else {
        p.drawLine(from - origin, to - origin);
    }
    p.end();
    const QRectF changed = QRectF(from, to).normalized().adjusted(-width, -width, width, width);
    // This repaints the stroke's surroundings alone; m_outline still shows the region before the
    // stroke until strokeFinished rebuilds it.
    update(mapRectFromScene(changed));
}

void CSelectionObject::strokeFinished()
{
    if (m_stroking) {
        m_stroking = false;
        // The touched rectangle and the old pixels have to be read before clear drops them. An
        // untouched mask gives two null images, which compare equal.
        const QRect rect = m_strokeBackup.touched();
        const QImage before = rect.isEmpty() ? QImage() : m_strokeBackup.before(rect);
        m_strokeBackup.clear();
        const QImage after = rect.isEmpty() ? QImage() : m_mask.copy(rect);
        // A stroke over pixels that were already selected changes nothing and leaves no undo step.
        if (before != after)
            undoStack()->push(new CSelectionRegionCmd(this, rect, before, after));
    }
    regionChanged();
}

void CSelectionObject::writeRegion(const QRect &rect, const QImage &part)
{
    // The region may have been dropped since the step was made, so the part is then written into
    // an empty mask.
    if (m_mask.isNull())
        m_mask = emptyMask();
    // A part that sticks out of the mask, or differs from rect in size or from the mask in format,
    // is refused whole; the row copies below rely on these checks.
    if (m_mask.isNull() || !m_mask.rect().contains(rect) || part.size() != rect.size()
        || part.format() != m_mask.format())
        return;
    // One byte per pixel, so the width is also the byte count. Rows are copied singly because the
    // two images can have different line lengths.
    for (int y = 0; y < rect.height(); ++y)
        std::memcpy(m_mask.scanLine(rect.y() + y) + rect.x(), part.constScanLine(y), size_t(rect.width()));
    regionChanged();
}

// The outline is drawn in page coordinates whatever the item's own position, so the page rectangle
// is mapped back into item coordinates to cover it.
QRectF CSelectionObject::boundingRect() const
{
    const QRectF rect = m_page ? m_page->getPageRect() : QRectF();
    return rect.isEmpty() ? CBaseObject::boundingRect() : sceneTransform().inverted().mapRect(rect);
}

QImage CSelectionObject::emptyMask() const
{
    // Rounds outward to whole pixels: a page 100.5 wide starting at 0 gets a mask 101 wide. A
    // missing page, an empty size or one that sizeAllowed rejects gives a null mask, which callers
    // test for.
    const QSize size = m_page ? m_page->getPageRect().toAlignedRect().size() : QSize();
    if (size.isEmpty() || !QImageEx::sizeAllowed(size))
        return QImage();
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(0);
    return mask;
}

// Counts each pixel above zero as a whole one, so a soft edge adds its full width. A null mask has
// no rows and gives 0.
int CSelectionObject::selectedPixelCount() const
{
    int count = 0;
    for (int y = 0; y < m_mask.height(); ++y) {
        const uchar *row = m_mask.constScanLine(y);
        count += int(std::count_if(row, row + m_mask.width(), [](uchar v) { return v != 0; }));
    }
    return count;
}

bool CSelectionObject::hasSelectionRegion() const { return !m_mask.isNull() && selectedPixelCount() > 0; }

bool CSelectionObject::getObjectSelectionBouding(QImage &mask, QRect &rect)
{
    mask = QImage();
    rect = Fx::nonZeroBounds(m_mask);
    if (!rect.isEmpty()) {
        // The crop is taken while rect is still in mask pixels; moving rect to page pixels first
        // would cut the wrong part.
        mask = m_mask.copy(rect);
        rect.translate(m_page ? m_page->getPageRect().toAlignedRect().topLeft() : QPoint());
    }
    // True for an empty region as well, so callers have to look at the mask or the rectangle.
    return true;
}

QImageEx CSelectionObject::getImageByName(const QString &name, void *buffer, int bufSize)
{
    if (name == QLatin1String("create_mask")) {
        QImage mask;
        QRect rect;
        getObjectSelectionBouding(mask, rect);
        return QImageEx(mask);
    }
    return CVDRootObject::getImageByName(name, buffer, bufSize);
}

// Without a region, or with one of another size, there is nothing to combine with and the shape
// becomes the region in any mode, "decrease" and "intersection" included.
void CSelectionObject::combineRegion(const QImage &shapeMask)
{
    QImage shape = shapeMask.convertToFormat(QImage::Format_Grayscale8);
    if (m_mask.isNull() || m_mode == QLatin1String("new") || m_mode == QLatin1String("all")
        || m_mask.size() != shape.size()) {
        m_mask = shape;
        regionChanged();
        return;
    }
    for (int y = 0; y < m_mask.height(); ++y) {
        uchar *old = m_mask.scanLine(y);
        const uchar *add = shape.constScanLine(y);
        for (int x = 0; x < m_mask.width(); ++x) {
            // With old 200 and added 100: increase gives 200, decrease min(200, 155) = 155,
            // intersection 100, difference 100. Working on values and not on yes or no keeps soft
            // edges soft. An unknown mode takes the shape's value.
            if (m_mode == QLatin1String("increase"))
                old[x] = std::max(old[x], add[x]);
            else if (m_mode == QLatin1String("decrease"))
                old[x] = std::min<int>(old[x], 255 - add[x]);
            else if (m_mode == QLatin1String("intersection"))
                old[x] = std::min(old[x], add[x]);
            else if (m_mode == QLatin1String("difference"))
                old[x] = uchar(std::abs(old[x] - add[x]));
            else
                old[x] = add[x];
        }
    }
    regionChanged();
}

void CSelectionObject::finishShape(const QImage &shapeMask)
{
    if (shapeMask.isNull())
        return;
    // The softness is applied to the new shape before it is merged, so the edges of the region
    // already there are not blurred again.
    QImage shape = shapeMask;
    if (m_soft > 0)
        boxBlurImage(shape, m_soft);
    combineRegion(shape);
}

QImage CSelectionObject::shapeMask(const QPainterPath &path) const
{
    QImage mask = emptyMask();
    if (mask.isNull())
        return mask;
    // Painted as alpha, read back as grey: the same bytes.
    QImage alpha(mask.size(), QImage::Format_Alpha8);
    alpha.fill(0);
    QPainter p(&alpha);
    // Hard edges are wanted while the softness is 0; antialiasing would leave partly selected
    // border pixels.
    p.setRenderHint(QPainter::Antialiasing, m_soft > 0);
    p.translate(-(m_page ? m_page->getPageRect().topLeft() : QPointF()));
    // A QPainterPath fills by the odd-even rule unless told otherwise, so a lasso or polygon that
    // crosses itself leaves the doubly enclosed part unselected.
    p.fillPath(path, QColor(0, 0, 0, 255));
    p.end();
    return Fx::alphaAsGrey(alpha);
}

QPainterPath CSelectionObject::dragPath(QPointF from, QPointF to) const
{
    QRectF r = QRectF(from, to).normalized();
    if (m_shape == QLatin1String("square") || m_shape == QLatin1String("circular")) {
        const double side = std::max(r.width(), r.height());
        // The longer side wins and the square grows from the start point towards the pointer. From
        // (100,100) to (70,110) the side is 30, the size (-30,30), and the normalized square spans
        // x 70 to 100 and y 100 to 130.
        r = QRectF(from, QSizeF(to.x() < from.x() ? -side : side, to.y() < from.y() ? -side : side)).normalized();
    }
    QPainterPath path;
    if (m_shape == QLatin1String("ellipse") || m_shape == QLatin1String("circular")) {
        path.addEllipse(r);
    } else if (m_shape == QLatin1String("diamond")) {
        path.addPolygon(QPolygonF(QVector<QPointF>{QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
                                                   QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())}));
        path.closeSubpath();
    } else if (m_shape == QLatin1String("star")) {
        path = starPath(r, 5);
    } else if (m_shape == QLatin1String("heart")) {
        path = heartPath(r);
    } else if (m_shape == QLatin1String("semicircle")) {
        path.moveTo(r.left(), r.bottom());
        // The ellipse is twice as high as the drag, so its upper half fills the rectangle exactly.
        // The arc starts at the left end, 180 degrees, and runs clockwise over the top to the
        // right end.
        path.arcTo(QRectF(r.left(), r.top(), r.width(), 2 * r.height()), 180, -180);
        path.closeSubpath();
    } else {
        // Any shape name not handled above is dragged as a rectangle.
        path.addRect(r);
    }
    return path;
}

CVDRootObject *CSelectionObject::selectedImage() const
{
    if (!m_page)
        return nullptr;
    for (CVDRootObject *obj : m_page->getSelectedObjects())
        if (obj && obj != this && obj->GetType() == ObjectType::Image && obj->GetGraphicsItemPtr())
            return obj;
    return nullptr;
}

CVDRootObject *CSelectionObject::pictureAt(QPointF pos) const
{
    if (!m_page)
        return nullptr;
    CVDRootObject *top = nullptr;
    for (CVDRootObject *obj : m_page->getObjects()) {
        QGraphicsItem *item = obj ? obj->GetGraphicsItemPtr() : nullptr;
        // The hit test uses the item's bounding rectangle in the scene, so transparent parts and
        // the empty corners around a rotated picture count as hits.
        if (!item || obj == this || obj->GetType() != ObjectType::Image || obj->GetSubType() == ObjectSubType::SelectionImage
            || !item->isVisible() || obj->isLocked() || !item->sceneBoundingRect().contains(pos))
            continue;
        // With equal z values the later object in the page's list wins.
        if (!top || item->zValue() >= top->GetGraphicsItemPtr()->zValue())
            top = obj;
    }
    return top;
}

QImage CSelectionObject::samplePicture(CVDRootObject *picture) const
{
    if (!m_page)
        return QImage();
    // The picture is rendered over the page rectangle and not at its own size, so that its pixels
    // line up with the mask; floodRegion refuses a sample of another size. ARGB32 is needed
    // because floodRegion reads the rows as QRgb.
    if (picture)
        return CDocRenderer::renderItems(m_page, QColor(Qt::transparent), false, {picture->GetGraphicsItemPtr()}, {},
                                         m_page->getPageRect().toAlignedRect())
            .convertToFormat(QImage::Format_ARGB32);
    return CDocRenderer::renderPage(m_page, true, false).convertToFormat(QImage::Format_ARGB32);
}

QImage CSelectionObject::floodRegion(const QImage &picture, QPoint seed, bool contiguous) const
{
    QImage mask = emptyMask();
    // Null, unlike an empty mask, tells the caller that nothing could be sampled, for instance
    // after a click outside the page.
    if (picture.isNull() || mask.isNull() || picture.size() != mask.size() || !picture.rect().contains(seed))
        return QImage();
    const QRgb target = picture.pixel(seed);
    // Turns the percentage into a channel distance: 20 gives 51, and 100 gives 255, which matches
    // any colour.
    const int tolerance = int(std::lround(std::clamp(m_allowance, 0, 100) * 2.55));
    auto matches = [&](int x, int y) {
        return channelDistance(reinterpret_cast<const QRgb *>(picture.constScanLine(y))[x], target) <= tolerance;
    };
    if (!contiguous) {
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (matches(x, y))
                    mask.scanLine(y)[x] = 255;
        return mask;
    }
    // An explicit stack and not recursion, as a large area would exhaust the call stack. Just the
    // four direct neighbours are tried, so areas that touch at a corner stay separate.
    QVector<QPoint> stack{seed};
    mask.scanLine(seed.y())[seed.x()] = 255;
    while (!stack.isEmpty()) {
        const QPoint p = stack.takeLast();
        const QPoint next[4] = {{p.x() + 1, p.y()}, {p.x() - 1, p.y()}, {p.x(), p.y() + 1}, {p.x(), p.y() - 1}};
        for (const QPoint &n : next) {
            if (!mask.rect().contains(n) || mask.constScanLine(n.y())[n.x()] || !matches(n.x(), n.y()))
                continue;
            // Marked when pushed and not when taken off, so that no pixel enters the stack twice.
            mask.scanLine(n.y())[n.x()] = 255;
            stack.append(n);
        }
    }
    return mask;
}

bool CSelectionObject::limitToRegion(QImage &shape) const
{
    if (shape.size() != m_mask.size())
        return false;
    bool any = false;
    for (int y = 0; y < shape.height(); ++y) {
        uchar *row = shape.scanLine(y);
        const uchar *kept = m_mask.constScanLine(y);
        for (int x = 0; x < shape.width(); ++x) {
            // The smaller value wins, so the soft edge of the region carries over into the shape.
            row[x] = std::min(row[x], kept[x]);
            any = any || row[x] != 0;
        }
    }
    return any;
}

bool CSelectionObject::dropUnfinishedShape()
{
    // An open polygon has corners but no drag, so both have to be tested. The finished region in
    // m_mask stays.
    if (!m_dragging && m_points.isEmpty())
        return false;
    m_dragging = false;
    m_points.clear();
    update();
    return true;
}

// Sampled shapes are done at the press, a polygon gathers one corner per click, and the others
// start a drag that moveTo and releaseAt carry on. False means that the press had no effect on a
// region or picture.
bool CSelectionObject::pressAt(QPointF pos)
{
    ensureOnScene();
    if (isClipFrame())
        return clipPress(pos);
    const QPoint pixel = (pos - (m_page ? m_page->getPageRect().topLeft() : QPointF())).toPoint();
    if (m_shape == QLatin1String("magic") || m_shape == QLatin1String("color_range")
        || m_shape == QLatin1String("bucket")) {
        // They look at the selected picture, else at the page as shown. Without a selected
        // picture the bucket fills into the picture under the click, else into a new layer.
        const bool bucket = m_shape == QLatin1String("bucket");
        CVDRootObject *target = selectedImage();
        const QImage picture = samplePicture(target);
        // Looked up after the sampling on purpose: without a selected picture the colours come
        // from the whole page, while the fill goes to the picture under the click.
        if (bucket && !target)
            target = pictureAt(pos);
        // Kept for the colour in regionInfo, and set before the region is finished because that
        // sends the report.
        if (picture.rect().contains(pixel))
            m_lastColor = QColor::fromRgba(picture.pixel(pixel));
        QImage region = floodRegion(picture, pixel, m_shape != QLatin1String("color_range"));
        if (region.isNull())
            return false;
        if (bucket) {
            // A selection limits the fill as it limits the brush: the part of the colour
            // region inside it, and nothing for a click outside it.
            if (hasSelectionRegion()
                && (!m_mask.rect().contains(pixel) || !m_mask.constScanLine(pixel.y())[pixel.x()]
                    || !limitToRegion(region)))
                return false;
            // The record that fillPicture sends names a colour but no area, so the colour region
            // takes the place of m_mask meanwhile. The user's region returns whether or not the
            // fill worked, and with no regionChanged call the outline stays as it was.
            const QImage kept = m_mask;
            m_mask = region;
            const bool filled = fillPicture(target, bucketColor());
            m_mask = kept;
            return filled;
        }
        finishShape(region);
        return true;
    }
    if (m_shape == QLatin1String("magnetic") || m_shape == QLatin1String("face"))
        return CStagedFeature::warnOnce(QStringLiteral("selection shape %1").arg(m_shape));
    if (m_shape == QLatin1String("polygon")) {
        // Clicks add corners; a click near the first corner closes the polygon.
        if (m_points.size() > 2 && QLineF(m_points.first(), pos).length() <= kCloseDistance) {
            QPainterPath path;
            path.addPolygon(m_points);
            path.closeSubpath();
            // Copied because m_points is cleared first, so that the repaint no longer shows the
            // open polygon, while polygonDrawn still needs the corners. toPolygon rounds them to
            // whole units.
            const QPolygonF corners = m_points;
            m_points.clear();
            IFramework *framework = GetFramework();
            if (framework && framework->getStringValue(QStringLiteral("current_shape")) == QLatin1String("polygon")) {
                // The shape tool turns the corners into a polygon object; no region is made.
                update();
                CNotifyDispatcher::polygonDrawn(corners.toPolygon(), 0.0);
                return true;
            }
            finishShape(shapeMask(path));
        } else {
            // The first three clicks land here wherever they fall, since closing needs three
            // corners. After that, with the first corner at (0,0), a click at (3,4) is exactly 5
            // away and closes, while one at (4,4) adds a corner.
            m_points.append(pos);
            update();
        }
        return true;
    }
    m_dragging = true;
    m_dragStart = m_dragNow = pos;
    // Starts the lasso's track. For other shapes this one point stays alone and the path comes
    // from m_dragStart and m_dragNow.
    m_points = QPolygonF(QVector<QPointF>{pos});
    return true;
}

bool CSelectionObject::moveTo(QPointF pos)
{
    if (isClipFrame()) {
        clipMove(pos);
        return true;
    }
    if (!m_dragging)
        return false;
    m_dragNow = pos;
    if (m_shape == QLatin1String("lasso"))
        m_points.append(pos);
    update();
    return true;
}

bool CSelectionObject::releaseAt(QPointF pos)
{
    if (isClipFrame()) {
        clipMove(pos);
        m_clipHandle = -1;
        clipRegion();
        return true;
    }
    if (!m_dragging)
        return false;
    // Has to run while m_dragging is still true, or moveTo would ignore it and the lasso would
    // lose its last point.
    moveTo(pos);
    m_dragging = false;
    QPainterPath path;
    if (m_shape == QLatin1String("lasso")) {
        path.addPolygon(m_points);
        path.closeSubpath();
    } else {
        path = dragPath(m_dragStart, pos);
    }
    m_points.clear();
    // Both sides must be under one unit, so a thin but long drag still counts as a shape.
    if (path.boundingRect().width() < 1.0 && path.boundingRect().height() < 1.0) {
        // A click without a drag drops a new region.
        if (m_mode == QLatin1String("new") && !m_mask.isNull()) {
            m_mask = QImage();
            regionChanged();
        }
        return true;
    }
    finishShape(shapeMask(path));
    return true;
}

bool CSelectionObject::SetSpecialProperty(int code, QDataStream &stream, bool flag)
{
    if (code != 203)
        return CBaseObject::SetSpecialProperty(code, stream, flag);
    // Code 203 carries one QVariantMap. A stream that cannot be read is refused before any setting
    // changes.
    QVariantMap record;
    stream >> record;
    if (stream.status() != QDataStream::Ok)
        return false;
    return applyRecord(record);
}

bool CSelectionObject::applyRecord(const QVariantMap &record)
{
    const QString type = record.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("create_selection")) {
        const QPolygonF points = pointsOf(record.value(QStringLiteral("points")));
        if (points.size() < 3)
            return false;
        QPainterPath path;
        path.addPolygon(points);
        path.closeSubpath();
        ensureOnScene();
        // The polygon is softened and combined by the settings in force, just like one drawn by
        // hand.
        finishShape(shapeMask(path));
        return true;
    }
    if (type != kSelect)
        return false;
    // Keys add up over records: one that sends just a mode leaves an earlier colour in place for
    // bucketColor.
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        m_record.insert(it.key(), it.value());
    // A record that repeats the shape leaves the input in progress alone.
    if (record.contains(QStringLiteral("shape")) && record.value(QStringLiteral("shape")).toString() != m_shape) {
        m_shape = record.value(QStringLiteral("shape")).toString();
        m_points.clear();
        m_dragging = false;
    }
    if (record.contains(QStringLiteral("mode")))
        m_mode = record.value(QStringLiteral("mode")).toString();
    if (record.contains(QStringLiteral("allowance")))
        m_allowance = std::clamp(record.value(QStringLiteral("allowance")).toInt(), 0, 100);
    if (record.contains(QStringLiteral("soft")))
        m_soft = std::clamp(record.value(QStringLiteral("soft")).toInt(), 0, 100);
    if (!record.contains(QStringLiteral("action")))
        return true;
    // Reads the action from the new record and not from m_record, so an earlier action is not run
    // again by a record that changes a setting.
    return runAction(record.value(QStringLiteral("action")).toString(), record);
}

bool CSelectionObject::runAction(const QString &action, const QVariantMap &record)
{
    // A missing radius reads as 0, for which inflate changes nothing.
    const int radius = std::clamp(record.value(QStringLiteral("radius")).toInt(), -kMaxRadius, kMaxRadius);
    if (action.isEmpty())
        return true;
    if (action == QLatin1String("cancel")) {
        endClipFrame();
        m_mask = QImage();
        m_points.clear();
        m_dragging = false;
        regionChanged();
        return true;
    }
    // The remaining actions work on an existing region; without one, even "reverse" fails and does
    // not select the whole page.
    if (m_mask.isNull())
        return false;
    if (action == QLatin1String("reverse")) {
        m_mask.invertPixels();
    } else if (action == QLatin1String("inflate_selection")) {
        inflate(m_mask, radius);
    } else if (action == QLatin1String("feather_selection")) {
        // Feathering has no inward form, so a negative radius becomes 0.
        boxBlurImage(m_mask, std::max(0, radius));
    } else {
        return false;
    }
    regionChanged();
    return true;
}

QVariantMap CSelectionObject::emptyRegionInfo()
{
    return {{QStringLiteral("pixels"), 0},
            {QStringLiteral("percent"), 0},
            {QStringLiteral("color"), QString()},
            {QStringLiteral("position"), QString()},
            {QStringLiteral("size"), QStringLiteral("(0,0)")}};
}

QVariantMap CSelectionObject::regionInfo()
{
    const int pixels = selectedPixelCount();
    QImage mask;
    QRect rect;
    getObjectSelectionBouding(mask, rect);
    // Multiplied as double, so a large page cannot overflow int. A 100 by 50 mask with 1250
    // selected pixels gives 25 percent.
    const double total = m_mask.isNull() ? 0.0 : double(m_mask.width()) * m_mask.height();
    return {{QStringLiteral("pixels"), pixels},
            {QStringLiteral("percent"), total > 0 ? pixels * 100.0 / total : 0.0},
            {QStringLiteral("position"), QStringLiteral("%1,%2").arg(rect.x()).arg(rect.y())},
            {QStringLiteral("size"), QStringLiteral("%1x%2").arg(rect.width()).arg(rect.height())},
            {QStringLiteral("color"), m_lastColor.isValid() ? m_lastColor.name(QColor::HexArgb) : QString()}};
}

void CSelectionObject::regionChanged()
{
    m_outline = QPainterPath();
    const QVariantMap info = regionInfo();
    // Tests the count and not the mask, since a mask of zeros is still a mask but has no outline.
    if (info.value(QStringLiteral("pixels")).toInt() > 0) {
        m_outline = Fx::maskOutline(m_mask);
        // The outline is traced in mask pixels, while drawContent paints it in page coordinates
        // together with the drag path.
        m_outline.translate(m_page ? m_page->getPageRect().topLeft() : QPointF());
    }
    update();
    // Effects of a worker thread read the region the objects worked out here.
    if (m_page)
        for (CVDRootObject *obj : m_page->getSelectedObjects())
            if (obj && obj != this)
                obj->clearLayerEffectCache(kRegionChanged);
    // Sent last, so that a listener that asks back finds the new outline and the effect caches
    // already cleared.
    CNotifyDispatcher::selectionInfoChanged(info);
}

void CSelectionObject::ensureOnScene()
{
    // Does nothing when the object is already on a scene or the page has none. Input and records
    // call it again for an object that found no scene when it was made.
    QGraphicsScene *scene = m_page ? m_page->getScene() : nullptr;
    if (scene && !this->scene()) {
        scene->addItem(this);
        setZValue(kOutlineZ);
    }
}

QColor CSelectionObject::bucketColor() const
{
    // The bucket bar's confirmed fill wins over a colour in the record.
    if (IFramework *fw = GetFramework()) {
        if (CToolSettings *settings = fw->getToolSettings()) {
            const QVariant fill = settings->fillParam();
            if (fill.canConvert<CPageBgProp>()) {
                const CPageBgProp prop = fill.value<CPageBgProp>();
                // FillNone is an answer too: it gives transparent and does not fall through to the
                // record's colour.
                QColor color = prop.fillType() == CPageBgProp::FillNone ? QColor(Qt::transparent) : prop.color();
                return color;
            }
        }
    }
    return QColor(m_record.value(QStringLiteral("color"), QStringLiteral("red")).toString());
}

bool CSelectionObject::fillPicture(CVDRootObject *target, const QColor &color)
{
    if (!m_page)
        return false;
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    // HexArgb keeps the alpha, so a transparent bucket colour survives the trip through text.
    out << QVariantMap{{QStringLiteral("type"), kSelect},
                       {QStringLiteral("action"), QStringLiteral("fill")},
                       {QStringLiteral("color"), color.name(QColor::HexArgb)}};
    if (target)
        return target->SetSpecialProperty(203, block, false);
    IFramework *framework = GetFramework();
    // Null for an empty page size or when the memory cannot be had, which is tested before an undo
    // group is opened.
    QImage blank(m_page->getPageSize().toSize(), QImage::Format_ARGB32);
    if (!framework || blank.isNull())
        return false;
    blank.fill(Qt::transparent);
    // The new layer and its fill are one step to undo.
    undoStack()->beginUndoGroup(QStringLiteral("IDS_IMAGE_fill"));
    CVDRootObject *layer = framework->createObjectFromImage(ObjectType::Image, blank, -1, true, m_page);
    // The layer has to be on the page before it is filled; each step runs only if the one before
    // it worked.
    const bool filled = layer && m_page->addObject(layer, QPointF(0, 0), false, true)
                        && layer->SetSpecialProperty(203, block, false);
    // Closed after a failure too, or later steps would join this group.
    undoStack()->endUndoGroup();
    return filled;
}

void CSelectionObject::drawContent(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *widget)
{
    if (CPageInteraction::isContentOnly(widget))
        return;
    if (isClipFrame()) {
        paintClipFrame(painter);
        return;
    }
    QPainterPath path = m_outline;
    // A lasso drag and an open polygon are both drawn from m_points, other drags from their two
    // end points.
    if (m_dragging && m_shape != QLatin1String("lasso"))
        path.addPath(dragPath(m_dragStart, m_dragNow));
    else if (m_points.size() > 1)
        path.addPolygon(m_points);
    if (path.isEmpty())
        return;
    painter->save();
    // The path is in page coordinates, so the item's own transform is cancelled and just the
    // view's remains.
    painter->setWorldTransform(sceneTransform().inverted() * painter->worldTransform());
    // Width 0 makes a cosmetic pen, one pixel wide at any zoom. The black dashes over a solid
    // white line keep the outline visible on dark and light pictures.
    QPen pen(Qt::white, 0);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    pen.setColor(Qt::black);
    pen.setDashPattern({4, 4});
    painter->setPen(pen);
    painter->drawPath(path);
    painter->restore();
}
