/*
 * Reads, checks and writes a JSON list of records, turns a record into a display row, and finds
 * names for copies. No state is kept between calls: records go from readList to the caller and
 * back through writeList, and the pair keeps the extra key for odd file names to itself. Reading
 * is all or nothing, so code that receives a list can rely on the types of the checked fields. The
 * name functions look at the disk but create nothing, so a name found free may be taken before it
 * is used.
 */
#include "RecentRecords.h"

#include "JsonFile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace RecentRecords {

namespace {

// A missing key passes, but a key holding null does not, since null is a type of its own.
bool isOptional(const QJsonObject &record, const QString &key, QJsonValue::Type type)
{
    return !record.contains(key) || record.value(key).type() == type;
}

bool isRecord(const QJsonValue &value)
{
    if (!value.isObject())
        return false;
    const QJsonObject record = value.toObject();
    return isOptional(record, QStringLiteral("file"), QJsonValue::String)
        && isOptional(record, QStringLiteral("size"), QJsonValue::String)
        && isOptional(record, QStringLiteral("thumbFileName"), QJsonValue::String)
        && isOptional(record, QStringLiteral("fileName"), QJsonValue::String)
        && isOptional(record, QStringLiteral("bSelected"), QJsonValue::Bool);
}

// Beside "file" when its name is not valid UTF-8: the name's bytes, base64, since JSON text
// would turn each stray byte into U+FFFD.
const QString kFileBytes = QStringLiteral("fileBytes");

// An unpaired surrogate has no UTF-8 form, so a path holding one comes back changed from the round
// trip.
bool keepsItsBytes(const QString &path)
{
    return QString::fromUtf8(path.toUtf8()) == path;
}

} // namespace

QString recordsFileName()
{
    return QStringLiteral("recent.json");
}

QString thumbnailFolderName()
{
    return QStringLiteral("recent_projects/");
}

QStringList sampleNames()
{
    return {QString::fromUtf8("绘画.pvt"), QString::fromUtf8("蝴蝶兰.pvt"), QString::fromUtf8("古风.pvt")};
}

QStringList sampleSizes()
{
    return {QStringLiteral("1244*1240"), QStringLiteral("1312*1310"), QStringLiteral("696*1058")};
}

QStringList oldSamplePictures()
{
    return {QStringLiteral("beauty.png"), QStringLiteral("father_minimalist_style.png"), QStringLiteral("landscape.png")};
}

// opened tells a file that could not be read from one that was read but gave no records; both
// return an empty list.
QJsonArray readList(const QString &path, bool *opened, const QString &failLine)
{
    QByteArray bytes;
    const bool ok = JsonFile::readBytes(path, bytes) == JsonFile::Read;
    if (opened)
        *opened = ok;
    if (!ok) {
        qDebug().noquote() << (failLine.isEmpty() ? QStringLiteral("can't open error!") : failLine);
        return {};
    }
    const QJsonValue list = QJsonDocument::fromJson(bytes).object().value(QStringLiteral("list"));
    if (!list.isArray())
        return {};
    QJsonArray records = list.toArray();
    for (int i = 0; i < records.size(); ++i) {
        // One bad record drops the whole list, including the records already converted.
        if (!isRecord(records.at(i)))
            return {};
        QJsonObject record = records.at(i).toObject();
        // Taken out even when it is no string, so callers never see the key and "file" alone
        // carries the path.
        const QJsonValue bytes = record.take(kFileBytes);
        if (bytes.isString())
            record.insert(QStringLiteral("file"), QFile::decodeName(QByteArray::fromBase64(bytes.toString().toLatin1())));
        records[i] = record;
    }
    return records;
}

bool writeList(const QString &path, const QJsonArray &list, const QString &failLine)
{
    QJsonArray written;
    for (const QJsonValue &value : list) {
        QJsonObject record = value.toObject();
        // A key left from an earlier path would override "file" on the next read.
        record.remove(kFileBytes);
        const QString file = record.value(QStringLiteral("file")).toString();
        if (!keepsItsBytes(file))
            record.insert(kFileBytes, QString::fromLatin1(QFile::encodeName(file).toBase64()));
        written.append(value.isObject() ? QJsonValue(record) : value);
    }
    if (JsonFile::write(path, QJsonDocument(QJsonObject{{QStringLiteral("list"), written}})))
        return true;
    qDebug().noquote() << failLine;
    return false;
}

QVariantMap rowFor(const QJsonObject &record)
{
    const QString file = record.value(QStringLiteral("file")).toString();
    return {{QStringLiteral("file"), QFileInfo(file).fileName()},
            {QStringLiteral("path"), file},
            {QStringLiteral("size"), record.value(QStringLiteral("size")).toString(QStringLiteral("--"))},
            {QStringLiteral("thumbFileName"), record.value(QStringLiteral("thumbFileName")).toString()},
            {QStringLiteral("bSelected"), false},
            {QStringLiteral("fileName"), QString()}};
}

bool isShown(const QString &file)
{
    if (file.isEmpty() || !QFileInfo::exists(file))
        return false;
    // Matched anywhere in the name and by case: "a.aid.png" is hidden, "a.AID" is shown.
    const QString name = QFileInfo(file).fileName();
    return !name.contains(QLatin1String(".aid")) && !name.contains(QLatin1String(".ait"));
}

QString freeName(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash + 1);
    QString name = path.mid(slash + 1);
    while (QFileInfo::exists(folder + name)) {
        const int underscore = name.lastIndexOf(QLatin1Char('_'));
        // The number must reach from the last "_" to the next dot: "a_2.pvd" gives "a_3.pvd",
        // while "a_x.pvd" goes to the other branch and gives "a_x_1.pvd".
        const int dot = underscore < 0 ? -1 : name.indexOf(QLatin1Char('.'), underscore);
        bool isNumber = false;
        const qlonglong number = dot > underscore + 1 ? name.mid(underscore + 1, dot - underscore - 1).toLongLong(&isNumber) : 0;
        if (isNumber && number >= 0) {
            name = name.left(underscore + 1) + QString::number(number + 1) + name.mid(dot);
        } else {
            // A dot at the very start is no suffix, so ".pvd" becomes ".pvd_1".
            const int suffix = name.lastIndexOf(QLatin1Char('.'));
            name = suffix > 0 ? name.left(suffix) + QStringLiteral("_1") + name.mid(suffix) : name + QStringLiteral("_1");
        }
    }
    return folder + name;
}

// Unlike freeName, this tries one numbered name and does not check whether that is taken too. The
// base ends at the first dot and the suffix follows the last, so "a.b.png" gives "a_1.png".
QString copyTarget(const QString &folder, const QString &fileName)
{
    const QString target = folder + fileName;
    if (!QFileInfo::exists(target))
        return target;
    const int first = fileName.indexOf(QLatin1Char('.'));
    const int last = fileName.lastIndexOf(QLatin1Char('.'));
    if (first < 0)
        return folder + fileName + QStringLiteral("_1");
    return folder + QStringLiteral("%1_%2.%3").arg(fileName.left(first)).arg(1).arg(fileName.mid(last + 1));
}

// Both slashes are refused on every platform, so the name cannot lead into another folder.
bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace RecentRecords
