// Named watermark and crop presets: one JSON file each, in a folder per type.
#include "BatchText.h"
#include "CBatchProcess.h"
#include "CVDAppSetting.h"
#include "JsonFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtDebug>

namespace {

// Stores, lists, loads, imports and deletes presets, each a JSON file whose single top-level key
// tells a watermark from a crop preset. Requests arrive through one numbered dispatcher, which
// also sets the root folder that the other methods build their paths on, so it has to run first.
// Saving takes two steps: a free path is proposed by signal, and the panel then returns it with
// the values to be written. Results go back as signals, and the name lists shown to the user are
// rebuilt from the folder after an import or a deletion.
const QLatin1String kWatermarkKey("BatchWatermarkPreset");
const QLatin1String kCropKey("BatchCropPreset");

// The keys a file must have to count as a preset. Saving also writes others, such as fixMode, the
// margins, fontFamily and sudokuIndex, and files without those still load. A key added here makes
// existing files that lack it invalid.
const QStringList &requiredKeys(bool watermark)
{
    static const QStringList crop{QStringLiteral("xpos"), QStringLiteral("ypos"), QStringLiteral("width"),
                                  QStringLiteral("height"), QStringLiteral("preUnitType"), QStringLiteral("bLockScale"),
                                  QStringLiteral("alignType")};
    static const QStringList mark{QStringLiteral("watermarkText"), QStringLiteral("watermarkPic"),
                                  QStringLiteral("typeOption"), QStringLiteral("watermarkPosType"),
                                  QStringLiteral("fontSize"), QStringLiteral("textAngle"),
                                  QStringLiteral("transparency"), QStringLiteral("hexColor"),
                                  QStringLiteral("fontFamilyIndex"), QStringLiteral("bFontBold"),
                                  QStringLiteral("bFontItalic"), QStringLiteral("bFontUnderline"),
                                  QStringLiteral("density"), QStringLiteral("waterPicSize")};
    return watermark ? mark : crop;
}

// Tests that the keys are present, not what type or value they hold. A top-level value that is not
// an object arrives here as an empty one and fails.
bool complete(const QJsonObject &object, bool watermark)
{
    if (object.isEmpty())
        return false;
    for (const QString &key : requiredKeys(watermark)) {
        if (!object.contains(key))
            return false;
    }
    return true;
}

// Leaves top untouched on failure. A document that holds an array gives an empty object, which
// later fails the key checks.
bool readJson(const QString &path, QJsonObject &top)
{
    QJsonDocument document;
    if (JsonFile::read(path, document) != JsonFile::Read)
        return false;
    top = document.object();
    return true;
}

// Cuts at the first dot, so "blue.old.json" is listed as "blue". Listing, loading and deleting
// share this rule, which is how a name from the list finds its file again.
QString baseName(const QString &fileName)
{
    return fileName.section(QLatin1Char('.'), 0, 0);
}

// If blue.json exists the result is blue(1).json, then blue(2).json. The folder must end in a
// slash, and the name is only chosen, not reserved.
QString freeTarget(const QString &folder, const QString &name)
{
    QString target = folder + name + QStringLiteral(".json");
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = QStringLiteral("%1%2(%3)%4").arg(folder, name).arg(n).arg(QStringLiteral(".json"));
    return target;
}

} // namespace

// Keeps a name to a single path component, since it is joined directly to the preset folder. An
// empty name is refused too, while a single dot inside a name is allowed.
bool CBatchProcess::isValidPresetName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1String("..")))
        return false;
    // Refuses control characters such as tabs and line breaks.
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// Any type other than "watermark" means crop. The closing slash matters: names are appended
// directly, and the prefix test in savePresetFile relies on it so that "crop/" does not match a
// sibling such as "crop2/".
QString CBatchProcess::presetFolder(const QString &type) const
{
    return m_presetRoot + (type == QLatin1String("watermark") ? QStringLiteral("watermark/") : QStringLiteral("crop/"));
}

// Returns the member list itself, so callers change it in place.
QStringList &CBatchProcess::presetNames(const QString &type)
{
    return type == QLatin1String("watermark") ? m_watermarkPresetNames : m_cropPresetNames;
}

// Creates the folder if needed, so a first use gives an empty list. Files come newest first, an
// order the preset list shown to the user inherits. Other kinds of file are included, so callers
// filter by suffix.
QFileInfoList CBatchProcess::presetFiles(const QString &type) const
{
    const QString folder = presetFolder(type);
    QDir().mkpath(folder);
    return QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Time);
}

// The type selects the expected key, so a complete crop preset is still refused as a watermark
// preset.
bool CBatchProcess::checkPresetFile(const QString &type, const QString &path) const
{
    QJsonObject top;
    if (!readJson(path, top))
        return false;
    const bool watermark = type == QLatin1String("watermark");
    const QLatin1String key = watermark ? kWatermarkKey : kCropKey;
    return top.contains(key) && complete(top.value(key).toObject(), watermark);
}

// Leaves one entry, the choice of no preset, so real presets start at index 1.
void CBatchProcess::resetPresetNameList(const QString &type)
{
    presetNames(type) = QStringList{batchText("IDS_DONT_USE_PRESET", "Do not use preset")};
}

void CBatchProcess::batchProcessLoadPresetModel(const QString &type)
{
    const QFileInfoList files = presetFiles(type);
    // Reset before appending, or each reload would list the presets a second time.
    resetPresetNameList(type);
    for (const QFileInfo &file : files) {
        if (file.suffix() == QLatin1String("json") && checkPresetFile(type, file.absoluteFilePath()))
            presetNames(type).append(baseName(file.fileName()));
    }
    emit updatePresetModel(type, presetNames(type));
}

// Does not stop at the first match: blue.json and blue.old.json share the name "blue", and both
// are loaded, newest first.
void CBatchProcess::batchProcessCallLoadPreset(const QString &type, const QString &fileName)
{
    for (const QFileInfo &file : presetFiles(type)) {
        if (file.suffix() == QLatin1String("json") && baseName(file.fileName()) == fileName
            && checkPresetFile(type, file.absoluteFilePath()))
            loadPresetFile({{QStringLiteral("filePathName"), file.absoluteFilePath()}});
    }
}

// The content decides the kind, not a type parameter. Returns true once a preset has been sent out
// by signal.
bool CBatchProcess::loadPresetFile(const QVariantMap &parameters)
{
    QJsonObject top;
    if (!readJson(parameters.value(QStringLiteral("filePathName")).toString(), top))
        return false;
    // The crop key is looked at first. A file with both keys counts as crop, and an incomplete
    // crop part fails without the watermark part being tried.
    if (top.contains(kCropKey)) {
        const QJsonObject crop = top.value(kCropKey).toObject();
        if (!complete(crop, false))
            return false;
        emit notifyCropPreset(crop);
        return true;
    }
    const QJsonObject mark = top.value(kWatermarkKey).toObject();
    if (!top.contains(kWatermarkKey) || !complete(mark, true))
        return false;
    emit notifyWatermarkPreset(mark);
    return true;
}

// Writes nothing itself. It sends out a free path, and the file appears only when savePresetFile
// is called with that path.
void CBatchProcess::batchProcessSavePreset(const QString &type, const QString &fileName)
{
    if (!isValidPresetName(fileName)) {
        qDebug() << "preset name refused:" << fileName;
        return;
    }
    emit notifyPresetSave(type, freeTarget(presetFolder(type), fileName));
}

bool CBatchProcess::savePresetFile(const QVariantMap &p)
{
    const QString path = p.value(QStringLiteral("filePathName")).toString();
    // Only into a preset folder: the path comes back from the panel.
    const QString cleaned = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // An empty root refuses every path, so presetRequest must have run before anything can be
    // saved. The last condition also turns down a name like "a..b", in line with
    // isValidPresetName.
    const bool inside = !m_presetRoot.isEmpty()
                        && (cleaned.startsWith(presetFolder(QStringLiteral("watermark")))
                            || cleaned.startsWith(presetFolder(QStringLiteral("crop"))))
                        && !cleaned.mid(m_presetRoot.size()).contains(QLatin1String(".."));
    if (!inside) {
        qDebug() << "Couldn't open save file.";
        return false;
    }
    // These four convert a parameter to a fixed JSON type. A missing one becomes 0, false or empty
    // text, so its key is still written and the file passes the completeness check on loading.
    auto integer = [&](const char *key) { return QJsonValue(p.value(QLatin1String(key)).toInt()); };
    auto real = [&](const char *key) { return QJsonValue(p.value(QLatin1String(key)).toDouble()); };
    auto flag = [&](const char *key) { return QJsonValue(p.value(QLatin1String(key)).toBool()); };
    auto text = [&](const char *key) { return QJsonValue(p.value(QLatin1String(key)).toString()); };
    QJsonObject top;
    const QString cmd = p.value(QStringLiteral("cmdType")).toString();
    if (cmd == QLatin1String("BatchCrop")) {
        // Each key is spelled the same in the parameters and in the file, leftMagin included.
        // Renaming only the parameter side would quietly store 0.
        top.insert(kCropKey, QJsonObject{{QStringLiteral("xpos"), integer("xpos")},
                                         {QStringLiteral("ypos"), integer("ypos")},
                                         {QStringLiteral("width"), real("width")},
                                         {QStringLiteral("height"), real("height")},
                                         {QStringLiteral("preUnitType"), integer("preUnitType")},
                                         {QStringLiteral("bLockScale"), flag("bLockScale")},
                                         {QStringLiteral("alignType"), text("alignType")},
                                         {QStringLiteral("fixMode"), flag("fixMode")},
                                         {QStringLiteral("leftMagin"), integer("leftMagin")},
                                         {QStringLiteral("rightMagin"), integer("rightMagin")},
                                         {QStringLiteral("topMagin"), integer("topMagin")},
                                         {QStringLiteral("bottomMagin"), integer("bottomMagin")}});
    } else if (cmd == QLatin1String("BatchWatermark")) {
        top.insert(kWatermarkKey, QJsonObject{{QStringLiteral("watermarkText"), text("watermarkText")},
                                              {QStringLiteral("watermarkPic"), text("watermarkPic")},
                                              {QStringLiteral("typeOption"), text("typeOption")},
                                              {QStringLiteral("watermarkPosType"), text("watermarkPosType")},
                                              {QStringLiteral("fontSize"), integer("fontSize")},
                                              {QStringLiteral("textAngle"), integer("textAngle")},
                                              {QStringLiteral("transparency"), integer("transparency")},
                                              {QStringLiteral("hexColor"), text("hexColor")},
                                              {QStringLiteral("fontFamilyIndex"), integer("fontFamilyIndex")},
                                              {QStringLiteral("fontFamily"), text("fontFamily")},
                                              {QStringLiteral("bFontBold"), flag("bFontBold")},
                                              {QStringLiteral("bFontItalic"), flag("bFontItalic")},
                                              {QStringLiteral("bFontUnderline"), flag("bFontUnderline")},
                                              {QStringLiteral("density"), integer("density")},
                                              {QStringLiteral("waterPicSize"), integer("waterPicSize")},
                                              {QStringLiteral("sudokuIndex"), integer("sudokuIndex")}});
    }
    // The proposed path may lie in a folder that does not exist yet, because
    // batchProcessSavePreset does not create it.
    QDir().mkpath(QFileInfo(cleaned).path());
    if (JsonFile::write(cleaned, QJsonDocument(top)))
        return true;
    qDebug() << "Couldn't open save file.";
    return false;
}

void CBatchProcess::batchProcessImportPreset(const QString &type, const QString &filePath)
{
    // Checked before copying, so a file of the wrong type never enters the folder and the list
    // stays as it is.
    if (!checkPresetFile(type, filePath))
        return;
    const QString folder = presetFolder(type);
    QDir().mkpath(folder);
    // QFile::copy does not overwrite, hence the free name: importing "blue.json" next to an
    // existing one gives "blue(1).json". If the copy fails, the reload below simply shows no new
    // entry.
    QFile::copy(filePath, freeTarget(folder, QFileInfo(filePath).baseName()));
    batchProcessLoadPresetModel(type);
}

void CBatchProcess::batchProcessDeletePreset(const QString &type, const QString &fileName)
{
    // The loop runs over a listing taken once, so removing files and reloading inside it do not
    // disturb it.
    for (const QFileInfo &file : presetFiles(type)) {
        // The content is not checked here, unlike when loading, so a damaged file can be deleted
        // as well.
        if (file.suffix() == QLatin1String("json") && baseName(file.fileName()) == fileName) {
            QFile::remove(file.absoluteFilePath());
            batchProcessLoadPresetModel(type);
        }
    }
}

// Carries out one numbered request. True means only that the number was known, not that the action
// succeeded.
bool CBatchProcess::presetRequest(const QVariantMap &p)
{
    // Worked out on the first request and then kept. cleanPath drops a closing slash, so one is
    // added back for the paths built on it.
    if (m_presetRoot.isEmpty())
        m_presetRoot = QDir::cleanPath(CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("batchPreset"))
                       + QLatin1Char('/');
    const QString type = p.value(QStringLiteral("type")).toString();
    const QString filePath = p.value(QStringLiteral("filePath")).toString();
    const QString fileName = p.value(QStringLiteral("fileName")).toString();
    // A missing presetType converts to 0 and so resets the name list.
    switch (p.value(QStringLiteral("presetType")).toInt()) {
    case 0:
        resetPresetNameList(type);
        break;
    case 1:
        checkPresetFile(type, filePath);
        break;
    case 2:
        // This request and the next send the list as it stands in memory, without reading the
        // folder again; request 5 does the rescan.
        emit updatePresetModel(type, m_watermarkPresetNames);
        break;
    case 3:
        emit updatePresetModel(type, m_cropPresetNames);
        break;
    case 4:
        batchProcessCallLoadPreset(type, fileName);
        break;
    case 5:
        batchProcessLoadPresetModel(type);
        break;
    case 6:
        batchProcessImportPreset(type, filePath);
        break;
    case 7:
        batchProcessSavePreset(type, fileName);
        break;
    case 8:
        batchProcessDeletePreset(type, fileName);
        break;
    default:
        return false;
    }
    return true;
}
