// The material documents: item index, preview queue, publishing and the counter update.
#include "CPeMaterialManage.h"
#include "MaterialKeys.h"

#include "CNetworkUtility.h"
#include "FileUtil.h"

#include <QFileInfo>
#include <QMutexLocker>

namespace {
using MaterialKeys::ClassList;
using MaterialKeys::CatagoryList;
using MaterialKeys::ItemList;
using MaterialKeys::SubList;

// Indexes every item of a list and its variants; a later id replaces an earlier one.
void indexItems(QMap<QString, MaterialItemLocation> &index, const QString &key, int catagoryPosition,
                const QJsonArray &items)
{
    // Positions are recorded rather than copies of the entries, so the index holds good only while
    // the indexed arrays keep their order. Once a list is replaced, the index has to be built
    // again.
    for (int j = 0; j < items.size(); ++j) {
        const QJsonObject item = items.at(j).toObject();
        // A sub position of -1 marks the item itself, while a variant carries its own position k.
        // The third variant of item 5 in category 2 is stored as {key, 2, 5, 2}. Placeholder
        // objects have no id, so they share the empty key and the last one indexed stays there.
        index.insert(item.value(QLatin1String("id")).toString(), {key, catagoryPosition, j, -1});
        const QJsonArray variants = item.value(SubList).toArray();
        for (int k = 0; k < variants.size(); ++k)
            index.insert(variants.at(k).toObject().value(QLatin1String("id")).toString(),
                         {key, catagoryPosition, j, k});
    }
}
} // namespace

// Rebuilds from whatever is selected now, so the class key, the search mode and the lists
// themselves must be up to date before the call. Missing members along the path read as empty
// arrays and leave the index empty.
void CPeMaterialManage::rebuildItemIndex()
{
    itemIndex.clear();
    // Search results have no categories, so their items are filed under category position 0.
    if (searchMode) {
        indexItems(itemIndex, currentClassKey, 0,
                   searchResult.value(QLatin1String("searchresultlist")).toObject().value(ItemList).toArray());
        return;
    }
    const QJsonArray categories =
        documents.value(currentClassKey).value(ClassList).toObject().value(CatagoryList).toArray();
    for (int i = 0; i < categories.size(); ++i)
        indexItems(itemIndex, currentClassKey, i, categories.at(i).toObject().value(ItemList).toArray());
}

// The comparison ignores case. updatePictureItemMaterial uses the answer to decide whether
// received items also need their puzzle parameters requested.
bool CPeMaterialManage::isPuzzleMaterial(const QString &key)
{
    const QString lower = key.toLower();
    return lower == QLatin1String("smart") || lower == QLatin1String("creative");
}

// Puts previews that are missing on disk at the front of the download queue and then wakes the
// worker. Entries without a usable file name, placeholders included, are passed over.
void CPeMaterialManage::checkSmallPhoto(const QString &key, const QJsonArray &items)
{
    const QString folder = cacheRoot + safeIdName(key) + QLatin1Char('/');
    for (const QJsonValue &entry : items) {
        const QJsonObject item = entry.toObject();
        const QString file = item.value(QLatin1String("file")).toString();
        // A name that is not a plain file name is never written.
        if (file.isEmpty() || safeFileName(file) != file)
            continue;
        const QString path = folder + file;
        if (QFileInfo::exists(path))
            continue;
        // The lock is taken per entry, after the disk check, and released at the end of the
        // iteration, so the mutex is not held during file access or during the wake-up call below.
        QMutexLocker lock(&smallPhotoMutex);
        // An older request for the same file is taken out first, so the queue holds no duplicate
        // and the repeated request moves to the front.
        for (int i = 0; i < smallPhotoQueue.size(); ++i) {
            if (smallPhotoQueue.at(i).toObject().value(QLatin1String("file")).toString() == file) {
                smallPhotoQueue.removeAt(i);
                break;
            }
        }
        // Prepending puts the latest request first: items a, b and c, handled in that order, leave
        // the queue as c, b, a, followed by what was there before.
        smallPhotoQueue.prepend(QJsonObject{{QStringLiteral("id"), item.value(QLatin1String("id")).toString()},
                                            {QStringLiteral("file"), file},
                                            {QStringLiteral("url"), item.value(QLatin1String("url")).toString()},
                                            {QStringLiteral("materialtype"), key},
                                            {QStringLiteral("filename"), path}});
    }
    wakeWorker();
}

// Returns a snapshot taken under the lock. The array is a value, so later changes to the queue do
// not show in the returned copy.
QJsonArray CPeMaterialManage::smallPhotoRequests() const
{
    QMutexLocker lock(&smallPhotoMutex);
    return smallPhotoQueue;
}

// Documents come in three shapes: new_create holds groups under "model", text_material holds an
// array of classes, and the others hold one class object with its categories. Each shape is
// reduced here to what the first level of the view needs.
void CPeMaterialManage::publishTopModel(const QString &materialType)
{
    const QJsonObject document = documents.value(materialType);
    if (materialType == QLatin1String("new_create")) {
        QJsonArray names;
        for (const QJsonValue &group : document.value(QLatin1String("model")).toArray())
            names.append(group.toObject().value(QLatin1String("name")));
        emit notifyUpdateMaterialModel(materialType, QStringLiteral("list"), QStringLiteral("new"), 0, names);
        return;
    }
    if (materialType == QLatin1String("text_material")) {
        QJsonArray classes = document.value(ClassList).toArray();
        for (int i = 0; i < classes.size(); ++i) {
            QJsonObject entry = classes.at(i).toObject();
            // The root level shows classes alone. Removing the categories from the copied entry
            // leaves the cached document untouched.
            entry.remove(CatagoryList);
            classes.replace(i, entry);
        }
        emit notifyUpdateMaterialModel(materialType, QStringLiteral("root"), QStringLiteral("new"), 0, classes);
        return;
    }
    const QJsonArray categories = document.value(ClassList).toObject().value(CatagoryList).toArray();
    // With no cached categories nothing is emitted, so the view keeps what it shows.
    if (!categories.isEmpty())
        emit notifyUpdateMaterialModel(materialType, QStringLiteral("list"), QStringLiteral("new"), 0, categories);
}

bool CPeMaterialManage::publishClassModel(const QString &modelType, const QString &key, int catagoryId,
                                          int catagoryIndex)
{
    // The result tells whether a list with content was published; an unknown key or model type
    // gives false.
    const QJsonObject classObject = documents.value(key).value(ClassList).toObject();
    if (!classObject.contains(CatagoryList))
        return false;
    const QJsonArray categories = classObject.value(CatagoryList).toArray();
    if (modelType == QLatin1String("list")) {
        if (categories.isEmpty())
            return false;
        emit notifyUpdateMaterialModel(key, QStringLiteral("list"), QStringLiteral("new"), 0, categories);
        return true;
    }
    if (modelType != QLatin1String("item") || catagoryIndex < 0 || catagoryIndex >= categories.size())
        return false;
    const QJsonObject category = categories.at(catagoryIndex).toObject();
    // Position and id must both match. If the category list was replaced and another category now
    // sits at this index, its items are not shown under the wrong selection.
    if (category.value(QLatin1String("catagoryId")).toInt() != catagoryId)
        return false;
    const QJsonArray items = category.value(ItemList).toArray();
    if (items.isEmpty()) {
        // The empty list is still emitted so that the previous category's items leave the view,
        // although the result is false.
        emit notifyUpdateMaterialModel(key, QStringLiteral("item"), QStringLiteral("new"), 0, QJsonArray());
        return false;
    }
    // The user's own masks are not previews from the service.
    emit notifyUpdateMaterialModel(key, QStringLiteral("item"), QStringLiteral("new"), 0,
                                   catagoryId == -1 ? items : checkItemFiles(key, items));
    return true;
}

void CPeMaterialManage::updateMaterialItemProperty(const QString &key, const QString &propertyName,
                                                   const QString &id, int value)
{
    // Works on a copy of the document. The early returns below therefore leave the cache unchanged
    // and emit nothing.
    QJsonObject document = documents.value(key);
    if (key.isEmpty() || id.isEmpty() || !document.contains(ClassList))
        return;
    // The id is looked up in the named document itself: the item index may describe
    // another class.
    QJsonObject classObject = document.value(ClassList).toObject();
    QJsonArray categories = classObject.value(CatagoryList).toArray();
    QMap<QString, MaterialItemLocation> locations;
    for (int i = 0; i < categories.size(); ++i)
        indexItems(locations, key, i, categories.at(i).toObject().value(ItemList).toArray());
    const auto found = locations.constFind(id);
    if (found == locations.constEnd())
        return;
    const MaterialItemLocation location = found.value();
    QJsonObject category = categories.at(location.catagoryPosition).toObject();
    QJsonArray items = category.value(ItemList).toArray();
    QJsonObject item = items.at(location.itemPosition).toObject();
    // A negative sub position means the id belongs to an item; otherwise it belongs to a variant
    // inside that item.
    if (location.subPosition < 0) {
        // A property is changed where it already exists and is not added, so an unknown name ends
        // the update.
        if (!item.contains(propertyName))
            return;
        item.insert(propertyName, value);
    } else {
        QJsonArray variants = item.value(SubList).toArray();
        QJsonObject variant = variants.at(location.subPosition).toObject();
        if (!variant.contains(propertyName))
            return;
        variant.insert(propertyName, value);
        variants.replace(location.subPosition, variant);
        item.insert(SubList, variants);
    }
    // JSON objects and arrays are values, and each one read above is a copy. The change has to be
    // written back level by level, from item to category to class to document; leaving out one
    // step would lose it.
    items.replace(location.itemPosition, item);
    category.insert(ItemList, items);
    categories.replace(location.catagoryPosition, category);
    classObject.insert(CatagoryList, categories);
    document.insert(ClassList, classObject);
    emit notifyUpdateMaterialModelProperty(key, id, propertyName, QString(), value);
    updateMaterialCache(key, document);
}

void CPeMaterialManage::onNotifyCheckUpdate(const QString &materialType)
{
    if (materialType == QLatin1String("new_create")) {
        const QJsonValue id = documents.value(materialType).value(QLatin1String("id"));
        // Without a stored document the id sent is "0". Going through a variant turns a numeric or
        // a text id into the same string form.
        network->doGetCanvasJsonFile(materialType, id.isUndefined() ? QStringLiteral("0") : id.toVariant().toString(),
                                     QStringLiteral("31"));
    } else if (materialType == QLatin1String("text_material")) {
        if (onlineWithToken())
            network->doGetMaterialClassList(QStringLiteral("1"));
    } else {
        const int classId = getPictureClassId(materialType);
        // A class id of -1 means the class is not known yet, so the class list is asked for
        // instead of the categories.
        if (classId == -1) {
            if (onlineWithToken())
                network->doGetMaterialClassList(QStringLiteral("0"));
        } else if (!selectMaterialClass(QStringLiteral("0"), classId, true)) {
            // Forced selection asks for the categories even when they are cached, and it also
            // makes this class the current one. False means no request was sent, so the check time
            // is not moved forward.
            return;
        }
    }
    QMutexLocker lock(&lastCheckMutex);
    lastCheckTimes.insert(materialType, now());
}
