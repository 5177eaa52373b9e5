// Live generation in the running application against the fake service: the button at the
// bottom left opens the generation bar; in manual mode a typed prompt and Generate bring a
// picture into the page's history; in auto mode a brush stroke brings a preview by itself;
// the large preview puts a picture on the canvas and makes a larger one; the history and
// the picture come back with the document.
#include "BoxCloser.h"
#include "AigcE2E.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CAITaskScheduler.h"
#include "CObjectListModel.h"
#include "CPadController.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "FakeCloudService.h"
#include "FileDialogs.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QFileInfo>
#include <QImageReader>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// The longest wait for anything that passes through the service; a wait ends as soon as its
// condition holds, so a generous limit costs a passing run nothing.
constexpr int GenWait = 15000;
const QString PcRoute = QStringLiteral("/api/v3/tool/aigc/sd/imggetimgpc");
const QString ExtrasRoute = QStringLiteral("/api/v3/tool/aigc/sd/extrasbase");
const QString ShareUrlRoute = QStringLiteral("/api/v1/spread/getusershareurl");
const QString SharingPage = QStringLiteral("./pad/aigc/VdAIGCImageSharing.qml");
// The colour of the fake service's generated picture.
const QColor Generated(20, 160, 40);

using namespace AigcE2E;

// Read afresh from the scheduler's list of successful tasks, which belongs to the open document. A
// new entry's index is therefore the count from before it.
int historyCount() { return scheduler()->getSuccessTaskHistoryList()->length(); }

// Gives -1 without a page, so that a closed document is not mistaken for an empty one.
int objectCount()
{
    IVdPage *page = currentPage();
    return page ? page->getObjects().size() : -1;
}

// Offsets count from the middle of the visible canvas, right and down, and the result is in window
// coordinates. They are screen pixels, not page units.
QPoint canvasPoint(int dx, int dy)
{
    QWidget *viewport = E2E::window()->getCurrentCanvasView()->viewport();
    return viewport->mapTo(E2E::window(), viewport->rect().center() + QPoint(dx, dy));
}

// Draws with the left button in twelve even moves. From (-120, 40) to (120, 60) each goes 20 to
// the right; multiplying by i before dividing makes the twelfth land exactly on the end point.
void stroke(const QPoint &from, const QPoint &to)
{
    // Events go to the window's handle, so Qt finds the widget under the pointer itself, as it
    // does with a real mouse.
    QWindow *handle = E2E::window()->windowHandle();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 12; ++i)
        QTest::mouseMove(handle, from + (to - from) * i / 12);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to);
}

} // namespace

// The tests build on each other in the order they are declared: the opened bar, a first picture
// made by hand, a second by auto mode, that one inserted and enlarged, a poster of the first, and
// at last the whole document closed and opened again. One that is run alone lacks the history it
// starts from.
class TestAigcGeneration : public QObject
{
    Q_OBJECT

    // A person's input returns once the window has taken it rather than after fixed pauses.
    std::unique_ptr<E2E::real::AwaitDelivery> m_brisk;

    // Stands in for the cloud during the whole run. Besides replying, it counts requests and can
    // hold a reply back.
    FakeCloudService m_fake;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // Made before the first input, so that setting up the canvas already profits from it.
        m_brisk = std::make_unique<E2E::real::AwaitDelivery>();
        QVERIFY2(m_fake.start(CloudPort), "the shipped cloud address 127.0.0.1:8610 is taken");
        // Auto mode's interval in tenths of a second, so that the run stays short.
        CAITaskScheduler::autoTimerMsPerSecond = 100;
        newCanvasWithPicture();
    }

    void cleanupTestCase()
    {
        FileDialogs::setAnswerer({});
        // Ended here, while the application is still running, rather than when the test object is
        // destroyed.
        m_brisk.reset();
    }

    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void theButtonOpensTheBar()
    {
        // Opening the bar is also what sets the scheduler going; the check waits for that because
        // it may follow a little later.
        openBar();
        QTRY_VERIFY(scheduler()->isActive());
        E2E::shot(QStringLiteral("01-generation-bar"));
    }

    // The bar belongs to the editing page: the home and batch pages go without it, and it
    // comes back with the editing page.
    void theBarStaysWithTheEditingPage()
    {
        // The pointer is kept through the page changes: the same widget has to be hidden and shown
        // again, not replaced.
        QQuickWidget *bar = E2E::viewOf(E2E::item(QStringLiteral("aigcBottomToolBar")));
        QVERIFY(bar && bar->isVisible());
        QVERIFY(E2E::real::click(QStringLiteral("headerHome")));
        QVERIFY(E2E::waitForItem(QStringLiteral("homeMore")));
        QTRY_VERIFY(!bar->isVisible());
        E2E::shot(QStringLiteral("01a-home-without-the-bar"));
        QVERIFY(E2E::real::click(QStringLiteral("homeMore")));
        QVERIFY(E2E::waitForItem(QStringLiteral("pageMoreMain")));
        // Checked at once and not polled, since the bar was already hidden on the home page and
        // must not come back in between.
        QVERIFY(!bar->isVisible());
        E2E::shot(QStringLiteral("01b-batch-without-the-bar"));
        QVERIFY(E2E::real::click(QStringLiteral("moreCloseButton")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("pageMoreMain")));
        QVERIFY(E2E::real::click(QStringLiteral("homeContinue")));
        QTRY_VERIFY(bar->isVisible());
        // A bar in sight is not enough; the scheduler has to be at work again for the generation
        // tests that follow.
        QTRY_VERIFY(scheduler()->isActive());
    }

    void manualGenerateFillsTheHistory()
    {
        chooseMode(QStringLiteral("aigcModeManual"));
        QTRY_VERIFY(scheduler()->isInManualMode() && scheduler()->isActive());
        QVERIFY(E2E::real::click(QStringLiteral("aigcPrompt")));
        E2E::real::type(QStringLiteral("a boat"));
        // Waits until the whole text has arrived, so that Generate does not send half a prompt.
        QTRY_COMPARE(E2E::item(QStringLiteral("aigcPrompt"))->property("text").toString(), QStringLiteral("a boat"));
        QVERIFY(E2E::real::click(QStringLiteral("aigcGenerate")));
        // The request and its result are waited for apart, so a failure tells whether nothing was
        // sent or nothing came back.
        QVERIFY(m_fake.waitForRequests(PcRoute, 1, GenWait));
        // An absolute count: the tests before this one made no picture, so the history must hold
        // exactly this one.
        QTRY_COMPARE_WITH_TIMEOUT(historyCount(), 1, GenWait);
        QVERIFY(E2E::real::click(QStringLiteral("aigcHistory")));
        QVERIFY(E2E::waitForItem(QStringLiteral("aigcHistoryItem0")));
        E2E::shot(QStringLiteral("02-history-after-generate"));
    }

    void aStrokeBringsAPreviewInAutoMode()
    {
        chooseMode(QStringLiteral("aigcModeAuto"));
        // The stroke must come after auto mode has begun to watch the canvas, or there would be no
        // change for it to notice.
        QTRY_VERIFY(scheduler()->isAutoModeObservingCanvas());
        QVERIFY(E2E::click(QStringLiteral("toolBrush")));
        // Counted just before the stroke, so that the new picture can be put down to it.
        const int before = historyCount();
        stroke(canvasPoint(-120, 40), canvasPoint(120, 60));
        QTRY_COMPARE_WITH_TIMEOUT(historyCount(), before + 1, GenWait);
        // With one entry before, the new one is at index 1. Its request type tells that auto mode
        // asked for it and not the Generate button.
        QCOMPARE(scheduler()->getSuccessTaskHistoryList()->get(before).value("taskRequestType").toInt(), 1);
        E2E::shot(QStringLiteral("03-preview-without-a-click"));
    }

    void thePreviewInsertsAndEnlarges()
    {
        // Index of the newest picture. It is kept because the enlarged result is looked up in the
        // same entry at the end.
        const int last = historyCount() - 1;
        const QString item = QStringLiteral("aigcHistoryItem%1").arg(last);
        QVERIFY(E2E::waitForItem(item));
        QVERIFY(E2E::real::click(item));
        QVERIFY(E2E::waitForItem(QStringLiteral("aigcPreview")));
        // Paused, auto mode does not answer the insert with a preview of its own.
        QVERIFY(E2E::real::click(QStringLiteral("aigcGenerate")));
        // The pause must have taken effect before the insert, which changes the canvas just as a
        // stroke does.
        QTRY_VERIFY(scheduler()->isAutoModePaused());
        const int before = objectCount();
        QVERIFY(E2E::real::click(QStringLiteral("aigcInsert")));
        QTRY_COMPARE_WITH_TIMEOUT(objectCount(), before + 1, GenWait);
        // The layer and the history step are named in words, not by the result's file.
        QStringList names;
        // The names of all objects are gathered, so the check does not depend on where in the
        // stack the picture was put.
        for (CVDRootObject *object : currentPage()->getObjects())
            names << object->getOtherParams(QStringLiteral("object_name")).toString();
        QVERIFY2(names.contains(QStringLiteral("AI painting")), qPrintable(names.join(QLatin1Char(','))));
        // The undo history is read from the model the QML side shows. The cast gives null if the
        // context holds something else, which the next line checks before use.
        auto *history = qobject_cast<CObjectListModel *>(E2E::window()->quickWidget()->rootContext()->contextProperty(
            QStringLiteral("historyListModel")).value<QObject *>());
        QVERIFY(history && history->length() > 0);
        // The last row is the newest step, the insert just made.
        QCOMPARE(history->get(history->length() - 1, QStringLiteral("action_name")).toString(),
                 QStringLiteral("Insert picture"));
        E2E::shot(QStringLiteral("04-inserted"));

        // Keeps the service's reply back until release. Without this the busy sign could come and
        // go between two polls. It is set before the click, so the very next request is caught.
        m_fake.holdNext(ExtrasRoute);
        QVERIFY(E2E::real::click(QStringLiteral("aigcLarger")));
        QQuickItem *busy = E2E::waitForItem(QStringLiteral("aigcPreviewBusy"));
        QVERIFY(busy);
        QTRY_VERIFY(busy->isVisible());
        E2E::shot(QStringLiteral("05-enlarging"));
        // Now the reply may go out, and the busy sign has to vanish by itself.
        m_fake.release(ExtrasRoute);
        QTRY_VERIFY_WITH_TIMEOUT(!busy->isVisible(), GenWait);
        // Enlarging must update the picture's own entry, not add another: the same index now has
        // status 5 and the path of a result file.
        const QVariantMap record = scheduler()->getSuccessTaskHistoryList()->get(last);
        QCOMPARE(record.value("status").toInt(), 5);
        QVERIFY(!record.value("resultImageFilePath").toString().isEmpty());
        E2E::shot(QStringLiteral("06-larger-picture"));
        QVERIFY(E2E::real::click(QStringLiteral("aigcPreviewClose")));
    }

    // Without a signed-in user there is no avatar to fetch: the preview says the poster
    // failed. With one, the poster page shows the painted ticket and saves a copy.
    void aPosterOfThePicture()
    {
        // Takes the first picture, the one made by hand, and leaves the preview closed again at
        // the end.
        QVERIFY(E2E::waitForItem(QStringLiteral("aigcHistoryItem0")));
        QVERIFY(E2E::real::click(QStringLiteral("aigcHistoryItem0")));
        QVERIFY(E2E::waitForItem(QStringLiteral("aigcPreview")));
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        // The settings object is shared by the whole application, so the avatar is emptied here to
        // reach the failing case and set again below.
        setting->setUserAvatar(QString());
        QVERIFY(E2E::real::click(QStringLiteral("aigcPoster")));
        QTRY_COMPARE_WITH_TIMEOUT(E2E::itemText(QStringLiteral("aigcPreviewMessage")),
                                  QStringLiteral("The poster could not be made. Please try again."), GenWait);
        // The failure is reported on the preview itself, and no poster page may open behind the
        // message.
        QVERIFY(!E2E::item(QStringLiteral("aigcImageSharing")));
        E2E::shot(QStringLiteral("05a-poster-failed"));

        // The avatar is served by the fake as well. Its address is built from baseUrl(), so the
        // download comes back to this process.
        m_fake.setReply(QStringLiteral("/people/me.png"), FakeReply::bytes(FakeCloudService::sharePicture(), "image/png"));
        setting->setUserAvatar(m_fake.baseUrl() + QStringLiteral("/people/me.png"));
        setting->setUserName(QStringLiteral("Painter"));
        // The share address was perhaps asked for in the failed attempt too, so the wait is for
        // one request more than so far.
        const int asked = m_fake.requestsTo(ShareUrlRoute).size();
        QVERIFY(E2E::real::click(QStringLiteral("aigcPoster")));
        QVERIFY(m_fake.waitForRequests(ShareUrlRoute, asked + 1, GenWait));
        QQuickItem *poster = E2E::waitForItem(QStringLiteral("aigcSharingPoster"), GenWait);
        QVERIFY(poster);
        // Status 1 is Image.Ready in Qt Quick: the poster is loaded, not merely named as a source.
        QTRY_COMPARE_WITH_TIMEOUT(poster->property("status").toInt(), 1, GenWait);
        // The message of the failed attempt must be gone after a successful one.
        QCOMPARE(E2E::itemText(QStringLiteral("aigcPreviewMessage")), QString());
        // The item holds a file URL. The local path is needed to read the file here and to compare
        // it with the share page further down.
        const QString posterFile = QUrl(poster->property("source").toString()).toLocalFile();
        QVERIFY2(QFileInfo(posterFile).fileName().startsWith(QStringLiteral("poster_")), qPrintable(posterFile));
        // QImageReader takes the size from the file's header, without decoding the whole picture.
        QCOMPARE(QImageReader(posterFile).size().width(), 1200);
        QVERIFY(!E2E::item(QStringLiteral("aigcSharingMessage"))->isVisible());
        E2E::shot(QStringLiteral("05b-poster-page"));

        const QString target = m_dir.filePath(QStringLiteral("poster-copy.png"));
        FileDialogs::setAnswerer([&](const FileDialogs::Request &request) {
            return FileDialogs::Answer{{target}, request.filters};
        });
        QVERIFY(E2E::real::click(QStringLiteral("aigcSharingSave")));
        // A file that is missing or not yet readable gives an invalid size, so the polling goes on
        // until the copy can be read at full width.
        QTRY_VERIFY_WITH_TIMEOUT(QImageReader(target).size().width() == 1200, GenWait);
        // Taken out because it refers to target, which ends with this function.
        FileDialogs::setAnswerer({});

        // Shared by link: the share page takes the poster.
        QVERIFY(E2E::real::click(QStringLiteral("aigcSharingShare")));
        QQuickItem *shared = E2E::waitForItem(QStringLiteral("sharePicture"), GenWait);
        QVERIFY(shared);
        QTRY_COMPARE_WITH_TIMEOUT(QUrl(shared->property("source").toString()).toLocalFile(), posterFile, GenWait);
        E2E::shot(QStringLiteral("05c-poster-shared"));
        // The pages lie on top of each other and are closed from the top down: share dialog,
        // poster page, preview.
        QVERIFY(E2E::real::click(QStringLiteral("shareCancel")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("shareImageDialog")));
        QVERIFY(E2E::real::click(QStringLiteral("aigcSharingClose")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("aigcImageSharing")));
        QVERIFY(E2E::real::click(QStringLiteral("aigcPreviewClose")));
    }

    void theHistoryComesBackWithTheDocument()
    {
        // The list as it is now, taken before closing, since after that the scheduler no longer
        // has this document's history to compare with.
        const QVariantList before = scheduler()->getSuccessTaskHistoryList()->getList();
        const QString path = m_dir.filePath(QStringLiteral("boats.pvd"));
        CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
        pad->closeAiDialog();
        QVERIFY(pad->doMenuSaveFileWithFilePath(path, false));
        QVERIFY(E2E::window()->closeDocument(0, true));
        // With no page left, the page that appears next can only be the opened file's.
        QTRY_VERIFY(!currentPage());
        E2E::window()->openDocument(path);
        QTRY_VERIFY_WITH_TIMEOUT(currentPage(), GenWait);
        QTRY_COMPARE_WITH_TIMEOUT(historyCount(), before.size(), GenWait);
        // The same uuids at the same places show that the entries came back in order, not just in
        // number.
        for (int i = 0; i < before.size(); ++i)
            QCOMPARE(scheduler()->getSuccessTaskHistoryList()->get(i).value("uuid"), before.at(i).toMap().value("uuid"));
        // The inserted picture fills the page's width, over the stroke (scaled, so
        // within a step of its colour).
        const auto generatedShows = [] {
            // Grabs a new screen on each poll. The point is 200 left of and 100 below the middle,
            // off the line the brush took.
            const QColor c = E2E::pixelAt(E2E::grabScreen(), canvasPoint(-200, 100));
            return qAbs(c.red() - Generated.red()) <= 2 && qAbs(c.green() - Generated.green()) <= 2
                && qAbs(c.blue() - Generated.blue()) <= 2;
        };
        QTRY_VERIFY_WITH_TIMEOUT(generatedShows(), GenWait);
        E2E::shot(QStringLiteral("07-picture-after-reopening"));
        // The bar was closed before saving, so it is opened by its button again, and the history
        // must show its first entry there too.
        QVERIFY(E2E::real::click(QStringLiteral("aigcConductButton")));
        QVERIFY(E2E::waitForItem(QStringLiteral("aigcBottomToolBar")));
        QVERIFY(E2E::real::click(QStringLiteral("aigcHistory")));
        QVERIFY(E2E::waitForItem(QStringLiteral("aigcHistoryItem0")));
        E2E::shot(QStringLiteral("08-history-after-reopening"));
    }
};

INKVANE_E2E_CLASS(aigcgen_e2e, TestAigcGeneration)
#include "tst_aigcgen_e2e.moc"
