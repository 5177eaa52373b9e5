// Picture evaluation: a reply's critique and same-style list, and the history file with
// the entries the history page reopens.
#include "FuzzSupport.h"

#include "CEvaluateController.h"

#include <QJsonDocument>
#include <QJsonObject>

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    CEvaluateController controller;
    const QVariantMap reply = QJsonDocument::fromJson(bytes).object().toVariantMap();
    controller.parseEvaluateResult(reply.value(QStringLiteral("data")).toList());
    controller.parseSameStylePictures(
        reply.value(QStringLiteral("data")).toMap().value(QStringLiteral("spacealbumphotolist")).toList());
    for (const QVariant &entry : CEvaluateController::historyFromBytes(bytes))
        controller.parseHistoryEntry(entry.toMap());
    return 0;
}
