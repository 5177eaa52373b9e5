#pragma once

#include "CJsonUtil.h"

#include <QHash>
#include <QImage>
#include <QMap>

#include <functional>

class KArchiveDirectory;

// Pictures and byte blocks of a native container, named by content. While a container
// is written or read, the active store on this thread receives the objects' pictures.
class CResourceStore : public CJsonUtil::ResourceStore
{
public:
    static constexpr qint64 kMaxEntryBytes = qint64(1) << 30;
    static constexpr qint64 kMaxTotalBytes = qint64(8) << 30;
    // Speed over size: the container stores pictures without a second deflate.
    static constexpr int kPngCompression = 34;

    // For writing.
    CResourceStore();
    // For reading from an open container; `inflated` counts every byte read from it.
    // With the container's path, pictures can be decoded ahead on several threads.
    CResourceStore(const KArchiveDirectory *root, qint64 *inflated, const QString &path = QString());

    QString putImage(const QImage &image) override;
    QString putBytes(const QByteArray &bytes) override;
    QString putBytes(const QByteArray &bytes, const QString &extension);
    QByteArray getBytes(const QString &ref) override;
    QImage getImage(const QString &ref) override;
    // The picture in `keep` format, converted in place and kept in that form, so that a
    // layer exists once while the container loads: not decoded beside its converted copy.
    QImage getImage(const QString &ref, QImage::Format keep);

    // Decodes the pictures that `json` names ahead of the objects that use them, on the
    // thread pool, each thread reading its picture straight from the container's file
    // (pictures are stored there without a second deflate). What cannot be done so is
    // left to the objects. Colour pictures are kept as `keep`, the form their objects use.
    void prefetchPictures(const QJsonObject &json, QImage::Format keep);

    // Written entries other than pictures, by name.
    const QMap<QString, QByteArray> &entries() const { return m_entries; }
    // Encodes the pictures put here, several at a time on the thread pool, and hands each
    // to `write` in name order as soon as its turn comes; stops at the first false.
    bool writePictures(const std::function<bool(const QString &name, const QByteArray &png)> &write) const;
    // A read went past a limit or met a damaged entry.
    bool failed() const { return m_failed; }

    static CResourceStore *active();

    class Scope
    {
    public:
        explicit Scope(CResourceStore *store);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        CResourceStore *m_previous;
    };

    // Reads one entry completely within `limit` bytes, adding to *inflated; false past
    // the limit, past the total, or when the entry is missing.
    static bool readEntry(const KArchiveDirectory *root, const QString &name, qint64 limit, qint64 *inflated,
                          QByteArray &out);

private:
    const KArchiveDirectory *m_root = nullptr;
    QString m_path;
    qint64 *m_inflated = nullptr;
    QMap<QString, QByteArray> m_entries;
    // Pictures to write, shared with their objects until they are encoded.
    QMap<QString, QImage> m_pictures;
    QImage decode(const QString &ref);

    QHash<QString, QImage> m_cache;
    QHash<QString, QImage> m_kept;
    bool m_failed = false;
};
