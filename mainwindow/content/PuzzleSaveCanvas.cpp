/*
 * Builds a collage in memory, one item per drawItem() call, and writes it to disk with save().
 * Each call parses its map into m_item; the first also creates m_image and paints the background
 * from that same item, so the canvas settings must come with the first map. Items are painted in
 * call order, later ones over earlier ones. renderLayer() turns one item into an image of its own
 * without touching the canvas, so a single cell can be drawn elsewhere; opacity, and the shadow of
 * cells that are not joint, are left to its caller.
 */
#include "PuzzleSaveCanvas.h"

#include "CVDMainWindow.h"
#include "PlatformPaths.h"
#include "WriteFailure.h"

#include <QColor>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {
constexpr QPainter::RenderHints Smooth =
    QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;
constexpr double Percent = 100.0;

// Only these four values count; a full turn more, such as 450, is not recognised.
bool isQuarterTurn(int angle)
{
    return angle == 90 || angle == 270 || angle == -90 || angle == -270;
}

// Flips the painter about the centre of a w x h area.
void flip(QPainter &painter, double w, double h, bool horizontally)
{
    // Moving the centre to the origin and back makes x become w - x: with w 200, a point at 30
    // lands at 170.
    painter.translate(w / 2, h / 2);
    painter.scale(horizontally ? -1 : 1, horizontally ? 1 : -1);
    painter.translate(-w / 2, -h / 2);
}

// The two numbers of a "x,y" part list, or false when it is not exactly two numbers.
bool readPair(const QStringList &parts, int first, double &x, double &y)
{
    // Checks only that two parts exist from first on; a caller that needs an exact length tests
    // the list size itself.
    if (first + 1 >= parts.size())
        return false;
    bool okX = false;
    bool okY = false;
    const double px = parts.at(first).toDouble(&okX);
    const double py = parts.at(first + 1).toDouble(&okY);
    if (!okX || !okY)
        return false;
    // Assigned only once both numbers have parsed, so a failure leaves the caller's values as they
    // were.
    x = px;
    y = py;
    return true;
}

QImage shadowOf(const QImage &image)
{
    // Works on a copy, because the caller still draws the original image after its shadow.
    QImage shadow = image;
    CVDMainWindow::getShadowImage(shadow);
    return shadow;
}
} // namespace

int PuzzleSaveCanvas::Item::cornerRadius() const
{
    // Creative cells take their outline from regionPath, so they have no rounded corners.
    if (isCreative())
        return 0;
    // imgRadius is a percentage of half the shorter canvas side, cut to whole pixels: 20 on a 400
    // x 300 canvas gives 0.2 * 300 * 0.5 = 30.
    return int(imgRadius / Percent * std::min(canvasWidth, canvasHeight) * 0.5);
}

PuzzleSaveCanvas::PuzzleSaveCanvas(const QString &fileName, int width, int height)
    : m_fileName(fileName)
    , m_size(width, height)
{
}

QRectF PuzzleSaveCanvas::readRectF(const QVariantMap &map, const QString &key)
{
    // A missing key gives an empty map and so a rectangle of zeros, which the callers must be
    // ready for.
    const QVariantMap rect = map.value(key).toMap();
    return QRectF(rect.value(QStringLiteral("x")).toFloat(), rect.value(QStringLiteral("y")).toFloat(),
                  rect.value(QStringLiteral("w")).toFloat(), rect.value(QStringLiteral("h")).toFloat());
}

QPointF PuzzleSaveCanvas::readPointF(const QVariantMap &map, const QString &key)
{
    const QVariantMap point = map.value(key).toMap();
    return QPointF(point.value(QStringLiteral("x")).toFloat(), point.value(QStringLiteral("y")).toFloat());
}

PuzzleSaveCanvas::Item PuzzleSaveCanvas::readItem(const QVariantMap &param)
{
    // These readers turn a missing key into an empty text, 0 or false. A map must therefore carry
    // nScale and nOpacity, since 0 shrinks the picture to nothing or makes the item invisible.
    auto text = [&param](const char *key) { return param.value(QLatin1String(key)).toString(); };
    auto whole = [&param](const char *key) { return param.value(QLatin1String(key)).toInt(); };
    auto real = [&param](const char *key) { return param.value(QLatin1String(key)).toDouble(); };
    auto flag = [&param](const char *key) { return param.value(QLatin1String(key)).toBool(); };
    Item item;
    item.rcWidget = readRectF(param, QStringLiteral("rcWidget"));
    item.puzzleType = text("puzzleType");
    item.jointLayout = text("jointLayout");
    item.regionPath = param.value(QStringLiteral("regionPath")).toStringList();
    item.imgBgColor = text("imgBgColor");
    item.bgColor = text("bgColor");
    item.bgImgFile = PlatformPaths::toLocalPath(text("bgImgFile"));
    item.attachImg = PlatformPaths::toLocalPath(text("attachImg"));
    item.imgScale = real("imgScale");
    item.imgRadius = real("imgRadius");
    item.spacingWidth = whole("spacingWidth");
    item.frameBorderWidth = whole("frameBorderWidth");
    item.jointBgWidth = whole("jointBgWidth");
    item.jointBgHeight = whole("jointBgHeight");
    item.translatePos = readPointF(param, QStringLiteral("translatePos"));
    item.bXMirror = flag("bXMirror");
    item.bYMirror = flag("bYMirror");
    item.nRotate = whole("nRotate");
    item.imgFile = PlatformPaths::toLocalPath(text("imgFile"));
    item.nScale = real("nScale");
    item.nOpacity = real("nOpacity");
    item.shadowShow = flag("shadowShow");
    if (item.shadowShow) {
        item.shadowHoffset = whole("shadowHoffset");
        item.shadowVoffset = whole("shadowVoffset");
    }
    item.imgCounts = whole("imgCounts");
    item.currentIndex = whole("currentIndex");
    item.maxRect = readRectF(param, QStringLiteral("maxRect"));
    item.rotateAngle = real("rotateAngle");
    item.translateX = real("translateX");
    item.translateY = real("translateY");
    item.sImgRect = readRectF(param, QStringLiteral("sImgRect"));
    item.dImgRect = readRectF(param, QStringLiteral("dImgRect"));
    const QVariantMap size = param.value(QStringLiteral("sImgSize")).toMap();
    item.sImgSize = QSizeF(size.value(QStringLiteral("w")).toFloat(), size.value(QStringLiteral("h")).toFloat());
    // The key is one string with a dot in it, not a nested map. The value is read as a real and
    // then cut, so 799.6 gives 799, where toInt() on a double would round to 800.
    item.canvasWidth = int(real("idCanvas.width"));
    item.canvasHeight = int(real("idCanvas.height"));
    item.drawCenter = readPointF(param, QStringLiteral("drawCenter"));
    return item;
}

QPainterPath PuzzleSaveCanvas::buildRegionPath(const QStringList &region, const QPointF &translatePos,
                                               double imgScale, const QPointF &origin)
{
    // Shifts first, then scales, then takes off the origin of the target area: px 10 with a shift
    // of 5, scale 2 and origin 20 gives (10 + 5) * 2 - 20 = 10.
    auto place = [&](double px, double py) {
        return QPointF((px + translatePos.x()) * imgScale - origin.x(),
                       (py + translatePos.y()) * imgScale - origin.y());
    };
    QPainterPath path;
    // Lives outside the loop over the lines, so a line carries on from where the one before it
    // ended.
    QPointF current(0, 0);
    // A curve part that does not read keeps the point of the previous curve.
    QPointF control1;
    QPointF control2;
    QPointF end;
    for (const QString &line : region) {
        const QStringList tokens = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int i = 0; i < tokens.size(); ++i) {
            const QString &token = tokens.at(i);
            // Skipping empty parts in the split guarantees at least one character here. The letter
            // is joined to its first number, as in "M10,20".
            const QChar command = token.at(0);
            const QStringList parts = token.mid(1).split(QLatin1Char(','));
            double x = 0;
            double y = 0;
            switch (command.unicode()) {
            case 'M':
            case 'L':
            case 'm':
            case 'l': {
                if (parts.size() != 2 || !readPair(parts, 0, x, y))
                    break;
                const bool relative = command.isLower();
                const QPointF point = relative ? place(current.x() + x, current.y() + y) : place(x, y);
                if (command.toUpper() == QLatin1Char('M'))
                    path.moveTo(point);
                else
                    path.lineTo(point);
                current = point;
                break;
            }
            case 'C': {
                // Its other two points are the next two tokens; without them there is no curve.
                if (i + 2 >= tokens.size()) {
                    // Ends the scan of this line, so the leftover points are not taken for
                    // commands.
                    i = tokens.size();
                    break;
                }
                const QStringList second = tokens.at(i + 1).split(QLatin1Char(','));
                const QStringList third = tokens.at(i + 2).split(QLatin1Char(','));
                if (parts.size() == 2 && readPair(parts, 0, x, y))
                    control1 = place(x, y);
                if (second.size() == 2 && readPair(second, 0, x, y))
                    control2 = place(x, y);
                if (third.size() == 2 && readPair(third, 0, x, y))
                    end = place(x, y);
                path.cubicTo(control1, control2, end);
                current = end;
                // Steps over the two point tokens just used; the loop's own increment then moves
                // on to the next command.
                i += 2;
                break;
            }
            case 'A': {
                double rx = 0;
                double ry = 0;
                if (parts.size() != 7 || !readPair(parts, 0, rx, ry) || !readPair(parts, 5, x, y))
                    break;
                // Adds a whole ellipse: the first two of the seven numbers are its radii, the last
                // two its centre, and the three between are not read. The current point does not
                // move.
                path.addEllipse(place(x, y), rx, ry);
                break;
            }
            // Other letters, Z among them, are skipped; filling a path closes its open parts
            // anyway.
            default:
                break;
            }
        }
    }
    return path;
}

QImage PuzzleSaveCanvas::renderLayer(const Item &item, QRectF *itemRect, const QImage *givenPicture)
{
    const double w = item.rcWidget.width();
    const double h = item.rcWidget.height();
    const bool joint = item.isJoint();
    // A joint cell is nothing without its picture. Other cells go on and still show their
    // background colour.
    if (joint && item.imgFile.isEmpty())
        return QImage();
    const int mx = item.shadowShow ? std::abs(item.shadowHoffset) : 0;
    const int my = item.shadowShow ? std::abs(item.shadowVoffset) : 0;
    // Joint layers get room for the shadow: 300 x 200 with offsets -10 and 5 becomes 310 x 205.
    // Other layers keep the cell's size, as their shadow is not drawn here.
    const QSize layerSize = joint ? QSize(int(w + mx), int(h + my)) : QSize(int(w), int(h));
    if (layerSize.isEmpty())
        return QImage();
    QImage layer(layerSize, QImage::Format_ARGB32);
    layer.fill(Qt::transparent);
    QRectF placed = joint ? QRectF(item.rcWidget.x(), item.rcWidget.y(), w + mx, h + my) : item.rcWidget;
    // A given picture is used even when it is null, so a caller that has already tried the file
    // does not cause a second read.
    QImage picture = givenPicture ? *givenPicture : (item.imgFile.isEmpty() ? QImage() : QImage(item.imgFile));
    QPainter painter(&layer);
    painter.setRenderHints(Smooth);

    int sh = item.shadowHoffset;
    int sv = item.shadowVoffset;
    if (joint && item.shadowShow) {
        // A negative offset would put the shadow outside the layer. With -10 everything moves
        // right by 10, so the shadow starts at 0 and the picture at 10.
        painter.translate(sh < 0 ? std::abs(sh) : 0, sv < 0 ? std::abs(sv) : 0);
        // Moving the rectangle back by the margin keeps the picture in place on the page: at y 50
        // with an offset of -10 the layer goes to 40, and the picture inside it is at 50 again.
        // Layout x does this only for the vertical offset, layout y only for the horizontal one.
        if (item.jointLayout == QLatin1String("x") && sv < 0)
            placed.moveTop(placed.top() - std::abs(sv));
        else if (item.jointLayout == QLatin1String("y") && sh < 0)
            placed.moveLeft(placed.left() - std::abs(sh));
    }
    // Cropped before any turn, since sImgRect is in the coordinates of the unturned picture. Joint
    // cells use the whole picture.
    if (!joint && !picture.isNull())
        picture = picture.copy(item.sImgRect.toRect());

    const int r = item.cornerRadius();
    QPainterPath region;
    if (item.isCreative()) {
        region = buildRegionPath(item.regionPath, item.translatePos, item.imgScale, item.maxRect.topLeft());
    } else {
        region.addRoundedRect(QRectF(0, 0, w, h), r, r, Qt::AbsoluteSize);
    }
    const QColor fill(item.imgBgColor);
    if (fill.isValid())
        painter.fillPath(region, fill);
    // Set before the flips below. The clip is fixed under the transform in force now, so the
    // outline stays as it is while the picture inside it is mirrored.
    if (item.isCreative())
        painter.setClipPath(region);

    int angle = item.nRotate;
    if (!picture.isNull()) {
        const bool onlyX = item.bXMirror && !item.bYMirror;
        const bool onlyY = item.bYMirror && !item.bXMirror;
        // The flip comes after the turn, and a single mirror reverses its direction. Turning by
        // -90 and then flipping gives the same result as mirroring first and then turning by 90.
        if (onlyY || (onlyX && !item.isSmart()))
            angle = -item.nRotate;
        if (item.nRotate != 0)
            picture = picture.transformed(QTransform().rotate(angle), Qt::SmoothTransformation);
        // After a quarter turn the picture's own x axis runs down the page, so a joint cell swaps
        // the axis of each flip.
        const bool sideways = joint && isQuarterTurn(item.nRotate);
        if (item.bXMirror) {
            flip(painter, w, h, !sideways);
            if (sideways)
                sv = -sv;
            else
                sh = -sh;
        }
        if (item.bYMirror) {
            flip(painter, w, h, sideways);
            if (sideways)
                sh = -sh;
            else
                sv = -sv;
        }
    }
    if (joint && item.shadowShow) {
        // Made from the picture after cropping and turning, so the shadow has the same shape, and
        // drawn first so that the picture covers it.
        const QImage shadow = shadowOf(picture);
        const QRectF target(sh + item.dImgRect.x(), sv + item.dImgRect.y(), w, h);
        if (!shadow.isNull()) {
            if (item.imgRadius != 0) {
                QPainterPath rounded;
                rounded.addRoundedRect(target, r, r, Qt::AbsoluteSize);
                painter.setClipPath(rounded);
            }
            painter.drawImage(target, shadow);
            if (item.imgRadius != 0)
                painter.setClipping(false);
        }
    }
    // Set only now, as an earlier clip would cut off the shadow. The flips do not matter here,
    // because a rounded rectangle mirrored about its centre is unchanged.
    if (!item.isCreative() && item.imgRadius != 0)
        painter.setClipPath(region);

    const int W = item.canvasWidth;
    const int H = item.canvasHeight;
    const QRectF &cut = item.sImgRect;
    // The canvas size must be positive before the clamps below, since std::clamp needs its lower
    // bound not to exceed the upper. Joint cells need a valid sImgRect as well, although they are
    // not cropped to it.
    if (!picture.isNull() && cut.x() >= 0 && cut.y() >= 0 && cut.width() > 0 && cut.height() > 0 && W > 0 && H > 0) {
        const double cx = std::floor(std::clamp(item.drawCenter.x(), 0.0, double(W)));
        const double cy = std::floor(std::clamp(item.drawCenter.y(), 0.0, double(H)));
        if (item.nScale != 1) {
            QPointF anchor(cx, cy);
            if (item.isCreative()) {
                // A turned creative cell scales from the corner where the picture's top left ends
                // up: top right after 90, bottom right after 180. A single mirror reverses the
                // turn, so 90 then gives the bottom left. Unturned cells keep drawCenter.
                const bool oneMirror = item.bXMirror != item.bYMirror;
                const int turn = item.nRotate;
                if (turn == 90 || turn == -270)
                    anchor = oneMirror ? QPointF(0, h) : QPointF(w, 0);
                else if (turn == 270 || turn == -90)
                    anchor = oneMirror ? QPointF(w, 0) : QPointF(0, h);
                else if (turn == 180)
                    anchor = QPointF(w, h);
            } else if (angle == 90 || angle == -270) {
                // drawCenter refers to the unturned picture and has to turn with it: in a cell 200
                // wide, (30, 40) becomes (160, 30).
                anchor = QPointF(w - cy, cx);
            } else if (angle == 270 || angle == -90) {
                anchor = QPointF(cy, h - cx);
            }
            // Keeps the anchor still while scaling: at 1.5 an anchor at 100 shifts by -50, and 100
            // * 1.5 - 50 is 100 again.
            painter.translate((1 - item.nScale) * anchor.x(), (1 - item.nScale) * anchor.y());
            painter.scale(item.nScale, item.nScale);
        }
        painter.drawImage(QRectF(0, 0, w, h), picture);
    }
    if (item.imgRadius != 0)
        painter.setClipping(false);
    // The painter must release the layer before it is returned, as its destructor would run only
    // afterwards.
    painter.end();
    // Written only when a layer is returned, so callers test the layer for null before using the
    // rectangle.
    if (itemRect)
        *itemRect = placed;
    return layer;
}

void PuzzleSaveCanvas::drawItem(const QVariantMap &param)
{
    m_item = readItem(param);
    if (m_firstItem) {
        // Cleared even when the size is empty. The canvas then stays null, later calls draw
        // nothing, and save() reports the failure.
        m_firstItem = false;
        if (m_size.isEmpty())
            return;
        m_image = QImage(m_size, QImage::Format_ARGB32);
        const QString suffix = QFileInfo(m_fileName).suffix().toLower();
        // JPEG has no alpha channel, so these files start from white instead of transparent.
        const bool opaque = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
        m_image.fill(opaque ? QColor(Qt::white) : QColor(Qt::transparent));
        drawBackground();
    }
    if (!m_image.isNull())
        drawItemImage();
}

void PuzzleSaveCanvas::drawBackground()
{
    QPainter painter(&m_image);
    painter.setRenderHints(Smooth);
    // A named picture takes precedence over bgColor, even if it cannot be read; the canvas then
    // keeps its initial fill.
    if (!m_item.bgImgFile.isEmpty()) {
        const QImage picture(m_item.bgImgFile);
        QSize target = m_image.size();
        if (m_item.isJoint()) {
            if (m_item.jointLayout == QLatin1String("x"))
                target.setWidth(m_item.jointBgWidth);
            else
                target.setHeight(m_item.jointBgHeight);
        }
        // A zero target has nothing to cover.
        if (picture.isNull() || target.width() <= 0 || target.height() <= 0)
            return;
        const qint64 pw = picture.width();
        const qint64 ph = picture.height();
        const qint64 tw = target.width();
        const qint64 th = target.height();
        QImage scaled;
        int x = 0;
        int y = 0;
        if (pw / ph >= tw / th) {
            const qint64 sw = pw * th / ph;
            // The ratios compared above are whole numbers, so 1200 x 1000 and 1900 x 1000 both
            // count as 1. The scaled width can thus fall short of the target, and the picture is
            // then stretched to fit.
            if (sw < tw) {
                scaled = picture.scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            } else {
                scaled = picture.scaled(int(sw), int(th), Qt::IgnoreAspectRatio, Qt::FastTransformation);
                // Centres the surplus: 800 x 400 on a 300 x 300 target scales to 600 x 300, and
                // the cut starts at x 150.
                x = int(std::clamp<qint64>((sw - tw) / 2, 0, sw - tw));
            }
        } else {
            const qint64 sh = ph * tw / pw;
            if (sh < th) {
                scaled = picture.scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            } else {
                scaled = picture.scaled(int(tw), int(sh), Qt::IgnoreAspectRatio, Qt::FastTransformation);
                y = int(std::clamp<qint64>((sh - th) / 2, 0, sh - th));
            }
        }
        // The cut has the canvas size, so it is drawn without scaling. Where it reaches beyond the
        // scaled picture, copy() leaves transparent pixels and the canvas fill shows through.
        painter.drawImage(m_image.rect(), scaled.copy(x, y, m_image.width(), m_image.height()));
    } else if (!m_item.bgColor.isEmpty() && m_item.bgColor != QLatin1String("transparent")) {
        // No outline: the default pen would leave a dark hairline along the canvas edge.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(m_item.bgColor));
        painter.drawRect(m_image.rect());
    }
}

void PuzzleSaveCanvas::drawItemImage()
{
    QRectF placed;
    const QImage layer = renderLayer(m_item, &placed);
    if (layer.isNull())
        return;
    QPainter painter(&m_image);
    painter.setRenderHints(Smooth);
    if (m_item.frameBorderWidth != 0)
        painter.translate(m_item.frameBorderWidth, m_item.frameBorderWidth);
    if (m_item.nOpacity != 1)
        painter.setOpacity(m_item.nOpacity);
    if (!m_item.isJoint() && m_item.shadowShow) {
        // Taken from the finished layer, so the shadow follows the cell's outline and not the
        // whole picture file. It is painted before the layer, which then covers it.
        const QImage shadow = shadowOf(layer);
        const QRectF target(m_item.shadowHoffset + m_item.rcWidget.x(), m_item.shadowVoffset + m_item.rcWidget.y(),
                            m_item.rcWidget.width(), m_item.rcWidget.height());
        if (m_item.imgRadius != 0) {
            const int r = m_item.cornerRadius();
            QPainterPath rounded;
            rounded.addRoundedRect(target, r, r, Qt::AbsoluteSize);
            painter.setClipPath(rounded);
        }
        painter.drawImage(target, shadow);
        if (m_item.imgRadius != 0)
            painter.setClipping(false);
    }
    painter.drawImage(placed, layer);
    // The overlay goes on with the item whose index equals the count, so that item must be drawn
    // last or later ones would cover it.
    if (!m_item.attachImg.isEmpty() && m_item.currentIndex == m_item.imgCounts) {
        const QImage overlay(m_item.attachImg);
        if (!overlay.isNull())
            painter.drawImage(QRectF(m_image.rect()), overlay);
    }
}

bool PuzzleSaveCanvas::save()
{
    if (m_image.isNull()) {
        m_error = QStringLiteral("nothing was drawn");
        return false;
    }
    // QSaveFile writes to a temporary file, so an existing file at this path stays intact until
    // the commit succeeds.
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    // The file name's suffix chooses the format; one that Qt cannot write makes write() fail with
    // the writer's error.
    QImageWriter writer(&file, QFileInfo(m_fileName).suffix().toLower().toLatin1());
    if (!writer.write(m_image)) {
        m_error = writer.errorString();
        file.cancelWriting();
        return false;
    }
    if (!WriteFailure::commit(file)) {
        m_error = file.errorString();
        return false;
    }
    return true;
}
