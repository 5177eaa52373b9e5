/*
 * Enciphers by compressing, adding an integrity field and a random first byte, then chaining XOR
 * over the whole body; deciphering undoes these steps in reverse order. The flags byte, which
 * stays in the clear, records the choices made, so decrypt follows the data and not the modes set
 * on the object. A key has to be set before either call.
 */
#include "CFileCipher.h"

#include "BoundedInflate.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QRandomGenerator>

namespace {
constexpr char Version = 3;
constexpr int HashSize = 20;

} // namespace

void CFileCipher::setKey(quint64 key)
{
    m_key = key;
    m_keyBytes.resize(8);
    // Lowest byte first: the key 0x0102030405060708 gives 08 as byte 0 and 01 as byte 7.
    for (int i = 0; i < 8; ++i)
        m_keyBytes[i] = char((key >> (8 * i)) & 0xFF);
}

QByteArray CFileCipher::encrypt(const QByteArray &plain)
{
    if (m_keyBytes.isEmpty()) {
        qWarning() << "No key set.";
        m_lastError = ErrorNoKeySet;
        return QByteArray();
    }
    char flags = 0;
    QByteArray payload = plain;
    if (m_compressionMode == CompressionAlways || m_compressionMode == CompressionAuto) {
        const QByteArray compressed = qCompress(plain, 9);
        // In automatic mode compression is kept only if it makes the data smaller, so short input
        // usually goes in as it is.
        if (m_compressionMode == CompressionAlways || compressed.size() < plain.size()) {
            payload = compressed;
            flags |= FlagCompressed;
        }
    }
    QByteArray integrity;
    if (m_integrityMode == ProtectionChecksum) {
        // Taken over the payload after compression, which lets decrypt check it before inflating
        // anything.
        const quint16 sum = qChecksum(payload.constData(), uint(payload.size()));
        integrity.append(char(sum >> 8)).append(char(sum & 0xFF));
        flags |= FlagChecksum;
    } else if (m_integrityMode == ProtectionHash) {
        integrity = QCryptographicHash::hash(payload, QCryptographicHash::Sha1);
        flags |= FlagHash;
    }

    QByteArray body;
    body.reserve(1 + integrity.size() + payload.size());
    // Through the chaining this byte affects every later one, so equal input can give different
    // output.
    body.append(char(QRandomGenerator::global()->generate() & 0xFF));
    body.append(integrity).append(payload);
    char previous = 0;
    for (int i = 0; i < body.size(); ++i) {
        // Each byte is mixed with the key and the enciphered byte before it: 0x41 with key byte
        // 0x08 and previous 0x10 gives 0x59.
        body[i] = char(body.at(i) ^ m_keyBytes.at(i % 8) ^ previous);
        previous = body.at(i);
    }

    QByteArray result;
    result.reserve(2 + body.size());
    result.append(Version).append(flags).append(body);
    m_lastError = ErrorNoError;
    return result;
}

QByteArray CFileCipher::decrypt(const QByteArray &cipher)
{
    if (m_keyBytes.isEmpty()) {
        qWarning() << "No key set.";
        m_lastError = ErrorNoKeySet;
        return QByteArray();
    }
    if (cipher.size() < 3)
        return QByteArray();
    if (cipher.at(0) != Version) {
        qWarning() << "Invalid version or not a cyphertext.";
        m_lastError = ErrorUnknownVersion;
        return QByteArray();
    }
    const char flags = cipher.at(1);
    QByteArray body = cipher.mid(2);
    char previous = 0;
    for (int i = 0; i < body.size(); ++i) {
        const char c = body.at(i);
        body[i] = char(c ^ m_keyBytes.at(i % 8) ^ previous);
        // The chain runs over enciphered bytes, so the byte read before the overwrite is kept:
        // 0x59 with 0x08 and 0x10 gives back 0x41.
        previous = c;
    }
    // Drops the random byte, which has to be deciphered first because the next byte depends on its
    // place in the chain.
    body.remove(0, 1);

    if (flags & FlagChecksum) {
        if (body.size() < 2) {
            m_lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
        // High byte first, as encrypt wrote it; the quint8 casts prevent sign extension.
        const quint16 stored = quint16((quint8(body.at(0)) << 8) | quint8(body.at(1)));
        body.remove(0, 2);
        if (stored != qChecksum(body.constData(), uint(body.size()))) {
            m_lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
    } else if (flags & FlagHash) {
        if (body.size() < HashSize) {
            m_lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
        const QByteArray stored = body.left(HashSize);
        body.remove(0, HashSize);
        if (stored != QCryptographicHash::hash(body, QCryptographicHash::Sha1)) {
            m_lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
    }
    if (flags & FlagCompressed) {
        QByteArray plain;
        // The limit is 64 << 20, or 67108864 bytes.
        if (!uncompressBounded(body, kMaxPlainBytes, plain)) {
            m_lastError = ErrorTooLarge;
            return QByteArray();
        }
        body = plain;
    }
    m_lastError = ErrorNoError;
    return body;
}
