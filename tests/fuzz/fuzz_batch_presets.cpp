// Batch presets (crop and watermark JSON files) as the batch pages list and load them.
#include "FuzzSupport.h"

#include "CBatchProcess.h"

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CBatchProcess *batch = CBatchProcess::GetInstance();
    const QString path = FuzzSupport::scratchFile(QByteArray(reinterpret_cast<const char *>(data), int(size)),
                                                  QStringLiteral(".json"));
    for (const QString &type : {QStringLiteral("crop"), QStringLiteral("watermark")})
        batch->checkPresetFile(type, path);
    batch->loadPresetFile({{QStringLiteral("filePathName"), path}});
    return 0;
}
