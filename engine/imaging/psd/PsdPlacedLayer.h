#pragma once

#include <QByteArray>
#include <QPoint>

// A placed picture's layer blocks: where its source lies on the page (its corners, as
// turned and distorted), which source it shows and the smart filters over it. The source
// itself lives in the document's blocks after the layers.
namespace PsdPlacedLayer {

// Whether a layer block makes its layer a placed picture.
bool isPlacedKey(const QByteArray &key);

// The block with the picture moved by `by` page pixels: its corners move as far, nothing
// else changes. False, the block untouched, when it cannot be read, would not be written
// back as read, or holds a place that a move alone does not carry (a warp laid out on the
// page, smart filters).
bool move(const QByteArray &key, QByteArray &block, const QPoint &by);

} // namespace PsdPlacedLayer
