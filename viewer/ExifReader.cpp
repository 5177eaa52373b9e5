/*
 * Reads the header segments of a JPEG to estimate its compression quality and decode its EXIF
 * record, then turns the stored codes into translated text. readFile opens a file for parseJpeg,
 * which steps from marker to marker and passes a copy of a wanted segment to estimateJpegQuality
 * or parseExif. parseExif checks the TIFF header and reads the main, Exif and GPS directories into
 * m_info. The text methods and applyOrientation work from m_info, so they describe the last record
 * parsed. Segment buffers start at the two length bytes, and positions inside them count from
 * there.
 */
#include "ExifReader.h"

#include "ExifOrientation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QImage>

#include <cstring>

namespace {
// The TIFF header follows two length bytes and the six-byte Exif signature. Offsets stored in the
// record count from that header, so adding 8 turns them into buffer positions.
constexpr quint32 kTiffBase = 8;
constexpr quint32 kEntrySize = 12;
constexpr quint32 kIfdOverhead = 6;
constexpr int kMarkerSearchLimit = 11;
constexpr int kTableEntries = 64;

// Reference quantisation tables of the JPEG standard (luminance, chrominance),
// in the zig-zag order in which DQT segments store them.
constexpr int kLuminance[kTableEntries] = {
    16, 11, 12, 14, 12, 10, 16, 14, 13, 14, 18, 17, 16, 19, 24, 40,
    26, 24, 22, 22, 24, 49, 35, 37, 29, 40, 58, 51, 61, 60, 57, 51,
    56, 55, 64, 72, 92, 78, 64, 68, 87, 69, 55, 56, 80, 109, 81, 87,
    95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};
constexpr int kChrominance[kTableEntries] = {
    17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// True when [start, start + size) lies inside a buffer of the given length.
bool inside(quint64 start, quint64 size, quint32 length) { return start + size <= length; }

// Does no bounds check, so the caller must have shown that two bytes are readable at p.
quint16 read16(const uchar *p, bool littleEndian)
{
    return littleEndian ? quint16(p[0] | (p[1] << 8)) : quint16((p[0] << 8) | p[1]);
}

quint32 read32(const uchar *p, bool littleEndian)
{
    // Each byte is widened before shifting, because 0x80 or more moved up 24 bits would not fit
    // the int it is otherwise promoted to.
    return littleEndian ? quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24)
                        : (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// Numerator over denominator of the rational at position, or false outside the segment.
bool readRational(const uchar *segment, quint64 position, bool littleEndian, quint32 length, double *value)
{
    if (!inside(position, 8, length))
        return false;
    const quint32 numerator = read32(segment + position, littleEndian);
    // An integer denominator passes the comparison below just when it is zero, which then gives
    // 0.0 and still counts as a successful read.
    const quint32 denominator = read32(segment + position + 4, littleEndian);
    *value = denominator < 1e-20 ? 0.0 : double(numerator) / double(denominator);
    return true;
}

// Takes the full size when no zero byte is found, since the count in the file need not cover a
// terminator.
QByteArray untilZero(const char *data, int size)
{
    const void *zero = std::memchr(data, 0, size_t(size));
    return QByteArray(data, zero ? int(static_cast<const char *>(zero) - data) : size);
}

QString word(const char *text) { return QCoreApplication::translate("QObject", text); }

// Uses the stored degrees, minutes and seconds, not decimalDegrees, so the hemisphere shows in
// name and not as a sign. Zero seconds are dropped: 48, 51.5 and 0 give "48d 51.5m" after the
// name.
QString coordinateText(const ExifInfo::Coordinate &c, const QString &name)
{
    if (c.seconds != 0)
        return word("%1 %2d %3m %4s")
            .arg(name)
            .arg(c.degrees, 0, 'g', -1)
            .arg(c.minutes, 0, 'g', -1)
            .arg(c.seconds, 0, 'g', -1);
    return word("%1 %2d %3m").arg(name).arg(c.degrees, 0, 'g', -1).arg(c.minutes, 0, 'g', -1);
}
} // namespace

ExifReader::ExifReader()
    : m_info(std::make_unique<ExifInfo>())
{
}

ExifReader::~ExifReader() = default;

bool ExifReader::isJpegFormat(const QString &format)
{
    const QString f = format.toLower();
    return f == QLatin1String("jpg") || f == QLatin1String("jpeg");
}

bool ExifReader::readFile(const QString &path)
{
    // A repeated path is answered from the flags without opening the file, so a change on disk
    // goes unnoticed until another path has been read in between.
    if (path == m_path)
        return m_flags != 0;
    m_path = path;
    m_flags = 0;
    m_quality = -1;
    m_info->reset();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (!parseJpeg(&file))
        return false;
    m_flags |= MarkersWalked;
    return true;
}

// Needs a seekable device and does not clear earlier results; readFile does that. A quality or
// parsed record already held is kept and not read again.
bool ExifReader::parseJpeg(QIODevice *device)
{
    char soi[2];
    if (!device->seek(0) || device->read(soi, 2) != 2 || uchar(soi[0]) != 0xFF || uchar(soi[1]) != 0xD8)
        return false;
    if (!device->seek(2))
        return false;
    const qint64 size = device->size();
    for (;;) {
        uchar marker = 0;
        uchar previous = 0;
        // Finds the first byte other than 0xFF that follows a 0xFF. Repeated 0xFF fill bytes are
        // passed over, so FF FF E1 gives 0xE1.
        for (int misses = 0;; ++misses) {
            if (misses >= kMarkerSearchLimit)
                return false;
            char c;
            if (!device->getChar(&c))
                return false;
            if (previous == 0xFF && uchar(c) != 0xFF) {
                marker = uchar(c);
                break;
            }
            previous = uchar(c);
        }
        char lengthBytes[2];
        if (device->read(lengthBytes, 2) != 2)
            return false;
        // The length is big-endian and counts its own two bytes: 00 43 means 67, so 65 bytes of
        // payload follow.
        const quint32 length = (quint32(uchar(lengthBytes[0])) << 8) | uchar(lengthBytes[1]);
        const qint64 payloadStart = device->pos();
        // The test for a length below 2 must come first, because length - 2 would wrap around in
        // unsigned arithmetic.
        if (length < 2 || payloadStart + qint64(length - 2) > size)
            return false;
        // 0xDA starts the scan, whose header is followed by compressed data, so the walk over
        // header segments ends here.
        if (marker == 0xD9 || marker == 0xDA)
            return true;
        // A table segment without an estimate leaves -1, so the next one is tried; after the first
        // estimate the rest are skipped.
        const bool wantTable = marker == 0xDB && m_quality == -1;
        // Other data, such as XMP, uses the same APP1 marker, so segments are tried until one sets
        // ExifParsed.
        const bool wantExif = marker == 0xE1 && !(m_flags & ExifParsed);
        if (wantTable || wantExif) {
            QByteArray buffer(int(length), '\0');
            // The length bytes are put back in front so that the parsers find the positions that
            // kTiffBase assumes.
            buffer[0] = lengthBytes[0];
            buffer[1] = lengthBytes[1];
            if (device->read(buffer.data() + 2, length - 2) != qint64(length - 2))
                return false;
            const auto *data = reinterpret_cast<const uchar *>(buffer.constData());
            if (wantTable) {
                m_quality = estimateJpegQuality(data, length);
            } else {
                // A damaged record ends the search too, which keeps the fields read from it;
                // parsing a further APP1 segment would reset m_info.
                const int result = parseExif(data, length);
                if (result == ParseOk || result == DamagedSegment)
                    m_flags |= ExifParsed;
            }
        }
        if (!device->seek(payloadStart + length - 2))
            return false;
    }
}

// Decodes one APP1 segment that begins with its length bytes. The record is reset first, so even a
// failing call discards earlier values. Damage found after the main directory leaves the fields
// read so far in m_info.
int ExifReader::parseExif(const uchar *segment, quint32 length)
{
    m_info->reset();
    if (!segment || length == 0)
        return NoExifSegment;
    if (length < 2)
        return DamagedSegment;
    // JPEG lengths are big-endian whatever order the EXIF data uses. The minimum of 16 covers
    // length (2), signature (6) and TIFF header (8), so the fixed reads below stay in the buffer.
    const quint32 declared = read16(segment, false);
    if (declared > length || declared < 16)
        return DamagedSegment;
    if (std::memcmp(segment + 2, "Exif\0\0", 6) != 0)
        return NoExifSegment;
    bool littleEndian;
    if (segment[8] == 'I' && segment[9] == 'I')
        littleEndian = true;
    else if (segment[8] == 'M' && segment[9] == 'M')
        littleEndian = false;
    else
        return UnknownByteOrder;
    if (read16(segment + 10, littleEndian) != 42)
        return DamagedSegment;

    quint32 exifPointer = 0;
    quint32 gpsPointer = 0;
    // The sum is kept in 64 bits because a large stored offset plus 8 could wrap in 32. A stored
    // offset of 8 gives position 16, directly after the header.
    const quint64 ifd0 = quint64(kTiffBase) + read32(segment + 12, littleEndian);
    if (ifd0 >= length || !inside(ifd0, 2, length))
        return DamagedSegment;
    if (!readIfd(segment, quint32(ifd0), littleEndian, length, &exifPointer, &gpsPointer))
        return DamagedSegment;

    // An Exif pointer outside the segment is passed over and the GPS data still gets its turn,
    // while a directory that starts inside but overruns counts as damage. The null arguments make
    // the nested call ignore further pointer tags, so directories cannot lead round in a loop.
    if (exifPointer && inside(exifPointer, 4, length)) {
        if (!readIfd(segment, exifPointer, littleEndian, length, nullptr, nullptr))
            return DamagedSegment;
    }
    if (gpsPointer) {
        if (!inside(gpsPointer, 4, length))
            return ParseOk;
        // readGps does not check its entries against the segment, so the full table is measured
        // here first.
        const quint32 count = read16(segment + gpsPointer, littleEndian);
        if (!inside(quint64(gpsPointer) + kIfdOverhead, quint64(count) * kEntrySize, length))
            return DamagedSegment;
        readGps(segment, gpsPointer, littleEndian, length);
    }
    return ParseOk;
}

// Stores the known tags of one directory and reports further directories through the pointer
// arguments, which may be null. At least two bytes must be readable at position.
bool ExifReader::readIfd(const uchar *segment, quint32 position, bool littleEndian, quint32 length,
                         quint32 *exifPointer, quint32 *gpsPointer)
{
    const quint32 count = read16(segment + position, littleEndian);
    // The entries must fit along with the 2-byte count and the 4-byte link behind them: three
    // entries at position 16 need 16 + 6 + 36 = 58 bytes.
    if (!inside(quint64(position) + kIfdOverhead, quint64(count) * kEntrySize, length))
        return false;
    ExifInfo &info = *m_info;
    for (quint32 i = 0; i < count; ++i) {
        const IfdEntry e = parseIfdEntry(segment, position + 2 + i * kEntrySize, littleEndian, kTiffBase, length);
        const bool ascii = e.format == 2;
        const bool shortValue = e.format == 3;
        const bool rational = e.format == 5;
        // A pointer past 32 bits counts as absent.
        const quint64 pointer = quint64(e.offset) + kTiffBase;
        // Zero is free to mean absent, because the added base turns even a stored offset of 0 into
        // 8.
        const quint32 asPosition = pointer > 0xFFFFFFFFull ? 0 : quint32(pointer);
        // Apart from the two pointer tags, a value in an unexpected format is ignored and the
        // field stays as it was. If a tag repeats in its expected format, the later entry wins.
        switch (e.tag) {
        case 271: if (ascii) info.Make = e.text; break;
        case 272: if (ascii) info.Model = e.text; break;
        case 274: if (shortValue) info.Orientation = int(e.number); break;
        case 305: if (ascii) info.Software = e.text; break;
        case 34665: if (exifPointer) *exifPointer = asPosition; break;
        case 34853: if (gpsPointer) *gpsPointer = asPosition; break;
        case 33434: if (rational) info.ExposureTime = e.real; break;
        case 33437: if (rational) info.FNumber = e.real; break;
        case 34850: if (shortValue) info.ExposureProgram = int(e.number); break;
        case 34855: if (shortValue) info.ISOSpeedRatings = int(e.number); break;
        case 36867: if (ascii) info.DateTimeOriginal = e.text; break;
        case 37380: if (rational) info.ExposureBiasValue = e.real; break;
        case 37382: if (rational) info.SubjectDistance = e.real; break;
        case 37383: if (shortValue) info.MeteringMode = int(e.number); break;
        case 37384: if (shortValue) info.LightSource = int(e.number); break;
        case 37385: if (shortValue) info.Flash = int(e.number); break;
        case 37386: if (rational) info.FocalLength = e.real; break;
        case 41987: if (shortValue) info.WhiteBalance = int(e.number); break;
        default: break;
        }
    }
    return true;
}

// Decodes entries straight from their bytes, because a coordinate holds three rationals and
// parseIfdEntry reads just one.
void ExifReader::readGps(const uchar *segment, quint32 position, bool littleEndian, quint32 length)
{
    ExifInfo &info = *m_info;
    const quint32 count = read16(segment + position, littleEndian);
    for (quint32 i = 0; i < count; ++i) {
        const uchar *entry = segment + position + 2 + i * kEntrySize;
        const quint16 tag = read16(entry, littleEndian);
        const quint16 format = read16(entry + 2, littleEndian);
        const quint32 components = read32(entry + 4, littleEndian);
        // A reference sits in the value field itself, and its first byte is the same in either
        // byte order: a letter such as 'S', or a number for altitude.
        const char ref = char(entry[8]);
        const quint64 at = quint64(kTiffBase) + read32(entry + 8, littleEndian);
        // Applies the sign here if the reference entry came first. 33, 51 and 36 with 'S' give 33
        // + 0.85 + 0.01, stored as -33.86.
        auto readCoordinate = [&](ExifInfo::Coordinate &c, char negativeRef) {
            if (format != 5 || components != 3)
                return;
            double d = 0, m = 0, s = 0;
            if (readRational(segment, at, littleEndian, length, &d))
                c.degrees = d;
            if (readRational(segment, at + 8, littleEndian, length, &m))
                c.minutes = m;
            if (readRational(segment, at + 16, littleEndian, length, &s))
                c.seconds = s;
            c.decimalDegrees = c.degrees + c.minutes / 60.0 + c.seconds / 3600.0;
            if (c.ref == negativeRef)
                c.decimalDegrees = -c.decimalDegrees;
        };
        switch (tag) {
        case 1:
            info.GPSLatitude.ref = ref;
            // Covers the opposite order, where the coordinate was read before its reference.
            // Taking qAbs first keeps a repeated entry from flipping the sign back.
            if (ref == 'S')
                info.GPSLatitude.decimalDegrees = -qAbs(info.GPSLatitude.decimalDegrees);
            break;
        case 2: readCoordinate(info.GPSLatitude, 'S'); break;
        case 3:
            info.GPSLongitude.ref = ref;
            if (ref == 'W')
                info.GPSLongitude.decimalDegrees = -qAbs(info.GPSLongitude.decimalDegrees);
            break;
        case 4: readCoordinate(info.GPSLongitude, 'W'); break;
        case 5:
            info.GPSAltitudeRef = ref;
            if (ref == 1)
                info.GPSAltitude = -qAbs(info.GPSAltitude);
            break;
        case 6:
            if (format == 5) {
                double altitude = 0;
                if (readRational(segment, at, littleEndian, length, &altitude))
                    info.GPSAltitude = info.GPSAltitudeRef == 1 ? -altitude : altitude;
            }
            break;
        default: break;
        }
    }
}

// Decodes one 12-byte entry. An entry that does not fit, or whose format is not handled, comes
// back with tag 255, which readIfd has no case for and so ignores.
ExifReader::IfdEntry ExifReader::parseIfdEntry(const uchar *segment, quint32 position, bool littleEndian,
                                               quint32 base, quint32 length) const
{
    IfdEntry e;
    if (!inside(position, kEntrySize, length)) {
        e.tag = 255;
        return e;
    }
    const uchar *p = segment + position;
    e.tag = read16(p, littleEndian);
    e.format = read16(p + 2, littleEndian);
    e.count = read32(p + 4, littleEndian);
    e.offset = read32(p + 8, littleEndian);
    const quint64 at = quint64(base) + e.offset;
    switch (e.format) {
    case 1:
        e.number = p[8];
        break;
    case 2:
        // Text of up to four bytes is stored in the entry itself, longer text at the offset; an
        // offset leading outside the segment leaves the text empty.
        if (e.count <= 4)
            e.text = untilZero(reinterpret_cast<const char *>(p + 8), int(e.count));
        else if (inside(at, e.count, length))
            e.text = untilZero(reinterpret_cast<const char *>(segment + at), int(e.count));
        break;
    case 3:
        // Read from the first two bytes and not taken from offset: in big-endian order 00 06 00 00
        // is 6 here but 393216 as a 32-bit number.
        e.number = read16(p + 8, littleEndian);
        break;
    case 4:
        e.number = e.offset;
        break;
    case 5:
        readRational(segment, at, littleEndian, length, &e.real);
        break;
    case 7:
    case 9:
    case 10:
        break;
    default:
        e.tag = 255;
        break;
    }
    return e;
}

// Compares the tables of one DQT segment with the reference tables and undoes the scaling libjpeg
// applies to them. The result comes from table id 0 and is -1 without a complete table of that id.
int ExifReader::estimateJpegQuality(const uchar *segment, quint32 length)
{
    int result = -1;
    double sum = 0;
    bool allOnes = true;
    const int *reference = nullptr;
    quint32 i = 2;
    while (i < length) {
        const int id = segment[i] & 0x0F;
        const bool wide = (segment[i] >> 4) != 0;
        ++i;
        // Other ids use the reference chosen last; before there is one, a table is stepped over
        // without being counted.
        if (id == 0)
            reference = kLuminance;
        else if (id == 1)
            reference = kChrominance;
        const quint32 entrySize = wide ? 2 : 1;
        // A table cut off by its segment gives no estimate of its own.
        if (!inside(i, quint64(kTableEntries) * entrySize, length))
            break;
        for (int k = 0; k < kTableEntries; ++k, i += entrySize) {
            const int e = wide ? (segment[i] << 8) | segment[i + 1] : segment[i];
            if (!reference)
                continue;
            sum += e * 100.0 / reference[k];
            if (e != 1)
                allOnes = false;
        }
        if (!reference)
            continue;
        sum /= kTableEntries;
        // libjpeg scales by 200 - 2q percent from quality 50 up and by 5000 / q below, and the
        // last two branches invert that: a mean of 50 gives 75 and a mean of 200 gives 25. A table
        // of ones needs its own case, because entries cannot shrink below 1 and the formula would
        // land slightly under 100.
        double quality;
        if (allOnes)
            quality = 100;
        else if (sum <= 100)
            quality = (200 - sum) / 2;
        else
            quality = 5000 / sum;
        if (id == 0)
            result = int(quality + 0.5);
    }
    return result;
}

// The stored orientation is not cleared, so a second call on the same image applies the transform
// again.
void ExifReader::applyOrientation(QImage &image) const
{
    image = orientedImage(image, exifOrientationTransform(m_info->Orientation));
}

QString ExifReader::orientationText() const
{
    static const char *const texts[] = {QT_TRANSLATE_NOOP("QObject", "normal"),
                                        QT_TRANSLATE_NOOP("QObject", "flip horizontal"),
                                        QT_TRANSLATE_NOOP("QObject", "rotate 180"),
                                        QT_TRANSLATE_NOOP("QObject", "flip vertical"),
                                        QT_TRANSLATE_NOOP("QObject", "transpose"),
                                        QT_TRANSLATE_NOOP("QObject", "rotate 90 CW"),
                                        QT_TRANSLATE_NOOP("QObject", "transverse"),
                                        QT_TRANSLATE_NOOP("QObject", "rotate 270 CW")};
    const int v = m_info->Orientation;
    return v >= 1 && v <= 8 ? word(texts[v - 1]) : QString();
}

QString ExifReader::flashText() const
{
    const int v = m_info->Flash;
    // Bit 0 tells whether the flash fired, and the full value picks the suffix: 24 gives "no
    // flash, auto", 25 gives "flash fired, auto". An unlisted value keeps just the first part.
    QString text = (v & 1) ? word("flash fired") : word("no flash");
    const char *suffix = nullptr;
    switch (v) {
    case 5: suffix = QT_TRANSLATE_NOOP("QObject", ", strobe light not detected"); break;
    case 7: suffix = QT_TRANSLATE_NOOP("QObject", ", strobe light detected"); break;
    case 9:
    case 16: suffix = QT_TRANSLATE_NOOP("QObject", ", compulsory"); break;
    case 13: suffix = QT_TRANSLATE_NOOP("QObject", ", compulsory, return light not detected"); break;
    case 15: suffix = QT_TRANSLATE_NOOP("QObject", ", compulsory, return light detected"); break;
    case 24:
    case 25: suffix = QT_TRANSLATE_NOOP("QObject", ", auto"); break;
    case 29: suffix = QT_TRANSLATE_NOOP("QObject", ", auto, return light not detected"); break;
    case 31: suffix = QT_TRANSLATE_NOOP("QObject", ", auto, return light detected"); break;
    case 65: suffix = QT_TRANSLATE_NOOP("QObject", ", red-eye reduction mode"); break;
    case 69: suffix = QT_TRANSLATE_NOOP("QObject", ", red-eye reduction mode, return light not detected"); break;
    case 71: suffix = QT_TRANSLATE_NOOP("QObject", ", red-eye reduction mode, return light detected"); break;
    case 73: suffix = QT_TRANSLATE_NOOP("QObject", ", compulsory, red-eye reduction mode"); break;
    case 77: suffix = QT_TRANSLATE_NOOP("QObject", ", compulsory, red-eye reduction mode, return light not detected"); break;
    case 79: suffix = QT_TRANSLATE_NOOP("QObject", ", compulsory, red-eye reduction mode, return light detected"); break;
    case 89: suffix = QT_TRANSLATE_NOOP("QObject", ", auto, red-eye reduction mode"); break;
    case 93: suffix = QT_TRANSLATE_NOOP("QObject", ", auto, red-eye reduction mode, return light not detected"); break;
    case 95: suffix = QT_TRANSLATE_NOOP("QObject", ", auto, red-eye reduction mode, return light detected"); break;
    default: break;
    }
    if (suffix)
        text += word(suffix);
    return text;
}

QString ExifReader::lightSourceText() const
{
    switch (m_info->LightSource) {
    case 1: return word("daylight");
    case 2: return word("fluorescent");
    // The trailing space belongs to the translation key.
    case 3: return word("tungsten (incandescent light) ");
    case 4: return word("flash");
    case 9: return word("fine weather");
    case 10: return word("cloudy weather");
    case 11: return word("shade");
    case 12: return word("daylight fluorescent (D 5700 \u2013 7100K)");
    case 13: return word("day white fluorescent (N 4600 \u2013 5400K)");
    case 14: return word("cool white fluorescent (W 3900 \u2013 4500K)");
    case 15: return word("white fluorescent (WW 3200 \u2013 3700K)");
    case 17: return word("standard light A");
    case 18: return word("standard light B");
    case 19: return word("standard light C");
    case 20: return word("D55");
    case 21: return word("D65");
    case 22: return word("D75");
    case 23: return word("D50");
    case 24: return word("ISO studio tungsten");
    case 255: return word("other");
    default: return QString();
    }
}

QString ExifReader::meteringModeText() const
{
    switch (m_info->MeteringMode) {
    case 1: return word("average");
    case 2: return word("center weighted average");
    case 3: return word("spot");
    case 4: return word("multi-spot");
    case 5: return word("pattern");
    case 6: return word("partial");
    case 255: return word("other");
    default: return QString();
    }
}

QString ExifReader::exposureProgramText() const
{
    switch (m_info->ExposureProgram) {
    case 1: return word("manual");
    case 2: return word("normal program");
    case 3: return word("aperture priority");
    case 4: return word("shutter priority");
    case 5: return word("creative program (biased toward depth of field)");
    case 6: return word("action program (biased toward fast shutter speed)");
    case 7: return word("portrait mode");
    case 8: return word("landscape mode");
    default: return QString();
    }
}

QString ExifReader::whiteBalanceText() const
{
    // Zero is a real setting here, unlike in the metering and exposure program tables.
    switch (m_info->WhiteBalance) {
    case 0: return word("auto");
    case 1: return word("manual");
    default: return QString();
    }
}

QString ExifReader::latitudeText() const
{
    const ExifInfo::Coordinate &c = m_info->GPSLatitude;
    if (c.ref == 'N')
        return coordinateText(c, word("North latitude"));
    if (c.ref == 'S')
        return coordinateText(c, word("South latitude"));
    return QString();
}

QString ExifReader::longitudeText() const
{
    const ExifInfo::Coordinate &c = m_info->GPSLongitude;
    if (c.ref == 'E')
        return coordinateText(c, word("East longitude"));
    if (c.ref == 'W')
        return coordinateText(c, word("West longitude"));
    return QString();
}

QString ExifReader::altitudeText() const
{
    // The sign was applied in readGps, so 12.5 with reference 1 prints as "-12.5 m".
    if (m_info->GPSAltitudeRef != 0 && m_info->GPSAltitudeRef != 1)
        return QString();
    return word("%1 m").arg(m_info->GPSAltitude, 0, 'g', -1);
}

QString ExifReader::dateTimeOriginalText() const
{
    const QString text = QString::fromUtf8(m_info->DateTimeOriginal).trimmed();
    // EXIF puts colons in the date part as well. Text that forms no real date, such as one with
    // month 00, is returned trimmed but otherwise unchanged.
    const QDateTime when = QDateTime::fromString(text, QStringLiteral("yyyy:MM:dd hh:mm:ss"));
    if (!when.isValid())
        return text;
    return when.toString(word("yyyy-MM-dd, hh:mm:ss"));
}
