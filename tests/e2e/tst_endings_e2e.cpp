// How a run ends, in one home started several times by this program: no private runtime
// folder and the shared fallback taken by another user; a changed picture kept through a
// closed terminal (SIGHUP) while a second start only hands a file over and leaves the log
// and the first's work alone; the picture comes back under its own name and file, which
// Ctrl+S offers; three changed documents kept through SIGTERM and SIGHUP at once and a
// burst of SIGTERMs after them; a data folder nothing can be written to is said at start,
// and so is one of another user's, which is left as it was. A folder of the person's in
// the working folder outlives every start and end. Before all that, a SIGTERM while the start
// is still being made, and SIGTERMs at several moments of a large picture's load from the
// command line: each ends as a SIGTERM does, and the next start finds nothing left over.
// Last, a SIGTERM while a brush stroke is held down through the X server on one picture,
// after a stroke was finished on another: both are kept, and the next start offers both; and
// one while a page is dragged in the page bar's list: the page added before is kept.
#include "BoxAnswerer.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CMultiPageNavigationBar.h"
#include "MultiPageListWidget.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdControllerApi.h"
#include "IVdPage.h"
#include "Log.h"
#include "PlatformPaths.h"
#include "StartUp.h"
#include "native/CRecoveryManager.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QDrag>
#include <QListWidget>
#include <QPushButton>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlContext>
#include <QQuickWidget>
#include <QScopeGuard>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <future>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char *const EndingsPhaseVariable = "INKVANE_ENDINGS_PHASE";
const QString HangupPhase = QStringLiteral("hangup");
const QString SecondStartPhase = QStringLiteral("second");
const QString HungUpPhase = QStringLiteral("hungup");
const QString BothSignalsPhase = QStringLiteral("both");
const QString ReadOnlyPhase = QStringLiteral("readonly");
const QString ForeignPhase = QStringLiteral("foreign");
const QString EarlySignalPhase = QStringLiteral("early");
const QString LoadSignalPhase = QStringLiteral("loading");
const QString HeldStrokePhase = QStringLiteral("held");
const QString AfterHeldStrokePhase = QStringLiteral("afterheld");
const QString PageDragPhase = QStringLiteral("pagedrag");
const QString AfterPageDragPhase = QStringLiteral("afterpagedrag");
constexpr int DragSteps = 8;
constexpr int DragStepPx = 4;
constexpr int DragPollMs = 50;
// Where the strokes go, from the canvas view's centre.
constexpr int StrokeReach = 40;
constexpr int HeldStrokeRow = 20;
// The pictures' colours.
const QColor AColour(200, 40, 40);
const QColor BColour(40, 160, 60);
const char *const SignalDelayVariable = "INKVANE_ENDINGS_SIGNAL_DELAY_MS";
// After the load began: at once, early in the decoding, and later in it.
const QList<int> LoadSignalDelaysMs{0, 40, 150, 400};
// A picture whose load lasts long enough for every moment above.
const QSize HugePicture(8000, 6000);
constexpr std::chrono::milliseconds LogPoll(5);
constexpr uid_t AnotherUser = 4242;
constexpr int EndingsPhaseTimeoutMs = 180000;
constexpr int EndingsStartWait = 20000;
constexpr int SecondStartWait = 30000;
constexpr qreal Shift = 20;
constexpr int PaddedLogBytes = 150000;
constexpr int PaddingLineBytes = 1000;
constexpr int PollMs = 50;
constexpr int MessagesBeforeOurs = 4;
constexpr int BurstSignals = 1000;
constexpr std::chrono::milliseconds BurstGap(3);
// A picture whose recovery copy takes a while to write, so that the burst meets the ending.
const QSize LargePicture(6000, 4000);
const QString PersonsFolderFile = QStringLiteral("foreign/keep.txt");

QString pictureFolder()
{
    return QDir::homePath() + QStringLiteral("/pictures");
}

QString picturePath(const QString &name)
{
    return pictureFolder() + QLatin1Char('/') + name;
}

// Made by another user in a shared place, open to everybody.
QString foreignDataHome()
{
    return QDir::homePath() + QStringLiteral("/shared-data");
}

// Below a plain file: as root ignores modes, this is a data folder nothing can be written to.
QString blockedDataFolder()
{
    return QDir::homePath() + QStringLiteral("/blocked/share/inkvane");
}

// Where each changed document's picture stands when the run ends, for the next start.
QString expectedPath()
{
    return QDir::homePath() + QStringLiteral("/expected.json");
}

QAbstractItemModel *documentRows()
{
    return qobject_cast<QAbstractItemModel *>(
        E2E::window()->quickWidget()->rootContext()->contextProperty("documentListModel").value<QObject *>());
}

CVDRootObject *pictureOf(IDocument *document)
{
    const QList<CVDRootObject *> objects = document->getPage(0)->getObjects();
    return objects.isEmpty() ? nullptr : objects.first();
}

// Moves the document's picture: a change that keeps it one layer, so that it saves in place.
void movePicture(IDocument *document, QJsonObject &expected)
{
    CVDRootObject *picture = pictureOf(document);
    QVERIFY(picture);
    const QPointF moved = picture->getPos() + QPointF(Shift, Shift);
    picture->setPos(moved, false);
    document->setModified(true);
    expected.insert(document->getFilePath(), QStringLiteral("%1,%2").arg(moved.x()).arg(moved.y()));
}

bool writeExpected(const QJsonObject &expected)
{
    QFile file(expectedPath());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(expected).toJson()) > 0;
}

QJsonObject readExpected()
{
    QFile file(expectedPath());
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// Every open document is one the last run left changed, with its file, its name and its change.
void compareWithExpected(int count)
{
    QAbstractItemModel *rows = documentRows();
    QVERIFY(rows);
    QTRY_COMPARE_WITH_TIMEOUT(rows->rowCount(), count, EndingsStartWait);
    const QJsonObject expected = readExpected();
    QCOMPARE(expected.size(), count);
    QStringList captions;
    QStringList wanted;
    for (IDocument *document : E2E::window()->framework()->getDocuments()) {
        const QString path = document->getFilePath();
        QVERIFY2(expected.contains(path), qPrintable(path));
        QVERIFY(document->isModified());
        CVDRootObject *picture = pictureOf(document);
        QVERIFY(picture);
        QCOMPARE(QStringLiteral("%1,%2").arg(picture->getPos().x()).arg(picture->getPos().y()),
                 expected.value(path).toString());
        wanted << QFileInfo(path).fileName() + QLatin1Char('*');
    }
    for (int row = 0; row < count; ++row) {
        const QString name = QStringLiteral("headerDocumentCaption%1").arg(row);
        QTRY_VERIFY(!E2E::itemText(name).isEmpty());
        captions << E2E::itemText(name);
    }
    captions.sort();
    wanted.sort();
    QCOMPARE(captions, wanted);
}

// A point of the canvas view in window coordinates, offset from its centre.
QPoint canvasPoint(int dx, int dy)
{
    QWidget *viewport = E2E::window()->getCurrentCanvasView()->viewport();
    return viewport->mapTo(E2E::window(), viewport->rect().center() + QPoint(dx, dy));
}

IDocument *documentOf(const QString &name)
{
    for (IDocument *document : E2E::window()->framework()->getDocuments())
        if (document->getFilePath() == picturePath(name))
            return document;
    return nullptr;
}

// The pixels of the document's page that the brush painted: those of its objects that are
// neither clear nor the colour the picture was filled with.
int paintedPixels(IDocument *document, const QColor &fill)
{
    int painted = 0;
    for (CVDRootObject *object : document->getPage(0)->getObjects()) {
        const QImage image = object->getImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                painted += qAlpha(pixel) > 0 && (pixel | 0xff000000u) != fill.rgb() ? 1 : 0;
            }
    }
    return painted;
}

class TestEndings : public QObject
{
    Q_OBJECT

public:
    explicit TestEndings(const QString &phase)
        : m_phase(phase)
    {
    }

private slots:
    // The second start finds the first through the fallback in the data folder: it hands its
    // file over and ends, without cutting the log, offering or removing the first's work.
    void aSecondStartOnlyHandsOver()
    {
        if (m_phase != HangupPhase)
            QSKIP("the first start only");
        QAbstractItemModel *rows = documentRows();
        QVERIFY(rows);
        QTRY_COMPARE_WITH_TIMEOUT(rows->rowCount(), 1, EndingsStartWait);
        IDocument *document = E2E::window()->framework()->getCurrentDocument();
        QVERIFY(document);
        QCOMPARE(document->getFilePath(), picturePath(QStringLiteral("a.png")));
        QJsonObject expected;
        movePicture(document, expected);
        QVERIFY(writeExpected(expected));
        QCOMPARE(CRecoveryManager::instance()->autosaveAll(), 1);
        const QString session = CRecoveryManager::workingFolder(document);
        const QString copy = session + QLatin1Char('/') + CRecoveryManager::recoveryName(document)
            + QStringLiteral(".lumaroo.main");
        QVERIFY(QFileInfo::exists(copy));
        const QString padding(PaddingLineBytes, QLatin1Char('x'));
        while (QFileInfo(applicationLogPath()).size() < PaddedLogBytes)
            writeLog(padding);
        const qint64 logSize = QFileInfo(applicationLogPath()).size();

        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(EndingsPhaseVariable), SecondStartPhase);
        second.setProcessEnvironment(environment);
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        const auto stop = qScopeGuard([&second] {
            if (second.state() != QProcess::NotRunning) {
                second.kill();
                second.waitForFinished();
            }
        });
        second.start(QCoreApplication::applicationFilePath(), {picturePath(QStringLiteral("b.png"))});
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, SecondStartWait);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(QFileInfo(applicationLogPath()).size() >= logSize,
                 qPrintable(QString::number(QFileInfo(applicationLogPath()).size())));
        QTRY_COMPARE_WITH_TIMEOUT(rows->rowCount(), 2, EndingsStartWait);
        QVERIFY(QFileInfo::exists(copy));
        E2E::shot(QStringLiteral("01-handed-over"));
    }

    // The terminal the run was started from closes: the changed picture is kept.
    void aClosedTerminalKeepsTheChangedPicture()
    {
        if (m_phase != HangupPhase)
            QSKIP("the first start only");
        E2E::keepRecoveryCopies(true);
        QVERIFY(::kill(::getpid(), SIGHUP) == 0);
        QTRY_VERIFY(!CRecoveryManager::instance()->isActive());
    }

    // The picture comes back as itself: its name on the tab, and Ctrl+S offers its file.
    void theRecoveredPictureIsItsFile()
    {
        if (m_phase != HungUpPhase)
            QSKIP("the second start only");
        compareWithExpected(1);
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView() && E2E::window()->getCurrentCanvasView()->isVisible());
        E2E::shot(QStringLiteral("02-recovered-picture"));
        QString proposed;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&proposed] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            auto *edit = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!edit || !dialog->isVisible() || !proposed.isEmpty())
                return;
            proposed = dialog->directory().absoluteFilePath(edit->text());
            E2E::shot(QStringLiteral("03-save-proposes-its-file"));
            dialog->reject();
        });
        look.start(PollMs);
        E2E::window()->activateWindow();
        QTRY_VERIFY(E2E::window()->isActiveWindow());
        E2E::real::key(Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(!proposed.isEmpty());
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(QFileInfo(proposed).absolutePath(), pictureFolder());
        QCOMPARE(QFileInfo(proposed).completeBaseName(), QStringLiteral("a"));
    }

    // Three changed documents, one of them large, and the session's end sends SIGTERM and
    // SIGHUP together, then a supervisor sends SIGTERM every few milliseconds until the
    // process is gone.
    void twoSignalsAtOnceKeepEveryChange()
    {
        if (m_phase != HungUpPhase)
            QSKIP("the second start only");
        QAbstractItemModel *rows = documentRows();
        E2E::window()->openArgumentFiles({picturePath(QStringLiteral("b.png")), picturePath(QStringLiteral("c.png"))});
        QTRY_COMPARE_WITH_TIMEOUT(rows->rowCount(), 3, EndingsStartWait);
        QJsonObject expected;
        for (IDocument *document : E2E::window()->framework()->getDocuments())
            movePicture(document, expected);
        QVERIFY(writeExpected(expected));
        E2E::keepRecoveryCopies(true);
        QVERIFY(::kill(::getpid(), SIGTERM) == 0);
        QVERIFY(::kill(::getpid(), SIGHUP) == 0);
        // Ends with the process.
        std::thread([] {
            for (int i = 0; i < BurstSignals; ++i) {
                ::kill(::getpid(), SIGTERM);
                std::this_thread::sleep_for(BurstGap);
            }
        }).detach();
        QTRY_VERIFY(!CRecoveryManager::instance()->isActive());
    }

    void everyChangeIsOfferedAfterBothSignals()
    {
        if (m_phase != BothSignalsPhase)
            QSKIP("the last start only");
        compareWithExpected(3);
        E2E::shot(QStringLiteral("04-after-both-signals"));
    }

    // A data folder where nothing can be written is said at start, before any work is lost.
    void aDataFolderThatCannotBeWrittenIsToldAtStart()
    {
        if (m_phase != ReadOnlyPhase)
            QSKIP("the start on a data folder that cannot be written only");
        // The settings that could not be saved may be said first.
        QString text;
        for (int seen = 0; seen < MessagesBeforeOurs && !text.contains(QStringLiteral("cannot be written")); ++seen) {
            QVERIFY(E2E::waitForBox(QString(), EndingsStartWait));
            text = E2E::boxText();
            if (text.contains(QStringLiteral("cannot be written")))
                break;
            QVERIFY(E2E::answerBox("primaryButton"));
        }
        QVERIFY2(text.contains(QStringLiteral("cannot be written")) && text.contains(blockedDataFolder()), qPrintable(text));
        E2E::shot(QStringLiteral("05-data-folder-cannot-be-written"));
        QVERIFY(E2E::answerBox("primaryButton"));
    }

    // Another user's data folder is refused and said at start, with the folder used instead;
    // nothing is put in it.
    void aDataFolderOfAnotherUserIsRefused()
    {
        if (m_phase != ForeignPhase)
            QSKIP("the start on another user's data folder only");
        const QString folder = foreignDataHome() + QStringLiteral("/inkvane");
        QString text;
        for (int seen = 0; seen < MessagesBeforeOurs && !text.contains(QStringLiteral("another user")); ++seen) {
            QVERIFY(E2E::waitForBox(QString(), EndingsStartWait));
            text = E2E::boxText();
            if (text.contains(QStringLiteral("another user")))
                break;
            QVERIFY(E2E::answerBox("primaryButton"));
        }
        QVERIFY2(text.contains(QStringLiteral("belongs to another user")) && text.contains(folder)
                     && text.contains(QDir::cleanPath(PlatformPaths::dataFolder())),
                 qPrintable(text));
        E2E::shot(QStringLiteral("06-data-folder-of-another-user"));
        QVERIFY(E2E::answerBox("primaryButton"));
        const QFileInfo info(folder);
        QCOMPARE(info.ownerId(), AnotherUser);
        QCOMPARE(info.permissions() & QFile::Permissions(0x7777), QFile::Permissions(0x7777));
        // Only what this program put there before the application started (the saved login
        // and the guide's record), as it left it.
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QCOMPARE(entries.size(), 2);
        for (const QFileInfo &entry : entries)
            QVERIFY2(entry.isFile() && entry.lastModified() < m_started, qPrintable(entry.fileName()));
    }

    // A stroke finished on b, then tab a taken and a stroke held down on it when the session
    // ends: a copy of each is written, and nothing is said to be lost.
    void aSignalDuringAHeldStrokeKeepsBothPictures()
    {
        if (m_phase != HeldStrokePhase)
            QSKIP("the start that holds a stroke only");
        QAbstractItemModel *rows = documentRows();
        QVERIFY(rows);
        QTRY_COMPARE_WITH_TIMEOUT(rows->rowCount(), 2, EndingsStartWait);
        IFramework *framework = E2E::window()->framework();
        IDocument *a = documentOf(QStringLiteral("a.png"));
        IDocument *b = documentOf(QStringLiteral("b.png"));
        QVERIFY(a && b);
        QTRY_COMPARE(framework->getCurrentDocument(), b);
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView() && E2E::window()->getCurrentCanvasView()->isVisible());
        E2E::window()->activateWindow();
        QTRY_VERIFY(E2E::window()->isActiveWindow());
        QVERIFY(E2E::real::click(QStringLiteral("toolBrush")));
        QTRY_COMPARE(framework->getCurrentTool(), int(ToolCode::Brush));
        E2E::real::drag(canvasPoint(-StrokeReach, 0), canvasPoint(StrokeReach, 0));
        QTRY_VERIFY(paintedPixels(b, BColour) > 0);
        QTRY_VERIFY(b->isModified());

        int tabOfA = -1;
        for (int row = 0; row < 2; ++row)
            if (E2E::itemText(QStringLiteral("headerDocumentCaption%1").arg(row)).startsWith(QStringLiteral("a.png")))
                tabOfA = row;
        QVERIFY(tabOfA >= 0);
        QVERIFY(E2E::real::click(QStringLiteral("headerDocument%1").arg(tabOfA)));
        QTRY_COMPARE(framework->getCurrentDocument(), a);
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView() && E2E::window()->getCurrentCanvasView()->isVisible());
        QTRY_COMPARE(framework->getCurrentTool(), int(ToolCode::Brush));
        IVdControllerApi *engine = framework->getPainterEngine();
        QVERIFY(engine);

        E2E::real::press(canvasPoint(-StrokeReach, HeldStrokeRow));
        // However the run ends, the X server's button goes up again.
        const auto letGo = qScopeGuard([] { E2E::real::release(); });
        E2E::real::moveTo(canvasPoint(0, HeldStrokeRow));
        E2E::real::moveTo(canvasPoint(StrokeReach, HeldStrokeRow));
        QTRY_VERIFY(engine->isPainting());
        QVERIFY(a->getCurrentPage()->isBusy());
        QVERIFY(!b->getCurrentPage()->isBusy());
        E2E::shot(QStringLiteral("07-stroke-held"));
        E2E::keepRecoveryCopies(true);
        QVERIFY(::kill(::getpid(), SIGTERM) == 0);
        QTRY_VERIFY(!CRecoveryManager::instance()->isActive());
        QVERIFY(!engine->isPainting());
        for (IDocument *document : {a, b}) {
            const QString copy = CRecoveryManager::workingFolder(document) + QLatin1Char('/')
                + CRecoveryManager::recoveryName(document) + QStringLiteral(".lumaroo.main");
            QVERIFY2(QFileInfo::exists(copy), qPrintable(copy));
        }
        QVERIFY(!E2E::logText().contains(QStringLiteral("are lost")));
    }

    // Both pictures come back with their strokes, under their names.
    void bothPicturesOfTheHeldStrokeAreOffered()
    {
        if (m_phase != AfterHeldStrokePhase)
            QSKIP("the start after the held stroke only");
        QAbstractItemModel *rows = documentRows();
        QVERIFY(rows);
        QTRY_COMPARE_WITH_TIMEOUT(rows->rowCount(), 2, EndingsStartWait);
        QStringList captions;
        for (const auto &[name, fill] : {std::pair(QStringLiteral("a.png"), AColour), std::pair(QStringLiteral("b.png"), BColour)}) {
            IDocument *document = documentOf(name);
            QVERIFY2(document, qPrintable(name));
            QVERIFY(document->isModified());
            QVERIFY2(paintedPixels(document, fill) > 0, qPrintable(name));
        }
        for (int row = 0; row < 2; ++row) {
            const QString name = QStringLiteral("headerDocumentCaption%1").arg(row);
            QTRY_VERIFY(!E2E::itemText(name).isEmpty());
            captions << E2E::itemText(name);
        }
        captions.sort();
        QCOMPARE(captions, QStringList({"a.png*", "b.png*"}));
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView() && E2E::window()->getCurrentCanvasView()->isVisible());
        E2E::shot(QStringLiteral("08-both-pictures-offered"));
    }

    // A page added, then a page dragged in the page bar's list when the session ends: the
    // document's copy is written with both pages.
    void aSignalDuringAPageDragKeepsTheAddedPage()
    {
        if (m_phase != PageDragPhase)
            QSKIP("the start that drags a page only");
        QAbstractItemModel *rows = documentRows();
        QVERIFY(rows);
        QTRY_COMPARE_WITH_TIMEOUT(rows->rowCount(), 1, EndingsStartWait);
        CVDMainWindow *window = E2E::window();
        IDocument *a = documentOf(QStringLiteral("a.png"));
        QVERIFY(a);
        QTRY_VERIFY(window->getCurrentCanvasView() && window->getCurrentCanvasView()->isVisible());
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
        QVERIFY(E2E::real::click(QStringLiteral("pageListAdd")));
        QTRY_COMPARE(a->getPageCount(), 2);
        QVERIFY(a->isModified());

        QVERIFY(E2E::real::click(QStringLiteral("topPageBar")));
        QTRY_VERIFY(window->pageBar() && window->pageBar()->isVisible());
        CMultiPageNavigationBar *bar = window->pageBar();
        QPushButton *listButton = bar->slotButton(8);
        QVERIFY(listButton);
        E2E::real::click(listButton->mapTo(window, listButton->rect().center()));
        QTRY_VERIFY(bar->isListShown());
        QListWidget *list = bar->pageList();
        QTRY_COMPARE(list->count(), 2);

        // Once Qt's drag runs its own loop, the signal comes from inside it.
        bool dragging = false;
        QTimer inTheDrag;
        inTheDrag.setInterval(DragPollMs);
        connect(&inTheDrag, &QTimer::timeout, list, [&] {
            if (dragging || !list->findChild<QDrag *>())
                return;
            dragging = true;
            E2E::shotNow(QStringLiteral("09-page-dragged"));
            E2E::keepRecoveryCopies(true);
            ::kill(::getpid(), SIGTERM);
        });
        const QPoint from = list->viewport()->mapTo(window, list->visualItemRect(list->item(1)).center());
        E2E::real::press(from);
        const auto letGo = qScopeGuard([] { E2E::real::release(); });
        inTheDrag.start();
        for (int step = 1; step <= DragSteps && !dragging; ++step)
            E2E::real::moveTo(from - QPoint(0, DragStepPx * step));
        QTRY_VERIFY(dragging);
        QTRY_VERIFY(!CRecoveryManager::instance()->isActive());
        const QString copy = CRecoveryManager::workingFolder(a) + QLatin1Char('/') + CRecoveryManager::recoveryName(a)
            + QStringLiteral(".lumaroo.main");
        QVERIFY2(QFileInfo::exists(copy), qPrintable(copy));
        QVERIFY(!E2E::logText().contains(QStringLiteral("are lost")));
    }

    void thePageDraggedDocumentIsOfferedWithBothPages()
    {
        if (m_phase != AfterPageDragPhase)
            QSKIP("the start after the page drag only");
        QAbstractItemModel *rows = documentRows();
        QVERIFY(rows);
        QTRY_COMPARE_WITH_TIMEOUT(rows->rowCount(), 1, EndingsStartWait);
        IDocument *a = documentOf(QStringLiteral("a.png"));
        QVERIFY(a);
        QVERIFY(a->isModified());
        QCOMPARE(a->getPageCount(), 2);
        QTRY_COMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption0")), QStringLiteral("a.png*"));
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView() && E2E::window()->getCurrentCanvasView()->isVisible());
        E2E::shot(QStringLiteral("10-page-drag-offered"));
    }

private:
    QString m_phase;
    const QDateTime m_started = QDateTime::currentDateTime();
};

bool writePicture(const QString &name, const QColor &colour, const QSize &size = QSize(160, 120))
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture.save(picturePath(name), "PNG");
}

// Noise, which keeps the JPEG large and its decoding long.
bool writeHugePicture(const QString &name)
{
    QImage picture(HugePicture, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < picture.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = 0xff000000u | (state >> 8);
        }
    }
    return picture.save(picturePath(name), "JPG", 90);
}

// SIGTERM to this process a while after the log says the picture's load began; the log of
// an earlier start is skipped by where it ended.
void signalDuringLoad(const QString &logPath, const QString &picture, int delayMs)
{
    const qint64 earlier = QFileInfo(logPath).size();
    std::thread([logPath, picture, delayMs, earlier] {
        const QByteArray began = QByteArrayLiteral("doLoadImageEx ") + picture.toUtf8();
        qint64 from = earlier;
        for (;;) {
            QFile log(logPath);
            if (log.open(QIODevice::ReadOnly)) {
                if (log.size() < from)
                    from = 0;
                if (log.seek(from) && log.readAll().contains(began))
                    break;
            }
            std::this_thread::sleep_for(LogPoll);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(::getpid(), SIGTERM);
    }).detach();
}

// SIGTERM to this process as soon as the application object is being made, long before the
// window shows.
void signalWhileStarting()
{
    std::thread([] {
        while (!QCoreApplication::instance())
            std::this_thread::yield();
        ::kill(::getpid(), SIGTERM);
    }).detach();
}

bool personsFileKept(const QString &dataFolder)
{
    return QFileInfo(dataFolder + QStringLiteral("vddoc/") + PersonsFolderFile).size() == 4;
}

int failEndings(const char *why, const QString &phase = QString())
{
    qCritical("endings end-to-end: %s %s", why, qPrintable(phase));
    return 1;
}

// One start of this program in that phase, which must end on its own with success.
bool runStart(const QProcessEnvironment &environment, const QString &phase)
{
    const E2E::PhaseEnd end = E2E::runInPhase(EndingsPhaseVariable, phase, EndingsPhaseTimeoutMs, environment);
    if (end.succeeded())
        return true;
    failEndings(end.finished ? "this start failed or was killed:" : "this start did not end:", phase);
    return false;
}

} // namespace

// The runner: the home's fixtures, then each start in turn.
int runEndingsSession(int argc, char **argv, const QString &dataFolder)
{
    const QString phase = qEnvironmentVariable(EndingsPhaseVariable);
    if (phase == SecondStartPhase)
        return runApplication(argc, argv);
    if (phase == EarlySignalPhase) {
        signalWhileStarting();
        return runApplication(argc, argv);
    }
    if (phase == LoadSignalPhase) {
        const QString picture = picturePath(QStringLiteral("huge.jpg"));
        signalDuringLoad(dataFolder + QStringLiteral("log/VDLog.txt"), picture,
                         qEnvironmentVariableIntValue(SignalDelayVariable));
        QByteArray argument = QFile::encodeName(picture);
        std::vector<char *> withPicture{argv[0], argument.data(), nullptr};
        return runApplication(2, withPicture.data());
    }
    if (!phase.isEmpty()) {
        QStringList arguments;
        if (phase == HangupPhase || phase == PageDragPhase)
            arguments = QStringList{picturePath(QStringLiteral("a.png"))};
        else if (phase == HeldStrokePhase)
            arguments = QStringList{picturePath(QStringLiteral("a.png")), picturePath(QStringLiteral("b.png"))};
        return E2E::run(argc, argv, [phase] { return new TestEndings(phase); }, arguments);
    }

    QCoreApplication app(argc, argv);
    QFile persons(dataFolder + QStringLiteral("vddoc/") + PersonsFolderFile);
    if (!QDir().mkpath(pictureFolder()) || !writePicture(QStringLiteral("a.png"), AColour)
        || !writePicture(QStringLiteral("b.png"), BColour) || !writePicture(QStringLiteral("c.png"), QColor(40, 60, 200), LargePicture)
        || !QDir().mkpath(QFileInfo(persons).path()) || !persons.open(QIODevice::WriteOnly) || persons.write("mine") != 4)
        return failEndings("the fixtures could not be made");
    persons.close();
    // No private runtime folder, and another user made the shared fallback first.
    const QString sharedRuntime = QDir::homePath() + QStringLiteral("/shared-runtime");
    const QString squatted = QDir::tempPath() + QStringLiteral("/inkvane-") + QString::number(::getuid());
    const QFile::Permissions everybody = QFile::Permissions(0x7777);
    if (!QDir().mkpath(sharedRuntime) || !QFile::setPermissions(sharedRuntime, everybody) || !QDir().mkpath(squatted)
        || !QFile::setPermissions(squatted, everybody))
        return failEndings("the runtime folders could not be made");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), sharedRuntime);
    // Each ends with exit 0; the first start after them offers nothing of theirs. The large
    // picture is only loaded after the first of them: it is written meanwhile.
    std::future<bool> hugePicture = std::async(std::launch::async, [] { return writeHugePicture(QStringLiteral("huge.jpg")); });
    const bool early = runStart(environment, EarlySignalPhase);
    if (!hugePicture.get())
        return failEndings("the large picture could not be made");
    if (!early)
        return 1;
    for (const int delay : LoadSignalDelaysMs) {
        environment.insert(QString::fromLatin1(SignalDelayVariable), QString::number(delay));
        if (!runStart(environment, LoadSignalPhase))
            return 1;
    }
    environment.remove(QString::fromLatin1(SignalDelayVariable));
    for (const QString &phaseName : {HangupPhase, HungUpPhase, BothSignalsPhase, HeldStrokePhase, AfterHeldStrokePhase,
                                    PageDragPhase, AfterPageDragPhase}) {
        if (!runStart(environment, phaseName))
            return 1;
        if (!personsFileKept(dataFolder))
            return failEndings("the person's folder was removed by", phaseName);
    }
    QFile blocker(QDir::homePath() + QStringLiteral("/blocked"));
    if (!blocker.open(QIODevice::WriteOnly))
        return failEndings("the blocking file could not be made");
    blocker.close();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), blocker.fileName() + QStringLiteral("/share"));
    if (!runStart(environment, ReadOnlyPhase))
        return 1;
    // Giving a folder away needs root, which the end-to-end runs have.
    const QString foreign = foreignDataHome() + QStringLiteral("/inkvane");
    if (::getuid() != 0)
        return 0;
    if (!QDir().mkpath(foreign) || !QFile::setPermissions(foreign, everybody)
        || ::chown(QFile::encodeName(foreign).constData(), AnotherUser, AnotherUser) != 0)
        return failEndings("the folder of another user could not be made");
    environment.insert(QStringLiteral("XDG_DATA_HOME"), foreignDataHome());
    return runStart(environment, ForeignPhase) ? 0 : 1;
}

#include "tst_endings_e2e.moc"
