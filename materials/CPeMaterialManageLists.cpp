// Merging server lists into the cached documents, and selection, search and publishing of
// the material lists on screen.
#include "CPeMaterialManage.h"
#include "MaterialKeys.h"

#include "CNetworkUtility.h"
#include "CPeMaterialTaskItem.h"
#include "CVDAppSetting.h"
#include "Log.h"

#include <QMutexLocker>

namespace {
using MaterialKeys::TextMaterial;
using MaterialKeys::ClassList;
using MaterialKeys::CatagoryList;
using MaterialKeys::ItemList;
using MaterialKeys::SubList;
using MaterialKeys::List;
using MaterialKeys::PictureCode;
using MaterialKeys::TextCode;
// JSON member names are case-sensitive: category objects spell this "catagoryId", while page
// replies use "catagoryid". The two are not interchangeable.
const QString CatagoryIdKey = QStringLiteral("catagoryId");
const QString VersionKey = QStringLiteral("version");
// rebuildItemIndex reads the search result under this same name, so both spellings must change
// together.
const QString SearchResultList = QStringLiteral("searchresultlist");
const QString Item = QStringLiteral("item");
const QString New = QStringLiteral("new");
const QString Modify = QStringLiteral("modify");
// The "materialtype" value in a search reply that sends it to the text merge.
constexpr int TextSearchType = 1;

// The fields a page reply carries.
struct Page {
    // Entries hold just this page's part of the list, while total is the length of the whole list.
    QJsonArray entries;
    int total = 0;
    // Zero-based position of the first entry in the whole list. The reply member is called
    // "currentpage", but the merges use it as an item offset, not as a page number.
    int start = 0;
    int classId = 0;
    int catagoryId = 0;
    qint64 version = 0;
};

// Missing members read as 0 or as an empty array, so a malformed reply yields an empty page rather
// than an error. The values must stay in the order of the struct's fields.
Page readPage(const QJsonObject &reply)
{
    return {reply.value(QLatin1String("list")).toArray(),
            reply.value(QLatin1String("totalcount")).toInt(),
            reply.value(QLatin1String("currentpage")).toInt(),
            reply.value(QLatin1String("cid")).toInt(),
            reply.value(QLatin1String("catagoryid")).toInt(),
            CPeMaterialManage::getVersionNumber(reply, VersionKey)};
}

// The whole list a page belongs to: placeholders everywhere but the page's own positions,
// cut at the total. The build ends early when keepGoing turns false.
QJsonArray fullList(const Page &page, const std::atomic<bool> *keepGoing = nullptr)
{
    QJsonArray list;
    for (int p = 0; p < page.total; ++p) {
        if (keepGoing && !*keepGoing)
            break;
        // Maps a list position to a page position. With total 5, start 2 and two entries, the
        // result is {}, {}, e0, e1, {}. With total 3 and the same page, the list ends after e0.
        const int i = p - page.start;
        list.append(i >= 0 && i < page.entries.size() ? page.entries.at(i) : QJsonValue(QJsonObject()));
    }
    // When nothing stops the build, the length equals the total. The merges depend on this, since
    // they compare the stored length with the next page's total to tell whether the page belongs
    // to the same list.
    return list;
}

// Takes the array by value, so the caller's list, often straight from the cache, keeps the member.
QJsonArray withoutMember(QJsonArray entries, const QString &member)
{
    for (int i = 0; i < entries.size(); ++i) {
        QJsonObject entry = entries.at(i).toObject();
        entry.remove(member);
        entries.replace(i, entry);
    }
    return entries;
}

// Gives the position of the first match, or -1. A stop through keepGoing also gives -1, so callers
// treat an interrupted search like a missing entry and leave the data alone. A missing member
// reads as 0 and would match a search for 0.
int findByInt(const QJsonArray &entries, const QString &member, int value, const std::atomic<bool> *keepGoing)
{
    for (int i = 0; i < entries.size(); ++i) {
        if (keepGoing && !*keepGoing)
            return -1;
        if (entries.at(i).toObject().value(member).toInt() == value)
            return i;
    }
    return -1;
}

// Both sides go through getVersionNumber, so the version text stored by the merges and the raw
// value of a reply are compared as numbers.
bool sameVersion(const QJsonObject &stored, qint64 version)
{
    return CPeMaterialManage::getVersionNumber(stored, VersionKey) == version;
}
} // namespace

// ---- Comparisons and task marks --------------------------------------------------------------

bool CPeMaterialManage::comparePackage(const QJsonArray &cached, const QJsonArray &received)
{
    // True means the category lists are equal. Order counts: ids 1, 2 against 2, 1 already differ
    // at the first position.
    if (cached.size() != received.size())
        return false;
    // Just these fields describe a category here. Cached categories also carry items and a version
    // that a category reply need not have, so comparing whole objects would report a change where
    // there is none.
    static const QStringList fields{QStringLiteral("createTime"), CatagoryIdKey, QStringLiteral("name"),
                                    QStringLiteral("parentId"), QStringLiteral("sort")};
    for (int i = 0; i < cached.size(); ++i) {
        const QJsonObject a = cached.at(i).toObject();
        const QJsonObject b = received.at(i).toObject();
        for (const QString &field : fields) {
            if (a.value(field) != b.value(field))
                return false;
        }
    }
    return true;
}

// Tells whether a page reply belongs to the selected class and category. updatePictureItemMaterial
// still caches a page for another category but does not send it to the view.
bool CPeMaterialManage::comparePackage(const QJsonObject &reply) const
{
    return reply.value(QLatin1String("cid")).toInt() == currentClassId &&
           reply.value(QLatin1String("catagoryid")).toInt() == currentCatagoryId;
}

// True means the page brings nothing new: the stored list has the announced length, the page lies
// inside it and its entries are equal.
bool CPeMaterialManage::comparePage(const QJsonArray &cached, const QJsonArray &page, int startSeq, int total)
{
    // The bounds come first, because reading past the end gives undefined values rather than an
    // error. With 50 cached entries, a page of 20 starting at 40 would reach 60 and counts as
    // different.
    if (cached.size() != total || startSeq < 0 || startSeq + page.size() > cached.size())
        return false;
    for (int i = 0; i < page.size(); ++i) {
        if (cached.at(startSeq + i) != page.at(i))
            return false;
    }
    return true;
}

// Flags the pending task of each position the page covers. Positions without a task are skipped,
// and the tasks stay in the map.
void CPeMaterialManage::markTasksReceived(const QJsonObject &reply)
{
    const Page page = readPage(reply);
    QMutexLocker lock(&taskMutex);
    for (int i = 0; i < page.entries.size(); ++i) {
        // The key is class, category and absolute position: class 3, category 7 and start 20 give
        // 3-7-20 for the first entry and 3-7-21 for the second.
        const QString key = QStringLiteral("%1-%2-%3").arg(page.classId).arg(page.catagoryId).arg(page.start + i);
        if (CPeMaterialTaskItem *task = pendingTasks.value(key))
            task->answered = true;
    }
}

// ---- Merges ------------------------------------------------------------------------------------

void CPeMaterialManage::updatePictureCatagoryMaterial(const QJsonArray &categories)
{
    // The first category's parentId stands for the whole list, so a call must not mix categories
    // of several classes.
    const int classId = categories.first().toObject().value(QLatin1String("parentId")).toInt();
    QString key;
    QJsonObject classObject;
    getPictureClass(classId, key, classObject);
    if (key.isEmpty())
        return;
    const QJsonArray cached = documents.value(key).value(ClassList).toObject().value(CatagoryList).toArray();
    // Leaving here keeps the cached items. Going on with an unchanged list would throw them away
    // and load them again.
    if (comparePackage(cached, categories)) {
        writeLog(QStringLiteral("updatePictureCatagoryMaterial catagory no changed."));
        return;
    }
    // Any change drops the class's cached items with the old document.
    QJsonArray list = categories;
    // The custom category is added to the copy, since the received list is read-only, and it has
    // to be there before the list is stored and published.
    if (key == QLatin1String("mask"))
        ensureCustomMaskCategory(list);
    classObject.insert(CatagoryList, list);
    const QJsonObject document{{ClassList, classObject}};
    // The new document must be in place before the selection below, which reads the categories
    // back from documents to publish them.
    documents.insert(key, document);
    if (classId == currentClassId) {
        emit notifyUpdateMaterialModel(key, List, New, 0, list);
        // The cached items went with the old document, so the category on screen is selected again
        // from position 0. If the stored index no longer fits the stored id, publishClassModel
        // shows nothing for it.
        selectMaterialCatagory(PictureCode, classId, currentCatagoryId, currentCatagoryIndex, 0,
                               DefaultPageCount);
    }
    removeClassTasks(classId);
    updateMaterialCache(key, document);
}

// Unlike the picture merge, this one carries cached items over to the new category list, so a
// changed list does not force the items to be loaded again.
void CPeMaterialManage::updateTextCatagoryMaterial(const QJsonArray &categories)
{
    QJsonObject document = documents.value(TextMaterial);
    // Categories hang below a class entry, so without a cached class list there is nothing to
    // attach them to.
    if (!document.contains(ClassList))
        return;
    const int classId = categories.first().toObject().value(QLatin1String("parentId")).toInt();
    QJsonArray classes = document.value(ClassList).toArray();
    const int position = findByInt(classes, QStringLiteral("cid"), classId, &running);
    if (position >= 0) {
        QJsonObject textClass = classes.at(position).toObject();
        QJsonArray list = categories;
        if (textClass.contains(CatagoryList)) {
            const QJsonArray old = textClass.value(CatagoryList).toArray();
            for (int i = 0; i < list.size(); ++i) {
                QJsonObject category = list.at(i).toObject();
                // Old and new categories are matched by id, not by position, so items follow their
                // category when the order changes. A category that is new keeps just what the
                // service sent, and one missing from the new list is dropped with its items.
                const int found = findByInt(old, CatagoryIdKey, category.value(CatagoryIdKey).toInt(), nullptr);
                if (found < 0)
                    continue;
                const QJsonObject previous = old.at(found).toObject();
                // Items and version travel together. Items without their version would fail the
                // sameList test in updateTextItemMaterial, and the next page would replace the
                // list.
                for (const QString &member : {ItemList, VersionKey}) {
                    if (previous.contains(member))
                        category.insert(member, previous.value(member));
                }
                list.replace(i, category);
            }
        }
        textClass.insert(CatagoryList, list);
        classes.replace(position, textClass);
        document.insert(ClassList, classes);
        updateMaterialCache(TextMaterial, document);
    }
    // The view gets the received list, without the items carried over above.
    emit notifyUpdateMaterialModel(TextMaterial, List, New, 0, categories);
}

// Merges one page of a picture category. Depending on version and length, it either patches the
// cached list in place or replaces it with placeholders around the page.
void CPeMaterialManage::updatePictureItemMaterial(const QJsonObject &reply)
{
    const Page page = readPage(reply);
    QString key;
    QJsonObject classInfo;
    getPictureClass(page.classId, key, classInfo);
    if (key.isEmpty())
        return;
    // Marked before the checks below, so the request counts as answered even when the page turns
    // out unchanged or its category is gone.
    markTasksReceived(reply);
    QJsonArray full = fullList(page);

    QJsonObject document = documents.value(key);
    QJsonObject classObject = document.value(ClassList).toObject();
    // The document must hold the class the page was sent for; otherwise the items would land in a
    // foreign category list.
    if (classObject.value(QLatin1String("cid")).toInt() != page.classId)
        return;
    QJsonArray categories = classObject.value(CatagoryList).toArray();
    const int position = findByInt(categories, CatagoryIdKey, page.catagoryId, nullptr);
    if (position < 0)
        return;
    QJsonObject category = categories.at(position).toObject();
    QJsonArray items = category.value(ItemList).toArray();
    // The cached list can be patched only if version and length both agree with the reply. A list
    // of 60 at version 12 is replaced by a reply at version 13, or by one with a total of 61.
    const bool sameList = category.contains(ItemList) && category.contains(VersionKey) &&
                          items.size() == page.total && sameVersion(category, page.version);
    const bool onScreen = comparePackage(reply);
    const bool puzzle = isPuzzleMaterial(key);
    // A page reaching past the cached end cannot be merged in place: it replaces the list.
    if (sameList && page.start >= 0 && page.start + page.entries.size() <= items.size()) {
        // Nothing differs, so the cache, the preview queue and the view are left alone.
        if (comparePage(items, page.entries, page.start, page.total))
            return;
        for (int i = 0; i < page.entries.size(); ++i) {
            const int p = page.start + i;
            // Entries that did not change are skipped, so the view redraws the positions that
            // really differ and keeps the others.
            if (items.at(p) == page.entries.at(i))
                continue;
            items.replace(p, page.entries.at(i));
            const QJsonArray one{page.entries.at(i)};
            // The entry's own parameters: the rest of the list was asked for before.
            if (puzzle)
                doGetPuzzleParams(one);
            checkSmallPhoto(key, one);
            const QJsonArray checked = checkItemFiles(key, one);
            // The cache and the previews are updated for a category off screen too; the view is
            // told just when the category is the selected one, because p is a position in the list
            // it shows.
            if (onScreen)
                emit notifyUpdateMaterialModel(key, Item, Modify, p, checked);
        }
        category.insert(ItemList, items);
    } else {
        // The version is stored next to the items it describes, as text, and is what the next page
        // is compared with.
        category.insert(VersionKey, reply.value(VersionKey).toVariant().toString());
        // Items of the old version are dropped together. Positions outside this page stay empty
        // objects until their own pages arrive.
        category.insert(ItemList, full);
        if (puzzle)
            doGetPuzzleParams(full);
        checkSmallPhoto(key, full);
        const QJsonArray checked = checkItemFiles(key, full);
        if (onScreen)
            emit notifyUpdateMaterialModel(key, Item, New, 0, checked);
    }
    // As JSON values are copies, the category goes back into its list, the list into the class and
    // the class into the document before the cache is updated.
    categories.replace(position, category);
    classObject.insert(CatagoryList, categories);
    document.insert(ClassList, classObject);
    updateMaterialCache(key, document);
    // Comes last, since ids may now sit at other positions and the index reads the stored lists.
    rebuildItemIndex();
}

// Follows the same patch-or-replace rule as the picture merge, but queues no previews, rebuilds no
// index and publishes without testing which category is selected.
void CPeMaterialManage::updateTextItemMaterial(const QJsonObject &reply)
{
    const Page page = readPage(reply);
    QJsonObject document = documents.value(TextMaterial);
    QJsonArray classes = document.value(ClassList).toArray();
    // Searching stops when running turns false. The result is then -1, and the method leaves
    // before it has changed or published anything.
    const int classPosition = findByInt(classes, QStringLiteral("cid"), page.classId, &running);
    if (classPosition < 0)
        return;
    QJsonObject textClass = classes.at(classPosition).toObject();
    QJsonArray categories = textClass.value(CatagoryList).toArray();
    const int position = findByInt(categories, CatagoryIdKey, page.catagoryId, &running);
    if (position < 0)
        return;
    const QJsonArray full = fullList(page, &running);
    QJsonObject category = categories.at(position).toObject();
    QJsonArray items = category.value(ItemList).toArray();
    const bool sameList = category.contains(ItemList) && category.contains(VersionKey) &&
                          items.size() == page.total && sameVersion(category, page.version);
    if (sameList && page.start >= 0 && page.start + page.entries.size() <= items.size()) {
        // An equal page ends the merge without a cache write or a signal.
        if (comparePage(items, page.entries, page.start, page.total))
            return;
        for (int i = 0; i < page.entries.size(); ++i) {
            const int p = page.start + i;
            if (items.at(p) == page.entries.at(i))
                continue;
            // Changed entries are sent one at a time with their position in the whole list, so the
            // rest of the view stays as it is.
            items.replace(p, page.entries.at(i));
            emit notifyUpdateMaterialModel(TextMaterial, Item, Modify, p, QJsonArray{page.entries.at(i)});
        }
        category.insert(ItemList, items);
    } else {
        category.insert(VersionKey, reply.value(VersionKey).toVariant().toString());
        category.insert(ItemList, full);
        emit notifyUpdateMaterialModel(TextMaterial, Item, New, 0, full);
    }
    // Text documents have one level more than picture documents: the category goes into its list,
    // the list into the class, the class into the array of classes, and that into the document.
    categories.replace(position, category);
    textClass.insert(CatagoryList, categories);
    classes.replace(classPosition, textClass);
    document.insert(ClassList, classes);
    updateMaterialCache(TextMaterial, document);
}

void CPeMaterialManage::updateSearchItemMaterial(const QString &materialType, const QJsonObject &reply)
{
    // The reply names its library; a reply without the field goes by the request's code.
    const QJsonValue type = reply.value(QLatin1String("materialtype"));
    // With the field present, its number decides and materialType is ignored; without it, the
    // request's code decides.
    if (type.isUndefined() ? materialType == TextCode : type.toVariant().toInt() == TextSearchType) {
        updateTextSearchItemMaterial(reply);
        return;
    }
    const Page page = readPage(reply);
    QString key;
    QJsonObject classInfo;
    getPictureClass(page.classId, key, classInfo);
    if (key.isEmpty())
        return;
    const QJsonArray full = fullList(page);
    // Search results are shown without categories, so the category list is emptied before the
    // items are published.
    emit notifyUpdateMaterialModel(key, List, New, 0, QJsonArray());

    QJsonObject stored = searchResult.value(SearchResultList).toObject();
    QJsonArray items = stored.value(ItemList).toArray();
    // A further page of the same search has the same class, version and total as the stored
    // result. If one of them differs, the reply starts a new result.
    const bool sameResult = stored.contains(ItemList) && stored.contains(QLatin1String("cid")) &&
                            stored.contains(VersionKey) &&
                            stored.value(QLatin1String("cid")).toInt() == page.classId &&
                            sameVersion(stored, page.version) && items.size() == page.total;
    if (sameResult) {
        if (!comparePage(items, page.entries, page.start, page.total)) {
            for (int i = 0; i < page.entries.size(); ++i) {
                const int p = page.start + i;
                // A page may reach past the stored list. Positions rise with i, so the loop can
                // end at the first one beyond the total.
                if (p < 0 || p >= page.total)
                    break;
                if (items.at(p) == page.entries.at(i))
                    continue;
                items.replace(p, page.entries.at(i));
                const QJsonArray one{page.entries.at(i)};
                checkSmallPhoto(key, one);
                emit notifyUpdateMaterialModel(key, Item, Modify, p, checkItemFiles(key, one));
            }
            stored.insert(ItemList, items);
            searchResult.insert(SearchResultList, stored);
        }
    } else {
        QJsonObject result = reply;
        // The reply is kept without its page entries, which are stored as a full-length list
        // instead. Its class id and version stay in the object, because the test above needs them
        // for the next page.
        result.remove(QLatin1String("list"));
        result.insert(ItemList, full);
        searchResult = QJsonObject{{SearchResultList, result}};
        checkSmallPhoto(key, full);
        emit notifyUpdateMaterialModel(key, Item, New, 0, checkItemFiles(key, full));
    }
    // In search mode the index describes the search result, so it is rebuilt after the result has
    // changed.
    rebuildItemIndex();
}

void CPeMaterialManage::updateTextSearchItemMaterial(const QJsonObject &reply)
{
    const Page page = readPage(reply);
    const QJsonArray full = fullList(page, &running);
    emit notifyUpdateMaterialModel(TextMaterial, List, New, 0, QJsonArray());

    QJsonObject stored = searchResult.value(SearchResultList).toObject();
    // The total is left out of this test, unlike in the picture search; a different length is
    // handled further down by replacing the items.
    const bool sameResult = stored.contains(ItemList) && stored.contains(QLatin1String("cid")) &&
                            stored.contains(VersionKey) &&
                            stored.value(QLatin1String("cid")).toInt() == page.classId &&
                            sameVersion(stored, page.version);
    if (!sameResult) {
        searchResult = QJsonObject{{SearchResultList, reply}};
        emit notifyUpdateMaterialModel(TextMaterial, Item, New, 0, full);
        return;
    }
    QJsonArray items = stored.value(ItemList).toArray();
    // A page can be patched in only when the stored list has the announced length and the page
    // lies wholly inside it.
    const bool fits = items.size() == page.total && page.start >= 0 &&
                      page.start + page.entries.size() <= items.size();
    // An unchanged page, or one that does not fit the stored list, takes the whole list.
    if (!fits || comparePage(items, page.entries, page.start, page.total)) {
        stored.insert(VersionKey, reply.value(VersionKey).toVariant().toString());
        stored.insert(ItemList, full);
        searchResult.insert(SearchResultList, stored);
        emit notifyUpdateMaterialModel(TextMaterial, Item, New, 0, full);
        return;
    }
    // Leaves the loop early when running turns false; what was merged up to then is still stored
    // and published.
    for (int i = 0; i < page.entries.size() && running; ++i) {
        const int p = page.start + i;
        const QJsonValue entry = page.entries.at(i);
        // An empty object in the page is a placeholder and must not overwrite an entry that is
        // already known. Null positions and equal entries are left as they are.
        if (items.at(p).isNull() || (entry.isObject() && entry.toObject().isEmpty()) || items.at(p) == entry)
            continue;
        items.replace(p, entry);
    }
    stored.insert(ItemList, items);
    searchResult.insert(SearchResultList, stored);
    // The whole merged list goes out as new, in place of one signal per changed position.
    emit notifyUpdateMaterialModel(TextMaterial, Item, New, 0, items);
}

// ---- Selection, search and publishing ------------------------------------------------------------

void CPeMaterialManage::publishTextMaterial(const QString &modelType, int classId, int catagoryId)
{
    // Serves three levels from the cache alone: classes, the categories of a class and the items
    // of a category. The first two leave out the level below them, so no nested lists are sent
    // along.
    const QJsonObject document = documents.value(TextMaterial);
    const QJsonArray classes = document.value(ClassList).toArray();
    if (modelType == QLatin1String("root")) {
        emit notifyUpdateMaterialModel(TextMaterial, modelType, New, 0, withoutMember(classes, CatagoryList));
        return;
    }
    if (modelType == List) {
        const int position = findByInt(classes, QStringLiteral("cid"), classId, nullptr);
        if (position < 0)
            return;
        const QJsonObject textClass = classes.at(position).toObject();
        // A class whose categories are not loaded yet publishes an empty list, which clears the
        // categories of the class shown before.
        emit notifyUpdateMaterialModel(
            TextMaterial, List, New, 0,
            textClass.contains(CatagoryList) ? withoutMember(textClass.value(CatagoryList).toArray(), ItemList)
                                             : QJsonArray());
        return;
    }
    if (modelType != Item || !document.contains(ClassList))
        return;
    const int position = findByInt(classes, QStringLiteral("cid"), classId, nullptr);
    if (position < 0)
        return;
    const QJsonObject textClass = classes.at(position).toObject();
    if (!textClass.contains(CatagoryList))
        return;
    const QJsonArray categories = textClass.value(CatagoryList).toArray();
    const int found = findByInt(categories, CatagoryIdKey, catagoryId, nullptr);
    if (found < 0)
        return;
    // A category without items publishes an empty array, so the view does not keep the previous
    // category's items.
    emit notifyUpdateMaterialModel(TextMaterial, Item, New, 0,
                                   categories.at(found).toObject().value(ItemList).toArray());
}

// Shows what is cached and asks the service for categories when the cache has none or force is
// set. The result is true only when a request was sent, so false does not mean that nothing was
// shown.
bool CPeMaterialManage::selectMaterialClass(const QString &materialType, int classId, bool force)
{
    bool needed = true;
    if (materialType == TextCode) {
        const QJsonArray classes = documents.value(TextMaterial).value(ClassList).toArray();
        const int position = findByInt(classes, QStringLiteral("cid"), classId, nullptr);
        if (position >= 0) {
            const QJsonObject textClass = classes.at(position).toObject();
            const QJsonArray categories = textClass.value(CatagoryList).toArray();
            if (!categories.isEmpty()) {
                emit notifyUpdateMaterialModel(TextMaterial, List, New, 0, withoutMember(categories, ItemList));
                // Cached categories are enough, and no request follows unless it is forced.
                needed = false;
            } else if (!textClass.contains(CatagoryList)) {
                // The categories of this class were not loaded before. The view is cleared now and
                // filled when the reply arrives.
                emit notifyUpdateMaterialModel(TextMaterial, List, New, 0, QJsonArray());
            }
        }
    } else if (materialType == PictureCode) {
        searchMode = false;
        currentClassId = classId;
        // No category is chosen yet in the new class; -1 keeps the former class's choice from
        // being applied to it.
        currentCatagoryId = -1;
        QString key;
        QJsonObject classInfo;
        getPictureClass(classId, key, classInfo);
        // Set before publishing, as the current class key is also what the item index and
        // refreshDownloadedMaterial work with.
        currentClassKey = key;
        if (hasMaterialCache(key)) {
            publishTopModel(key);
            needed = false;
        }
    }
    // A valid cache without force ends here, and so does a missing connection or token.
    if (!(needed || force) || !onlineWithToken())
        return false;
    network->doGetMaterialCatagoryList(materialType, classId);
    return true;
}

// Makes a category current, shows its cached items at once and then asks for the given range. Text
// categories are requested on each call while online; picture categories are skipped when the
// range is already answered.
void CPeMaterialManage::selectMaterialCatagory(const QString &materialType, int classId, int catagoryId, int index,
                                               int startSeq, int reqCount)
{
    int count = reqCount;
    if (materialType == TextCode) {
        currentClassId = classId;
        currentCatagoryId = catagoryId;
        const QJsonArray classes = documents.value(TextMaterial).value(ClassList).toArray();
        const int position = findByInt(classes, QStringLiteral("cid"), classId, nullptr);
        if (position >= 0) {
            const QJsonArray categories = classes.at(position).toObject().value(CatagoryList).toArray();
            const int found = findByInt(categories, CatagoryIdKey, catagoryId, &running);
            if (found >= 0)
                emit notifyUpdateMaterialModel(TextMaterial, Item, New, 0,
                                               categories.at(found).toObject().value(ItemList).toArray());
        }
    } else if (materialType == PictureCode) {
        QString key;
        QJsonObject classInfo;
        getPictureClass(classId, key, classInfo);
        // A request ends at the end of the cached list, whose length is the category's total.
        const int cached = getCatagoryItemCount(key, catagoryId);
        // Shortens a range that runs past the end: with 50 cached items, start 40 and count 20
        // become a count of 10. Without cached items, or with a start at or beyond the end, the
        // count stays as requested.
        if (cached < startSeq + count && cached > 0 && startSeq < cached)
            count = cached - startSeq;
        // Uses the shortened count, so no tasks are registered for positions that the list does
        // not have.
        const bool allAnswered = registerCatagoryTasks(classId, catagoryId, startSeq, count);
        currentClassKey = key;
        currentClassId = classId;
        currentCatagoryId = catagoryId;
        currentCatagoryIndex = index;
        searchKey.clear();
        // The selection and the search mode must be settled before the index is rebuilt below;
        // with search mode still on, it would index the old search result instead of this class.
        searchMode = false;
        publishClassModel(Item, key, catagoryId, index);
        rebuildItemIndex();
        // The range has been answered before, and the cached items were published above, so no
        // request is needed.
        if (allAnswered)
            return;
    }
    if (onlineWithToken())
        network->doGetMaterialList(materialType, classId, catagoryId, startSeq, count);
}

void CPeMaterialManage::searchMaterialList(const QString &materialType, int classId, const QString &key,
                                           int startSeq, int reqCount)
{
    if (!CVDAppSetting::GetInstance()->isOnlineMode())
        return;
    if (materialType != PictureCode) {
        currentMaterialType = materialType;
        // An emptied search field brings back the cached categories and items of the current text
        // class without a request.
        if (key.isEmpty()) {
            publishTextMaterial(List, currentClassId, -1);
            publishTextMaterial(Item, currentClassId, currentCatagoryId);
            return;
        }
        network->doGetMaterialItemList(materialType, classId, key, startSeq, reqCount);
        return;
    }
    QString classKey;
    QJsonObject classInfo;
    getPictureClass(classId, classKey, classInfo);
    // An empty key ends the search for pictures: the class's categories are shown again and the
    // search tasks are dropped.
    if (key.isEmpty()) {
        publishClassModel(List, classKey, currentCatagoryId, currentCatagoryIndex);
        clearSearchTasks();
        return;
    }
    if (key != searchKey) {
        searchResult = QJsonObject();
        // The old tasks must go before searchKey is overwritten, because their prefix contains the
        // old key. In class 3 a search for "cat" has the prefix "3-cat-".
        if (!searchKey.isEmpty())
            removeTasksContaining(QStringLiteral("%1-%2-").arg(classId).arg(searchKey));
        currentClassId = classId;
        searchKey = key;
        searchMode = true;
    }
    const bool allPending = registerSearchTasks(classId, key, startSeq, reqCount);
    // The same range is already on its way for this class, so asking again would only repeat the
    // request.
    if (allPending && classId == currentClassId)
        return;
    const QJsonObject stored = searchResult.value(SearchResultList).toObject();
    const bool hasItems = stored.contains(ItemList);
    if (hasItems) {
        checkSmallPhoto(classKey, stored.value(ItemList).toArray());
        // Items found so far are shown while the request for the further range is running.
        emit notifyUpdateMaterialModel(classKey, Item, New, 0, stored.value(ItemList).toArray());
    }
    if (!allPending || (searchResult.contains(SearchResultList) && !hasItems))
        network->doGetMaterialItemList(materialType, classId, key, startSeq, reqCount);
}

// Shows the variants of one item in place of the item list, taken from the search result in search
// mode and from the cached category otherwise.
void CPeMaterialManage::selectMaterialItemMore(const QString &materialType, int listIndex, int itemIndex)
{
    // Remembered for refreshDownloadedMaterial, which updates a variant only if its parent is the
    // item opened here.
    moreItemIndex = itemIndex;
    QJsonArray items;
    if (!searchMode) {
        clearSearchTasks();
        const QJsonObject document = documents.value(materialType);
        if (document.isEmpty() || !document.contains(ClassList))
            return;
        const QJsonArray categories = document.value(ClassList).toObject().value(CatagoryList).toArray();
        items = categories.at(listIndex).toObject().value(ItemList).toArray();
    } else {
        if (!searchResult.contains(SearchResultList))
            return;
        items = searchResult.value(SearchResultList).toObject().value(ItemList).toArray();
    }
    // A position out of range reads as undefined and gives an empty list.
    const QJsonArray variants = items.at(itemIndex).toObject().value(SubList).toArray();
    checkSmallPhoto(materialType, variants);
    emit notifyUpdateMaterialModel(materialType, Item, New, 0, checkItemFiles(materialType, variants));
}

// Called with the id of a material, it finds the entry through the item index and sends it to the
// view again if it is on screen. An id that is not indexed gives no locations and no signal.
void CPeMaterialManage::refreshDownloadedMaterial(const QString &id)
{
    const QJsonArray categories =
        documents.value(currentClassKey).value(ClassList).toObject().value(CatagoryList).toArray();
    const QList<MaterialItemLocation> locations = itemIndex.values(id);
    const QJsonArray searchItems = searchResult.value(SearchResultList).toObject().value(ItemList).toArray();
    for (const MaterialItemLocation &location : locations) {
        QJsonArray items;
        if (!searchMode) {
            // Outside a search the view shows one category, so an entry of another category is
            // left alone; its position would point at a foreign item.
            if (location.catagoryPosition != currentCatagoryIndex)
                continue;
            const QJsonObject category = categories.at(location.catagoryPosition).toObject();
            if (location.subPosition >= 0 && !category.contains(ItemList))
                continue;
            items = category.value(ItemList).toArray();
        } else {
            items = searchItems;
        }
        // The position comes from the index, so it is checked against the list as it is now before
        // an item is read.
        const bool itemExists = location.itemPosition >= 0 && location.itemPosition < items.size();
        if (location.subPosition < 0) {
            if (itemExists)
                emit notifyUpdateMaterialModel(currentClassKey, Item, Modify, location.itemPosition,
                                               QJsonArray{items.at(location.itemPosition)});
            continue;
        }
        // Variants are visible only while their own item is opened. In a search the parent must
        // also still exist, because it is sent along below.
        if (location.itemPosition != moreItemIndex || (searchMode && !itemExists))
            continue;
        const QJsonObject parent = items.at(location.itemPosition).toObject();
        const QJsonArray variants = parent.value(SubList).toArray();
        QJsonArray entry;
        // The variant's position gets its own check, as the variant list may be shorter than when
        // it was indexed.
        if (itemExists && location.subPosition < variants.size())
            entry.append(variants.at(location.subPosition));
        // Search results show the variant beside its item.
        if (searchMode)
            entry.append(parent);
        // The position is that of the variant within the opened item, not that of the item. The
        // array holds the variant, and in a search the parent item after it.
        emit notifyUpdateMaterialModel(currentClassKey, Item, Modify, location.subPosition, entry);
    }
}
