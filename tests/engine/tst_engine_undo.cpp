/*
 * Drives the engine's undo history and checks what it runs, stores and reports. The counting tests
 * push commands that only bump counters, move through the history by way of the framework or the
 * stack itself, and compare the counters with the reports the notifier collected. Each test gets a
 * new framework with one current document, and the notifier is emptied after that setup, so whole
 * report lists can be compared. The last test stands apart: it runs real commands whose object has
 * already been deleted.
 */
#include "EngineTestSupport.h"

#include "CBaseObject.h"
#include "CDocument.h"
#include "CPageBgProp.h"
#include "EngineCodes.h"
#include "commands/CAttrCmd.h"
#include "commands/CFillCmd.h"
#include "commands/CFlagCmd.h"
#include "commands/CGeometryCmd.h"
#include "commands/CPixelEditCmd.h"
#include "CUndoRedo.h"
#include "CWbUndoCmd.h"
#include "CVDLocalizeManager.h"
#include "IDocument.h"
#include "ILocalize.h"
#include "IVdPage.h"

#include <QtTest>

namespace {

// Leaves the document alone and only adds to counters the test owns, so those must outlive the
// command. The id is free to choose, which lets a test see from a report which command it was
// taken from.
class CountingCmd : public CWbUndoCmd
{
public:
    CountingCmd(int id, int *redos, int *undos) : m_id(id), m_redos(redos), m_undos(undos)
    {
        // The text is a localizer key, not a readable name; actionNamesThroughTheLocalizer depends
        // on this exact string.
        setText(QStringLiteral("IDS_TEST"));
    }
    void redo() override { ++*m_redos; }
    void undo() override { ++*m_undos; }
    int id() const override { return m_id; }

private:
    int m_id;
    int *m_redos;
    int *m_undos;
};

// Knows a single key and hands back the given default for every other one.
class Translator : public ILocalize
{
public:
    QString getLocalizedString(const QString &id, const QString &def) override
    {
        return id == QLatin1String("IDS_TEST") ? QStringLiteral("Test step") : def;
    }
};

} // namespace

class tst_engine_undo : public QObject
{
    Q_OBJECT

private:
    IFramework *fw = nullptr;
    RecordingNotify notify;
    IDocument *doc = nullptr;
    // Shared by all the commands of a test, so undoing three commands adds 3 to undos.
    int redos = 0;
    int undos = 0;

    // Asked for anew on each call, because the stack returned depends on which document is
    // current.
    CUndoRedo *stack() const { return CUndoRedo::GetInstance(); }

private slots:
    void init()
    {
        fw = CreateFramework(0);
        fw->registerNotify(&notify);
        // The last argument makes the document current; with false, as in
        // onlyTheCurrentDocumentReportsItsHistory, the earlier document stays current.
        doc = fw->createDocument(1, QString(), true);
        notify.reset();
        redos = undos = 0;
        CEngineCallLog::clear();
    }

    void cleanup()
    {
        // The notifier is detached first, so nothing raised while the framework is released can
        // reach it.
        fw->registerNotify(nullptr);
        ReleaseFramework();
        CEngineCallLog::setEnabled(false);
    }

    void pushRunsRedoExactlyOnce()
    {
        stack()->push(new CountingCmd(UndoId::AddRemove, &redos, &undos));
        QCOMPARE(redos, 1);
        QCOMPARE(undos, 0);
        QCOMPARE(stack()->count(), 1);
        QVERIFY(doc->isModified());
        auto *cmd = static_cast<const CWbUndoCmd *>(stack()->command(0));
        QCOMPARE(cmd->getIdxCmd(), 0);
    }

    void reportsOfPushUndoRedoInOrder()
    {
        CEngineCallLog::setEnabled(true);
        stack()->push(new CountingCmd(UndoId::AddRemove, &redos, &undos));
        fw->undo();
        fw->redo();
        // The log can hold other engine calls too, so only the two kinds of history report are
        // kept, in their order relative to each other.
        QStringList reports;
        for (const QString &line : CEngineCallLog::lines())
            if (line.startsWith(QLatin1String("IFrameworkNotify.notifyUndoRedoChanged"))
                || line.startsWith(QLatin1String("IFrameworkNotify.onUndoRedoApplied")))
                reports.append(line);
        // The first number tells the action: 0 for a push, 1 for an undo, 2 for a redo. In
        // notifyUndoRedoChanged it is followed by the stack index afterwards and the number of
        // steps moved, so undoing the only command gives 1, 0, 1.
        QCOMPARE(reports, (QStringList{
                              "IFrameworkNotify.notifyUndoRedoChanged(0, 1, 1)",
                              "IFrameworkNotify.onUndoRedoApplied(0, 1004)",
                              "IFrameworkNotify.notifyUndoRedoChanged(1, 0, 1)",
                              "IFrameworkNotify.onUndoRedoApplied(1, 1004)",
                              "IFrameworkNotify.notifyUndoRedoChanged(2, 1, 1)",
                              "IFrameworkNotify.onUndoRedoApplied(2, 1004)",
                          }));
        // The push ran redo once and fw->redo() ran it again.
        QCOMPARE(redos, 2);
        QCOMPARE(undos, 1);
    }

    void onlyTheCurrentDocumentReportsItsHistory()
    {
        IDocument *other = fw->createDocument(1, QString(), false);
        // The inserted page is the one step on the second document's own history.
        other->insertPage(1, other->createPage(0));
        QCOMPARE(stack(), static_cast<CDocument *>(doc)->undoStack());
        CUndoRedo *otherStack = static_cast<CDocument *>(other)->undoStack();
        QCOMPARE(otherStack->count(), 1);
        otherStack->undo();
        otherStack->redo();
        QVERIFY(notify.undoReports.isEmpty());
        for (const QString &event : qAsConst(notify.events))
            QVERIFY(!event.startsWith(QLatin1String("step ")));
        // The notifier is not reset here, so the single report expected below also shows that the
        // switch itself raised none.
        fw->setCurrentDocument(other);
        otherStack->undo();
        QCOMPARE(notify.undoReports.size(), 1);
    }

    // The three commands carry different ids, so the step event shows which of them a jump over
    // several commands picks for its report.
    void undoAndRedoToIndexReportOnceAfterTheFreeze()
    {
        stack()->push(new CountingCmd(UndoId::Geometry, &redos, &undos));
        stack()->push(new CountingCmd(UndoId::Restacking, &redos, &undos));
        stack()->push(new CountingCmd(UndoId::None, &redos, &undos));
        notify.reset();

        // Going from index 3 to 0 undoes None, Restacking and Geometry in that order. None is
        // passed over, so Restacking is reported, and the last number of the report is the 3 steps
        // moved.
        stack()->undoToIndex(0);
        QCOMPARE(undos, 3);
        QCOMPARE(notify.undoReports, QStringList{"5 0 3"});
        QCOMPARE(notify.frozenAtReport, QList<bool>{false});
        QCOMPARE(notify.events.last(),
                 RecordingNotify::step(UndoStep::Undone, UndoId::Restacking)); // first with a code
        QVERIFY(!fw->isHistoryFrozen());

        notify.reset();
        // Two of the three commands are redone, Geometry first, so the report carries its id,
        // index 2 and 2 steps.
        stack()->redoToIndex(2);
        QCOMPARE(notify.undoReports, QStringList{"6 2 2"});
        QCOMPARE(notify.frozenAtReport, QList<bool>{false});
        QCOMPARE(notify.events.last(), RecordingNotify::step(UndoStep::Redone, UndoId::Geometry));

        notify.reset();
        // The index is 2 now, so undoing to 5 and redoing to 0 both point the wrong way.
        stack()->undoToIndex(5); // out of range: nothing
        stack()->redoToIndex(0);
        QVERIFY(notify.undoReports.isEmpty());
    }

    void macroReportsOnceWithItsChildId()
    {
        fw->beginUndoGroup(QStringLiteral("IDS_LAYERLIST_NEW_GROUP"));
        fw->beginUndoGroup(QStringLiteral("inner")); // nested pairs make one macro
        stack()->push(new CountingCmd(UndoId::Grouping, &redos, &undos));
        stack()->push(new CountingCmd(UndoId::Grouping, &redos, &undos));
        fw->endUndoGroup();
        // The inner end closes only its own level; the report waits for the outer one.
        QVERIFY(notify.undoReports.isEmpty());
        fw->endUndoGroup();
        QCOMPARE(notify.undoReports, QStringList{"0 1 1"});
        QCOMPARE(notify.events.last(), RecordingNotify::step(UndoStep::Done, UndoId::Grouping));
        QCOMPARE(stack()->count(), 1);
        // Grouping does not delay the commands: both ran when pushed, although the stack counts
        // them as one step.
        QCOMPARE(redos, 2);

        notify.reset();
        fw->undo();
        QCOMPARE(undos, 2);
        QCOMPARE(notify.events.last(), RecordingNotify::step(UndoStep::Undone, UndoId::Grouping));
        fw->endUndoGroup(); // unbalanced end: ignored
        // Still only the report of the undo above, with both children undone as one step.
        QCOMPARE(notify.undoReports, QStringList{"1 0 1"});
    }

    // An empty macro left on the stack would use up the next undo without changing anything, so
    // the undo here has to reach the command pushed before the group.
    void emptyGroupLeavesNoStep()
    {
        stack()->push(new CountingCmd(UndoId::AddRemove, &redos, &undos));
        fw->beginUndoGroup(QStringLiteral("imageClip"));
        fw->endUndoGroup();
        QCOMPARE(stack()->count(), 1);
        QCOMPARE(stack()->index(), 1);
        fw->undo();
        QCOMPARE(undos, 1); // the step before the group
    }

    void scratchStackWithoutDocument()
    {
        fw->closeDocument(doc);
        // With no document open there is still a stack to push to. The pointer is used again after
        // the next document is created, so that stack has to be emptied, not destroyed.
        CUndoRedo *scratch = CUndoRedo::GetInstance();
        QVERIFY(scratch);
        scratch->push(new CountingCmd(UndoId::AddRemove, &redos, &undos));
        QCOMPARE(redos, 1);
        IDocument *next = fw->createDocument(1, QString(), true);
        QVERIFY(next);
        QCOMPARE(scratch->count(), 0); // cleared when a document became current
    }

    void actionNamesThroughTheLocalizer()
    {
        Translator translator;
        CVDLocalizeManager::GetInstance()->setLocalizeInterface(&translator);
        stack()->push(new CountingCmd(UndoId::AddRemove, &redos, &undos));
        QCOMPARE(CVDLocalizeManager::GetInstance()->getUndoActionName(stack()->command(0)),
                 QStringLiteral("Test step"));
        // The translator is a local, so the manager must let go of it before the test returns.
        // Without a localizer the name falls back to the raw text of the command.
        CVDLocalizeManager::GetInstance()->setLocalizeInterface(nullptr);
        QCOMPARE(CVDLocalizeManager::GetInstance()->getUndoActionName(stack()->command(0)),
                 QStringLiteral("IDS_TEST"));
    }

    void commandsOfAGoneObjectDoNothing_data()
    {
        QTest::addColumn<QString>("kind");
        // A kind added here needs its own branch in the test, since any unknown name ends in the
        // else branch and builds a CPixelEditCmd.
        for (const char *kind : {"attributes", "fill", "geometry", "flag", "pixels"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    // There is no comparison: a row passes when undo and redo return normally although the object
    // is gone.
    void commandsOfAGoneObjectDoNothing()
    {
        QFETCH(QString, kind);
        auto *obj = new CBaseObject(ObjectType::Image, true);
        const QImage pixels(4, 4, QImage::Format_ARGB32_Premultiplied);
        std::unique_ptr<CWbUndoCmd> cmd;
        if (kind == QLatin1String("attributes"))
            cmd = std::make_unique<CAttrCmd>(obj, CAttrCmd::Attributes, QVariantMap(), QVariantMap{{"a", 1}});
        else if (kind == QLatin1String("fill"))
            cmd = std::make_unique<CFillCmd>(obj, CPageBgProp(), CPageBgProp());
        else if (kind == QLatin1String("geometry"))
            cmd = std::make_unique<CGeometryCmd>(obj, CGeometryCmd::State(), CGeometryCmd::State());
        else if (kind == QLatin1String("flag"))
            cmd = std::make_unique<CFlagCmd>(QList<CBaseObject *>{obj}, CFlagCmd::Visible, QList<bool>{true}, false);
        else
            cmd = std::make_unique<CPixelEditCmd>(obj, QRect(0, 0, 2, 2), pixels, pixels, QStringLiteral("IDS_TEST"));
        // The commands are built while the object lives and outlive it from here on, so they must
        // notice its deletion before touching it.
        delete obj;
        cmd->undo();
        // Redo runs twice to cover a repeated call as well as the first.
        cmd->redo();
        cmd->redo();
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is declared in this source
// file.
QTEST_MAIN(tst_engine_undo)
#include "tst_engine_undo.moc"
