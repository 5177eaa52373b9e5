#pragma once

#include <QList>
#include <QSet>
#include <QUndoStack>

class CVDRootObject;
class CWbUndoCmd;
class IDocument;

// One undo stack per document. Every stack change is reported to the window; objects
// removed without undo are kept alive here until the history is cleared, because
// older commands may still name them.
class CUndoRedo : public QUndoStack
{
    Q_OBJECT

public:
    explicit CUndoRedo(IDocument *document = nullptr, QObject *parent = nullptr);
    ~CUndoRedo() override;

    // The current document's stack; a process-wide scratch stack while none is current.
    static CUndoRedo *GetInstance();
    static void setCurrent(CUndoRedo *stack);

    IDocument *document() const { return m_document; }

    void push(CWbUndoCmd *cmd);
    void undo();
    void redo();
    void undoToIndex(int index);
    void redoToIndex(int index);
    void clear();

    // Undoes the newest step and forgets it, as if it never was; false while a group is open
    // or when steps were undone after it.
    bool withdrawNewest();

    void beginUndoGroup(const QString &nameId);
    void endUndoGroup();
    int groupDepth() const { return m_groupDepth; }

    bool isHistoryFrozen() const { return m_frozen; }

    // Keeps a removed object alive until clear() or the stack's end.
    void retire(CVDRootObject *obj);
    int retiredCount() const { return m_retired.size(); }
    bool isRetired(const CVDRootObject *obj) const;

    void applyUndoLimit(int limit);

    // The id a report names: the command's own, else its first child's that is not -1.
    static int commandCode(const QUndoCommand *cmd);

private:
    void markModified();
    void deleteRetired();

    IDocument *m_document = nullptr;
    QList<CVDRootObject *> m_retired;
    QSet<const CVDRootObject *> m_retiredSet;
    int m_groupDepth = 0;
    bool m_frozen = false;
};
