#pragma once

#include "CBaseObject.h"
#include "EngineCodes.h"
#include "CGmicGuide.h"
#include "PixelTileBackup.h"
#include "QImageEx.h"
#include "fx/LiquefyMesh.h"

#include <QMutex>

#include <atomic>
#include <memory>
#include <optional>

class CImageEffect;
namespace Fx {
class FocusLevels;
}
namespace Fx {
struct FocusRegion;
}

// The image kind (type 3): committed pixels, an optional preview, and the caches the
// renderer draws from, so a frame never converts or copies the whole picture.
class CImageObject : public CBaseObject
{
    Q_OBJECT

public:
    static constexpr int kType = ObjectType::Image;

    CImageObject(int subType, bool flag, IVdPage *page);
    ~CImageObject() override;

    void drawContent(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void drawOverPicture(QPainter *painter, QWidget *widget) override;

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
    void setMaskParameters(int param1, int param2) override;
    bool addMaskImage(const QImage &grey8, bool enabled, bool inverted, QRectF rect, double rotate, bool linked,
                      bool withUndo) override;

    // The frame drawn over the pixels (null: none), at the pixel size.
    void setFrameImage(const QImage &frame);
    QImage frameImage() const { return m_frame; }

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
    QByteArray effectProfile();

    // The G'MIC guide takes presses on its handles (CImageObjectGuides.cpp).
    bool guideMouseEvent(QGraphicsSceneMouseEvent *event) override;

    // The brush tools that work inside the pixels (CImageObjectPixelTools.cpp): the erase,
    // restore and clean pens, clone, the selection pen, liquefy and moving the content in
    // its frame. A record (code 203) arms one; the page then hands this object, being
    // edited, the drags of the adjust pen and select tools. Every drag is one undo step.
    QString pixelTool() const { return m_tool.kind; }
    void endEditing() override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

    // Watches the scene for the focus guide's handle while the guide is shown.
    bool eventFilter(QObject *watched, QEvent *event) override;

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
    // The new mask as one undo step, from the state before any preview.
    void confirmMask(const MaskState &next);
    // The one-click cut-out: the subject kept through a soft mask.
    bool autoSeparate(const QVariantMap &record);
    bool removeMaskBlock(const QByteArray &block);
    // Overlays and pictures from files (CImageObjectOverlays.cpp): code 6 lays a frame over
    // the pixels, 18 "original_frame" takes it off and "original_" takes frame and mask off;
    // 7 replaces the pixels by a picture file, 106 by a matting result.
    static constexpr int ReplaceCode = 7;
    bool applyFrameBlock(const QByteArray &block);
    bool removeOverlaysBlock(const QByteArray &block, bool maskToo);
    bool applyPictureBlock(const QByteArray &block);
    void pushOverlays(const QImage &frame, const MaskState &mask, const QString &nameId);
    // The magic pen's result (CImageObjectAiFill.cpp): code 109 with its 8-bit key pastes
    // the returned picture through the painted mask, one undo step.
    static constexpr int AiFillCode = 109;
    bool applyAiFillBlock(const QByteArray &block);
    // Where the page's magic-pen regions lie on these pixels (grey, null without any).
    QImage regionsOnPixels() const;
    QImage framed(const QImage &pixels) const;
    // Region actions of a {"type": "select"} record (CImageObjectRegion.cpp).
    bool applySelectRecord(const QVariantMap &record);
    bool cropTo(const QImage &masked, const QRect &bounds, const QString &nameId);
    // Object-frame rectangle of a rectangle of pixels.
    QRectF pixelFrame(const QRect &pixels) const;
    // Pixel tools (CImageObjectPixelTools.cpp).
    struct PixelTool
    {
        QString kind; // "erase", "restore", "clean", "clone", "select", "liquefy", "move"
        int size = 30;
        int intensity = 100;
        bool cloneInterrupt = false;
        Fx::LiquefyMesh::Kind liquefy = Fx::LiquefyMesh::Push;
        int amplitude = 50;
        int spacing = 25;
        bool reverse = false;
    };
    bool armPixelTool(const QString &type, const QVariantMap &record);
    bool pixelToolTakesInput() const;
    bool pixelToolPress(QPointF scenePos, Qt::KeyboardModifiers modifiers);
    void pixelToolMove(QPointF scenePos);
    void pixelToolRelease(QPointF scenePos);
    QPointF toPixel(QPointF scenePos) const;
    double pixelsPerUnit() const;
    void brushSegment(QPointF from, QPointF to);
    void liquefySegment(QPointF from, QPointF to);
    void moveContent(QPointF to);
    QImageEx namedHistogramImage(const QString &name, void *buffer, int bufSize);
    // True when the G'MIC guide is on and this is the object it is for.
    bool guideShown() const;
    // One device pixel in item units under the painter's or view's transform.
    static double devicePixel(const QTransform &itemToDevice);
    QImage effectThumbnail(int w, int h, bool keepAspect, const QByteArray &block);

    // The focus blur's guide (CImageObjectFocusGuide.cpp), read from the data buffer: eight
    // points in object units (inner then outer: top, left, bottom, right) and the region.
    struct FocusGuide
    {
        QPointF points[8];
        bool present[8] = {};
        QPointF centre; // in object units, from the picture's top-left
        int shape = 0;
        double rotation = 0;
        double x = 0.5, y = 0.5, radius = 0, softness = 0, midpoint = 0, aspectRatio = 0;
    };
    // What a press on the guide grabbed.
    enum class FocusHandle { None, Centre, Outer, Inner, Rotation };
    std::optional<FocusGuide> focusGuide() const;
    void focusGuideShown(const Fx::FocusRegion &region);
    void focusGuideEnded();
    void drawFocusGuide(QPainter *painter) const;
    bool focusDragAllowed() const;
    bool focusPress(QGraphicsSceneMouseEvent *event);
    bool focusMove(QGraphicsSceneMouseEvent *event);
    // Where the rotation handle sits, `stick` object units beyond the outline.
    static QPointF focusRotationHandle(const FocusGuide &guide, double stick);

    void setPixels(const QImage &image, bool resize);
    // The picture to draw at a device scale: the pixels, masked when a mask is on, and
    // halved copies for small scales, each made once per change.
    const QImage &drawable(double scale);
    // The mask as alpha over the pixels (Format_Alpha8 of their size), and the pixels
    // masked by it.
    QImage maskAlpha(const QImage &source) const;
    QImage maskedPixels(const QImage &alpha) const;

    QImage m_image; // ARGB32 premultiplied
    // Whether m_image shows nothing, for the image of that cache key.
    mutable qint64 m_emptyCheckedKey = 0;
    mutable bool m_emptyChecked = false;
    QImage m_preview;
    QImage m_masked;
    // The alpha m_masked was made with, so that a dab redoes only its own rectangle.
    QImage m_maskAlpha;
    QImage m_frame; // drawn over the pixels, in m_masked when on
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
    // The document's profile for CMYK blocks, read on the GUI thread for the workers.
    QByteArray m_effectProfile;
    QImage m_pendingPreview;
    QByteArray m_pendingPreviewKey;
    QByteArray m_previewKey;
    bool m_focusGuideShown = false;
    FocusHandle m_focusDrag = FocusHandle::None;
    int m_focusDragPoint = 0; // the outline point a size or softness drag holds
    QPointF m_focusDragOffset;
    // The focus blur's blurred levels of the committed pixels, kept while its dialog is open.
    std::shared_ptr<Fx::FocusLevels> m_focusLevels;
    CGmicGuide m_guide;

    PixelTool m_tool;
    QVariantMap m_toolRecord;
    PixelTileBackup m_backup;
    bool m_toolDragging = false;
    QPointF m_toolPress; // pixels
    QPointF m_toolLast; // pixels
    // The clone source (pixels) from the last Alt+click, and the offset the drags copy by.
    std::optional<QPointF> m_cloneSource;
    std::optional<QPointF> m_cloneOffset;
    // The pixels as loaded (the restore pen's source) and when editing began (clean).
    QImage m_original;
    QImage m_editSnapshot;
    // Liquefy works on the pixels its session began with, as long as the pixels are what
    // its last drag made.
    Fx::LiquefyMesh m_mesh;
    QImage m_liquefySource;
    QImage m_liquefyResult;
    QPointF m_liquefyDab; // pixels: where the last liquefy dab fell
    QImage m_moveSource;
};
