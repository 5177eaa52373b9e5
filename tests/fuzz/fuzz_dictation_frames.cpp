// Result frames of the dictation service, as text messages of its socket.
#include "FuzzSupport.h"

#include "CVoiceToTextController.h"

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CVoiceToTextController::parseResult(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)));
    return 0;
}
