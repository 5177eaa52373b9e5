// The picture viewer's loader with its EXIF reading: the first byte chooses the file's
// suffix, the rest is the file.
#include "FuzzSupport.h"

#include "ImageWrapper.h"

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char *const suffixes[] = {".png", ".jpg", ".gif", ".bmp", ".ico", ".webp", ".tif", ".svg"};
    const QString path = FuzzSupport::scratchFile(QByteArray(reinterpret_cast<const char *>(data) + 1, int(size) - 1),
                                                  QString::fromLatin1(suffixes[data[0] % 8]));
    ImageWrapper wrapper;
    wrapper.key = 1;
    wrapper.load(path);
    wrapper.currentImage();
    wrapper.attributeText();
    wrapper.nextFrame();
    return 0;
}
