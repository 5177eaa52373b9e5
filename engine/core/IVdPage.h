/*
 * Declares the contract through which loaders, rendering and change messages reach a page without
 * knowing its class. A loader has an object made, hands it over with addObject, then nests it with
 * moveObjects. Until addObject succeeds the object is the caller's to destroy; afterwards the page
 * owns it and it goes through deleteObject. Apart from the destructor every method is pure
 * virtual, so a method added here must be implemented in each concrete page class.
 */
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

class CPageBgProp;
class CVDRootObject;
class IDocument;
class QGraphicsItem;
class QGraphicsScene;
class QImageEx;
class QKeyEvent;
class QPainter;
struct PsdGroupData;

// A page: a graphics scene, a background, an ordered object tree and the selection.
class IVdPage
{
public:
    virtual ~IVdPage() = default;

    // May be null: PageChange::of checks it and then names the page without a document.
    virtual IDocument *getDocument() const = 0;
    virtual void bindDocument(IDocument *document) = 0;
    // Names the page in messages that can outlive it, where a pointer would dangle.
    virtual QString getPageGuid() const = 0;
    virtual QGraphicsScene *getScene() const = 0;
    // (0, 0, w, h): the page's own rectangle, never the scene rect of the view.
    virtual QRectF getPageRect() const = 0;
    virtual QSizeF getPageSize() const = 0;
    virtual void setPageSize(QSizeF size) = 0;
    virtual QPoint centerPoint() const = 0;
    virtual void setViewCenter(QPoint centre) = 0;
    virtual void paint(QPainter *painter, const QRectF &visible) = 0;
    virtual void updateRect(const QRectF &rect) = 0;

    // Object tree and selection
    virtual QList<CVDRootObject *> getSelectedObjects() const = 0;
    // The list is returned by value, so a loop over it is not disturbed when the tree changes. Its
    // pointers are still the page's own objects and are invalid once those are deleted.
    virtual QList<CVDRootObject *> getObjects() const = 0;
    virtual QList<CVDRootObject *> getAllObjects() const = 0;
    virtual CVDRootObject *objectByKey(const QString &key) const = 0;
    virtual CVDRootObject *findObjectById(const QString &id) const = 0;
    virtual QList<CVDRootObject *> objectsPastedFrom(CVDRootObject *source, int mode) const = 0;
    virtual void selectObject(CVDRootObject *obj) = 0;
    virtual void select(CVDRootObject *obj) = 0;
    virtual void selectAll() = 0;
    virtual void clearSelection() = 0;
    virtual void setSelection(const QList<CVDRootObject *> &objs) = 0;
    virtual void setActiveObject(CVDRootObject *obj) = 0;
    virtual CVDRootObject *getEditingObject() const = 0;
    virtual void setEditingObject(CVDRootObject *obj, bool endEditing) = 0;
    virtual void startEditObject(CVDRootObject *obj) = 0;
    virtual CVDRootObject *getSelectionObject() const = 0;
    virtual void setSelectionObject(CVDRootObject *obj) = 0;
    virtual CVDRootObject *selectionGroup() const = 0;
    virtual CVDRootObject *getCutterObject() const = 0;
    virtual void setCutterObject(CVDRootObject *obj) = 0;
    virtual bool isCutterShown() const = 0;
    virtual bool isCanvasCutting() const = 0;
    virtual bool beginImageClip(CVDRootObject *obj, int mode) = 0;
    virtual void setPainterObject(CVDRootObject *obj, bool endEditing) = 0;

    // Building the tree
    virtual bool addObject(CVDRootObject *obj, QPointF pos, bool select = true, bool withUndo = false) = 0;
    virtual bool insertObject(CVDRootObject *container, CVDRootObject *anchor, CVDRootObject *obj,
                              bool select, bool withUndo, bool notify) = 0;
    virtual void activateNewObject(CVDRootObject *obj) = 0;
    // With withUndo false the object goes without an undo step, as createTextObject does to
    // discard a text whose payload was refused.
    virtual bool deleteObject(CVDRootObject *obj, bool withUndo) = 0;
    // Here withUndo defaults to true, while addObject defaults it to false. Pass it explicitly
    // where the two must match. An override that declares other defaults does not change them for
    // calls made through IVdPage.
    virtual bool deleteObjects(const QList<CVDRootObject *> &objs, bool withUndo = true) = 0;
    virtual CVDRootObject *createGroup(CVDRootObject *parent, CVDRootObject *before, const QString &name) = 0;
    // The record is only forward declared here, so a caller that builds one needs PsdGroupData.h.
    virtual CVDRootObject *createGroup(const PsdGroupData &data) = 0;
    // The only overload that can be called with no arguments; the name is then a null QString.
    virtual CVDRootObject *createGroup(const QString &name = QString()) = 0;
    virtual bool groupObjects(const QList<CVDRootObject *> &objs) = 0;
    // The return value tells success; the former members come back through `outMembers`, which is
    // the first parameter, ahead of the group.
    virtual bool ungroupObject(QList<CVDRootObject *> &outMembers, CVDRootObject *group) = 0;
    // A null parent means the page's top level. The anchor is the sibling the objects go below,
    // and null when there is none above them. nestLayerEntries relies on both and passes an empty
    // undo name because it records no undo.
    virtual bool moveObjects(CVDRootObject *parent, CVDRootObject *anchor, const QList<CVDRootObject *> &objs,
                             bool withUndo, const QString &undoNameId, bool notify) = 0;
    // r1 and r2 are untyped, so the compiler accepts whatever pointer is passed and cannot catch
    // swapped arguments.
    virtual bool mergeObjects(const QList<CVDRootObject *> &objs, const QList<QGraphicsItem *> &visibleOthers,
                              void *r1, bool b1, void *r2, bool b2) = 0;
    virtual CVDRootObject *convertToImageObject(const QList<CVDRootObject *> &objs, void *reserved, bool flag) = 0;
    virtual bool canMerge(const QList<CVDRootObject *> &objs) const = 0;
    virtual bool canBeClipMask(CVDRootObject *obj) const = 0;
    virtual bool isClipMaskTop(CVDRootObject *obj) const = 0;
    virtual void setClipMask(CVDRootObject *obj, bool withUndo) = 0;
    virtual void releaseClipMask(CVDRootObject *obj, bool withUndo) = 0;
    virtual void commitLayerOrder() = 0;
    virtual void commitLayerTree() = 0;

    // Rendering (filled by the renderer; empty pictures until then)
    virtual QImage renderPageImage(bool withBackground, bool highQuality) = 0;
    // Unlike the overload above, this one reports success separately from the picture it writes to
    // `out`.
    virtual bool renderPageImage(QImage &out, bool withBackground, bool highQuality) = 0;
    virtual QImage renderPageImage(const QSize &size, bool highQuality) = 0;
    virtual QImage renderAreaToImage(const QRectF &rect, const QColor &background) = 0;
    // Fills two lists of the types that renderToImage takes as `include` and `exclude`.
    virtual void getRenderLists(QList<QGraphicsItem *> &include, QList<QGraphicsItem *> &exclude) = 0;
    // withBackground is an int here but a bool in the other render calls; a `true` passed in
    // arrives as 1.
    virtual QImage renderToImage(const QColor &background, int withBackground, const QList<QGraphicsItem *> &include,
                                 const QList<QGraphicsItem *> &exclude, const QRect &rect, bool clipToSelection) = 0;
    virtual QImage renderObject(CVDRootObject *obj, bool withEffects) = 0;
    virtual QImage getThumbnail(const QSize &size, bool withBackground) = 0;

    // Background
    virtual CPageBgProp *getBackground() const = 0;
    virtual void setBackground(CPageBgProp *prop, bool refresh) = 0;
    virtual QImage getBackgroundImage() const = 0;
    virtual void setBackgroundPicture(const QString &path) = 0;

    // Interaction state
    virtual bool isBusy() const = 0;
    virtual void setReferenceImage(const QImage *image) = 0;
    virtual void applyReferenceImage() = 0;
    virtual bool stateQuery() const = 0;
    virtual void panBegin() = 0;
    virtual void panEnd() = 0;
    virtual CVDRootObject *createBlankImage(const QString &name, const QColor &color, bool addUndo,
                                            bool select, bool emptyImage) = 0;
    virtual void textToolStep() = 0;
    virtual bool handleArrowKeyPress(QKeyEvent *event, bool *handled) = 0;
    virtual bool handleArrowKeyRelease(QKeyEvent *event, bool *handled) = 0;
    virtual void setMode(int which, bool on) = 0;
    // qintptr is wide enough to carry a pointer as well as a number.
    virtual void setModeValue(qintptr value) = 0;
    virtual void onClosing() = 0;

    // Presentation
    virtual void preparePage() = 0;
    virtual void enterPage(bool forward) = 0;
    virtual void setPageInactive(bool inactive) = 0;
    virtual void stepFrame() = 0;

    virtual QVariant getValue(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
};

// Lets a page pointer travel in a QVariant. Only the pointer is stored, so the variant does not
// keep the page alive.
Q_DECLARE_METATYPE(IVdPage *)
