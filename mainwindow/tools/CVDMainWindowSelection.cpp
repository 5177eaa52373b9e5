// Tools family: read-only questions about the selection, and undo and redo.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CBaseObject.h"
#include "CLayerController.h"
#include "CUndoRedo.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QGraphicsScene>

namespace {

// Answers what the current selection allows and moves the document through its history. The
// questions read the page, the layer controller or the main layer object and change nothing, and
// they give a plain negative or empty answer when there is no page or selection. A history step
// changes the document first, then marks it modified and repaints the scene. Undo and redo report
// the new availability last, because it depends on the step just made.
bool takesNoLayerStyle(int type)
{
    return type == ObjectType::EducationObject || type == ObjectType::Unlockable;
}

} // namespace

// Groups are expanded only to compare the selection with the number of layer rows; the lock tests
// below use the selection itself.
bool CVDMainWindow::selectObjCanDelete()
{
    IVdPage *page = GetCurrentPage();
    if (!page || !d->m_layerController)
        return false;
    const QList<CVDRootObject *> selected = page->getSelectedObjects();
    QList<CVDRootObject *> expanded;
    for (CVDRootObject *object : selected) {
        QList<CVDRootObject *> members;
        if (object && object->GetType() == ObjectType::Group)
            CLayerController::getChildObjects(object, members, true);
        else
            members.append(object);
        for (CVDRootObject *member : qAsConst(members)) {
            // Counts an object once when both it and its group are selected: a group giving 3
            // members plus one of those members makes 3, not 4.
            if (!expanded.contains(member))
                expanded.append(member);
        }
    }
    const int rows = d->m_layerController->getCount();
    if (rows == 0 || rows < expanded.size() || selected.isEmpty())
        return false;
    if (selected.size() == 1) {
        CVDRootObject *object = selected.first();
        if (!object)
            return true;
        if (object->isLocked() || (object->GetType() == ObjectType::Group && CLayerController::isGroupLocked(object)))
            return false;
        // An unlocked object can still sit inside a locked parent, so the parents are asked as
        // well.
        return !d->m_layerController->getParentState(object, QStringLiteral("locked"), QStringLiteral("true"));
    }
    return !CLayerController::isAnyLocked(selected);
}

bool CVDMainWindow::isImageObjectMainSelected()
{
    CVDRootObject *object = mainLayerObject();
    return object && object->GetType() == ObjectType::Image;
}

// Tells "no object" (-1) apart from "not an image" (0). Compare with 1, since -1 also counts as
// true in a condition.
int CVDMainWindow::isImageObjectSelected()
{
    CVDRootObject *object = mainLayerObject();
    if (!object)
        return -1;
    return object->GetType() == ObjectType::Image ? 1 : 0;
}

// A null argument means the selected object.
bool CVDMainWindow::isSvgType(CVDRootObject *pObj)
{
    CVDRootObject *object = pObj ? pObj : getSelectedObject();
    if (!object)
        return false;
    // For an object with a parent, only its own type and that of the direct parent count. The
    // MathObject test below is reached only by objects without a parent.
    if (CVDRootObject *parent = object->parentObject())
        return object->GetType() == ObjectType::SvgObject || parent->GetType() == ObjectType::SvgObject;
    return (object->GetType() == ObjectType::MathObject && object->GetSubType() == ObjectType::BezierPen)
        || object->GetType() == ObjectType::SvgObject;
}

// Needs exactly one selected object; two or more turn the layer style off.
bool CVDMainWindow::isEnableLayerStyle()
{
    IVdPage *page = GetCurrentPage();
    const QList<CVDRootObject *> selected = page ? page->getSelectedObjects() : QList<CVDRootObject *>();
    return selected.size() == 1 && selected.first() && !takesNoLayerStyle(selected.first()->GetType());
}

QVariantMap CVDMainWindow::getLayerEffectsParameters()
{
    IVdPage *page = GetCurrentPage();
    const QList<CVDRootObject *> selected = page ? page->getSelectedObjects() : QList<CVDRootObject *>();
    CVDRootObject *object = selected.isEmpty() ? nullptr : selected.first();
    // With several objects selected the first one speaks for all, and a hidden one gives an empty
    // map.
    return object && object->isVisible() ? object->getOtherParams() : QVariantMap();
}

namespace {

void markCurrentDocumentModified(IFramework *framework)
{
    if (IDocument *document = framework ? framework->getCurrentDocument() : nullptr)
        document->setModified(true);
}

// A history step moves objects without the canvas's own input: the selection frames are
// drawn again over the whole page.
void repaintPage(IVdPage *page)
{
    if (QGraphicsScene *scene = page ? page->getScene() : nullptr)
        scene->update();
}

} // namespace

void CVDMainWindow::undo()
{
    if (d->m_framework && d->m_framework->getCurrentTool() == ToolCode::AiMagicPen) {
        // Both steps come before the history moves, while the magic pen is still the current tool.
        d->m_restoreAiMagicPenTool = true;
        setObjBeforeDoAiMagicPenEffect(true);
    }
    if (!d->m_framework)
        return;
    d->m_framework->undo();
    markCurrentDocumentModified(d->m_framework);
    repaintPage(GetCurrentPage());
    emit undoredoStatusChanged(d->m_framework->canUndo(), d->m_framework->canRedo());
}

void CVDMainWindow::redo()
{
    if (!d->m_framework)
        return;
    d->m_framework->redo();
    markCurrentDocumentModified(d->m_framework);
    repaintPage(GetCurrentPage());
    emit undoredoStatusChanged(d->m_framework->canUndo(), d->m_framework->canRedo());
}

void CVDMainWindow::undoRedoToIndex(bool, int index)
{
    CUndoRedo *stack = CUndoRedo::GetInstance();
    if (!stack)
        return;
    // With the stack at 5, index 3 undoes and index 8 redoes. An equal index leaves the stack
    // alone, but the page is still repainted and the document marked as modified.
    if (index < stack->index())
        stack->undoToIndex(index);
    else if (index > stack->index())
        stack->redoToIndex(index);
    repaintPage(GetCurrentPage());
    markCurrentDocumentModified(d->m_framework);
}
