/*
 * Writes blocks of sound frames to a file, converting float samples first when asked, and flushes
 * after each block.
 */
#include "PcmFileWriter.h"

#include <QByteArray>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

PcmFileWriter::PcmFileWriter(int frameSize, bool convert)
    : m_frameSize(frameSize)
    , m_convert(convert)
{
}

bool PcmFileWriter::open(const QString &path)
{
    close();
    m_file.setFileName(path);
    m_open = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    return m_open;
}

void PcmFileWriter::close()
{
    m_open = false;
    if (m_file.isOpen())
        m_file.close();
}

qint16 PcmFileWriter::toSample16(float sample)
{
    // 0.5 gives 16383, while -0.5 gives -16384, as floor rounds down.
    const float scaled = std::floor(sample * 32767.0f);
    // The negated test also catches NaN, which fails every comparison and so becomes -32768
    // instead of reaching the cast.
    if (!(scaled >= float(std::numeric_limits<qint16>::min())))
        return std::numeric_limits<qint16>::min();
    if (scaled > float(std::numeric_limits<qint16>::max()))
        return std::numeric_limits<qint16>::max();
    return qint16(scaled);
}

bool PcmFileWriter::write(const char *data, int frames)
{
    if (!m_open || frames <= 0)
        return m_open;
    const qint64 bytes = qint64(frames) * m_frameSize;
    if (!m_convert)
        return m_file.write(data, bytes) == bytes && m_file.flush();
    // 100 stereo float frames are 800 bytes, so 200 samples and 400 bytes of output.
    const qint64 samples = bytes / qint64(sizeof(float));
    QByteArray out(int(samples * 2), Qt::Uninitialized);
    for (qint64 i = 0; i < samples; ++i) {
        float value;
        // Copied because data need not be aligned for float.
        std::memcpy(&value, data + i * sizeof(float), sizeof(float));
        qToLittleEndian<qint16>(toSample16(value), out.data() + i * 2);
    }
    return m_file.write(out) == out.size() && m_file.flush();
}
