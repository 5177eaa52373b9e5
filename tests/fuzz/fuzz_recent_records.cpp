// The recent-projects records file and the home page rows made from it.
#include "FuzzSupport.h"

#include "RecentRecords.h"

#include <QJsonArray>

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::scratchFile(QByteArray(reinterpret_cast<const char *>(data), int(size)),
                                                  QStringLiteral(".json"));
    bool opened = false;
    const QJsonArray list = RecentRecords::readList(path, &opened);
    for (const QJsonValue &record : list)
        RecentRecords::rowFor(record.toObject());
    return 0;
}
