/*
 * Lists the pictures of a folder on a worker thread and makes a small thumbnail for each. The
 * thread first sends the list without pictures, then fills it entry by entry, starting near the
 * position the view last reported and wrapping to the start at the end of the list. Thumbnails of
 * unchanged files come from a compressed cache file, and new ones are written back to it at
 * intervals. The view's thread and the scan share the list position and offset under a mutex, and
 * m_stop ends the scan between entries.
 */
#include "CLocalFolderManage.h"
#include "FileThumbnails.h"

#include "ImageUtil.h"
#include "Log.h"
#include "PictureRead.h"
#include "WriteFailure.h"
#include "ZipEntryReader.h"

#include <KZip>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QtMath>

#include <exception>

// Counts attempts to make a thumbnail over all instances, failed ones included. It is atomic
// because each instance scans on its own thread.
std::atomic<int> CLocalFolderManage::s_decoded{0};

namespace {

// These lists hold patterns because QDir takes them as name filters. Other code looks up "*." plus
// a suffix in them as plain text, so new entries must keep that form and lower case.
const QStringList BasicPictures{QStringLiteral("*.bmp"), QStringLiteral("*.jpg"),  QStringLiteral("*.png"),
                                QStringLiteral("*.jpeg"), QStringLiteral("*.gif"), QStringLiteral("*.tif"),
                                QStringLiteral("*.tiff"), QStringLiteral("*.webp")};
const QStringList CameraRaw{
    QStringLiteral("*.crw"), QStringLiteral("*.nef"), QStringLiteral("*.raf"), QStringLiteral("*.orf"),
    QStringLiteral("*.mrw"), QStringLiteral("*.dcr"), QStringLiteral("*.mos"), QStringLiteral("*.raw"),
    QStringLiteral("*.pef"), QStringLiteral("*.srf"), QStringLiteral("*.dng"), QStringLiteral("*.x3f"),
    QStringLiteral("*.cr2"), QStringLiteral("*.erf"), QStringLiteral("*.sr2"), QStringLiteral("*.kdc"),
    QStringLiteral("*.mfw"), QStringLiteral("*.mef"), QStringLiteral("*.arw"), QStringLiteral("*.nrw"),
    QStringLiteral("*.rw2"), QStringLiteral("*.rwl"), QStringLiteral("*.iiq"), QStringLiteral("*.3fr"),
    QStringLiteral("*.fff"), QStringLiteral("*.srw"), QStringLiteral("*.gpr"), QStringLiteral("*.dxo"),
    QStringLiteral("*.arq"), QStringLiteral("*.cr3")};
const QStringList NativeDocuments{QStringLiteral("*.ait"), QStringLiteral("*.aid"), QStringLiteral("*.pvt"),
                                  QStringLiteral("*.pvd")};
const QStringList LegacyPictures{QStringLiteral("*.pcx"), QStringLiteral("*.tga"), QStringLiteral("*.dds")};

// Each save rewrites the whole list, so saves are spaced out by visits or by time, whichever comes
// first.
constexpr int SaveEveryVisits = 32;
constexpr qint64 SaveEverySeconds = 10;
// A cache this large is not one we wrote for a folder of pictures.
constexpr qint64 MaxCacheBytes = qint64(64) << 20;
// Indented JSON of thumbnails packs to no less than a quarter of its size.
constexpr qint64 MaxCacheInflation = 4;
// The preview inside a native document is a picture of a few hundred kilobytes.
constexpr qint64 MaxPreviewBytes = qint64(32) << 20;
// A native document's description: its values and page names, never its pictures.
constexpr qint64 MaxDescriptionBytes = qint64(4) << 20;

QJsonObject newEntry(const QFileInfo &info, const QString &path)
{
    // Some file systems keep no creation time. The time of the last metadata change stands in, so
    // changing a file's permissions there makes its cached thumbnail count as outdated.
    QDateTime created = info.birthTime();
    if (!created.isValid())
        created = info.metadataChangeTime();
    return QJsonObject{{QStringLiteral("filename"), info.fileName()},
                       // The whole 64-bit size: cut to 32 bits, a large file would show as a negative one.
                       {QStringLiteral("filesize"), info.size()},
                       {QStringLiteral("w"), 0},
                       {QStringLiteral("h"), 0},
                       {QStringLiteral("createtime"), created.toMSecsSinceEpoch()},
                       {QStringLiteral("modifytime"), info.lastModified().toMSecsSinceEpoch()},
                       {QStringLiteral("imgfile"), path},
                       {QStringLiteral("imgdata"), QString()},
                       {QStringLiteral("checked"), false}};
}

// Compares size and times only; the caller has already matched the path. The values are compared
// as doubles, the form in which JSON keeps numbers.
bool sameFile(const QJsonObject &a, const QJsonObject &b)
{
    for (const char *key : {"filesize", "createtime", "modifytime"}) {
        const QString name = QString::fromLatin1(key);
        if (a.value(name).toDouble() != b.value(name).toDouble())
            return false;
    }
    return true;
}

// The preview picture a native document keeps beside its pages.
QByteArray nativePreview(const QString &path, QSize *documentSize)
{
    KZip zip(path);
    if (!zip.open(QIODevice::ReadOnly))
        return QByteArray();
    // The preview is smaller than the page: the size is the document's own.
    const KArchiveEntry *description = zip.directory()->entry(QStringLiteral("document.json"));
    QByteArray json;
    if (documentSize && description && description->isFile()
        && readZipEntryBounded(static_cast<const KArchiveFile *>(description), MaxDescriptionBytes, json)) {
        // Missing or unreadable values give a size of 0 by 0, which makeThumbnail does not take
        // over.
        const QJsonArray size = QJsonDocument::fromJson(json).object().value(QStringLiteral("size")).toArray();
        *documentSize = QSize(size.at(0).toInt(), size.at(1).toInt());
    }
    // The JPEG is tried first. An entry that is missing or cannot be read within the limit leads
    // on to the next name.
    for (const char *name : {"preview_01.jpg", "preview_01.png"}) {
        const KArchiveEntry *entry = zip.directory()->entry(QString::fromLatin1(name));
        QByteArray bytes;
        if (entry && entry->isFile()
            && readZipEntryBounded(static_cast<const KArchiveFile *>(entry), MaxPreviewBytes, bytes))
            return bytes;
    }
    return QByteArray();
}

QImage readWhole(QImageReader &reader, const QString &path)
{
    // The declared size is judged before any pixel is decoded, and a refusal gives a null image
    // like a failed read does.
    if (!declaredSizeAllowed(reader, path))
        return QImage();
    const PictureRead read = PictureRead::read(reader);
    // A cut or damaged file would show grey or transparent parts as if they were the picture.
    return read.state == PictureRead::Whole ? read.image : QImage();
}

QSize fitted(const QSize &size)
{
    return size.scaled(CLocalFolderManage::ThumbSide, CLocalFolderManage::ThumbSide, Qt::KeepAspectRatio);
}

} // namespace

CLocalFolderManage::CLocalFolderManage(const QString &folder, const QString &fileFormat)
    : m_folder(folder)
    , m_fileFormat(fileFormat)
{
}

// run uses the members of this object, so it must have returned before they are destroyed. m_stop
// is looked at between entries, so the wait can last as long as one decode.
CLocalFolderManage::~CLocalFolderManage()
{
    m_stop = true;
    quit();
    wait();
}

void CLocalFolderManage::exitThread()
{
    {
        QMutexLocker lock(&m_stopMutex);
        m_stop = true;
    }
    // Only a running scan releases the semaphore.
    if (isRunning())
        m_endSemaphore.acquire();
    // By now the scan has sent its last signals; wait then covers the rest of the thread's end.
    requestInterruption();
    quit();
    wait();
}

// Called while the scan runs. Position and offset change under one lock, so the scan cannot
// combine a new position with the old offset, and it goes on from exactly the place given.
void CLocalFolderManage::setListPosition(double position)
{
    std::lock_guard<std::mutex> lock(m_positionMutex);
    m_listPosition = position;
    m_visitOffset = 0;
}

QStringList CLocalFolderManage::nameFilters(const QString &fileFormat, const ScanContext &context)
{
    if (fileFormat == QLatin1String("all"))
        return {QStringLiteral("*.*")};
    // An empty format and "all_supported" differ on the batch page alone, where the empty one
    // leaves out *.psd and the native documents.
    const bool supported = fileFormat == QLatin1String("all_supported");
    if (supported || fileFormat.isEmpty()) {
        QStringList filters;
        if (context.batchPageShown) {
            filters = BasicPictures;
            if (supported)
                filters << QStringLiteral("*.psd") << NativeDocuments;
            // Camera raw files are offered to the "transform" batch but not to the other batch
            // types.
            if (context.batchType == QLatin1String("transform"))
                filters << CameraRaw;
        } else if (context.puzzlePageShown) {
            filters = QStringList{QStringLiteral("*.bmp"),  QStringLiteral("*.jpg"),  QStringLiteral("*.png"),
                                  QStringLiteral("*.jpeg"), QStringLiteral("*.gif"),  QStringLiteral("*.tif"),
                                  QStringLiteral("*.tiff"), QStringLiteral("*.psd"),  QStringLiteral("*.svg"),
                                  QStringLiteral("*.webp")};
        } else {
            filters = QStringList{QStringLiteral("*.pvd"), QStringLiteral("*.pvt")} + BasicPictures;
            filters << QStringLiteral("*.psd") << QStringLiteral("*.svg") << QStringLiteral("*.eps") << CameraRaw;
        }
        return filters + LegacyPictures;
    }
    const QString lower = fileFormat.toLower();
    // A single format is lowered first and may bring its second spelling: "JPG" gives *.jpg and
    // *.jpeg.
    QStringList filters{QStringLiteral("*.") + lower};
    if (lower == QLatin1String("jpg"))
        filters << QStringLiteral("*.jpeg");
    else if (lower == QLatin1String("tif"))
        filters << QStringLiteral("*.tiff");
    else if (lower == QLatin1String("tesmir"))
        filters << NativeDocuments;
    return filters;
}

// Hashing the folder's path gives a file name of fixed length without separators. dataPath must
// end in a slash, since the sub-folder's name is joined to it directly.
QString CLocalFolderManage::cacheFilePath(const QString &dataPath, const QString &folder)
{
    const QByteArray digest = QCryptographicHash::hash(folder.toLatin1(), QCryptographicHash::Md5).toHex();
    return dataPath + QStringLiteral("thumb_list/") + QString::fromLatin1(digest) + QStringLiteral(".list");
}

void CLocalFolderManage::collectFolderFiles(const QString &folder, const QStringList &patterns)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &info : entries) {
        // Tested for each entry, so a stop also unwinds the outer levels of a deep walk quickly.
        if (m_stop)
            return;
        if (info.isDir()) {
            // A linked folder can lead back up the tree; the walk would never end.
            if (!info.isSymLink())
                collectFolderFiles(info.absoluteFilePath(), patterns);
        } else if (patterns.contains(QStringLiteral("*.") + info.suffix())) {
            m_deepList << info.absoluteFilePath();
        }
    }
}

// The recursive form returns absolute paths and the flat one bare names sorted by name; run has to
// treat the two differently when it builds paths.
QStringList CLocalFolderManage::listNames(const ScanContext &context)
{
    const QStringList patterns = nameFilters(m_fileFormat, context);
    if (context.recursive) {
        m_deepList.clear();
        collectFolderFiles(m_folder, patterns);
        return m_deepList;
    }
    QDir dir(m_folder);
    dir.setNameFilters(patterns);
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name);
    return dir.entryList();
}

// Every problem with the cache gives an empty list, which just means that the thumbnails are made
// again.
QJsonArray CLocalFolderManage::readCache(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxCacheBytes)
        return QJsonArray();
    const QByteArray packed = file.readAll();
    // The first four bytes declare the unpacked size, which is allocated before unpacking.
    constexpr int SizeBytes = 4;
    if (packed.size() <= SizeBytes)
        return QJsonArray();
    // qCompress writes the size with the highest byte first: 00 00 10 00 stands for 4096.
    const quint32 declared = quint32(uchar(packed[0])) << 24 | quint32(uchar(packed[1])) << 16
                             | quint32(uchar(packed[2])) << 8 | quint32(uchar(packed[3]));
    // The limit is 64 MiB times 4, that is 256 MiB.
    if (declared == 0 || declared > MaxCacheBytes * MaxCacheInflation)
        return QJsonArray();
    const QByteArray bytes = qUncompress(packed);
    return QJsonDocument::fromJson(bytes).object().value(QStringLiteral("list")).toArray();
}

void CLocalFolderManage::saveThumbList(const QString &path, const QJsonArray &list, int imageCount)
{
    const QJsonObject root{{QStringLiteral("version"), QStringLiteral("1.0")},
                           {QStringLiteral("filepath"), m_folder},
                           {QStringLiteral("imagecount"), imageCount},
                           {QStringLiteral("list"), list}};
    // The data goes to a temporary file that replaces the old cache on commit, so an interrupted
    // save leaves the former cache in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(qCompress(QJsonDocument(root).toJson(QJsonDocument::Indented)));
    if (WriteFailure::commit(file))
        ++m_cacheWrites;
}

// Fills w, h, imgdata and checked in the entry. On failure checked stays false, though w and h may
// already be set, and the caller still keeps the entry.
bool CLocalFolderManage::makeThumbnail(QJsonObject &entry)
{
    const QString path = entry.value(QStringLiteral("imgfile")).toString();
    const QString suffix = QFileInfo(path).suffix().toLower();
    ++s_decoded;
    QImage image;
    if (NativeDocuments.contains(QStringLiteral("*.") + suffix)) {
        QSize size;
        QByteArray bytes = nativePreview(path, &size);
        if (size.width() > 0 && size.height() > 0) {
            entry.insert(QStringLiteral("w"), size.width());
            entry.insert(QStringLiteral("h"), size.height());
        }
        // An empty preview gives a reader without a valid size, and the null image that follows is
        // reported below.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (reader.size().isValid())
            reader.setScaledSize(fitted(reader.size()));
        image = readWhole(reader, path);
    } else if (suffix == QLatin1String("psd")) {
        // The small picture the file stores; its layers are not read for a grid cell.
        image = FileThumbnails::psdThumbnail(path);
        const QSize size = FileThumbnails::psdSize(path);
        if (size.isValid()) {
            entry.insert(QStringLiteral("w"), size.width());
            entry.insert(QStringLiteral("h"), size.height());
        }
    } else {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        if (size.isValid()) {
            // The size as the picture is shown: an EXIF quarter turn swaps the stored sides.
            const QSize shown = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)
                ? size.transposed() : size;
            entry.insert(QStringLiteral("w"), shown.width());
            entry.insert(QStringLiteral("h"), shown.height());
            // The scaled size is given for the stored sides, because the reader turns the picture
            // after scaling. Small pictures are not enlarged. The test compares areas, so a long,
            // thin picture may pass it and is reduced further down.
            if (qint64(size.width()) * size.height() > qint64(ThumbSide) * ThumbSide)
                reader.setScaledSize(fitted(size));
        }
        image = readWhole(reader, path);
    }
    if (image.isNull()) {
        writeLog(QStringLiteral("Image object is null, can't process the file: ") + path);
        return false;
    }
    // Some decoders ignore the scaled size.
    if (image.width() > ThumbSide || image.height() > ThumbSide)
        image = image.scaled(ThumbSide, ThumbSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    entry.insert(QStringLiteral("imgdata"), QString::fromLatin1(encodePng(image).toBase64()));
    entry.insert(QStringLiteral("checked"), true);
    return true;
}

void CLocalFolderManage::run()
{
    // The copy keeps the scan on the same settings to its end, even if m_context changes
    // meanwhile.
    const ScanContext context = m_context;
    if (!QFileInfo(m_folder).isDir()) {
        emit notifyFolderThreadEnd(m_folder);
        // Released on this early way out too, or exitThread could wait for ever.
        m_endSemaphore.release();
        return;
    }

    const QStringList names = listNames(context);
    QJsonArray entries;
    int dropIndex = -1;
    for (int i = 0; i < names.size(); ++i) {
        // Flat names need the folder in front, recursive ones are complete already.
        const QString path = context.recursive ? names.at(i) : m_folder + QLatin1Char('/') + names.at(i);
        const QFileInfo info(path);
        // A file may have been deleted since the listing; it then gets no entry.
        if (info.exists())
            entries.append(newEntry(info, path));
        if (!context.dropImageName.isEmpty() && names.at(i) == context.dropImageName)
            dropIndex = i;
    }
    // Sent before any decoding, so names, sizes and dates can be shown at once. An index of -1
    // stands for the whole list.
    emit notifyUpgradePhotoListModel(m_folder, entries, -1, 0);

    const QString cachePath = cacheFilePath(context.dataPath, m_folder);
    // QSaveFile does not create missing folders.
    QDir().mkpath(QFileInfo(cachePath).path());
    const QJsonArray oldCache = readCache(cachePath);

    const int count = entries.size();
    int visits = 0;
    bool dirty = false;
    qint64 lastSave = QDateTime::currentSecsSinceEpoch();
    while (!m_stop) {
        int index = 0;
        {
            std::lock_guard<std::mutex> lock(m_positionMutex);
            // With 200 entries, position 0.25 and offset 3 this gives 50 + 3 = 53.
            index = qFloor(count * m_listPosition) + m_visitOffset;
        }
        const bool outside = index < 0 || index >= count;
        // Past the last entry the scan starts again at 0, to reach the entries before the position
        // it began at. An empty folder also lands here, and the loop then ends because 0 visits
        // are enough.
        if (outside) {
            std::lock_guard<std::mutex> lock(m_positionMutex);
            m_listPosition = 0.0;
            m_visitOffset = 0;
        } else if (!entries.at(index).toObject().value(QStringLiteral("checked")).toBool()) {
            ++visits;
            QJsonObject entry = entries.at(index).toObject();
            const QString path = entry.value(QStringLiteral("imgfile")).toString();
            QJsonObject old;
            // The search goes by path, since files added or removed after the last save have
            // shifted the indexes.
            for (const QJsonValue &value : oldCache) {
                if (value.toObject().value(QStringLiteral("imgfile")).toString() == path) {
                    old = value.toObject();
                    break;
                }
            }
            // An entry saved without a thumbnail is not reused, so a file that failed in an
            // earlier scan is tried again.
            if (old.value(QStringLiteral("checked")).toBool() && sameFile(old, entry)) {
                for (const char *key : {"w", "h", "imgdata"})
                    entry.insert(QString::fromLatin1(key), old.value(QString::fromLatin1(key)));
                entry.insert(QStringLiteral("checked"), true);
            } else if (!m_stop) {
                // Set even if the decode fails, as w and h may have changed. A stop request skips
                // this branch and the entry goes back without a thumbnail.
                dirty = true;
                // An exception leaving run would end the whole program; caught here, it costs one
                // thumbnail.
                try {
                    makeThumbnail(entry);
                } catch (const std::exception &) {
                    writeLog(QStringLiteral("Software exception, can't process the file: ") + path);
                }
            }
            entries.replace(index, entry);
            // exchange reads and clears the flag in one step, so a request for a full refresh is
            // answered once and one made meanwhile is not lost.
            emit notifyUpgradePhotoListModel(m_folder, entries, m_refreshAll.exchange(false) ? -1 : index, visits);
        }
        if (!outside) {
            std::lock_guard<std::mutex> lock(m_positionMutex);
            // Moves on past finished entries as well; otherwise the loop would stay on the first
            // of them.
            ++m_visitOffset;
        }
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // This also holds while visits is 0 or stands still on a multiple of 32; the dirty flag
        // prevents needless writes then.
        if (visits % SaveEveryVisits == 0 || now - lastSave >= SaveEverySeconds) {
            lastSave = now;
            if (dirty) {
                saveThumbList(cachePath, entries, names.size());
                dirty = false;
            }
        }
        // Visits count entries that still needed work, not turns of the loop, so passing over
        // finished ones does not end the scan early.
        if (visits >= count)
            break;
    }

    // Reached after a stop as well, so the thumbnails made since the last save are kept.
    if (dirty)
        saveThumbList(cachePath, entries, names.size());
    emit notifyFolderThreadEnd(m_folder);
    // Sent after the end signal, and with -1 if the dropped picture is not in the list.
    if (!context.dropImageName.isEmpty())
        emit notifyDorpImageIndex(dropIndex);
    // The release comes last, so exitThread goes on only after the final save and signals.
    m_endSemaphore.release();
}
