/*
 * Loads a stamp file, decodes the PNG images its index points at, and hands them out as a list or
 * as a composed preview. The path, scale and opacity must be set before loadStampFile, because
 * shrinking and fading are baked into the pixels there. The getters work on the list the last load
 * left in memory. A failed load returns false and leaves its message in m_errorString.
 */
#include "CStampImageSet.h"

#include "ImageUtil.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QtEndian>

namespace {

constexpr int kCountOffset = 24;
constexpr int kKindOffset = 28;
constexpr qint32 kPngKind = 2;
constexpr int kPreviewCanvas = 300;
constexpr int kPreviewStamp = 200;

// Makes no bounds check: the caller must know that four bytes exist at offset. The result is the
// same on big-endian hosts, and the offset need not be aligned.
qint32 intAt(const QByteArray &bytes, qint64 offset)
{
    return qFromLittleEndian<qint32>(reinterpret_cast<const uchar *>(bytes.constData() + offset));
}

quint32 randomNumber() { return QRandomGenerator::global()->generate(); }

// picks distinct indices out of 0 .. count-1, in a random order.
QList<int> makeRandomPick(int count, int picks)
{
    // Taking an index out of this pool is what prevents repeats. With count 5 and draws 7 and 2, 7
    // % 5 takes index 2, leaving 0, 1, 3, 4; then 2 % 4 takes 3.
    QList<int> remaining;
    for (int i = 0; i < count; ++i)
        remaining.append(i);
    QList<int> order;
    for (int i = 0; i < picks && !remaining.isEmpty(); ++i)
        order.append(remaining.takeAt(int(randomNumber() % quint32(remaining.size()))));
    return order;
}

} // namespace

CStampImageSet::CStampImageSet() = default;
CStampImageSet::~CStampImageSet() = default;

QImage CStampImageSet::prepared(QImage image) const
{
    // Scales of 1.0 and above change nothing. Sizes are truncated, so at 0.5 a width of 15 becomes
    // 7 and a width of 1 becomes 0, which yields a null image; hence the null test below.
    if (m_scale < 1.0)
        image = image.scaled(int(image.width() * m_scale), int(image.height() * m_scale), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    if (m_opacity < 100 && !image.isNull()) {
        // Integer arithmetic: 50 percent gives 127. Negative opacity is held at 0.
        const int alpha = qBound(0, m_opacity * 255 / 100, 255);
        // Palette and grey images can neither carry the fade nor be painted on.
        if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        // Multiplies the existing pixels by the fill's alpha and ignores its colour, so
        // transparent areas stay transparent.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(image.rect(), QColor(0, 0, 0, alpha));
    }
    return image;
}

bool CStampImageSet::fail(const QString &message)
{
    // Passing both strings to one arg call keeps a "%2" inside the path from being taken as a
    // placeholder.
    m_errorString = QStringLiteral("%1 %2").arg(QDir::toNativeSeparators(m_filePath), message);
    return false;
}

bool CStampImageSet::loadStampFile()
{
    m_errorString.clear();
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot be opened: ") + file.errorString());
    // The header is checked on its own first, so a wrong file is refused without being read whole.
    const QByteArray header = file.read(kHeaderSize);
    file.close();
    if (header.size() < kHeaderSize)
        return fail(QStringLiteral("is not a stamp file: it is shorter than a stamp file's header."));
    const qint32 count = intAt(header, kCountOffset);
    if (count < 1 || count > kMaxImages)
        return fail(
            QStringLiteral("is damaged: it claims %1 stamps, where 1 to %2 are possible.").arg(count).arg(kMaxImages));

    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot be opened: ") + file.errorString());
    const QByteArray bytes = file.readAll();
    file.close();
    const qint64 size = bytes.size();
    // The index of n entries sits at the end, after the header.
    if (size < kHeaderSize + 8 * qint64(count))
        return fail(QStringLiteral("is damaged: its index of %1 stamps runs past the end of the file.").arg(count));

    // Failures above this point keep the previously loaded images; those below have already
    // dropped them.
    m_images.clear();
    if (intAt(bytes, kKindOffset) != kPngKind)
        return fail(QStringLiteral("holds no PNG stamps."));
    for (qint32 i = 0; i < count; ++i) {
        // Entries are eight bytes, offset then length. In a 1000-byte file with 3 stamps they
        // start at 976, 984 and 992.
        const qint64 entry = size - 8 * qint64(count) + 8 * qint64(i);
        const qint64 offset = intAt(bytes, entry);
        const qint64 length = intAt(bytes, entry + 4);
        // The 64-bit values keep this sum from overflowing. A bad entry is skipped, so list
        // positions may not match index positions.
        if (offset < 0 || length <= 0 || offset + length > size)
            continue;
        // Sizes are checked before decoding: the file may come from anywhere.
        const QImage image = decodeImageBounded(bytes.mid(int(offset), int(length)), "PNG");
        m_images.append(prepared(image));
    }
    if (m_images.isEmpty())
        return fail(QStringLiteral("is damaged: none of its index entries points at a stamp."));
    return true;
}

QList<QImage> CStampImageSet::getStampImages(bool random) const
{
    if (!random)
        return m_images;
    QList<QImage> images;
    // Asking for as many picks as there are images gives a full shuffle.
    for (int index : makeRandomPick(m_images.size(), m_images.size()))
        images.append(m_images.at(index));
    return images;
}

QImage CStampImageSet::getPreviewImage(int width, int height, bool random) const
{
    QImage canvas(kPreviewCanvas, kPreviewCanvas, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    if (!m_images.isEmpty()) {
        QPainter painter(&canvas);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Up to three different images when random, otherwise just the first.
        const QList<int> pick = random ? makeRandomPick(m_images.size(), qMin(m_images.size(), 3)) : QList<int>{0};
        for (int i = 0; i < pick.size(); ++i) {
            const QImage &image = m_images.at(pick.at(i));
            if (i == 0) {
                // Centred: 50 + 200 + 50 fills the 300 canvas.
                painter.drawImage(QPoint(50, 50), image.scaled(kPreviewStamp, kPreviewStamp, Qt::IgnoreAspectRatio,
                                                               Qt::SmoothTransformation));
            } else {
                // Corners fall in 0 to 199, so a later stamp, drawn at its own size, may be cut
                // off at the edge.
                const int x = int(randomNumber() % kPreviewStamp);
                const int y = int(randomNumber() % kPreviewStamp);
                painter.drawImage(QPoint(x, y), image);
            }
        }
    }
    if (width == kPreviewCanvas && height == kPreviewCanvas)
        return canvas;
    // Proportions are not kept: a 300 by 150 request flattens the square canvas.
    return canvas.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
