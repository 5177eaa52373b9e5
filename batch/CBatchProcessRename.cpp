// The rename worker: numbered copies, made one after the other on the batch thread.
#include "BatchText.h"
#include "CBatchProcess.h"
#include "WriteFailure.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QtDebug>

namespace {

// The source's name up to its last dot, after the last separator of either kind.
QString keptName(const QString &source)
{
    // Once the path holds a backslash, only backslashes count as separators; a slash is looked for
    // in the other case.
    const int slash = source.contains(QLatin1Char('\\')) ? source.lastIndexOf(QLatin1Char('\\'))
                                                           : source.lastIndexOf(QLatin1Char('/'));
    // Without a separator slash is -1, so mid(0) keeps the whole string.
    const QString name = source.mid(slash + 1);
    // "a.b.png" has its last dot at 3 and becomes "a.b".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.left(dot) : name;
}

// canonicalFilePath() resolves links and relative parts but is empty for a file that does not
// exist, so a new target falls back to its absolute path.
QString samePath(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

// Replaces the target only once the whole copy is on disk.
bool copyOver(const QString &source, const QString &target)
{
    constexpr qint64 kChunk = 1 << 20;
    QFile in(source);
    QSaveFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    // An empty source skips the loop and still commits an empty target.
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        // An empty read before the end means a read error. Cancelling drops QSaveFile's temporary
        // file, so an existing target stays as it was.
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    return WriteFailure::commit(out);
}

} // namespace

void CBatchProcess::batchProcessRename(const QVariantMap &parameters)
{
    qDebug() << "CBatchProcess::batchProcessRename()";
    const QStringList images = m_images;
    const int total = images.size();
    progress(0, total);
    const bool keep = parameters.value(QStringLiteral("idKeepOriName")).toBool();
    const int first = parameters.value(QStringLiteral("serialNum")).toInt();
    // The width is the length of the number as typed, so "007" gives first = 7 and width = 3: item
    // 0 gets 007 and item 5 gets 012. Longer numbers are not cut.
    const int width = parameters.value(QStringLiteral("serialNum")).toString().length();
    const QString destDir = parameters.value(QStringLiteral("destDir")).toString();
    const bool isSourceDir = parameters.value(QStringLiteral("isSourceDir")).toBool();
    const QString connector = parameters.value(QStringLiteral("connector")).toString();
    const QString fileName = parameters.value(QStringLiteral("fileName")).toString();

    // A copy must never replace a picture that a later item still has to read.
    QSet<QString> sources;
    for (const QString &image : images)
        sources.insert(samePath(image));

    // The number follows the list index, so a skipped item leaves a gap in the numbering.
    for (int i = 0; i < total; ++i) {
        const QString source = images[i];
        if (!QFile::exists(source))
            continue;
        const QString folder = isSourceDir ? QFileInfo(source).path() : destDir;
        const QString number = QStringLiteral("%1").arg(i + first, width, 10, QLatin1Char('0'));
        const QString name = keep ? keptName(source) : fileName;
        // The five texts go in with one call, so a "%1" inside a file name is not taken for a
        // place marker.
        QString target = QStringLiteral("%1/%2%3%4.%5").arg(folder, name, connector, number, QFileInfo(source).suffix());
        target.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (target == source)
            continue;
        // With unique names a free path is asked for instead. Without them, a target that is also
        // a source in this list is refused and the loop goes on, while another existing file is
        // replaced by copyOver().
        if (m_useUniqueNames) {
            target = getUniqueFilePath(target);
        } else if (sources.contains(samePath(target))) {
            emit notifyShowMessage(batchText("IDS_RENAME_FAILED", "Rename file failed:") + source);
            continue;
        }
        if (!copyOver(source, target))
            qDebug() << "rename file failed! source : " + source + ", dest : " + target;
        // The stop is checked between copies, so the current one is completed first.
        if (stopRequested()) {
            showAbortMessage();
            progress(total, total);
            return;
        }
        progress(i + 1, total);
    }
    emit notifyShowMessage(batchText("IDS_BATCH_RENAME_SUCCESS", "Rename file success:"));
}
