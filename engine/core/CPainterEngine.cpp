/*
 * Paints brush strokes straight into the pixels of the current document's painter layer. A stroke
 * runs beginStroke, strokeTo, endStroke: begin resolves the layer, resets the stroke state and
 * sets the first dab, strokeTo spaces dabs along the path, and end turns the touched tiles into an
 * undo step. dab reads the parameters and routes to stamp, smudge or filter, which share the tip
 * shape, the selection clip and the tiles. A tile keeps the pixels from before the stroke plus the
 * coverage gathered so far; stamping composes from these, so overlapping dabs act as one layer of
 * paint. Parameters and presets merge into one map, from which the tip and grain pictures are
 * decoded.
 */
#include "CPainterEngine.h"

#include "BlendKernels.h"
#include "CBaseObject.h"
#include "CBrushPreset.h"
#include "CDocument.h"
#include "CNotifyDispatcher.h"
#include "CUndoRedo.h"
#include "CVDRootObject.h"
#include "CVdPage.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ImageBlur.h"
#include "commands/CPixelEditCmd.h"
#include "commands/CTileEditCmd.h"
#include "fx/FxMask.h"

#include <QDir>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// Floor of the size factor under pressure or jitter, so a very light touch still paints: at size
// 40 the dab does not shrink below 4 pixels.
constexpr double kMinPressureSize = 0.1;
constexpr double kStartSize = 600;
constexpr int kSprayDots = 12;
constexpr int kParticleDots = 4;
constexpr int kHairyBristles = 5;
constexpr int kCurveBristles = 3;
// Dab size of the hairy and sketch brushes as a share of the brush size; curve bristles take half
// of it.
constexpr double kFineShare = 0.15;
// Exponent of the gauss mask at the rim: exp(-4.5) is about 0.011, so the cut to zero there is
// hardly visible.
constexpr double kGaussFalloff = 4.5;

IDocument *currentDocument()
{
    IFramework *framework = GetFramework();
    return framework ? framework->getCurrentDocument() : nullptr;
}

// Shifts and odd multipliers can be undone, so different inputs give different results. Zero maps
// to zero, which is why uniform adds a constant before hashing.
quint32 hash32(quint32 x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Advances the state and uses its low 24 bits, so the result lies in 0 to just under 1 and the
// same starting state repeats the same series.
double uniform(quint32 &state)
{
    state = hash32(state + 0x9e3779b9U);
    return (state & 0xffffff) / double(0x1000000);
}

// Row in the high 16 bits, column in the low 16, so both must stay below 65536. Column 2 of row 1
// gives 65538.
quint32 tileKey(int tx, int ty)
{
    return (quint32(ty) << 16) | quint32(tx);
}

// The pixels a dab of that size can reach, inside the picture.
QRect dabRect(const QPointF &centre, double size, const QRect &bounds)
{
    // One pixel more than the radius leaves room for the soft rim. Size 10 at (20, 20) reaches
    // from 14 to 26 on both axes. A dab outside the bounds gives an empty rectangle, which callers
    // test for.
    const double reach = size / 2.0 + 1.0;
    return QRectF(centre.x() - reach, centre.y() - reach, 2 * reach, 2 * reach).toAlignedRect().intersected(bounds);
}

// p moved towards q by k (0–1), channel by channel.
QRgb mix(QRgb p, QRgb q, double k)
{
    // Adding 0.5 before the cut to int rounds to the nearest value. All channels move by the same
    // share, so two premultiplied pixels mix into one whose colours still do not exceed its alpha.
    return qRgba(int(qRed(p) + (qRed(q) - qRed(p)) * k + 0.5), int(qGreen(p) + (qGreen(q) - qGreen(p)) * k + 0.5),
        int(qBlue(p) + (qBlue(q) - qBlue(p)) * k + 0.5), int(qAlpha(p) + (qAlpha(q) - qAlpha(p)) * k + 0.5));
}

// Stretches a tip picture so that its darkest pixel is full coverage: at full opacity and
// flow a tip paints the chosen colour itself, not a lighter shade of it.
void fullStrengthTip(QImage &tip)
{
    if (tip.isNull())
        return;
    // Dark means coverage here, and one byte is one pixel, so the picture has to be 8-bit grey.
    int darkest = 255;
    for (int y = 0; y < tip.height(); ++y) {
        const uchar *line = tip.constScanLine(y);
        darkest = std::min(darkest, int(*std::min_element(line, line + tip.width())));
    }
    // At 0 the tip is at full strength already; at 255 it is blank and the gain below would divide
    // by zero.
    if (darkest == 0 || darkest == 255)
        return;
    // Distances from white are scaled. With a darkest pixel of 153 the gain is 255 / 102 = 2.5, so
    // 153 becomes 0 and 205 becomes 255 - 50 * 2.5 = 130.
    const double gain = 255.0 / (255 - darkest);
    for (int y = 0; y < tip.height(); ++y) {
        uchar *line = tip.scanLine(y);
        for (int x = 0; x < tip.width(); ++x)
            line[x] = uchar(qBound(0, int(std::lround(255 - (255 - line[x]) * gain)), 255));
    }
}

} // namespace

// What a dab needs, read from the parameters once per dab.
struct CPainterEngine::Brush {
    // Full width of the dab in layer pixels, after pressure and jitter.
    double size = 40;
    // Share of the radius that has full coverage before the fall-off starts; 1 leaves just the
    // anti-aliased rim.
    double hardness = 1.0;
    // Caps what the stroke as a whole can reach when stamping, while flow is what one dab adds
    // towards that cap.
    double opacity = 1.0;
    double flow = 1.0;
    // Share of the pixels under a dab that take paint; the others are skipped by noise.
    double density = 1.0;
    double ratio = 1.0;
    double angle = 0.0;
    // Zero means not set: smudge then uses the opacity as its rate.
    double smudgeRate = 0.0;
    // Shapes the rim into a star from 3 on; 2 or less leaves the plain outline.
    int spikes = 2;
    QString tip;
    QString mask;
    QString paintop;
    QString mode;
    bool aliased = false;
    bool erase = false;
    bool preserveAlpha = false;
    QRgb colour = qRgb(0, 0, 0);
    quint32 salt = 0;
};

CPainterEngine::CPainterEngine(const QString &painterPath, const QString &appPath) :
    m_painterPath(painterPath), m_sharePath(QDir(appPath).filePath(QStringLiteral("share")))
{
    m_params = CBrushPreset::defaults();
    // Has to follow the defaults, which replace the whole map.
    m_params.insert(QStringLiteral("radius"), kStartSize);
}

CPainterEngine::~CPainterEngine() = default;

void CPainterEngine::setOption(int id, bool on)
{
    m_options.insert(id, on);
}

// Lists the presets relative to the share folder, those of "presets" first, sorted by name within
// a folder. The list is emptied first so that a second call does not double it. An absent folder
// adds nothing and is no failure.
bool CPainterEngine::loadResources()
{
    m_presets.clear();
    for (const QString &folder : {QStringLiteral("presets"), QStringLiteral("defaultpresets")}) {
        const QDir dir(m_sharePath + QLatin1Char('/') + folder);
        for (const QString &name : dir.entryList({QStringLiteral("*.kpp")}, QDir::Files, QDir::Name))
            m_presets.append(folder + QLatin1Char('/') + name);
    }
    return true;
}

// Lays the preset's values over the current ones; keys the preset does not bring keep their value.
// A preset with problems is reported once per path, however often it is picked. The share folder
// moves along with the preset, so the pictures must be decoded after this call, as setParams does.
void CPainterEngine::loadPreset(const QString &path)
{
    QStringList problems;
    const QVariantMap preset = CBrushPreset::load(path, &problems);
    if (!problems.isEmpty() && !m_warnedPresets.contains(path)) {
        m_warnedPresets.insert(path);
        qWarning("Brush preset %s: default used for %s", qPrintable(QDir::toNativeSeparators(path)),
            qPrintable(problems.join(QStringLiteral(", "))));
    }
    for (auto it = preset.cbegin(); it != preset.cend(); ++it)
        m_params.insert(it.key(), it.value());
    // Its pictures lie beside the preset's folder.
    m_sharePath = QFileInfo(path).absoluteDir().absoluteFilePath(QStringLiteral(".."));
}

// Decodes the tip and grain named in the parameters. The built-in shapes leave the tip picture
// null, which makes tipValue compute the shape instead.
void CPainterEngine::refreshPictures()
{
    const QString share = m_sharePath;
    const QString tip = m_params.value(QStringLiteral("tip")).toString();
    const bool shape = tip.isEmpty() || tip == QLatin1String("round") || tip == QLatin1String("square")
        || tip == QLatin1String("ellipse");
    // Eight-bit grey because fullStrengthTip and tipValue read one byte per pixel.
    m_tip = shape
        ? QImage()
        : CBrushPreset::picture(share, QStringLiteral("tips"), tip).convertToFormat(QImage::Format_Grayscale8);
    fullStrengthTip(m_tip);
    const QString grain = m_params.value(QStringLiteral("grain")).toString();
    m_grain = grain.isEmpty()
        ? QImage()
        : CBrushPreset::picture(share, QStringLiteral("grains"), grain).convertToFormat(QImage::Format_Grayscale8);
}

// The preset goes in first, so values passed in the same call win over the preset's own. A refused
// tip or grain name leaves the earlier one in place.
void CPainterEngine::setParams(const QVariantMap &params, int, const QString &)
{
    const QString kpp = params.value(QStringLiteral("kpp_file")).toString();
    if (!kpp.isEmpty()) {
        loadPreset(kpp);
        m_params.insert(QStringLiteral("current_kpp_file"), kpp);
    }
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (it.key() == QLatin1String("tip") || it.key() == QLatin1String("grain")) {
            QVariant name;
            if (!CBrushPreset::accept(it.key(), it.value(), &name))
                continue; // a path is never a picture name
        }
        m_params.insert(it.key(), it.value());
    }
    // Decoding is skipped for changes that cannot affect the pictures, such as size or colour.
    if (!kpp.isEmpty() || params.contains(QStringLiteral("tip")) || params.contains(QStringLiteral("grain")))
        refreshPictures();
}

QVariantMap CPainterEngine::getParams()
{
    return m_params;
}

bool CPainterEngine::keyEvent(QKeyEvent *event)
{
    // Only Escape ends a session; the window steps brush sizes itself.
    if (!event || event->type() != QEvent::KeyPress || event->key() != Qt::Key_Escape)
        return false;
    IDocument *document = currentDocument();
    if (!document || !document->getPainterObject())
        return false;
    // The running stroke becomes its undo step before the session is finished, while the document
    // still has its painter object.
    if (m_stroking)
        endStroke();
    document->finishPainting(true);
    return true;
}

// Also true between two strokes, as long as the document has a painter object.
bool CPainterEngine::statusQuery()
{
    IDocument *document = currentDocument();
    return m_stroking || (document && document->getPainterObject());
}

// The release that would end the stroke may not arrive once focus is gone, so what is painted so
// far is closed as a finished stroke.
void CPainterEngine::onFocusLost(int)
{
    if (m_stroking)
        endStroke();
}

// Replays the shape's points as an ordinary stroke at full pressure, so it gets the brush, the
// spacing and one undo step like a hand-drawn one. A single point is ignored.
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

// The engine must live on the heap, and the caller's pointer is invalid afterwards.
void CPainterEngine::release()
{
    delete this;
}

// Drops the stroke without an undo step, since its document is going away. Strokes on the layer of
// another document are left running.
void CPainterEngine::onDocumentClosed(IDocument *document)
{
    if (m_stroking && document && document->getPainterObject() == m_object) {
        m_stroking = false;
        m_object = nullptr;
        m_tiles.clear();
        closeLayerGroup();
    }
}

void CPainterEngine::onViewRemoved(QGraphicsView *) { }

// The guard is tested before GetPage because m_object is a plain pointer that does not notice the
// deletion of its layer.
bool CPainterEngine::isPaintingOn(const IVdPage *page)
{
    return page && m_stroking && m_object && m_objectGuard && m_object->GetPage() == page;
}

bool CPainterEngine::renderImage(QGraphicsView *, int, QImageEx &, QRect, bool, bool, double)
{
    return false;
}

// Gives the stroke's layer, or null once the guard shows that it was deleted. In that case the
// stroke is dropped here, with its tiles and its open undo group, so callers need just the null
// test.
CVDRootObject *CPainterEngine::liveObject()
{
    if (m_object && !m_objectGuard) {
        m_object = nullptr;
        m_stroking = false;
        m_tiles.clear();
        m_dirty = QRect();
        closeLayerGroup();
    }
    return m_object;
}

CVDRootObject *CPainterEngine::target() const
{
    IDocument *document = currentDocument();
    CVDRootObject *layer = document ? document->getPainterObject() : nullptr;
    // A layer taken off its page (the step that made it undone) takes no paint: the next
    // stroke asks for a layer again.
    auto *page = layer ? dynamic_cast<CVdPage *>(layer->GetPage()) : nullptr;
    // The contains test needs a CVdPage; a layer without one is returned as it is.
    return page && !page->contains(layer) ? nullptr : layer;
}

// Maps scene to item to pixel coordinates, so a moved, turned or scaled layer is painted where the
// pointer is. With a frame from -50 to 50 holding 200 pixels, local 0 becomes 50 * 200 / 100 =
// 100. An empty frame would divide by zero and returns the local point.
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

// Returns false, with no stroke running and no undo group left open, when there is no layer with
// suitable pixels. A stroke still running is finished first.
bool CPainterEngine::beginStroke(const QPointF &scenePos, double pressure)
{
    if (m_stroking)
        endStroke();
    // Without a layer with pixels to paint on (none, or a group), the window is asked for one.
    CVDRootObject *layer = target();
    // An image without editable pixels passes this test, because it is asked to prepare them
    // further down.
    if (!layer || (!layer->editablePixels() && layer->GetType() != ObjectType::Image)) {
        // A layer made for the stroke is one step with it: one undo takes both away.
        if (auto *document = dynamic_cast<CDocument *>(currentDocument())) {
            // Opened before the request so that the creation of the layer falls inside the group.
            // endStroke or one of the failure exits closes it.
            document->beginUndoGroup(QStringLiteral("IDS_PAINTER_STROKE"));
            m_groupDocument = document;
        }
        CNotifyDispatcher::painterLayerRequested();
    }
    // Looked up again straight after the request, so a layer made for it has to be in place by the
    // time that call returns.
    m_object = target();
    m_objectGuard = dynamic_cast<QObject *>(m_object);
    // Null both when there is no layer and when the layer is no QObject; without a guard its
    // deletion could not be noticed.
    if (!m_objectGuard) {
        m_object = nullptr;
        closeLayerGroup();
        return false;
    }
    // Tells the image that painting starts, with an empty stream as there is no value to pass.
    // Whether it has pixels now is settled by the next check.
    if (!m_object->editablePixels()) {
        QByteArray none;
        QDataStream stream(&none, QIODevice::ReadOnly);
        m_object->SetSpecialProperty(SpecialProperty::PainterStarts, stream, false);
    }
    QImage *pixels = m_object->editablePixels();
    // The pixel loops read four bytes as one QRgb and count on premultiplied colours, so another
    // format is turned down.
    if (!pixels || pixels->format() != QImage::Format_ARGB32_Premultiplied) {
        m_object = nullptr;
        closeLayerGroup();
        return false;
    }
    m_tiles.clear();
    m_gridCells.clear();
    m_dirty = QRect();
    m_stroking = true;
    m_erasing = false;
    m_carry = 0.0;
    m_dabCount = 0;
    m_tileCount = 0;
    m_haveSmudge = false;
    // A new seed per stroke varies its noise, and it stays fixed during the stroke so that
    // recomposing a pixel repeats the same noise value.
    m_seed = hash32(m_seed + 1);
    // Needs m_object and its pixels, and must come before the first dab, which is clipped already.
    // The selection is read once, so the whole stroke uses the same mask.
    m_clip = selectionClip();
    m_last = toPixels(scenePos);
    m_lastDab = m_last;
    m_lastPressure = pressure;
    // A press without any movement thus leaves a mark.
    dab(m_last, pressure);
    return true;
}

// Sets dabs at even distances from the last point to this one, whatever the distance between
// pointer events. Returns false when no stroke is running or its layer is gone.
bool CPainterEngine::strokeTo(const QPointF &scenePos, double pressure)
{
    if (m_stroking && !target()) {
        // The layer went away under a stroke: the stroke ends with it.
        endStroke();
        return false;
    }
    if (!m_stroking || !liveObject())
        return false;
    const QPointF to = toPixels(scenePos);
    const double size = qMax(1.0, m_params.value(QStringLiteral("radius")).toDouble());
    const double spacing = qBound(0.01, m_params.value(QStringLiteral("spacing"), 0.1).toDouble(), 10.0);
    // The distance follows the nominal size, not the pressure: size 40 at spacing 0.1 gives 4
    // pixels. The floor limits a tiny brush to two dabs per pixel of path.
    const double step = qMax(0.5, size * spacing);
    const QPointF delta = to - m_last;
    const double length = std::hypot(delta.x(), delta.y());
    // m_carry is the way gone since the last dab. With step 10, carry 4 and a length of 25 the
    // dabs fall at 6 and 16; the carry becomes 9, so the next segment starts with a dab after 1
    // pixel.
    double travelled = step - m_carry;
    while (travelled <= length) {
        const double t = length > 0 ? travelled / length : 1.0;
        // Pressure runs evenly between the two events, so the width changes without jumps.
        dab(m_last + delta * t, m_lastPressure + (pressure - m_lastPressure) * t);
        travelled += step;
    }
    m_carry = length - (travelled - step);
    m_last = to;
    m_lastPressure = pressure;
    return true;
}

// Gives the page selection as a mask in the layer's own pixels: 0 blocks paint, 255 lets it
// through. A null image means no limit, and is also returned when the mask cannot be mapped onto
// the layer.
QImage CPainterEngine::selectionClip() const
{
    IDocument *document = currentDocument();
    IVdPage *page = document ? document->getCurrentPage() : nullptr;
    CVDRootObject *selection = page ? page->getSelectionObject() : nullptr;
    QGraphicsItem *item = m_object ? m_object->GetGraphicsItemPtr() : nullptr;
    const QImage *pixels = m_object ? m_object->editablePixels() : nullptr;
    QImage pageMask;
    QRect pageRect;
    if (!selection || selection == m_object || !item || !pixels || pixels->isNull() || !selection->hasSelectionRegion()
        || !selection->getObjectSelectionBouding(pageMask, pageRect) || pageMask.isNull())
        return QImage();
    // Page pixels → the layer's pixels, sampled smoothly so a feathered edge stays soft.
    const QRectF frame = m_object->getClientRect();
    if (frame.isEmpty())
        return QImage();
    // Qt applies the scale first and the shift second: with a frame from -50 to 50 and 200 pixels,
    // pixel 100 scales to 50 and moves to 0.
    const QTransform pixelToItem = QTransform::fromTranslate(frame.x(), frame.y())
                                       .scale(frame.width() / pixels->width(), frame.height() / pixels->height());
    const QTransform pageToScene = QTransform::fromTranslate(page->getPageRect().x(), page->getPageRect().y());
    bool invertible = false;
    // In Qt's products the left factor acts first: page to scene, then back from scene through the
    // item to its pixels. An item squeezed to nothing has no inverse.
    const QTransform pageToPixel = pageToScene * (pixelToItem * item->sceneTransform()).inverted(&invertible);
    if (!invertible)
        return QImage();
    QImage clip(pixels->size(), QImage::Format_Alpha8);
    // A new QImage holds undefined bytes; zero makes what the selection's mask does not reach
    // count as outside.
    clip.fill(0);
    QPainter painter(&clip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(pageToPixel);
    painter.drawImage(pageRect.topLeft(), Fx::greyAsAlpha(pageMask.convertToFormat(QImage::Format_Grayscale8)));
    return clip;
}

// Runs after a dab has changed the pixels and takes the change back where the mask forbids it,
// using the tiles' saved pixels.
void CPainterEngine::clipToSelection(const QRect &rect)
{
    if (m_clip.isNull())
        return;
    // Outside the selection the pixels stay as the stroke found them.
    QImage *pixels = m_object->editablePixels();
    const int bpl = pixels->bytesPerLine();
    uchar *bits = pixels->bits();
    for (int ty = rect.top() / TileSide; ty <= rect.bottom() / TileSide; ++ty) {
        for (int tx = rect.left() / TileSide; tx <= rect.right() / TileSide; ++tx) {
            const Tile &tile = tileAt(tx, ty);
            const QRect part = tile.rect.intersected(rect);
            for (int y = part.top(); y <= part.bottom(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(bits + y * bpl);
                // Shifted back by the tile's left edge so that layer coordinates index it
                // directly: for a tile starting at 64, from[70] is its pixel 6.
                const QRgb *from = reinterpret_cast<const QRgb *>(tile.before.constScanLine(y - tile.rect.top()))
                    - tile.rect.left();
                const uchar *inside = m_clip.constScanLine(y);
                for (int x = part.left(); x <= part.right(); ++x) {
                    if (inside[x] == 255)
                        continue;
                    // Partly selected pixels lie between old and new: a mask value of 51 lets a
                    // fifth of the change through.
                    line[x] = inside[x] == 0 ? from[x] : mix(from[x], line[x], inside[x] / 255.0f);
                }
            }
        }
    }
}

// The first call for a tile saves its pixels, so it must happen before the stroke changes anything
// there; later calls return the same record. Callers use the reference just until their next call.
CPainterEngine::Tile &CPainterEngine::tileAt(int tx, int ty)
{
    const quint32 key = tileKey(tx, ty);
    auto it = m_tiles.find(key);
    if (it != m_tiles.end())
        return it.value();
    const QImage *pixels = m_object->editablePixels();
    Tile tile;
    // Tiles at the right and bottom edge are cut to the picture, so a coverage row is
    // tile.rect.width() long, not TileSide.
    tile.rect = QRect(tx * TileSide, ty * TileSide, TileSide, TileSide).intersected(pixels->rect());
    tile.before = pixels->copy(tile.rect);
    tile.coverage.fill(0.0f, tile.rect.width() * tile.rect.height());
    ++m_tileCount;
    return m_tiles.insert(key, std::move(tile)).value();
}

// For smudge and filter, which write to the layer directly and need the old pixels saved
// beforehand for clipping and undo. The rectangle must lie inside the picture, as dabRect ensures.
void CPainterEngine::keepTiles(const QRect &rect)
{
    for (int ty = rect.top() / TileSide; ty <= rect.bottom() / TileSide; ++ty)
        for (int tx = rect.left() / TileSide; tx <= rect.right() / TileSide; ++tx)
            tileAt(tx, ty);
}

// Depends on nothing but position and salt, so the same pixel gets the same value each time it is
// asked for. The range is 0 to just under 1.
float CPainterEngine::noise(int x, int y, quint32 salt) const
{
    return (hash32(quint32(x) * 73856093U ^ quint32(y) * 19349663U ^ salt) & 0xffff) / 65536.0f;
}

// Repeats the grain over the layer, fixed to layer coordinates, so overlapping dabs show one
// continuous texture. Black gives 1, white 0, and no grain 1 everywhere.
float CPainterEngine::grainValue(int x, int y) const
{
    if (m_grain.isNull())
        return 1.0f;
    // The second modulo brings negative positions into range: -1 with a width of 64 gives 63.
    const int gx = ((x % m_grain.width()) + m_grain.width()) % m_grain.width();
    const int gy = ((y % m_grain.height()) + m_grain.height()) % m_grain.height();
    return 1.0f - m_grain.constScanLine(gy)[gx] / 255.0f;
}

// Coverage from 0 to 1 at an offset from the dab's centre, taken from the tip picture if there is
// one, otherwise computed from shape, spikes, mask and hardness.
float CPainterEngine::tipValue(const Brush &brush, double dx, double dy, double size) const
{
    const double r = size / 2.0;
    // Turns the offset back by the angle instead of turning the tip: at 90 degrees (1, 0) is
    // looked up at (0, -1).
    if (brush.angle != 0.0) {
        const double a = qDegreesToRadians(brush.angle);
        const double rx = dx * std::cos(a) + dy * std::sin(a);
        const double ry = -dx * std::sin(a) + dy * std::cos(a);
        dx = rx;
        dy = ry;
    }
    if (!m_tip.isNull()) {
        // Bilinear: a tip picture scaled up to the dab must not show its pixels as steps.
        const double u = (dx / size + 0.5) * m_tip.width() - 0.5;
        const double v = (dy / size + 0.5) * m_tip.height() - 0.5;
        const int u0 = int(std::floor(u));
        const int v0 = int(std::floor(v));
        // Index -1 is let through because its neighbour 0 still counts; the missing side reads as
        // 0, so the tip's border fades out instead of breaking off.
        if (u0 < -1 || v0 < -1 || u0 >= m_tip.width() || v0 >= m_tip.height())
            return 0.0f;
        auto at = [this](int x, int y) {
            if (x < 0 || y < 0 || x >= m_tip.width() || y >= m_tip.height())
                return 0.0;
            return 1.0 - m_tip.constScanLine(y)[x] / 255.0;
        };
        const double fu = u - u0;
        const double fv = v - v0;
        const double top = at(u0, v0) * (1 - fu) + at(u0 + 1, v0) * fu;
        const double bottom = at(u0, v0 + 1) * (1 - fu) + at(u0 + 1, v0 + 1) * fu;
        return float(top * (1 - fv) + bottom * fv);
    }
    // Stretching dy flattens the tip: at ratio 0.5 an offset of 10 counts as 20, so the dab is
    // half as high as wide.
    if (brush.tip == QLatin1String("ellipse") || brush.ratio < 1.0)
        dy /= qMax(0.05, brush.ratio);
    double dist = brush.tip == QLatin1String("square") ? qMax(std::abs(dx), std::abs(dy)) : std::hypot(dx, dy);
    if (brush.spikes > 2) {
        const double theta = std::atan2(dy, dx);
        // The divisor swings between 0.5 and 1 around the centre. With 5 spikes it is 1 at 0
        // degrees and 0.5 at 36, where the rim draws in to half the radius.
        dist /= 0.5 + 0.5 * std::abs(std::cos(brush.spikes * theta / 2.0));
    }
    if (brush.aliased)
        return dist <= r ? 1.0f : 0.0f;
    const double n = dist / r;
    // This is dist >= r + 0.5, where the anti-aliased rim has reached zero.
    if (n >= 1.0 + 0.5 / r)
        return 0.0f;
    if (brush.mask == QLatin1String("soft"))
        return float(qMax(0.0, 1.0 - n * n));
    if (brush.mask == QLatin1String("gauss"))
        return n >= 1.0 ? 0.0f : float(std::exp(-n * n * kGaussFalloff));
    // The hard part is anti-aliased over one pixel at the rim.
    const double edge = qBound(0.0, r - dist + 0.5, 1.0);
    if (brush.hardness >= 1.0 || n <= brush.hardness)
        return float(edge);
    // Falls evenly from the hard part to the rim: at hardness 0.5 and n = 0.75 it gives 0.5.
    // Hardness 1 has returned before and cannot divide by zero.
    return float(qBound(0.0, (1.0 - n) / (1.0 - brush.hardness), 1.0) * edge);
}

// Rebuilds the rectangle from the pixels before the stroke and the coverage gathered so far.
// Opacity is applied to that sum, so at 0.5 a stroke crossing itself does not get denser than
// half.
void CPainterEngine::recompose(const Brush &brush, const QRect &rect)
{
    QImage *pixels = m_object->editablePixels();
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    const BlendKernels::Kernel kernel = BlendKernels::kernelOf(brush.mode);
    if (brush.erase)
        mode = QPainter::CompositionMode_DestinationOut;
    else if (kernel == BlendKernels::Kernel::None)
        BlendKernels::painterMode(brush.mode, &mode);
    // Erasing and modes without a kernel of their own go through QPainter; the others are computed
    // pixel by pixel.
    const bool usePainter = brush.erase || kernel == BlendKernels::Kernel::None;
    const int bpl = pixels->bytesPerLine();
    uchar *bits = pixels->bits();
    for (int ty = rect.top() / TileSide; ty <= rect.bottom() / TileSide; ++ty) {
        for (int tx = rect.left() / TileSide; tx <= rect.right() / TileSide; ++tx) {
            Tile &tile = tileAt(tx, ty);
            const QRect part = tile.rect.intersected(rect);
            if (part.isEmpty())
                continue;
            // The part starts again from the pixels before the stroke.
            for (int y = part.top(); y <= part.bottom(); ++y) {
                const QRgb *from = reinterpret_cast<const QRgb *>(tile.before.constScanLine(y - tile.rect.top()))
                    + (part.left() - tile.rect.left());
                std::copy(from, from + part.width(), reinterpret_cast<QRgb *>(bits + y * bpl) + part.left());
            }
            if (usePainter) {
                QImage source(part.size(), QImage::Format_ARGB32_Premultiplied);
                const QColor c = QColor::fromRgba(brush.colour);
                for (int y = part.top(); y <= part.bottom(); ++y) {
                    auto *line = reinterpret_cast<QRgb *>(source.scanLine(y - part.top()));
                    const float *cov = tile.coverage.constData() + (y - tile.rect.top()) * tile.rect.width()
                        + (part.left() - tile.rect.left());
                    for (int x = 0; x < part.width(); ++x) {
                        // Coverage 0.5 at opacity 0.8 with an opaque colour gives alpha 102. The
                        // product is premultiplied next, as the image format demands.
                        const int a = int(std::lround(cov[x] * brush.opacity * c.alpha()));
                        line[x] = qPremultiply(qRgba(c.red(), c.green(), c.blue(), a));
                    }
                }
                // Wraps the layer's own memory without copying, so drawing on it changes the
                // layer, limited to this part. The row length stays that of the whole layer.
                QImage live(bits + part.top() * bpl + part.left() * 4, part.width(), part.height(), bpl,
                    QImage::Format_ARGB32_Premultiplied);
                // Declared after the image it draws on, so it is destroyed first, as QPainter
                // requires.
                QPainter painter(&live);
                painter.setCompositionMode(mode);
                painter.drawImage(0, 0, source);
            } else {
                for (int y = part.top(); y <= part.bottom(); ++y) {
                    auto *line = reinterpret_cast<QRgb *>(bits + y * bpl);
                    const float *cov
                        = tile.coverage.constData() + (y - tile.rect.top()) * tile.rect.width() - tile.rect.left();
                    for (int x = part.left(); x <= part.right(); ++x) {
                        const float a = float(cov[x] * brush.opacity);
                        line[x] = BlendKernels::compose(kernel, line[x], brush.colour, a, noise(x, y, m_seed));
                    }
                }
            }
            // Puts back the alpha from before the stroke, so transparent areas stay transparent.
            // Colours are unpremultiplied first because they were scaled with the new alpha.
            // Erasing is left out, as it works through alpha.
            if (brush.preserveAlpha && !brush.erase) {
                for (int y = part.top(); y <= part.bottom(); ++y) {
                    auto *line = reinterpret_cast<QRgb *>(bits + y * bpl);
                    const QRgb *from = reinterpret_cast<const QRgb *>(tile.before.constScanLine(y - tile.rect.top()))
                        - tile.rect.left();
                    for (int x = part.left(); x <= part.right(); ++x) {
                        const QRgb straight = qUnpremultiply(line[x]);
                        line[x]
                            = qPremultiply(qRgba(qRed(straight), qGreen(straight), qBlue(straight), qAlpha(from[x])));
                    }
                }
            }
        }
    }
}

// Adds one dab to the tiles' coverage, then composes, clips and reports the rectangle. Clipping
// has to come after composing, which would otherwise overwrite the restored pixels.
void CPainterEngine::stamp(const Brush &brush, const QPointF &centre, double size, double flow)
{
    QImage *pixels = m_object->editablePixels();
    const QRect rect = dabRect(centre, size, pixels->rect());
    if (rect.isEmpty())
        return;
    ++m_dabCount;
    // Differs from dab to dab, so the gaps left by a low density do not line up.
    const quint32 salt = hash32(m_seed ^ quint32(m_dabCount));
    for (int ty = rect.top() / TileSide; ty <= rect.bottom() / TileSide; ++ty) {
        for (int tx = rect.left() / TileSide; tx <= rect.right() / TileSide; ++tx) {
            Tile &tile = tileAt(tx, ty);
            const QRect part = tile.rect.intersected(rect);
            for (int y = part.top(); y <= part.bottom(); ++y) {
                float *cov = tile.coverage.data() + (y - tile.rect.top()) * tile.rect.width() - tile.rect.left();
                for (int x = part.left(); x <= part.right(); ++x) {
                    // Measured from the pixel's centre, hence the added half.
                    float t = tipValue(brush, x + 0.5 - centre.x(), y + 0.5 - centre.y(), size);
                    if (t <= 0.0f)
                        continue;
                    if (brush.density < 1.0 && noise(x, y, salt) >= brush.density)
                        continue;
                    t *= grainValue(x, y);
                    // Coverage builds up and stops at 1: with flow 0.25 under a full tip, four
                    // dabs fill a pixel and further ones change nothing.
                    cov[x] = std::min(1.0f, cov[x] + float(t * flow));
                }
            }
        }
    }
    recompose(brush, rect);
    clipToSelection(rect);
    m_dirty = m_dirty.united(rect);
    m_object->pixelsChanged(rect);
}

// Works on the live pixels, not on coverage, so successive dabs add up. The first dab of a stroke
// just picks up colour.
void CPainterEngine::smudge(const Brush &brush, const QPointF &centre, double size)
{
    QImage *pixels = m_object->editablePixels();
    const QRect rect = dabRect(centre, size, pixels->rect());
    if (rect.isEmpty())
        return;
    ++m_dabCount;
    keepTiles(rect);
    const double rate = brush.smudgeRate > 0.0 ? brush.smudgeRate : brush.opacity;
    // Paints the colour the previous dab picked up, then picks up what lies here.
    double sum[4] = {0, 0, 0, 0};
    double weight = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(pixels->scanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const float t = tipValue(brush, x + 0.5 - centre.x(), y + 0.5 - centre.y(), size);
            if (t <= 0.0f)
                continue;
            if (m_haveSmudge) {
                const double k = t * rate * brush.flow;
                line[x] = mix(line[x], m_smudgeColour, k);
            }
            // Read after the carried colour was mixed in, so part of that colour travels on to the
            // next dab and the smear fades gradually.
            const QRgb p = line[x];
            sum[0] += qRed(p) * t;
            sum[1] += qGreen(p) * t;
            sum[2] += qBlue(p) * t;
            sum[3] += qAlpha(p) * t;
            weight += t;
        }
    }
    // An average weighted by the tip. Without any pixel under the tip the colour carried so far is
    // kept.
    if (weight > 0) {
        m_smudgeColour = qRgba(int(sum[0] / weight + 0.5), int(sum[1] / weight + 0.5), int(sum[2] / weight + 0.5),
            int(sum[3] / weight + 0.5));
        m_haveSmudge = true;
    }
    clipToSelection(rect);
    m_dirty = m_dirty.united(rect);
    m_object->pixelsChanged(rect);
}

// Blurs or sharpens what lies under the dab. It starts from the live pixels, so going over a place
// again strengthens the effect there.
void CPainterEngine::filter(const Brush &brush, const QPointF &centre, double size)
{
    QImage *pixels = m_object->editablePixels();
    const QVariantMap config = m_params.value(QStringLiteral("filterconfig")).toMap();
    const bool unsharp = m_params.value(QStringLiteral("Filter/id")).toString() == QLatin1String("unsharp");
    const int radius = unsharp ? qMax(1, int(config.value(QStringLiteral("halfSize"), 11.0).toDouble()))
                               : qMax(1, config.value(QStringLiteral("horizRadius"), 10).toInt());
    const QRect rect = dabRect(centre, size, pixels->rect());
    if (rect.isEmpty())
        return;
    ++m_dabCount;
    keepTiles(rect);
    // The margin of one radius gives the blur its real neighbours at the dab's edge; at the
    // picture's border it is cut off.
    const QRect around = rect.adjusted(-radius, -radius, radius, radius).intersected(pixels->rect());
    // Both sources are copies, because the loop writes into the layer while it still needs
    // unfiltered values.
    const QImage original = pixels->copy(around);
    QImage blurred = original;
    boxBlurImage(blurred, radius);
    const double amount = config.value(QStringLiteral("amount"), 3.5).toDouble();
    const int threshold = config.value(QStringLiteral("threshold"), 0).toInt();
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(pixels->scanLine(y));
        const QRgb *o = reinterpret_cast<const QRgb *>(original.constScanLine(y - around.top())) - around.left();
        const QRgb *b = reinterpret_cast<const QRgb *>(blurred.constScanLine(y - around.top())) - around.left();
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const float t = tipValue(brush, x + 0.5 - centre.x(), y + 0.5 - centre.y(), size);
            if (t <= 0.0f)
                continue;
            QRgb result = b[x];
            if (unsharp) {
                auto sharpen = [&](int ov, int bv) {
                    const int diff = ov - bv;
                    // Differences up to the threshold stay as they are, which spares even areas.
                    // At amount 3.5, a value of 120 over a blurred 110 becomes 155.
                    return std::abs(diff) <= threshold ? ov : qBound(0, int(ov + amount * diff), 255);
                };
                const int a = qAlpha(o[x]);
                // Sharpening can push a colour above its alpha, which a premultiplied pixel must
                // not have.
                result = qRgba(qMin(a, sharpen(qRed(o[x]), qRed(b[x]))), qMin(a, sharpen(qGreen(o[x]), qGreen(b[x]))),
                    qMin(a, sharpen(qBlue(o[x]), qBlue(b[x]))), a);
            }
            const double k = t * brush.opacity * brush.flow;
            line[x] = mix(line[x], result, k);
        }
    }
    clipToSelection(rect);
    m_dirty = m_dirty.united(rect);
    m_object->pixelsChanged(rect);
}

// Reads the parameters anew for each dab, so a change during a stroke takes effect at the next
// one, then picks the painting method by paintop.
void CPainterEngine::dab(const QPointF &at, double pressure)
{
    if (!m_object || !m_object->editablePixels())
        return;
    const QVariantMap &p = m_params;
    const bool usePressure = !p.value(QStringLiteral("disable_pressure")).toBool();
    const double pr = usePressure ? qBound(0.0, pressure, 1.0) : 1.0;
    // Seeded from stroke and dab number, so jitter and scatter vary between dabs without any
    // global random state.
    quint32 random = hash32(m_seed ^ quint32(m_dabCount * 2654435761U));

    Brush brush;
    // The "radius" parameter serves as the full width of the dab: tipValue halves it.
    brush.size = qMax(1.0, p.value(QStringLiteral("radius")).toDouble());
    if (usePressure && p.value(QStringLiteral("pressure_size"), true).toBool())
        brush.size *= qMax(kMinPressureSize, pr);
    const double jitter = p.value(QStringLiteral("jitter")).toDouble();
    if (jitter > 0)
        brush.size *= qMax(kMinPressureSize, 1.0 + jitter * (2 * uniform(random) - 1));
    brush.hardness = qBound(0.0, p.value(QStringLiteral("hardness"), 1.0).toDouble(), 1.0);
    brush.opacity = qBound(0.0, p.value(QStringLiteral("opacity"), 1.0).toDouble(), 1.0);
    brush.flow = qBound(0.0, p.value(QStringLiteral("flow"), 1.0).toDouble(), 1.0);
    if (usePressure && p.value(QStringLiteral("pressure_flow"), true).toBool())
        brush.flow *= pr;
    brush.density = qBound(0.0, p.value(QStringLiteral("density"), 1.0).toDouble(), 1.0);
    brush.ratio = qBound(0.05, p.value(QStringLiteral("ratio"), 1.0).toDouble(), 1.0);
    brush.angle = p.value(QStringLiteral("angle")).toDouble();
    brush.spikes = p.value(QStringLiteral("spikes"), 2).toInt();
    brush.smudgeRate = qBound(0.0, p.value(QStringLiteral("smudge")).toDouble(), 1.0);
    brush.tip = p.value(QStringLiteral("tip")).toString();
    brush.mask = p.value(QStringLiteral("maskType")).toString();
    brush.paintop = p.value(QStringLiteral("paintopid")).toString() == QLatin1String("filter")
        ? QStringLiteral("filter")
        : p.value(QStringLiteral("paintop"), QStringLiteral("dab")).toString();
    brush.mode = p.value(QStringLiteral("compositeOp"), QStringLiteral("normal")).toString();
    brush.aliased = p.value(QStringLiteral("aliased")).toBool();
    IFramework *framework = GetFramework();
    brush.erase = p.value(QStringLiteral("eraserMode")).toBool()
        || (framework && framework->getCurrentTool() == ToolCode::Eraser) || brush.mode == QLatin1String("erase");
    // One erasing dab is enough to name the whole stroke an erasure in the history.
    m_erasing = m_erasing || brush.erase;
    brush.preserveAlpha = p.value(QStringLiteral("preserve_alpha")).toBool();
    QColor colour(p.value(QStringLiteral("color"), QStringLiteral("#FF000000")).toString());
    if (!colour.isValid())
        colour = Qt::black;
    brush.colour = colour.rgba();

    // Position jitter: "randomness" in percent of the size, a preset's "scatter" in sizes.
    QPointF centre = at;
    const double spread
        = p.value(QStringLiteral("randomness")).toDouble() / 100.0 + p.value(QStringLiteral("scatter")).toDouble();
    // The shift on each axis is at most spread * size / 2: randomness 50 at size 40 gives up to 10
    // pixels either way.
    if (spread > 0)
        centre += QPointF(
            (2 * uniform(random) - 1) * spread * brush.size / 2, (2 * uniform(random) - 1) * spread * brush.size / 2);

    const QPointF direction = at - m_lastDab;
    const double length = std::hypot(direction.x(), direction.y());
    // Unit vector at right angles to the stroke, along which bristles are laid out. The first dab
    // has no direction yet and takes (0, 1).
    const QPointF across = length > 0 ? QPointF(-direction.y() / length, direction.x() / length) : QPointF(0, 1);
    m_lastDab = at;

    const QString &op = brush.paintop;
    if (op == QLatin1String("filter")) {
        filter(brush, centre, brush.size);
    } else if (op == QLatin1String("smudge") || op == QLatin1String("deform")) {
        smudge(brush, centre, brush.size);
    } else if (op == QLatin1String("spray") || op == QLatin1String("particle")) {
        const int dots = op == QLatin1String("spray") ? kSprayDots : kParticleDots;
        const double dot = qMax(1.0, brush.size * (op == QLatin1String("spray") ? 0.08 : 0.2));
        for (int i = 0; i < dots; ++i) {
            const double a = 2 * M_PI * uniform(random);
            // The square root spreads the dots evenly over the disc: a quarter of them fall within
            // half the radius, which is a quarter of the area.
            const double d = std::sqrt(uniform(random)) * brush.size / 2;
            stamp(brush, centre + QPointF(std::cos(a) * d, std::sin(a) * d), dot, brush.flow);
        }
    } else if (op == QLatin1String("hairy") || op == QLatin1String("curve")) {
        const int bristles = op == QLatin1String("hairy") ? kHairyBristles : kCurveBristles;
        const double fine = qMax(1.0, brush.size * (op == QLatin1String("hairy") ? kFineShare : kFineShare / 2));
        for (int i = 0; i < bristles; ++i) {
            // Spaced evenly around the centre: five bristles at size 100 lie at -40, -20, 0, 20
            // and 40.
            const double offset = (i - (bristles - 1) / 2.0) / bristles * brush.size;
            stamp(brush, centre + across * offset, fine, brush.flow);
        }
    } else if (op == QLatin1String("sketch")) {
        stamp(brush, centre, qMax(1.0, brush.size * kFineShare), brush.flow);
    } else if (op == QLatin1String("grid")) {
        const double cell = qMax(2.0, brush.size);
        const qint64 cx = qint64(std::floor(centre.x() / cell));
        const qint64 cy = qint64(std::floor(centre.y() / cell));
        // A cell is filled once per stroke, however many dabs fall into it. At size 40 a dab at
        // (95, 30) hits cell (2, 0) and stamps a square 36 wide at (100, 20), which leaves a gap
        // to its neighbours.
        if (!m_gridCells.contains(quint64(cx) << 32 ^ quint64(cy))) {
            m_gridCells.insert(quint64(cx) << 32 ^ quint64(cy));
            Brush square = brush;
            square.tip = QStringLiteral("square");
            square.hardness = 1.0;
            stamp(square, QPointF((cx + 0.5) * cell, (cy + 0.5) * cell), cell * 0.9, brush.flow);
        }
    } else {
        stamp(brush, centre, brush.size, brush.flow);
    }
}

// Closes the stroke and records it. Without a live layer, a document or any changed pixel no undo
// step is made, but the state is cleared all the same.
void CPainterEngine::endStroke()
{
    if (!m_stroking)
        return;
    m_stroking = false;
    QImage *pixels = liveObject() ? m_object->editablePixels() : nullptr;
    auto *document = dynamic_cast<CDocument *>(currentDocument());
    if (pixels && document && !m_dirty.isEmpty()) {
        QVector<CTileEditCmd::Block> blocks;
        blocks.reserve(m_tiles.size());
        for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it) {
            const Tile &tile = it.value();
            // Old and new pixels are kept per touched tile, so the step's size follows the painted
            // area and not the whole layer.
            blocks.append({tile.rect, CPixelEditCmd::pack(tile.before), CPixelEditCmd::pack(pixels->copy(tile.rect))});
        }
        // The history tells an erasing stroke from a painted one.
        const QString name = m_erasing ? QStringLiteral("IDS_PAINTER_ERASE") : QStringLiteral("IDS_PAINTER_STROKE");
        document->undoStack()->push(new CTileEditCmd(m_object, pixels->format(), std::move(blocks), name));
        if (CBaseObject *base = CBaseObject::fromRoot(m_object))
            CNotifyDispatcher::objectStateChanged(base, ObjectState::Pixels);
    }
    m_tiles.clear();
    m_object = nullptr;
    m_dirty = QRect();
    // Comes after the push, so that a layer made for the stroke and the stroke itself end up in
    // the same group.
    closeLayerGroup();
}

// Ends the group beginStroke opened, if there is one. The pointer is cleared, so a second call
// does nothing and beginUndoGroup and endUndoGroup stay paired.
void CPainterEngine::closeLayerGroup()
{
    if (auto *document = dynamic_cast<CDocument *>(m_groupDocument.data()))
        document->endUndoGroup();
    m_groupDocument = nullptr;
}

