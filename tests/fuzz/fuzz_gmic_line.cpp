// G'MIC command lines as the dialogs and image addresses hand them in: the whitelist
// decides, and an accepted line runs on an 8 x 8 picture (it must neither crash, nor hang,
// nor touch a file).
#include "FuzzSupport.h"

#include "fx/GmicRunner.h"

#include <QImage>

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    if (!GmicRunner::accepts(line))
        return 0;
    QImage picture(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            picture.setPixel(x, y, qRgba(x * 32, y * 32, (x + y) * 16, 255 - x * 8));
    GmicRunner::run(picture, line, nullptr);
    GmicRunner::scaledLine(line, 0.25);
    return 0;
}
