// Image command and thumbnail blocks, as a page or a peer could hand them to a picture:
// the first byte picks the kind, the rest is the block.
#include "FuzzSupport.h"

#include "CImageEffect.h"

#include <QImage>

namespace {

// Small, so that every effect the bytes reach runs quickly.
QImage tinyPicture()
{
    QImage picture(9, 7, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x * 28, y * 36, (x + y) * 16, 128 + x * 14));
    return picture;
}

} // namespace

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray block(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const CImageEffect effect = data[0] % 2 == 0 ? CImageEffect::fromCommand(block)
                                                 : CImageEffect::fromThumbnail(block, (data[0] % 7 + 1) / 7.0);
    QImage picture = tinyPicture();
    effect.run(picture, nullptr);
    return 0;
}
