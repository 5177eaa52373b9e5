#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QString>

// Writes an image command block: effect code, command key, action, then the parameters
// in the order the command gives them. Qt's default stream form (big-endian, 8-byte
// doubles); a missing action is written as an empty string, never as a null one.
class CImageCommandBlock {
public:
    CImageCommandBlock(int code, const QString& key, const QString& action);
    CImageCommandBlock(const CImageCommandBlock&) = delete;
    CImageCommandBlock& operator=(const CImageCommandBlock&) = delete;

    template <typename T> CImageCommandBlock& operator<<(const T& value)
    {
        m_stream << value;
        return *this;
    }

    const QByteArray& bytes() const { return m_bytes; }

    // A colour name packed as 0x00000000AABBGGRR; 0 when it does not parse.
    static qint64 packColorAbgr(const QString& name);
    // A colour name as 0xAARRGGBB (a 32-bit signed value); 0 when it does not parse.
    static qint32 packColorArgb(const QString& name);

private:
    QByteArray m_bytes;
    QDataStream m_stream;
};
