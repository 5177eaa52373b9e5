/*
 * Declares what the page, the undo stack and the renderers may ask of a page object without
 * knowing its kind. Most of it is pure virtual; the picture getters, editablePixels() and
 * pixelsChanged() have default bodies that stand for an object without pixels. An object's place
 * in the page's tree shows in parentObject() and getZorder(), which CVdPage keeps in step with its
 * lists. Many setters take withUndo, with which the caller chooses whether the change becomes a
 * step of the history.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

struct CMaskItem;
class CPageBgProp;
class IDocument;
class ILocalize;
class IVdPage;
class QDataStream;
class QGraphicsItem;
class QImage;
// Merely declared here though getImage() returns it by value: a file that calls the picture
// getters has to include QImageEx.h itself.
class QImageEx;
class QJsonObject;
class QRect;
struct CObjectData;

// The page-object interface. Every kind derives from CBaseObject, which implements it;
// kinds override what they handle and pass the rest to the base.
class CVDRootObject
{
public:
    // Virtual because CUndoRedo::deleteRetired() deletes objects of whatever kind through this
    // type.
    virtual ~CVDRootObject() = default;

    // CVdPage collects these items for its render lists and asks the cutter's item whether it is
    // visible.
    virtual QGraphicsItem *GetGraphicsItemPtr() = 0;

    // Identity and structure
    virtual int GetType() const = 0;
    // CVdPage::beginImageClip() tells an ordinary picture from the selection object by this, as
    // the type alone does not decide it there.
    virtual int GetSubType() const = 0;
    virtual void setSubType(int subType) = 0;
    virtual int getCreateType() const = 0;
    virtual int getCreateArg() const = 0;
    virtual void setCreateInfo(int createType, int createArg) = 0;
    virtual int getObjId() const = 0;
    virtual void setObjId(int id) = 0;
    // The key CVdPage::objectByKey() searches for. The search stops at the first match, so a
    // second object with the same key would not be found by it.
    virtual QString getObjectGUID() const = 0;
    virtual bool isGroup() const = 0;
    // Null both for a top-level object and for one that is in no tree; CVdPage::onTopLevel() tells
    // the two apart by the tree page.
    virtual CVDRootObject *parentObject() const = 0;
    // CVdPage passes 0 in getAllObjects(), which does not descend into groups itself, and 1 in
    // unflagSubtree(), which does.
    virtual QList<CVDRootObject *> getChildObjects(int mode) const = 0;
    virtual IVdPage *GetPage() const = 0;
    // CVdPage::attach() calls this when it places the object, but detaching does not call it
    // again. To learn whether an object is on a page, ask CVdPage::contains().
    virtual void setBelongPage(IVdPage *page) = 0;
    virtual IDocument *getDocument() const = 0;

    // State
    virtual bool isVisible() const = 0;
    virtual void setVisible(bool visible, bool withUndo = false) = 0;
    virtual bool isShowContent() const = 0;
    virtual void setShowContent(bool show, bool withUndo, bool recurse, bool notify) = 0;
    virtual bool groupShowContent() const = 0;
    // CVdPage::beginImageClip() refuses a locked picture, as it does an invisible one.
    virtual bool isLocked() const = 0;
    virtual void setLocked(bool locked, bool withUndo, bool recurse) = 0;
    virtual void setEditable(bool editable) = 0;
    virtual bool isCreateFinished() const = 0;
    virtual void onCreateFinished(bool byUser) = 0;
    virtual bool canDo(int op) const = 0;
    virtual bool isSupportProperty(int code) const = 0;
    virtual QSet<int> &codeList() = 0;
    virtual bool isPreview() const = 0;
    virtual bool isActionResize() const = 0;
    virtual int currentAction() const = 0;
    // When a text answers true after its editing ended, CVdPage may withdraw the step that placed
    // it.
    virtual bool isEmpty() const = 0;
    virtual QString getLocalDisplayInfo(const QString &what, ILocalize *localize) const = 0;
    virtual void destroy() = 0;

    // Parameters and attributes
    virtual QVariantMap getOtherParams() const = 0;
    virtual QVariant getOtherParams(const QString &key) const = 0;
    // The layer blend's program name ("org_blendmode"); empty for a normal blend.
    QString blendName() const { return getOtherParams(QStringLiteral("org_blendmode")).toString(); }
    virtual void setOtherParams(const QVariantMap &params, bool fromUndo) = 0;
    // CVdPage::changeClipMask() calls this when no undo step is wanted, and pushes a CFlagCmd when
    // one is.
    virtual void setOtherParams(const QString &key, const QVariant &value) = 0;
    virtual void setTempValue(const QString &key, const QVariant &value) = 0;
    // getImageByName() looks here for pictures kept under a name; a value that is not a QImage
    // counts as no picture.
    virtual QVariant getTempValue(const QString &key) const = 0;
    virtual bool getAllAttributes(QVariantMap &attributes) = 0;
    virtual QVariantMap getAllAttributes() = 0;
    virtual bool setAllAttributes(const QVariantMap &attributes, bool commit) = 0;
    virtual bool GetSettingJson(QString &json) = 0;
    virtual bool SetSettingJson(const QString &json, bool b1, bool b2) = 0;
    // A non-const reference, like those of codeList(), getDataPtr(), getFillProp() and
    // trackingPoints(): a write through it passes no setter, so there is no withUndo to choose.
    virtual CObjectData &getObjectData() = 0;
    virtual int getScaleType() const = 0;
    virtual void setScaleType(int type) = 0;
    virtual int getScaleValue() const = 0;
    virtual void setScaleValue(int value) = 0;
    virtual QByteArray &getDataPtr() = 0;
    virtual QVariant execCommand(const QString &cmd, const QVariantList &args) = 0;

    // Geometry (page coordinates, unrotated frame)
    virtual QPointF getPos() const = 0;
    // CVdPage::addObject() sets the position this way without undo before it places the object, so
    // that adding is a single step.
    virtual void setPos(QPointF pos, bool withUndo) = 0;
    virtual void setCenterPos(QPointF centre, QSizeF size) = 0;
    virtual QSizeF getSize() const = 0;
    virtual void setSize(QSizeF size, bool withUndo, bool scaleContent) = 0;
    virtual QSize getImageSize() const = 0;
    virtual double getRotate() const = 0;
    virtual void rotateObj(double degrees, bool withUndo) = 0;
    // Takes whole degrees: 12.7 passed here becomes 12. rotateObj() and setRotateByCenter() keep
    // the fraction.
    virtual void setRotate(int degrees, QPointF centre, bool withUndo) = 0;
    virtual void setRotateByCenter(double degrees) = 0;
    virtual QRectF getRotateObjPos() const = 0;
    virtual QRectF getClientRect() const = 0;
    virtual void setClientRect(QRectF rect) = 0;
    virtual QPainterPath getClientPath() const = 0;
    virtual QPainterPath shapeClient() const = 0;
    virtual double getCurZoomRate() const = 0;
    virtual bool isMirror() const = 0;
    virtual void setMirror(bool mirror, bool withUndo) = 0;
    virtual bool isFlip() const = 0;
    virtual void setFlip(bool flip, bool withUndo) = 0;
    virtual double getZorder() const = 0;
    // CVdPage writes 12 + 2 × place here, counted from the bottom of the container, so the third
    // member gets 16. It reads the value back as a hint to the place and searches the list when
    // the hint does not fit.
    virtual void setZorder(double z, int reserved, bool withUndo) = 0;
    virtual void resizeObjBegin(void *reserved) = 0;
    virtual void resizeObjDone(void *reserved) = 0;
    virtual void updateAfterObjRectChanged(QGraphicsItem *item, bool flag) = 0;
    virtual void updateEx(QRectF rect) = 0;
    virtual void recalHandlePosData() = 0;
    virtual void updataHandlePosition() = 0;
    virtual bool motionCanBePath() const = 0;
    virtual QPainterPath motionPath() const = 0;
    virtual void setMotionPath(const QPainterPath &path) = 0;
    virtual QStringList motionFollowers() const = 0;
    virtual void setMotionFollowers(const QStringList &keys) = 0;

    // Pen, fill, opacity
    virtual QPen getMyPen() const = 0;
    virtual void setMyPen(const QPen &pen, bool withUndo) = 0;
    virtual void setMyPenColor(const QColor &color, bool withUndo) = 0;
    virtual void setMyPenWidth(int width, bool withUndo) = 0;
    virtual CPageBgProp &getFillProp() = 0;
    virtual void setFillPropEx(CPageBgProp *prop, const QString &action) = 0;
    virtual QBrush getBackgroundBrush() const = 0;
    virtual void setBackgroundBrush(const QBrush &brush) = 0;
    virtual void getBorderMargin(int &horizontal, int &vertical) const = 0;
    virtual void setBorderMargin(int horizontal, int vertical) = 0;
    virtual void setOpacity(int percent) = 0;
    virtual void setOpacityEx(int percent, bool commit) = 0;
    virtual int getOpacityEx() const = 0;

    // Selection, handles, hit tests
    virtual void doSelected(bool select, bool notify) = 0;
    // CVdPage calls this with a null item and show true on an object that leaves the selection, so
    // handles hidden during one selection are back for the next.
    virtual void setShowHandles(QGraphicsItem *item, bool show, bool flag) = 0;
    virtual void setHandlesDisable(int handle, bool disable) = 0;
    virtual int HitTestHandle(QPointF itemPt) = 0;
    virtual QString getCurrentCursor(QPointF pt, Qt::KeyboardModifiers modifiers) = 0;
    virtual bool hasSelectionRegion() const = 0;
    virtual bool getObjectSelectionBouding(QImage &mask, QRect &rect) = 0;

    // Images
    virtual bool getPreviewImage(QImageEx &out, int w, int h, bool keepAspect, int flags) = 0;
    virtual QImage getPreviewImage(QSize size, bool keepAspect, int flags) = 0;
    virtual QImage getImageBySpecialProperty(int w, int h, bool keepAspect, int code,
                                             const QByteArray &block) = 0;
    virtual bool loadFromImage(const QImage *image) = 0;
    virtual bool loadFromFile(const QString &path) = 0;
    virtual bool getImageCache(QImage &out, QRectF rect, double zoom, bool b1, bool b2, double d) = 0;
    virtual void clearLayerEffectCache(int reason) = 0;
    virtual void beginPaint() = 0;
    virtual void endPaint() = 0;
    // Pixels of the kinds that hold them; null elsewhere (bodies in CVDRootObjectImages.cpp).
    virtual QImageEx getImage();
    // The default passes on to getImage(), so a kind that overrides just that one answers here
    // too.
    virtual QImageEx getImageFromPainter();
    // The default looks the name up among the temporary values, ignores buffer and bufSize, and
    // answers an empty picture when nothing fitting is kept.
    virtual QImageEx getImageByName(const QString &name, void *buffer = nullptr, int bufSize = 0);
    // The painter engine draws straight into these pixels (null: not paintable) and then
    // reports the changed rectangle.
    virtual QImage *editablePixels();
    // The default does nothing, to go with the null of editablePixels(). A kind that hands out its
    // pixels learns of writes to them through this call.
    virtual void pixelsChanged(const QRect &rect);

    // Masks
    virtual CMaskItem *getMaskItem(int type) = 0;
    virtual bool addMaskImage(const QImage &grey8, bool enabled, bool inverted, QRectF rect,
                              double rotate, bool linked, bool withUndo) = 0;
    // The mask's density and feather, in CMaskItem's param1 and param2 form.
    virtual void setMaskParameters(int param1, int param2) = 0;

    // Persistence
    virtual bool save(QDataStream &stream) = 0;
    virtual bool load(QDataStream &stream) = 0;
    virtual bool saveJson(QJsonObject &json) = 0;
    virtual bool loadJson(QJsonObject &json) = 0;
    virtual void SaveBaseData(QDataStream &stream) = 0;
    virtual bool LoadBaseData(QDataStream &stream) = 0;
    virtual void SaveJsonBaseData(QJsonObject &json, QGraphicsItem *item) = 0;
    virtual bool LoadJsonBaseData(const QJsonObject &json, QGraphicsItem *item) = 0;
    virtual bool addTrackingPoint(int x, int y) = 0;
    virtual QVector<QPoint> &trackingPoints() = 0;
    virtual void clearTrackingPoints() = 0;
    virtual QRectF creationBounds() const = 0;
    virtual void setCreationBounds(QRectF bounds) = 0;
    virtual void regenRegionShape(QGraphicsItem *item) = 0;
    virtual QPainterPath shape_base() const = 0;
    virtual void RecordAction(int code, const QByteArray &data) = 0;
    virtual bool SavePropertyForPlayback(QDataStream &stream) = 0;
    virtual bool LoadPropertyForPlayback(QDataStream &stream) = 0;
    virtual bool DoPlaybackActionEx(int code, QDataStream &stream) = 0;

    // Codes; unknown codes answer false and leave the stream untouched
    virtual bool SetSpecialProperty(int code, QDataStream &stream, bool flag) = 0;
    virtual bool SetSpecialProperty(int code, const QByteArray &block, bool flag) = 0;
    virtual bool GetSpecialProperty(int code, QDataStream &stream) = 0;
    virtual bool SetAttribute(int code, QDataStream &stream, bool flag) = 0;
    virtual bool GetAttribute(int code, QDataStream &stream) = 0;
};
