#pragma once

#include "commands/CGeometryCmd.h"

#include <QEvent>
#include <QGraphicsItem>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>

class CBaseObject;
class CSelectionObject;
class CVDRootObject;
class IVdPage;
class QKeyEvent;
class QWidget;

// Mouse, touch and key handling on one page, by the framework's tool: select, move,
// resize and rotate handles, rubber band, guide drags and arrow nudges under the select
// tool; object creation by drag under drawing tools. Painter strokes are the canvas view's.
// Every finished drag is one undo step. Positions are page (scene) coordinates.
class CPageInteraction : public QObject
{
    Q_OBJECT

public:
    // The interaction of a page, made on first use and deleted with the page.
    static CPageInteraction *forPage(IVdPage *page);
    // The interaction of a page if it has one already.
    static CPageInteraction *existing(IVdPage *page);

    bool press(QPointF pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    bool move(QPointF pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    bool release(QPointF pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The selected objects dragged by `by` as a drag of the select tool that took hold of them
    // moves them: through `steps` pointer positions on the way, one undo step when let go.
    void dragSelectionBy(QPointF by, int steps);
    bool keyPress(QKeyEvent *event, bool *handled);
    bool keyRelease(QKeyEvent *event, bool *handled);
    // Abandons the running drag: geometry goes back, a half-drawn object is dropped. Arrow
    // nudges so far stand as their one step.
    void cancel();
    // Ends the Bezier pen's open path as it is; a path of one anchor goes.
    void endOpenPath();
    // Draws the selection frames and handles anew: the selection changed.
    void repaintOverlay();
    // A new object that waits for its words (an art text) goes where the next press lands,
    // framed by the drag, instead of that press acting on what lies there.
    void placeOnNextPress(CVDRootObject *obj);
    // A view whose viewport carries this property true shows pages as their content alone:
    // no selection frames, handles or region outlines (a presentation and its recording).
    static constexpr char ContentOnlyViewProperty[] = "pageContentOnly";
    static bool isContentOnly(const QWidget *viewport);

    // ACT_Def value of the running drag (ACT_NONE when idle).
    int currentAction() const { return m_action; }
    bool isBusy() const { return m_action != 0 || m_nudging; }
    QRectF rubberBand() const { return m_band; }
    // The handle (ACT_Def) of a selected object under pos, or ACT_NONE.
    int handleAt(CVDRootObject *obj, QPointF pos) const;
    // The object a click at pos picks: the topmost visible, unlocked one.
    CVDRootObject *objectAt(QPointF pos) const;
    // Whether pos is on a resize handle of the page's shown crop frame: such a press
    // reshapes the frame whatever the tool.
    bool isFrameHandleAt(QPointF pos) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The page's selection object made at the first press under the selection tool, armed
    // with the image-select record of the tool settings; null when it cannot be made.
    CSelectionObject *createSelectionObject();
    explicit CPageInteraction(IVdPage *page, QObject *parent);
    double handleSize() const;
    // The part of the page's shown crop frame under pos: a resize handle its locks leave,
    // ACT_MOVE inside it, else ACT_NONE; keepsRatio tells whether its ratio is locked.
    int frameHandleAt(QPointF pos, bool *keepsRatio) const;
    QPolygonF frameOf(CVDRootObject *obj) const;
    void beginGeometry(const QList<CVDRootObject *> &objs);
    void commitGeometry(const QString &nameId);
    void pruneTargets();
    void restoreTargets();
    void applyResize(QPointF pos, bool keepAspect);
    bool startCreation(int tool, QPointF pos, Qt::KeyboardModifiers modifiers);
    // To the object being drawn unless another is named.
    void deliver(QEvent::Type type, QPointF pos, Qt::KeyboardModifiers modifiers, CBaseObject *to = nullptr);
    // A new text at pos; with a frame, a box text of the frame's size there.
    void placeText(QPointF pos, const QRectF &frame = QRectF());
    // The text the text tool types into at pos: the topmost visible, unlocked text there.
    CBaseObject *textAt(QPointF pos) const;
    bool pressText(QPointF pos, Qt::KeyboardModifiers modifiers);
    // Where the drag from the press to pos puts the object waiting for its place.
    void moveWaitingObject(QPointF pos);
    void finishCreation(QPointF pos, Qt::KeyboardModifiers modifiers);
    void dropCreation();
    bool pressPath(QPointF pos, Qt::KeyboardModifiers modifiers);
    void hoverPath(QPointF pos, Qt::KeyboardModifiers modifiers);
    void releasePath(QPointF pos, Qt::KeyboardModifiers modifiers);
    void reportPathCursor(int cursor);

    IVdPage *m_page;
    QGraphicsItem *m_overlay = nullptr;
    int m_action = 0;
    QPointF m_pressPos;
    QPointF m_lastPos;
    QRectF m_band;
    // Objects may go away between events of a drag (undo, a script): pruned before use.
    QList<QPointer<CBaseObject>> m_targets;
    QList<CGeometryCmd::State> m_before;
    int m_guideId = 0;
    double m_guideStart = 0.0;
    // The object being drawn: on the scene, not yet on the page.
    QPointer<CBaseObject> m_creating;
    QPointer<CSelectionObject> m_selection;
    // The Bezier pen's path: the one still open, and the one the running gesture edits.
    QPointer<CBaseObject> m_openPath;
    QPointer<CBaseObject> m_pathTarget;
    bool m_pathOnPage = false;
    int m_pathCursor = -1;
    // The edited text that took the running press.
    QPointer<CBaseObject> m_editTarget;
    // The object the next press places (placeOnNextPress).
    QPointer<CBaseObject> m_waitingPlace;
    bool m_nudging = false;
    // The running drag reshapes the crop frame, which is no page content: no undo step.
    bool m_framing = false;
    bool m_frameKeepsRatio = false;
    bool m_bandAdds = false;
};
