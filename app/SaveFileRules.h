#pragma once

#include <QString>
#include <QStringList>

// The rules every save shares (the dialogs', the exports', the pad's templates): proposed
// names, filter lists, the extension a chosen filter implies, the writability probe and the
// JPEG size text.
namespace SaveFileRules {

// What checkSaveFileType answers.
enum SaveType {
    NoDocument = -1,
    NeedsNewFile = 0,
    SingleLayerJpeg = 1,
    NativeFile = 2,
    SpecialFormat = 3,
    SingleLayerOtherFormat = 4,
    LayeredOtherFormat = 5,
};

// The engine's save result for a picture it had to scale down to write.
constexpr int WrittenScaledDown = 2;

// The document name before its first dot, unless the name starts with the dot.
QString proposedName(const QString &docName);

// Native and template always; with isSave false PSD too, and with isSingleLayer the
// picture formats (less those that cannot hold CMYK for a CMYK document).
QString documentFilters(bool isSave, bool isSingleLayer, bool cmyk);
// PNG, JPEG, TIFF and BMP for picture export.
QString imageExportFilters();

// The extensions between the filter's parentheses, "*" removed, empty parts kept.
QStringList filterExtensions(const QString &filter);
// The path with the filter's first extension when it has none of the filter's.
QString applyFilterExtension(const QString &path, const QString &filter);
// A typed extension that one of filters (";;"-separated) lists decides: the path stays and
// selected becomes that filter. Any other name follows selected (applyFilterExtension).
QString applyTypedExtension(const QString &path, const QString &filters, QString *selected);
// Whether the rule above gave typed another type: a name whose type the dialog cannot
// write, which the person is asked about rather than seeing it change in silence.
bool typeReplaced(const QString &typed, const QString &corrected);

// Whether path can be written: its folder takes a new file, or the file there opens for
// writing (not truncated). A refusal is noted as a failed write of the path.
bool probeWritable(const QString &path);

// Kilobytes shown for an encoded size, rounded to the nearest.
int kilobytesShown(qint64 bytes);

} // namespace SaveFileRules
