#pragma once

#include <QList>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include <memory>
#include <optional>

class CPePsdParser;
class CPePsdSaver;
class CVDRootObject;
class IDocument;
class IVdPage;
class PsdValue;
class QImage;
class QImageEx;
class QRectF;
class QTransform;
struct PE_Pattern;
struct PSDGradient;
struct PSDLayerRecord;
struct PSDTextData;
struct PSDVectorMask;

// The one PSD writer: a page of a document as a layered file, beside the reader that made
// the document (CPsdPageBuilder). What the document has no place for travels on it from the
// read (rememberFile, the records' keys) and goes back while it is left as read. One writer
// per save; bodies in psdwrite/, by subject.
class CPsdDocumentWriter
{
public:
    CPsdDocumentWriter();
    ~CPsdDocumentWriter();
    CPsdDocumentWriter(const CPsdDocumentWriter &) = delete;
    CPsdDocumentWriter &operator=(const CPsdDocumentWriter &) = delete;

    // The document values that say a document was read from a greyscale file, and at what depth.
    static const QString kReadGreyKey;
    static const QString kReadDepthKey;
    // The file's colour mode, resolution (dpi, with its fraction), light angle and profile.
    static const QString kReadModeKey;
    static const QString kReadGlobalBlocksKey;
    static const QString kReadResolutionKey;
    static const QString kReadLightAngleKey;
    static const QString kReadProfileKey;
    // The file's colour mode data where it is no colour table.
    static const QString kReadColourModeDataKey;
    // The file's image resources as stored, with its layer record and channel counts.
    static const QString kReadResourcesKey;
    // The file's flattened picture was a placeholder (the layers alone make the picture).
    static const QString kReadPlaceholderKey;
    // The flattened picture's transparency flag and extra channels (selections, spot colours).
    static const QString kReadCompositeChannelsKey;
    // The file's patterns, as the pattern block holds them.
    static const QString kReadPatternsKey;

    // What the document keeps of the file it was read from (mode, depth, resolution, light
    // angle, profile, patterns), for the next save.
    static void rememberFile(IDocument *document, CPePsdParser &parser);

    // Every channel packed with this compression (PsdChannelCodec), none copied as stored.
    void setChannelCompression(int compression);
    // The name of the page background's layer (default "BackGround", as translated).
    void setBackgroundName(const QString &name) { m_backgroundName = name; }

    // Writes page; ratio is the document's resolution (dpi), invalid when unknown. True only
    // when the file was written; a failed write leaves the old file as it was.
    bool savePage(IVdPage *page, const QVariant &ratio, const QString &path);
    // What the last save could not keep as it was read, one sentence each; empty when all was kept.
    QStringList losses() const { return m_losses; }
    // Why the last save failed; empty after a good one.
    QString errorString() const { return m_error; }

    // The two blend tables (one table in the engine) and the small rules the walk applies,
    // public so that they can be checked on their own.
    static QString psdBlendKey(const QString &blendMode);
    static QString effectBlendMode(const QString &blendMode);
    static quint8 opacityByte(int percent);
    // Truncates as the canvas does: 0.995° turns, -0.999° does not, whole negative turns do.
    static bool isRotated(double degrees);
    // The layer kind an adjustment layer's effect type is written as; -1: not written.
    static int effectLayerKind(int effectType);
    // A gradient's begin and end ("x,y" in 0..1 of its box) as angle (degrees), scale and
    // offset (percent); the caller starts them at 0.
    static void gradientGeometry(int type, const QString &begin, const QString &end, int &angle, int &scale,
                                 QPoint &offset);
    // Stop text (Fx::readGradientStops) into the two stop lists; false when it is not a list.
    static bool parseGradientStops(PSDGradient &gradient, const QString &stops);
    // The file's key for how a gradient mixes (Fx::GradientMix); empty for classic.
    static QByteArray gradientMethodKey(int method);
    // Angles above a half turn are written as negative ones.
    static int foldedAngle(int degrees);
    // Named with five random letters and a new identifier; the caller fills the image.
    static PE_Pattern makePattern(const QString &path);

    // Layer walk and masks
    // How far the object's mask has moved since it was read (page pixels): what the file's
    // masks and outline were moves as far.
    static QPoint maskMoved(CVDRootObject *obj);
    static QString layerName(CVDRootObject *obj);
    void exportPixelLayer(CVDRootObject *obj);
    void exportGroupLayer(CVDRootObject *obj);
    // The group's closing record, as read while the group keeps it.
    void closeGroup(CVDRootObject *group);
    // A stroked shape read from a file: its outline, stroke and fill blocks as read, while
    // its picture is the one read at the same place.
    void addKeptShape(CVDRootObject *obj, PSDLayerRecord *record, const QImage &picture, const QRect &rect);
    // An outline switched off beside a raster mask, moved as far as the mask has moved.
    void addSwitchedOffOutline(CVDRootObject *obj, PSDLayerRecord *record, const QPoint &moved);
    bool rasterizeObject(CVDRootObject *obj, QImageEx &image, QRect &rect) const;
    bool objectMaskImage(CVDRootObject *obj, QImageEx &image, QRect &rect, bool &disabled, bool &inverted) const;
    void addLayerMask(CVDRootObject *obj, PSDLayerRecord *record);
    // The mask record as read, and the outline's drawing its file stored in it, while the
    // object's mask still is as read (moved by `moved`).
    // withRaster: the raster mask read beside the outline goes too (else only the drawing).
    void keepMaskRecord(CVDRootObject *obj, PSDLayerRecord *record, const PSDVectorMask &outline, const QPoint &moved,
                        bool withRaster);
    // The outline the object came with, written as its vector mask while its mask still is
    // that outline drawn; false (nothing written) once the mask was moved or painted on.
    bool addVectorMask(CVDRootObject *obj, PSDLayerRecord *record, const QImageEx &mask, const QRect &rect,
                       bool inverted);
    // The artboard a group came with, while its mask still is the board's frame: the board
    // goes back as read and the frame as no mask; false (nothing written) otherwise.
    bool addArtboard(CVDRootObject *obj, PSDLayerRecord *record);
    void applyBlendAndOpacity(CVDRootObject *obj, PSDLayerRecord *record);
    // The blocks and layer id the object kept from its file's record.
    void keepReadBlocks(CVDRootObject *obj, PSDLayerRecord *record);
    // A placed picture's blocks among `blocks`, moved as far as its layer (placedPictureMoved);
    // dropped, and named in the losses, when they cannot follow it.
    void keepPlacedPicture(CVDRootObject *obj, QList<QPair<QByteArray, QByteArray>> &blocks);
    // How far a placed picture's layer has moved since it was read, while its pixels are the
    // ones read (`picture` at `rect`); none otherwise.
    static std::optional<QPoint> placedPictureMoved(CVDRootObject *obj, const QImage &picture, const QRect &rect);
    void addBackgroundLayer(IVdPage *page);
    void addGuideLines(IVdPage *page);

    // Effect layers
    void exportEffectLayer(CVDRootObject *obj, IVdPage *page);

    // Layer styles
    void addLayerStyles(CVDRootObject *obj, PSDLayerRecord *record);

    // Text layers
    void exportTextLayer(CVDRootObject *obj, IVdPage *page, int resolution);
    // A text, or a text's picture, still as read goes back as its file's text layer; false
    // (nothing written) otherwise.
    bool exportKeptText(CVDRootObject *obj);

private:
    // A pattern of the file at path; the object's picture imageName, when it has one, goes
    // into the file with it.
    PE_Pattern objectPattern(CVDRootObject *obj, const QString &path, const QString &imageName);
    // The patterns the document's file came with go back with it, used here or not.
    void addReadPatterns(const QByteArray &block);

    static void fillTextLayerData(PSDLayerRecord *record, const QVariantMap &text, int resolution,
                                  const QRectF &bounds, const QRectF &boxRect, const QTransform &transform,
                                  int orientation, bool box);

    // Text engine data
    // The run families in order, then each "family-style" a run names, then the two fixed entries.
    static QVector<PsdValue> collectTextFonts(const QVariantList &fragments);
    // Both resource dictionaries, with the font names shortened.
    static void fillTextResources(PSDTextData &data, QVector<PsdValue> fonts);
    // Marks paragraph ends in fragments and writes the whole text into the engine and descriptor.
    static void fillTextEngineData(PSDTextData &data, const QVariantList &blocks, QVariantList &fragments,
                                   const QVector<PsdValue> &fonts, int orientation, bool box, int resolution,
                                   const QRectF &boxRect);

    std::unique_ptr<CPePsdSaver> m_saver;
    QString m_backgroundName;
    // Channels left as read are copied as the file stores them.
    bool m_copyStored = true;
    // The page being written, in pixels.
    QSize m_pageSize;
    // The page goes back as a greyscale file: its one colour channel is every colour's.
    bool m_grey = false;
    // The layer styles carry the document's global light: the first one gives it.
    bool m_globalAngleSet = false;
    QStringList m_losses;
    QString m_error;
    // Patterns already handed to the writer, by identifier.
    QSet<QString> m_patternsAdded;
    // Texts that went back as read, and whether one was written anew.
    int m_textsKept = 0;
    bool m_textAnew = false;
    // How far the outline just written for a record has moved since it was read.
    QPoint m_outlineMoved;
    // How far the placed picture just written has moved since it was read, while its blocks
    // can follow it.
    std::optional<QPoint> m_placedMoved;
};
