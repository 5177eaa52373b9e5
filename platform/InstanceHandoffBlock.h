#pragma once

#include <QStringList>
#include <QtGlobal>

// Byte layout of the 4096-byte single-instance hand-over block (little-endian):
//   0  u32 marker (0x1234 once taken)   4  i64 time taken (s since epoch)
//   12 u32 zero                          16 NUL-terminated UTF-8 paths
namespace InstanceHandoffBlock {

constexpr int Size = 4096;
constexpr int PathsOffset = 16;
constexpr quint32 TakenMarker = 0x1234;

// Second process: zero the block, then, when handOver is true, pack the paths.
// A path that does not fit is skipped and the next one tried at the same place.
void write(char *block, const QStringList &paths, bool handOver);

// Running process: the paths from byte 16 up to the first empty string.
QStringList readPaths(const char *block);

// Running process: clear bytes 4..4095, set the marker and the time taken.
void markTaken(char *block, qint64 secondsSinceEpoch);

} // namespace InstanceHandoffBlock
