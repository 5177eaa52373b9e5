#pragma once

#include "CBaseObject.h"
#include "EngineCodes.h"
#include "QImageEx.h"

#include <QMutex>

#include <atomic>
#include <optional>

class CImageEffect;

// The image kind (type 3): committed pixels, an optional preview, and the caches the
// renderer draws from, so a frame never converts or copies the whole picture.
class CImageObject : public CBaseObject
{
    Q_OBJECT

public:
    static constexpr int kType = ObjectType::Image;

    CImageObject(int subType, bool flag, IVdPage *page);
    ~CImageObject() override;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    bool loadFromImage(const QImage *image) override;
    bool loadFromFile(const QString &path) override;
    QSize getImageSize() const override { return m_image.size(); }
    // No pixels, or none that shows (a blank layer).
    bool isEmpty() const override;
    QImageEx getImage() override;
    QImageEx getImageFromPainter() override { return getImage(); }
    QImageEx getImageByName(const QString &name, void *buffer = nullptr, int bufSize = 0) override;
    QImage *editablePixels() override;
    void pixelsChanged(const QRect &rect) override;
    bool getPreviewImage(QImageEx &out, int w, int h, bool keepAspect, int flags) override;
    QImage getPreviewImage(QSize size, bool keepAspect, int flags) override;
    bool getImageCache(QImage &out, QRectF rect, double zoom, bool b1, bool b2, double d) override;
    QImage getImageBySpecialProperty(int w, int h, bool keepAspect, int code, const QByteArray &block) override;
    void clearLayerEffectCache(int reason) override;
    void setMaskState(const MaskState &state) override;
    bool addMaskImage(const QImage &grey8, bool enabled, bool inverted, QRectF rect, double rotate, bool linked,
                      bool withUndo) override;

    // Shows a preview in place of the committed pixels (null ends it).
    void setPreviewPixels(const QImage &preview);
    bool isPreview() const override { return !m_preview.isNull(); }

    bool save(QDataStream &stream) override;
    bool load(QDataStream &stream) override;
    bool saveJson(QJsonObject &json) override;
    bool loadJson(QJsonObject &json) override;

    using CBaseObject::SetSpecialProperty;
    bool SetSpecialProperty(int code, QDataStream &stream, bool flag) override;
    bool GetSpecialProperty(int code, QDataStream &stream) override;
    QVariant execCommand(const QString &cmd, const QVariantList &args) override;

    // True while an effect preview is being computed on this object.
    bool effectRunning() const { return m_effectsRunning.load() > 0; }

    // New pixels with the frame they fill, page coordinates, and the angle of that frame
    // (crop, the baked rotation and their undo).
    void replacePixels(const QImage &pixels, QPointF pos, QSizeF size, double rotate);
    // Bakes the angle into the pixels as one undo step; false at no angle.
    bool confirmRotation();

    // The page's finished selection region in this object's pixels (Grayscale8, the
    // pixel size), or null when effects apply everywhere. Worked out on the GUI thread; a
    // worker gets the last one worked out.
    QImage effectRegion();

protected:
    // Replaces the committed pixels as one undo step named nameId; false when nothing changed.
    bool commitPixels(const QImage &after, const QString &nameId);
    QImage committedPixels() const;

private:
    // Effect commands (CImageObjectEffects.cpp).
    bool applyEffectBlock(const QByteArray &block);
    bool computeEffect(const CImageEffect &effect, const QImage &source, QImage &out, const QImage &region,
                       const std::atomic<bool> *stop) const;
    bool previewEffect(const CImageEffect &effect, const QByteArray &previewKey);
    void endPreview();
    void adoptPendingPreview();
    // Layer-mask commands (CImageObjectMask.cpp): code 5 sets a grey mask, code 18 removes it.
    bool applyMaskBlock(const QByteArray &block);
    bool removeMaskBlock(const QByteArray &block);
    // Region actions of a {"type": "select"} record (CImageObjectRegion.cpp).
    bool applySelectRecord(const QVariantMap &record);
    bool cropTo(const QImage &masked, const QRect &bounds, const QString &nameId);
    // Object-frame rectangle of a rectangle of pixels.
    QRectF pixelFrame(const QRect &pixels) const;
    QImageEx namedHistogramImage(const QString &name, void *buffer, int bufSize);
    QImage effectThumbnail(int w, int h, bool keepAspect, const QByteArray &block);

    void setPixels(const QImage &image, bool resize);
    // The picture to draw at a device scale: the pixels, masked when a mask is on, and
    // halved copies for small scales, each made once per change.
    const QImage &drawable(double scale);
    QImage maskedPixels() const;

    QImage m_image; // ARGB32 premultiplied
    // Whether m_image shows nothing, for the image of that cache key.
    mutable qint64 m_emptyCheckedKey = 0;
    mutable bool m_emptyChecked = false;
    QImage m_preview;
    QImage m_masked;
    // The mask shown before a mask preview began; only set while one is shown.
    std::optional<MaskState> m_maskBeforePreview;
    QList<QImage> m_mips;
    bool m_cacheValid = false;
    bool m_painterSession = false;

    // Previews may run on a worker: committed pixels are read and the finished preview
    // handed over under this lock; the GUI thread adopts it by a queued call.
    mutable QMutex m_pixelsMutex;
    // Held while a preview computes, so the destructor can wait for it.
    QMutex m_effectRunMutex;
    std::atomic<bool> m_stopEffect{false};
    std::atomic<int> m_effectsRunning{0};
    // Raised by every commit, cancel and pixel edit; a preview begun before is dropped.
    std::atomic<quint64> m_pixelGeneration{0};
    QImage m_effectRegion;
    QImage m_pendingPreview;
    QByteArray m_pendingPreviewKey;
    QByteArray m_previewKey;
};
