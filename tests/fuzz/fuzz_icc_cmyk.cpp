// Profiles and CMYK pictures from outside: the first byte chooses what the rest is, a
// profile for the lists' classifier (0), a CMYK JPEG (1) or TIFF (2) for the picture reader,
// or a profile a CMYK picture is written and read back with (3).
#include "FuzzSupport.h"

#include "CVdColorspaceManager.h"
#include "QImageEx.h"

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, int(size) - 1);
    switch (data[0] % 4) {
    case 0:
        CVdColorspaceManager::getProfileColorMode(bytes);
        CVdColorspaceManager::getProfileDescription(bytes);
        break;
    case 1:
    case 2: {
        QImageEx picture;
        picture.load(FuzzSupport::scratchFile(bytes, data[0] % 4 == 1 ? QStringLiteral(".jpg") : QStringLiteral(".tif")));
        break;
    }
    default: {
        QImageEx picture(QImage(8, 8, QImage::Format_RGB32));
        picture.fill(Qt::gray);
        picture.setIccProfile(bytes);
        picture.setText(QStringLiteral("cmyk"), QStringLiteral("true"));
        const QString path = FuzzSupport::scratchFile(QByteArray(), QStringLiteral("-out.jpg"));
        if (picture.save(path)) {
            QImageEx again;
            again.load(path);
        }
        break;
    }
    }
    return 0;
}
