#pragma once

#include "IVdPage.h"

#include <QHash>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QVector>

#include <memory>
#include <vector>

class CBaseObject;
class CUndoRedo;
class CGroupObject;

// A page with its scene and object tree. Containers are the top level (null) and groups;
// each keeps its members bottom first.
class CVdPage : public QObject, public IVdPage
{
    Q_OBJECT

public:
    // The flag last: a placement of each of many objects stays small.
    struct Location {
        CVDRootObject *container = nullptr;
        int index = -1;
        bool inTree = false;
    };
    struct Placement {
        CVDRootObject *obj = nullptr;
        Location before;
        Location after;
    };
    using Placements = QVector<Placement>;

    explicit CVdPage(IDocument *document, QSizeF size, int dpi = 300, QObject *parent = nullptr);
    ~CVdPage() override;

    // Tree primitives used by the page's commands; none of them notifies or owns.
    Location locationOf(CVDRootObject *obj) const;
    bool contains(CVDRootObject *obj) const;
    // Answers where each placed object was before, in the order given. fresh: the
    // placements' before places were read just now and are taken as they are.
    QVector<Location> applyPlacements(const Placements &placements, bool after, bool fresh = false);
    void forgetObject(CVDRootObject *obj);
    void setObjectSelected(CVDRootObject *obj, bool select, bool notify);
    // Drops objects no longer in the tree from the selection; reports a change.
    void pruneSelection();
    void renumberAll();
    CUndoRedo *undoStack() const;
    // A text placed on the page and left without a word goes with the step that placed it,
    // as if never placed.
    void withdrawUntypedText(CBaseObject *text);

    // Work done by tree changes and selection reports, so tests can check that it grows
    // with what changed rather than with the page.
    struct WorkCounters {
        qint64 zWrites = 0;
        qint64 treeCopies = 0;
        qint64 selectionFlags = 0;
        // Members walked to find a place its z-value did not name.
        qint64 placeScans = 0;
        // Objects looked at for clipping roles after a change.
        qint64 clipChecks = 0;
        // Places of objects read (each read touches the object).
        qint64 placeReads = 0;
    };
    const WorkCounters &workCounters() const { return m_work; }
    void resetWorkCounters() { m_work = WorkCounters(); }

    // IVdPage
    IDocument *getDocument() const override { return m_document; }
    void bindDocument(IDocument *document) override { m_document = document; }
    QString getPageGuid() const override { return m_guid; }
    // A page read from a file keeps the id it was saved with.
    void restorePageGuid(const QString &guid);
    QGraphicsScene *getScene() const override;
    QRectF getPageRect() const override;
    QSizeF getPageSize() const override { return m_size; }
    void setPageSize(QSizeF size) override;
    QPoint centerPoint() const override { return m_viewCenter; }
    void setViewCenter(QPoint centre) override { m_viewCenter = centre; }
    void paint(QPainter *painter, const QRectF &visible) override;
    void updateRect(const QRectF &rect) override;

    QList<CVDRootObject *> getSelectedObjects() const override { return m_selection; }
    QList<CVDRootObject *> getObjects() const override { return m_top; }
    QList<CVDRootObject *> getAllObjects() const override;
    CVDRootObject *objectByKey(const QString &key) const override;
    CVDRootObject *findObjectById(const QString &id) const override;
    QList<CVDRootObject *> objectsPastedFrom(CVDRootObject *source, int mode) const override;
    void selectObject(CVDRootObject *obj) override;
    void select(CVDRootObject *obj) override;
    void selectAll() override;
    void clearSelection() override;
    void setSelection(const QList<CVDRootObject *> &objs) override;
    void setActiveObject(CVDRootObject *obj) override;
    CVDRootObject *getEditingObject() const override;
    void setEditingObject(CVDRootObject *obj, bool endEditing) override;
    void startEditObject(CVDRootObject *obj) override;
    CVDRootObject *getSelectionObject() const override { return m_selectionObject; }
    void setSelectionObject(CVDRootObject *obj) override { m_selectionObject = obj; }
    CVDRootObject *selectionGroup() const override { return nullptr; }
    CVDRootObject *getCutterObject() const override { return m_cutter; }
    void setCutterObject(CVDRootObject *obj) override { m_cutter = obj; }
    bool isCutterShown() const override;
    // Canvas cutting lasts while the crop frame is on the page.
    // The frame stays on the page once made; cutting is on only while it shows.
    bool isCanvasCutting() const override { return isCutterShown(); }
    bool beginImageClip(CVDRootObject *obj, int mode) override;
    void setPainterObject(CVDRootObject *obj, bool endEditing) override;

    bool addObject(CVDRootObject *obj, QPointF pos, bool select = true, bool withUndo = false) override;
    bool insertObject(CVDRootObject *container, CVDRootObject *anchor, CVDRootObject *obj, bool select,
                      bool withUndo, bool notify) override;
    void activateNewObject(CVDRootObject *obj) override;
    bool deleteObject(CVDRootObject *obj, bool withUndo) override;
    bool deleteObjects(const QList<CVDRootObject *> &objs, bool withUndo = true) override;
    CVDRootObject *createGroup(CVDRootObject *parent, CVDRootObject *before, const QString &name) override;
    CVDRootObject *createGroup(const PsdGroupData &data) override;
    CVDRootObject *createGroup(const QString &name = QString()) override;
    bool groupObjects(const QList<CVDRootObject *> &objs) override;
    bool ungroupObject(QList<CVDRootObject *> &outMembers, CVDRootObject *group) override;
    bool moveObjects(CVDRootObject *parent, CVDRootObject *anchor, const QList<CVDRootObject *> &objs, bool withUndo,
                     const QString &undoNameId, bool notify) override;
    bool mergeObjects(const QList<CVDRootObject *> &objs, const QList<QGraphicsItem *> &visibleOthers, void *r1,
                      bool b1, void *r2, bool b2) override;
    CVDRootObject *convertToImageObject(const QList<CVDRootObject *> &objs, void *reserved, bool flag) override;
    bool canMerge(const QList<CVDRootObject *> &objs) const override;
    bool canBeClipMask(CVDRootObject *obj) const override;
    bool isClipMaskTop(CVDRootObject *obj) const override;
    void setClipMask(CVDRootObject *obj, bool withUndo) override;
    void releaseClipMask(CVDRootObject *obj, bool withUndo) override;
    void commitLayerOrder() override;
    void commitLayerTree() override;

    QImage renderPageImage(bool withBackground, bool highQuality) override;
    bool renderPageImage(QImage &out, bool withBackground, bool highQuality) override;
    QImage renderPageImage(const QSize &size, bool highQuality) override;
    QImage renderAreaToImage(const QRectF &rect, const QColor &background) override;
    void getRenderLists(QList<QGraphicsItem *> &include, QList<QGraphicsItem *> &exclude) override;
    QImage renderToImage(const QColor &background, int withBackground, const QList<QGraphicsItem *> &include,
                         const QList<QGraphicsItem *> &exclude, const QRect &rect, bool clipToSelection) override;
    QImage renderObject(CVDRootObject *obj, bool withEffects) override;
    QImage getThumbnail(const QSize &size, bool withBackground) override;

    CPageBgProp *getBackground() const override;
    void setBackground(CPageBgProp *prop, bool refresh) override;
    // Null for a page without a fill or with a fully transparent colour.
    QImage getBackgroundImage() const override;
    void setBackgroundPicture(const QString &path) override;

    bool isBusy() const override;
    void setReferenceImage(const QImage *image) override;
    void applyReferenceImage() override {}
    QImage referenceImage() const { return m_reference; }
    bool stateQuery() const override;
    void panBegin() override {}
    void panEnd() override {}
    CVDRootObject *createBlankImage(const QString &name, const QColor &color, bool addUndo, bool select,
                                    bool emptyImage) override;
    void textToolStep() override {}
    bool handleArrowKeyPress(QKeyEvent *event, bool *handled) override;
    bool handleArrowKeyRelease(QKeyEvent *event, bool *handled) override;
    void setMode(int which, bool on) override;
    void setModeValue(qintptr value) override { m_modeValue = value; }
    void onClosing() override;

    void preparePage() override;
    void enterPage(bool forward) override;
    void setPageInactive(bool inactive) override;
    void stepFrame() override;

    QVariant getValue(const QString &key) const override { return m_values.value(key); }
    void setValue(const QString &key, const QVariant &value) override { m_values.insert(key, value); }

private:
    void changeClipMask(CVDRootObject *obj, bool on, bool withUndo);
    // Ends the edited object's editing (as its own finish would) and forgets it.
    void endEditing();
    QList<CVDRootObject *> *listOf(CVDRootObject *container);
    const QList<CVDRootObject *> *listOf(CVDRootObject *container) const;
    // The index obj took, or -1.
    int attach(CVDRootObject *obj, CVDRootObject *container, int index);
    void detach(CVDRootObject *obj);
    using Leaving = QVector<QPair<CVDRootObject *, Location>>;
    // Per container that members leave, which of its places they leave.
    QHash<CVDRootObject *, std::vector<bool>> leavingPlaces(const Leaving &leaving) const;
    // Takes objects out of the tree from the places given (read before any of them moved).
    void detachAll(const Leaving &leaving, const QHash<CVDRootObject *, std::vector<bool>> &places);
    // freshGroups: groups placed by this change, sorted.
    void renumber(CVDRootObject *container, int from = 0, const std::vector<CVDRootObject *> *freshGroups = nullptr);
    void setZ(CVDRootObject *obj, int index);
    void unflagSubtree(CVDRootObject *obj);
    bool isInside(CVDRootObject *obj, CVDRootObject *container) const;
    // Held by this page's top level, asked of the object itself: no page-wide set to keep.
    bool onTopLevel(CVDRootObject *obj) const;
    void runPlacement(const Placements &placements, UndoId::Code commandId, const QString &nameId, bool withUndo,
                      int notifyMode, const QList<CVDRootObject *> &ownedIfDone,
                      const QList<CVDRootObject *> &ownedIfUndone);
    // kept: distinct objects on the page.
    void applySelection(const QList<CVDRootObject *> &kept);
    void notifySelection();
    // now: the objects of m_selection, already hashed.
    void notifySelection(const QSet<CVDRootObject *> &now);

    IDocument *m_document = nullptr;
    std::unique_ptr<QGraphicsScene> m_scene;
    QString m_guid;
    QSizeF m_size;
    QPoint m_viewCenter;
    QList<CVDRootObject *> m_top;
    QList<CVDRootObject *> m_selection;
    // Objects whose selected flag this page has set.
    QSet<CVDRootObject *> m_flagged;
    // Counted from const look-ups too.
    mutable WorkCounters m_work;
    // Guarded: the edited object may go away while it is edited.
    QPointer<CBaseObject> m_editing;
    CVDRootObject *m_selectionObject = nullptr;
    CVDRootObject *m_cutter = nullptr;
    CVDRootObject *m_painterObject = nullptr;
    std::unique_ptr<CPageBgProp> m_background;
    QVariantMap m_values;
    QImage m_reference;
    qintptr m_modeValue = 0;
    bool m_inactive = false;
};
