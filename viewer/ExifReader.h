#pragma once

#include "ExifInfo.h"

#include <QString>

#include <memory>

class QIODevice;
class QImage;

// Walks the marker segments of a JPEG file: the quality estimate from the first
// quantisation table and the EXIF record of the APP1 segment. Every offset read from
// the file is checked against its segment before use.
class ExifReader
{
public:
    enum Result { ParseOk = 0, NoExifSegment = 1983, UnknownByteOrder = 1984, DamagedSegment = 1985 };
    enum Flag { MarkersWalked = 1, ExifParsed = 2 };

    struct IfdEntry
    {
        quint16 tag = 0;
        quint16 format = 0;
        quint32 count = 0;
        quint32 offset = 0;
        quint32 number = 0;
        double real = 0;
        QByteArray text;
    };

    ExifReader();
    ~ExifReader();

    bool readFile(const QString &path);
    bool parseJpeg(QIODevice *device);
    int parseExif(const uchar *segment, quint32 length);
    IfdEntry parseIfdEntry(const uchar *segment, quint32 position, bool littleEndian, quint32 base,
                           quint32 length) const;
    int estimateJpegQuality(const uchar *segment, quint32 length);
    void applyOrientation(QImage &image) const;
    static bool isJpegFormat(const QString &format);

    int flags() const { return m_flags; }
    int quality() const { return m_quality; }
    const ExifInfo &info() const { return *m_info; }

    QString orientationText() const;
    QString flashText() const;
    QString lightSourceText() const;
    QString meteringModeText() const;
    QString exposureProgramText() const;
    QString whiteBalanceText() const;
    QString latitudeText() const;
    QString longitudeText() const;
    QString altitudeText() const;
    QString dateTimeOriginalText() const;

private:
    bool readIfd(const uchar *segment, quint32 position, bool littleEndian, quint32 length,
                 quint32 *exifPointer, quint32 *gpsPointer);
    void readGps(const uchar *segment, quint32 position, bool littleEndian, quint32 length);

    QString m_path;
    int m_flags = 0;
    int m_quality = -1;
    std::unique_ptr<ExifInfo> m_info;
};
