#pragma once

#include "CBaseObject.h"
#include "QImageEx.h"

// The image kind (type 3): committed pixels, an optional preview, and the caches the
// renderer draws from, so a frame never converts or copies the whole picture.
class CImageObject : public CBaseObject
{
    Q_OBJECT

public:
    static constexpr int kType = 3;

    CImageObject(int subType, bool flag, IVdPage *page);
    ~CImageObject() override;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    bool loadFromImage(const QImage *image) override;
    bool loadFromFile(const QString &path) override;
    QSize getImageSize() const override { return m_image.size(); }
    bool isEmpty() const override { return m_image.isNull(); }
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
    bool addMaskImage(const QImage &grey8, bool enabled, bool inverted, QRectF rect, double rotate, bool linked,
                      bool withUndo) override;

    // Shows a preview in place of the committed pixels (null ends it).
    void setPreviewPixels(const QImage &preview);
    bool isPreview() const override { return !m_preview.isNull(); }

    bool save(QDataStream &stream) override;
    bool load(QDataStream &stream) override;
    bool saveJson(QJsonObject &json) override;
    bool loadJson(QJsonObject &json) override;

    bool SetSpecialProperty(int code, QDataStream &stream, bool flag) override;
    bool GetSpecialProperty(int code, QDataStream &stream) override;

private:
    void setPixels(const QImage &image, bool resize);
    // The picture to draw at a device scale: the pixels, masked when a mask is on, and
    // halved copies for small scales, each made once per change.
    const QImage &drawable(double scale);
    QImage maskedPixels() const;

    QImage m_image; // ARGB32 premultiplied
    QImage m_preview;
    QImage m_masked;
    QList<QImage> m_mips;
    bool m_cacheValid = false;
    bool m_painterSession = false;
};
