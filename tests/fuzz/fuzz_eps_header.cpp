// The EPS reader's bounding-box scan: the size it answers before Ghostscript ever runs.
#include "FuzzSupport.h"

#include "EpsImageHandler.h"

#include <QBuffer>
#include <QImageIOHandler>

#include <cmath>

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QSizeF points = EpsImageHandler::boundingBox(bytes);
    // isEmpty() tests for sizes of 0 or less. NaN fails that test, so a NaN size counts as not
    // empty and is caught here.
    if (!points.isEmpty() && !(std::isfinite(points.width()) && std::isfinite(points.height())))
        __builtin_trap();
    // Declared before the handler, which keeps a pointer to it, so it is destroyed after it.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    EpsImageHandler handler;
    handler.setDevice(&buffer);
    EpsImageHandler::canRead(&buffer);
    handler.option(QImageIOHandler::Size);
    return 0;
}
