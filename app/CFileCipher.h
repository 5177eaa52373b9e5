#pragma once

#include <QByteArray>
#include <QtGlobal>

// The symmetric cipher of the small enciphered files: a version byte, a flags byte,
// then a chained XOR body holding a random byte, an integrity field and the payload.
class CFileCipher
{
public:
    enum CompressionMode { CompressionAuto = 0, CompressionAlways = 1, CompressionNever = 2 };
    enum IntegrityMode { ProtectionNone = 0, ProtectionChecksum = 1, ProtectionHash = 2 };
    enum Error { ErrorNoError = 0, ErrorNoKeySet = 1, ErrorUnknownVersion = 2, ErrorIntegrityFailed = 3, ErrorTooLarge = 4 };
    enum Flag : char { FlagCompressed = 0x01, FlagChecksum = 0x02, FlagHash = 0x04 };

    // The enciphered files are small: a payload claiming more is refused before inflating.
    static constexpr int kMaxPlainBytes = 64 << 20;

    CFileCipher() = default;
    explicit CFileCipher(quint64 key) { setKey(key); }

    void setKey(quint64 key);
    void setCompressionMode(int mode) { m_compressionMode = mode; }
    void setIntegrityMode(int mode) { m_integrityMode = mode; }
    int lastError() const { return m_lastError; }

    // Empty when no key is set.
    QByteArray encrypt(const QByteArray &plain);
    // Empty on any failure.
    QByteArray decrypt(const QByteArray &cipher);

private:
    quint64 m_key = 0;
    QByteArray m_keyBytes;
    int m_compressionMode = CompressionAuto;
    int m_integrityMode = ProtectionChecksum;
    int m_lastError = ErrorNoError;
};
