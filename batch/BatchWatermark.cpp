/*
 * Turns the watermark settings into text or a picture painted on a QImage, either repeated over an
 * n by n grid or placed once in a chosen cell. A non-null m_mark selects picture mode, so
 * loadPicture has to run before draw for a picture to appear. When drawing, the picture is read
 * again from its path at cell size, and m_mark serves as the fallback. For text the caller passes
 * the pixel size, which pixelSizeFor can scale to the picture.
 */
#include "BatchWatermark.h"

#include "BatchSource.h"
#include "ImageUtil.h"

#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>

#include <cmath>

namespace {
constexpr qint64 kMaxMarkPixels = 40000;
constexpr int kMarkFit = 200;
constexpr int kSudokuCells = 9;

QString value(const QVariantMap &p, const char *key)
{
    return p.value(QLatin1String(key)).toString();
}
} // namespace

// The list sets every member but m_mark, so a missing key gives an empty string, 0 or false and
// not the default in the class: without density the count is 0 and no grid is drawn. A
// transparency of 30 becomes an opacity of 0.7.
BatchWatermark::BatchWatermark(const QVariantMap &p)
    : m_text(value(p, "watermarkText")),
      m_picturePath(value(p, "watermarkPic")),
      m_implicit(value(p, "watermarkType") == QLatin1String("implicit")),
      m_sudoku(value(p, "watermarkPosType") == QLatin1String("sudoku")),
      m_fontSize(p.value(QStringLiteral("fontSize")).toInt()),
      m_angle(p.value(QStringLiteral("textAngle")).toInt()),
      m_pictureSize(p.value(QStringLiteral("waterPicSize")).toInt()),
      m_opacity((100.0 - p.value(QStringLiteral("transparency")).toDouble()) / 100.0),
      m_colour(value(p, "hexColor")),
      m_family(value(p, "fontFamily")),
      m_bold(p.value(QStringLiteral("bFontBold")).toBool()),
      m_italic(p.value(QStringLiteral("bFontItalic")).toBool()),
      m_underline(p.value(QStringLiteral("bFontUnderline")).toBool()),
      m_density(p.value(QStringLiteral("density")).toInt()),
      m_sudokuIndex(m_sudoku ? p.value(QStringLiteral("sudokuIndex")).toInt() : -1)
{
}

void BatchWatermark::loadPicture(const QString &path)
{
    // Cleared first, so an empty path or a failed read falls back to text mode.
    m_mark = QImage();
    if (path.isEmpty())
        return;
    QImage mark;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (isBatchNativeKind(suffix) || suffix == QLatin1String("pnt")) {
        QImageEx preview;
        if (QFileInfo::exists(path) && preview.load(path))
            mark = preview;
    } else {
        mark = readImageBounded(path);
    }
    // A mark of 400 by 300 is 120000 pixels and shrinks to 200 by 150; a null mark counts 0 pixels
    // and stays null.
    if (qint64(mark.width()) * mark.height() > kMaxMarkPixels)
        mark = mark.scaled(kMarkFit, kMarkFit, Qt::KeepAspectRatio, Qt::FastTransformation);
    m_mark = mark;
    m_picturePath = path;
}

QFont BatchWatermark::font(int pixelSize) const
{
    QFont f(m_family);
    f.setPixelSize(qMax(1, pixelSize));
    f.setWeight(m_bold ? QFont::Bold : QFont::Normal);
    f.setItalic(m_italic);
    f.setUnderline(m_underline);
    return f;
}

QSize BatchWatermark::measureText(const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Starts below zero so that a first line with an empty bounding box is still taken.
    int widest = -1;
    int width = 0;
    for (const QString &line : lines) {
        const int w = metrics.boundingRect(line).width();
        // Lines are compared by bounding box, but the winner's advance is what is returned.
        if (w > widest) {
            widest = w;
            width = metrics.horizontalAdvance(line);
        }
    }
    const int count = int(lines.size());
    return {width, count * metrics.height() + (count - 1) * metrics.leading()};
}

QPoint BatchWatermark::sudokuTextOrigin(const QSize &picture, int cell, const QSize &block)
{
    const int cw = (picture.width() - 2 * kMargin) / 3;
    const int ch = (picture.height() - 2 * kMargin) / 3;
    const int col = cell % 3;
    const int row = cell / 3;
    // For a picture 640 wide cw is 200, so the columns start at 20, 320 and 620: left margin,
    // centre and right margin. The block is then moved back by nothing, half or all of its width;
    // rows work alike.
    int x = int(1.5 * cw * col + kMargin);
    int y = int(1.5 * ch * row + kMargin);
    x -= col == 1 ? block.width() / 2 : col == 2 ? block.width() : 0;
    y -= row == 1 ? block.height() / 2 : row == 2 ? block.height() : 0;
    return {x, y};
}

int BatchWatermark::pixelSizeFor(int basePixelSize, const QSize &size)
{
    if (!size.isValid() || qint64(size.width()) * size.height() <= kMaxPreviewPixels)
        return basePixelSize;
    const QSize fitted = size.scaled(kPreviewFit, kPreviewFit, Qt::KeepAspectRatio);
    if (fitted.width() <= 0 || fitted.height() <= 0)
        return basePixelSize;
    // Integer division, so the width leads only from a ratio of 2 up. A 1600 by 1200 picture gives
    // 1 and fits as 800 by 600, so size 24 becomes 24 * 1200 / 600 = 48.
    if (size.width() / size.height() >= 2)
        return int(double(basePixelSize) * size.width() / fitted.width());
    return int(double(basePixelSize) * size.height() / fitted.height());
}

int BatchWatermark::gridCount() const
{
    if (!pictureMode())
        return m_sudoku ? 3 : m_density;
    return m_pictureSize == 1 ? 5 : m_pictureSize == 2 ? 3 : 1;
}

bool BatchWatermark::draw(QImage &image, int pixelSize) const
{
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32) {
        image = image.convertToFormat(QImage::Format_RGB32);
        if (image.isNull())
            return false;
    }
    const int n = gridCount();
    const int wa = image.width() - 2 * kMargin;
    const int ha = image.height() - 2 * kMargin;
    // Nothing to draw counts as success; false is kept for a failed conversion.
    if (n <= 0 || (m_sudoku && (m_sudokuIndex < 0 || m_sudokuIndex >= kSudokuCells)))
        return true;
    const int cw = wa / n;
    const int ch = ha / n;

    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    QSize block;
    QImage mark;
    if (pictureMode()) {
        painter.setPen(Qt::white);
        QImageReader reader(m_picturePath);
        reader.setAutoTransform(true);
        const QSize original = reader.size().isValid() ? reader.size() : m_mark.size();
        // The size is set before decoding so the mark is read at cell size. Pictures no larger
        // than the two margins give cells of zero or less, which are skipped here.
        if (cw > 0 && ch > 0 && !original.isEmpty())
            reader.setScaledSize(original.scaled(cw, ch, Qt::KeepAspectRatio));
        mark = readImageBounded(reader, m_picturePath);
        // Covers files the reader cannot decode itself, such as a native document whose preview is
        // in m_mark.
        if (mark.isNull() && cw > 0 && ch > 0)
            mark = m_mark.scaled(cw, ch, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else {
        painter.setFont(font(pixelSize));
        painter.setPen(m_colour);
        block = measureText(m_text, painter.font());
    }
    painter.setOpacity(m_opacity);

    auto drawAt = [&](QPoint origin) {
        // Without the reset each stamp would add its shift and rotation to the one before. A
        // picture turns about its centre, text about its top left corner.
        painter.resetTransform();
        painter.translate(origin);
        painter.rotate(-m_angle);
        if (pictureMode())
            painter.drawImage(QRect(-mark.width() / 2, -mark.height() / 2, mark.width(), mark.height()), mark);
        else
            painter.drawText(QRect(0, 0, wa, ha), Qt::AlignLeft, m_text);
    };

    // With picture size 1 the grid has 5 cells a side and the marks use columns 0, 2 and 4: at a
    // width of 640 cw is 120, and column 1 is centred at 240 + 20 + 60 = 320. Size 2 uses the 3
    // cells directly, and other sizes have one cell, so the index has no effect.
    if (m_sudoku) {
        const int col = m_sudokuIndex % 3;
        const int row = m_sudokuIndex / 3;
        if (!pictureMode())
            drawAt(sudokuTextOrigin(image.size(), m_sudokuIndex, block));
        else if (m_pictureSize == 1)
            drawAt({2 * cw * col + kMargin + cw / 2, 2 * ch * row + kMargin + ch / 2});
        else if (m_pictureSize == 2)
            drawAt({cw * col + kMargin + cw / 2, ch * row + kMargin + ch / 2});
        else
            drawAt({kMargin + cw / 2, kMargin + ch / 2});
        return true;
    }
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            QPoint centre(cw / 2 + kMargin + c * cw, ch / 2 + kMargin + r * ch);
            if (pictureMode() && m_pictureSize != 1 && m_pictureSize != 2)
                centre = {cw / 2 + kMargin, ch / 2 + kMargin};
            // drawText starts at the origin, so text is moved back by half its block to centre it
            // before rotation.
            drawAt(pictureMode() ? centre : centre - QPoint(block.width() / 2, block.height() / 2));
        }
    }
    return true;
}
