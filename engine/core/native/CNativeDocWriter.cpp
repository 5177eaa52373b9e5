/*
 * Writes a document as a zip container through a QSaveFile, so the file already at the path stays
 * until the commit at the very end. The page and document JSON is built first, with a
 * CResourceStore gathering the resources it refers to; then come the mimetype, the JSON, the
 * resources, the previews and the colour profile. One ok flag runs through these steps: after a
 * failure the remaining entries are skipped, the zip is still closed and the write is cancelled.
 * The entry names and JSON keys are those CNativeDocReader looks up, so the two must change
 * together.
 */
#include "CNativeDocWriter.h"

#include "CDocument.h"
#include "CJsonUtil.h"
#include "CPageBgProp.h"
#include "CResourceStore.h"
#include "CVDRootObject.h"
#include "Framework.h"
#include "GuideManager.h"
#include "IFramework.h"
#include "ImageUtil.h"
#include "IVdPage.h"
#include "WriteFailure.h"

#include <KZip>

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QtDebug>

namespace {


// Scales to fit a square box, keeping the proportions: with a box of 2048, 4096 × 1024 becomes
// 2048 × 512. Without enlarge, an image that already fits comes back unchanged.
QImage fitted(const QImage &image, int box, bool enlarge)
{
    if (image.isNull() || (!enlarge && image.width() <= box && image.height() <= box))
        return image;
    return image.scaled(box, box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

const QSize kThumbBox(256, 256);

// The page's thumbnail, of the size a thumbnail render gives, scaled from its full render.
QImage thumbnailOf(const QImage &full, IVdPage *page)
{
    // A very flat page could round to no height: 2000 × 4 scales to 256 × 0, which expandedTo
    // lifts to 256 × 1.
    const QSize size = page->getPageRect().size().toSize().scaled(kThumbBox, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // Without a full render to scale from, the page renders its own thumbnail.
    if (full.isNull())
        return page->getThumbnail(kThumbBox, true);
    return full.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Entry numbers start at 1 and are padded to four digits: index 0 gives pages/page_0001.json. The
// reader takes the names from the "pages" list and does not rebuild them.
QString pageEntry(int index) { return QStringLiteral("pages/page_%1.json").arg(index + 1, 4, 10, QLatin1Char('0')); }

QJsonObject pageJson(IVdPage *page, IDocument *document)
{
    QJsonObject json;
    json.insert(QStringLiteral("guid"), page->getPageGuid());
    const QSizeF size = page->getPageSize();
    json.insert(QStringLiteral("size"), QJsonArray{size.width(), size.height()});
    json.insert(QStringLiteral("values"),
                QJsonObject{{QStringLiteral("pageDpi"), page->getValue(QStringLiteral("pageDpi")).toInt()}});
    if (CPageBgProp *background = page->getBackground())
        json.insert(QStringLiteral("background"), background->toJson(document));
    QJsonArray objects;
    // An object that cannot be saved is left out with a warning, and the page is written without
    // it; write does not learn of it.
    for (CVDRootObject *obj : page->getObjects()) {
        QJsonObject entry;
        if (obj->saveJson(entry))
            objects.append(entry);
        else
            qWarning("native: an object of kind %d could not be written", obj->GetType());
    }
    json.insert(QStringLiteral("objects"), objects);
    return json;
}

// The page names come from the caller, so the list matches the entries it writes. Values may put
// resources into the store while they are converted, so this has to run before the store's entries
// are written.
QJsonObject documentJson(CDocument *document, const QString &kind, const QString &originalPath,
                         const QStringList &pages, CResourceStore *store)
{
    CJsonUtil *util = GetJsonUtil();
    IFramework *framework = GetFramework();
    QJsonObject json;
    json.insert(QStringLiteral("format"), QStringLiteral("inkvane-native"));
    json.insert(QStringLiteral("format_version"), 1);
    json.insert(QStringLiteral("engine_version"), framework ? framework->getVersion() : QString());
    json.insert(QStringLiteral("kind"), kind);
    json.insert(QStringLiteral("identity"), QString::fromLatin1(document->getIdentity().toHex()));
    json.insert(QStringLiteral("name"), document->getValue(QStringLiteral("docName")).toString());
    const QSize size = document->getDocumentSize();
    json.insert(QStringLiteral("size"), QJsonArray{size.width(), size.height()});
    json.insert(QStringLiteral("dpi"), document->getDpi());
    json.insert(QStringLiteral("color_space"), document->getColorSpace());
    json.insert(QStringLiteral("loaded_color_space"), document->getLoadedColorSpace());
    json.insert(QStringLiteral("cmyk_profile"), document->hasCmykProfile());
    // Only the presence of this key matters to the reader, which then opens the profile under its
    // fixed name. The bytes are added at the end of write, under the same condition.
    if (!document->getIccProfile().isEmpty())
        json.insert(QStringLiteral("icc"), QStringLiteral("icc/document.icc"));
    json.insert(QStringLiteral("current_page"), document->getCurrentPageIndex());
    json.insert(QStringLiteral("pages"), QJsonArray::fromStringList(pages));
    QJsonObject values;
    const QVariantMap all = document->values();
    // Values that hold a QImage are left out of the file.
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        if (it.value().userType() != QMetaType::QImage)
            values.insert(it.key(), util->variantToJsonValue(it.value(), store));
    json.insert(QStringLiteral("values"), values);
    json.insert(QStringLiteral("params"),
                QJsonObject{{QStringLiteral("pageRotationAngle"),
                             document->getValue(QStringLiteral("pageRotationAngle")).toDouble()}});
    QJsonArray guides;
    for (const GuideManager::Guide &guide : document->getGuideManager()->guides())
        guides.append(QJsonObject{{QStringLiteral("id"), guide.id},
                                  {QStringLiteral("dir"), guide.dir},
                                  {QStringLiteral("pos"), guide.pos},
                                  {QStringLiteral("unit"), guide.unit},
                                  {QStringLiteral("locked"), guide.locked},
                                  {QStringLiteral("hidden"), guide.hidden}});
    json.insert(QStringLiteral("guides"), guides);
    // Taken once, so a document without a creation time gets the same text for "created" and
    // "modified".
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    const QString created = document->getValue(QStringLiteral("created")).toString();
    json.insert(QStringLiteral("created"), created.isEmpty() ? now : created);
    json.insert(QStringLiteral("modified"), now);
    json.insert(QStringLiteral("original_path"), originalPath);
    return json;
}

// Lets the zip write straight into a QSaveFile: closing the zip must not close the
// file, whose commit is the caller's.
// The first failure is noted when it happens: the zip writes on, and each later write
// clears the file's error.
class SaveFileSink : public QIODevice
{
public:
    SaveFileSink(QSaveFile *file, const QString &path) : m_file(file), m_path(path) {}

    // The file must already be open. Unbuffered keeps QIODevice from holding bytes back, so a
    // write reaches the file, and its error shows, at once.
    bool open(OpenMode mode) override { return m_file->isOpen() && QIODevice::open(mode | Unbuffered); }
    // Random access lets the zip go back to bytes it has already written.
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_file->size(); }
    // A seek writes out what the file holds buffered.
    bool seek(qint64 pos) override
    {
        // The file moves first, then the base class, so the two positions stay equal; if the file
        // cannot move, the base stays where it was.
        if (m_file->seek(pos))
            return QIODevice::seek(pos);
        noteFailure();
        return false;
    }
    // The log text of the first failed write; empty when none failed.
    QString failure() const { return m_failure; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        const qint64 written = m_file->write(data, length);
        // A short write counts as a failure too, not only −1.
        if (written != length)
            noteFailure();
        return written;
    }

private:
    void noteFailure()
    {
        // Later failures do not overwrite the text, so the log names the first cause.
        if (m_failure.isEmpty())
            m_failure = WriteFailure::note(m_path, *m_file);
    }

    // Not owned; the QSaveFile must outlive the sink.
    QSaveFile *m_file;
    QString m_path;
    QString m_failure;
};

// The compression setting stays on the zip until it is changed, so it is set again for each entry.
bool addEntry(KZip &zip, const QString &name, const QByteArray &data, bool compress)
{
    zip.setCompression(compress ? KZip::DeflateCompression : KZip::NoCompression);
    return zip.writeFile(name, data);
}

} // namespace

// Accepts the suffix in any case. "recovery" is a kind that write knows but not a suffix listed
// here.
bool CNativeDocWriter::isNativeKind(const QString &suffix)
{
    static const QStringList kinds{QStringLiteral("pvd"), QStringLiteral("pvt"), QStringLiteral("pnd"),
                                   QStringLiteral("pnt"), QStringLiteral("pvg"), QStringLiteral("aid"),
                                   QStringLiteral("ait")};
    return kinds.contains(suffix.toLower());
}

// Needs at least one page, since the preview is drawn from the first and the reader refuses a file
// that lists none. kind goes into the mimetype and the description and also switches on the extras
// for "recovery" and "pvg".
bool CNativeDocWriter::write(CDocument *document, const QString &path, const QString &kind,
                             const QString &originalPath)
{
    if (!document || path.isEmpty() || document->getPageCount() < 1)
        return false;
    WriteFailure::reset();
    // A symlinked document keeps its link: the bytes go to the file it points at.
    const QFileInfo info(path);
    const QString target = info.exists() && info.isSymLink() ? info.canonicalFilePath() : path;
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "native: cannot write" << WriteFailure::note(target, file);
        return false;
    }
    // A recovery copy is the person's unsaved work: theirs alone to read.
    if (kind == QLatin1String("recovery") && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        // The permissions are set before any content is written; if that fails, the write is
        // dropped, not left readable by others.
        file.cancelWriting();
        return false;
    }
    CResourceStore store;
    bool ok = false;
    QString failure;
    {
        // The block ends the scope, the zip and the sink before the file is committed or
        // cancelled.
        CResourceStore::Scope scope(&store);
        QStringList pageNames;
        QList<QByteArray> pageBytes;
        for (int i = 0; i < document->getPageCount(); ++i) {
            pageNames.append(pageEntry(i));
            // Pages are kept as bytes because document.json goes into the zip ahead of them but is
            // built after them.
            pageBytes.append(QJsonDocument(pageJson(document->getPage(i), document)).toJson(QJsonDocument::Compact));
        }
        const QByteArray docBytes =
            QJsonDocument(documentJson(document, kind, originalPath, pageNames, &store)).toJson(QJsonDocument::Indented);

        // Entries go to the file as they are made; nothing holds the whole container.
        SaveFileSink sink(&file, target);
        KZip zip(&sink);
        if (!zip.open(QIODevice::WriteOnly)) {
            qWarning().noquote() << "native: cannot write" << WriteFailure::note(target, file);
            file.cancelWriting();
            return false;
        }
        zip.setExtraField(KZip::NoExtraField);
        // The mimetype goes first and uncompressed, for example application/x-inkvane-pvd. The
        // reader checks only the part before the kind.
        ok = addEntry(zip, QStringLiteral("mimetype"), "application/x-inkvane-" + kind.toLatin1(), false)
            && addEntry(zip, QStringLiteral("document.json"), docBytes, true);
        for (int i = 0; ok && i < pageNames.size(); ++i)
            ok = addEntry(zip, pageNames.at(i), pageBytes.at(i), true);
        // Other entries are deflated, while .png ones are stored because their data is compressed
        // already.
        for (auto it = store.entries().cbegin(); ok && it != store.entries().cend(); ++it)
            ok = addEntry(zip, it.key(), it.value(), !it.key().endsWith(QLatin1String(".png")));
        // Pictures are stored without a second deflate.
        ok = ok && store.writePictures([&zip](const QString &name, const QByteArray &png) {
            return addEntry(zip, name, png, false);
        });
        IVdPage *first = document->getPage(0);
        // Rendered once and used up to three times: for the preview, the full page picture and the
        // first thumbnail.
        const QImage full = ok ? first->renderPageImage(true, true) : QImage();
        if (ok) {
            ok = addEntry(zip, QStringLiteral("preview_01.png"),
                          encodePng(fitted(full, 2048, false), CResourceStore::kPngCompression), false);
            // Only the "pvg" kind also carries its first page at full size.
            if (ok && kind == QLatin1String("pvg"))
                ok = addEntry(zip, QStringLiteral("page_full.png"), encodePng(full, CResourceStore::kPngCompression),
                              false);
        }
        for (int i = 0; ok && i < document->getPageCount(); ++i) {
            // The first page's thumbnail comes from its full render: rendering it again at
            // a small scale would build every layer's reduced copies just for it.
            const QImage thumb = i == 0 ? thumbnailOf(full, first) : document->getPage(i)->getThumbnail(kThumbBox, true);
            ok = addEntry(zip, QStringLiteral("thumbs/page_%1.png").arg(i + 1, 4, 10, QLatin1Char('0')),
                          encodePng(thumb, CResourceStore::kPngCompression), false);
        }
        if (ok && !document->getIccProfile().isEmpty())
            ok = addEntry(zip, QStringLiteral("icc/document.icc"), document->getIccProfile(), true);
        // The close stands first so that it runs even after a failed entry; with ok in front, &&
        // would skip it. The file's error is asked after it, because closing writes the zip's
        // directory.
        ok = zip.close() && ok && file.error() == QFileDevice::NoError;
        // Copied out because the sink ends with this block.
        failure = sink.failure();
    }
    if (!ok) {
        // A failure that never reached the sink leaves its text empty; the file's own error is
        // logged then.
        qWarning().noquote() << "native: could not write"
                             << (failure.isEmpty() ? WriteFailure::note(target, file) : failure);
        file.cancelWriting();
        return false;
    }
    // The new content takes the target's place only here, after the zip has been closed without
    // error.
    if (!WriteFailure::commit(file, target, &failure)) {
        qWarning().noquote() << "native: could not commit" << failure;
        return false;
    }
    return true;
}
