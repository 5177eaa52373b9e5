#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>

class CPePsdSaver;
class CVDMainWindow;
class CVDRootObject;
class IFramework;
class IVdPage;
class QImageEx;
struct PSDLayerRecord;

// Writes the current page of the current document as a layered PSD file: one helper per
// save. Bodies in psd/export/, by subject.
class CPsdSaveHelper : public QObject
{
    Q_OBJECT

public:
    explicit CPsdSaveHelper(CVDMainWindow *window);
    ~CPsdSaveHelper() override;

    // True only when the file was written; a failed write leaves the old file as it was.
    bool savePsd(const QString &path);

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

private:
    // Layer walk and masks
    static QString layerName(CVDRootObject *obj);
    void exportPixelLayer(CVDRootObject *obj);
    void exportGroupLayer(CVDRootObject *obj);
    bool rasterizeObject(CVDRootObject *obj, QImageEx &image, QRect &rect) const;
    bool objectMaskImage(CVDRootObject *obj, QImageEx &image, QRect &rect, bool &disabled, bool &inverted) const;
    void addLayerMask(CVDRootObject *obj, PSDLayerRecord *record);
    void applyBlendAndOpacity(CVDRootObject *obj, PSDLayerRecord *record);
    void addBackgroundLayer(IVdPage *page);
    void addGuideLines();

    // Effect layers
    void exportEffectLayer(CVDRootObject *obj, IVdPage *page);

    // Layer styles
    void addLayerStyles(CVDRootObject *obj, PSDLayerRecord *record);

    // Text layers
    void exportTextLayer(CVDRootObject *obj, IVdPage *page, int resolution);

    CVDMainWindow *m_window = nullptr;
    IFramework *m_framework = nullptr;
    std::unique_ptr<CPePsdSaver> m_saver;
};
