#pragma once

#include "PsdLayerData.h"

#include <QImage>
#include <QMetaType>
#include <memory>

class IVdColorSpaceFactory;
class QIODevice;

// A picture with the engine's extras: loads and saves with options and a progress hook,
// the colour-space marker and profile, layered-file records and a chain of layer pictures.
// Pixels are always RGB(A) in memory.
class QImageEx : public QImage
{
public:
    using ProgressFunc = bool (*)(void *user, int percent);

    QImageEx();
    QImageEx(const QImage &image);
    QImageEx(const QSize &size, QImage::Format format);
    QImageEx(int width, int height, QImage::Format format);
    QImageEx(const QImageEx &other);
    QImageEx &operator=(const QImageEx &other);
    QImageEx &operator=(const QImage &image);
    ~QImageEx();

    using QImage::copy;
    using QImage::scaled;

    bool create(int width, int height, QImage::Format format);
    QImage toImage() const { return *this; }
    QImageEx copy(const QRect &rect = QRect()) const;
    // Null on failure.
    QImageEx scaled(int width, int height, Qt::AspectRatioMode aspect = Qt::IgnoreAspectRatio,
                    Qt::TransformationMode mode = Qt::FastTransformation) const;
    QImageEx scaled(const QSize &size, Qt::AspectRatioMode aspect = Qt::IgnoreAspectRatio,
                    Qt::TransformationMode mode = Qt::FastTransformation) const;
    // As scaled, with area averaging for reductions beyond a factor of two.
    QImageEx scaledEx(int width, int height, Qt::AspectRatioMode aspect = Qt::IgnoreAspectRatio,
                      Qt::TransformationMode mode = Qt::SmoothTransformation) const;
    QImageEx scaledEx(const QSize &size, Qt::AspectRatioMode aspect = Qt::IgnoreAspectRatio,
                      Qt::TransformationMode mode = Qt::SmoothTransformation) const;
    // Clockwise on screen for positive degrees; the canvas grows to the rotated bounds.
    // A fill below 0x100 leaves the new corners transparent, else it is an ARGB colour.
    QImageEx rotated(double degrees, unsigned fill) const;
    QImageEx mirrored(bool horizontal, bool vertical) const;
    // Writable row; null outside the picture.
    uchar *scanLineEx(int row);
    bool isBigImage() const;

    // How the last load went with a file whose header was sound.
    enum LoadDamage {
        NotDamaged,
        PartlyRead,  // cut or damaged: loaded, the pixels not reached transparent
        NothingRead, // damaged before any pixel: not loaded
    };

    // Format from the content when null. A native container gives its page picture.
    bool load(const QString &path, const char *format = nullptr);
    LoadDamage loadDamage() const { return m_loadDamage; }
    // Format from the suffix when null. Honours the text keys "JpegOptions", "quality",
    // "progressive", "optimize", "filesizeonly" and "cmyk".
    bool save(const QString &path, const char *format = nullptr, int quality = -1, bool flag = false) const;
    // The encoded picture into an open device, with the same options; the format from the
    // file device's name when null; false when a write or seek of the device fell short. The
    // caller commits or discards.
    bool saveToDevice(QIODevice *device, const char *format = nullptr, int quality = -1) const;

    // Called on the calling thread with 0 first and 100 last; false stops the work.
    ProgressFunc progressFunc = nullptr;
    void *progressUser = nullptr;

    void setColorSpaceFactory(IVdColorSpaceFactory *factory) { m_factory = factory; }
    IVdColorSpaceFactory *colorSpaceFactory() const { return m_factory; }
    bool isCmyk() const { return m_cmyk; }
    void setCmyk(bool cmyk) { m_cmyk = cmyk; }
    QByteArray iccProfile() const { return m_icc; }
    void setIccProfile(const QByteArray &profile) { m_icc = profile; }
    void setPsdLayerData(const PsdLayerData &data) { m_psd = data; m_hasPsd = true; }
    PsdLayerData psdLayerData() const { return m_psd; }
    bool hasPsdLayerData() const { return m_hasPsd; }
    QImageEx *nextLayer() const { return m_next.get(); }
    // Takes ownership.
    void setNextLayer(QImageEx *next) { m_next.reset(next); }

    // The largest picture a page or object may hold.
    static bool sizeAllowed(const QSize &size);

private:
    bool report(int percent) const;
    // The encoding of saveToDevice; name only names the file in warnings.
    bool encode(QIODevice *device, const QByteArray &format, int quality, const QString &name) const;
    void copyExtras(const QImageEx &other);

    IVdColorSpaceFactory *m_factory = nullptr;
    bool m_cmyk = false;
    QByteArray m_icc;
    mutable PsdLayerData m_psd;
    bool m_hasPsd = false;
    LoadDamage m_loadDamage = NotDamaged;
    std::unique_ptr<QImageEx> m_next;
};

Q_DECLARE_METATYPE(QImageEx *)
