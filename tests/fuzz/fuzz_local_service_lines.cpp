// What the local AI service sends back: arbitrary bytes in arbitrary reads.
#include "FuzzSupport.h"

#include "LocalServiceLines.h"

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    LocalServiceLines lines;
    // The first byte chooses how the rest is cut into reads.
    const int step = size > 0 ? 1 + data[0] % 64 : 1;
    for (int from = 1; from < bytes.size(); from += step)
        for (const QByteArray &line : lines.append(bytes.mid(from, step)))
            LocalServiceLines::parseReply(line);
    for (const QByteArray &line : lines.append(bytes))
        LocalServiceLines::parseReply(line);
    return 0;
}
