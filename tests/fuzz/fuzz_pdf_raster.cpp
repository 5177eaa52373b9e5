// The PDF rasteriser as batch PDF-to-PNG runs it: the first byte chooses the resolution.
#include "FuzzSupport.h"

#include <QDir>
#include <QTemporaryDir>

extern "C" int pdf2png(QString pdf, QString base, QString folder, int first, int dpi);

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString path = FuzzSupport::scratchFile(QByteArray(reinterpret_cast<const char *>(data) + 1, int(size) - 1),
                                                  QStringLiteral(".pdf"));
    QTemporaryDir pages;
    pdf2png(path, QStringLiteral("page"), pages.path(), 1, 1 + data[0] % 72);
    return 0;
}
