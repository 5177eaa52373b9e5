// The history file of a page's generated pictures.
#include "FuzzSupport.h"

#include "CAITaskScheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The process id keeps fuzzers running side by side out of each other's history file.
    static const QString folder =
        QDir::tempPath() + QStringLiteral("/aigc_history_%1/").arg(QCoreApplication::applicationPid());
    QDir().mkpath(folder);
    QFile file(folder + CAITaskScheduler::historyFileName());
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    // Flushes the bytes to disk before readHistory() opens the file by its own handle.
    file.close();
    const QVariantList records = CAITaskScheduler::readHistory(folder);
    // Sends whatever the reader accepted through the writer too.
    CAITaskScheduler::writeHistory(folder, records);
    return 0;
}
