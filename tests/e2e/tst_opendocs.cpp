// Opening pictures through the home page's Open and the file dialog, in the running
// application: a picture becomes a document; a damaged one says so, and opens only when
// part of it could be read. PDF pages become layers, EPS opens through its options and
// camera RAW through its development dialog.
#include "BoxAnswerer.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"
#include "PageMatch.h"
#include "../support/DngFixture.h"

#include "CLayerController.h"
#include "CObjectListModel.h"
#include "CPadController.h"
#include "CUndoRedo.h"
#include "CVDAppInstance.h"
#include "CVDGraphicsView.h"
#include "CVDMsgBox.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "CPsdPageBuilder.h"
#include "effectlayer/CELLevelParams.h"
#include "psd/CPePsdSaver.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "CVdPage.h"
#include "PictureCompare.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "InputDrain.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QAbstractItemView>
#include <QBuffer>
#include <QCompleter>
#include <QFileDialog>
#include <QGraphicsItem>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QQmlContext>
#include <QQuickItem>
#include <QPainter>
#include <QPdfWriter>
#include <QtMath>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QString ProgressPage = QStringLiteral("VdProgressDialog.qml");
const QColor PictureColour(30, 144, 255);
const QColor StartColour(46, 139, 87);
// Enough pages that the load is still going when Cancel is pressed.
constexpr int CancelledPdfPages = 24;
// Two landscape pages as a camera picture prints: 2500 x 1667 at the import's 300 dpi.
const QSizeF PdfPagePoints(600, 400);
constexpr double PdfDpi = 300.0;
constexpr double PointsPerInch = 72.0;
// How far inside the page's corners the canvas is looked at, in page pixels.
constexpr double PdfEdgeInset = 30.0;

QAbstractItemModel *documentList()
{
    return qobject_cast<QAbstractItemModel *>(
        E2E::window()->quickWidget()->rootContext()->contextProperty("documentListModel").value<QObject *>());
}

// What the tab of that row says, whether or not the strip has scrolled it into sight.
QString tabText(int row)
{
    QAbstractItemModel *list = documentList();
    const QModelIndex index = list->index(row, 0);
    const QHash<int, QByteArray> roles = list->roleNames();
    return index.data(roles.key("name")).toString() + index.data(roles.key("modify")).toString();
}

// Types the path into the next file dialog, as a user does, and presses Enter: the name
// alone when the dialog opens in the file's folder. When the name completer took that
// Enter, the next one accepts the dialog; a dialog still open after a while is cancelled,
// so that a failure never hangs the run.
class DialogTyper : public QObject
{
public:
    explicit DialogTyper(const QString &path)
        : m_path(path)
    {
        connect(&m_poll, &QTimer::timeout, this, [this] { step(); });
        m_poll.start(100);
        // Out of the signal: typing runs events.
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { QTimer::singleShot(0, this, [this] { step(); }); });
    }
    bool seen() const { return m_seen; }
    QString title() const { return m_title; }

private:
    void step()
    {
        // Typing settles the event loop, which may bring this poll back in.
        if (m_typing)
            return;
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            if (m_seen)
                m_poll.stop();
            return;
        }
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // Keys that come before the window manager hands the dialog the keyboard go to the
        // window it blocks, which drops them.
        if (!edit || !dialog->isActiveWindow())
            return;
        m_typing = true;
        if (!m_seen) {
            m_seen = true;
            m_title = dialog->windowTitle();
            const QFileInfo file(m_path);
            m_typed = dialog->directory() == file.absoluteDir() ? file.fileName() : m_path;
            // Over the name a save proposes, as a person types over it.
            edit->clear();
            edit->setFocus();
            E2E::real::type(m_typed);
        } else if (++m_presses > MaxPresses) {
            dialog->reject();
            m_typing = false;
            return;
        } else if (edit->text() != m_typed) {
            // The dialog may still be listing its first folder when the path goes in; what
            // that listing clears is typed again, as a person would.
            edit->clear();
            edit->setFocus();
            E2E::real::type(m_typed);
        }
        if (QCompleter *completer = edit->completer())
            completer->popup()->hide();
        // Through the X server, as a person types: the dialog must hold the keyboard.
        if (edit->text() == m_typed)
            E2E::real::key(Qt::Key_Return);
        m_typing = false;
    }

    static constexpr int MaxPresses = 50;
    QString m_path;
    QString m_typed;
    QTimer m_poll;
    bool m_seen = false;
    bool m_typing = false;
    int m_presses = 0;
    QString m_title;
};

// Notes whether the page is ever up while it lives.
class DialogWatch : public QObject
{
public:
    explicit DialogWatch(const QString &page)
    {
        connect(&m_poll, &QTimer::timeout, this, [this, page] { seen = seen || E2E::window()->getDialogVisible(page); });
        m_poll.start(5);
    }
    bool seen = false;

private:
    QTimer m_poll;
};

bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(PageMatch::ProcessTimeoutMs) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// Runs a step again and again while the application waits in a dialog of its own, until
// the step says it is done: what answers a modal page is armed before the click opens it.
class Poller : public QObject
{
public:
    explicit Poller(std::function<bool()> step)
        : m_step(std::move(step))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            m_poll.stop();
            if (m_step())
                m_done = true;
            else
                m_poll.start();
        });
        m_poll.start(100);
    }
    bool done() const { return m_done; }

private:
    std::function<bool()> m_step;
    QTimer m_poll;
    bool m_done = false;
};

// A plain picture of one colour, written as PNG for the open dialog to be given.
bool writePicture(const QString &path, const QSize &size, const QColor &colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture.save(path, "png");
}

// A file of the PSD fixtures beside this folder's sources.
QString psdFixture(const QString &name)
{
    return QFINDTESTDATA(QStringLiteral("../data/psd/") + name);
}

// What the screen shows at the middle of each page pixel of that rectangle, at any zoom:
// the screen pixel that holds the middle, not the one a rounding lands on.
QImage pagePixels(const QImage &screen, const QRectF &onPage, const QSize &size)
{
    CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
    const QTransform toViewport = view->viewportTransform();
    const QPointF page = PageMatch::currentPage()->getPageRect().topLeft();
    QImage crop(size, QImage::Format_ARGB32);
    const qreal sx = onPage.width() / size.width(), sy = onPage.height() / size.height();
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QPointF middle =
                toViewport.map(page + onPage.topLeft() + QPointF((x + 0.5) * sx, (y + 0.5) * sy));
            const QPoint at(qFloor(middle.x()), qFloor(middle.y()));
            crop.setPixelColor(x, y, E2E::pixelAt(screen, view->viewport()->mapTo(E2E::window(), at)));
        }
    return crop;
}

// The composite with its transparent pixels showing what lies under them.
QImage over(const QImage &composite, const QColor &under)
{
    QImage shown(composite.size(), QImage::Format_ARGB32);
    shown.fill(under);
    QPainter painter(&shown);
    painter.drawImage(0, 0, composite);
    return shown;
}

class TestOpenDocs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    bool m_progressSeen = false;
    int m_closes = 0;

    // A new canvas from the home page, as a person makes one; false when none came.
    bool newCanvasFromHome()
    {
        const QList<IDocument *> before = E2E::window()->framework()->getDocuments();
        const auto made = [before] {
            CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
            IDocument *document = E2E::window()->framework()->getCurrentDocument();
            return document && !before.contains(document) && view && view->isVisible();
        };
        constexpr int Attempts = 3;
        for (int attempt = 0; attempt < Attempts; ++attempt) {
            if (!E2E::real::click(QStringLiteral("headerHome")) || !E2E::waitForShown(QStringLiteral("homeNewCanvas")))
                continue;
            E2E::real::click(E2E::windowRect(E2E::waitForShown(QStringLiteral("homeNewCanvas"))).center());
            if (QTest::qWaitFor(made, 5000))
                return true;
        }
        return false;
    }

    // Input that reaches the window before its event loop has turned over after a save is
    // dropped with what the person did while the save ran.
    static bool dropsInput()
    {
        const QObjectList children = QCoreApplication::instance()->children();
        return std::any_of(children.cbegin(), children.cend(),
                           [](const QObject *child) { return dynamic_cast<const InputDrain *>(child); });
    }

    // A shortcut pressed once the window takes input, and again when a press went to no
    // window.
    static bool pressUntil(int key, Qt::KeyboardModifiers modifiers, const std::function<bool()> &done)
    {
        constexpr int Attempts = 3;
        constexpr int AttemptMs = 5000;
        for (int attempt = 0; attempt < Attempts; ++attempt) {
            if (!QTest::qWaitFor([] { return !dropsInput(); }, AttemptMs))
                return false;
            E2E::real::key(key, modifiers);
            if (QTest::qWaitFor(done, AttemptMs))
                return true;
        }
        return false;
    }

    // Housekeeping between the later rows: the run stays under the open-document limit.
    static void makeRoom()
    {
        constexpr int Kept = 6;
        for (IDocument *document : E2E::window()->framework()->getDocuments())
            document->setModified(false);
        while (documentList()->rowCount() > Kept && E2E::window()->closeDocument(1, false)) {
        }
    }

    // Opens the file as the application opens one named on its command line or handed over
    // by a second start: for the rows that check what opens, not the file dialog.
    static void handOver(const QString &path)
    {
        E2E::window()->processArguments({path});
    }

    static CVDRootObject *firstOfType(int type)
    {
        IVdPage *page = PageMatch::currentPage();
        for (CVDRootObject *object : page ? page->getAllObjects() : QList<CVDRootObject *>())
            if (object->GetType() == type)
                return object;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The progress dialog is up while the loader reports.
        connect(E2E::window(), &CVDMainWindow::notifyImageProcessProgress, this,
                [this] { m_progressSeen = m_progressSeen || E2E::window()->getDialogVisible(ProgressPage); },
                Qt::QueuedConnection);
    }

    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void aFileNamedOnTheCommandLineOpens()
    {
        QTRY_COMPARE(documentList()->rowCount(), 1);
        QTRY_COMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption0")), QStringLiteral("start.png"));
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView()->isVisible());
        const QRect canvas = E2E::windowRect(E2E::item(QStringLiteral("widgetPanel")));
        QVERIFY2(E2E::waitForPixel(QStringLiteral("00-command-line"), canvas.center(), StartColour),
                 "the start-up picture on the canvas");
        QVERIFY(E2E::logText().contains(QLatin1String("processArgument strArgument:")));
    }

    void openAPictureFromTheHomePage()
    {
        if (!QImageWriter::supportedImageFormats().contains("webp"))
            QSKIP("no WebP writer");
        const QString path = m_dir.filePath(QStringLiteral("harbour.webp"));
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(PictureColour);
        QImageWriter writer(path, "webp");
        writer.setQuality(100);
        QVERIFY(writer.write(picture));

        const int documents = documentList()->rowCount();
        QVERIFY(E2E::click(QStringLiteral("headerHome")));
        QVERIFY(E2E::waitForItem(QStringLiteral("homeOpen")));
        DialogTyper typer(path);
        QVERIFY(E2E::click(QStringLiteral("homeOpen")));
        QTRY_VERIFY(typer.seen());
        QCOMPARE(typer.title(), QStringLiteral("Open"));
        QTRY_VERIFY(m_progressSeen);
        QTRY_VERIFY(!E2E::window()->getDialogVisible(ProgressPage));

        QVERIFY(E2E::waitForItem(QStringLiteral("headerBar")));
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView()->isVisible());
        QTRY_COMPARE(documentList()->rowCount(), documents + 1);
        QTRY_COMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption%1").arg(documents)), QStringLiteral("harbour.webp"));
        const QRect canvas = E2E::windowRect(E2E::item(QStringLiteral("widgetPanel")));
        QVERIFY2(E2E::waitForPixel(QStringLiteral("01-picture-opened"), canvas.center(), PictureColour),
                 "the picture on the canvas");
    }

    void insertAPictureFromTheTopBar()
    {
        const QString path = m_dir.filePath(QStringLiteral("stamp.png"));
        QImage picture(120, 90, QImage::Format_ARGB32);
        picture.fill(Qt::yellow);
        QVERIFY(picture.save(path, "png"));
        IDocument *document = E2E::window()->framework()->getCurrentDocument();
        QVERIFY(document);
        IVdPage *page = document->getPage(0);
        const int objects = page->getObjects().size();
        const int documents = documentList()->rowCount();
        DialogTyper typer(path);
        QVERIFY(E2E::click(QStringLiteral("topInsertPicture")));
        QTRY_VERIFY(typer.seen());
        QTRY_COMPARE(page->getObjects().size(), objects + 1);
        QCOMPARE(page->getObjects().last()->getSize(), QSizeF(120, 90));
        QCOMPARE(documentList()->rowCount(), documents);
        const QRect canvas = E2E::windowRect(E2E::item(QStringLiteral("widgetPanel")));
        QVERIFY2(E2E::waitForPixel(QStringLiteral("02-picture-inserted"), canvas.center(), Qt::yellow),
                 "the inserted picture in the middle of the page");
    }

    void aSecondStartHandsItsFileOver()
    {
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/inkvane");
        if (!QFileInfo(program).isExecutable())
            QSKIP("the application is not beside the test");
        const QString path = m_dir.filePath(QStringLiteral("handed.png"));
        QVERIFY(writePicture(path, QSize(200, 200), Qt::darkMagenta));
        const int documents = documentList()->rowCount();
        QProcess second;
        second.start(program, {path});
        QVERIFY(second.waitForStarted());
        // This instance keeps answering while the second one hands over and leaves.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, E2E::StepTimeoutMs);
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE(E2E::window()->framework()->getCurrentDocument()->getFilePath(), path);
        // Opened beside the others: none of them gave way.
        QCOMPARE(documentList()->rowCount(), documents + 1);
        QTRY_COMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption%1").arg(documents)),
                     QStringLiteral("handed.png"));
        QCOMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption0")), QStringLiteral("start.png"));
        // It keeps its unsaved mark: it holds the picture inserted from the top bar.
        QCOMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption1")), QStringLiteral("harbour.webp*"));
        E2E::shot(QStringLiteral("03-handed-over"));
    }

    // Open… on the editing page, over a changed document: nothing closes while the file
    // dialog is up, nothing after it was cancelled, and a chosen file opens beside the rest.
    void openOnTheEditingPageClosesNothing()
    {
        QVERIFY(E2E::real::click(QStringLiteral("headerDocument1")));
        QTRY_COMPARE(E2E::item(QStringLiteral("headerBar"))->property("currentDocument").toInt(), 1);
        IDocument *changed = E2E::window()->framework()->getCurrentDocument();
        QVERIFY(changed && changed->isModified());
        const int documents = documentList()->rowCount();
        int whileAsked = -1;
        {
            // Escape, as a person cancels; again while the dialog is still up.
            Poller cancel([&whileAsked] {
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (!dialog || !dialog->isVisible())
                    return whileAsked >= 0;
                if (whileAsked < 0) {
                    whileAsked = documentList()->rowCount();
                    E2E::shot(QStringLiteral("03a-open-dialog-over-changes"));
                }
                E2E::real::key(Qt::Key_Escape);
                return false;
            });
            QVERIFY(E2E::real::click(QStringLiteral("headerOpen")));
            QTRY_VERIFY(cancel.done());
        }
        QCOMPARE(whileAsked, documents);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(documentList()->rowCount(), documents);
        QCOMPARE(E2E::window()->framework()->getCurrentDocument(), changed);
        QCOMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption1")), QStringLiteral("harbour.webp*"));

        const QString path = m_dir.filePath(QStringLiteral("beside.png"));
        QVERIFY(writePicture(path, QSize(160, 120), Qt::darkGreen));
        DialogTyper typer(path);
        QVERIFY(E2E::real::click(QStringLiteral("headerOpen")));
        QTRY_VERIFY(typer.seen());
        QTRY_COMPARE(documentList()->rowCount(), documents + 1);
        QTRY_COMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption%1").arg(documents)), QStringLiteral("beside.png"));
        QCOMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption1")), QStringLiteral("harbour.webp*"));
        QVERIFY(changed->isModified());
        E2E::shot(QStringLiteral("03b-opened-beside"));
    }

    // The tab's close asks about a changed document as Ctrl+W does: Cancel keeps it, No
    // drops the changes, and nothing is written behind the person's back.
    void theTabsCloseAsksForAChangedDocument()
    {
        const int documents = documentList()->rowCount();
        QCOMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption1")), QStringLiteral("harbour.webp*"));
        const QDir production(CVDAppInstance::GetInstance()->getPadController()->getProductionPath());
        const QStringList written = production.entryList(QDir::Files);
        {
            BoxAnswerer cancel("cancelButton", QStringLiteral("03c-tab-close-question"));
            QVERIFY(E2E::real::click(QStringLiteral("headerDocumentClose1")));
            QTRY_COMPARE(cancel.shown, 1);
            QVERIFY2(cancel.text.contains(QStringLiteral("not saved")), qPrintable(cancel.text));
        }
        QTRY_VERIFY(!MessageBoxes::current());
        QCOMPARE(documentList()->rowCount(), documents);
        QCOMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption1")), QStringLiteral("harbour.webp*"));
        {
            BoxAnswerer no("secondaryButton", QStringLiteral("03d-tab-close-no"));
            QVERIFY(E2E::real::click(QStringLiteral("headerDocumentClose1")));
            QTRY_COMPARE(no.shown, 1);
        }
        QTRY_COMPARE(documentList()->rowCount(), documents - 1);
        QTRY_COMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption1")), QStringLiteral("handed.png"));
        QCOMPARE(production.entryList(QDir::Files), written);
        E2E::shot(QStringLiteral("03e-tab-closed"));
    }

    // A new blank canvas nobody has touched gives way to the file chosen over it.
    void anUntouchedBlankCanvasGivesWayToTheChosenFile()
    {
        QVERIFY(E2E::click(QStringLiteral("headerHome")));
        QVERIFY(E2E::real::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(CVDMainWindow::isUntouchedBlankDocument(E2E::window()->framework()->getCurrentDocument()));
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView()->isVisible());
        const int documents = documentList()->rowCount();
        const QString path = m_dir.filePath(QStringLiteral("over-blank.png"));
        QVERIFY(writePicture(path, QSize(120, 90), Qt::darkCyan));
        DialogTyper typer(path);
        QVERIFY(E2E::real::click(QStringLiteral("headerOpen")));
        QTRY_VERIFY(typer.seen());
        QTRY_COMPARE(E2E::window()->framework()->getCurrentDocument()->getFilePath(), path);
        QTRY_COMPARE(documentList()->rowCount(), documents);
        QTRY_COMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption%1").arg(documents - 1)),
                     QStringLiteral("over-blank.png"));
        // The blank one gave way, no other.
        QCOMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption0")), QStringLiteral("start.png"));
        E2E::shot(QStringLiteral("03f-blank-gave-way"));
        // Unchanged, it closes at once from its tab.
        BoxAnswerer boxes("cancelButton");
        QVERIFY(E2E::real::click(QStringLiteral("headerDocumentClose%1").arg(documents - 1)));
        QTRY_COMPARE(documentList()->rowCount(), documents - 1);
        QCOMPARE(boxes.shown, 0);
    }

    // Opens the file as one handed over, keeps the warning's text and answers it.
    void openAndReadTheWarning(const QString &path, const QString &shot, QString *text)
    {
        handOver(path);
        QVERIFY(E2E::waitForBox(path));
        *text = E2E::boxText();
        E2E::shot(shot);
        QCOMPARE(MessageBoxes::current()->title(), QStringLiteral("Warning"));
        QVERIFY(E2E::answerBox("primaryButton"));
    }

    void aCutPictureOpensWithTheDamageNamed()
    {
        // Red with a little noise, so that the coded data fills most of the file.
        QImage picture(400, 300, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(200 + (x * 7 + y * 13) % 40, (x * y) % 30, (x + y) % 30));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "jpeg"));
        const int scan = bytes.indexOf("\xFF\xDA");
        QVERIFY(scan > 0);
        const QString path = m_dir.filePath(QStringLiteral("broken.jpg"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes.left((scan + bytes.size()) / 2));
        out.close();
        const int documents = documentList()->rowCount();

        QString text;
        openAndReadTheWarning(path, QStringLiteral("04-damaged-read-in-part"), &text);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(text.contains(QLatin1String("damaged")) && text.contains(QLatin1String("only part")), qPrintable(text));
        QTRY_COMPARE(documentList()->rowCount(), documents + 1);
        QTRY_COMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption%1").arg(documents)), QStringLiteral("broken.jpg"));
        QCOMPARE(E2E::window()->framework()->getCurrentDocument()->getDocumentSize(), QSizeF(400, 300));
        E2E::shot(QStringLiteral("05-damaged-opened"));
    }

    // A damaged picture handed over by a second start while the closing question is up: the
    // question keeps its answer, and the damage warning comes after it, not lost behind it.
    void aDamagedPictureHandedOverWhileTheCloseQuestionIsUpIsWarned()
    {
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/inkvane");
        if (!QFileInfo(program).isExecutable())
            QSKIP("the application is not beside the test");
        QImage picture(400, 300, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb((x * 5 + y * 11) % 255, 90 + (x * y) % 60, (x + y) % 70));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "jpeg"));
        constexpr int CutAt = 3000;
        QVERIFY(bytes.indexOf("\xFF\xDA") < CutAt && bytes.size() > CutAt);
        const QString path = m_dir.filePath(QStringLiteral("cut-3000.jpg"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes.left(CutAt));
        out.close();

        const int documents = documentList()->rowCount();
        const int changedIndex = documents - 1;
        // As after an edit: the document and its tab say it has changes.
        IDocument *changed = E2E::window()->framework()->getCurrentDocument();
        changed->setModified(true);
        E2E::window()->setFileModified(true);
        QTRY_VERIFY(E2E::itemText(QStringLiteral("headerDocumentCaption%1").arg(changedIndex)).endsWith(QLatin1Char('*')));

        // While the closing question is up the second start hands the picture over; its
        // warning waits its turn, and is answered after the question.
        QProcess second;
        QString question;
        QString warning;
        BoxAnswerer person([&](const CVDMsgBox *box) -> const char * {
            if (box->text().contains(QStringLiteral("not saved"))) {
                question = box->text();
                E2E::shot(QStringLiteral("05a-close-question"));
                second.start(program, {path});
                return nullptr;
            }
            warning = MessageBoxes::read(box);
            E2E::shot(QStringLiteral("05c-damage-warning-after-the-question"));
            return "primaryButton";
        });
        QVERIFY(E2E::real::click(QStringLiteral("headerDocumentClose%1").arg(changedIndex)));
        QTRY_VERIFY(!question.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning && MessageBoxes::texts().size() >= 2,
                                 E2E::StepTimeoutMs);
        const QStringList queued = MessageBoxes::texts();
        E2E::shot(QStringLiteral("05b-warning-waits-behind-the-question"));
        QVERIFY(E2E::answerBox("cancelButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!warning.isEmpty() && !MessageBoxes::current(), E2E::StepTimeoutMs);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(question.contains(QStringLiteral("not saved")), qPrintable(question));
        QCOMPARE(queued.size(), 2);
        QVERIFY2(queued.last().contains(QStringLiteral("only part of it could be read")), qPrintable(queued.last()));
        QVERIFY2(warning.startsWith(QStringLiteral("Warning\n")) && warning.contains(path), qPrintable(warning));
        // Cancel kept the changed document; the handed picture opened beside it.
        QVERIFY(E2E::window()->framework()->getDocuments().contains(changed));
        QVERIFY(changed->isModified());
        QTRY_COMPARE(documentList()->rowCount(), documents + 1);
        QTRY_COMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption%1").arg(documents)),
                     QStringLiteral("cut-3000.jpg"));
        E2E::shot(QStringLiteral("05d-both-answered"));
        changed->setModified(false);
    }

    void aPictureWithoutPixelsIsRefusedAsDamaged()
    {
        const QString path = m_dir.filePath(QStringLiteral("empty.jpg"));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(&buffer, "jpeg"));
        const int scan = bytes.indexOf("\xFF\xDA");
        QVERIFY(scan > 0);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes.left(scan + 2 + (uchar(bytes[scan + 2]) << 8 | uchar(bytes[scan + 3]))));
        out.close();
        const int documents = documentList()->rowCount();

        QString text;
        openAndReadTheWarning(path, QStringLiteral("06-damaged-refused"), &text);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(text.contains(QLatin1String("damaged")) && !text.contains(QLatin1String("only part")), qPrintable(text));
        QCOMPARE(documentList()->rowCount(), documents);
    }

    // Opens a file through the home page's Open and the file dialog.
    void openFromHome(const QString &path)
    {
        // After a changed document was closed with a save, the window's QML views have been
        // seen to stop updating for up to half a minute (not yet understood): the home button
        // is pressed again until the home page shows.
        constexpr int Attempts = 4;
        for (int attempt = 0; attempt < Attempts; ++attempt) {
            QQuickItem *open = E2E::item(QStringLiteral("homeOpen"));
            if (open && open->isVisible())
                break;
            QVERIFY(E2E::click(QStringLiteral("headerHome")));
            if (E2E::waitForItem(QStringLiteral("homeOpen")))
                break;
            E2E::shotNow(QStringLiteral("07d-home-not-shown-%1").arg(attempt));
        }
        QVERIFY(E2E::waitForItem(QStringLiteral("homeOpen")));
        DialogTyper typer(path);
        QVERIFY(E2E::click(QStringLiteral("homeOpen")));
        QTRY_VERIFY(typer.seen());
    }

    void aPdfOpensWithALayerPerPage()
    {
        const QString path = m_dir.filePath(QStringLiteral("two-pages.pdf"));
        {
            QPdfWriter writer(path);
            writer.setResolution(72);
            writer.setPageSize(QPageSize(PdfPagePoints, QPageSize::Point));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter painter(&writer);
            painter.fillRect(QRectF(QPointF(0, 0), PdfPagePoints), PictureColour);
            writer.newPage();
            painter.fillRect(QRectF(QPointF(0, 0), PdfPagePoints), Qt::red);
        }
        const int documents = documentList()->rowCount();
        m_progressSeen = false;
        openFromHome(path);
        QTRY_VERIFY(m_progressSeen);
        QTRY_VERIFY(!E2E::window()->getDialogVisible(ProgressPage));
        QTRY_COMPARE(documentList()->rowCount(), documents + 1);
        IDocument *document = E2E::window()->framework()->getCurrentDocument();
        QCOMPARE(document->getPage(0)->getObjects().size(), 2);
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView()->isVisible());
        const QRect canvas = E2E::windowRect(E2E::item(QStringLiteral("widgetPanel")));
        QVERIFY2(E2E::waitForPixel(QStringLiteral("07-pdf-opened"), canvas.center(), PictureColour),
                 "page 1 on top");
        // The page is as large as a PDF page, and each lies whole on it from its top left:
        // the canvas shows page 1 to both of its ends.
        const QSizeF pixels = PdfPagePoints * PdfDpi / PointsPerInch;
        const QSize pageSize(qCeil(pixels.width()), qCeil(pixels.height()));
        QCOMPARE(document->getPage(0)->getPageSize().toSize(), pageSize);
        for (CVDRootObject *layer : document->getPage(0)->getObjects()) {
            QCOMPARE(layer->getImageSize(), pageSize);
            QCOMPARE(layer->GetGraphicsItemPtr()->sceneBoundingRect(), QRectF(QPointF(0, 0), QSizeF(pageSize)));
        }
        const QImage screen = E2E::grabScreen();
        for (const QPointF &inside : {QPointF(PdfEdgeInset, PdfEdgeInset),
                                      QPointF(pageSize.width() - PdfEdgeInset, pageSize.height() - PdfEdgeInset)})
            QCOMPARE(E2E::pixelAt(screen, E2E::toWindow(inside)), PictureColour);
    }

    // B and a drag over the opened pages paint on the page that shows.
    void aStrokeOnAnOpenedPdfShows()
    {
        IDocument *document = E2E::window()->framework()->getCurrentDocument();
        QVERIFY(document && document->getValue(QStringLiteral("isPDF")).toBool());
        const QRect canvas = E2E::windowRect(E2E::item(QStringLiteral("widgetPanel")));
        QVERIFY(E2E::waitForPixel(QStringLiteral("07g-pdf-before-stroke"), canvas.center(), PictureColour));
        E2E::real::key(Qt::Key_B);
        QTRY_VERIFY(E2E::item(QStringLiteral("toolBrush"))->property("checked").toBool());
        QTRY_COMPARE(E2E::window()->framework()->getCurrentTool(), int(ToolCode::Brush));
        E2E::real::drag(canvas.center() - QPoint(60, 0), canvas.center() + QPoint(60, 0));
        QTRY_VERIFY2(E2E::pixelAt(E2E::grabScreen(), canvas.center()) != PictureColour, "the stroke shows");
        QTRY_VERIFY(document->isModified());
        E2E::shot(QStringLiteral("07h-pdf-stroke-shows"));
        E2E::real::key(Qt::Key_V);
        QTRY_COMPARE(E2E::window()->getAction(), int(CVDMainWindow::SELECT));
    }

    // The pages come in with the select tool, and the left bar shows that tool: a person's
    // drag moves the top page and paints nothing.
    void aPdfOpensWithTheSelectToolShown()
    {
        IDocument *document = E2E::window()->framework()->getCurrentDocument();
        QVERIFY(document && document->getValue(QStringLiteral("isPDF")).toBool());
        QQuickItem *select = E2E::item(QStringLiteral("toolSelect"));
        QQuickItem *brush = E2E::item(QStringLiteral("toolBrush"));
        QVERIFY(select && brush);
        QTRY_VERIFY(select->property("checked").toBool());
        QVERIFY(!brush->property("checked").toBool());
        QCOMPARE(E2E::window()->getAction(), int(CVDMainWindow::SELECT));
        E2E::shot(QStringLiteral("07c-pdf-select-shown"));

        const QList<CVDRootObject *> objects = document->getPage(0)->getObjects();
        QList<QPointF> before;
        for (CVDRootObject *object : objects)
            before << object->GetGraphicsItemPtr()->pos();
        const QRect canvas = E2E::windowRect(E2E::item(QStringLiteral("widgetPanel")));
        E2E::real::drag(canvas.center(), canvas.center() + QPoint(60, 40));
        QTRY_VERIFY(document->isModified());
        QCOMPARE(document->getPage(0)->getObjects(), objects);
        int moved = 0;
        for (int i = 0; i < objects.size(); ++i)
            moved += objects.at(i)->GetGraphicsItemPtr()->pos() != before.at(i) ? 1 : 0;
        QCOMPARE(moved, 1);
        E2E::shot(QStringLiteral("07d-pdf-page-moved"));
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        for (int i = 0; i < objects.size(); ++i)
            QTRY_COMPARE(objects.at(i)->GetGraphicsItemPtr()->pos(), before.at(i));
    }

    // Closing a changed document that came from a PDF: Yes asks where to save it, as Save As
    // does; nothing is written beside the PDF, and the close needs no confirmation after it.
    void aChangedPdfDocumentIsSavedWhereThePersonSays()
    {
        IDocument *document = E2E::window()->framework()->getCurrentDocument();
        QVERIFY(document && document->getValue(QStringLiteral("isPDF")).toBool());
        const QString stamp = m_dir.filePath(QStringLiteral("pdf-stamp.png"));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::yellow);
        QVERIFY(picture.save(stamp, "png"));
        {
            DialogTyper typer(stamp);
            QVERIFY(E2E::real::click(QStringLiteral("topInsertPicture")));
            QTRY_VERIFY(typer.seen());
        }
        QTRY_VERIFY(document->isModified());
        const int documents = documentList()->rowCount();
        const int index = documents - 1;
        QCOMPARE(E2E::window()->framework()->getCurrentDocument(), document);

        const QString target = m_dir.filePath(QStringLiteral("kept.pvd"));
        BoxAnswerer yes("primaryButton", QStringLiteral("07a-pdf-close-question"));
        DialogTyper typer(target);
        QVERIFY(E2E::real::click(QStringLiteral("headerDocumentClose%1").arg(index)));
        QTRY_VERIFY(typer.seen());
        QCOMPARE(typer.title(), QStringLiteral("Save"));
        QTRY_COMPARE(documentList()->rowCount(), documents - 1);
        QVERIFY(QFileInfo(target).size() > 0);
        const QStringList beside = QDir(m_dir.path()).entryList({QStringLiteral("two-pages*.pvd")}, QDir::Files);
        QVERIFY2(beside.isEmpty(), qPrintable(beside.join(QLatin1Char(' '))));
        // The question was the only box: no "saved" message waits for an answer.
        QCOMPARE(yes.shown, 1);
        QVERIFY(!MessageBoxes::queue()->isShowing());
        E2E::shot(QStringLiteral("07b-pdf-closed-after-save"));
    }

    // Cancel on a PDF's progress closes the document the load was filling and no other.
    void aCancelledPdfLoadClosesOnlyItsOwnDocument()
    {
        const QString path = m_dir.filePath(QStringLiteral("many-pages.pdf"));
        {
            QPdfWriter writer(path);
            writer.setResolution(72);
            writer.setPageSize(QPageSize(QSizeF(600, 450), QPageSize::Point));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter painter(&writer);
            for (int page = 0; page < CancelledPdfPages; ++page) {
                if (page > 0)
                    writer.newPage();
                painter.fillRect(QRectF(0, 0, 600, 450), page % 2 ? Qt::darkYellow : Qt::darkMagenta);
            }
        }
        const int documents = documentList()->rowCount();
        QStringList captions;
        for (int i = 0; i < documents; ++i)
            captions << E2E::itemText(QStringLiteral("headerDocumentCaption%1").arg(i));
        bool cancelled = false;
        Poller cancel([&] {
            if (!E2E::window()->getDialogVisible(ProgressPage) || documentList()->rowCount() != documents + 1)
                return false;
            E2E::shotNow(QStringLiteral("07e-pdf-loading"));
            cancelled = E2E::real::click(QStringLiteral("progressCancel"));
            return true;
        });
        handOver(path);
        QTRY_VERIFY_WITH_TIMEOUT(cancel.done(), E2E::StepTimeoutMs);
        QVERIFY(cancelled);
        QTRY_VERIFY(!E2E::window()->getDialogVisible(ProgressPage));
        QTRY_COMPARE(documentList()->rowCount(), documents);
        // The tabs are made again once the list has changed.
        for (int i = 0; i < documents; ++i)
            QTRY_COMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption%1").arg(i)), captions.at(i));
        E2E::shot(QStringLiteral("07f-pdf-load-cancelled"));
    }

    void anEpsOpensThroughItsOptions()
    {
        const QString path = m_dir.filePath(QStringLiteral("drawing.eps"));
        QFile eps(path);
        QVERIFY(eps.open(QIODevice::WriteOnly));
        eps.write("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 144 216\n%%EndComments\n"
                  "0.8 0.2 0.1 setrgbcolor 0 0 144 216 rectfill\nshowpage\n%%EOF\n");
        eps.close();
        const int documents = documentList()->rowCount();
        QString proposed;
        Poller answer([&proposed] {
            QQuickItem *confirm = E2E::item(QStringLiteral("epsOptionConfirm"));
            if (!confirm || !confirm->isVisible())
                return false;
            proposed = E2E::itemText(QStringLiteral("epsOptionWidth")) + QLatin1Char('x')
                + E2E::itemText(QStringLiteral("epsOptionHeight"));
            E2E::shot(QStringLiteral("08-eps-options"));
            E2E::real::click(QStringLiteral("epsOptionConfirm"));
            return true;
        });
        openFromHome(path);
        QTRY_VERIFY_WITH_TIMEOUT(answer.done(), E2E::StepTimeoutMs);
        QCOMPARE(proposed, QStringLiteral("600x900"));
        QTRY_VERIFY_WITH_TIMEOUT(documentList()->rowCount() == documents + 1, E2E::StepTimeoutMs);
        QTRY_VERIFY(!E2E::window()->getDialogVisible(ProgressPage));
        IDocument *document = E2E::window()->framework()->getCurrentDocument();
        QCOMPARE(document->getDocumentSize(), QSizeF(600, 900));
        E2E::shot(QStringLiteral("09-eps-opened"));
    }

    void aDngOpensThroughTheDevelopmentDialog()
    {
        const QString path = m_dir.filePath(QStringLiteral("camera.dng"));
        QVERIFY(DngFixture::write(path));
        const int documents = documentList()->rowCount();
        QString camera;
        QString before;
        bool reloaded = false;
        int stage = 0;
        Poller answer([&] {
            QQuickItem *confirm = E2E::item(QStringLiteral("rawConfirm"));
            QQuickItem *preview = E2E::item(QStringLiteral("rawPreview"));
            if (!confirm || !preview || !confirm->isVisible() || !confirm->isEnabled())
                return false;
            const QString source = preview->property("source").toString();
            if (stage == 0) {
                if (source.isEmpty())
                    return false;
                camera = E2E::itemText(QStringLiteral("rawCamera"));
                before = source;
                E2E::shot(QStringLiteral("10-raw-dialog"));
                // Another white balance, chosen by keyboard in the opened list.
                E2E::real::click(QStringLiteral("rawWhiteBalance"));
                E2E::real::key(Qt::Key_Down);
                E2E::real::key(Qt::Key_Return);
                stage = 1;
                return false;
            }
            if (source == before)
                return false;
            reloaded = true;
            E2E::shot(QStringLiteral("11-raw-reloaded"));
            E2E::real::click(QStringLiteral("rawConfirm"));
            return true;
        });
        openFromHome(path);
        QTRY_VERIFY_WITH_TIMEOUT(answer.done(), 40000);
        QVERIFY2(camera.contains(QLatin1String(DngFixture::Model)), qPrintable(camera));
        QVERIFY(reloaded);
        QTRY_VERIFY_WITH_TIMEOUT(documentList()->rowCount() == documents + 1, E2E::StepTimeoutMs);
        QCOMPARE(E2E::window()->framework()->getCurrentDocument()->getDocumentSize(), QSizeF(64, 48));
        E2E::shot(QStringLiteral("12-raw-opened"));
    }

    void aCutDngClosesTheDialogWithTheMessage()
    {
        const QString path = m_dir.filePath(QStringLiteral("cut.dng"));
        QVERIFY(DngFixture::write(path, 1000));
        const int documents = documentList()->rowCount();
        BoxAnswerer answer("primaryButton", QStringLiteral("13-raw-cut-message"));
        handOver(path);
        QTRY_VERIFY_WITH_TIMEOUT(answer.shown == 1 && !MessageBoxes::current(), E2E::StepTimeoutMs);
        const QString texts = answer.text;
        QVERIFY2(texts.contains(QLatin1String("Can't open this file:")) && texts.contains(path), qPrintable(texts));
        QTRY_VERIFY(!E2E::window()->getDialogVisible(QStringLiteral("VdRawImageOpen.qml")));
        QCOMPARE(documentList()->rowCount(), documents);
        E2E::shot(QStringLiteral("14-raw-cut-closed"));
    }

    // ---- Layered files --------------------------------------------------------------------

    void aLayeredPsdOpensWithItsLayersAndComposite()
    {
        const QString base = m_dir.filePath(QStringLiteral("base.png"));
        const QString top = m_dir.filePath(QStringLiteral("top.png"));
        const QString flat = m_dir.filePath(QStringLiteral("flat.png"));
        const QString path = m_dir.filePath(QStringLiteral("poster.psd"));
        QImage opaque(160, 120, QImage::Format_RGB32);
        for (int y = 0; y < opaque.height(); ++y)
            for (int x = 0; x < opaque.width(); ++x)
                opaque.setPixel(x, y, qRgb(30 + x % 60, 100 + y % 50, 200));
        QImage half(60, 40, QImage::Format_ARGB32);
        half.fill(QColor(255, 140, 0, 255));
        QVERIFY(opaque.save(base) && half.save(top));
        if (!runTool(QStringLiteral("convert"), {QStringLiteral("-page"), QStringLiteral("+0+0"), base,
                                                  QStringLiteral("-page"), QStringLiteral("+50+30"), top,
                                                  QStringLiteral("-background"), QStringLiteral("none"),
                                                  QStringLiteral("-flatten"), flat}))
            QSKIP("ImageMagick's convert is not available");
        QVERIFY(runTool(QStringLiteral("convert"),
                        {flat, QStringLiteral("-label"), QStringLiteral("Base"), base, QStringLiteral("-label"),
                         QStringLiteral("Top"), QStringLiteral("-page"), QStringLiteral("+50+30"), top,
                         QStringLiteral("-type"), QStringLiteral("TrueColorAlpha"), path}));
        const int documents = documentList()->rowCount();
        DialogWatch progress(ProgressPage);
        openFromHome(path);
        QTRY_COMPARE(documentList()->rowCount(), documents + 1);
        QTRY_VERIFY(!E2E::window()->getDialogVisible(ProgressPage));
        QVERIFY2(progress.seen, "the progress dialog showed");
        // The panel lists the top layer first.
        QTRY_COMPARE(E2E::itemText(QStringLiteral("objListName_0")), QStringLiteral("Top"));
        QCOMPARE(E2E::itemText(QStringLiteral("objListName_1")), QStringLiteral("Base"));
        QVERIFY(PageMatch::showsAtActualSize(path, 2));
        const QImage screen = E2E::shot(QStringLiteral("15-psd-opened"));
        const QImage composite = QImage(flat).convertToFormat(QImage::Format_ARGB32);
        const QImage shown = PageMatch::canvasPixels(screen, composite.size());
        const PageMatch::Difference off = PageMatch::difference(shown, composite, 1);
        if (off.count)
            PageMatch::keepPictures(QStringLiteral("15-psd"), shown, composite);
        QVERIFY2(off.count == 0, qPrintable(QStringLiteral("%1 pixels off, worst %2 at %3,%4")
                                                 .arg(off.count).arg(off.worst).arg(off.at.x()).arg(off.at.y())));
    }

    // Gradient fills of each style and adjustments in a masked pass-through group show on
    // the canvas as the file's own flattened picture shows them.
    void aPsdOfFillsAndAdjustmentsShowsAsItsComposite_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("objects");
        QTest::newRow("gradient fills") << QStringLiteral("adjusted-gradients-rgb") << 6;
        QTest::newRow("masked pass-through group") << QStringLiteral("adjusted-pass-through") << 3;
    }

    void aPsdOfFillsAndAdjustmentsShowsAsItsComposite()
    {
        QFETCH(QString, name);
        QFETCH(int, objects);
        const QString path = m_dir.filePath(name + QStringLiteral(".psd"));
        QFile::remove(path);
        QVERIFY(QFile::copy(psdFixture(name + QStringLiteral(".psd")), path));
        QString error;
        const QImage composite = CPsdPageBuilder::flattenedPicture(path, &error).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!composite.isNull(), qPrintable(error));
        makeRoom();
        handOver(path);
        QVERIFY(PageMatch::showsAtActualSize(path, objects));
        const QImage screen = E2E::shot(QStringLiteral("21-psd-%1").arg(name));
        const QImage shown = PageMatch::canvasPixels(screen, composite.size());
        const PageMatch::Difference off = PageMatch::difference(shown, composite, 3);
        if (off.count)
            PageMatch::keepPictures(QStringLiteral("21-psd-%1").arg(name), shown, composite);
        QVERIFY2(off.count == 0, qPrintable(QStringLiteral("%1 pixels off, worst %2 at %3,%4")
                                                 .arg(off.count).arg(off.worst).arg(off.at.x()).arg(off.at.y())));
    }

    void aPsdTextLayerStaysEditableWhenAsked()
    {
        const QString path = m_dir.filePath(QStringLiteral("rich-text.psd"));
        const QString fixture = QFINDTESTDATA("../data/psd/rich-text.psd");
        QVERIFY(!fixture.isEmpty());
        QVERIFY(QFile::copy(fixture, path));
        const int documents = documentList()->rowCount();
        BoxAnswerer answerer("secondaryButton", QStringLiteral("16-psd-text-question"));
        handOver(path);
        QTRY_COMPARE(documentList()->rowCount(), documents + 1);
        QCOMPARE(answerer.shown, 1);
        QVERIFY(answerer.text.contains(QLatin1String("text layers")));
        QTRY_VERIFY(!E2E::window()->getDialogVisible(ProgressPage));
        CVDRootObject *text = nullptr;
        for (CVDRootObject *object : PageMatch::currentPage()->getAllObjects()) {
            if (object->getOtherParams(QStringLiteral("object_name")).toString() == QLatin1String("point"))
                text = object;
        }
        QVERIFY(text);
        QCOMPARE(text->getCreateType(), int(ObjectType::Text));
        const auto rows = [] {
            QStringList names;
            for (int row = 0; row < 3; ++row)
                names << E2E::itemText(QStringLiteral("objListName_%1").arg(row));
            return names;
        };
        QTRY_VERIFY2(rows().contains(QLatin1String("point")), qPrintable(rows().join(QLatin1Char(','))));
        E2E::shot(QStringLiteral("17-psd-text-opened"));

        // Double-click where the text shows: the tiny page is zoomed far in.
        QVERIFY(E2E::click(QStringLiteral("toolSelect")));
        CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
        const QRect onScreen = view->mapFromScene(text->GetGraphicsItemPtr()->sceneBoundingRect())
                                   .boundingRect()
                                   .intersected(view->viewport()->rect());
        QVERIFY(!onScreen.isEmpty());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, onScreen.center());
        E2E::key(Qt::Key_End);
        E2E::typeText(QStringLiteral("Z"));
        // The texts overlap: the one on top under the pointer takes the key.
        const auto typedInto = [] {
            for (CVDRootObject *object : PageMatch::currentPage()->getAllObjects()) {
                if (object->getCreateType() == ObjectType::Text
                    && object->getAllAttributes().value(QStringLiteral("text")).toString().contains(QLatin1Char('Z')))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(typedInto());
        E2E::shot(QStringLiteral("18-psd-text-edited"));
        E2E::key(Qt::Key_Escape);
        PageMatch::currentPage()->getDocument()->setModified(false);
    }

    void aCutPsdSaysSoAndKeepsTheDocuments()
    {
        QImage noise(200, 200, QImage::Format_ARGB32);
        quint32 seed = 11;
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x) {
                seed = seed * 1103515245u + 12345u;
                noise.setPixel(x, y, seed | 0xff000000u);
            }
        CPePsdSaver saver;
        QVERIFY(saver.newPsd(200, 200, 4, 8, psd_color_mode_rgb));
        saver.addImageLayer(QStringLiteral("Noise"), QPoint(0, 0), noise, false);
        saver.addCompositeLayer(noise);
        saver.setCompositeData();
        const QString whole = m_dir.filePath(QStringLiteral("whole.psd"));
        QCOMPARE(saver.save(whole), 0);
        QFile in(whole);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        const QString path = m_dir.filePath(QStringLiteral("cut.psd"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes.left(bytes.size() * 2 / 3));
        out.close();
        const int documents = documentList()->rowCount();
        const QString current = E2E::itemText(QStringLiteral("headerDocumentCaption%1").arg(documents - 1));
        BoxAnswerer answerer("primaryButton", QStringLiteral("19-psd-cut-message"));
        handOver(path);
        QTRY_COMPARE(answerer.shown, 1);
        QVERIFY2(answerer.text.contains(path), qPrintable(answerer.text));
        QTRY_COMPARE(documentList()->rowCount(), documents);
        QCOMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption%1").arg(documents - 1)), current);
        E2E::shot(QStringLiteral("20-psd-cut-closed"));
    }

    // What a person sees of a PSD is the file's own composite: a hidden group draws nothing,
    // fill layers draw as stored, each within its own rectangle, mask and outline, and a file whose stored picture is only a placeholder takes
    // the layers' render as its reference picture. Compared at the zoom the application
    // chooses and at 100 %.
    void aPsdShowsItsComposite_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shot");
        QTest::newRow("a hidden group holding a visible layer")
            << QStringLiteral("merged-hidden-group") << QStringLiteral("21-psd-hidden-group");
        QTest::newRow("solid-colour fill layer") << QStringLiteral("merged-fill-solid") << QStringLiteral("22-psd-fill-solid");
        QTest::newRow("gradient fill layer") << QStringLiteral("merged-fill-gradient")
                                             << QStringLiteral("23-psd-fill-gradient");
        QTest::newRow("pattern fill layer") << QStringLiteral("merged-fill-pattern") << QStringLiteral("24-psd-fill-pattern");
        QTest::newRow("fill layers bounded by their rectangles and masks")
            << QStringLiteral("fill_adjustments") << QStringLiteral("24-psd-fill-quadrants");
        QTest::newRow("a placeholder flattened picture")
            << QStringLiteral("merged-placeholder") << QStringLiteral("25-psd-placeholder");
        QTest::newRow("a shape with its front rectangle subtracted")
            << QStringLiteral("shape-subtract") << QStringLiteral("25-psd-shape-subtract");
        QTest::newRow("a shape whose layer rectangle is empty")
            << QStringLiteral("shape-empty-bounds") << QStringLiteral("25-psd-shape-empty-bounds");
    }
    void aPsdShowsItsComposite()
    {
        QFETCH(QString, name);
        QFETCH(QString, shot);
        const QString fixture = psdFixture(name + QStringLiteral(".psd"));
        QVERIFY(!fixture.isEmpty());
        const QString path = m_dir.filePath(name + QStringLiteral(".psd"));
        QVERIFY(QFile::copy(fixture, path));
        const QImage composite =
            QImage(psdFixture(name + QStringLiteral(".0.png"))).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!composite.isNull());
        const int documents = documentList()->rowCount();
        handOver(path);
        QTRY_COMPARE(documentList()->rowCount(), documents + 1);
        QTRY_VERIFY(!E2E::window()->getDialogVisible(ProgressPage));
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView()->isVisible());
        QTRY_COMPARE(QFileInfo(E2E::window()->framework()->getCurrentDocument()->getFilePath()), QFileInfo(path));
        IVdPage *page = PageMatch::currentPage();
        QCOMPARE(page->getPageRect().size().toSize(), composite.size());

        auto *own = dynamic_cast<CVdPage *>(page);
        QVERIFY(own);
        const QImage reference = own->referenceImage().convertToFormat(QImage::Format_ARGB32);
        const QString referenceOff = PictureCompare::worstDifference(reference, composite, 2);
        QVERIFY2(referenceOff.isEmpty(), qPrintable(QStringLiteral("reference picture ") + referenceOff));

        // Pixels the file leaves transparent show the page's own ground: not compared.
        auto compareCanvas = [&](const QImage &shown, const QString &zoom) {
            for (int y = 0; y < composite.height(); ++y)
                for (int x = 0; x < composite.width(); ++x) {
                    const QRgb want = composite.pixel(x, y);
                    if (qAlpha(want) < 255)
                        continue;
                    if (!PictureCompare::near(shown.pixel(x, y), want, 4, PictureCompare::Channels::ColourOnly)) {
                        PageMatch::keepPictures(shot + QLatin1Char('-') + zoom, shown, composite);
                        return QStringLiteral("canvas at %1, %2,%3: %4 against %5")
                            .arg(zoom).arg(x).arg(y).arg(shown.pixel(x, y), 8, 16).arg(want, 8, 16);
                    }
                }
            return QString();
        };
        // The tiny page opens zoomed in: the middle of each of its pixels.
        page->clearSelection();
        E2E::window()->getCurrentCanvasView()->viewport()->update();
        // The properties show no object of an earlier document.
        QTRY_VERIFY(E2E::item(QStringLiteral("documentProperties"))->property("objectGeometry").isNull());
        const QString chosen = E2E::itemText(QStringLiteral("statusZoom"));
        const QImage fitted = E2E::shot(shot);
        const QString fittedOff =
            compareCanvas(pagePixels(fitted, QRectF(QPointF(0, 0), composite.size()), composite.size()), chosen);
        QVERIFY2(fittedOff.isEmpty(), qPrintable(fittedOff));

        QVERIFY(PageMatch::showsAtActualSize(path, page->getObjects().size()));
        const QImage actual = E2E::shot(shot + QStringLiteral("-100"));
        const QString actualOff = compareCanvas(PageMatch::canvasPixels(actual, composite.size()), QStringLiteral("100%"));
        QVERIFY2(actualOff.isEmpty(), qPrintable(actualOff));
    }

    // The pattern files a layered file's patterns are read into last as long as its document:
    // closing the document from its tab takes them away.
    void patternFilesGoWithTheirDocument()
    {
        makeRoom();
        const QString path = m_dir.filePath(QStringLiteral("patterns.psd"));
        QVERIFY(QFile::copy(psdFixture(QStringLiteral("merged-fill-pattern.psd")), path));
        const QDir temp(QDir::tempPath());
        const QStringList written{QStringLiteral("inkvane-pattern-*.png")};
        const QStringList before = temp.entryList(written, QDir::Files);
        const int documents = documentList()->rowCount();
        handOver(path);
        QTRY_COMPARE(documentList()->rowCount(), documents + 1);
        QTRY_VERIFY(!E2E::window()->getDialogVisible(ProgressPage));
        QTRY_VERIFY(temp.entryList(written, QDir::Files).size() > before.size());
        E2E::window()->framework()->getCurrentDocument()->setModified(false);
        QVERIFY(E2E::real::click(QStringLiteral("headerDocumentClose%1").arg(documents)));
        QTRY_COMPARE(documentList()->rowCount(), documents);
        QTRY_COMPARE(temp.entryList(written, QDir::Files), before);
    }

    // Inserted as one picture, a PSD whose stored picture is only a placeholder brings its
    // layers' render, not a white box.
    void insertingAPlaceholderPsdBringsItsLayers()
    {
        const QColor ground(200, 200, 200);
        const QString basePath = m_dir.filePath(QStringLiteral("insert-ground.png"));
        QVERIFY(writePicture(basePath, QSize(96, 64), ground));
        const int documents = documentList()->rowCount();
        handOver(basePath);
        QTRY_COMPARE(documentList()->rowCount(), documents + 1);
        QTRY_COMPARE(E2E::window()->framework()->getCurrentDocument()->getFilePath(), basePath);
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView()->isVisible());
        IVdPage *page = PageMatch::currentPage();
        const int objects = page->getObjects().size();

        const QString path = m_dir.filePath(QStringLiteral("inserted-placeholder.psd"));
        QVERIFY(QFile::copy(psdFixture(QStringLiteral("merged-placeholder.psd")), path));
        const QImage composite =
            QImage(psdFixture(QStringLiteral("merged-placeholder.0.png"))).convertToFormat(QImage::Format_ARGB32);
        {
            DialogTyper typer(path);
            QVERIFY(E2E::click(QStringLiteral("topInsertPicture")));
            QTRY_VERIFY(typer.seen());
        }
        QTRY_COMPARE(page->getObjects().size(), objects + 1);
        QCOMPARE(documentList()->rowCount(), documents + 1);
        CVDRootObject *inserted = page->getObjects().last();
        QCOMPARE(inserted->getSize(), QSizeF(composite.size()));
        const QImage picture = inserted->getImage().convertToFormat(QImage::Format_ARGB32);
        const QString pictureOff = PictureCompare::worstDifference(picture, composite, 1);
        QVERIFY2(pictureOff.isEmpty(), qPrintable(QStringLiteral("inserted picture ") + pictureOff));

        QVERIFY(PageMatch::showsAtActualSize(basePath, objects + 1));
        const QImage screen = E2E::shot(QStringLiteral("26-psd-placeholder-inserted"));
        const QRectF onPage(inserted->getPos(), inserted->getSize());
        const QImage shown = pagePixels(screen, onPage, composite.size());
        const QImage want = over(composite, ground);
        const QString shownOff = PictureCompare::worstDifference(shown, want, 4, PictureCompare::Channels::ColourOnly);
        if (!shownOff.isEmpty())
            PageMatch::keepPictures(QStringLiteral("26-psd-placeholder-inserted"), shown, want);
        QVERIFY2(shownOff.isEmpty(), qPrintable(QStringLiteral("canvas ") + shownOff));
        page->getDocument()->setModified(false);
    }

    // Quitting with three changed documents: each question comes with its document in view
    // (tab, canvas, layers, status line) and names it, and each answer is that document's:
    // Yes writes it, No writes nothing, Cancel keeps the application and every document.
    void quittingAsksAboutEachChangedDocumentInView()
    {
        struct Picture {
            QString name;
            QColor colour;
            QSize size;
        };
        const QList<Picture> pictures{{QStringLiteral("quit-a"), QColor(200, 40, 40), QSize(161, 121)},
                                      {QStringLiteral("quit-b"), QColor(40, 160, 60), QSize(171, 131)},
                                      {QStringLiteral("quit-c"), QColor(50, 70, 210), QSize(181, 141)}};
        QMap<QString, QByteArray> before;
        for (const Picture &picture : pictures) {
            const QString path = m_dir.filePath(picture.name + QStringLiteral(".png"));
            QVERIFY(writePicture(path, picture.size, picture.colour));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            before.insert(picture.name, file.readAll());
            const int documents = documentList()->rowCount();
            handOver(path);
            QTRY_COMPARE(documentList()->rowCount(), documents + 1);
            IDocument *document = E2E::window()->framework()->getCurrentDocument();
            QTRY_COMPARE(document->getFilePath(), path);
            // A small move of the one picture: changed, and still a single layer.
            QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
            QTRY_COMPARE(E2E::window()->getAction(), int(CVDMainWindow::SELECT));
            const QRect canvas = E2E::windowRect(E2E::item(QStringLiteral("widgetPanel")));
            E2E::real::drag(canvas.center(), canvas.center() + QPoint(12, 8));
            QTRY_VERIFY(document->isModified());
        }

        struct Asked {
            QString text;
            QString tab;
            QString canvasPath;
            QString layer;
            QString size;
            QColor centre;
        };
        QList<Asked> asked;
        // Yes on the first asks where to write it, as Save As does.
        const QString target = m_dir.filePath(QStringLiteral("quit-a.pvd"));
        std::unique_ptr<DialogTyper> typer;
        const QRect canvas = E2E::windowRect(E2E::item(QStringLiteral("widgetPanel")));
        bool cancelled = false;
        BoxAnswerer answer([&](const CVDMsgBox *box) -> const char * {
            Asked seen;
            seen.text = MessageBoxes::read(box);
            const int tab = E2E::item(QStringLiteral("headerBar"))->property("currentDocument").toInt();
            seen.tab = tabText(tab);
            seen.canvasPath = E2E::window()->getCurrentCanvasView()->getDocument()->getFilePath();
            CLayerController *layers = E2E::window()->layerController();
            if (layers->getCount() > 0)
                seen.layer = layers->getModel()->get(0, QStringLiteral("name")).toString();
            seen.size = E2E::itemText(QStringLiteral("statusSize"));
            const QImage screen = E2E::shot(QStringLiteral("27-quit-question-%1").arg(asked.size()));
            // Beside the box, which covers the middle of the canvas.
            seen.centre = E2E::pixelAt(screen, canvas.center() - QPoint(canvas.width() / 4, 0));
            asked << seen;
            const char *button = "secondaryButton";
            if (seen.text.contains(QLatin1String("quit-a"))) {
                button = "primaryButton";
                typer = std::make_unique<DialogTyper>(target);
            }
            else if (seen.text.contains(QLatin1String("quit-c")))
                button = "cancelButton";
            cancelled = button == QLatin1String("cancelButton");
            return button;
        });
        E2E::real::key(Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(cancelled && !MessageBoxes::current(), E2E::StepTimeoutMs);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(E2E::window()->isVisible());

        // The last three questions are about the three pictures, in their order.
        QVERIFY(asked.size() >= pictures.size());
        for (int i = 0; i < pictures.size(); ++i) {
            const Picture &picture = pictures.at(i);
            const Asked &seen = asked.at(asked.size() - pictures.size() + i);
            const QString file = picture.name + QStringLiteral(".png");
            QVERIFY2(seen.text.contains(file), qPrintable(seen.text));
            QCOMPARE(seen.tab, file + QLatin1Char('*'));
            QCOMPARE(seen.canvasPath, m_dir.filePath(file));
            QCOMPARE(seen.layer, picture.name);
            QVERIFY2(seen.size.contains(QString::number(picture.size.width())), qPrintable(seen.size));
            QVERIFY2(PictureCompare::near(seen.centre.rgb(), picture.colour.rgb(), 8), qPrintable(seen.centre.name()));
        }
        // Yes wrote the first where the person said and took its mark; the others are as
        // they were, marked, and nothing else was written.
        QVERIFY(typer && typer->seen());
        QVERIFY(QFileInfo(target).size() > 0);
        const QStringList native = QDir(m_dir.path()).entryList({QStringLiteral("quit-*.pv*")}, QDir::Files);
        QCOMPARE(native, QStringList{QStringLiteral("quit-a.pvd")});
        const int count = documentList()->rowCount();
        for (int i = 0; i < pictures.size(); ++i) {
            const Picture &picture = pictures.at(i);
            QFile file(m_dir.filePath(picture.name + QStringLiteral(".png")));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before.value(picture.name));
            const QString caption = tabText(count - pictures.size() + i);
            const bool marked = caption.endsWith(QLatin1Char('*'));
            QVERIFY2(caption.startsWith(picture.name) && marked == (i > 0), qPrintable(caption));
        }
        E2E::shot(QStringLiteral("28-quit-cancelled"));
    }

    // A new canvas made after a PSD opened has a name of its own: its tab and the name the
    // save proposes are not the PSD's.
    void aNewCanvasAfterAPsdHasItsOwnName()
    {
        makeRoom();
        const QString path = m_dir.filePath(QStringLiteral("layered3.psd"));
        QVERIFY(QFile::copy(psdFixture(QStringLiteral("rgb8-rle.psd")), path));
        const int documents = documentList()->rowCount();
        handOver(path);
        QTRY_COMPARE(documentList()->rowCount(), documents + 1);
        QTRY_VERIFY(!E2E::window()->getDialogVisible(ProgressPage));
        QTRY_COMPARE(tabText(documents), QStringLiteral("layered3.psd"));

        QVERIFY(newCanvasFromHome());
        const QString caption = tabText(documents + 1);
        const QString unnamed = CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_USER_NULL_IMAGENAME"),
                                                                       QStringLiteral("unnamed"));
        QVERIFY2(caption.startsWith(unnamed), qPrintable(caption));
        QString proposed;
        Poller look([&proposed] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            auto *edit = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!edit || !dialog->isVisible())
                return false;
            if (proposed.isEmpty()) {
                proposed = edit->text();
                E2E::shot(QStringLiteral("31-new-canvas-save-proposes"));
            }
            dialog->reject();
            return true;
        });
        E2E::real::key(Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(look.done());
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY2(!proposed.isEmpty() && !proposed.contains(QLatin1String("layered3")), qPrintable(proposed));
        QCOMPARE(tabText(documents), QStringLiteral("layered3.psd"));
        E2E::shot(QStringLiteral("31-new-canvas-named"));
    }

    // A levels layer of one PSD chosen by its row, then another PSD without adjustments
    // opened with Ctrl+O: Properties shows no levels editor for it, and a press where its
    // slider stood changes no layer of either document. The first tab brings the levels
    // editor back with that layer's values.
    void propertiesFollowTheOpenedPsd()
    {
        makeRoom();
        CVDMainWindow *window = E2E::window();
        const QString levelsPath = m_dir.filePath(QStringLiteral("two-levels.psd"));
        const QString plainPath = m_dir.filePath(QStringLiteral("no-adjustments.psd"));
        QVERIFY(QFile::copy(psdFixture(QStringLiteral("adjusted-levels-rgb.psd")), levelsPath));
        QVERIFY(QFile::copy(psdFixture(QStringLiteral("rgb8-rle.psd")), plainPath));
        const auto openWithCtrlO = [window](const QString &path) {
            DialogTyper typer(path);
            if (!pressUntil(Qt::Key_O, Qt::ControlModifier, [&typer] { return typer.seen(); }))
                return false;
            return QTest::qWaitFor([window, path] {
                IDocument *document = window->framework()->getCurrentDocument();
                return document && document->getFilePath() == path && !window->getDialogVisible(ProgressPage)
                    && window->getCurrentCanvasView()->isVisible();
            }, E2E::StepTimeoutMs);
        };
        const auto editorKind = [] {
            QQuickItem *panel = E2E::shownIn(E2E::window()->quickWidget()->rootObject(), QStringLiteral("adjustLayerPanel"));
            return panel ? panel->property("layerType").toInt() : 0;
        };
        const QString key = QStringLiteral("effectlayer_params");
        const auto settingsOf = [key](IDocument *document) {
            QStringList settings;
            for (CVDRootObject *object : document->getCurrentPage()->getAllObjects())
                settings << object->getOtherParams(key).toString();
            return settings;
        };

        QVERIFY(openWithCtrlO(levelsPath));
        IDocument *levelsDocument = window->framework()->getCurrentDocument();
        CVDRootObject *levels = nullptr;
        for (CVDRootObject *object : levelsDocument->getCurrentPage()->getAllObjects())
            if (object->getOtherParams(QStringLiteral("object_name")).toString() == QLatin1String("Levels 1"))
                levels = object;
        QVERIFY(levels);
        const QString levelsSettings = levels->getOtherParams(key).toString();
        CELLevelParams read;
        read.fromJson(levelsSettings);
        const int lowOutput = qRound(read.lowOutput.value(0));
        QVERIFY(lowOutput > 0);
        window->updateObjectList(true, true);
        const int row = window->layerController()->getIndexByObjId(CLayerController::objectId(levels));
        QVERIFY(row >= 0);
        QVERIFY(E2E::real::click(QStringLiteral("rightTabLayers")));
        QVERIFY(E2E::real::click(QStringLiteral("objListItem_%1").arg(row)));
        QTRY_COMPARE(window->getSelectedObject(), levels);
        QVERIFY(E2E::real::click(QStringLiteral("rightTabProperties")));
        QTRY_COMPARE(editorKind(), 1000);
        QQuickItem *slider = E2E::waitForShown(QStringLiteral("adjustLayer_low_output_0Slider"));
        QVERIFY(slider);
        QTRY_COMPARE(qRound(slider->property("value").toDouble()), lowOutput);
        const QRect sliderPlace = E2E::windowRect(slider);
        E2E::shot(QStringLiteral("32-levels-editor"));

        QVERIFY(openWithCtrlO(plainPath));
        IDocument *plain = window->framework()->getCurrentDocument();
        QVERIFY(plain != levelsDocument);
        const QStringList plainSettings = settingsOf(plain);
        const int plainSteps = CUndoRedo::GetInstance()->count();
        QVERIFY(E2E::real::click(QStringLiteral("rightTabProperties")));
        QTRY_COMPARE(editorKind(), 0);
        QVERIFY(!E2E::shownIn(window->quickWidget()->rootObject(), QStringLiteral("adjustLayerTitle")));
        E2E::shot(QStringLiteral("33-other-psd-properties"));
        // A person drags along where the slider was.
        E2E::real::drag(sliderPlace.center(), sliderPlace.center() + QPoint(sliderPlace.width() / 4, 0));
        QTest::qWait(300);
        QCOMPARE(settingsOf(plain), plainSettings);
        QCOMPARE(CUndoRedo::GetInstance()->count(), plainSteps);
        QCOMPARE(levels->getOtherParams(key).toString(), levelsSettings);

        int first = documentList()->rowCount() - 1;
        while (first >= 0 && tabText(first) != QLatin1String("two-levels.psd"))
            --first;
        QVERIFY(first >= 0);
        QVERIFY(E2E::real::click(QStringLiteral("headerDocument%1").arg(first)));
        QTRY_COMPARE(window->framework()->getCurrentDocument(), levelsDocument);
        QVERIFY(E2E::real::click(QStringLiteral("rightTabProperties")));
        QTRY_COMPARE(editorKind(), 1000);
        slider = E2E::waitForShown(QStringLiteral("adjustLayer_low_output_0Slider"));
        QVERIFY(slider);
        QTRY_COMPARE(qRound(slider->property("value").toDouble()), lowOutput);
        QCOMPARE(levels->getOtherParams(key).toString(), levelsSettings);
        E2E::shot(QStringLiteral("34-levels-editor-again"));
    }

private:
    // The layer panel's names, top first.
    static QStringList layerNames()
    {
        CLayerController *layers = E2E::window()->layerController();
        QStringList names;
        for (int row = 0; row < layers->getCount(); ++row)
            names << layers->getModel()->get(row, QStringLiteral("name")).toString();
        return names;
    }

    // The page at 100 %, nothing selected, as the screen shows it.
    static QImage shownPage(const QString &shot)
    {
        if (!E2E::click(QStringLiteral("topZoomNormal")))
            return QImage();
        if (!QTest::qWaitFor([] { return E2E::itemText(QStringLiteral("statusZoom")) == QLatin1String("100.0%"); }))
            return QImage();
        PageMatch::currentPage()->clearSelection();
        E2E::window()->getCurrentCanvasView()->viewport()->update();
        return PageMatch::canvasPixels(E2E::shot(shot), PageMatch::currentPage()->getPageSize().toSize());
    }

private slots:
    // A document of a typed text, a drawn shape, a group at half opacity, a picture with a
    // drop shadow and a hidden one, saved as a PSD and then as a native file, closed and
    // opened again: the page shows what it showed, its tab the name it was saved under,
    // every layer keeps its name and the hidden one its thumbnail.
    void aRoundTripShowsThePageAsItWas()
    {
        CVDMainWindow *window = E2E::window();
        window->setDocInfo({{"docWidth", 800}, {"docHeight", 400}, {"docRatio", 300}, {"docBgColor", "white"}});
        typeATextAndLeaveItSelected(QStringLiteral("Round trip text"));
        CVDRootObject *text = firstOfType(ObjectType::Text);
        QVERIFY(text);
        QCOMPARE(text->getAllAttributes().value(QStringLiteral("font_pointsize")).toInt(), 20);
        const QSizeF textSize = text->GetGraphicsItemPtr()->boundingRect().size();

        QVERIFY(E2E::real::click(QStringLiteral("toolVectorShapes")));
        E2E::real::drag(PageMatch::windowPosOf(QPointF(420, 40)), PageMatch::windowPosOf(QPointF(520, 120)));
        QTRY_VERIFY(PageMatch::currentPage()->getObjects().size() == 2);
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));

        IVdPage *page = PageMatch::currentPage();
        const auto place = [&](const QString &name, const QColor &colour, const QPointF &at) {
            CVDRootObject *picture = window->framework()->createObjectFromImage(
                ObjectType::Image, [&] {
                    QImage image(120, 80, QImage::Format_ARGB32);
                    image.fill(colour);
                    return image;
                }(), 0, true, page);
            if (picture && page->addObject(picture, at, false, false))
                picture->setOtherParams({{QStringLiteral("object_name"), name}}, false);
            return picture;
        };
        CVDRootObject *lower = place(QStringLiteral("Lower"), QColor(220, 40, 40), QPointF(40, 200));
        CVDRootObject *upper = place(QStringLiteral("Upper"), QColor(250, 160, 0), QPointF(100, 240));
        CVDRootObject *styled = place(QStringLiteral("Shadowed"), QColor(40, 80, 220), QPointF(300, 200));
        CVDRootObject *hidden = place(QStringLiteral("Hidden"), QColor(0, 160, 60), QPointF(460, 220));
        QVERIFY(lower && upper && styled && hidden);
        QVERIFY(page->groupObjects({lower, upper}));
        CVDRootObject *group = lower->parentObject();
        QVERIFY(group && group->isGroup());
        group->setOpacityEx(50, true);
        styled->setOtherParams({{QStringLiteral("dropshadow_enable"), true},
                                {QStringLiteral("dropshadow_distance"), 12}},
                               true);
        window->framework()->getCurrentDocument()->setModified(true);
        window->updateObjectList(true, true);
        CLayerController *layers = window->layerController();
        const int hiddenRow = layers->getIndexByObjId(CLayerController::objectId(hidden));
        QVERIFY(hiddenRow >= 0);
        QVERIFY(E2E::real::click(QStringLiteral("rightTabLayers")));
        QVERIFY(E2E::real::click(QStringLiteral("objListEye_%1").arg(hiddenRow)));
        QTRY_VERIFY(!hidden->isShowContent());
        const QStringList names = layerNames();
        const QImage before = shownPage(QStringLiteral("32-before-saving"));
        QVERIFY(!before.isNull());

        const QString psd = m_dir.filePath(QStringLiteral("paint1.psd"));
        const QString native = m_dir.filePath(QStringLiteral("paint1b.pvd"));
        for (const QString &path : {psd, native}) {
            BoxAnswerer confirm("primaryButton", QStringLiteral("33-saved-%1").arg(QFileInfo(path).suffix()));
            DialogTyper typer(path);
            QVERIFY(pressUntil(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, [&typer] { return typer.seen(); }));
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 0, E2E::StepTimeoutMs);
            QTRY_COMPARE(window->framework()->getCurrentDocument()->getFilePath(), path);
            QTRY_VERIFY(!QApplication::activeModalWidget());
        }
        const int documents = documentList()->rowCount();
        QTRY_COMPARE(tabText(documents - 1), QStringLiteral("paint1b.pvd"));
        QVERIFY(pressUntil(Qt::Key_W, Qt::ControlModifier, [documents] { return documentList()->rowCount() == documents - 1; }));
        {
            DialogTyper typer(native);
            QVERIFY(pressUntil(Qt::Key_O, Qt::ControlModifier, [&typer] { return typer.seen(); }));
        }
        // An untouched blank canvas in view gives way to the opened file.
        QTRY_VERIFY(PageMatch::showsAtActualSize(native, 5));
        QTRY_COMPARE(tabText(E2E::item(QStringLiteral("headerBar"))->property("currentDocument").toInt()),
                     QStringLiteral("paint1b.pvd"));
        QTRY_COMPARE(layerNames(), names);
        CVDRootObject *reopenedText = firstOfType(ObjectType::Text);
        QVERIFY(reopenedText);
        const QSizeF reopenedSize = reopenedText->GetGraphicsItemPtr()->boundingRect().size();
        QVERIFY2(qAbs(reopenedSize.width() - textSize.width()) <= 1 && qAbs(reopenedSize.height() - textSize.height()) <= 1,
                 qPrintable(QStringLiteral("%1 x %2, before %3 x %4").arg(reopenedSize.width()).arg(reopenedSize.height())
                                .arg(textSize.width()).arg(textSize.height())));
        const QImage after = shownPage(QStringLiteral("34-reopened"));
        const PageMatch::Difference off = PageMatch::difference(after, before, 24);
        // Edges may be smoothed a little differently; the shapes, colours and text may not.
        if (off.count > before.width() * before.height() / 500)
            PageMatch::keepPictures(QStringLiteral("34-round-trip"), after, before);
        QVERIFY2(off.count <= before.width() * before.height() / 500,
                 qPrintable(QStringLiteral("%1 pixels off, worst %2 at %3,%4")
                                .arg(off.count).arg(off.worst).arg(off.at.x()).arg(off.at.y())));

        // The hidden layer's row still shows its picture.
        CVDRootObject *reopenedHidden = nullptr;
        for (CVDRootObject *object : PageMatch::currentPage()->getAllObjects())
            if (object->getOtherParams(QStringLiteral("object_name")).toString() == QLatin1String("Hidden"))
                reopenedHidden = object;
        QVERIFY(reopenedHidden);
        QVERIFY(!reopenedHidden->isShowContent());
        const int row = window->layerController()->getIndexByObjId(CLayerController::objectId(reopenedHidden));
        QVERIFY(row >= 0);
        QVERIFY(E2E::real::click(QStringLiteral("rightTabLayers")));
        QQuickItem *thumb = E2E::waitForShown(QStringLiteral("objListPreview_%1").arg(row));
        QVERIFY(thumb);
        const QPoint middle = E2E::windowRect(thumb).center();
        E2E::shot(QStringLiteral("35-hidden-thumbnail"));
        QTRY_VERIFY2(PictureCompare::near(E2E::pixelAt(E2E::grabScreen(), middle).rgb(), qRgb(0, 160, 60), 24),
                     qPrintable(E2E::pixelAt(E2E::grabScreen(), middle).name()));
    }

    // ---- Working on after a close ----------------------------------------------------------

private:

    // A text typed on a new canvas and left selected: the object the window keeps as its
    // current one.
    void typeATextAndLeaveItSelected(const QString &words)
    {
        QVERIFY(newCanvasFromHome());
        E2E::real::key(Qt::Key_T);
        QTRY_COMPARE(E2E::window()->framework()->getCurrentTool(), int(ToolCode::Text));
        E2E::real::click(PageMatch::windowPosOf(QPointF(60, 60)));
        QTRY_VERIFY(firstOfType(ObjectType::Text));
        E2E::real::type(words);
        QTRY_COMPARE(firstOfType(ObjectType::Text)->getAllAttributes().value(QStringLiteral("text")).toString(), words);
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
        QTRY_COMPARE(E2E::window()->getAction(), int(CVDMainWindow::SELECT));
        QTRY_VERIFY(E2E::window()->framework()->getCurrentDocument()->isModified());
    }

    // Each left-bar tool in turn, the pointer over the page and a stroke drawn. The whole
    // round moves the pointer about and drags a stroke of many points with each tool; the
    // short one gives each tool the same press, move and release in few events.
    void workWithEveryTool(bool wholeRound)
    {
        static const QStringList tools{
            QStringLiteral("toolSelect"),      QStringLiteral("toolHand"),        QStringLiteral("toolBrush"),
            QStringLiteral("toolEraser"),      QStringLiteral("toolPen"),         QStringLiteral("toolBucket"),
            QStringLiteral("toolAdjustPen"),   QStringLiteral("tool_selection"),  QStringLiteral("tool_lasso"),
            QStringLiteral("tool_polygon"),    QStringLiteral("toolVectorShapes"), QStringLiteral("toolBezierPen"),
            QStringLiteral("toolText"),        QStringLiteral("toolArtText"),     QStringLiteral("toolDeform"),
            QStringLiteral("toolSign"),        QStringLiteral("toolLoupe")};
        IDocument *document = E2E::window()->framework()->getCurrentDocument();
        QVERIFY(document);
        const E2E::real::AwaitDelivery brisk;
        // As the report has it: T, and the pointer over the page.
        E2E::real::key(Qt::Key_T);
        QTRY_COMPARE(E2E::window()->framework()->getCurrentTool(), int(ToolCode::Text));
        for (int step = 0; step < 5; ++step)
            E2E::real::moveTo(PageMatch::windowPosOf(QPointF(40 + 30 * step, 50 + 20 * step)));
        // A tool that cannot start here says so in a box, answered as a person does.
        BoxAnswerer notice("primaryButton", QStringLiteral("30-tool-notice"));
        const QPoint strokeFrom = PageMatch::windowPosOf(QPointF(100, 120));
        const QPoint strokeTo = PageMatch::windowPosOf(QPointF(220, 180));
        // Once the bar's last button stands still, a button found where it was then is
        // clicked there; one that has moved is waited for until it stands still again.
        QVERIFY(E2E::waitForSteadyItem(tools.last()));
        QHash<QString, QRect> places;
        for (const QString &tool : tools) {
            if (QQuickItem *button = E2E::item(tool))
                places.insert(tool, E2E::windowRect(button));
        }
        for (const QString &tool : tools) {
            QQuickItem *button = E2E::item(tool);
            if (button && button->isVisible() && E2E::windowRect(button) == places.value(tool))
                E2E::real::click(places.value(tool).center());
            else
                QVERIFY2(E2E::real::click(tool), qPrintable(tool));
            if (wholeRound) {
                for (int step = 0; step < 4; ++step)
                    E2E::real::moveTo(PageMatch::windowPosOf(QPointF(80 + 25 * step, 90 + 15 * step)));
                E2E::real::drag(strokeFrom, strokeTo);
            } else {
                E2E::real::press(strokeFrom);
                E2E::real::moveTo(strokeTo);
                E2E::real::release();
            }
            E2E::real::key(Qt::Key_Escape);
            QTRY_VERIFY2(!QApplication::activeModalWidget(), qPrintable(tool));
            QCOMPARE(E2E::window()->framework()->getCurrentDocument(), document);
        }
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
    }

private slots:
    void everyToolWorksAfterADocumentCloses_data()
    {
        QTest::addColumn<QString>("close");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("wholeRound");
        QTest::newRow("Ctrl+W, Yes") << QStringLiteral("ctrl+w") << QByteArray("primaryButton") << true;
        QTest::newRow("Ctrl+W, No") << QStringLiteral("ctrl+w") << QByteArray("secondaryButton") << false;
        QTest::newRow("tab's close, Yes") << QStringLiteral("tab") << QByteArray("primaryButton") << false;
        QTest::newRow("tab's close, No") << QStringLiteral("tab") << QByteArray("secondaryButton") << false;
        QTest::newRow("quit, Cancel") << QStringLiteral("ctrl+q") << QByteArray("cancelButton") << false;
    }

    // Whatever way a changed document leaves (or stays, the quit cancelled), the next canvas
    // takes every tool: nothing of the closed one is read.
    void everyToolWorksAfterADocumentCloses()
    {
        QFETCH(QString, close);
        QFETCH(QByteArray, answer);
        QFETCH(bool, wholeRound);
        makeRoom();
        typeATextAndLeaveItSelected(QStringLiteral("closing"));
        IDocument *closing = E2E::window()->framework()->getCurrentDocument();
        const int documents = documentList()->rowCount();
        const QString target = m_dir.filePath(QStringLiteral("closed-%1.pvd").arg(++m_closes));
        {
            BoxAnswerer box(answer.constData(), QStringLiteral("29-close-question"));
            std::unique_ptr<DialogTyper> typer;
            if (answer == "primaryButton")
                typer = std::make_unique<DialogTyper>(target);
            if (close == QLatin1String("ctrl+w"))
                E2E::real::key(Qt::Key_W, Qt::ControlModifier);
            else if (close == QLatin1String("tab"))
                QVERIFY(E2E::real::click(QStringLiteral("headerDocumentClose%1").arg(documents - 1)));
            else
                E2E::real::key(Qt::Key_Q, Qt::ControlModifier);
            QTRY_VERIFY(box.shown >= 1);
            if (typer)
                QTRY_VERIFY(typer->seen());
            QTRY_VERIFY(!QApplication::activeModalWidget());
        }
        const bool stays = answer == "cancelButton";
        QTRY_COMPARE(documentList()->rowCount(), stays ? documents : documents - 1);
        QCOMPARE(E2E::window()->framework()->getDocuments().contains(closing), stays);
        if (answer == "primaryButton")
            QVERIFY(QFileInfo(target).size() > 0);

        QVERIFY(newCanvasFromHome());
        workWithEveryTool(wholeRound);
        QVERIFY(E2E::window()->isVisible());
        E2E::shot(QStringLiteral("30-worked-after-close-%1").arg(m_closes + (stays ? 100 : 0)));
    }
};

} // namespace

int main(int argc, char **argv)
{
    // A picture named on the application's command line, as a user's file manager does.
    QTemporaryDir folder;
    const QString start = folder.filePath(QStringLiteral("start.png"));
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(StartColour);
    if (!folder.isValid() || !picture.save(start, "png"))
        return 1;
    return E2E::run(argc, argv, [] { return new TestOpenDocs; }, {start});
}

#include "tst_opendocs.moc"
