#pragma once

#include "PsdTextData.h"

#include <QByteArray>
#include <QVariantMap>
#include <QVector>

class PsdStream;

// The type tool block ('TySh') to and from PSDTextData, and the text's runs in the text
// object's vocabulary.
namespace PsdTextCodec {

// Reads the block's body; false with the reason left on the stream. Engine data that does
// not parse fails the block too.
bool read(PsdStream &stream, PSDTextData &text);
QByteArray write(const PSDTextData &text);
// One map per style run, cut at paragraph ends, with its paragraph's keys and
// paragraphListId; lengths back in points at the file's dpi.
QVector<QVariantMap> runList(const PSDTextData &text, double dpi);
// "family-style" or a PostScript name to the family and style of the text object.
void splitFontName(const QString &name, QString *family, QString *style);

} // namespace PsdTextCodec
