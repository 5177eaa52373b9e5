/*
 * Encodes the text once, when it is set, and keeps the picture in m_image, so that a repaint only
 * stretches the stored image over the item. A failed encoding leaves the former picture in place.
 */
#include "VdQrcode.h"

#include "Log.h"

#include <QPainter>

#include <qrcodegen.hpp>

#include <cstring>

namespace {

// Fixed so that a code always reads the same for the phone app's scanner.
constexpr int MinVersion = 5;
constexpr int MaxVersion = 20;
constexpr int FixedMask = 2;
constexpr uchar Dark = 0;
constexpr uchar Light = 255;

} // namespace

VdQrcode::VdQrcode(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

void VdQrcode::setQrcode(const QString &text)
{
    m_text = text;
    if (!renderQrCode(m_image, text.toUtf8()))
        writeLog(QStringLiteral("VdQrcode: the text of %1 characters is too long for a code").arg(text.size()));
    update();
}

void VdQrcode::invalidate()
{
    update();
}

void VdQrcode::paint(QPainter *painter)
{
    painter->drawImage(boundingRect(), m_image);
}

bool VdQrcode::renderQrCode(QImage &image, const QByteArray &utf8, int moduleSize)
{
    using qrcodegen::QrCode;
    using qrcodegen::QrSegment;
    try {
        const std::vector<QrSegment> segments = QrSegment::makeSegments(utf8.constData());
        // The fixed mask spares the encoder the trial of all eight patterns, and the last argument
        // keeps the level exactly as given. A text that does not fit MaxVersion throws and ends in
        // the catch below.
        const QrCode code =
            QrCode::encodeSegments(segments, QrCode::Ecc::HIGH, MinVersion, MaxVersion, FixedMask, false);
        const int modules = code.getSize();
        // Version 5 has 37 modules a side, so 8 pixels a module give 296 pixels.
        const int side = modules * moduleSize;
        QImage rendered(side, side, QImage::Format_Grayscale8);
        for (int y = 0; y < modules; ++y) {
            for (int x = 0; x < modules; ++x) {
                const uchar value = code.getModule(x, y) ? Dark : Light;
                // QImage pads its rows, so each pixel row is addressed through scanLine.
                for (int row = 0; row < moduleSize; ++row)
                    memset(rendered.scanLine(y * moduleSize + row) + x * moduleSize, value, size_t(moduleSize));
            }
        }
        image = rendered;
        return true;
    } catch (const qrcodegen::data_too_long &) {
        return false;
    }
}
