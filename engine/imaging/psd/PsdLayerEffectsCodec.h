#pragma once

#include "PsdLayerEffects.h"

#include <QByteArray>
#include <QPointF>

class PsdStream;

// Layer effects to and from the object-based effect blocks: 'lfx2' with one effect of each
// kind, 'lmfx' with the lists ('lfxs' on a group, alike). A reader given both takes the lists.
namespace PsdLayerEffectsCodec {

// Reads an 'lfx2', 'lmfx' or 'lfxs' body; false with the reason left on the stream.
bool read(PsdStream &stream, PSDLayerEffects &effects);
// The first entry of each kind.
QByteArray writeSingle(const PSDLayerEffects &effects);
// Every entry; written beside 'lfx2' when a kind has more than one.
QByteArray writeMulti(const PSDLayerEffects &effects);
// The block as read with the origin of every pattern (overlay or stroke) present and linked to
// its layer moved by `by` page pixels, nothing else changed. False, the block untouched, when it
// cannot be read or its origins are not found where its reader takes them.
bool movePatterns(QByteArray &block, const QPointF &by);

} // namespace PsdLayerEffectsCodec
