// The single-instance hand-over block, as another process of the same user leaves it.
#include "InstanceHandoffBlock.h"

#include <QByteArray>

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray block(InstanceHandoffBlock::Size, '\0');
    std::memcpy(block.data(), data, qMin(size, size_t(InstanceHandoffBlock::Size)));
    InstanceHandoffBlock::readPaths(block.constData());
    return 0;
}
