#pragma once

#include "PsdRecords.h"

#include <QByteArray>
#include <QVector>

class PsdStream;

// The pattern blocks ('Patt', 'Pat2', 'Pat3'): each pattern's name, identifier and picture in
// bounded virtual-memory arrays.
namespace PsdPatternCodec {

// Reads every pattern of the block's body; false with the reason left on the stream.
bool read(PsdStream &stream, qint64 end, QVector<PE_Pattern> &patterns);
// Patterns without a picture are left out.
QByteArray write(const QVector<PE_Pattern> &patterns);

} // namespace PsdPatternCodec
