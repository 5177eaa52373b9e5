/*
 * Stands in for the two sides a test must supply to the engine: a receiver for its reports and a
 * factory for its objects. RecordingNotify writes several kinds of report as text into one shared
 * list, events, so a test can compare their order across kinds, while object reports go into
 * pointer lists and counters. PlainCallback routes its stream and JSON creation through
 * createObject, which refuses types missing from kinds().
 */
#pragma once

#include "CBaseObject.h"
#include "CEngineCallLog.h"
#include "Framework.h"
#include "IFramework.h"
#include "IFrameworkNotify.h"
#include "IVdCallback.h"

#include <QSet>
#include <QStringList>

// Records what the engine reports, with the history flag as seen at each report.
class RecordingNotify : public IFrameworkNotify
{
public:
    // Static, so a test can build its expected text with the same code the overrides use. Enums
    // and bools go in as numbers: modified(true) gives "modified 1".
    static QString step(UndoStep::Kind kind, UndoId::Code code)
    {
        return QStringLiteral("step %1 %2").arg(kind).arg(code);
    }
    static QString flag(ObjectFlag::Kind kind) { return QStringLiteral("flag %1").arg(kind); }
    static QString modified(bool on) { return QStringLiteral("modified %1").arg(on); }

    void onUndoRedoApplied(UndoStep::Kind kind, UndoId::Code code) override { events.append(step(kind, code)); }
    void onPageSwitched() override { events.append(QStringLiteral("page switched")); }
    void onPageListChanged() override { events.append(QStringLiteral("page list changed")); }
    void onDocumentResized() override { events.append(QStringLiteral("document resized")); }
    void onFileModifiedChanged(bool on) override { events.append(modified(on)); }
    void onObjectFlagChanged(CVDRootObject *, ObjectFlag::Kind kind) override { events.append(flag(kind)); }
    void OnDocumentChanged(IDocument *, DocumentChange::Code code, const QString &) override
    {
        events.append(QStringLiteral("document changed %1").arg(code));
    }
    void notifyUndoRedoChanged(UndoHistory::Change kind, int index, int count) override
    {
        // The frozen flag is read inside the call, because it may have changed by the time the
        // engine returns. Both lists grow together, so entry i of frozenAtReport belongs to entry
        // i of undoReports; without a framework the entry is false.
        IFramework *framework = GetFramework();
        undoReports.append(QStringLiteral("%1 %2 %3").arg(kind).arg(index).arg(count));
        frozenAtReport.append(framework && framework->isHistoryFrozen());
        events.append(QStringLiteral("undo %1 %2 %3").arg(kind).arg(index).arg(count));
    }
    void OnObjectCreated(CVDRootObject *obj) override { created.append(obj); }
    void OnObjectRemoved(CVDRootObject *obj) override { removed.append(obj); }
    void OnObjectListRemoved(QList<CVDRootObject *> &objs) override { removed += objs; }
    void OnUpdateObjectList() override { ++listUpdates; }
    void NotifySelectionChanged(QList<CVDRootObject *> &) override { ++selectionChanges; }

    // Starts a new phase of a test. The object lists hold borrowed pointers, so clearing them
    // deletes nothing.
    void reset()
    {
        events.clear();
        undoReports.clear();
        frozenAtReport.clear();
        created.clear();
        removed.clear();
        listUpdates = 0;
        selectionChanges = 0;
    }

    QStringList events;
    QStringList undoReports;
    QList<bool> frozenAtReport;
    QList<CVDRootObject *> created;
    QList<CVDRootObject *> removed;
    int listUpdates = 0;
    int selectionChanges = 0;
};

// A callback that supplies plain base objects for the kinds of the application's table.
class PlainCallback : public IVdCallback
{
public:
    static QList<int> kinds()
    {
        return {3, 7, 1020, 1030, 1031, 1040, 1100, 1150, 1151, 2230, 10211, 10310, 11500, 13001, 13002, 13003};
    }

    CVDRootObject *createObject(int type, int createArg, bool flag, IVdPage *page) override
    {
        if (!kinds().contains(type))
            return nullptr;
        auto *obj = new CBaseObject(type, flag, nullptr, page);
        obj->setCreateInfo(type, createArg);
        return obj;
    }
    bool createItemFromStream(int, int, QDataStream &, QGraphicsItem *&, IVdPage *) override { return false; }
    bool setDefaultSpecialProperty(int, int, QDataStream &) override { return true; }
    int getObjectTypeByTool(int) override { return 0; }
    // item is set only for a known type; otherwise the caller's pointer keeps its value.
    bool createItemFromJson(int type, int createArg, QJsonObject &json, QGraphicsItem *&item, IVdPage *page) override
    {
        CVDRootObject *obj = createObject(type, createArg, true, page);
        if (!obj)
            return false;
        obj->loadJson(json);
        item = obj->GetGraphicsItemPtr();
        return true;
    }
    bool createObjectFromStream(int type, int createArg, QDataStream &stream, CVDRootObject *&obj,
                                IVdPage *page) override
    {
        // Assigned before the stream is read: an unknown type leaves nullptr, while a failed load
        // still hands over the new object with the answer false.
        obj = createObject(type, createArg, true, page);
        return obj && obj->load(stream);
    }
};
