// Fills of pages and objects in their byte form (first byte even) and JSON form (odd);
// whatever loads is drawn.
#include "FuzzSupport.h"

#include "CPageBgProp.h"

#include <QJsonDocument>

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, int(size) - 1);
    CPageBgProp fill;
    const bool loaded = data[0] % 2 == 0 ? fill.fromBytes(rest) : fill.fromJson(QJsonDocument::fromJson(rest).object());
    if (loaded) {
        FuzzSupport::paintWith(fill.createBrushByProp(QRectF(0, 0, 48, 48)));
        FuzzSupport::paintWith(fill.createBrushByProp(QRectF(-3, 5, 7000, 0.5)));
    }
    return 0;
}
