#pragma once

#include <QImage>
#include <QSize>

// A new picture (uninitialised, like QImage's own constructor) whose pixels, when they
// are many, lie on the kernel's huge pages: a whole-page picture then costs a few dozen
// page faults instead of thousands. Null when the memory is not there. A picture made
// here converts in place like any other only through a copy (Qt converts in place only
// the buffers it owns).
QImage newLargeImage(const QSize &size, QImage::Format format);
// The same with every byte 0 (transparent in the ARGB forms). A large one comes zeroed
// from the kernel, so clearing costs no pass of its own.
QImage newClearedImage(const QSize &size, QImage::Format format);

// Whether every pixel of a 32-bit RGB picture has alpha 255 (rows on the global pool).
bool everyPixelOpaque(const QImage &image);

// image.convertTo(format), without a second picture where the bytes stay the same: an
// opaque picture only changes its label between RGB32, ARGB32 and its premultiplied form,
// and an RGB32 one is taken as opaque without looking.
void convertOpaqueAware(QImage &image, QImage::Format format);
