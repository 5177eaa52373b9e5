/*
 * Runs Qt tests of how unsaved documents survive the end of a run. A test changes documents, has
 * CRecoveryManager copy them through autosave or keepUnsavedWork, drops the framework without
 * closing them, then asks a new framework what it offers and loads that back. The working folder
 * reaches the framework through pathCallback, which reads the file-wide workingRootPath; init()
 * points it at the shared temporary folder and cleanup() empties that folder of its subfolders.
 * Documents and pages belong to the framework that made them, so after a restart the tests take
 * new ones.
 */
#include "FilesTestSupport.h"

#include "CDocument.h"
#include "CImageKindsCallback.h"
#include "CPageInteraction.h"
#include "CTextObject.h"
#include "EngineCodes.h"
#include "FileSizeLimit.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdControllerApi.h"
#include "IVdPage.h"
#include "PainterEngine.h"
#include "native/CRecoveryManager.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTextCursor>
#include <QUuid>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// At file scope because the path callback is a plain function with no context argument. Tests
// point it at a link, at an impossible path or at nothing; init() sets it back before the next
// test.
QString workingRootPath;
constexpr int kIntervalMinutes = 2;
// Stands in for a minute in the interval test: two of them make an autosave interval of 300 ms, so
// the test needs no real minutes.
constexpr std::chrono::milliseconds kShortMinute(150);

// Reads the variable on each call and ignores its argument, so a test moves the working folder by
// assigning workingRootPath.
QString pathCallback(int) { return workingRootPath; }

// Answers the two autosave keys and gives an invalid QVariant for the rest. Just the interval test
// installs it; startFramework() sets no settings callback.
QVariant autosaveSettings(const QString &key)
{
    if (key == QLatin1String("auto_save"))
        return QStringLiteral("y");
    if (key == QLatin1String("auto_save_time"))
        return kIntervalMinutes;
    return QVariant();
}

// The layer a stroke is drawn on, and where the finished and the held strokes go.
const QSize kCanvas(200, 100);
// The rows lie 30 pixels apart. With a brush radius of 6, an eraser held on row 20 stays clear of
// the pixel on row 50 that the test samples.
constexpr int kFinishedRow = 50;
constexpr int kHeldRow = 20;
const QString kTyped = QStringLiteral("typed");
// Arrow key presses made in the keyboard case. The layer is expected at x = 3 afterwards, so one
// press has to move it by one unit.
constexpr int kNudges = 3;

// Mask for a file's mode: the intersection must be empty. Mode 0600 passes, while 0640 leaves
// ReadGroup set and fails.
const QFile::Permissions kGroupOrOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
    | QFile::WriteOther | QFile::ExeOther;

} // namespace

// Real text objects beside the stand-ins: what is typed must reach the copy and come back.
class RecoveryTextCallback : public ImageCallback
{
public:
    // Sends text alone to the real factory, which is what lets the held-text case cast its object
    // to CTextObject. The other types keep the base class's objects.
    CVDRootObject *createObject(int type, int createArg, bool flag, IVdPage *page) override
    {
        return type == ObjectType::Text ? m_kinds.createObject(type, createArg, flag, page)
                                        : ImageCallback::createObject(type, createArg, flag, page);
    }

private:
    CImageKindsCallback m_kinds;
};

// Qt Test runs init() and cleanup() around each test function, and around each row where a _data
// slot supplies rows. m_framework is replaced by every crashAndRestart(), so it must be read
// afresh after one.
class TestEngineRecovery : public QObject
{
    Q_OBJECT

    IFramework *m_framework = nullptr;
    // The framework is given this object's address at each start, so it has to outlive every
    // framework the tests create.
    RecoveryTextCallback m_callback;
    // One folder serves all the tests. cleanup() removes its subfolders only, so a test that
    // leaves a plain file or a link here has to remove that itself.
    QTemporaryDir m_root;

    void startFramework()
    {
        // Each start makes a new framework, so callbacks and screen size are set again.
        // finishConfig() is left to the tests that want the autosave timer.
        m_framework = CreateFramework(0);
        m_framework->setCallback(&m_callback);
        m_framework->setPathCallback(pathCallback);
        m_framework->setScreenSize(120, 80);
    }

    // A killed run: the documents go without closing, their folders stay.
    void crashAndRestart()
    {
        // The manager is reached through its own instance() and not through the framework, so it
        // is stopped separately, while the documents still exist. Document and page pointers taken
        // before this call must not be used after it.
        CRecoveryManager::instance()->stop();
        ReleaseFramework();
        startFramework();
    }

    // Each call adds one image object to the current page, so the number of objects in a restored
    // document tells how many changes its copy holds: two calls, two objects.
    void change(IDocument *document)
    {
        IVdPage *page = document->getCurrentPage();
        CVDRootObject *obj = m_framework->createObjectFromImage(3, patternImage(30, 20), -1, true, page);
        page->addObject(obj, QPointF(5, 5), false, true);
    }

    // A modified document autosaved by a run that is then killed; its recovery copy.
    QString lostDocument()
    {
        IDocument *document = m_framework->createDocument(1, QStringLiteral("lost.pvd"), true);
        change(document);
        if (!CRecoveryManager::autosave(static_cast<CDocument *>(document)))
            return QString();
        crashAndRestart();
        QMap<QString, QString> unsaved;
        m_framework->getUnsavedDocuments(unsaved);
        // The key is the path of the copied document, which loadFile() takes. An empty string
        // means a failed autosave or any number of offers but one, so callers check it before
        // going on.
        return unsaved.size() == 1 ? unsaved.firstKey() : QString();
    }

    // Reads the folder from disk on each call. Every direct subfolder counts, so an empty list
    // proves that no session folder is left behind.
    QStringList sessions() const
    {
        return QDir(m_root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // A document with a painting layer and one finished red stroke across it.
    IDocument *strokedDocument(IVdControllerApi *engine, const QString &name)
    {
        // Needs the engine attached to the framework and its radius and colour set beforehand,
        // because the stroke below is painted with them. The new document is left as the current
        // one.
        IDocument *document = m_framework->createDocument(1, name, true);
        IVdPage *page = document->getCurrentPage();
        QImage white(kCanvas, QImage::Format_ARGB32_Premultiplied);
        white.fill(Qt::white);
        CVDRootObject *canvas = m_framework->createObjectFromImage(3, white, -1, true, page);
        page->addObject(canvas, QPointF(0, 0), false, true);
        // The layer is made the painter object before the stroke begins, so that the stroke lands
        // on it and not on nothing.
        document->setPainterObject(canvas);
        m_framework->setCurrentTool(ToolCode::Brush, false);
        // Runs from x = 20 to x = 180, so the pixel at x = 100 that the test samples lies well
        // inside the stroke, away from its ends.
        engine->beginStroke(QPointF(20, kFinishedRow), 1.0);
        engine->strokeTo(QPointF(180, kFinishedRow), 1.0);
        engine->endStroke();
        return document;
    }

private slots:
    void init()
    {
        // Set before the framework starts, since the test before may have left the path cleared or
        // pointing elsewhere.
        workingRootPath = m_root.path();
        startFramework();
    }
    void cleanup()
    {
        // Runs after a failed test too. The minute is a static setting and would carry over to
        // later tests, so it goes back to a real one. The folders are deleted last, once no
        // framework uses them.
        CRecoveryManager::instance()->stop();
        CRecoveryManager::setMinuteForTesting(std::chrono::minutes(1));
        ReleaseFramework();
        for (const QString &session : sessions())
            QDir(m_root.filePath(session)).removeRecursively();
    }

    // A signal ends the run: the changed document's last change is kept for the next start,
    // and the session of a document that was saved goes.
    void aSignalKeepsTheChangedDocumentsForTheNextStart()
    {
        IDocument *changed = m_framework->createDocument(1, QStringLiteral("changed.pvd"), true);
        change(changed);
        QVERIFY(CRecoveryManager::autosave(static_cast<CDocument *>(changed)));
        // This second change comes after the autosave, so only keepUnsavedWork() can bring it into
        // the copy. The two objects counted at the end prove that it did.
        change(changed);
        IDocument *saved = m_framework->createDocument(1, QStringLiteral("saved.pvd"), false);
        change(saved);
        QVERIFY(CRecoveryManager::autosave(static_cast<CDocument *>(saved)));
        // Clearing the flag stands for a save. The copy autosaved a moment ago is then out of
        // date, and its folder has to go.
        saved->setModified(false);
        const QString savedFolder = CRecoveryManager::workingFolder(saved);

        CRecoveryManager::instance()->keepUnsavedWork();
        // Checked before the restart, so that it is keepUnsavedWork() that removed the folder and
        // not the clean-up at the next start.
        QVERIFY(!QFileInfo::exists(savedFolder));
        crashAndRestart();
        QMap<QString, QString> unsaved;
        QVERIFY(m_framework->getUnsavedDocuments(unsaved));
        QCOMPARE(unsaved.size(), 1);
        // Recovered work is loaded into a fresh, nameless document; name and content come from the
        // copy.
        IDocument *reopened = m_framework->createDocument(1, QString(), true);
        QVERIFY(reopened->loadFile(unsaved.firstKey(), false));
        QCOMPARE(reopened->getCurrentPage()->getObjects().size(), 2);
    }

    // Whatever the person holds when a signal ends the run, on the document in front, every
    // finished step of it and of another open document is kept and offered at the next start,
    // and a copy of the other one is taken meanwhile too: its page is not busy.
    void aSignalKeepsEveryFinishedStepWhateverIsHeld_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<bool>("byKey"); // held on the keyboard: an arrow key
        // Where the held document's layer stands at the next start.
        QTest::addColumn<QPointF>("kept");
        const QPointF origin(0, 0);
        QTest::newRow("a brush stroke") << int(ToolCode::Brush) << false << origin;
        QTest::newRow("the eraser") << int(ToolCode::Eraser) << false << origin;
        QTest::newRow("a shape drag") << int(ToolCode::Shape) << false << origin;
        QTest::newRow("a selection drag") << int(ToolCode::Selection) << false << origin;
        // The drag goes from (100, 80) to (130, 90) and is never released, so it is no finished
        // step: the layer is expected back at (0, 0), not at (30, 10).
        QTest::newRow("a move") << int(ToolCode::Select) << false << origin;
        QTest::newRow("a pen stroke") << int(ToolCode::Pen) << false << origin;
        QTest::newRow("text being typed") << int(ToolCode::Text) << false << origin;
        // The nudges the key made stand as their step.
        QTest::newRow("an arrow key") << int(ToolCode::Select) << true << QPointF(kNudges, 0);
    }

    void aSignalKeepsEveryFinishedStepWhateverIsHeld()
    {
        QFETCH(int, tool);
        QFETCH(bool, byKey);
        QFETCH(QPointF, kept);
        IVdControllerApi *engine = create_vdcontroller_ex(QString(), QString());
        m_framework->setPainterEngine(engine);
        // Runs on every way out, a failed QVERIFY included, and before cleanup(). It asks
        // GetFramework() for the framework of that moment, since a restart may have replaced the
        // first one, and detaches the engine before releasing it.
        const auto release = qScopeGuard([this, engine] {
            if (GetFramework())
                GetFramework()->setPainterEngine(nullptr);
            engine->release();
        });
        // The colour is written as alpha, red, green, blue: FF FF 00 00 is opaque red, which the
        // pixel check compares with Qt::red.
        engine->setParams({{QStringLiteral("radius"), 6}, {QStringLiteral("color"), QStringLiteral("#FFFF0000")}}, 0,
                          QString());
        // The order matters twice: the document made last is the one in front, and the names are
        // expected back in this same order.
        IDocument *other = strokedDocument(engine, QStringLiteral("other"));
        IDocument *held = strokedDocument(engine, QStringLiteral("held"));
        IVdPage *page = held->getCurrentPage();
        QCOMPARE(m_framework->getCurrentDocument(), held);

        // strokedDocument() left the brush selected, so the tool of the row is chosen only after
        // both finished strokes are down.
        m_framework->setCurrentTool(tool, false);
        if (tool == ToolCode::Brush || tool == ToolCode::Eraser) {
            // There is no endStroke() here: the engine is still painting when the run ends.
            QVERIFY(engine->beginStroke(QPointF(20, kHeldRow), 1.0));
            QVERIFY(engine->strokeTo(QPointF(100, kHeldRow), 1.0));
        } else if (tool == ToolCode::Text) {
            // Typed into after the document was saved: only the typing is unsaved.
            auto *text = dynamic_cast<CTextObject *>(m_framework->createObject(ObjectType::Text, 0, true, page));
            QVERIFY(text);
            page->addObject(text, QPointF(10, 60), false, true);
            // From here the stroke and the added text object count as saved. The document is kept
            // only if the typing in the open editor is itself taken for a change.
            held->setModified(false);
            text->startEditing();
            text->textCursor().insertText(kTyped);
        } else if (byKey) {
            page->setSelection({page->getObjects().first()});
            QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            bool handled = false;
            // Three presses and no key release, so the page stays busy although each nudge has
            // already moved the layer.
            for (int i = 0; i < kNudges; ++i)
                QVERIFY(CPageInteraction::forPage(page)->keyPress(&right, &handled));
            QVERIFY(page->isBusy());
        } else {
            CPageInteraction *input = CPageInteraction::forPage(page);
            // A press and two moves without a release leave the gesture open. The shape,
            // selection, move and pen rows all come through here.
            QVERIFY(input->press(QPointF(100, 80)));
            input->move(QPointF(120, 85));
            input->move(QPointF(130, 90));
            QVERIFY(page->isBusy());
        }
        // Being busy belongs to a page, not to the whole program: the other document can be copied
        // while this one is in the middle of a gesture.
        QVERIFY(!other->getCurrentPage()->isBusy());
        QVERIFY(CRecoveryManager::autosave(static_cast<CDocument *>(other)));

        CRecoveryManager::instance()->keepUnsavedWork();
        // keepUnsavedWork() has to bring the held stroke or gesture to an end itself, as nobody
        // will release it any more.
        QVERIFY(!engine->isPainting());
        QVERIFY(!page->isBusy());
        crashAndRestart();
        QCOMPARE(m_framework->takeLostRecoveries(), QStringList());
        QMap<QString, QString> unsaved;
        QVERIFY(m_framework->getUnsavedDocuments(unsaved));
        QStringList names;
        // A QMap is sorted by its keys, here file paths, so the order in which the documents were
        // open has to be asked for separately.
        for (const QString &restore : m_framework->unsavedDocumentOrder(unsaved)) {
            IDocument *document = m_framework->createDocument(1, QString(), true);
            QVERIFY(document->loadFile(restore, false));
            const QString name = document->getValue(QStringLiteral("docName")).toString();
            names << name;
            const QList<CVDRootObject *> objects = document->getCurrentPage()->getObjects();
            QVERIFY(!objects.isEmpty());
            const QImage canvas = objects.first()->getImage();
            QCOMPARE(canvas.size(), kCanvas);
            // Only the finished stroke is sampled. Whether the held one on row 20 is kept is left
            // open by this test.
            QCOMPARE(canvas.pixelColor(100, kFinishedRow), QColor(Qt::red));
            QCOMPARE(objects.first()->getPos(), name == QLatin1String("held") ? kept : QPointF(0, 0));
            if (name == QLatin1String("held") && tool == ToolCode::Text) {
                QCOMPARE(objects.size(), 2);
                // The text object was added after the layer, so it is the last one on the page and
                // the layer is the first.
                QCOMPARE(objects.last()->getOtherParams(QStringLiteral("text")).toString(), kTyped);
            } else {
                QCOMPARE(objects.size(), 1);
            }
        }
        QCOMPARE(names, QStringList({"other", "held"}));
    }

    // However the run ends, and again after the documents came back, the next start offers
    // them in the order they were open in.
    void theDocumentsComeBackInTheOrderTheyWereOpenIn_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("signal") << "signal";
        QTest::newRow("kill after an autosave") << "kill";
        QTest::newRow("kill, nothing autosaved since they came back") << "kill, no autosave";
    }

    void theDocumentsComeBackInTheOrderTheyWereOpenIn()
    {
        QFETCH(QString, ending);
        // Sorted by name these would come back as five, four, one, six, three, two, so a list
        // ordered by name cannot pass for the opening order.
        const QStringList names{"one", "two", "three", "four", "five", "six"};
        for (const QString &name : names)
            change(m_framework->createDocument(1, name, true));
        // The first run ends with newly made documents, the second with the ones loaded from the
        // first run's copies, so the order has to survive being recovered as well.
        for (int run = 0; run < 2; ++run) {
            // With "kill, no autosave" the copies are written in the first run only; the second
            // ends with nothing new on disk, and the order has to come from the earlier copies.
            // With "kill" all six are written again though nothing was changed since, because
            // recovered documents count as modified.
            if (ending == QLatin1String("signal"))
                CRecoveryManager::instance()->keepUnsavedWork();
            else if (run == 0 || ending == QLatin1String("kill"))
                QCOMPARE(CRecoveryManager::instance()->autosaveAll(), int(names.size()));
            crashAndRestart();
            QMap<QString, QString> unsaved;
            QVERIFY(m_framework->getUnsavedDocuments(unsaved));
            QStringList shown;
            for (const QString &restore : m_framework->unsavedDocumentOrder(unsaved)) {
                IDocument *document = m_framework->createDocument(1, QString(), true);
                QVERIFY(document->loadFile(restore, false));
                shown << document->getValue(QStringLiteral("docName")).toString();
            }
            QCOMPARE(shown, names);
        }
    }

    // A signal ends the run while the disk is full: the changes it could not write are
    // named at the next start, once, and an earlier copy is offered still.
    void changesASignalCouldNotKeepAreNamedAtTheNextStart()
    {
        // The slash cannot stand in a file name, so finding it unaltered in the list below shows
        // that the document's own name is reported, not that of its copy.
        IDocument *copied = m_framework->createDocument(1, QStringLiteral("harbour sketch/2"), true);
        change(copied);
        QVERIFY(CRecoveryManager::autosave(static_cast<CDocument *>(copied)));
        // Made after the copy, this is the change that gets lost. The document is therefore both
        // named as lost and still offered with its earlier state.
        change(copied);
        change(m_framework->createDocument(1, QStringLiteral("never copied"), true));
        const QRegularExpression failed(
            QStringLiteral("^(native: (cannot|could not) (write|commit)|recovery: autosave failed|recovery: the changes of)"));
        // Two documents with three warnings each: the write that failed, the autosave that failed
        // and the changes that are given up. Qt Test fails a test when an announced message does
        // not come, so the count is checked too.
        for (int i = 0; i < 6; ++i)
            QTest::ignoreMessage(QtWarningMsg, failed);
        {
            // The limit lasts as long as this object. The braces end it before the restart, which
            // must be able to write again.
            const FileSizeLimit full(16);
            QVERIFY(full.isActive());
            CRecoveryManager::instance()->keepUnsavedWork();
        }
        crashAndRestart();
        QCOMPARE(m_framework->takeLostRecoveries(), QStringList({"harbour sketch/2", "never copied"}));
        // Taking the list empties it, so the same loss is not told twice.
        QCOMPARE(m_framework->takeLostRecoveries(), QStringList());
        QMap<QString, QString> unsaved;
        QVERIFY(m_framework->getUnsavedDocuments(unsaved));
        // "never copied" had no earlier copy, so there is nothing of it to offer.
        QCOMPARE(unsaved.size(), 1);
    }

    void autosaveWritesRecoveryFilesWithoutTouchingTheDocument()
    {
        // The name shows how file names are derived: slash and colon become underscores and the
        // ending .pvd is dropped, which gives a_b_c for both files below.
        IDocument *document = m_framework->createDocument(1, QStringLiteral("a/b:c.pvd"), true);
        document->setFilePath(QStringLiteral("/somewhere/a.pvd"));
        IVdPage *page = document->getCurrentPage();
        CVDRootObject *obj = m_framework->createObjectFromImage(3, patternImage(30, 20), -1, true, page);
        page->addObject(obj, QPointF(5, 5), false, true);
        QVERIFY(document->isModified());
        // The unmodified document beside the changed one is why autosaveAll() has to return 1 and
        // not 2. Its empty name also serves to check the fallback "unnamed".
        IDocument *clean = m_framework->createDocument(1, QString(), false);
        clean->setModified(false);

        QCOMPARE(CRecoveryManager::instance()->autosaveAll(), 1);
        // An autosave is no save: the document must still count as modified and keep its own path,
        // or closing it would not ask and saving would go to the recovery copy.
        QVERIFY(document->isModified());
        QCOMPARE(document->getFilePath(), QStringLiteral("/somewhere/a.pvd"));
        const QString folder = CRecoveryManager::workingFolder(document);
        QVERIFY(folder.startsWith(m_root.path()));
        const QString main = folder + QStringLiteral("/a_b_c.lumaroo.main");
        const QString record = folder + QStringLiteral("/a_b_c.json");
        QVERIFY(QFileInfo::exists(main));
        // The person's unsaved work is theirs alone.
        for (const QString &path : {folder, main, record})
            QCOMPARE(QFile::permissions(path) & kGroupOrOthers, QFile::Permissions());
        QFile recordFile(record);
        QVERIFY(recordFile.open(QIODevice::ReadOnly));
        const QJsonObject json = QJsonDocument::fromJson(recordFile.readAll()).object();
        QCOMPARE(json.value(QStringLiteral("original_path")).toString(), QStringLiteral("/somewhere/a.pvd"));
        QCOMPARE(CRecoveryManager::recoveryName(clean), QStringLiteral("unnamed"));
        // Rendered now because the page does not survive the restart; the restored page is
        // compared with this image.
        const QImage rendered = page->renderPageImage(true, true);

        // A live document's session is never offered nor removed.
        QMap<QString, QString> unsaved;
        QVERIFY(!m_framework->getUnsavedDocuments(unsaved));
        QVERIFY(QFileInfo::exists(main));

        // An empty session folder of an earlier run goes at the next start.
        const QString emptySession = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QVERIFY(QDir(m_root.path()).mkdir(emptySession));
        crashAndRestart();
        QVERIFY(m_framework->getUnsavedDocuments(unsaved));
        QVERIFY(!QFileInfo::exists(m_root.filePath(emptySession)));
        QCOMPARE(unsaved.size(), 1);
        // The map leads from the document's copy to its JSON record. Both sides are made canonical
        // because the temporary folder may itself be reached through a link, and the same file
        // would then have two spellings.
        QCOMPARE(QFileInfo(unsaved.firstKey()).canonicalFilePath(), QFileInfo(main).canonicalFilePath());
        QCOMPARE(QFileInfo(unsaved.first()).canonicalFilePath(), QFileInfo(record).canonicalFilePath());

        IDocument *restored = m_framework->createDocument(1, QString(), true);
        int status = -1;
        QVERIFY(restored->loadFile(unsaved.firstKey(), false, &status));
        QCOMPARE(status, 0);
        QCOMPARE(restored->getCurrentPage()->getObjects().size(), 1);
        QCOMPARE(restored->getCurrentPage()->renderPageImage(true, true), rendered);

        // Closing the document removes its working folder and the session it came from.
        m_framework->closeDocument(restored);
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(!m_framework->getUnsavedDocuments(unsaved));
    }

    // The person's only copy of unsaved work stays until they saved it elsewhere or discarded it.
    void aSessionIsOfferedUntilSavedOrDiscarded_data()
    {
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("offeredAgain");
        // Tells whether the folder of the first run is still there at the end. It parts the two
        // ways of being offered again: from the untouched first copy, or from a newer one that has
        // replaced it.
        QTest::addColumn<bool>("fromTheEarlierSession");
        QTest::newRow("offered, never opened") << "nothing" << true << true;
        QTest::newRow("reopened, killed untouched") << "kill" << true << true;
        QTest::newRow("reopened, changed, autosaved, killed") << "autosave" << true << false;
        QTest::newRow("discarded: closed") << "close" << false << false;
        QTest::newRow("discarded: changed, closed unsaved") << "decline" << false << false;
        QTest::newRow("discarded at quit") << "quit" << false << false;
        QTest::newRow("saved in a place of its own") << "save" << false << false;
    }

    void aSessionIsOfferedUntilSavedOrDiscarded()
    {
        QFETCH(QString, after);
        QFETCH(bool, offeredAgain);
        QFETCH(bool, fromTheEarlierSession);
        const QString restore = lostDocument();
        QVERIFY(!restore.isEmpty());
        // The session folder of the killed run; the checks below follow its fate.
        const QString earlier = QFileInfo(restore).absolutePath();

        if (after != QLatin1String("nothing")) {
            IDocument *document = m_framework->createDocument(1, QString(), true);
            QVERIFY(document->loadFile(restore, false));
            // Its work is saved nowhere else: closing it asks.
            QVERIFY(document->isModified());
            if (after == QLatin1String("decline") || after == QLatin1String("autosave"))
                change(document);
            if (after == QLatin1String("close") || after == QLatin1String("decline"))
                m_framework->closeDocument(document);
            // A proper quit, unlike the restart below, which drops the framework without closing
            // it first.
            if (after == QLatin1String("quit"))
                m_framework->close();
            if (after == QLatin1String("save")) {
                // As the window does after the engine wrote the file.
                const QString saved = m_root.filePath(QStringLiteral("saved.pvd"));
                QCOMPARE(document->saveToFile(saved, 0, 0, false, false), 1);
                document->setFilePath(saved);
                // Checked at once: giving the document its new path is enough to drop the earlier
                // session, without a restart in between.
                QVERIFY(!QFileInfo::exists(earlier));
                QFile::remove(saved);
            }
            if (after == QLatin1String("autosave"))
                QVERIFY(CRecoveryManager::autosave(static_cast<CDocument *>(document)));
        }
        crashAndRestart();
        QMap<QString, QString> unsaved;
        QCOMPARE(m_framework->getUnsavedDocuments(unsaved), offeredAgain);
        QCOMPARE(QFileInfo::exists(earlier), fromTheEarlierSession);
        if (offeredAgain) {
            QCOMPARE(unsaved.size(), 1);
            QCOMPARE(QFileInfo(unsaved.firstKey()).absolutePath() == earlier, fromTheEarlierSession);
            // A third run finds it still.
            const QString again = unsaved.firstKey();
            crashAndRestart();
            QVERIFY(m_framework->getUnsavedDocuments(unsaved));
            QCOMPARE(unsaved.firstKey(), again);
        } else {
            // Stricter than not being offered: no session folder at all may remain, neither the
            // earlier one nor one made for the reopened document.
            QCOMPARE(sessions(), QStringList());
        }
    }

    // A document saved under a new name between two autosaves comes back once, with the
    // name and the work of the later one.
    void aRenamedDocumentIsRecoveredOnceUnderItsNewName()
    {
        IDocument *document = m_framework->createDocument(1, QStringLiteral("Blank image"), true);
        change(document);
        QVERIFY(CRecoveryManager::autosave(static_cast<CDocument *>(document)));
        // The copy's file name follows the document's name, so the second autosave writes under
        // another name than the first. A first copy left in place would show up as a second offer.
        document->setValue(QStringLiteral("docName"), QStringLiteral("paint1b.pvd"));
        change(document);
        QVERIFY(CRecoveryManager::autosave(static_cast<CDocument *>(document)));
        crashAndRestart();
        QMap<QString, QString> unsaved;
        QVERIFY(m_framework->getUnsavedDocuments(unsaved));
        QCOMPARE(unsaved.size(), 1);
        IDocument *restored = m_framework->createDocument(1, QString(), true);
        QVERIFY(restored->loadFile(unsaved.firstKey(), false));
        QCOMPARE(restored->getValue(QStringLiteral("docName")).toString(), QStringLiteral("paint1b.pvd"));
        QCOMPARE(restored->getCurrentPage()->getObjects().size(), 2);
    }

    // What the person put into the working folder, or into the folder it links to, is
    // theirs: no start, quit or signal removes it.
    void thePersonsFoldersInTheWorkingFolderStay_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("plain") << false;
        QTest::newRow("linked") << true;
    }

    void thePersonsFoldersInTheWorkingFolderStay()
    {
        QFETCH(bool, linked);
        QTemporaryDir persons;
        // In the linked row the folders lie in a second temporary folder, reached through a link
        // inside m_root.
        const QString folder = linked ? persons.path() : m_root.path();
        const QStringList kept{QStringLiteral("foreign/keep.txt"), QStringLiteral("chapter1/notes.txt")};
        for (const QString &name : kept) {
            QVERIFY(QDir(folder).mkpath(QFileInfo(name).path()));
            QFile file(folder + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("mine") == 4);
        }
        // Empty session folders are removed at a start. This one is empty as well but has an
        // ordinary name, not a UUID, and has to stay.
        QVERIFY(QDir(folder).mkdir(QStringLiteral("empty")));
        const QString link = m_root.filePath(QStringLiteral("vddoc"));
        if (linked) {
            QVERIFY(QFile::link(persons.path(), link));
            workingRootPath = link;
        }
        // From here on the test passes each point at which folders are removed: the signal, the
        // next start, the quit and a direct call of removeEmptySessions().
        IDocument *document = m_framework->createDocument(1, QStringLiteral("work"), true);
        change(document);
        QVERIFY(CRecoveryManager::autosave(static_cast<CDocument *>(document)));
        CRecoveryManager::instance()->keepUnsavedWork();
        crashAndRestart();
        QMap<QString, QString> unsaved;
        QVERIFY(m_framework->getUnsavedDocuments(unsaved));
        QCOMPARE(unsaved.size(), 1);
        m_framework->close();
        CRecoveryManager::removeEmptySessions(workingRootPath);
        for (const QString &name : kept)
            QVERIFY2(QFileInfo(folder + QLatin1Char('/') + name).size() == 4, qPrintable(name));
        QVERIFY(QFileInfo(folder + QStringLiteral("/empty")).isDir());
        // The link must still be a link, not a folder put in its place. It is removed here by
        // hand, and the root set back, as cleanup() is meant for session folders.
        if (linked) {
            QVERIFY(QFileInfo(link).isSymLink());
            QFile::remove(link);
            workingRootPath = m_root.path();
        }
    }

    // Another running process's sessions (it holds their locks) are neither offered nor
    // removed; once that process is gone they are offered as after a crash.
    void anotherRunningProcesssSessionIsLeftAlone()
    {
        const QString restore = lostDocument();
        QVERIFY(!restore.isEmpty());
        const QString other = m_root.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
        const QString otherEmpty = m_root.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
        QVERIFY(QDir().mkpath(other) && QDir().mkpath(otherEmpty));
        // Only the document is copied, not its JSON record. It still counts as an offer once the
        // lock is gone.
        QVERIFY(QFile::copy(restore, other + QLatin1Char('/') + QFileInfo(restore).fileName()));
        // A lock of an open file description of its own, as another process takes it.
        QList<int> locks;
        for (const QString &session : {other, otherEmpty}) {
            // flock() ties a lock to the open file description, so a second open() of the file is
            // refused the lock even within this process. LOCK_NB makes a lock that is already
            // taken fail at once instead of blocking the test, and O_CLOEXEC keeps a child process
            // from holding it on.
            const int fd = ::open(QFile::encodeName(session + QStringLiteral("/.session.lock")).constData(),
                                  O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            QVERIFY(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0);
            locks << fd;
        }
        QMap<QString, QString> unsaved;
        QVERIFY(m_framework->getUnsavedDocuments(unsaved));
        QCOMPARE(unsaved.keys(), QStringList{restore});
        CRecoveryManager::removeEmptySessions(m_root.path());
        QVERIFY(QFileInfo::exists(other + QLatin1Char('/') + QFileInfo(restore).fileName()));
        QVERIFY(QFileInfo::exists(otherEmpty));

        // Closing the only descriptor gives up the lock, just as the end of a process would.
        for (const int fd : qAsConst(locks))
            ::close(fd);
        QVERIFY(m_framework->getUnsavedDocuments(unsaved));
        QCOMPARE(unsaved.size(), 2);
        // The folder that was spared while locked is now an ordinary empty session, and asking for
        // the unsaved documents is enough to remove it.
        QVERIFY(!QFileInfo::exists(otherEmpty));
    }

    // A recovered picture is the work of its file: it keeps that file, so that saving
    // writes there and its tab shows its name, through any number of recoveries.
    void aRecoveredPictureKeepsItsFile()
    {
        const QString picture = m_root.filePath(QStringLiteral("a.png"));
        // The document has no name of its own, so the name of its copy comes from the file path:
        // a.png gives "a". The picture itself is never written; only its path matters here.
        IDocument *document = m_framework->createDocument(1, QString(), true);
        document->setFilePath(picture);
        // The second round starts from the recovered document, so the path has to pass from one
        // record into the next.
        for (int recovery = 0; recovery < 2; ++recovery) {
            change(document);
            QCOMPARE(CRecoveryManager::recoveryName(document), QStringLiteral("a"));
            QVERIFY(CRecoveryManager::autosave(static_cast<CDocument *>(document)));
            QFile record(CRecoveryManager::workingFolder(document) + QStringLiteral("/a.json"));
            QVERIFY(record.open(QIODevice::ReadOnly));
            QCOMPARE(QJsonDocument::fromJson(record.readAll()).object().value(QStringLiteral("original_path")).toString(),
                     picture);
            crashAndRestart();
            QMap<QString, QString> unsaved;
            QVERIFY(m_framework->getUnsavedDocuments(unsaved));
            QCOMPARE(unsaved.size(), 1);
            document = m_framework->createDocument(1, QString(), true);
            QVERIFY(document->loadFile(unsaved.firstKey(), false));
            QCOMPARE(document->getFilePath(), picture);
            QVERIFY(document->isModified());
            // Its copy stays until a newer one is written.
            QVERIFY(QFileInfo::exists(unsaved.firstKey()));
        }
    }

    // A working folder that cannot be made is told as a full disk is, naming the document.
    void aWorkingFolderThatCannotBeMadeIsTold()
    {
        // An ordinary file stands where a folder would be needed. Making a folder below it fails
        // whatever rights the user has, which taking away permissions would not ensure for root.
        QFile blocker(m_root.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        workingRootPath = blocker.fileName() + QStringLiteral("/vddoc");
        // The signal carries the path of the copy first and the name to show second. That name is
        // a.png with its ending, while recoveryName() drops it.
        QSignalSpy notices(CRecoveryManager::instance(), &CRecoveryManager::autosaveFailed);
        IDocument *document = m_framework->createDocument(1, QString(), true);
        document->setFilePath(QStringLiteral("/somewhere/a.png"));
        change(document);
        const QRegularExpression failed(QStringLiteral("^recovery: autosave failed for .*/file/vddoc/"));
        QTest::ignoreMessage(QtWarningMsg, failed);
        QVERIFY(!CRecoveryManager::autosave(static_cast<CDocument *>(document)));
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().at(1).toString(), QStringLiteral("a.png"));
        // A signal's end has nobody to tell but the log, which names the document.
        QTest::ignoreMessage(QtWarningMsg, failed);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^recovery: the changes of a.png since")));
        CRecoveryManager::instance()->keepUnsavedWork();
        // With a usable root the same document can be copied after all: the earlier failures must
        // not leave it tied to the impossible folder.
        workingRootPath = m_root.path();
        QVERIFY(CRecoveryManager::autosave(static_cast<CDocument *>(document)));
        // cleanup() deletes folders only, so the blocking file is removed here.
        QFile::remove(blocker.fileName());
    }

    // A disk that is full at every interval is told to the person once, not every time;
    // after a write that worked, the next failure is told again.
    void aFailingAutosaveIsToldOnce()
    {
        QSignalSpy notices(CRecoveryManager::instance(), &CRecoveryManager::autosaveFailed);
        IDocument *document = m_framework->createDocument(1, QStringLiteral("work"), true);
        change(document);
        auto *own = static_cast<CDocument *>(document);
        const QString main = CRecoveryManager::workingFolder(document) + QStringLiteral("/work.lumaroo.main");
        const QRegularExpression failed(
            QStringLiteral("^(native: (cannot|could not) (write|commit)|recovery: autosave failed)"));
        // Each failed attempt logs two warnings, one from the native writer and one from the
        // recovery manager, yet only the first attempt may emit the signal. The limit ends with
        // each pass of the loop.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QTest::ignoreMessage(QtWarningMsg, failed);
            QTest::ignoreMessage(QtWarningMsg, failed);
            const FileSizeLimit full(16);
            QVERIFY(full.isActive());
            QVERIFY(!CRecoveryManager::autosave(own));
        }
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().first().toString(), main);
        // The write that works also resets the silence, so the failure after it brings the count
        // from one to two.
        QVERIFY(CRecoveryManager::autosave(own));
        {
            QTest::ignoreMessage(QtWarningMsg, failed);
            QTest::ignoreMessage(QtWarningMsg, failed);
            const FileSizeLimit full(16);
            QVERIFY(!CRecoveryManager::autosave(own));
        }
        QCOMPARE(notices.count(), 2);
    }

    void autosaveComesOneIntervalAfterTheFirstChange()
    {
        const auto interval = kIntervalMinutes * kShortMinute;
        // Shortened before finishConfig(), which starts the manager, so that its timing is based
        // on the short minute from the beginning.
        CRecoveryManager::setMinuteForTesting(kShortMinute);
        m_framework->setSettingCallback(autosaveSettings);
        m_framework->finishConfig(true, 0);
        IDocument *document = m_framework->createDocument(1, QStringLiteral("work"), true);
        // The program has run longer than one interval before the first change.
        QTest::qWait(int(interval.count()) * 3 / 2);
        // 450 ms have passed, one and a half intervals. A document nobody changed must not have
        // got a session folder by then.
        QCOMPARE(sessions(), QStringList());

        QElapsedTimer sinceChange;
        // Started just before the change, so the measured time cannot come out shorter than the
        // real wait. Were intervals counted from the program's start, the next would end at 600
        // ms, only 150 ms after the change, and miss the lower bound of 270 ms. The ten seconds
        // only allow for a slow machine.
        sinceChange.start();
        change(document);
        const QString main = CRecoveryManager::workingFolder(document) + QStringLiteral("/work.lumaroo.main");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(main), 10000);
        // Coarse timers may fire up to 5% early.
        QVERIFY2(sinceChange.elapsed() >= interval.count() * 9 / 10, qPrintable(QString::number(sinceChange.elapsed())));
        QVERIFY(document->isModified());
    }

    void timerFollowsTheFramework()
    {
        m_framework->finishConfig(true, 0);
        // finishConfig() starts the manager and close() stops it; without that stop it would go on
        // working for a framework that has been closed.
        QVERIFY(CRecoveryManager::instance()->isActive());
        m_framework->close();
        QVERIFY(!CRecoveryManager::instance()->isActive());
        // With no working folder set, the question has to be answered with no offers. init() sets
        // the path again for the next test.
        workingRootPath.clear();
        QMap<QString, QString> unsaved;
        QVERIFY(!m_framework->getUnsavedDocuments(unsaved));
    }
};

// The test class is declared in a .cpp file, so its moc file has to be included here, after the
// class.
QTEST_MAIN(TestEngineRecovery)
#include "tst_engine_recovery.moc"
