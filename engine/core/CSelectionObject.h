#pragma once

#include "CBaseObject.h"
#include "PixelTileBackup.h"

#include <QPainterPath>
#include <QPolygonF>

// The page's selection object (type 3, subtype 100): a region of page pixels held as an
// 8-bit mask (255 inside, soft edges between). Under the selection tool the page hands it
// the mouse; records (code 203) set its shape, combine mode, tolerance and softness and
// run the region actions. It draws the region's outline in views, never in renders.
class CSelectionObject : public CBaseObject
{
    Q_OBJECT

public:
    static constexpr int kSubType = ObjectSubType::SelectionImage;
    // The clearLayerEffectCache reason sent to the selected objects when the region changes.
    static constexpr int kRegionChanged = 100;

    explicit CSelectionObject(IVdPage *page);
    // The page's selection object, made (over the page rectangle) when it has none.
    static CSelectionObject *forPage(IVdPage *page);

    // The mask in page pixels (the page rectangle's size); null when there is no region.
    QImage regionMask() const { return m_mask; }
    // Replaces the region as the current mode combines it (tests and shape records).
    void combineRegion(const QImage &shapeMask);
    int selectedPixelCount() const;
    // What "selection_info_changed" reports: pixels, percent, position, size and colour.
    QVariantMap regionInfo();
    // The same report for a page without a region.
    static QVariantMap emptyRegionInfo();
    QString selectionShape() const { return m_shape; }

    // The selection pen: a round-ended stroke of this width (page units) adds to the region;
    // the region's outline and report follow when the stroke is finished, which makes the
    // stroke one undo step.
    void paintStroke(QPointF from, QPointF to, double width);
    void strokeFinished();
    // Puts back part of the region (page pixels) as an undo step kept it.
    void writeRegion(const QRect &rect, const QImage &part);

    // Image clip (CSelectionObjectClip.cpp): the region is a rectangle inside bounds (page
    // units) with eight handles; presses move and resize it. "cancel" ends it.
    void beginClipFrame(const QRectF &bounds);
    void endClipFrame();
    bool isClipFrame() const { return !m_clipBounds.isEmpty(); }
    // The page stays in clip mode from beginClipFrame until the selection tool is left,
    // even after the frame ended; true once, when leaving it.
    bool leaveClipMode();
    QRectF clipRect() const { return m_clipRect; }

    // Drops a drag or a polygon not finished: outside the selection tool it is no region.
    // True when there was one.
    bool dropUnfinishedShape();

    bool pressAt(QPointF pos);
    bool moveTo(QPointF pos);
    bool releaseAt(QPointF pos);

    QRectF boundingRect() const override;
    void drawContent(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    bool hasSelectionRegion() const override;
    // The region's mask cropped to its bounds, and the bounds in page pixels; a null
    // mask and an empty rectangle for an empty region.
    bool getObjectSelectionBouding(QImage &mask, QRect &rect) override;
    // "create_mask": the same cropped mask.
    QImageEx getImageByName(const QString &name, void *buffer = nullptr, int bufSize = 0) override;
    bool SetSpecialProperty(int code, QDataStream &stream, bool flag) override;
    using CBaseObject::SetSpecialProperty;

private:
    bool applyRecord(const QVariantMap &record);
    bool clipPress(QPointF pos);
    void clipMove(QPointF pos);
    void clipRegion();
    void paintClipFrame(QPainter *painter) const;
    bool runAction(const QString &action, const QVariantMap &record);
    QImage emptyMask() const;
    CVDRootObject *selectedImage() const;
    // The topmost visible, unlocked picture at a page point.
    CVDRootObject *pictureAt(QPointF pos) const;
    // What magic, colour range and bucket look at: that picture alone, else the page.
    QImage samplePicture(CVDRootObject *picture) const;
    QImage floodRegion(const QImage &picture, QPoint seed, bool contiguous) const;
    // Keeps of shape (a mask of the region's size) what lies in the region; false when
    // nothing does.
    bool limitToRegion(QImage &shape) const;
    QImage shapeMask(const QPainterPath &path) const;
    QPainterPath dragPath(QPointF from, QPointF to) const;
    void finishShape(const QImage &shapeMask);
    void regionChanged();
    void ensureOnScene();
    // Fills the region into target, or into a new page-sized layer without one.
    bool fillPicture(CVDRootObject *target, const QColor &color);
    QColor bucketColor() const;

    QImage m_mask; // Grayscale8, page pixels; null: no region
    QString m_shape = QStringLiteral("rectangle");
    QString m_mode = QStringLiteral("new");
    int m_allowance = 30;
    int m_soft = 0;
    QVariantMap m_record;
    // Input in progress
    bool m_dragging = false;
    QPointF m_dragStart;
    QPointF m_dragNow;
    QPolygonF m_points;
    QPainterPath m_outline; // drawn boundary of the finished region
    PixelTileBackup m_strokeBackup; // the region under a selection-pen stroke before it
    bool m_stroking = false;
    QColor m_lastColor;
    // Image clip
    QRectF m_clipBounds;
    QRectF m_clipRect;
    QRectF m_clipStart;
    int m_clipHandle = -1;
    bool m_clipMode = false;
};
