/*
 * Runs a document's history on top of QUndoStack: a push, undo or redo goes to Qt's stack, then
 * marks the document modified and reports the change. Reports go out just for the stack
 * GetInstance() answers. While a group is open, pushes join its macro unreported and undo and redo
 * do nothing; closing the outermost group makes one report. Objects given to retire() are deleted
 * after the commands that may name them, in clear() and in the destructor.
 */
#include "CUndoRedo.h"

#include "CEngineCallLog.h"
#include "CNotifyDispatcher.h"
#include "CVDRootObject.h"
#include "CWbUndoCmd.h"
#include "IDocument.h"

#include <QPointer>

namespace {

CUndoRedo *currentStack = nullptr;

// Built on first use without a document, so markModified() does nothing for it.
CUndoRedo *scratchStack()
{
    static CUndoRedo scratch;
    return &scratch;
}

const char kUndoIface[] = "CUndoRedo";

// The window keeps the history of the current document only: other stacks change quietly.
void report(const CUndoRedo *stack, UndoHistory::Change kind, int index, int count, UndoStep::Kind step, int code)
{
    if (CUndoRedo::GetInstance() != stack)
        return;
    CNotifyDispatcher::undoRedoChanged(kind, index, count);
    CNotifyDispatcher::undoRedoApplied(step, static_cast<UndoId::Code>(code));
}

} // namespace

CUndoRedo::CUndoRedo(IDocument *document, QObject *parent) : QUndoStack(parent), m_document(document) {}

CUndoRedo::~CUndoRedo()
{
    // From here GetInstance() falls back to the scratch stack instead of answering a stack that is
    // being destroyed.
    if (currentStack == this)
        currentStack = nullptr;
    // Commands may still name retired objects in their destructors: drop them first.
    QUndoStack::clear();
    deleteRetired();
}

CUndoRedo *CUndoRedo::GetInstance()
{
    return currentStack ? currentStack : scratchStack();
}

void CUndoRedo::setCurrent(CUndoRedo *stack)
{
    currentStack = stack;
    // Once a document's stack takes over, the steps left on the scratch stack go, along with the
    // objects retired there.
    if (stack)
        scratchStack()->clear();
}

int CUndoRedo::commandCode(const QUndoCommand *cmd)
{
    if (!cmd)
        return UndoId::None;
    if (cmd->id() != UndoId::None)
        return cmd->id();
    // A macro made by beginMacro() has no id of its own, so its children are searched depth first:
    // an id inside a nested group wins over a later sibling's.
    for (int i = 0; i < cmd->childCount(); ++i) {
        const int code = commandCode(cmd->child(i));
        if (code != UndoId::None)
            return code;
    }
    return UndoId::None;
}

void CUndoRedo::markModified()
{
    if (m_document)
        m_document->setModified(true);
}

void CUndoRedo::push(CWbUndoCmd *cmd)
{
    if (!cmd)
        return;
    // Read before the push, as Qt may delete cmd there: when it merges into the step below or
    // turns obsolete.
    const int code = cmd->id();
    CEngineCallLog::record(kUndoIface, "push", code);
    // Whether Qt could merge cmd into the newest step. A merge leaves count() as it was, just like
    // a dropped command, so afterwards the two could not be told apart.
    const bool mayMerge = code != -1 && m_groupDepth == 0 && index() > 0 && command(index() - 1)->id() == code;
    const int countBefore = count();
    QUndoStack::push(cmd);
    if (m_groupDepth > 0)
        return; // reported once when the outermost group closes
    // A merged or dropped command is already deleted; compare the address only.
    const bool added = index() > 0 && command(index() - 1) == cmd;
    // A dropped command may still have cut off undone steps: with three steps, one of them undone,
    // count() goes from 3 to 2, and that is reported.
    if (added)
        cmd->setIdxCmd(index() - 1);
    else if (!mayMerge && count() == countBefore)
        return; // it changed nothing: no step, nothing to report
    markModified();
    report(this, UndoHistory::Pushed, index(), count(), UndoStep::Done, code);
}

void CUndoRedo::undo()
{
    if (!canUndo() || m_groupDepth > 0)
        return;
    // Read before the undo, which moves index() down: from index 3 it undoes command 2, and
    // command(index() - 1) would then name command 1.
    const int code = commandCode(command(index() - 1));
    CEngineCallLog::record(kUndoIface, "undo");
    QUndoStack::undo();
    markModified();
    report(this, UndoHistory::Undone, index(), count(), UndoStep::Undone, code);
}

void CUndoRedo::redo()
{
    if (!canRedo() || m_groupDepth > 0)
        return;
    const int code = commandCode(command(index()));
    CEngineCallLog::record(kUndoIface, "redo");
    QUndoStack::redo();
    markModified();
    report(this, UndoHistory::Redone, index(), count(), UndoStep::Redone, code);
}

void CUndoRedo::undoToIndex(int target)
{
    if (m_groupDepth > 0 || target < 0 || target >= index())
        return;
    CEngineCallLog::record(kUndoIface, "undoToIndex", target);
    int code = UndoId::None;
    // The report names the newest undone step that has an id: from index 5 to target 2 it asks
    // commands 4, 3 and 2.
    for (int i = index() - 1; i >= target && code == UndoId::None; --i)
        code = commandCode(command(i));
    // isHistoryFrozen() answers true to whatever runs while setIndex() walks through the steps.
    m_frozen = true;
    QUndoStack::setIndex(target);
    m_frozen = false;
    markModified();
    report(this, UndoHistory::UndoneTo, index(), count(), UndoStep::Undone, code);
}

void CUndoRedo::redoToIndex(int target)
{
    if (m_groupDepth > 0 || target <= index() || target > count())
        return;
    CEngineCallLog::record(kUndoIface, "redoToIndex", target);
    // Taken before setIndex() moves index(). The report carries this number in place of count():
    // from index 2 to target 5 it is 3, and commands 2, 3 and 4 are asked for an id.
    const int steps = target - index();
    int code = UndoId::None;
    for (int i = index(); i < target && code == UndoId::None; ++i)
        code = commandCode(command(i));
    m_frozen = true;
    QUndoStack::setIndex(target);
    m_frozen = false;
    markModified();
    report(this, UndoHistory::RedoneTo, index(), steps, UndoStep::Redone, code);
}

void CUndoRedo::clear()
{
    CEngineCallLog::record(kUndoIface, "clear");
    while (m_groupDepth > 0) {
        --m_groupDepth;
        QUndoStack::endMacro();
    }
    // Commands go before the retired objects they may name. Clearing neither marks the document
    // modified nor sends a report.
    QUndoStack::clear();
    deleteRetired();
}

bool CUndoRedo::withdrawNewest()
{
    if (m_groupDepth > 0 || index() == 0 || index() != count())
        return false;
    CEngineCallLog::record(kUndoIface, "withdrawNewest");
    // Undone here: an obsolete command leaves the stack on undo without being undone.
    auto *newest = const_cast<QUndoCommand *>(command(index() - 1));
    newest->undo();
    newest->setObsolete(true);
    // Qt deletes the obsolete command here and moves the index down by one.
    QUndoStack::undo();
    // Unlike the other steps this can leave the document unmodified, when the stack is back at its
    // clean state.
    if (m_document)
        m_document->setModified(!isClean());
    report(this, UndoHistory::Withdrawn, index(), count(), UndoStep::Undone, UndoId::None);
    return true;
}

void CUndoRedo::beginUndoGroup(const QString &nameId)
{
    CEngineCallLog::record(kUndoIface, "beginUndoGroup", nameId);
    // Nested groups just raise the depth; the outermost one opens Qt's macro, so its name is the
    // one the step gets.
    if (m_groupDepth++ == 0)
        QUndoStack::beginMacro(nameId);
}

void CUndoRedo::endUndoGroup()
{
    if (m_groupDepth == 0)
        return;
    CEngineCallLog::record(kUndoIface, "endUndoGroup");
    if (--m_groupDepth > 0)
        return;
    QUndoStack::endMacro();
    // A group in which nothing happened is no step of its own.
    if (index() > 0 && command(index() - 1)->childCount() == 0) {
        const_cast<QUndoCommand *>(command(index() - 1))->setObsolete(true);
        QUndoStack::undo();
    }
    // Names the group just closed or, when it was empty and dropped, the step below it.
    const int code = index() > 0 ? commandCode(command(index() - 1)) : int(UndoId::None);
    markModified();
    report(this, UndoHistory::Pushed, index(), count(), UndoStep::Done, code);
}

void CUndoRedo::retire(CVDRootObject *obj)
{
    // Null and repeated objects are passed over, so deleteRetired() deletes an object once.
    if (obj && !m_retiredSet.contains(obj)) {
        m_retiredSet.insert(obj);
        m_retired.append(obj);
    }
}

bool CUndoRedo::isRetired(const CVDRootObject *obj) const
{
    return m_retiredSet.contains(obj);
}

void CUndoRedo::applyUndoLimit(int limit)
{
    // Qt allows a new limit on an empty stack only.
    if (count() == 0 && limit >= 0)
        setUndoLimit(limit);
}

void CUndoRedo::deleteRetired()
{
    // The members are emptied before the objects go, so a destructor that asks isRetired() finds
    // no half-deleted entries.
    const QList<CVDRootObject *> retired = m_retired;
    m_retired.clear();
    m_retiredSet.clear();
    qDeleteAll(retired);
}
