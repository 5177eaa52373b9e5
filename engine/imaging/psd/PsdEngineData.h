#pragma once

#include "PsdValue.h"

#include <QByteArray>
#include <QString>

// The text engine data of type layers: dictionaries, lists, names, numbers, booleans and
// UTF-16 strings, read into and written from a value tree. Numbers with a point read as
// doubles, others as integers. Reading stays inside the given bytes and nests at most 64 deep.
namespace PsdEngineData {

constexpr int kMaxDepth = 64;

// The top dictionary, or a null value with the reason in `error`.
PsdValue read(const QByteArray &data, QString *error);
QByteArray write(const PsdValue &dictionary);

} // namespace PsdEngineData
