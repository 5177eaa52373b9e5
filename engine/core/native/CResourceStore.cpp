#include "CResourceStore.h"

#include "ImageUtil.h"
#include "QImageEx.h"
#include "ZipEntryReader.h"
#include "ZipUtil.h"

#include <KArchive>
#include <KArchiveDirectory>
#include <KArchiveFile>

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QtDebug>


namespace {

thread_local CResourceStore *activeStore = nullptr;


bool refSafe(const QString &ref)
{
    return ref.startsWith(QLatin1String("resources/")) && ref.size() <= 255 && zipEntryNameSafe(ref);
}

} // namespace

CResourceStore::CResourceStore() = default;

CResourceStore::CResourceStore(const KArchiveDirectory *root, qint64 *inflated) : m_root(root), m_inflated(inflated) {}

CResourceStore *CResourceStore::active() { return activeStore; }

CResourceStore::Scope::Scope(CResourceStore *store) : m_previous(activeStore) { activeStore = store; }
CResourceStore::Scope::~Scope() { activeStore = m_previous; }

QString CResourceStore::putImage(const QImage &image)
{
    const QString name = QStringLiteral("resources/") + GetJsonUtil()->nameFromImage(image) + QStringLiteral(".png");
    if (!m_entries.contains(name))
        m_entries.insert(name, encodePng(image, kPngCompression));
    return name;
}

QString CResourceStore::putBytes(const QByteArray &bytes) { return putBytes(bytes, QStringLiteral("bin")); }

QString CResourceStore::putBytes(const QByteArray &bytes, const QString &extension)
{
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
    if (!image.isNull())
        m_cache.insert(ref, image);
    return image;
}

QImage CResourceStore::getImage(const QString &ref, QImage::Format keep)
{
    if (m_kept.contains(ref))
        return m_kept.value(ref);
    QImage image = m_cache.contains(ref) ? m_cache.value(ref) : decode(ref);
    if (image.isNull())
        return image;
    if (image.format() != keep)
        image = std::move(image).convertToFormat(keep);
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
    if (!QImageEx::sizeAllowed(reader.size())) {
        qWarning() << "native: picture refused" << ref << reader.size();
        m_failed = true;
        return QImage();
    }
    const QImage image = reader.read();
    if (image.isNull())
        m_failed = true;
    return image;
}
