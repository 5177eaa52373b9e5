// The magic pen's fill: the picture the service returned, scaled to the object's pixels
// and pasted through the painted mask with a soft edge. The window removes the painted
// regions before it asks the service, so the mask file it sent is the first choice; the
// page's regions serve when that file does not read.
#include "CImageObject.h"

#include "CEngineCallLog.h"
#include "CRegionObject.h"
#include "IVdPage.h"
#include "ImageBlur.h"
#include "ImageUtil.h"
#include "fx/FxBlend.h"

#include <QDataStream>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace {

const QByteArray kAiFillKey("ai_fill", 8); // with its terminating zero
constexpr int kFeatherPx = 2;

QString localPath(const QString &s)
{
    return s.startsWith(QLatin1String("file:")) ? QUrl(s).toLocalFile() : s;
}

} // namespace

QImage CImageObject::regionsOnPixels() const
{
    if (!m_page || m_image.isNull() || m_clientRect.isEmpty())
        return QImage();
    QPainterPath painted;
    for (CVDRootObject *object : m_page->getObjects())
        if (auto *region = dynamic_cast<CRegionObject *>(object))
            painted = painted.united(region->pageOutline());
    if (painted.isEmpty())
        return QImage();
    // Page → item → pixels.
    const QTransform pixelToItem = QTransform::fromTranslate(m_clientRect.x(), m_clientRect.y())
                                       .scale(m_clientRect.width() / m_image.width(),
                                              m_clientRect.height() / m_image.height());
    bool invertible = false;
    const QTransform pageToPixel = (pixelToItem * sceneTransform()).inverted(&invertible);
    if (!invertible)
        return QImage();
    QImage alpha(m_image.size(), QImage::Format_Alpha8);
    alpha.fill(0);
    QPainter p(&alpha);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(pageToPixel.map(painted));
    p.end();
    return QImage(alpha.constBits(), alpha.width(), alpha.height(), alpha.bytesPerLine(), QImage::Format_Grayscale8)
        .copy();
}

bool CImageObject::applyAiFillBlock(const QByteArray &block)
{
    QDataStream in(block);
    qint32 code = 0;
    quint32 keyLength = 0;
    in >> code >> keyLength;
    QByteArray key;
    if (in.status() == QDataStream::Ok && keyLength == quint32(kAiFillKey.size())) {
        key.resize(kAiFillKey.size());
        if (in.readRawData(key.data(), key.size()) != key.size())
            key.clear();
    }
    QString action, resultPath, maskPath;
    in >> action >> resultPath >> maskPath;
    CEngineCallLog::record("CImageObject", "SetSpecialProperty", 202, code, QString::fromLatin1(key.left(7)), action);
    if (in.status() != QDataStream::Ok || key != kAiFillKey || action != QLatin1String("confirm") || m_image.isNull())
        return false;
    const QImage result = readImageBounded(localPath(resultPath));
    if (result.isNull())
        return false;
    const QImage maskFile = maskPath.isEmpty() ? QImage() : readImageBounded(localPath(maskPath));
    QImage mask = maskFile.isNull() ? regionsOnPixels() : scaleGreyMask(maskFile, m_image.size());
    if (mask.isNull())
        return false;
    boxBlurImage(mask, kFeatherPx);

    const QImage original = committedPixels().convertToFormat(QImage::Format_ARGB32);
    QImage pasted = result.scaled(original.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32);
    // The service answers on white: the picture keeps its own transparency.
    for (int y = 0; y < pasted.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(pasted.scanLine(y));
        const QRgb *under = reinterpret_cast<const QRgb *>(original.constScanLine(y));
        for (int x = 0; x < pasted.width(); ++x)
            row[x] = (row[x] & RGB_MASK) | (under[x] & ~RGB_MASK);
    }
    if (!Fx::mixByMask(pasted, original, mask))
        return false;
    return commitPixels(pasted, QStringLiteral("IDS_IMAGE_ai_fill"));
}
