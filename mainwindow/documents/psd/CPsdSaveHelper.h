#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class CPsdDocumentWriter;
class CVDMainWindow;
class CVDRootObject;
class IVdPage;
class QImageEx;
struct PE_Pattern;
struct PSDGradient;
struct PSDLayerRecord;

// The window's door onto the engine's PSD writer (CPsdDocumentWriter): it hands over the
// current page with the document's resolution and logs why a save failed. One per save.
class CPsdSaveHelper : public QObject
{
    Q_OBJECT

public:
    explicit CPsdSaveHelper(CVDMainWindow *window);
    ~CPsdSaveHelper() override;

    // The document values the reader leaves for the writer (CPsdDocumentWriter's).
    static const QString &kReadGreyKey;
    static const QString &kReadDepthKey;
    static const QString &kReadModeKey;
    static const QString &kReadResolutionKey;
    static const QString &kReadLightAngleKey;
    static const QString &kReadProfileKey;
    static const QString &kReadPatternsKey;

    // True only when the file was written; a failed write leaves the old file as it was.
    bool savePsd(const QString &path);
    // What the last save could not keep as it was read, one sentence each; empty when all was kept.
    QStringList losses() const;
    // The same for a given page; ratio is the document's resolution (dpi), invalid when unknown.
    bool savePage(IVdPage *page, const QVariant &ratio, const QString &path);

    static QString psdBlendKey(const QString &blendMode);
    static QString effectBlendMode(const QString &blendMode);
    static quint8 opacityByte(int percent);
    static bool isRotated(double degrees);
    static int effectLayerKind(int effectType);
    static void gradientGeometry(int type, const QString &begin, const QString &end, int &angle, int &scale,
                                 QPoint &offset);
    static bool parseGradientStops(PSDGradient &gradient, const QString &stops);
    static QByteArray gradientMethodKey(int method);
    static int foldedAngle(int degrees);
    static PE_Pattern makePattern(const QString &path);

private:
    // The writer's steps, by their window names.
    bool rasterizeObject(CVDRootObject *obj, QImageEx &image, QRect &rect) const;
    bool objectMaskImage(CVDRootObject *obj, QImageEx &image, QRect &rect, bool &disabled, bool &inverted) const;
    void addLayerMask(CVDRootObject *obj, PSDLayerRecord *record);
    void applyBlendAndOpacity(CVDRootObject *obj, PSDLayerRecord *record);
    void addLayerStyles(CVDRootObject *obj, PSDLayerRecord *record);
    void exportEffectLayer(CVDRootObject *obj, IVdPage *page);
    void exportTextLayer(CVDRootObject *obj, IVdPage *page, int resolution);
    void addGuideLines(IVdPage *page);

    CVDMainWindow *m_window = nullptr;
    std::unique_ptr<CPsdDocumentWriter> m_writer;
};
