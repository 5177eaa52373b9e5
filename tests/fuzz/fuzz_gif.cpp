// Animated GIFs as batch scaling reads and writes them: the first byte chooses the read
// mode (0 all frames, 1 first, 2 last, 3 middle) and, by its upper bits, the size written.
#include "FuzzSupport.h"

#include "GifAnimation.h"

#include <QSize>

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int modes[] = {-3, 0, -1, -2};
    const QString path = FuzzSupport::scratchFile(QByteArray(reinterpret_cast<const char *>(data) + 1, int(size) - 1),
                                                  QStringLiteral(".gif"));
    GifAnimation animation;
    if (!readGif(path, modes[data[0] % 4], animation))
        return 0;
    const int side = (data[0] >> 2) % 16;
    const QString written = FuzzSupport::scratchFile(QByteArray(), QStringLiteral("-out.gif"));
    writeGifResized(written, animation, side ? QSize(side, side + 1) : QSize(), GifProgressCallback());
    return 0;
}
