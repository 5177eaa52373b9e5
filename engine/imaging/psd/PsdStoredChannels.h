#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QRect>
#include <QString>
#include <QVector>

// Where a picture's channels lie in the file it was read from, packed as stored, so that a
// writer can give them back byte for byte (ink and deep samples exactly) without decoding.
// Only the bytes are trusted, and only while the file is still the one read: same identity,
// size and modification time, and each channel's bytes with the digest taken at the read (a
// checksum would pass bytes changed to keep it, and a time stamp can be set back).
class PsdStoredChannels
{
public:
    // The file as it was read.
    struct Source {
        QString path;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        quint64 inode = 0;
        quint64 device = 0;
        bool wide = false;
        int depth = 0;
        int mode = -1;
    };
    // One channel: its compression word and packed bytes, `length` of them at `offset`.
    struct Channel {
        qint16 id = 0;
        qint64 offset = 0;
        qint64 length = 0;
        QByteArray sum;
    };

    PsdStoredChannels() = default;
    PsdStoredChannels(const Source &source, const QRect &rect, const QVector<Channel> &channels);

    bool isNull() const { return m_channels.isEmpty(); }
    const Source &source() const { return m_source; }
    // The picture's place on the page (the whole page for the flattened picture).
    QRect rect() const { return m_rect; }
    // The same bytes at another place: a moved picture's samples are still the ones stored.
    void moveTo(const QPoint &topLeft) { m_rect.moveTopLeft(topLeft); }
    bool has(qint16 id) const;
    // The channels' ids in the order the file stores them.
    QVector<qint16> ids() const;
    // The flattened picture is one run of bytes (all its channels, compression word first);
    // its channel count and whether the first extra one is transparency.
    int planes() const { return m_planes; }
    bool transparency() const { return m_transparency; }
    void setPlanes(int planes, bool transparency);

    // The file open at `fd` (named `path`), for its identity.
    static Source sourceOf(const QString &path, int fd);
    // The digest kept for a channel's bytes (SHA-256): no one can make other bytes that give it.
    static QByteArray sum(const uchar *bytes, qint64 length);
    // Whether the file at the source's path is still the one read.
    bool sourceUnchanged() const;
    // The channel's bytes read again, as stored; empty when they cannot be read or are not
    // the bytes read before.
    QByteArray read(qint16 id) const;

private:
    Source m_source;
    QRect m_rect;
    QVector<Channel> m_channels;
    int m_planes = 0;
    bool m_transparency = false;
};

Q_DECLARE_METATYPE(PsdStoredChannels)
