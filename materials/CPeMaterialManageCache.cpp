// Cache files of the material documents and the custom mask list.
#include "CPeMaterialManage.h"
#include "MaterialKeys.h"

#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "EncryptedFileStore.h"
#include "FileUtil.h"
#include "Log.h"
#include "WriteFailure.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

namespace {
using MaterialKeys::NewCreate;
using MaterialKeys::TextMaterial;
using MaterialKeys::PictureMaterial;
using MaterialKeys::ClassList;
using MaterialKeys::CatagoryList;
using MaterialKeys::ItemList;
// Moves material documents between cache files and the in-memory map, and keeps the user's custom
// masks as the first category of the mask document. Reading tries a plain JSON file, then an
// enciphered one, and checks the shape before the result counts as valid; a read on the worker is
// handed to the GUI thread, which stores it. Changes to the mask document go through
// updateMaterialCache, which puts them in the map and queues the save that ends in
// saveMaterialCache. The mask list has a file of its own in the account's mask folder, so a
// deletion has to change both the document and that list.
const QString BaseVersion = QStringLiteral("1");
const QString MaskKey = QStringLiteral("mask");
const QString MaskListFile = QStringLiteral("mask.dat");

// A missing file and an empty one both give an empty string, which callers take as the sign to try
// the next source.
QString readPlainText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString customTitle()
{
    return translated(QStringLiteral("IDS_MODEL_FILTER_CUSTOM"), QStringLiteral("custom"));
}

// The first category of a class document, when it is the custom-mask one.
bool startsWithCustom(const QJsonArray &categories)
{
    return !categories.isEmpty() &&
           categories.first().toObject().value(QLatin1String("type")).toString() == QLatin1String("custom");
}
} // namespace

// Decides two things that must agree between loading and saving: these types use file names
// without "_v2", and their "classlist" is an array, not an object.
bool CPeMaterialManage::isBaseMaterialType(const QString &key)
{
    return key == NewCreate || key == TextMaterial || key == PictureMaterial;
}

// Folder and file share one name: with the root "/data/" and a key that safeIdName leaves as
// "mask", the result is "/data/mask/mask". Callers add the suffix, such as "_v2.dat".
QString CPeMaterialManage::cacheBasePath(const QString &key) const
{
    // Class keys come from the service; they become folder names only in their safe form.
    const QString name = safeIdName(key);
    return cacheRoot + name + QLatin1Char('/') + name;
}

// Touches no document, so it may run on the worker. The version picks the file names: "1" gives
// ".json" and ".dat", anything else gives "_v2.json" and "_v2.dat". It has to fit the choice
// saveMaterialCache makes by type, or a saved file is not found again.
CPeMaterialManage::LoadedCache CPeMaterialManage::readMaterialCache(const QString &key, const QString &version) const
{
    LoadedCache loaded;
    if (key.isEmpty())
        return loaded;
    const QString base = cacheBasePath(key);
    const bool baseNames = version == BaseVersion;
    QString source = base + (baseNames ? QStringLiteral(".json") : QStringLiteral("_v2.json"));
    QString text = readPlainText(source);
    if (text.isEmpty()) {
        source = base + (baseNames ? QStringLiteral(".dat") : QStringLiteral("_v2.dat"));
        text = EncryptedFileStore().decryptFileData(source);
        // A missing file has size 0 and passes silently as a normal first start; a file with
        // content that yields no text is logged.
        if (text.isEmpty() && QFileInfo(source).size() > 0)
            writeLog(QStringLiteral("CPeMaterialManage: unreadable material cache ") + source);
    }
    // Last resort for the presets: the copy built into the program, chosen by language. Other
    // types have no such copy and come back empty.
    if (text.isEmpty() && key == NewCreate && baseNames) {
        source = CVDAppSetting::GetInstance()->isEnglish() ? QStringLiteral(":/data/new_create_eng.dat")
                                                           : QStringLiteral(":/data/new_create.dat");
        if (QFile::exists(source))
            text = EncryptedFileStore().decryptFileData(source);
    }
    if (text.isEmpty())
        return loaded;
    // Set before parsing, so that storeLoadedCache can tell a file that held something unusable
    // from one that was absent.
    loaded.textRead = true;
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !json.isObject()) {
        writeLog(QStringLiteral("CPeMaterialManage: unreadable material cache ") + source);
        return loaded;
    }
    const QJsonObject object = json.object();
    if (key != NewCreate && key != TextMaterial && !object.contains(ClassList)) {
        writeLog(QStringLiteral("CPeMaterialManage: material cache without classlist ") + source);
        return loaded;
    }
    // Every reader takes "classlist" as an array in the list documents and as an object in
    // a class document; another kind is a foreign file.
    const QJsonValue classes = object.value(ClassList);
    const bool classDocument = !isBaseMaterialType(key);
    // A missing "classlist" gets through here for NewCreate and TextMaterial, as the check above
    // lets them go without one. For a class document, {"classlist":[]} is refused and
    // {"classlist":{}} is accepted.
    if (object.contains(ClassList) && (classDocument ? !classes.isObject() : !classes.isArray())) {
        writeLog(QStringLiteral("CPeMaterialManage: material cache of another kind ") + source);
        return loaded;
    }
    loaded.valid = true;
    loaded.document = object;
    return loaded;
}

// Must run on the GUI thread, since it writes the document map and publishes models from it.
void CPeMaterialManage::storeLoadedCache(const QString &key, const LoadedCache &loaded)
{
    if (loaded.valid) {
        documents.insert(key, loaded.document);
        // A page that asked for this list before the worker read it is shown it now.
        if (key == currentMaterialType) {
            publishTopModel(key);
            selectMaterialList(key, currentCatagoryIndex);
        }
    }
    // The custom category saved with the document may belong to an earlier state of the account's
    // mask list, so it is built anew from that list.
    if (key == MaskKey && loaded.textRead)
        rebuildCustomMaskCategory();
}

// On the GUI thread the document is in the map on return and replaces the one there. From the
// worker it arrives later, so a caller there cannot count on it after this call.
void CPeMaterialManage::loadMaterialCache(const QString &key, const QString &version)
{
    const LoadedCache loaded = readMaterialCache(key, version);
    if (QThread::currentThread() == thread()) {
        storeLoadedCache(key, loaded);
        return;
    }
    // Loaded on the worker: only the GUI thread touches the documents, and a document a
    // reply stored there in the meantime is newer than the file.
    QMetaObject::invokeMethod(
        this,
        [this, key, loaded] {
            // Asked at delivery and not before posting, because a reply may store its document
            // while the call waits in the event queue.
            if (!documents.contains(key))
                storeLoadedCache(key, loaded);
        },
        Qt::QueuedConnection);
}

// Takes the class names from the picture list and loads one document for each. It reads the list
// from disk because it runs on the worker, where the document map is off limits.
void CPeMaterialManage::loadPictureMaterialCache(const QString &key)
{
    const QString base = cacheBasePath(key);
    QString text = readPlainText(base + QStringLiteral(".json"));
    if (text.isEmpty())
        text = EncryptedFileStore().decryptFileData(base + QStringLiteral(".dat"));
    // Without any list file an empty one stands in, so the loop below has nothing to load.
    if (text.isEmpty())
        text = QStringLiteral("{\"classlist\":[]}");
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return;
    const QJsonArray classes = json.object().value(ClassList).toArray();
    for (const QJsonValue &entry : classes) {
        const QString classKey = entry.toObject().value(QLatin1String("ename")).toString();
        if (!classKey.isEmpty())
            loadMaterialCache(classKey, QStringLiteral("2"));
    }
}

// Online the document is enciphered, offline it is written as plain JSON. As readMaterialCache
// tries the plain file first, an offline save takes precedence over an older enciphered file until
// the next online save removes it.
void CPeMaterialManage::saveMaterialCache(const QString &key, const QJsonObject &document)
{
    if (key.isEmpty())
        return;
    const QString folder = cacheRoot + safeIdName(key);
    QDir().mkpath(folder);
    const QByteArray text = QJsonDocument(document).toJson(QJsonDocument::Indented);
    const QString base = cacheBasePath(key);
    const bool baseNames = isBaseMaterialType(key);
    if (CVDAppSetting::GetInstance()->isOnlineMode()) {
        EncryptedFileStore().saveEncryptedData(base + (baseNames ? QStringLiteral(".dat") : QStringLiteral("_v2.dat")),
                                               QString::fromUtf8(text));
        // A plain file would win over the enciphered one at the next load.
        QDir dir(folder);
        const QStringList plain = dir.entryList({QStringLiteral("*.json")}, QDir::Files);
        for (const QString &name : plain)
            dir.remove(name);
        return;
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so a broken write
    // does not leave half a document under the real name.
    QSaveFile file(base + (baseNames ? QStringLiteral(".json") : QStringLiteral("_v2.json")));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(text + '\n');
    WriteFailure::commit(file);
}

// Tells whether there is something to show, not just an entry in the map. NewCreate needs at least
// one model and TextMaterial at least one class, while a class document passes with a category
// list that is still empty.
bool CPeMaterialManage::hasMaterialCache(const QString &key) const
{
    if (key.isEmpty() || !documents.contains(key))
        return false;
    const QJsonObject document = documents.value(key);
    if (key == NewCreate)
        return !document.value(QLatin1String("model")).toArray().isEmpty();
    if (key == TextMaterial)
        return !document.value(ClassList).toArray().isEmpty();
    return document.contains(ClassList) && document.value(ClassList).toObject().contains(CatagoryList);
}

QString CPeMaterialManage::readCustomMaskFile(const QString &folder) const
{
    if (folder.isEmpty())
        return QString();
    // The file name is joined without a separator, so the folder has to end in a slash.
    return EncryptedFileStore().decryptFileData(folder + MaskListFile);
}

QJsonObject CPeMaterialManage::readCustomMaskList(const QString &folder) const
{
    const QString text = readCustomMaskFile(folder);
    if (text.isEmpty())
        return QJsonObject();
    QJsonParseError error;
    QJsonObject list = QJsonDocument::fromJson(text.toUtf8(), &error).object();
    if (error.error != QJsonParseError::NoError)
        return QJsonObject();
    if (list.contains(QLatin1String("list"))) {
        QJsonArray entries = list.value(QLatin1String("list")).toArray();
        for (int i = 0; i < entries.size(); ++i) {
            QJsonObject entry = entries.at(i).toObject();
            // Marks the entries in memory only; deleteCustomMaskFile reads the raw file instead,
            // so the mark does not get into the saved list through it.
            entry.insert(QStringLiteral("flag"), QStringLiteral("customMask"));
            entries.replace(i, entry);
        }
        list.insert(QStringLiteral("list"), entries);
    }
    return list;
}

QJsonObject CPeMaterialManage::makeCustomCatagory(const QJsonObject &list) const
{
    const QString title = customTitle();
    QJsonObject category{{QStringLiteral("type"), QStringLiteral("custom")},
                         {QStringLiteral("name"), title},
                         {QStringLiteral("ename"), title},
                         {QStringLiteral("parentId"), -1},
                         {QStringLiteral("catagoryId"), -1}};
    // Without a list the category has no item list at all, which callers can tell from a list that
    // is empty.
    if (list.contains(QLatin1String("list")))
        category.insert(ItemList, list.value(QLatin1String("list")).toArray());
    return category;
}

void CPeMaterialManage::saveCustomMaskObject(const QString &folder, const QJsonObject &list)
{
    if (folder.isEmpty())
        return;
    const QString text = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented));
    qDebug().noquote() << "saveCustomMaskObject" << text;
    EncryptedFileStore().saveEncryptedData(folder + MaskListFile, text);
}

// Removes one mask in three places: its image files, the mask document and the account's list
// file. itemIndex is the position in the first category of the document and is used for the list
// file too, so both must hold the masks in the same order.
void CPeMaterialManage::deleteCustomMaskFile(const QString &fileName, int itemIndex)
{
    const QString folder = CVDAppSetting::GetInstance()->getCustomMaskObjectPath();
    // Without the account's mask folder the names would resolve against the working folder.
    if (!folder.isEmpty() && !fileName.isEmpty()) {
        const QFileInfo small(folder + fileName);
        // Drops the last five characters, one size letter and ".png", and adds the ending of the
        // large image: "abcs.png" has 8 characters, keeps "abc" and becomes "abcl.png".
        const QFileInfo large(folder + fileName.left(fileName.size() - 5) + QStringLiteral("l.png"));
        if (large.isFile())
            QFile::remove(large.filePath());
        if (small.isFile())
            QFile::remove(small.filePath());
    }

    QJsonObject document = documents.value(MaskKey);
    QJsonObject classObject = document.value(ClassList).toObject();
    QJsonArray categories = classObject.value(CatagoryList).toArray();
    QJsonObject custom = categories.isEmpty() ? QJsonObject() : categories.first().toObject();
    QJsonArray items = custom.value(ItemList).toArray();
    const bool removed = itemIndex >= 0 && itemIndex < items.size();
    if (removed) {
        // Qt's JSON values are copies, so the shortened list has to be put back level by level,
        // from the items out to the document; a missed level would lose the change.
        items.removeAt(itemIndex);
        custom.insert(ItemList, items);
        categories.replace(0, custom);
        classObject.insert(CatagoryList, categories);
        document.insert(ClassList, classObject);
        updateMaterialCache(MaskKey, document);
        emit notifyUpdateMaterialModel(MaskKey, QStringLiteral("item"), QStringLiteral("remove"), itemIndex, items);
    }

    if (folder.isEmpty())
        return;
    // Read again from disk, as the list file is kept apart from the document. If no list can be
    // parsed the object is empty and gets its type and title below.
    QJsonObject list = QJsonDocument::fromJson(readCustomMaskFile(folder).toUtf8()).object();
    if (!list.contains(QLatin1String("type"))) {
        list.insert(QStringLiteral("type"), QStringLiteral("custom"));
        list.insert(QStringLiteral("tagName"), customTitle());
    }
    if (list.value(QLatin1String("list")).isArray()) {
        QJsonArray entries = list.value(QLatin1String("list")).toArray();
        // Checked on its own, because this list can differ in length from the one in the document.
        if (itemIndex >= 0 && itemIndex < entries.size())
            entries.removeAt(itemIndex);
        list.insert(QStringLiteral("list"), entries);
    }
    saveCustomMaskObject(folder, list);
}

// Call it on the GUI thread: there the load stores the document at once, and the publishing that
// follows can use it.
void CPeMaterialManage::getMaskMaterialItem(const QString &key)
{
    loadMaterialCache(key, QStringLiteral("2"));
    publishClassModel(QStringLiteral("item"), key, currentCatagoryId, currentCatagoryIndex);
}

// Returns a copy in which "file" is blanked wherever the preview is not in the key's cache folder,
// for items and for the variants in their "subList". The array passed in stays as it was.
QJsonArray CPeMaterialManage::checkItemFiles(const QString &key, const QJsonArray &items) const
{
    const QString folder = cacheRoot + safeIdName(key) + QLatin1Char('/');
    // An unsafe name counts as a preview that is not on disk.
    auto clearMissing = [&folder](QJsonObject &item) {
        const QString file = item.value(QLatin1String("file")).toString();
        if (file.isEmpty())
            return;
        const QString safe = safeFileName(file);
        if (safe != file || !QFileInfo::exists(folder + safe))
            item.insert(QStringLiteral("file"), QString());
    };
    QJsonArray checked = items;
    for (int i = 0; i < checked.size(); ++i) {
        QJsonObject item = checked.at(i).toObject();
        clearMissing(item);
        if (item.contains(QLatin1String("subList"))) {
            QJsonArray variants = item.value(QLatin1String("subList")).toArray();
            for (int k = 0; k < variants.size(); ++k) {
                QJsonObject variant = variants.at(k).toObject();
                clearMissing(variant);
                variants.replace(k, variant);
            }
            item.insert(QStringLiteral("subList"), variants);
        }
        // An entry that is not an object was read as an empty one above, and writing that back
        // would replace the original value.
        if (checked.at(i).isObject())
            checked.replace(i, item);
    }
    return checked;
}

// Gives -1 for an unknown key, which is also the number getPictureClass takes for the mask class,
// so check the result before passing it on.
int CPeMaterialManage::getPictureClassId(const QString &key) const
{
    const QJsonArray classes = documents.value(PictureMaterial).value(ClassList).toArray();
    for (const QJsonValue &entry : classes) {
        const QJsonObject classObject = entry.toObject();
        if (classObject.value(QLatin1String("ename")).toString() == key)
            return classObject.value(QLatin1String("cid")).toInt();
    }
    return -1;
}

// For -1 only the key is set, and for an unknown class neither output is touched, so the caller
// has to initialise both.
void CPeMaterialManage::getPictureClass(int classId, QString &key, QJsonObject &classObject) const
{
    if (classId == -1) {
        key = MaskKey;
        return;
    }
    const QJsonArray classes = documents.value(PictureMaterial).value(ClassList).toArray();
    for (const QJsonValue &entry : classes) {
        const QJsonObject candidate = entry.toObject();
        if (candidate.value(QLatin1String("cid")).toInt() == classId) {
            key = candidate.value(QLatin1String("ename")).toString();
            classObject = candidate;
            return;
        }
    }
}

// Versions are expected as decimal strings: "12" gives 12. A missing field, a JSON number, other
// text or a value beyond 64 bits gives 0.
qint64 CPeMaterialManage::getVersionNumber(const QJsonObject &object, const QString &field)
{
    bool ok = false;
    const qint64 version = object.value(field).toString().toLongLong(&ok, 10);
    return ok ? version : 0;
}

int CPeMaterialManage::getCatagoryItemCount(const QString &key, int catagoryId) const
{
    const QJsonArray categories = documents.value(key).value(ClassList).toObject().value(CatagoryList).toArray();
    for (const QJsonValue &entry : categories) {
        const QJsonObject category = entry.toObject();
        // A category that matches but has no item list is passed over, so "not fetched yet" and
        // "unknown category" both end in 0.
        if (category.value(QLatin1String("catagoryId")).toInt() == catagoryId && category.contains(ItemList))
            return category.value(ItemList).toArray().size();
    }
    return 0;
}

// Writes through the reference into the array or object that owns the value. A null stays null,
// which is also what a non-const lookup of a missing key creates, and an empty object does not
// wipe what is there.
void CPeMaterialManage::assignIfPresent(QJsonValueRef value, const QJsonObject &object)
{
    if (!QJsonValue(value).isNull() && !object.isEmpty())
        value = object;
}

// The list is read only for a logged-on user with a mask folder; otherwise the category comes
// without items.
QJsonObject CPeMaterialManage::customMaskCategory() const
{
    const CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const QString folder = setting->getCustomMaskObjectPath();
    if (setting->getUserLogon() && !folder.isEmpty())
        return makeCustomCatagory(readCustomMaskList(folder));
    return makeCustomCatagory(QJsonObject());
}

// Leaves an existing custom category as it is, even when the list file has changed since;
// rebuildCustomMaskCategory is the one that replaces it.
void CPeMaterialManage::ensureCustomMaskCategory(QJsonArray &categories) const
{
    if (startsWithCustom(categories))
        return;
    categories.prepend(customMaskCategory());
}

void CPeMaterialManage::rebuildCustomMaskCategory()
{
    QJsonObject category = customMaskCategory();
    if (!category.contains(ItemList) && !category.contains(QLatin1String("list")))
        category.insert(QStringLiteral("list"), QJsonArray());
    QJsonObject document = documents.value(MaskKey);
    QJsonObject classObject = document.value(ClassList).toObject();
    // Without a category list there is no loaded mask document to extend, and storing one here
    // would make it look cached to hasMaterialCache.
    if (document.isEmpty() || !classObject.contains(CatagoryList))
        return;
    QJsonArray categories = classObject.value(CatagoryList).toArray();
    if (startsWithCustom(categories))
        categories.removeFirst();
    // It has to stand first, because startsWithCustom and deleteCustomMaskFile look for it there.
    categories.prepend(category);
    classObject.insert(CatagoryList, categories);
    document.insert(ClassList, classObject);
    updateMaterialCache(MaskKey, document);
}
