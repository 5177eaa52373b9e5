#pragma once

// The layered-file reader's insides, shared by its sources: CPePsdParser.cpp (opening,
// resources, the read's thread and the answers), CPePsdParserRecords.cpp (layer records and
// their blocks) and CPePsdParserPixels.cpp (channels into pictures).
#include "CPePsdParser.h"
#include "PsdFormat.h"

#include "ImageLimits.h"
#include "PsdAdjustmentCodec.h"
#include "PsdAdjustmentData.h"
#include "PsdChannelCodec.h"
#include "PsdCmyk.h"
#include "PsdDescriptor.h"
#include "PsdLayerEffects.h"
#include "PsdLayerEffectsCodec.h"
#include "PsdPackedRows.h"
#include "PsdPatternCodec.h"
#include "PsdStream.h"
#include "PsdTextCodec.h"
#include "PsdTextData.h"
#include "PsdVectorMask.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QMutex>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QHash>
#include <QSet>
#include <QtConcurrent>
#include <QtDebug>

#include <climits>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <numeric>
#include <thread>
#include <vector>


namespace {

using namespace PsdFormat;

constexpr int kHeaderSize = 26;
constexpr int kMaxChannels = 56;
constexpr int kMaxSidePsd = 30000;
constexpr int kMaxRecordChannels = 56;
// A block kept as read for the writer; larger ones (embedded files) are left behind.
constexpr qint64 kMaxKeptBlock = 64 * 1024 * 1024;
// Bounds, channel count, signature, blend key, four flag bytes and the extra length.
constexpr qint64 kMinRecordBytes = 34;
constexpr int kThumbnailHeader = 28;
constexpr int kGuideUnits = 32;
constexpr int kFlagProtected = 0x01;
// The layer's pixels do not make what it shows: its writer draws it from its settings.
constexpr int kFlagPixelsIrrelevant = 0x10;
constexpr qint16 kAlphaChannel = -1;
constexpr qint16 kUserMask = -2;
constexpr qint16 kRealUserMask = -3;
constexpr int kLastPercent = 99;
// Decoded bytes of layer planes held at once (one layer at least).
constexpr qint64 kDecodeBatchBytes = qint64(64) << 20;

inline int colourChannels(psd_color_mode mode)
{
    return mode == psd_color_mode_cmyk ? 4 : mode == psd_color_mode_rgb ? 3 : 1;
}

struct ChannelJob {
    int compression = 0;
    const uchar *data = nullptr;
    qint64 length = 0;
    // Packed rows whose counts lie elsewhere (the flattened picture's table).
    const uchar *counts = nullptr;
    PsdChannelCodec::Plane plane;
    QByteArray out;
    QString error;
    QString what;
    // Colour samples: float ones take the sRGB curve.
    bool colour = true;
    // Decoded bytes stay at the document's depth.
    bool keepDepth = false;
    // A layer mask: its failure drops the mask, not the read.
    int maskOf = 0;
};

} // namespace

struct CPePsdParser::Private {
    explicit Private(CPePsdParser *parser) : owner(parser) {}
    CPePsdParser *owner;
    QFile file;
    const uchar *map = nullptr;
    qint64 size = 0;
    QString path;
    PsdStoredChannels::Source source;
    // The file as it was opened: a change on disk while it is read (its time of change moves)
    // makes the sums of stored bytes untrustworthy, since bytes are summed after their decode.
    struct stat openedAs {};
    bool opened = false;

    PSDHeader header;
    double dpiX = kDefaultDpi;
    double dpiY = kDefaultDpi;
    QList<PSDGuideLineInfo> guides;
    QByteArray icc;
    // Every image resource whole, as stored.
    QByteArray storedResources;
    // The colour mode data of a file other than indexed (a deep file's toning settings).
    QByteArray colourModeData;
    // An indexed file's colour per index; empty for other modes.
    QVector<QRgb> palette;
    QByteArray thumbnail;
    bool thumbnailBgr = false;
    bool realMergedData = true;
    bool hasText = false;
    int globalAngle = kDefaultGlobalAngle;
    QStringList warnings;
    QVector<PE_Pattern> patterns;
    QStringList patternFiles;
    // Set while one record's blocks are read.
    bool hasMultiEffects = false;

    std::vector<std::unique_ptr<PSDLayerRecord>> records;
    PSDLayerMaskSection section;
    QList<PSDGroupInfo> groups;
    qint64 compositeOffset = -1;

    std::map<int, std::unique_ptr<QImageEx>> layerImages;
    QSet<int> missingPictures;
    std::map<int, std::unique_ptr<QImageEx>> maskImages;
    std::unique_ptr<QImageEx> composite;
    // A CMYK document's ink as stored (four interleaved bytes a pixel), by layer and for
    // the flattened picture's colour.
    std::map<int, QByteArray> layerInk;
    QByteArray compositeInk;
    QVector<QByteArray> compositeExtras;
    bool keepInk = false;
    // Sums of stored bytes as read (by their offset), for a writer that copies them.
    bool keepStored = false;
    std::map<qint64, QByteArray> storedSums;

    std::thread thread;
    std::atomic_bool cancel{false};
    std::atomic_bool ended{false};
    std::atomic_int percent{0};
    std::atomic_int jobsDone{0};
    int jobsTotal = 1;
    mutable QMutex errorLock;
    QString error;

    ~Private() { stop(); }
    void stop()
    {
        cancel = true;
        if (thread.joinable())
            thread.join();
    }
    void setError(const QString &text)
    {
        QMutexLocker lock(&errorLock);
        if (error.isEmpty())
            error = text;
    }
    QByteArray profile(const QByteArray &chosen) const { return chosen.isEmpty() ? icc : chosen; }
    bool wide() const { return header.psb; }
    int bytesPerSample() const { return qMax(1, header.depth / 8); }
    // The mapped bytes [offset, offset + length) are read: their pages leave memory (they
    // come back from the file should anything read them again).
    void releaseMapped(qint64 offset, qint64 length) const
    {
        static const qint64 page = sysconf(_SC_PAGESIZE);
        const qint64 from = (offset + page - 1) / page * page;
        const qint64 to = qMin(offset + length, size) / page * page;
        if (map && page > 0 && to > from)
            madvise(const_cast<uchar *>(map) + from, size_t(to - from), MADV_DONTNEED);
    }
    bool changedSinceOpened() const
    {
        struct stat now {};
        if (fstat(file.handle(), &now) != 0)
            return true;
        return now.st_size != openedAs.st_size || now.st_ino != openedAs.st_ino || now.st_dev != openedAs.st_dev
               || now.st_mtim.tv_sec != openedAs.st_mtim.tv_sec || now.st_mtim.tv_nsec != openedAs.st_mtim.tv_nsec
               || now.st_ctim.tv_sec != openedAs.st_ctim.tv_sec || now.st_ctim.tv_nsec != openedAs.st_ctim.tv_nsec;
    }
    // Done with bytes read: their sum kept where asked for, then their pages released.
    void doneWith(qint64 offset, qint64 length)
    {
        if (keepStored && map && offset >= 0 && length > 0 && length <= size - offset)
            storedSums[offset] = PsdStoredChannels::sum(map + offset, length);
        releaseMapped(offset, length);
    }
    PsdChannelCodec::Plane planeOf(int width, int height) const
    {
        PsdChannelCodec::Plane plane;
        plane.width = width;
        plane.height = height;
        plane.bytesPerSample = bytesPerSample();
        plane.oneBit = header.depth == 1;
        plane.wide = wide();
        return plane;
    }
    PSDLayerRecord *record(int layerId) const
    {
        return layerId >= 1 && layerId <= int(records.size()) ? records[size_t(layerId - 1)].get() : nullptr;
    }

    bool readHeader(PsdStream &s, int &code);
    // An indexed file's colour table, `length` bytes of colour mode data; false when damaged.
    bool readPalette(PsdStream &s, qint64 length);
    void readResources(PsdStream &s);
    void readLayerSection(PsdStream &s);
    void readLayerInfo(PsdStream &s, qint64 end);
    bool readRecord(PsdStream &s, PSDLayerRecord &r, int index);
    // Keeps the block at `at` of `length` bytes as read; the stream stays where it is.
    void keepBlock(PsdStream &s, PSDLayerRecord &r, const QByteArray &key, qint64 at, quint64 length);
    template<class Parse>
    void readRichBlock(PsdStream &s, const PSDLayerRecord &r, const QByteArray &key, quint64 length, Parse parse);
    void writePatternFiles();
    // False with `problem` set when the mask data is damaged; the record then has no mask.
    // rendered tells whether the raster mask is a drawing of the vector mask.
    bool readMask(PsdStream &s, PSDLayerRecord &r, quint32 length, QString &problem, bool &rendered);
    void dropMask(PSDLayerRecord &r, const QString &why);
    void readBlocks(PsdStream &s, PSDLayerRecord &r, qint64 end);
    void numberRecords();

    void run(bool full, const QByteArray &chosenProfile);
    bool readLayers(const QByteArray &chosenProfile);
    // A layer whose colour channels are all there and raw, run-length or ZIP, a band of rows
    // at a time straight into its picture (CMYK through the profile).
    bool readLayerPicture(PSDLayerRecord &r, const QByteArray &profile);
    bool readComposite(const QByteArray &chosenProfile, QString &failure);
    bool runJobs(std::vector<ChannelJob> &jobs, QString &failure) { return runJobs(jobs, 0, jobs.size(), failure); }
    // Jobs [from, to) only.
    bool runJobs(std::vector<ChannelJob> &jobs, size_t from, size_t to, QString &failure);
    void advance()
    {
        const int done = ++jobsDone;
        percent = qMin(kLastPercent, done * kLastPercent / qMax(1, jobsTotal));
    }
};
