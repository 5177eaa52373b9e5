/*
 * Hands out entry names under "resources/" for pictures and bytes put in, and gives the content
 * back for a name. On a save, putImage only holds the picture; writePictures later encodes them in
 * parallel batches and passes the bytes to a callback. On a load, getImage goes through decode and
 * getBytes to the archive entry, while prefetchPictures can fill the caches beforehand from worker
 * threads reading the container file directly. Pictures in the requested pixel format sit in
 * m_kept, others in m_cache, and a failed read or decode on the getImage path raises m_failed.
 */
#include "CResourceStore.h"

#include "ImageUtil.h"
#include "QImageEx.h"
#include "ZipEntryReader.h"
#include "ZipUtil.h"

#include <KArchive>
#include <KArchiveDirectory>
#include <KArchiveFile>
#include <KZipFileEntry>

#include <QBuffer>
#include <QFile>
#include <QThread>
#include <QCryptographicHash>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QtConcurrent/QtConcurrentMap>
#include <QtDebug>

#include <limits>
#include <numeric>


namespace {

// One pointer per thread: a pool thread does not see the store its caller made active.
thread_local CResourceStore *activeStore = nullptr;


bool refSafe(const QString &ref)
{
    return ref.startsWith(QLatin1String("resources/")) && ref.size() <= 255 && zipEntryNameSafe(ref);
}

// A picture being encoded holds its PNG bytes until written, rarely more than this share
// of its pixels' size; at most kInFlightShare of all the pictures' size is in flight (or a
// single picture), so a save's peak stays near the document's own size.
constexpr double kEncodeCost = 0.6;
constexpr double kInFlightShare = 0.15;

// PNG bytes of a container picture. The buffer is reserved up front: grown step by step it
// would be copied each time, and the copies stay resident.
QByteArray encodePicture(const QImage &image)
{
    QByteArray bytes;
    bytes.reserve(int(qMin<qint64>(image.sizeInBytes(), std::numeric_limits<int>::max() / 2)));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setCompression(CResourceStore::kPngCompression);
    if (!writer.write(image))
        return QByteArray();
    return bytes;
}

// A part of a file, read through its own handle so that threads can read entries of one
// container side by side.
class FileWindow : public QIODevice
{
public:
    FileWindow(const QString &path, qint64 offset, qint64 size) : m_file(path), m_offset(offset), m_size(size) {}

    bool open(OpenMode mode) override
    {
        if (mode != ReadOnly || !m_file.open(QIODevice::ReadOnly) || !m_file.seek(m_offset))
            return false;
        // Unbuffered, so QIODevice reads nothing ahead and its position, m_at and the window's
        // place in the file move together.
        return QIODevice::open(ReadOnly | Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 pos) override
    {
        // The file moves first, so a failed seek leaves m_at as it was. A pos equal to m_size is
        // allowed and means the end of the window.
        if (pos < 0 || pos > m_size || !m_file.seek(m_offset + pos))
            return false;
        m_at = pos;
        return QIODevice::seek(pos);
    }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        // Clamped to the window, or a decoder could run on into the next zip entry: with m_size
        // 100 and m_at 90, a request for 64 bytes reads 10.
        const qint64 got = m_file.read(data, qMin(max, m_size - m_at));
        if (got > 0)
            m_at += got;
        return got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QFile m_file;
    qint64 m_offset;
    qint64 m_size;
    qint64 m_at = 0;
};

struct Window {
    QString ref;
    qint64 offset;
    qint64 size;
};

// Null when the bytes are no picture or one the image class does not allow.
QImage decodeWindow(const QString &path, const Window &window)
{
    FileWindow device(path, window.offset, window.size);
    if (!device.open(QIODevice::ReadOnly))
        return QImage();
    return readImageBounded(&device, nullptr, path);
}

// The picture entries a page's JSON names, each once, in order.
QStringList pictureRefs(const QJsonObject &json)
{
    QStringList refs;
    QSet<QString> seen;
    // An explicit stack instead of recursion, so deeply nested JSON cannot exhaust the call stack.
    // Children are pushed last to first: [a, b, c] goes on as c, b, a, and a is taken first.
    QVector<QJsonValue> stack{json};
    while (!stack.isEmpty()) {
        const QJsonValue value = stack.takeLast();
        if (value.isArray()) {
            const QJsonArray array = value.toArray();
            for (auto it = array.end(); it != array.begin();)
                stack.append(*--it);
            continue;
        }
        if (!value.isObject())
            continue;
        const QJsonObject object = value.toObject();
        const QString ref = object.value(QStringLiteral("res")).toString();
        if (ref.endsWith(QLatin1String(".png")) && refSafe(ref) && !seen.contains(ref)) {
            seen.insert(ref);
            refs.append(ref);
        }
        for (auto it = object.end(); it != object.begin();)
            stack.append(*--it);
    }
    return refs;
}

} // namespace

CResourceStore::CResourceStore() = default;

// root and inflated are kept as bare pointers for later reads, so both must stay valid that long.
// An empty path turns prefetching off.
CResourceStore::CResourceStore(const KArchiveDirectory *root, qint64 *inflated, const QString &path)
    : m_root(root), m_path(path), m_inflated(inflated)
{
}

CResourceStore *CResourceStore::active() { return activeStore; }

// Scopes nest: each puts back the store it displaced, so they must end in reverse order, on the
// thread that made them.
CResourceStore::Scope::Scope(CResourceStore *store) : m_previous(activeStore) { activeStore = store; }
CResourceStore::Scope::~Scope() { activeStore = m_previous; }

QString CResourceStore::putImage(const QImage &image)
{
    const QString name = QStringLiteral("resources/") + GetJsonUtil()->nameFromImage(image) + QStringLiteral(".png");
    if (!m_pictures.contains(name))
        m_pictures.insert(name, image);
    return name;
}

bool CResourceStore::writePictures(const std::function<bool(const QString &, const QByteArray &)> &write) const
{
    const int threads = qMax(1, QThread::idealThreadCount());
    const QList<QString> names = m_pictures.keys();
    double total = 0;
    for (const QImage &image : m_pictures)
        total += double(image.sizeInBytes());
    // Ten pictures of 40 MB total 400 MB and give a budget of 60. Each counts 24, so with two or
    // more threads two fit (48) and a third (72) waits for the next batch.
    const double budget = kInFlightShare * total;
    for (int next = 0; next < names.size();) {
        QVector<QImage> batch;
        double cost = 0;
        while (next < names.size() && batch.size() < threads) {
            const QImage &image = m_pictures.value(names.at(next));
            const double more = kEncodeCost * double(image.sizeInBytes());
            // The first picture of a batch is taken whatever it costs; otherwise one above the
            // budget would never be passed and the loop would not end.
            if (!batch.isEmpty() && cost + more > budget)
                break;
            batch.append(image);
            cost += more;
            ++next;
        }
        QVector<QByteArray> encoded(batch.size());
        QVector<int> indexes(batch.size());
        std::iota(indexes.begin(), indexes.end(), 0);
        // Each worker fills only its own slot of a vector sized beforehand, so no lock is needed.
        // The call blocks until the batch is done; write then runs on the calling thread, in the
        // order of names.
        QtConcurrent::blockingMap(indexes, [&](int i) { encoded[i] = encodePicture(batch.at(i)); });
        const int first = next - batch.size();
        for (int i = 0; i < batch.size(); ++i) {
            if (!write(names.at(first + i), encoded.at(i)))
                return false;
            encoded[i].clear();
        }
    }
    return true;
}

QString CResourceStore::putBytes(const QByteArray &bytes) { return putBytes(bytes, QStringLiteral("bin")); }

QString CResourceStore::putBytes(const QByteArray &bytes, const QString &extension)
{
    // Named by the SHA-1 of the content, so equal bytes with the same extension share one entry
    // and a repeated insert changes nothing.
    const QString name = QStringLiteral("resources/")
        + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()) + QLatin1Char('.')
        + extension;
    m_entries.insert(name, bytes);
    return name;
}

bool CResourceStore::readEntry(const KArchiveDirectory *root, const QString &name, qint64 limit, qint64 *inflated,
                               QByteArray &out)
{
    return readZipEntryBounded(root ? root->file(name) : nullptr, limit, out, inflated, kMaxTotalBytes);
}

QByteArray CResourceStore::getBytes(const QString &ref)
{
    if (m_entries.contains(ref))
        return m_entries.value(ref);
    QByteArray bytes;
    if (!refSafe(ref) || !readEntry(m_root, ref, kMaxEntryBytes, m_inflated, bytes)) {
        m_failed = true;
        return QByteArray();
    }
    return bytes;
}

QImage CResourceStore::getImage(const QString &ref)
{
    if (m_cache.contains(ref))
        return m_cache.value(ref);
    const QImage image = decode(ref);
    // Only successes are cached, so a ref that failed is tried again on the next call.
    if (!image.isNull())
        m_cache.insert(ref, image);
    return image;
}

void CResourceStore::prefetchPictures(const QJsonObject &json, QImage::Format keep)
{
    if (!m_root || m_path.isEmpty() || !m_inflated)
        return;
    QVector<Window> windows;
    for (const QString &ref : pictureRefs(json)) {
        if (m_cache.contains(ref) || m_kept.contains(ref))
            continue;
        // Workers read raw bytes at the entry's position, and those are the PNG itself only when
        // the entry is not compressed.
        const auto *entry = dynamic_cast<const KZipFileEntry *>(m_root->file(ref));
        // Stored entries only, within the same bounds as any read.
        if (!entry || entry->encoding() != 0 || entry->size() != entry->compressedSize()
            || entry->size() > kMaxEntryBytes || *m_inflated + entry->size() > kMaxTotalBytes)
            continue;
        *m_inflated += entry->size();
        // The size is charged before the workers start, so they need not touch the shared total. A
        // picture that then fails to decode stays charged.
        windows.append({ref, entry->position(), entry->size()});
    }
    QVector<QImage> images(windows.size());
    QVector<int> indexes(windows.size());
    std::iota(indexes.begin(), indexes.end(), 0);
    QtConcurrent::blockingMap(indexes, [&](int i) {
        QImage image = decodeWindow(m_path, windows.at(i));
        // These two formats are converted here, on the worker. Others stay as decoded, and
        // getImage converts them on demand; a null image has an invalid format and passes through.
        if (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32)
            image = std::move(image).convertToFormat(keep);
        images[i] = image;
    });
    // A picture that did not decode is left to the object that uses it, which reports it.
    for (int i = 0; i < windows.size(); ++i) {
        const QImage &image = images.at(i);
        if (!image.isNull())
            (image.format() == keep ? m_kept : m_cache).insert(windows.at(i).ref, image);
    }
}

QImage CResourceStore::getImage(const QString &ref, QImage::Format keep)
{
    // Looked up by ref alone: keep is not compared, so the format of the first request also holds
    // for later ones.
    if (m_kept.contains(ref))
        return m_kept.value(ref);
    // Taken out of the cache, a picture no one else holds converts without a copy.
    QImage image = m_cache.contains(ref) ? m_cache.take(ref) : decode(ref);
    if (image.isNull())
        return image;
    if (image.format() != keep)
        image = std::move(image).convertToFormat(keep);
    // The picture now lives in m_kept, where the getImage without a format does not look; asked
    // there, it is decoded again.
    m_kept.insert(ref, image);
    return image;
}

QImage CResourceStore::decode(const QString &ref)
{
    QByteArray bytes = getBytes(ref);
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The declared size is checked before read, so a refused picture never has its pixels decoded.
    if (!declaredSizeAllowed(reader, ref)) {
        if (!reader.size().isValid())
            qWarning() << "native: picture refused" << ref << reader.size();
        m_failed = true;
        return QImage();
    }
    const QImage image = reader.read();
    if (image.isNull())
        m_failed = true;
    return image;
}
