#pragma once

#include "PsdRecords.h"
#include "PsdStoredChannels.h"
#include "QImageEx.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <memory>

// Reads a layered document (or its large variant): header and resources on openPsd, then
// layers, masks and the flattened picture on a thread of its own. Every length, count and
// size from the file is checked against the bytes that follow before it is used.
class CPePsdParser
{
public:
    enum ErrorCode {
        NoError = 0,
        FormatError = 1,      // damaged or not a layered document
        UnsupportedError = 2, // a depth, mode or compression this reader does not take
        LimitError = 3,       // a side or picture over the limits
        IoError = 4,
        CancelledError = 5,
    };

    CPePsdParser();
    // Stops a running read and waits for it.
    ~CPePsdParser();
    CPePsdParser(const CPePsdParser &) = delete;
    CPePsdParser &operator=(const CPePsdParser &) = delete;

    // The CMYK profile to convert with; set before openPsd. Empty: the file's own, else the default.
    QByteArray colorProfile;
    // Non-zero after a failed or cancelled read (an ErrorCode).
    std::atomic_int errorState{NoError};

    // Header, resources and hasTextLayer are usable when this answers true.
    bool openPsd(const QString &path);
    bool hasTextLayer() const;
    // Starts the read and returns at once; false reads only the flattened picture.
    bool startReadData(bool full);
    // Blocks until the read has ended; true when it succeeded.
    bool waitForRead();
    // 0..100; 100 once the read has ended, whatever its outcome.
    int getReadedPercent() const;
    void cancelLoad();
    QString errorString() const;

    // Usable after openPsd.
    PSDHeader *getPsdHeader();
    // x and y in dots per inch.
    QPointF getResolution() const;
    QList<PSDGuideLineInfo> getGuideLineInfo() const;
    // The stored thumbnail (resource 1036, else the older 1033); null without one.
    QImage readThumbnail() const;
    // False when the version resource says the flattened picture is only a placeholder;
    // the layers then hold the picture.
    bool hasRealMergedData() const;
    // The patterns of the file as PNG files of ours, written during the full read; the
    // caller deletes them.
    QStringList getTmpPatternFiles() const;
    // The patterns of the file ('Patt', 'Pat2', 'Pat3'), with their pictures.
    QVector<PE_Pattern> patterns() const;
    // The document's global light angle (resource 1037), 120 without one.
    int globalAngle() const;
    // One sentence per rich block that was dropped; the layers stay.
    QStringList warnings() const;
    bool isCmyk() const;
    // The profile embedded in the file; empty when it has none.
    QByteArray iccProfile() const;
    // Every image resource as the file stores it, one after another, for a writer to give back.
    QByteArray storedResources() const;
    // The colour mode data as stored where it is no colour table (a deep file's toning
    // settings), for a writer to give back; empty without.
    QByteArray colourModeData() const;

    // Null until the read has ended. Pictures stay the parser's.
    PSDLayerMaskSection *getLayerInfo();
    QList<PSDGroupInfo> getGroupInfo() const;
    QImageEx *getLayerImage(int layerId);
    // Before the read: a CMYK document's stored ink is kept beside its pictures for a writer,
    // at four bytes a pixel more.
    void setKeepInk(bool keep);
    // A CMYK document's ink as stored, four bytes a pixel at 8 bits, for a layer's picture and
    // the flattened one; empty for other documents.
    QByteArray layerInk(int layerId) const;
    QByteArray compositeInk() const;
    // The flattened picture's channels past its colour and transparency, each a plane of
    // samples at the document's depth as stored (big-endian); none for 1-bit documents.
    QVector<QByteArray> compositeExtraChannels() const;
    // Whether the flattened picture's first extra channel is its transparency.
    bool compositeHasTransparency() const;
    bool hasPixelMask(int layerId) const;
    // A layer whose colour channels are not all in the file (one missing, one listed twice, an
    // id out of range): its picture is a clear one over its bounds, and a warning says so.
    bool layerPictureMissing(int layerId) const;
    // The layer mask with its place on the page, its parameter flags and density (or feather).
    QImageEx *getLayerMaskImage(int layerId, QRect &rect, quint8 &parameterFlags, double &parameter);
    QImageEx *mergedImage() const;
    // Before the read: the sums of the stored bytes are taken as they are read, for a writer
    // to copy them later.
    void setKeepStored(bool keep);
    // Where a layer's colour and transparency channels, and the flattened picture, lie in the
    // file as stored, for a writer to give back; null for a layer without a picture, or
    // without setKeepStored.
    PsdStoredChannels storedChannels(int layerId) const;
    PsdStoredChannels storedComposite() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
