// Reply bodies of the cloud service: the envelope, and pictures sent inline in its data.
#include "FuzzSupport.h"

#include "CloudEnvelope.h"
#include "ImageUtil.h"

#include <QImage>
#include <QJsonArray>

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const CloudEnvelope::Parsed reply = CloudEnvelope::parse(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    if (!reply.isObject)
        return 0;
    CloudEnvelope::codeOf(reply.object);
    const QJsonValue payload = reply.object.value(QStringLiteral("data"));
    // A single value is wrapped in a list, so both forms take the same loop.
    const QJsonArray items = payload.isArray() ? payload.toArray() : QJsonArray{payload};
    for (const QJsonValue &item : items) {
        // Anything but an object becomes an empty one and is passed over, as happens when "data"
        // is missing.
        const QJsonObject fields = item.toObject();
        // No field name is checked: each string is tried as a base64 picture.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            if (it.value().isString())
                decodeImageBounded(QByteArray::fromBase64(it.value().toString().toLatin1()));
    }
    return 0;
}
