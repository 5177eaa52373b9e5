// One page object in its JSON form, through the application's factory; a made object draws.
#include "FuzzSupport.h"

#include "CDocRenderer.h"
#include "CObjectLoader.h"
#include "CVDRootObject.h"

#include <QJsonDocument>
#include <QJsonObject>

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    if (!json.isObject())
        return 0;
    QJsonObject object = json.object();
    if (CVDRootObject *obj = CObjectLoader::createFromJson(object, FuzzSupport::page())) {
        CDocRenderer::renderObject(obj, true);
        delete obj;
    }
    return 0;
}
