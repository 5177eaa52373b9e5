#pragma once

#include "CMaskItem.h"
#include "CObjectData.h"
#include "CPageBgProp.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"

#include <QGraphicsTextItem>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <functional>
#include <memory>

class CMaskObject;
class CStyledLayer;
class CUndoRedo;

// Common state and behaviour of every page object.
class CBaseObject : public QGraphicsTextItem, public CVDRootObject
{
    Q_OBJECT

public:
    CBaseObject(int type, bool flag, QGraphicsItem *parent = nullptr, IVdPage *page = nullptr);
    ~CBaseObject() override;

    // Item data key left to the application.
    static constexpr int kAppDataKey = 8226;
    // Stream framing of the base data.
    static constexpr quint32 kBaseMagic = 0x56444f42;
    static constexpr quint16 kBaseVersion = 1;

    static CBaseObject *fromRoot(CVDRootObject *obj);
    // While it lives the object draws its content hidden or not, as its preview (a
    // layer's thumbnail) shows it; members hidden in a group stay hidden.
    class ShownForPreview
    {
    public:
        explicit ShownForPreview(CVDRootObject *obj);
        ~ShownForPreview();
        ShownForPreview(const ShownForPreview &) = delete;
        ShownForPreview &operator=(const ShownForPreview &) = delete;

    private:
        CBaseObject *m_obj;
        bool m_was = false;
    };
    static CVDRootObject *rootOfItem(QGraphicsItem *item);
    // Raises the process id counter so new ids never repeat a loaded one.
    static void reserveObjId(int id);

    // Used by the page and the group to keep the tree.
    void setParentObjectInternal(CVDRootObject *parent);
    // The page whose tree holds this object now (a deleted object kept for undo belongs to
    // its page but is in no tree).
    const IVdPage *treePage() const { return m_treePage; }
    void setTreePage(const IVdPage *page) { m_treePage = page; }
    QRectF boundingRect() const override;
    // The one guard of what an object draws: where painter paints the scene with the page's
    // picture under the items, the picture shows the content and the object draws only what
    // views show over it; everywhere else (renders, previews) it draws its content.
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) final;
    // Whether painter paints the scene with the page's picture under the items.
    bool shownByPage(const QPainter *painter) const;
    // Whether the object draws itself in views, out of the page's picture (a text being typed).
    virtual bool drawsItselfInView() const { return false; }
    bool isSelectedOnPage() const { return m_selected; }
    void setSelectedFlag(bool selected) { m_selected = selected; }
    QVariantMap paramMap() const { return m_paramMap; }
    // True once a factory or a load gave the creation id; the framework fills it otherwise.
    bool hasCreateInfo() const;
    // A copy gets its own key and id (members of a group too).
    void renewIdentity();
    void setParamMap(const QVariantMap &map) { m_paramMap = map; }
    // Set by the page while a drawing tool's drag creates this object.
    void setBeingDrawn(bool drawn) { m_beingDrawn = drawn; }
    // The composition mode of "org_blendmode" (SourceOver when none or unknown), which
    // each kind sets in its own paint so a view and the renderer composite alike.
    QPainter::CompositionMode blendMode() const;
    bool isBeingDrawn() const { return m_beingDrawn && !m_createFinished; }
    // Presentation playback of kinds that move on their own. What a show displays
    // never touches the picture, the modified flag or the undo stack.
    virtual void showStart() {}
    virtual void showStep(int milliseconds) { Q_UNUSED(milliseconds) }
    virtual void showStop() {}
    // Ends editing in place (kinds edited in place finish as their own finish would).
    virtual void endEditing() {}
    // A guide drawn over the object (the G'MIC dialogs') takes the mouse before any tool;
    // true when it used the event.
    virtual bool guideMouseEvent(QGraphicsSceneMouseEvent *event)
    {
        Q_UNUSED(event)
        return false;
    }
    // Every object of the tree below and including obj.
    static void forEachInTree(const QList<CVDRootObject *> &objs, const std::function<void(CBaseObject *)> &visit);

    QGraphicsItem *GetGraphicsItemPtr() override;

    // Identity and structure
    int GetType() const override;
    int GetSubType() const override;
    void setSubType(int subType) override;
    int getCreateType() const override;
    int getCreateArg() const override;
    void setCreateInfo(int createType, int createArg) override;
    int getObjId() const override;
    void setObjId(int id) override;
    QString getObjectGUID() const override;
    bool isGroup() const override;
    CVDRootObject *parentObject() const override;
    QList<CVDRootObject *> getChildObjects(int mode) const override;
    IVdPage *GetPage() const override;
    void setBelongPage(IVdPage *page) override;
    IDocument *getDocument() const override;

    // State
    bool isVisible() const override;
    void setVisible(bool visible, bool withUndo = false) override;
    bool isShowContent() const override;
    void setShowContent(bool show, bool withUndo, bool recurse, bool notify) override;
    bool groupShowContent() const override;
    bool isLocked() const override;
    void setLocked(bool locked, bool withUndo, bool recurse) override;
    void setEditable(bool editable) override;
    bool isCreateFinished() const override;
    void onCreateFinished(bool byUser) override;
    bool canDo(int op) const override;
    bool isSupportProperty(int code) const override;
    QSet<int> &codeList() override;
    bool isPreview() const override;
    bool isActionResize() const override;
    int currentAction() const override;
    bool isEmpty() const override;
    QString getLocalDisplayInfo(const QString &what, ILocalize *localize) const override;
    void destroy() override;

    // Parameters and attributes
    QVariantMap getOtherParams() const override;
    QVariant getOtherParams(const QString &key) const override;
    void setOtherParams(const QVariantMap &params, bool fromUndo) override;
    void setOtherParams(const QString &key, const QVariant &value) override;
    void setTempValue(const QString &key, const QVariant &value) override;
    QVariant getTempValue(const QString &key) const override;
    bool getAllAttributes(QVariantMap &attributes) override;
    QVariantMap getAllAttributes() override;
    bool setAllAttributes(const QVariantMap &attributes, bool commit) override;
    bool GetSettingJson(QString &json) override;
    bool SetSettingJson(const QString &json, bool b1, bool b2) override;
    CObjectData &getObjectData() override;
    int getScaleType() const override;
    void setScaleType(int type) override;
    int getScaleValue() const override;
    void setScaleValue(int value) override;
    QByteArray &getDataPtr() override;
    QVariant execCommand(const QString &cmd, const QVariantList &args) override;

    // Geometry (page coordinates, unrotated frame)
    QPointF getPos() const override;
    void setPos(QPointF pos, bool withUndo) override;
    void setCenterPos(QPointF centre, QSizeF size) override;
    QSizeF getSize() const override;
    void setSize(QSizeF size, bool withUndo, bool scaleContent) override;
    QSize getImageSize() const override;
    double getRotate() const override;
    void rotateObj(double degrees, bool withUndo) override;
    void setRotate(int degrees, QPointF centre, bool withUndo) override;
    void setRotateByCenter(double degrees) override;
    QRectF getRotateObjPos() const override;
    QRectF getClientRect() const override;
    void setClientRect(QRectF rect) override;
    QPainterPath getClientPath() const override;
    QPainterPath shapeClient() const override;
    double getCurZoomRate() const override;
    bool isMirror() const override;
    void setMirror(bool mirror, bool withUndo) override;
    bool isFlip() const override;
    void setFlip(bool flip, bool withUndo) override;
    double getZorder() const override;
    void setZorder(double z, int reserved, bool withUndo) override;
    void resizeObjBegin(void *reserved) override;
    void resizeObjDone(void *reserved) override;
    void updateAfterObjRectChanged(QGraphicsItem *item, bool flag) override;
    void updateEx(QRectF rect) override;
    void recalHandlePosData() override;
    void updataHandlePosition() override;
    bool motionCanBePath() const override;
    QPainterPath motionPath() const override;
    void setMotionPath(const QPainterPath &path) override;
    QStringList motionFollowers() const override;
    void setMotionFollowers(const QStringList &keys) override;

    // Pen, fill, opacity
    QPen getMyPen() const override;
    void setMyPen(const QPen &pen, bool withUndo) override;
    void setMyPenColor(const QColor &color, bool withUndo) override;
    void setMyPenWidth(int width, bool withUndo) override;
    CPageBgProp &getFillProp() override;
    void setFillPropEx(CPageBgProp *prop, const QString &action) override;
    QBrush getBackgroundBrush() const override;
    void setBackgroundBrush(const QBrush &brush) override;
    void getBorderMargin(int &horizontal, int &vertical) const override;
    void setBorderMargin(int horizontal, int vertical) override;
    void setOpacity(int percent) override;
    void setOpacityEx(int percent, bool commit) override;
    int getOpacityEx() const override;

    // Selection, handles, hit tests
    void doSelected(bool select, bool notify) override;
    void setShowHandles(QGraphicsItem *item, bool show, bool flag) override;
    void setHandlesDisable(int handle, bool disable) override;
    bool isHandleDisabled(int handle) const { return m_disabledHandles.contains(handle); }
    // False while a mode (image clip) draws its own handles over the object.
    bool handlesShown() const { return m_handlesShown; }
    int HitTestHandle(QPointF itemPt) override;
    QString getCurrentCursor(QPointF pt, Qt::KeyboardModifiers modifiers) override;
    bool hasSelectionRegion() const override;
    bool getObjectSelectionBouding(QImage &mask, QRect &rect) override;

    // Images
    bool getPreviewImage(QImageEx &out, int w, int h, bool keepAspect, int flags) override;
    QImage getPreviewImage(QSize size, bool keepAspect, int flags) override;
    QImage getImageBySpecialProperty(int w, int h, bool keepAspect, int code,
                                             const QByteArray &block) override;
    bool loadFromImage(const QImage *image) override;
    bool loadFromFile(const QString &path) override;
    bool getImageCache(QImage &out, QRectF rect, double zoom, bool b1, bool b2, double d) override;
    void clearLayerEffectCache(int reason) override;
    // The layer with its style drawn, kept between paints.
    CStyledLayer &styledLayer();
    void beginPaint() override;
    void endPaint() override;

    // Masks
    CMaskItem *getMaskItem(int type) override;
    bool addMaskImage(const QImage &grey8, bool enabled, bool inverted, QRectF rect,
                              double rotate, bool linked, bool withUndo) override;
    void setMaskParameters(int param1, int param2) override;
    // The whole layer mask, for undo and previews; a null image is no mask.
    struct MaskState {
        QImage image;
        QRectF rect;
        double rotate = 0.0;
        bool enabled = false;
        bool inverted = false;
        bool linked = false;
        // CMaskItem's density and feather fields.
        int param1 = 0;
        int param2 = 0;
    };
    MaskState maskState() const;
    // The views and caches follow a changed mask.
    void maskChanged();
    virtual void setMaskState(const MaskState &state);

    // Persistence
    bool save(QDataStream &stream) override;
    bool load(QDataStream &stream) override;
    bool saveJson(QJsonObject &json) override;
    bool loadJson(QJsonObject &json) override;
    void SaveBaseData(QDataStream &stream) override;
    bool LoadBaseData(QDataStream &stream) override;
    void SaveJsonBaseData(QJsonObject &json, QGraphicsItem *item) override;
    bool LoadJsonBaseData(const QJsonObject &json, QGraphicsItem *item) override;
    bool addTrackingPoint(int x, int y) override;
    QVector<QPoint> &trackingPoints() override;
    void clearTrackingPoints() override;
    QRectF creationBounds() const override;
    void setCreationBounds(QRectF bounds) override;
    void regenRegionShape(QGraphicsItem *item) override;
    QPainterPath shape_base() const override;
    void RecordAction(int code, const QByteArray &data) override;
    bool SavePropertyForPlayback(QDataStream &stream) override;
    bool LoadPropertyForPlayback(QDataStream &stream) override;
    bool DoPlaybackActionEx(int code, QDataStream &stream) override;

    // Codes; unknown codes answer false and leave the stream untouched
    bool SetSpecialProperty(int code, QDataStream &stream, bool flag) override;
    bool SetSpecialProperty(int code, const QByteArray &block, bool flag) override;
    bool GetSpecialProperty(int code, QDataStream &stream) override;
    bool SetAttribute(int code, QDataStream &stream, bool flag) override;
    bool GetAttribute(int code, QDataStream &stream) override;

protected:
    // The object as the page's picture shows it, in item coordinates, the painter's state
    // restored afterwards: by default its fill.
    virtual void drawContent(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget);
    // What a view shows of the object over the page's picture (marks, guides, the hint of an
    // empty object), the painter's state restored afterwards.
    virtual void drawOverPicture(QPainter *painter, QWidget *widget)
    {
        Q_UNUSED(painter)
        Q_UNUSED(widget)
    }
    // Reports a change of part of the object (item coordinates) as that part alone: while the
    // page's picture follows the scene's changes, the scene widens an item's own update to
    // its whole box.
    void updatePart(const QRectF &rect);
    // Creation by drag for kinds without input of their own: page-coordinate tracking
    // points, finished on release unless the drag was a click. Otherwise the item's own.
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    // Coming onto a page or leaving it, the object tells the page's compositor, which
    // keeps where styles draw.
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    virtual void applyGeometry();
    void setClientRectAndSize(const QRectF &rect);
    void notifyState(ObjectState::Code code);
    // Writes from's entries over into's; true (the answer of kinds that report attributes).
    static bool mergeAttributes(QVariantMap &into, const QVariantMap &from);
    void syncLayerStyle(const QVariantMap &changed);
    CUndoRedo *undoStack() const;
    void pushGeometry(const QSizeF &oldSize, const QPointF &oldPos, const QSizeF &newSize, const QPointF &newPos);

    int m_type = 0;
    int m_subType = 0;
    int m_createType = 0;
    int m_createArg = 0;
    bool m_createInfoSet = false;
    int m_objId = 0;
    QString m_guid;
    IVdPage *m_page = nullptr;
    CVDRootObject *m_parentObject = nullptr;
    const IVdPage *m_treePage = nullptr;
    QPointF m_pos;
    QSizeF m_size{100.0, 100.0};
    QRectF m_clientRect{0.0, 0.0, 100.0, 100.0};
    double m_rotate = 0.0;
    bool m_mirror = false;
    bool m_flip = false;
    double m_z = 0.0;
    bool m_visible = true;
    bool m_showContent = true;
    bool m_previewing = false;
    bool m_locked = false;
    bool m_editable = true;
    bool m_createFinished = false;
    bool m_beingDrawn = false;
    bool m_selected = false;
    bool m_keepAspect = false;
    int m_opacity = 100;
    QPen m_pen{Qt::black, 1.0};
    CPageBgProp m_fill;
    std::unique_ptr<CPageBgProp> m_fillBeforePreview;
    QBrush m_backgroundBrush;
    int m_borderH = 0;
    int m_borderV = 0;
    QVariantMap m_otherParams;
    QVariantMap m_tempValues;
    QVariantMap m_paramMap;
    QImage m_maskImage;
    QRectF m_maskRect;
    double m_maskRotate = 0.0;
    bool m_maskEnabled = false;
    bool m_maskInverted = false;
    bool m_maskLinked = false;
    qint32 m_maskParam1 = 0;
    qint32 m_maskParam2 = 0;
    // What getMaskItem answers; the mask object follows the mask at each call.
    CMaskItem m_maskItem;
    std::unique_ptr<CMaskObject> m_maskObject;
    int m_scaleType = 1;
    int m_scaleValue = 1;
    QPainterPath m_motionPath;
    QStringList m_motionFollowers;
    qint32 m_privateState = 5;
    bool m_loaded = false;
    QSet<int> m_codeList;
    QSet<int> m_disabledHandles;
    bool m_handlesShown = true;
    CObjectData m_objectData;
    QByteArray m_dataBuffer;
    QVector<QPoint> m_trackingPoints;
    QRectF m_creationBounds;
    bool m_resizing = false;
    QSizeF m_resizeStartSize;
    QPointF m_resizeStartPos;
    std::unique_ptr<CStyledLayer> m_styledLayer;
};
