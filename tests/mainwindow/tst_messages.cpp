// Message boxes, the QML message dialog, the progress dialog and the ready-made messages,
// on the real pages of the bundle.
#include "MainWindowFixture.h"

#include "CBatchProcess.h"
#include "CObjectListModel.h"
#include "CPageBgProp.h"
#include "CPlatformAPI.h"
#include "CVDAppInstance.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBox.h"
#include "CVDMsgBoxQueue.h"
#include "CVdCallback.h"
#include "FileDialogs.h"
#include "CVDGraphicsView.h"
#include "IDocument.h"
#include "IFramework.h"
#include "QImageEx.h"
#include "MessageBoxes.h"
#include "QuickTestHelpers.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QImage>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QThread>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// An empty Answer counts as a cancelled chooser. It is a named function because it is installed
// twice: by initTestCase, and by the guard that ends saveBeforeOpenAnswerOpensWhatWaited.
FileDialogs::Answer cancelChooser(const FileDialogs::Request &)
{
    return FileDialogs::Answer();
}

// The page names double as keys of the window's dialog maps, so they have to match the names the
// window files its pages under.
const QString ProgressBarPage = QStringLiteral("VdProgressBar.qml");
const QString FontPage = QStringLiteral("VdTextFontNotFound.qml");
// How long the window is held up right after a toast is asked, and what the clock that
// times the toast may miss of its time.
constexpr unsigned long BusyStartMs = 1200;
constexpr int ToastSlackMs = 100;

// Messages of one user, by id, in the order given.
QJsonArray messagesOf(int uid, const QList<int> &ids)
{
    // The order of ids is kept and repeats are not removed, because the merge tests depend on
    // both. messagesOf(1, {5, 4}) gives two objects of uid 1, first id 5 with title "5", then id 4
    // with title "4".
    QJsonArray messages;
    for (int id : ids)
        messages.append(QJsonObject{{"uid", uid}, {"id", id}, {"status", 0}, {"title", QString::number(id)}});
    return messages;
}

// Catches the URLs handed to the desktop services.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Kept in order of arrival; the number of entries shows whether a URL was opened once, twice
    // or not at all.
    QList<QUrl> urls;
public slots:
    // This has to be a slot named open: QDesktopServices::setUrlHandler takes the method by name
    // and calls it through the meta-object.
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace

// One window session serves all the tests, so pages, documents, models and private fields changed
// by one test are still there for the next. Qt Test runs the private slots in the order they are
// declared, and a slot ending in _data feeds rows to the slot of the same name. Some tests build
// on what an earlier row left behind, so moving or reordering them can change results.
class TestMessages : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowSession> m_session;
    // Borrowed from the session: valid from initTestCase until cleanupTestCase resets it, and not
    // to be stored beyond that.
    InspectableWindow *window() const { return m_session->window.get(); }

    // Looks an item up by name in a page that is up. Null means that the page is not in the map or
    // has not loaded its root yet, so a QTRY_ check can poll this until the item appears. Tests
    // that use the result directly need the page loaded beforehand.
    QQuickItem *item(const QString &page, const QString &name) const
    {
        QQuickWidget *view = window()->getQuickDialogMap().value(page);
        if (!view || !view->rootObject())
            return nullptr;
        return QuickTestHelpers::findItem(view->rootObject(), name);
    }

    // Sends a real left click to the middle of the named item, through the widget that hosts the
    // page. A missing item records a failure, but QVERIFY2 returns from this helper alone: the
    // calling test runs on.
    void click(const QString &page, const QString &name) const
    {
        QQuickItem *target = item(page, name);
        QVERIFY2(target, qPrintable(name));
        // The item knows its own coordinates, while mouseClick wants those of the hosting widget,
        // which shows the scene from its top left corner. An item of 40 x 20 placed at (100, 50)
        // is clicked at (120, 60).
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(window()->getQuickDialogMap().value(page), Qt::LeftButton, Qt::NoModifier, centre);
    }

private slots:
    void initTestCase()
    {
        // messageCentreOpensLifted compares against this same 1280 x 800, so the two sizes have to
        // change together.
        m_session = shownWindowSession(QSize(1280, 800));
        // An answer to the question before an open asks which file when none waited: the
        // chooser is cancelled unless a test picks a file.
        FileDialogs::setAnswerer(cancelChooser);
    }

    void cleanupTestCase()
    {
        // The answerer is set through a static call and would otherwise outlast the window, so it
        // is taken back before the session ends.
        FileDialogs::setAnswerer({});
        m_session.reset();
    }

    // The expected values are written as plain numbers, not as enum names, so a renumbered enum
    // shows up here. The last row fixes the fallback: names are matched by case, and "ok" with
    // "Info" ends at the same 1 and 8 as OK and INFO.
    void namesGiveButtonSetsAndIcons_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("iconValue");
        QTest::newRow("OK INFO") << "OK" << "INFO" << 1 << 8;
        QTest::newRow("OKCANCEL WARNING") << "OKCANCEL" << "WARNING" << 2 << 4;
        QTest::newRow("YESNO ERROR") << "YESNO" << "ERROR" << 4 << 1;
        QTest::newRow("YESNOCANCEL QUESTION") << "YESNOCANCEL" << "QUESTION" << 8 << 2;
        QTest::newRow("SMB_YESOPEN") << "SMB_YESOPEN" << "INFO" << 16 << 8;
        QTest::newRow("unknown names") << "ok" << "Info" << 1 << 8;
    }

    // Both lookups are static, so no box is raised and the queue is not touched.
    void namesGiveButtonSetsAndIcons()
    {
        QFETCH(QString, type);
        QFETCH(QString, icon);
        QFETCH(int, buttons);
        QFETCH(int, iconValue);
        QCOMPARE(CVDMsgBox::buttonsByName(type), buttons);
        QCOMPARE(CVDMsgBox::iconByName(icon), iconValue);
    }

    // Runs after each test and each data row, also after a failed one, so a box left up does not
    // reach the next. Answers may be delivered here, when the locals of the test are already gone;
    // a callback that can still be waiting must not refer to them.
    void cleanup() { MessageBoxes::dismissAll(); }

    // A box the caller waits for: centred on the stored desktop at 560 x 290 design pixels,
    // the window's shortcuts off while it is up, and its answer returned.
    void showMessageWaitsForItsAnswer()
    {
        // Both flags start at the opposite of what is expected, so a callback that never ran fails
        // the checks below.
        bool shortcuts = true;
        bool showing = false;
        QRect geometry;
        // The callback has to be in place before showMessage is called, because that call does not
        // return until the box is answered. What the box looked like is copied out here, since the
        // box is no longer up afterwards.
        MessageBoxes::onNextBox([&, this](CVDMsgBox *box) {
            shortcuts = window()->getShortcutEnabled();
            showing = MessageBoxes::queue()->isShowing();
            geometry = box->geometry();
            box->reject();
        });
        // Rejecting the box, as Escape does, comes back as ResultCancel although a YESNO box has
        // no cancel button.
        QCOMPARE(window()->showMessage(QStringLiteral("t"), QStringLiteral("x"), QStringLiteral("YESNO")),
                 int(CVDMsgBox::ResultCancel));
        QVERIFY(!shortcuts);
        QVERIFY(showing);
        // By the time the caller goes on, the box has already left the queue.
        QVERIFY(!MessageBoxes::queue()->isShowing());
        const CVDAppSetting *setting = CVDAppSetting::GetInstance();
        // Width and height are scaled by the same width ratio and then cut to whole pixels. At a
        // ratio of 0.75 the box is 420 x 217, since 217.5 loses its fraction. The centre is worked
        // out from the cut size, so the order of these steps matters for an exact match.
        const double s = setting->getObjectWidthRatio();
        const QSize size(int(s * 560.0), int(s * 290.0));
        QCOMPARE(geometry, QRect(QPoint((setting->getScreenWidth() - size.width()) / 2,
                                        (setting->getScreenHeight() - size.height()) / 2),
                                 size));
    }

    // A finished batch's notice offers to open what it wrote; only that answer opens it.
    void openMessageBoxOpensTheFile()
    {
        UrlCatcher catcher;
        // The handler is registered for the whole process and points to a local object, so it has
        // to be unset before this function ends.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        // The space and the # are there on purpose. Read as URL text, the # would start a fragment
        // and the path would end at "/tmp/saved dir/a"; the path comes back whole only if it was
        // turned into a URL as a local file.
        const QString path = QStringLiteral("/tmp/saved dir/a#1.png");
        CBatchProcess *batch = CBatchProcess::GetInstance();
        // The signal is emitted instead of calling the window, so the connection from the batch is
        // covered too. The same notice is sent twice, and both have to stay as separate boxes
        // because each one is a question with its own answer.
        emit batch->notifyShowOpenMessage(QStringLiteral("saved"), path);
        emit batch->notifyShowOpenMessage(QStringLiteral("saved"), path);
        QCOMPARE(MessageBoxes::texts().size(), 2);
        QVERIFY(MessageBoxes::answer("primaryButton")); // Open save path
        QVERIFY(MessageBoxes::answer("secondaryButton")); // Complete
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // Two boxes were answered but one URL arrived: the primary button opened the file and the
        // secondary one just closed its box.
        QCOMPARE(catcher.urls.size(), 1);
        QVERIFY(catcher.urls.first().isValid());
        QCOMPARE(catcher.urls.first().toLocalFile(), path);
    }

    // The type names of the pages' boxes give the widget box's buttons and icon.
    void messageDialogKinds_data()
    {
        // pushButtons is the number of buttons really built in the box, held apart from the button
        // set that was asked for. A toast asks for ButtonsNone and has to end up with 0.
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("pushButtons");
        QTest::newRow("yes_no") << "yes_no" << int(CVDMsgBox::ButtonsYesNo) << int(CVDMsgBox::IconQuestion) << 2;
        QTest::newRow("warning") << "warning" << int(CVDMsgBox::ButtonsOk) << int(CVDMsgBox::IconWarning) << 1;
        QTest::newRow("info") << "info" << int(CVDMsgBox::ButtonsOk) << int(CVDMsgBox::IconInfo) << 1;
        QTest::newRow("OK") << "OK" << int(CVDMsgBox::ButtonsOk) << int(CVDMsgBox::IconInfo) << 1;
        QTest::newRow("toast") << "toast" << int(CVDMsgBox::ButtonsNone) << int(CVDMsgBox::IconInfo) << 0;
    }

    void messageDialogKinds()
    {
        QFETCH(QString, type);
        QFETCH(int, buttons);
        QFETCH(int, icon);
        QFETCH(int, pushButtons);
        window()->showMessageDialog(QStringLiteral("title"), QStringLiteral("text"), type);
        // The request as it was queued and the box as it was built are checked separately, so a
        // right request that is drawn wrongly is noticed as well.
        const CVDMsgBoxQueue::Request shown = MessageBoxes::lastRaised();
        QCOMPARE(shown.buttons, buttons);
        QCOMPARE(shown.icon, icon);
        QCOMPARE(MessageBoxes::read(MessageBoxes::current()), QStringLiteral("title\ntext"));
        QCOMPARE(MessageBoxes::current()->findChildren<QPushButton *>().size(), pushButtons);
    }

    // The boxes' names as QML and the web pages call them through the meta-object: each asks
    // the one queue. A waiting box returns the answer chosen; a notice leaves one box.
    void boxNamesReachTheOneQueue_data()
    {
        // The second word of call means different things: for showMsgBox it is the button set
        // passed on, for showAlertDialog the number of arguments of the overload.
        QTest::addColumn<QString>("call");
        // An answer of -1 marks a call that does not wait; any other value is given to the box
        // while the call is blocked.
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("returned"); // -1: the call returns nothing
        QTest::addColumn<int>("buttons");
        QTest::newRow("showMsgBox, Yes/No answered No") << "showMsgBox 4" << int(CVDMsgBox::ResultNo)
                                                         << int(CVDMsgBox::ResultNo) << int(CVDMsgBox::ButtonsYesNo);
        QTest::newRow("showMsgBox, Complete/Open answered Open")
            << "showMsgBox 16" << int(CVDMsgBox::ResultOpen) << int(CVDMsgBox::ResultOpen)
            << int(CVDMsgBox::ButtonsCompleteOpen);
        QTest::newRow("showMsgBox, OK dismissed") << "showMsgBox 1" << int(CVDMsgBox::ResultCancel)
                                                   << int(CVDMsgBox::ResultCancel) << int(CVDMsgBox::ButtonsOk);
        // The answer given and the value returned are separate columns for this case:
        // showQuestionBox is expected to return 0x4000 for a Yes, while the showMsgBox rows return
        // the box's own result.
        QTest::newRow("showQuestionBox answered Yes") << "showQuestionBox" << int(CVDMsgBox::ResultYes) << 0x4000
                                                      << int(CVDMsgBox::ButtonsYesNo);
        // This call waits for its box but returns nothing, so it has an answer to give and -1 as
        // its returned value.
        QTest::newRow("showInfoMessageBox") << "showInfoMessageBox" << int(CVDMsgBox::ResultYes) << -1
                                            << int(CVDMsgBox::ButtonsOk);
        QTest::newRow("showAlertDialog/2") << "showAlertDialog 2" << -1 << -1 << int(CVDMsgBox::ButtonsOk);
        QTest::newRow("showAlertDialog/4") << "showAlertDialog 4" << -1 << -1 << int(CVDMsgBox::ButtonsOk);
        QTest::newRow("showAlertDialog/5") << "showAlertDialog 5" << -1 << -1 << int(CVDMsgBox::ButtonsOk);
        QTest::newRow("showErrorWithText") << "showErrorWithText" << -1 << -1 << int(CVDMsgBox::ButtonsOk);
        QTest::newRow("showSuccessWithText") << "showSuccessWithText" << -1 << -1 << int(CVDMsgBox::ButtonsOk);
        QTest::newRow("showInformationBox") << "showInformationBox" << -1 << -1 << int(CVDMsgBox::ButtonsOk);
        QTest::newRow("showOpenMessageBox") << "showOpenMessageBox" << -1 << -1
                                            << int(CVDMsgBox::ButtonsCompleteOpen);
    }

    void boxNamesReachTheOneQueue()
    {
        QFETCH(QString, call);
        QFETCH(int, answer);
        QFETCH(int, returned);
        QFETCH(int, buttons);
        CPlatformAPI *platform = CVDAppInstance::GetInstance()->getPlatformAPI();
        const QString title = QStringLiteral("title");
        const QString text = QStringLiteral("text");
        int shown = 0;
        CVDMsgBoxQueue::Request asked;
        // A waiting call would block this test for good if the answer were not arranged first. A
        // notice returns at once, so there the queue is just emptied and its box is read after the
        // call.
        if (answer >= 0) {
            MessageBoxes::onNextBox([&](CVDMsgBox *box) {
                ++shown;
                // The request is copied while the box is up. value(0) takes the head of the queue
                // and gives a default request instead of failing when the queue is empty.
                asked = MessageBoxes::queue()->boxes().value(0);
                box->done(answer);
            });
        } else {
            MessageBoxes::dismissAll();
        }
        MessageBoxes::listen();
        MessageBoxes::forget();
        const QStringList words = call.split(QLatin1Char(' '));
        int result = -1;
        // invokeMethod looks the method up by name and argument types at run time. A renamed
        // method, a changed parameter type or a lost Q_INVOKABLE still compiles here and shows
        // itself only by returning false.
        bool called = false;
        if (words[0] == "showMsgBox") {
            called = QMetaObject::invokeMethod(window(), "showMsgBox", Q_RETURN_ARG(int, result), Q_ARG(QString, title),
                                               Q_ARG(QString, text), Q_ARG(int, words[1].toInt()),
                                               Q_ARG(int, int(CVDMsgBox::IconWarning)), Q_ARG(bool, false));
        } else if (words[0] == "showQuestionBox") {
            called = QMetaObject::invokeMethod(platform, "showQuestionBox", Q_RETURN_ARG(int, result),
                                               Q_ARG(QString, title), Q_ARG(QString, text), Q_ARG(int, 0));
        } else if (words[0] == "showInfoMessageBox") {
            called = QMetaObject::invokeMethod(platform, "showInfoMessageBox", Q_ARG(QString, title), Q_ARG(QString, text));
        } else if (call == "showAlertDialog 2") {
            // The three showAlertDialog overloads are told apart by their argument lists alone, so
            // each one needs its own call with exactly its own arguments.
            called = QMetaObject::invokeMethod(platform, "showAlertDialog", Q_ARG(QString, title), Q_ARG(QString, text));
        } else if (call == "showAlertDialog 4") {
            called = QMetaObject::invokeMethod(platform, "showAlertDialog", Q_ARG(QString, title), Q_ARG(QString, text),
                                               Q_ARG(QString, "OK"), Q_ARG(QString, "Cancel"));
        } else if (call == "showAlertDialog 5") {
            called = QMetaObject::invokeMethod(platform, "showAlertDialog", Q_ARG(QString, title), Q_ARG(QString, text),
                                               Q_ARG(QString, "OK"), Q_ARG(QString, "Cancel"), Q_ARG(QString, "id-1"));
        } else if (words[0] == "showErrorWithText" || words[0] == "showSuccessWithText") {
            // The row's name is the method's name. The temporary byte array behind constData()
            // lives until the end of the whole statement, so the pointer is valid throughout the
            // call.
            called = QMetaObject::invokeMethod(platform, words[0].toLatin1().constData(), Q_ARG(QString, title),
                                               Q_ARG(QString, text), Q_ARG(int, 1500));
        } else if (words[0] == "showInformationBox") {
            called = QMetaObject::invokeMethod(window(), "showInformationBox", Q_ARG(QString, text));
        } else if (words[0] == "showOpenMessageBox") {
            called = QMetaObject::invokeMethod(window(), "showOpenMessageBox", Q_ARG(QString, text),
                                               Q_ARG(QString, QStringLiteral("/tmp/out.png")));
        }
        // Also catches a row whose name matched no branch above, since called is then still false.
        QVERIFY(called);
        if (answer >= 0) {
            // The box was shown, answered, and is gone.
            QCOMPARE(shown, 1);
            QCOMPARE(asked.text, text);
            QCOMPARE(asked.buttons, buttons);
            QVERIFY(!MessageBoxes::queue()->isShowing());
        } else {
            // The notice is still up at this point; it has to be the one box in the queue, and
            // cleanup takes it away.
            QCOMPARE(MessageBoxes::texts(), QStringList{text});
            QCOMPARE(MessageBoxes::lastRaised().buttons, buttons);
        }
        // Rows with -1 have no return value to compare.
        if (returned >= 0)
            QCOMPARE(result, returned);
    }

    // closeInfoMessageBox ends the kept information box, as its one button would; with none
    // up it does nothing.
    void closeInfoMessageBoxEndsTheKeptBox()
    {
        CPlatformAPI *platform = CVDAppInstance::GetInstance()->getPlatformAPI();
        // Checks the case with no box up: the call has to be found and has to leave the queue
        // empty.
        QVERIFY(QMetaObject::invokeMethod(platform, "closeInfoMessageBox"));
        QVERIFY(!MessageBoxes::queue()->isShowing());
        bool showing = false;
        MessageBoxes::onNextBox([&](CVDMsgBox *) {
            showing = MessageBoxes::queue()->isShowing();
            // Queued, so that the close runs from the event loop in which showInfoMessageBox is
            // waiting, after this callback has returned.
            QMetaObject::invokeMethod(platform, "closeInfoMessageBox", Qt::QueuedConnection);
        });
        // Returns only when the queued close has ended the box. Without that close the test would
        // hang here, as nothing else answers.
        QVERIFY(QMetaObject::invokeMethod(platform, "showInfoMessageBox", Q_ARG(QString, "t"), Q_ARG(QString, "info")));
        QVERIFY(showing);
        QVERIFY(!MessageBoxes::queue()->isShowing());
        QVERIFY(MessageBoxes::texts().isEmpty());
        QVERIFY(QMetaObject::invokeMethod(platform, "closeInfoMessageBox"));
    }

    // A notice's answer reaches the reply its asker installed, as messageboxDoModal hands it
    // on; without one the answer does nothing, and a later dialog that clears the reply leaves
    // the earlier asker's answer with it. The question before an open always answers as that
    // question, whatever reply was installed.
    void messageDialogAnswersItsReply()
    {
        // No reply has been installed by this test yet, so this call has to be accepted and to do
        // nothing.
        QVERIFY(QMetaObject::invokeMethod(window(), "messageboxDoModal", Q_ARG(QString, "yes")));
        QStringList heard;
        window()->setMessageBoxReply([&heard](const QString &answer) { heard << answer; });
        QVERIFY(QMetaObject::invokeMethod(window(), "messageboxDoModal", Q_ARG(QString, "no")));
        QCOMPARE(heard, QStringList{"no"});
        // The last argument decides whether the reply is cleared. This box is asked with false and
        // keeps the reply that stands; the next one passes true and clears it. Both are then
        // waiting, the first with a reply and the second without.
        window()->showMessageDialog(QStringLiteral("t"), QStringLiteral("notice kept"), QStringLiteral("warning"), false);
        window()->showMessageDialog(QStringLiteral("t"), QStringLiteral("notice"), QStringLiteral("OK"), true);
        // The first box's primary button reaches the reply as "yes", although the reply had
        // already been cleared by the later dialog: it was tied to the box when the box was asked.
        QVERIFY(MessageBoxes::answer("primaryButton"));
        QCOMPARE(heard, (QStringList{"no", "yes"}));
        // The second box was asked with the reply cleared, so heard stays at two entries; the
        // direct call after it adds nothing either.
        QVERIFY(MessageBoxes::answer("primaryButton"));
        QCOMPARE(heard.size(), 2);
        window()->messageboxDoModal(QStringLiteral("yes"));
        QCOMPARE(heard.size(), 2);

        window()->setMessageBoxReply([&heard](const QString &answer) { heard << answer; });
        window()->showMessageDialog(QStringLiteral("t"), QStringLiteral("question"), QStringLiteral("yes_no"), false);
        // The No goes on to the open. No document waits, so the chooser is asked, and
        // cancelChooser turns it down. openDocumentFinished has to come exactly once even then,
        // while heard gets no "no" although a reply is installed.
        QSignalSpy finished(window(), &CVDMainWindow::openDocumentFinished);
        QVERIFY(MessageBoxes::answer("secondaryButton")); // No
        QCOMPARE(heard.size(), 2);
        QCOMPARE(finished.size(), 1);
    }

    // Every notice of the window goes through the message dialog, so its parameters name the
    // last one whichever road raised it.
    void noticesGoThroughTheMessageDialog_data()
    {
        // road picks the branch that raises the notice. text is a part that the message has to
        // contain, not the whole of it; the paths start with a space because that is how they
        // follow the message's own words.
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("20 documents") << "PdfDocumentCount" << "warning" << "Currently only 20 documents are supported!";
        QTest::newRow("file not read") << "showMessageFileReadError" << "warning" << " /tmp/gone.png";
        QTest::newRow("file not opened") << "openDocument" << "warning" << "open failed";
        QTest::newRow("file not written") << "showFileWarning" << "warning" << " /tmp/gone/out.png";
        QTest::newRow("picture not read") << "slotCreateObjectFinish" << "warning" << " /tmp/gone.png";
        QTest::newRow("error text of a page") << "showErrorWithText" << "OK" << "the upload failed";
        QTest::newRow("texture too large") << "checkFillPicture" << "warning" << "exceeds 1024*1024";
    }

    void noticesGoThroughTheMessageDialog()
    {
        QFETCH(QString, road);
        QFETCH(QString, type);
        QFETCH(QString, text);
        // Fills the parameters with values that no row expects. A road that raised its box without
        // the message dialog would leave "before" and "info" in place and fail below.
        window()->showMessageDialog(QStringLiteral("before"), QStringLiteral("before"), QStringLiteral("info"));
        MessageBoxes::dismissAll();
        QTemporaryDir folder;
        if (road == QLatin1String("PdfDocumentCount")) {
            QVERIFY(QMetaObject::invokeMethod(window(), "PdfDocumentCount"));
        } else if (road == QLatin1String("showMessageFileReadError")) {
            window()->showMessageFileReadError(QStringLiteral("/tmp/gone.png"));
        } else if (road == QLatin1String("openDocument")) {
            // A folder is no file to read.
            const QString path = folder.filePath(QStringLiteral("folder.png"));
            // The directory has a picture's suffix, so its name alone does not give it away, but
            // it cannot be read as a file.
            QVERIFY(QDir().mkpath(path));
            window()->openDocument(path, false, true, true, 0, QString(), QString());
            // The path lies in a temporary folder and is not known when the rows are made, so the
            // expected text is completed here.
            text = QStringLiteral("open failed %1").arg(path);
        } else if (road == QLatin1String("showErrorWithText")) {
            QVERIFY(QMetaObject::invokeMethod(CVDAppInstance::GetInstance()->getPlatformAPI(), "showErrorWithText",
                                              Q_ARG(QString, "Upload"), Q_ARG(QString, text), Q_ARG(int, 1500)));
        } else if (road == QLatin1String("checkFillPicture")) {
            const QString picture = folder.filePath(QStringLiteral("large.png"));
            // 1100 x 1000 is 1,100,000 pixels, a little more than 1024*1024 = 1,048,576, so the
            // picture is over the limit without being large to write.
            QImage large(1100, 1000, QImage::Format_RGB32);
            large.fill(Qt::gray);
            QVERIFY(large.save(picture));
            QVERIFY(!window()->checkFillPicture(CPageBgProp::FillTexture, {{QStringLiteral("image"), picture}}));
        } else if (road == QLatin1String("showFileWarning")) {
            window()->showFileWarning("IDS_MSGBOX_ERRORWRITE", QStringLiteral("/tmp/gone/out.png"));
        } else {
            // The remaining road is the end of a picture load. No load has run, so the state it
            // would leave is set by hand: the handshake is at 1, the picture is not marked
            // damaged, and the null object stands for the failure.
            window()->d->m_loadHandshake = 1;
            window()->d->m_lastLoadDamage = QImageEx::NotDamaged;
            window()->slotCreateObjectFinish(nullptr, true, QStringLiteral("image"), QStringLiteral("/tmp/gone.png"),
                                             QString());
            // The handshake belongs to the shared window and is put back so that later loads do
            // not find it raised.
            window()->d->m_loadHandshake = 0;
        }
        // The parameters and the last request raised are compared with each other, so text and
        // title have to come from the same dialog call.
        const QVariantMap param = window()->getMessageboxParam();
        QCOMPARE(param.value("type").toString(), type);
        QVERIFY2(param.value("text").toString().contains(text), qPrintable(param.value("text").toString()));
        QCOMPARE(MessageBoxes::lastRaised().text, param.value("text").toString());
        QCOMPARE(MessageBoxes::lastRaised().title, param.value("title").toString());
    }

    // The message dialog's parameters, as the pages read them: its kind, its texts and its
    // button's label, beside the progress dialog's kind.
    void messageboxParamFollowsTheLastDialog_data()
    {
        // The confirm label depends on the kind: a question names its button "Yes", the other
        // kinds in the table use "confirm".
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("confirm");
        QTest::newRow("question") << "yes_no" << "Yes";
        QTest::newRow("warning") << "warning" << "confirm";
        QTest::newRow("toast") << "toast" << "confirm";
    }

    void messageboxParamFollowsTheLastDialog()
    {
        QFETCH(QString, type);
        QFETCH(QString, confirm);
        window()->showMessageDialog(QStringLiteral("a title"), QStringLiteral("a text"), type);
        QVariantMap param;
        // Called by name with a QVariantMap result, the way QML reaches it, so the method has to
        // stay invokable and keep its return type.
        QVERIFY(QMetaObject::invokeMethod(window(), "getMessageboxParam", Q_RETURN_ARG(QVariantMap, param)));
        QCOMPARE(param.value("type").toString(), type);
        QCOMPARE(param.value("title").toString(), QStringLiteral("a title"));
        QCOMPARE(param.value("text").toString(), QStringLiteral("a text"));
        QCOMPARE(param.value("confirm").toString(), confirm);
        // Compared with the progress dialog's own parameters and not with a number, because the
        // kind is whatever the last progress dialog left.
        QCOMPARE(param.value("kind"), window()->getProgressDialogParam().value("kind"));
    }

    // The question before an open: No opens the document that waited (Yes would save the
    // current one first); with none named before it, the open asks which file; another
    // answer does nothing.
    void saveBeforeOpenAnswerOpensWhatWaited_data()
    {
        // waiting says whether a path is already stored in m_pendingOpen, and opens whether a
        // document has to result. Dismissing the box counts as No and not as a third answer, so
        // the "escape" row opens the file too.
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<QString>("answer"); // a button of the box, or an answer handed on by name
        QTest::addColumn<bool>("opens");
        QTest::newRow("no, an open waits") << true << "secondaryButton" << true;
        QTest::newRow("dismissed, an open waits") << true << "escape" << true;
        QTest::newRow("another answer, an open waits") << true << "cancel" << false;
        QTest::newRow("no, the open asks") << false << "secondaryButton" << true;
        QTest::newRow("no by name, the open asks") << false << "no" << true;
        QTest::newRow("another answer, nothing waits") << false << "cancel" << false;
    }

    void saveBeforeOpenAnswerOpensWhatWaited()
    {
        QFETCH(bool, waiting);
        QFETCH(QString, answer);
        QFETCH(bool, opens);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("waited.png"));
        QImage picture(24, 16, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(path));
        // Documents left by earlier tests stay open in the shared window, so the results are
        // counted against this list and the clean-up closes only what is not in it.
        const QList<IDocument *> earlier = GetFramework()->getDocuments();
        // Runs on every way out, including a failed check. It goes from the last view to the
        // first, so closing one does not shift the indexes still to come, and it clears the
        // modified flag first so that closing raises no question.
        const auto closeOpened = qScopeGuard([this, earlier] {
            for (int i = window()->d->m_viewList.size() - 1; i >= 0; --i) {
                IDocument *opened = window()->d->m_viewList.at(i)->getDocument();
                if (opened && !earlier.contains(opened)) {
                    opened->setModified(false);
                    window()->closeDocument(i, false);
                }
            }
            window()->d->m_pendingOpen = {};
            window()->d->m_pageIndex = 0;
        });
        // Objects are made through the application's own factory.
        CVdCallback objects;
        // The earlier callback is remembered because the new one is a local object. The guard is
        // declared after that object and so runs before its destruction: the framework gets the
        // old pointer back while the new one still exists.
        IVdCallback *const before = GetFramework()->getCallback();
        GetFramework()->setCallback(&objects);
        const auto noFactory = qScopeGuard([before] { GetFramework()->setCallback(before); });
        window()->d->m_pageIndex = 0;
        // With nothing stored here the open has no path to go by and has to ask the chooser; this
        // is the difference between the two groups of rows.
        if (waiting)
            window()->d->m_pendingOpen = {path, false};
        // The chooser an open with no file named asks: it picks the picture.
        int chooserAsked = 0;
        // The answerer holds a reference to the local counter, so the guard below puts
        // cancelChooser back before the counter goes out of scope.
        FileDialogs::setAnswerer([path, &chooserAsked](const FileDialogs::Request &) {
            ++chooserAsked;
            return FileDialogs::Answer{{path}, {}};
        });
        const auto noChooser = qScopeGuard([] { FileDialogs::setAnswerer(cancelChooser); });
        QSignalSpy finished(window(), &CVDMainWindow::openDocumentFinished);
        window()->showMessageDialog(QStringLiteral("Save"), QStringLiteral("Save the picture first?"),
                                    QStringLiteral("yes_no"));
        // Three ways to answer: a real button, a dismissal of the box, or the answer handed on by
        // name. The last one leaves the box itself up until cleanup, by when the guards have
        // emptied m_pendingOpen and put cancelChooser back.
        if (answer == QLatin1String("secondaryButton")) {
            QVERIFY(MessageBoxes::answer("secondaryButton"));
        } else if (answer == QLatin1String("escape")) {
            QVERIFY(MessageBoxes::current());
            MessageBoxes::current()->reject();
        } else {
            window()->messageboxDoModal(answer);
        }
        // Polls while events are handled, since the document may appear after the answer has
        // returned. With opens false the count already matches and this goes on at once.
        QTRY_COMPARE(GetFramework()->getDocuments().size(), earlier.size() + (opens ? 1 : 0));
        // Reads as (opens && !waiting) ? 1 : 0. The chooser is asked once in the two rows that
        // open with nothing waiting, and not at all when a path was stored or nothing is opened.
        QCOMPARE(chooserAsked, opens && !waiting ? 1 : 0);
        // An open uses up the waiting path, so that the next question does not open it again.
        // Another answer leaves the path where it was and reports no finished open.
        if (opens) {
            QCOMPARE(GetFramework()->getCurrentDocument()->getFilePath(), path);
            QVERIFY(!finished.isEmpty());
            QCOMPARE(window()->d->m_pendingOpen.path, QString());
        } else {
            QVERIFY(finished.isEmpty());
            QCOMPARE(window()->d->m_pendingOpen.path, waiting ? path : QString());
        }
    }

    // Boxes of every road wait in one queue: each shows its own text after the one before,
    // and each answer goes to its own asker; an asker that is gone is not called.
    void eachBoxAnswersItsOwnAsker()
    {
        // The lists are not numbered like the boxes: box one answers into first, box three into
        // second and box four into third. Box two has no callback, and box five belongs to the
        // asker that goes away.
        QList<int> first;
        QList<int> second;
        QList<int> third;
        auto gone = std::make_unique<QObject>();
        CVDMsgBoxQueue *queue = MessageBoxes::queue();
        queue->ask({QStringLiteral("t1"), QStringLiteral("first"), CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning},
                   window(), [&first](int answer) { first.append(answer); });
        // The empty QJSValue means that no page function is to be called, so this box's answer
        // must not turn up in the lists of its neighbours.
        window()->askMessage(QStringLiteral("t2"), QStringLiteral("second"), QStringLiteral("YESNO"),
                             QStringLiteral("QUESTION"), false, QJSValue());
        queue->ask(
            {QStringLiteral("t3"), QStringLiteral("third"), CVDMsgBox::ButtonsYesNoCancel, CVDMsgBox::IconQuestion},
            window(), [&second](int answer) { second.append(answer); });
        queue->ask({QStringLiteral("t4"), QStringLiteral("fourth"), CVDMsgBox::ButtonsYesNo, CVDMsgBox::IconQuestion},
                   window(), [&third](int answer) { third.append(answer); });
        bool goneCalled = false;
        // Title and text alone are given; the other fields of the request keep their defaults,
        // which still provide the primary button pressed at the end.
        queue->ask({QString(), QStringLiteral("fifth")}, gone.get(), [&goneCalled](int) { goneCalled = true; });
        QCOMPARE(MessageBoxes::texts(), (QStringList{"first", "second", "third", "fourth", "fifth"}));
        QVERIFY(MessageBoxes::answer("primaryButton"));
        // The single button of an OK box answers ResultYes; there is no separate result for OK
        // here.
        QCOMPARE(first, QList<int>{CVDMsgBox::ResultYes});
        QCOMPARE(MessageBoxes::current()->text(), QStringLiteral("second"));
        QVERIFY(MessageBoxes::answer("secondaryButton"));
        // Box two has been answered, yet second is still empty: the answer did not slip through to
        // the asker next in line.
        QVERIFY(second.isEmpty());
        QVERIFY(MessageBoxes::answer("cancelButton"));
        QCOMPARE(second, QList<int>{CVDMsgBox::ResultCancel});
        QVERIFY(MessageBoxes::answer("secondaryButton"));
        QCOMPARE(third, QList<int>{CVDMsgBox::ResultNo});
        // The asker goes while its box is on screen. The box stays and can be answered, but the
        // callback tied to that object is no longer called.
        gone.reset();
        QVERIFY(MessageBoxes::answer("primaryButton"));
        QVERIFY(!goneCalled);
        QCOMPARE(first.size(), 1);
        QVERIFY(!MessageBoxes::queue()->isShowing());
    }

    // A page that asked and closed before the answer hears nothing, and nothing breaks; a page
    // still open hears its answer.
    void aPageGoneBeforeItsAnswerHearsNothing()
    {
        // The script is wrapped in parentheses so that evaluate returns the function itself. It
        // throws when called, and its engine is deleted while the queue still holds the value.
        auto closed = std::make_unique<QJSEngine>();
        window()->askMessage(QStringLiteral("t"), QStringLiteral("closed"), QStringLiteral("YESNO"),
                             QStringLiteral("QUESTION"), false,
                             closed->evaluate(QStringLiteral("(function(answer) { throw answer; })")));
        QJSEngine open;
        // heard starts at -1, which no answer is expected to give, so a callback that never ran
        // differs from one that got No.
        open.evaluate(QStringLiteral("var heard = -1"));
        window()->askMessage(QStringLiteral("t"), QStringLiteral("open"), QStringLiteral("YESNO"),
                             QStringLiteral("QUESTION"), false,
                             open.evaluate(QStringLiteral("(function(answer) { heard = answer; })")));
        // The engine goes before its box is answered; the order of this line and the next is what
        // the test is about.
        closed.reset();
        QVERIFY(MessageBoxes::answer("primaryButton"));
        QVERIFY(MessageBoxes::answer("secondaryButton"));
        QCOMPARE(open.globalObject().property(QStringLiteral("heard")).toInt(), int(CVDMsgBox::ResultNo));
    }

    // Two questions whose askers go on only after their answers: the closing question of a
    // changed document, and a handed-over picture's text-layer question asked while it is up.
    // They show in the order asked; each asker goes on after its own answer, the first before
    // the second is even shown, and neither stops where it stands.
    void waitingQuestionsAnsweredInTheOrderAsked()
    {
        // The new document is marked as changed because an unchanged one would be closed without
        // the question this test needs.
        window()->doNewDocument(QString(), 0, 45, 873, 755);
        IDocument *document = GetFramework()->getCurrentDocument();
        QVERIFY(document);
        document->setModified(true);
        // Both values start at the state before an answer. textLayerOption raises the handshake to
        // 1 after its answer, and a Yes sets the option, so the change of each can be seen below.
        window()->d->m_loadHandshake = 0;
        window()->d->m_textLayerOption = false;
        QStringList events;
        const auto secondGoneOn = [this] { return window()->d->m_loadHandshake.load() == 1; };
        // A timer of 0 fires when events are next handled. That happens in the QTRY_COMPARE below,
        // when the closing question is already up, so the two questions are asked in a fixed
        // order.
        QTimer::singleShot(0, window(), [this] { window()->textLayerOption(); });
        // The continuation refers to locals of this function, which holds because its question is
        // answered before the function ends. It also notes whether the second asker had already
        // gone on.
        window()->closeDocumentThen(window()->currentDocumentIndex(), false, [&] {
            events << QStringLiteral("first goes on");
            if (secondGoneOn())
                events << QStringLiteral("second went on before");
        });
        // This entry has to come first in events, which shows that closeDocumentThen returned
        // without waiting for its answer.
        events << QStringLiteral("asked");
        QTRY_COMPARE(MessageBoxes::texts().size(), 2);
        QVERIFY(MessageBoxes::texts().at(0).contains(QStringLiteral("Save them before closing")));
        QVERIFY(MessageBoxes::texts().at(1).contains(QStringLiteral("text layers")));
        // The secondary button closes without saving. The document may be deleted by this, so from
        // here on its pointer is only compared with the list and not followed.
        QVERIFY(MessageBoxes::answer("secondaryButton"));
        QVERIFY(!GetFramework()->getDocuments().contains(document));
        QVERIFY(MessageBoxes::texts().value(0).contains(QStringLiteral("text layers")));
        // The second question is now on screen but unanswered, so its asker must still be standing
        // where it was.
        QVERIFY(!secondGoneOn());
        QVERIFY(MessageBoxes::answer("primaryButton"));
        QVERIFY(secondGoneOn());
        events << QStringLiteral("second goes on");
        QCOMPARE(events, (QStringList{"asked", "first goes on", "second goes on"}));
        QVERIFY(window()->d->m_textLayerOption);
        QVERIFY(!MessageBoxes::queue()->isShowing());
    }

    // A notice goes on at once; its box stays for the person.
    void aNoticeDoesNotWait()
    {
        // The call returns with its box still up and unanswered; reaching the next line is already
        // part of the check.
        window()->showMessageDialog(QStringLiteral("t"), QStringLiteral("said"), QStringLiteral("warning"));
        QCOMPARE(MessageBoxes::texts(), QStringList{QStringLiteral("said")});
        QCOMPARE(MessageBoxes::current()->title(), QStringLiteral("t"));
    }

    // A notification that comes while a box is up waits its turn instead of being dropped.
    void notificationWhileABoxIsUpWaits()
    {
        window()->showMessageDialog(QStringLiteral("t"), QStringLiteral("first"), QStringLiteral("yes_no"));
        // Comes while the question is unanswered. It has to be added behind it, and neither
        // replace it nor merge with it.
        window()->onNotifyMessage(QStringLiteral("later"));
        QCOMPARE(MessageBoxes::texts(), (QStringList{"first", "later"}));
        QVERIFY(MessageBoxes::answer("primaryButton"));
        QCOMPARE(MessageBoxes::current()->text(), QStringLiteral("later"));
    }

    // With no button to press, the queue can become empty only by the toast's own timer.
    void toastClosesItselfWithoutAnswering()
    {
        window()->showMessageDialog(QStringLiteral("t"), QStringLiteral("x"), QStringLiteral("toast"));
        QVERIFY(MessageBoxes::current());
        QVERIFY(MessageBoxes::current()->findChildren<QPushButton *>().isEmpty());
        // 4000 ms is a ceiling, not a wait: the check goes on as soon as the queue is empty.
        // ToastMs has to stay below it.
        QTRY_VERIFY_WITH_TIMEOUT(!MessageBoxes::queue()->isShowing(), 4000);
    }

    // A box without buttons closes itself by whichever road it was asked: a caller that waits
    // for it goes on once it closed.
    void boxWithoutButtonsClosesItselfOnEveryRoad()
    {
        // Started before the call, because showMsgBox returns only once the box has closed. The
        // elapsed time therefore covers the whole time the box was up.
        QElapsedTimer waited;
        waited.start();
        const int answer = window()->showMsgBox(QStringLiteral("t"), QStringLiteral("passing"), CVDMsgBox::ButtonsNone,
                                                CVDMsgBox::IconInfo, false);
        // A box that closes itself gives the same result as one that was dismissed.
        QCOMPARE(answer, int(CVDMsgBox::ResultCancel));
        QVERIFY(waited.elapsed() >= CVDMsgBoxQueue::ToastMs - ToastSlackMs);
        QVERIFY(!MessageBoxes::queue()->isShowing());
    }

    // A toast that comes up while the window is still busy (a custom mask being written)
    // stays its whole time once it is drawn.
    void toastStaysItsTimeAfterABusyStart()
    {
        window()->showMessageDialog(QStringLiteral("t"), QStringLiteral("busy"), QStringLiteral("toast"));
        // The box exists and has its window, but the window system's expose event has not been
        // handled yet, as no events have run since the call.
        QVERIFY(MessageBoxes::current());
        // Not drawn yet: the window is busy before it gets to the box.
        QVERIFY(MessageBoxes::current()->windowHandle() && !MessageBoxes::current()->windowHandle()->isExposed());
        // Sleeping blocks the event loop, so the box can be neither drawn nor closed in the
        // meantime.
        QThread::msleep(BusyStartMs);
        QElapsedTimer shown;
        // The clock starts after the hold-up. A toast timed from the moment it was asked would
        // have used up 1200 ms already and would close that much too early, well beyond the slack
        // of 100 ms.
        shown.start();
        QTRY_VERIFY_WITH_TIMEOUT(!MessageBoxes::queue()->isShowing(), 3 * CVDMsgBoxQueue::ToastMs);
        QVERIFY2(shown.elapsed() >= CVDMsgBoxQueue::ToastMs - ToastSlackMs, qPrintable(QString::number(shown.elapsed())));
    }

    // Identical notices fold into the one box that says how many more came; answering it
    // answers every asker. Questions never fold: each asker gets its own.
    void identicalWarningsFoldIntoOneBox_data()
    {
        // The first notice is shown as it is and the rest are counted, so count notices give count
        // - 1 more: 2 give "1 more" and 2000 give "1999 more". The three questions keep three
        // boxes with plain text.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one") << 1 << "warning" << 1 << "damaged";
        QTest::newRow("two") << 2 << "warning" << 1 << "damaged\n… and 1 more";
        QTest::newRow("2000") << 2000 << "warning" << 1 << "damaged\n… and 1999 more";
        QTest::newRow("questions") << 3 << "yes_no" << 3 << "damaged";
    }

    void identicalWarningsFoldIntoOneBox()
    {
        QFETCH(int, count);
        QFETCH(QString, type);
        QFETCH(int, boxes);
        QFETCH(QString, shown);
        // The boxes left open are answered at cleanup, after this function returned.
        const auto answered = std::make_shared<int>(0);
        // The same request is asked each time, so title, text, buttons and icon all agree; these
        // are the conditions under which notices may fold.
        const CVDMsgBoxQueue::Request box{QStringLiteral("Warning"), QStringLiteral("damaged"),
                                          CVDMsgBox::buttonsByName(type), CVDMsgBox::iconByName(type)};
        for (int i = 0; i < count; ++i)
            MessageBoxes::queue()->ask(box, window(), [answered](int) { ++*answered; });
        QCOMPARE(MessageBoxes::texts().size(), boxes);
        QCOMPARE(MessageBoxes::current()->text(), shown);
        QVERIFY(MessageBoxes::answer("primaryButton"));
        // One press answers everyone behind the front box. Folded, that is all of them: 2000 - 1 +
        // 1 = 2000. For the three questions it is 3 - 3 + 1 = 1, and the two others are still
        // waiting.
        QCOMPARE(*answered, count - boxes + 1);
        QCOMPARE(MessageBoxes::texts().size(), boxes - 1);
    }

    // Past the queue's limit, different notices fold into one list that names the first
    // of them and counts the rest; questions still each get their box.
    void theQueueHasABound()
    {
        constexpr int Extra = 100;
        // Takes the screen, so that all the notices that follow have to wait and fill the queue.
        window()->showMessageDialog(QStringLiteral("t"), QStringLiteral("on screen"), QStringLiteral("yes_no"));
        // Each notice has its own number, so none folds as identical. Numbers 0 to MaxWaiting - 1
        // get a box each, and the last 100 go into the list.
        for (int i = 0; i < CVDMsgBoxQueue::MaxWaiting + Extra; ++i)
            window()->showMessageDialog(QStringLiteral("t"), QStringLiteral("notice %1").arg(i), QStringLiteral("warning"));
        // Asked when the queue is already full: a question needs its own answer and therefore
        // still gets its own box.
        window()->showMessageDialog(QStringLiteral("t"), QStringLiteral("asked"), QStringLiteral("yes_no"));
        const QStringList texts = MessageBoxes::texts();
        // One box on screen, MaxWaiting notices, the list and the late question.
        QCOMPARE(texts.size(), 1 + CVDMsgBoxQueue::MaxWaiting + 2);
        const QString list = texts.at(texts.size() - 2);
        // The numbers start at 0, so the first notice past the limit is the one numbered
        // MaxWaiting.
        QVERIFY2(list.startsWith(QStringLiteral("notice %1\n\n").arg(CVDMsgBoxQueue::MaxWaiting)), qPrintable(list));
        // The list names MaxListed of the 100 extra notices and counts the remainder. With a
        // MaxListed of 10, for example, it would end in "and 90 more".
        QVERIFY2(list.endsWith(QStringLiteral("… and %1 more").arg(Extra - CVDMsgBoxQueue::MaxListed)), qPrintable(list));
        QCOMPARE(texts.last(), QStringLiteral("asked"));
    }

    void fileReadErrorNamesTheFile_data()
    {
        // A file URL is turned into a plain path before it is shown, so %20 becomes a space. The
        // row with the application's own main file has to stay silent although it is reported like
        // the others.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown"); // empty: nothing shown
        QTest::newRow("own main file") << "/data/lumaroo.main" << "";
        QTest::newRow("file URL") << "file:///tmp/a%20b.png" << "/tmp/a b.png";
        QTest::newRow("path") << "/tmp/c.png" << "/tmp/c.png";
    }

    void fileReadErrorNamesTheFile()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        window()->showMessageFileReadError(path);
        // The box holds a space and the path and nothing else, so the comparison is exact here.
        if (shown.isEmpty())
            QVERIFY(!MessageBoxes::current());
        else
            QCOMPARE(MessageBoxes::current()->text(), QLatin1Char(' ') + shown);
    }

    // Two things are covered: that the names survive the trip through the page's query string, and
    // that the page shows them decoded again.
    void fontNotFoundSendsEncodedNames()
    {
        QSignalSpy pages(window(), &CVDMainWindow::settingPageChanged);
        // Without missing fonts no page is asked for, so the signal must not come.
        window()->showFontNotFoundDlg({}, {});
        QCOMPARE(pages.size(), 0);
        // & and = separate the fields of a query. Left as they are, "A&B" would break into two
        // fields, so they have to arrive as %26 and %3D.
        window()->showFontNotFoundDlg({QStringLiteral("A&B"), QStringLiteral("C=D")}, {});
        QCOMPARE(pages.size(), 1);
        const QString pageString = pages.first().first().toString();
        QVERIFY2(pageString.contains(QStringLiteral("&count=2&font_name0=A%26B&font_name1=C%3DD")),
                 qPrintable(pageString));
        QTRY_VERIFY(item(FontPage, "fontNotFound1")); // delegates come with the first frame
        QCOMPARE(item(FontPage, "fontNotFound0")->property("text").toString(), QStringLiteral("A&B"));
        QCOMPARE(item(FontPage, "fontNotFound1")->property("text").toString(), QStringLiteral("C=D"));
        // Closes the page so that it is not left in the shared window for the tests that follow.
        window()->closeDialog(FontPage);
    }

    // The rows are a sequence. Kind 9 has no title of its own and is expected to keep the one left
    // by kind 4, so the last row depends on the row before it.
    void progressKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("load") << 0 << "Loading pictures…";
        QTest::newRow("video") << 1 << "video is being exported";
        QTest::newRow("processing") << 3 << "image is processing...";
        QTest::newRow("psd") << 4 << "Loading pictures…";
        QTest::newRow("other keeps") << 9 << "Loading pictures…";
    }

    void progressKinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        // Null as long as the page was never shown, and the kept page from then on. QPointer also
        // turns null if the widget is deleted, so the comparison below cannot match a stale
        // address.
        QPointer<QWidget> before = window()->getQmlDialogMap().value(ProgressPage);
        // The kept page comes back without the share of the work before.
        if (before)
            emit window()->notifyImageProcessProgress(100);
        // Set up after the progress signal, so that it counts only what showProgressDialog sends.
        // One signal is expected per call, also when the title stays the same.
        QSignalSpy changed(window(), &CVDMainWindow::notifyProgressTitleChanged);
        window()->showProgressDialog(kind);
        QCOMPARE(changed.size(), 1);
        // Empty text, not "0%": the 100 sent before has to be wiped when the page is shown again.
        QCOMPARE(item(ProgressPage, "progressPercent")->property("text").toString(), QString());
        QCOMPARE(window()->d->m_progressDialogType, kind);
        QCOMPARE(window()->getProgressDialogParam().value("title").toString(), title);
        QCOMPARE(item(ProgressPage, "progressTitle")->property("text").toString(), title);
        if (before)
            QCOMPARE(window()->getQmlDialogMap().value(ProgressPage), before.data());
        // Closing hides this page but leaves it in the dialog map, which is why the next row finds
        // the same widget again.
        window()->closeDialog(ProgressPage);
        QVERIFY(window()->checkQmlDialogExists(ProgressPage));
    }

    // The rows play one run in order: 1 creates the page, a second 1 and 50 keep it, 100 removes
    // it, and a late 50 must not bring it back.
    void progressBarPage_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("shown");
        QTest::newRow("start") << 1 << true;
        QTest::newRow("start again") << 1 << true;
        QTest::newRow("middle") << 50 << true;
        QTest::newRow("end") << 100 << false;
        QTest::newRow("after the end") << 50 << false;
    }

    void progressBarPage()
    {
        QFETCH(int, percent);
        QFETCH(bool, shown);
        // Static, because the function is called anew for each row and the widget of the first row
        // has to be remembered. It turns null by itself when the page is deleted.
        static QPointer<QWidget> first;
        window()->stopProgressBar(percent);
        QCOMPARE(window()->checkQmlDialogExists(ProgressBarPage), shown);
        // Remembers the page of the first row; the later rows that show it have to find that same
        // widget and not a new one.
        if (shown && !first)
            first = window()->getQmlDialogMap().value(ProgressBarPage);
        if (shown)
            QCOMPARE(window()->getQmlDialogMap().value(ProgressBarPage), first.data());
    }

    void processingPercentOnTheInfoLabel()
    {
        QLabel label;
        // The window is given a label of this test in place of its own, so text and colour can be
        // read without an open document.
        window()->d->m_objectInfoLabel = &label;
        window()->slotImageProcessProgress(37);
        QCOMPARE(label.text(), QStringLiteral("37%"));
        QVERIFY(label.styleSheet().contains(QStringLiteral("background:red")));
        // A marker: sending the same 37 again has to leave it alone, which shows that an unchanged
        // value is not written a second time. The step to 100 then writes again and changes the
        // colour.
        label.setText(QStringLiteral("unchanged"));
        window()->slotImageProcessProgress(37);
        QCOMPARE(label.text(), QStringLiteral("unchanged"));
        window()->slotImageProcessProgress(100);
        QCOMPARE(label.text(), QStringLiteral("100%"));
        QVERIFY(label.styleSheet().contains(QStringLiteral("background:#7D7D7D")));
        // The label is about to go out of scope, so the window must not keep its address.
        window()->d->m_objectInfoLabel = nullptr;
    }

    // Follows one run through: progress arrives, the person cancels, the work reports its end, and
    // the answer is read after that.
    void cancelledProgressAnswersCancel()
    {
        window()->showProgressDialog(3);
        emit window()->notifyImageProcessProgress(40);
        // The bar goes from 0 to 1 while the signal carries percent, so 40 gives 0.4 on the bar
        // and "40%" in the text.
        QCOMPARE(item(ProgressPage, "progressBar")->property("value").toDouble(), 0.4);
        QCOMPARE(item(ProgressPage, "progressPercent")->property("text").toString(), QStringLiteral("40%"));
        // Empty as long as nobody has cancelled; it is read here to show that "cancel" below comes
        // from the click.
        QCOMPARE(window()->waitProgressDialog(), QString());
        click(ProgressPage, QStringLiteral("progressCancel"));
        // The end of the work is sent after the click, as a cancelled run still reports that it
        // finished. The answer has to be there even though the dialog is already hidden.
        emit window()->notifyImageProcessFinished();
        QVERIFY(!window()->getDialogVisible(ProgressPage));
        QCOMPARE(window()->waitProgressDialog(), QStringLiteral("cancel"));
        // The next run starts afresh.
        window()->showProgressDialog(3);
        QCOMPARE(item(ProgressPage, "progressBar")->property("value").toDouble(), 0.0);
        window()->closeDialog(ProgressPage);
    }

    void messageCentreOpensLifted()
    {
        window()->showMessageInfo();
        QWidget *centre = window()->getQmlDialogMap().value(QStringLiteral("VdMessage.qml"));
        QVERIFY(centre && centre->isVisible());
        // The lift is scaled and cut towards zero: -48 at a ratio of 1, and at 0.7 it is -33 from
        // -33.6. The page keeps the full size of the window and is moved up by that much.
        const float s = float(CVDAppSetting::GetInstance()->getObjectWidthRatio());
        QCOMPARE(centre->geometry(), QRect(0, int(s * -48.0f), 1280, 800));
        // Relies on the message model being empty at this point of the run, so the tests that fill
        // it have to come later or clear it again.
        QVERIFY(item(QStringLiteral("VdMessage.qml"), "messageCentreEmpty")->isVisible());
        click(QStringLiteral("VdMessage.qml"), QStringLiteral("messageCentreClose"));
        // Unlike the progress page, this one is taken out of the dialog map when it is closed.
        QVERIFY(!window()->checkQmlDialogExists(QStringLiteral("VdMessage.qml")));
    }

    // Each row starts with an empty model and sends its updates in order; shown is what the model
    // holds after the last one. Newest first is the order in which the replies arrive.
    void userMessagesMerge_data()
    {
        QTest::addColumn<QList<QJsonArray>>("updates");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("known ids are not repeated")
            << QList<QJsonArray>{messagesOf(1, {5, 4}), messagesOf(1, {6, 5, 4})} << QList<int>{6, 5, 4};
        QTest::newRow("another user replaces")
            << QList<QJsonArray>{messagesOf(1, {5, 4}), messagesOf(2, {9})} << QList<int>{9};
        // Twelve messages are sent and ten are kept, so ids 2 and 1 at the end of the list fall
        // away.
        QTest::newRow("the ten newest")
            << QList<QJsonArray>{messagesOf(1, {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1})}
            << QList<int>{12, 11, 10, 9, 8, 7, 6, 5, 4, 3};
        // Of the two 7s the later one counts, so {7, 6, 7} becomes 6, 7 and not 7, 6.
        QTest::newRow("a repeated id counts once, where it last appears")
            << QList<QJsonArray>{messagesOf(1, {7, 6, 7})} << QList<int>{6, 7};
        // A long-kept account: the reply lists every message it ever had.
        QList<int> everyId;
        for (int id = 200000; id > 0; --id)
            everyId << id;
        // mid(150) leaves out the 150 newest, so the first update holds 199850 down to 1. The
        // second adds 150 unknown ids at once, far more than the ten kept, and the result has to
        // be 200000 down to 199991.
        QTest::newRow("a reply of 200,000") << QList<QJsonArray>{messagesOf(1, everyId.mid(150)), messagesOf(1, everyId)}
                                            << everyId.mid(0, 10);
        QTest::newRow("an empty list empties") << QList<QJsonArray>{messagesOf(1, {5}), QJsonArray()} << QList<int>{};
        // Neither the number nor the text is an object, so both read as id 0, and by the rule for
        // repeated ids they leave a single row.
        QTest::newRow("not objects count as id 0")
            << QList<QJsonArray>{QJsonArray{1, "x"}} << QList<int>{0};
    }

    void userMessagesMerge()
    {
        QFETCH(QList<QJsonArray>, updates);
        QFETCH(QList<int>, shown);
        // The model is private state of the window and lives as long as the window does, so each
        // row clears it first.
        CObjectListModel *model = window()->d->m_userMessageModel;
        model->clear();
        // The instance's signal reaches the model.
        for (const QJsonArray &update : updates)
            emit CVDAppInstance::GetInstance()->updateUserMessage(update);
        // Read directly after the signals, without handling events in between, so the model has to
        // be updated by the time each emit returns.
        QList<int> ids;
        for (int row = 0; row < model->length(); ++row)
            ids << model->get(row, "id").toInt();
        QCOMPARE(ids, shown);
    }

    void messageCentreShowsPlainText()
    {
        CObjectListModel *model = window()->d->m_userMessageModel;
        model->clear();
        // Markup that would show bold text and load a picture if the title were treated as rich
        // text.
        const QString markup = QStringLiteral("<b>bold</b> <img src=\"http://127.0.0.1:1/x.png\">");
        window()->onUpdateUserMessageModel(
            QJsonArray{QJsonObject{{"uid", 1}, {"id", 3}, {"status", 0}, {"title", markup}}});
        window()->showMessageInfo();
        QQuickItem *title = nullptr;
        // The item is made some time after the page opens. The assignment inside the check is
        // repeated on each poll, so title is set once it has succeeded.
        QTRY_VERIFY((title = item(QStringLiteral("VdMessage.qml"), "messageCentreTitle0")));
        // The text has to be the markup letter for letter, and the format has to be plain text.
        // The first alone would not do, since rich text keeps its source in the same property.
        QCOMPARE(title->property("text").toString(), markup);
        QCOMPARE(title->property("textFormat").toInt(), int(Qt::PlainText));
        QVERIFY(!item(QStringLiteral("VdMessage.qml"), "messageCentreEmpty")->isVisible());
        window()->closeDialog(QStringLiteral("VdMessage.qml"));
        // Leaves the shared model empty, as the message centre tests expect it.
        model->clear();
    }
};

// Supplies main with a QApplication, which the widgets need. The .moc file has to be included
// after it because the Q_OBJECT classes are defined in this source file and not in a header.
QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
