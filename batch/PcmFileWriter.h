#pragma once

#include <QFile>
#include <QString>

#include <atomic>

// A headerless PCM file. With convert set, every 32-bit float sample is written as a
// 16-bit signed little-endian sample (clamped); otherwise the bytes go out unchanged.
class PcmFileWriter
{
public:
    PcmFileWriter(int frameSize, bool convert);

    // Truncates an existing file; false when it cannot be opened.
    bool open(const QString &path);
    // Stops further writes and closes the file.
    void close();
    bool isOpen() const { return m_open.load(); }
    int frameSize() const { return m_frameSize; }
    bool converts() const { return m_convert; }

    // Writes frames whole frames of data; false when the file refused them.
    bool write(const char *data, int frames);

    // floor(sample * 32767), clamped to the 16-bit range.
    static qint16 toSample16(float sample);

private:
    const int m_frameSize;
    const bool m_convert;
    QFile m_file;
    std::atomic<bool> m_open{false};
};
