/*
 * Loads a native container in two phases, so that a bad file cannot leave a half-replaced
 * document. The first phase checks the entry names, the mimetype and document.json, then builds
 * the pages apart from the document, where an early return simply frees them. Only after the last
 * page has been read does the second phase swap the pages in and set the values, colour fields,
 * guides and current page. Notifications are muted throughout, and read sends the two that matter
 * once the load has succeeded.
 */
#include "CNativeDocReader.h"

#include "CDocument.h"
#include "CJsonUtil.h"
#include "CNotifyDispatcher.h"
#include "CObjectLoader.h"
#include "CPageBgProp.h"
#include "CResourceStore.h"
#include "CUndoRedo.h"
#include "CVdPage.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "GuideManager.h"
#include "IFramework.h"
#include "ImageUtil.h"
#include "ZipUtil.h"

#include <KZip>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtDebug>

#include <memory>
#include <vector>

namespace {

// Ceiling for one JSON entry, 256 MiB; readJson hands it to the store as the size limit of the
// read.
constexpr qint64 kMaxJsonBytes = qint64(256) << 20;
constexpr int kMaxPages = 10000;
const char kMimePrefix[] = "application/x-inkvane-";

// Succeeds only for an entry that parses as a JSON object; an array at the top level fails too.
// out is assigned last, so a failure leaves it alone. The inflated counter is the caller's, and
// one load passes the same one to its successive reads.
bool readJson(const KArchiveDirectory *root, const QString &name, qint64 *inflated, QJsonObject &out)
{
    QByteArray bytes;
    if (!CResourceStore::readEntry(root, name, kMaxJsonBytes, inflated, bytes))
        return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    out = doc.object();
    return true;
}

// No notification reaches the window while a file loads, whatever way the load ends.
class NotifySilence
{
public:
    NotifySilence() : m_framework(GetFramework())
    {
        if (m_framework)
            m_framework->muteNotify(true);
    }
    // Runs on an early return as well, which is why the muting is tied to a scope and not to a
    // pair of calls.
    ~NotifySilence()
    {
        if (m_framework)
            m_framework->muteNotify(false);
    }
    NotifySilence(const NotifySilence &) = delete;
    NotifySilence &operator=(const NotifySilence &) = delete;

private:
    IFramework *m_framework;
};

// False has two meanings, told apart by isZip: not a zip at all, or a zip with an entry that is
// refused. One refused entry rejects the whole file.
bool entryNamesSafe(const QString &path, bool &isZip)
{
    QList<ZipRawEntry> raw;
    isZip = zipReadRawEntries(path, raw);
    if (!isZip)
        return false;
    // The length is counted in UTF-8 bytes, not characters: 128 letters of two bytes each make 256
    // and are refused.
    for (const ZipRawEntry &entry : qAsConst(raw))
        if (entry.symlink || entry.name.toUtf8().size() > 255 || !zipEntryNameSafe(entry.name))
            return false;
    return true;
}

} // namespace

// Goes through the same name and mimetype checks as a full load but builds no pages, so it needs
// no document.
QByteArray CNativeDocReader::readIdentity(const QString &path)
{
    bool isZip = false;
    if (!entryNamesSafe(path, isZip))
        return QByteArray();
    KZip zip(path);
    if (!zip.open(QIODevice::ReadOnly))
        return QByteArray();
    qint64 inflated = 0;
    QByteArray mime;
    QJsonObject json;
    if (!CResourceStore::readEntry(zip.directory(), QStringLiteral("mimetype"), 256, &inflated, mime)
        || !mime.startsWith(kMimePrefix) || !readJson(zip.directory(), QStringLiteral("document.json"), &inflated, json))
        return QByteArray();
    const QByteArray identity = QByteArray::fromHex(json.value(QStringLiteral("identity")).toString().toLatin1());
    // An identity is 16 bytes, written as 32 hex digits; any other length counts as none.
    return identity.size() == 16 ? identity : QByteArray();
}

// Returns false so that a caller can record the message and leave in one statement. Both arguments
// go into one arg call, so a path that itself contains %2 is not expanded a second time.
bool CNativeDocReader::fail(const QString &message)
{
    m_errorString = QStringLiteral("%1 %2").arg(QDir::toNativeSeparators(m_path), message);
    return false;
}

bool CNativeDocReader::read(CDocument *document, const QString &path, int *status, QImage *preview)
{
    int dummy = 0;
    // Later code writes the status without asking whether the caller wanted one; a null pointer
    // sends it to the local dummy.
    int &result = status ? *status : dummy;
    // The results of an earlier read are cleared before anything can fail, since one reader may be
    // used for several files.
    result = NativeLoadStatus::NotContainer;
    m_path = path;
    m_errorString.clear();
    m_originalPath.clear();
    if (preview)
        *preview = QImage();
    if (!document)
        return fail(QStringLiteral("cannot be read: there is no document to read it into."));
    bool ok = false;
    {
        // The inner block ends the silence before the notifications below; sent inside it, they
        // would be muted too.
        NotifySilence silence;
        ok = readInto(document, path, result, preview);
    }
    if (ok) {
        CNotifyDispatcher::documentChanged(document, DocumentChange::PageShown);
        CNotifyDispatcher::pageSwitched();
    }
    return ok;
}

bool CNativeDocReader::readInto(CDocument *document, const QString &path, int &result, QImage *preview)
{
    {
        // Opened only to tell a file that cannot be opened, with the system's reason, from one
        // that is not a zip. It is closed again at the end of the block.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot be opened: ") + file.errorString());
    }
    bool isZip = false;
    if (!entryNamesSafe(path, isZip)) {
        result = isZip ? NativeLoadStatus::Damaged : NativeLoadStatus::NotContainer;
        return fail(isZip ? QStringLiteral("is damaged: it holds an entry with an unsafe name.")
                          : QStringLiteral("is not an InkVane document."));
    }
    KZip zip(path);
    if (!zip.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("is not an InkVane document: ") + zip.errorString());
    const KArchiveDirectory *root = zip.directory();
    qint64 inflated = 0;
    QByteArray mime;
    if (!CResourceStore::readEntry(root, QStringLiteral("mimetype"), 256, &inflated, mime)
        || !mime.startsWith(kMimePrefix))
        return fail(QStringLiteral("is not an InkVane document."));
    // The mimetype marks the file as a container, so from here a failure reports Damaged unless a
    // step sets another status.
    result = NativeLoadStatus::Damaged;
    QJsonObject docJson;
    if (!readJson(root, QStringLiteral("document.json"), &inflated, docJson)
        || docJson.value(QStringLiteral("format")).toString() != QLatin1String("inkvane-native"))
        return fail(QStringLiteral("is damaged: its document description is missing or unreadable."));
    // A description without a version counts as format 1. Version 2 or higher is turned away as
    // NewerFormat before its pages are looked at.
    const int formatVersion = docJson.value(QStringLiteral("format_version")).toInt(1);
    if (formatVersion > 1) {
        result = NativeLoadStatus::NewerFormat;
        return fail(QStringLiteral("was saved by a newer version of InkVane (format %1).").arg(formatVersion));
    }
    const QJsonArray pageNames = docJson.value(QStringLiteral("pages")).toArray();
    if (pageNames.isEmpty())
        return fail(QStringLiteral("is damaged: it lists no pages."));
    if (pageNames.size() > kMaxPages)
        return fail(
            QStringLiteral("is damaged: it lists %1 pages, more than %2.").arg(pageNames.size()).arg(kMaxPages));

    CResourceStore store(root, &inflated, path);
    // Declared after the store, so it is destroyed before the store it points at.
    CResourceStore::Scope scope(&store);
    CJsonUtil *util = GetJsonUtil();
    const int dpi = docJson.value(QStringLiteral("dpi")).toInt(300);
    // Owns the new pages until they are attached. A return from inside the loop destroys them and
    // leaves the document's own pages in place.
    std::vector<std::unique_ptr<CVdPage>> pages;
    int skipped = 0, loadedObjects = 0;
    for (const QJsonValue &nameValue : pageNames) {
        // Counted from 1 for the messages; a page joins the vector only at the end of its turn, so
        // the size plus one is the page being read.
        const int pageNumber = int(pages.size()) + 1;
        QJsonObject pageJson;
        if (!readJson(root, nameValue.toString(), &inflated, pageJson))
            return fail(QStringLiteral("is damaged: page %1 is missing or unreadable.").arg(pageNumber));
        const QJsonArray size = pageJson.value(QStringLiteral("size")).toArray();
        // A missing or short array needs no check of its own: at() beyond the end gives an
        // undefined value, which reads as 0 and makes the size empty.
        const QSizeF pageSize(size.at(0).toDouble(), size.at(1).toDouble());
        if (pageSize.isEmpty() || pageSize.width() > kMaxPageSide || pageSize.height() > kMaxPageSide)
            return fail(QStringLiteral("is damaged: page %1 has no valid size.").arg(pageNumber));
        const int pageDpi =
            pageJson.value(QStringLiteral("values")).toObject().value(QStringLiteral("pageDpi")).toInt(dpi);
        // The page's own resolution wins when it is positive; a missing, zero or negative one
        // falls back to the document's.
        auto page = std::make_unique<CVdPage>(document, pageSize, pageDpi > 0 ? pageDpi : dpi);
        page->restorePageGuid(pageJson.value(QStringLiteral("guid")).toString());
        CPageBgProp background;
        if (pageJson.contains(QStringLiteral("background"))) {
            if (background.fromJson(pageJson.value(QStringLiteral("background")).toObject(), document))
                page->setBackground(&background, false);
            else
                qWarning("native: dropped the unreadable background of page %d", int(pages.size()) + 1);
        }
        // Layers decode side by side, straight into the form image objects keep.
        store.prefetchPictures(pageJson, QImage::Format_ARGB32_Premultiplied);
        for (const QJsonValue &value : pageJson.value(QStringLiteral("objects")).toArray()) {
            QJsonObject objJson = value.toObject();
            CVDRootObject *obj = CObjectLoader::createFromJson(objJson, page.get());
            // An object that cannot be created costs only itself; the count decides after the last
            // page whether the file is still worth opening.
            if (!obj) {
                ++skipped;
                qWarning("native: skipped an object of kind %d", objJson.value(QStringLiteral("type")).toInt());
                continue;
            }
            page->addObject(obj, obj->getPos(), false, false);
            ++loadedObjects;
        }
        // Called once per page, after its last object has been added.
        page->commitLayerTree();
        // Asked only now because creating the objects is what uses the page's resources. A failure
        // here rejects the file, unlike a skipped object.
        if (store.failed())
            return fail(QStringLiteral("is damaged: a resource of page %1 is missing or unreadable.").arg(pageNumber));
        pages.push_back(std::move(page));
    }
    // Three objects skipped and none loaded fails; three skipped and one loaded opens. A document
    // without objects has nothing skipped and opens as well.
    if (skipped > 0 && loadedObjects == 0)
        return fail(QStringLiteral("is damaged: none of its objects can be read."));

    // Everything read: the document takes the new state.
    while (document->getPageCount() > 0)
        document->detachPage(document->getPageCount() - 1).reset();
    const QJsonArray docSize = docJson.value(QStringLiteral("size")).toArray();
    // Anything but a pair leaves the document's size as it was.
    if (docSize.size() == 2)
        document->setDocumentSize(docSize.at(0).toInt(), docSize.at(1).toInt());
    // Inserting at the current count appends, which keeps the order of the "pages" list; ownership
    // moves to the document.
    for (auto &page : pages)
        document->attachPage(document->getPageCount(), std::move(page));
    const QJsonObject values = docJson.value(QStringLiteral("values")).toObject();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        document->setValue(it.key(), util->jsonValueToVariant(it.value(), &store));
    const QString created = docJson.value(QStringLiteral("created")).toString();
    // A "created" among the values has just been set and takes precedence over the top-level one.
    if (!created.isEmpty() && !values.contains(QStringLiteral("created")))
        document->setValue(QStringLiteral("created"), created);
    document->setDpi(dpi);
    // Objects read while their page stood apart took the document's former resolution (text
    // lays out by it): the page is announced to them again.
    for (int i = 0; i < document->getPageCount(); ++i) {
        IVdPage *page = document->getPage(i);
        for (CVDRootObject *obj : page->getObjects())
            obj->setBelongPage(page);
    }
    document->setIdentity(QByteArray::fromHex(docJson.value(QStringLiteral("identity")).toString().toLatin1()));
    m_originalPath = docJson.value(QStringLiteral("original_path")).toString();
    document->setColorSpace(docJson.value(QStringLiteral("color_space")).toInt());
    document->setLoadedColorSpace(docJson.value(QStringLiteral("loaded_color_space")).toInt());
    document->setCmykProfile(docJson.value(QStringLiteral("cmyk_profile")).toBool());
    // Stays empty when the file names no profile, and is set all the same, so the former
    // document's profile does not linger.
    QByteArray icc;
    if (docJson.contains(QStringLiteral("icc")))
        CResourceStore::readEntry(root, QStringLiteral("icc/document.icc"), CResourceStore::kMaxEntryBytes, &inflated,
                                  icc);
    document->setIccProfile(icc);
    QList<GuideManager::Guide> guides;
    for (const QJsonValue &value : docJson.value(QStringLiteral("guides")).toArray()) {
        const QJsonObject g = value.toObject();
        GuideManager::Guide guide;
        guide.id = g.value(QStringLiteral("id")).toInt();
        guide.dir = g.value(QStringLiteral("dir")).toInt();
        guide.pos = g.value(QStringLiteral("pos")).toDouble();
        guide.unit = g.value(QStringLiteral("unit")).toInt(1);
        guide.locked = g.value(QStringLiteral("locked")).toBool();
        guide.hidden = g.value(QStringLiteral("hidden")).toBool();
        guides.append(guide);
    }
    document->getGuideManager()->restore(guides);
    const int current = docJson.value(QStringLiteral("current_page")).toInt();
    // An index outside the list is clamped: 7 in a file of three pages becomes 2, and a negative
    // one becomes 0.
    document->setCurrentPageIndex(qBound(0, current, document->getPageCount() - 1));
    // Undo and the modified flag are reset after the setters above, so that loading does not count
    // as an edit.
    document->clearUndo();
    document->setModified(false);

    // The preview is optional: when its entry cannot be read the image stays null and the load
    // still succeeds.
    if (preview) {
        QByteArray bytes;
        if (CResourceStore::readEntry(root, QStringLiteral("preview_01.png"), CResourceStore::kMaxEntryBytes,
                                      &inflated, bytes))
            *preview = decodeImageBounded(bytes, "PNG");
    }
    result = NativeLoadStatus::Read;
    return true;
}
