// The user record file of the data folder.
#include "FuzzSupport.h"

#include "CUserRecordManage.h"

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CUserRecordManage::readRecordFile(
        FuzzSupport::scratchFile(QByteArray(reinterpret_cast<const char *>(data), int(size)), QStringLiteral(".dat")));
    return 0;
}
