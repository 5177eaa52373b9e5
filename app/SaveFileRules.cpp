#include "SaveFileRules.h"

#include "CVDTranslator.h"
#include "WriteFailure.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr qint64 BytesPerKilobyte = 1024;

// Every type a page is written as besides the native ones, in the order the dialogs offer
// them; the flat ones are also what Export writes.
struct PictureType {
    const char *id;
    const char *name;
    const char *patterns;
    bool rgbOnly;
    bool layered;
};
const PictureType PictureTypes[] = {
    {"IDS_JPEG_FILE", "JPEG File", "*.jpg *.jpeg *.jfif", false, false},
    {"IDS_PNG_FILE", "PNG File", "*.png", true, false},
    {"IDS_TIFF_FILE", "TIFF File", "*.tif *.tiff", false, false},
    {"IDS_BMP_FILE", "BMP File", "*.bmp", true, false},
    {"IDS_PSD_FILE", "PSD File", "*.psd", false, true},
    {"IDS_WEBP_FILE", "WEBP File", "*.webp", true, false},
};

QString label(const char *id, const char *fallback)
{
    return CVDTranslator::GetInstance()->getString(QLatin1String(id), QLatin1String(fallback));
}

} // namespace

namespace SaveFileRules {

QString proposedName(const QString &docName)
{
    const int dot = docName.indexOf(QLatin1Char('.'));
    return dot > 0 ? docName.left(dot) : docName;
}

QString documentFilters(bool isSave, bool isSingleLayer, bool cmyk)
{
    QString filters = QStringLiteral("%1 (*%2)").arg(label("IDS_PELLORYN_FILE", "Pelloryn File"), QStringLiteral(".pvd"));
    filters += QStringLiteral(";;%1 (*%2)").arg(label("IDS_PELLORYN_TEMPLATE", "Pelloryn Template"), QStringLiteral(".pvt"));
    if (isSave)
        return filters;
    for (const PictureType &type : PictureTypes) {
        if (type.layered || (isSingleLayer && (!cmyk || !type.rgbOnly)))
            filters += QStringLiteral(";;%1(%2)").arg(label(type.id, type.name), QLatin1String(type.patterns));
    }
    return filters;
}

QString imageExportFilters()
{
    // The page's picture is written as Save As writes it, in each of its flat types.
    QStringList filters;
    for (const PictureType &type : PictureTypes) {
        if (!type.layered)
            filters << QStringLiteral("%1(%2)").arg(label(type.id, type.name), QLatin1String(type.patterns));
    }
    // PNG first: it keeps the page as shown, see-through parts too.
    filters.move(1, 0);
    return filters.join(QStringLiteral(";;"));
}

QStringList filterExtensions(const QString &filter)
{
    const int open = filter.indexOf(QLatin1Char('('));
    const int close = open < 0 ? -1 : filter.indexOf(QLatin1Char(')'), open + 1);
    if (close < 0)
        return {};
    QString patterns = filter.mid(open + 1, close - open - 1).trimmed();
    patterns.remove(QLatin1Char('*'));
    return patterns.split(QLatin1Char(' '));
}

QString applyFilterExtension(const QString &path, const QString &filter)
{
    const QStringList extensions = filterExtensions(filter);
    bool any = false;
    for (const QString &extension : extensions)
        any = any || !extension.isEmpty();
    if (!any)
        return path;
    // Only the file name counts: a dot in a folder name is no extension.
    const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return path + extensions.first();
    const QString extension = fileName.mid(dot);
    for (const QString &candidate : extensions) {
        if (candidate.compare(extension, Qt::CaseInsensitive) == 0)
            return path;
    }
    return path.left(path.size() - extension.size()) + extensions.first();
}

QString applyTypedExtension(const QString &path, const QString &filters, QString *selected)
{
    const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString extension = fileName.mid(dot);
        for (const QString &filter : filters.split(QStringLiteral(";;"))) {
            for (const QString &candidate : filterExtensions(filter)) {
                if (!candidate.isEmpty() && candidate.compare(extension, Qt::CaseInsensitive) == 0) {
                    *selected = filter;
                    return path;
                }
            }
        }
    }
    return SaveFileRules::applyFilterExtension(path, *selected);
}

bool typeReplaced(const QString &typed, const QString &corrected)
{
    // A name without a dot only had the extension added.
    return typed != corrected && typed.mid(typed.lastIndexOf(QLatin1Char('/')) + 1).contains(QLatin1Char('.'));
}

bool probeWritable(const QString &path)
{
    // A new file needs only a folder that takes one; a file that is there must open for
    // writing, without being truncated.
    if (!QFileInfo::exists(path)) {
        if (WriteFailure::folderTakesFiles(QFileInfo(path).absolutePath()))
            return true;
        WriteFailure::note(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        WriteFailure::note(path, file);
        return false;
    }
    return true;
}

int kilobytesShown(qint64 bytes)
{
    if (bytes < 0)
        return 0;
    return int((bytes + BytesPerKilobyte / 2) / BytesPerKilobyte);
}

} // namespace SaveFileRules
