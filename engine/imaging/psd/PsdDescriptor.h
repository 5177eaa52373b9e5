#pragma once

#include "PsdValue.h"

#include <QByteArray>

class PsdStream;

// The format's descriptor structures, read into and written from a value tree. Reading is
// bounded: nesting, every count and every length are checked against the bytes left, and
// numbers must be finite. A failure leaves its sentence on the stream.
namespace PsdDescriptor {

constexpr int kMaxDepth = 32;

// Reads one descriptor (class name, class id, items) at the stream's position.
PsdValue read(PsdStream &stream);
// A descriptor for an object value; its class id and name are the object's.
QByteArray write(const PsdValue &object);
// A class or key id: four characters behind a zero length, else length and text.
QByteArray id(const QString &key);

} // namespace PsdDescriptor
