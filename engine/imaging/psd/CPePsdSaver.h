#pragma once

#include "PsdFormat.h"
#include "PsdRecords.h"
#include "PsdStoredChannels.h"

#include <QByteArray>
#include <QFileDevice>
#include <QHash>
#include <QSet>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

// Writes a layered document: call newPsd, the resolution and profile, the layers from the
// top of the page down, then the composite, the guides and save.
class CPePsdSaver : public QObject
{
    Q_OBJECT

public:
    enum SaveResult {
        SaveOk = 0,
        SaveNoDocument = -1,
        SaveOpenFailed = -2,
        SaveWriteFailed = -3,
        SaveCommitFailed = -4,
    };

    explicit CPePsdSaver(QObject *parent = nullptr);
    ~CPePsdSaver() override;

    // channels: 4 for RGB with transparency, 5 for CMYK, 2 for grey; depth 8, 16 or 32 (float
    // linear light; not for CMYK); mode RGB, CMYK or grey (pictures' levels taken from their grey).
    bool newPsd(int width, int height, int channels, int depth, psd_color_mode mode);
    // Past the largest the format stores, the resolution is clamped and a notice says so.
    void setResolution(double dpi);
    void setICCProfile(const QByteArray &profile);
    // The document's global light angle (degrees), which effects that use it share.
    void setGlobalAngle(int degrees) { m_globalAngle = degrees; }
    // The image resources of the file the document was read from (as stored, one after
    // another), with its layer record and channel counts: they go back in their order, the
    // writer's own as the document has them now, those that count layers or channels while
    // the counts are still the same; of the writer's own the file lacked, only what readers
    // would otherwise take for something else is added.
    void setStoredResources(const QByteArray &resources, int layerRecords, int channels);
    // The blocks after the layers as read; their patterns go back while the patterns written
    // are the ones read (`readPatterns`, as the pattern codec writes them).
    void setReadGlobalBlocks(const QList<QPair<QByteArray, QByteArray>> &blocks, const QByteArray &readPatterns);
    // The global layer mask's settings as read (PSDLayerMaskSection::globalMask); empty for none.
    void setReadGlobalMask(const QByteArray &mask) { m_readGlobalMask = mask; }
    // The colour mode data of the file read, for a document in that file's mode and depth.
    void setColourModeData(const QByteArray &data) { m_colourModeData = data; }

    PSDLayerRecord *addImageLayer(const QString &name, const QPoint &topLeft, const QImage &image, bool isTextLayer);
    PSDLayerRecord *addGroupLayer(const QString &name);
    // The closing divider of the group opened last.
    PSDLayerRecord *addGroupDeliverLayer();
    // A fill that covers only part of the page gives its bounds; the layer then carries
    // clear pixels there, which readers repaint from the fill.
    PSDLayerRecord *addEffectLayer(const QString &name, psd_layer_type kind, const QRect &bounds = QRect(),
                                   const QImage &pixels = QImage());
    bool addImageLayerMask(PSDLayerRecord *record, const QImage &mask, const QRectF &rect);
    // The outline's drawing its file stored as the user mask beside the outline, at the record's
    // renderedMaskRect; goes with keptMaskData.
    bool addRenderedLayerMask(PSDLayerRecord *record, const QImage &drawing);
    // Whether a mask record's bytes hold the outline's part and the raster mask's, as its
    // reader tells them apart.
    static bool maskRecordHasTwoParts(const QByteArray &data);
    // A CMYK document's stored ink (four bytes a pixel) for a picture as it was read: written
    // in place of a conversion while the layer's or flattened picture still equals `asRead`.
    void setLayerInk(PSDLayerRecord *record, const QImage &asRead, const QByteArray &ink);
    void setCompositeInk(const QImage &asRead, const QByteArray &ink);
    // A layer's colour and transparency channels (or the flattened picture) as stored in the
    // file they were read from: copied as they are, where the document keeps that file's mode
    // and depth, the picture its place and the file is still the one read; else written
    // from the picture. The caller vouches that the picture is still the one read.
    void setLayerStoredChannels(PSDLayerRecord *record, const PsdStoredChannels &stored);
    void setCompositeStored(const PsdStoredChannels &stored);
    // The flattened picture's channels after its colour: its transparency or not, then extra
    // planes as stored at the document's depth (a plane of another size is written full).
    void setCompositeChannels(bool transparency, const QVector<QByteArray> &extras);
    void addPattern(const PE_Pattern &pattern);
    void addCompositeLayer(const QImage &image);
    // Whether the stored flattened picture is the document's own (the default once a
    // composite is added) or only a placeholder, as the version resource tells readers.
    void setRealMergedData(bool real) { m_realMergedData = real; }
    // The flattened picture is the one the file was read with: what the file stores of it
    // (its small pictures) goes back as read.
    void setPictureAsRead(bool asRead) { m_pictureAsRead = asRead; }
    // Readies the composite; a document without one gets a transparent picture.
    void setCompositeData();
    void addGuideLine(const PE_GUIDE &guide);
    // 0, or a negative SaveResult with errorString().
    int save(const QString &path);
    QString errorString() const { return m_error; }
    // What the file written will not hold as it was given, one sentence each.
    QStringList notices() const { return m_notices; }
    // The format's resolution is unsigned 16.16 fixed point.
    static constexpr double kMaxResolution = 4294967295.0 / 65536.0;

    // Tests write the other layer-channel compressions with this (run-length by default).
    void setChannelCompression(int compression) { m_compression = compression; }
    // Documents wider or taller than this are written in the large variant.
    static constexpr int kMaxPsdSide = 30000;

private:
    struct Layer {
        std::unique_ptr<PSDLayerRecord> record;
        QImage image;
        QImage mask;
        QImage rendered;
        QImage inkPicture;
        QByteArray ink;
        PsdStoredChannels stored;
    };
    bool storedFits(const PsdStoredChannels &stored, const QRect &rect) const;
    int layerCompression() const;
    QByteArray keptInk(const QImage &picture, const QImage &asRead, const QByteArray &ink) const;
    Layer *layerOf(const PSDLayerRecord *record);
    PSDLayerRecord *addRecord(const QString &name);
    // The file's resources as read and the writer's own (resolution, guides, light, profile,
    // small pictures, version) as the document has them now.
    QByteArray resources() const;
    // One of the writer's own resources, whole, in the place of the file's (`read`, with its
    // data) or where the file had none (null); empty when none goes.
    QByteArray ownResource(int id, const QByteArray *read, const QByteArray &data) const;
    QByteArray resolutionResource() const;
    QByteArray guidesResource() const;
    QByteArray thumbnailResource() const;
    QByteArray versionResource() const;
    // Whether a resource of the file that counts layers or channels still counts this document's.
    bool keptResource(int id) const;
    // Writes the layer and mask section at the file's position, channel data as it is packed.
    bool writeLayerSection(QFileDevice &file, bool wide) const;
    // The layer count and every record, bottom first; lengthAt tells where each channel's
    // length goes in them, in channel order.
    QByteArray layerRecords(bool wide, std::vector<int> &lengthAt) const;
    QVector<qint16> channelIds(const Layer &layer) const;
    // A record's mask data, names and blocks.
    QByteArray extraData(const PSDLayerRecord &record) const;
    static QByteArray maskData(const PSDLayerRecord &record);
    // Every layer's channels packed and written, bottom first; their lengths, each with its
    // compression word.
    bool writeChannels(QFileDevice &file, bool wide, std::vector<quint64> &lengths) const;
    // The flattened picture, blended over white, after the layer section.
    bool writeComposite(QFileDevice &file, bool wide) const;
    // Text, adjustment and effect blocks of a record.
    static QByteArray richBlocks(const PSDLayerRecord &record);
    bool fail(int code, const QString &error);
    int colourCount() const { return m_mode == psd_color_mode_cmyk ? 4 : m_mode == psd_color_mode_grayscale ? 1 : 3; }

    int m_width = 0;
    int m_height = 0;
    int m_channels = 0;
    int m_depth = 8;
    psd_color_mode m_mode = psd_color_mode_rgb;
    double m_dpi = 72.0;
    QByteArray m_profile;
    QByteArray m_storedResources;
    // The document was read from a file (whose resources are m_storedResources), by their ids.
    bool m_readFile = false;
    QSet<int> m_readResourceIds;
    bool m_pictureAsRead = false;
    int m_storedLayerRecords = 0;
    int m_storedChannels = 0;
    int m_globalAngle = PsdFormat::kDefaultGlobalAngle;
    // Top first, as added.
    std::vector<Layer> m_layers;
    QVector<PE_Pattern> m_patterns;
    QList<QPair<QByteArray, QByteArray>> m_readGlobalBlocks;
    QByteArray m_readPatterns;
    QByteArray m_readGlobalMask;
    QByteArray m_colourModeData;
    QVector<PE_GUIDE> m_guides;
    QImage m_composite;
    QImage m_compositeInkPicture;
    QByteArray m_compositeInk;
    PsdStoredChannels m_compositeStored;
    bool m_storedComposite = false;
    // Per source file, whether it is still the one read; looked at once a save.
    QHash<QString, bool> m_sourcesUnchanged;
    bool m_compositeTransparency = true;
    QVector<QByteArray> m_compositeExtras;
    bool m_realMergedData = false;
    int m_compression = 1;
    QString m_error;
    QStringList m_notices;
    bool m_wide = false;
};
