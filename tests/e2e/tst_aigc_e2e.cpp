// AI painting in the running application against the fake service: a prompt in the AI
// painting tab gives its pictures as new layers, a refusal of the service is shown and adds
// nothing, and the image-to-video page follows a running generation until its video can
// be saved where the user says and its published work's page opened.
#include "BoxAnswerer.h"
#include "BoxCloser.h"
#include "AigcE2E.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CAIGCController.h"
#include "CVDAppInstance.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "FakeCloudEndpointRoutes.h"
#include "FakeCloudService.h"
#include "FileDialogs.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The cloud address of the shipped settings.
constexpr int AigcWait = 15000;
// The routes name what the fake service answers; the tests use the same strings to set replies and
// to count the requests that came in.
const QString TextRoute = QStringLiteral("/api/v2/tool/ai/textgetimg");
const QString ListRoute = QStringLiteral("/api/v4/tool/aigc/sd/getusergclist");
const QString DetailsRoute = QStringLiteral("/api/v4/tool/aigc/sd/getbygcid");
const QString StyleRoute = QStringLiteral("/api/v2/tool/ai/style/queryall");
// The expected colour of the made pictures is worked out from this text, so the same constant is
// typed, read back and given to promptColour.
const QString Prompt = QStringLiteral("a red fox");
const QByteArray ClipBytes = "the served clip";

// Builds the details reply for one video. Status 2 is the finished state and the one that lists a
// clip; with another status the list is empty, so there is nothing to save yet.
QJsonObject videoDetails(int status)
{
    return {{"surl", ""},
            {"status", status},
            {"aigcparams", QJsonObject{{"style", QJsonObject{{"value", "ink"}}}, {"prompt", QJsonObject{{"value", "waves"}}}}},
            {"spacealbumphotolist", status == 2 ? QJsonArray{QJsonObject{{"url", "%BASE%/files/clip.mp4"}}} : QJsonArray()}};
}

using AigcE2E::currentPage;

// Counts all objects on the page, not just pictures, so the tests compare it with an earlier
// count. Without a page it gives -1, which cannot be taken for an empty page.
int imageObjects()
{
    IVdPage *page = currentPage();
    return page ? page->getObjects().size() : -1;
}

// An item that does not exist counts as not enabled, so this can be polled before the item has
// been made.
bool enabled(const QString &objectName)
{
    QQuickItem *item = E2E::item(objectName);
    return item && item->isEnabled();
}

} // namespace

// One application, one canvas and one fake service serve all tests, in the order they are
// declared. The refusal test generates with the prompt the first test typed. The last test needs
// the video page left open by the one before it, along with the style that test had the service
// offer, and closes the page at the end.
class TestAigc : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    FakeCloudService m_fake;

private slots:
    void initTestCase()
    {
        // The application calls the address in its settings, so the fake has to listen on that
        // very port and cannot pick a free one.
        QVERIFY2(m_fake.start(CloudPort), "the shipped cloud address 127.0.0.1:8610 is taken");
        // Makes the served pictures take their colour from the prompt, which is what lets the
        // first test tell that its own prompt was painted.
        m_fake.useDerivedPictures();
        CAIGCController *controller = CVDAppInstance::GetInstance()->getAIGCController();
        QVERIFY(controller);
        // The bars creep and the status is asked for within the test's patience.
        controller->setPollingIntervals(50, 700);
        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas")));
        // Made pictures become layers of the current page, so a document has to be open before the
        // first test.
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(E2E::window()->framework()->getCurrentDocument());
    }

    // An empty answerer takes out one that a test may have left behind by failing halfway; those
    // refer to the test's local variables.
    void cleanupTestCase() { FileDialogs::setAnswerer({}); }

    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // Goes from the typed prompt to two requests, two new objects and their colour, and then
    // checks that changing tabs keeps the prompt.
    void aPromptGivesTwoLayers()
    {
        QVERIFY(E2E::waitForItem(QStringLiteral("rightTabAIPainting")));
        QVERIFY(E2E::real::click(QStringLiteral("rightTabAIPainting")));
        QVERIFY(E2E::waitForItem(QStringLiteral("aiTxtPrompt")));
        QVERIFY(E2E::real::click(QStringLiteral("aiTxtPrompt")));
        E2E::real::type(Prompt);
        QTRY_COMPARE(E2E::item(QStringLiteral("aiTxtPrompt"))->property("text").toString(), Prompt);
        // The number is set on the control directly. Two pictures mean two requests to the text
        // route, which is what the wait after the click counts.
        QVERIFY(E2E::item(QStringLiteral("aiTxtCount"))->setProperty("value", 2));
        E2E::shot(QStringLiteral("01-ai-painting-tab"));

        // Taken before the click. It is both the base of the count and the index of the first new
        // object further down.
        const int before = imageObjects();
        QVERIFY(E2E::real::click(QStringLiteral("aiTxtGenerate")));
        QVERIFY(m_fake.waitForRequests(TextRoute, 2, AigcWait));
        QTRY_COMPARE_WITH_TIMEOUT(imageObjects(), before + 2, AigcWait);
        // The button coming back marks the end of the generation, so the objects are looked at
        // when nothing more is due.
        QTRY_VERIFY_WITH_TIMEOUT(enabled(QStringLiteral("aiTxtGenerate")), AigcWait);
        const QColor colour = FakeCloudEndpoints::promptColour(Prompt);
        const QList<CVDRootObject *> objects = currentPage()->getObjects();
        // New objects are at the end of the list: with one object before, mid(1) gives the two
        // that were made.
        for (CVDRootObject *object : objects.mid(before)) {
            const QImage picture = currentPage()->renderObject(object, false);
            QVERIFY(!picture.isNull());
            const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
            // Only the hue is compared, within two degrees, so small shifts in brightness or
            // saturation do not matter.
            QVERIFY2(qAbs(centre.hue() - colour.hue()) <= 2, qPrintable(centre.name() + " " + colour.name()));
        }
        E2E::shot(QStringLiteral("02-two-pictures-made"));
        QVERIFY(E2E::real::click(QStringLiteral("rightTabLayers")));
        E2E::shot(QStringLiteral("03-two-new-layer-rows"));
        QVERIFY(E2E::real::click(QStringLiteral("rightTabAIPainting")));
        // The prompt written before survives the look at the layers.
        QTRY_COMPARE(E2E::item(QStringLiteral("aiTxtPrompt"))->property("text").toString(), Prompt);
    }

    void aRefusalIsShownAndAddsNothing()
    {
        // A reply code other than 0 marks a refusal, and its message is the text the user must get
        // to see.
        m_fake.setReply(TextRoute, FakeReply::envelope(1, QJsonValue(), QStringLiteral("The painter is resting")));
        QVERIFY(E2E::waitForItem(QStringLiteral("aiTxtGenerate")));
        QVERIFY(E2E::item(QStringLiteral("aiTxtCount"))->setProperty("value", 1));
        const int before = imageObjects();
        // Has to exist before the click, so that it is there to note the text and close the box
        // when the refusal comes up.
        BoxCloser closer;
        QVERIFY(E2E::click(QStringLiteral("aiTxtGenerate")));
        QTRY_VERIFY_WITH_TIMEOUT(closer.texts().contains(QStringLiteral("The painter is resting")), AigcWait);
        QTRY_VERIFY_WITH_TIMEOUT(enabled(QStringLiteral("aiTxtGenerate")), AigcWait);
        // Counted once the button is back, when a wrongly added picture would already be on the
        // page.
        QCOMPARE(imageObjects(), before);
        // Drops the refusal. Derived pictures are then switched on again, so that the fake is as
        // initTestCase left it.
        m_fake.resetRoutes();
        m_fake.useDerivedPictures();
    }

    // Follows one record from running to finished to saved to published. The replies are set
    // before the page is opened, because the page asks for styles and records as it comes up.
    void aVideoIsFollowedAndSaved()
    {
        // The style's ename returns in the object name aigcVideoStyle_ink, which the next test
        // clicks.
        m_fake.setReply(StyleRoute,
                        FakeReply::envelope(0, QJsonObject{{"list", QJsonArray{QJsonObject{
                                                                {"type", "motion"},
                                                                {"list", QJsonArray{QJsonObject{{"name", "Ink wash"},
                                                                                                {"ename", "ink"},
                                                                                                {"url", ""}}}}}}}}));
        // One running record. As the first in the list it gives the page's items their ending _0,
        // and its id v1 is what the published work is asked for by.
        m_fake.setReply(ListRoute,
                        FakeReply::envelope(0, QJsonObject{{"list", QJsonArray{QJsonObject{{"id", "v1"},
                                                                                           {"handletype", "gcmotionimg"},
                                                                                           {"surl", ""},
                                                                                           {"status", 0}}}},
                                                           {"currPage", 1},
                                                           {"totalPage", 1}}));
        // The details stay at status 0 until finishSequence is called below, so the running state
        // lasts as long as the checks on it need.
        m_fake.setSequence(DetailsRoute, {FakeReply::envelope(0, videoDetails(0))},
                           FakeReply::envelope(0, videoDetails(2)));
        m_fake.setReply(QStringLiteral("/files/clip.mp4"), FakeReply::bytes(ClipBytes, "video/mp4"));

        QVERIFY(E2E::real::click(QStringLiteral("aiKindVideo")));
        QVERIFY(E2E::waitForItem(QStringLiteral("aigcImageToVideoPage")));
        QVERIFY(E2E::waitForItem(QStringLiteral("aigcVideoProgress_0")));
        QQuickItem *bar = E2E::item(QStringLiteral("aigcVideoProgress_0"));
        // Two readings are needed: the first shows that the bar has started, the second that it
        // goes on moving while the status stays the same.
        QTRY_VERIFY_WITH_TIMEOUT(bar->property("value").toDouble() > 0.1, AigcWait);
        const double earlier = bar->property("value").toDouble();
        QTRY_VERIFY_WITH_TIMEOUT(bar->property("value").toDouble() > earlier, AigcWait);
        // There is no clip yet, so saving must be out of reach.
        QVERIFY(!enabled(QStringLiteral("aigcVideoSave_0")));
        E2E::shot(QStringLiteral("04-video-being-made"));

        // From here the service reports status 2 with the clip. The page has to find that out by
        // its own polling, as nothing is clicked.
        m_fake.finishSequence(DetailsRoute);
        QTRY_VERIFY_WITH_TIMEOUT(enabled(QStringLiteral("aigcVideoSave_0")), AigcWait);
        // The page is open: no toast over it.
        QVERIFY(!E2E::window()->getDialogVisible(QStringLiteral("./pad/aigc/VdAIGCImageToVideoToasts.qml")));
        E2E::shot(QStringLiteral("05-video-ready"));

        const QString target = m_dir.filePath(QStringLiteral("clip.mp4"));
        QStringList proposed;
        // Answers in place of the file dialog and notes what was proposed. It holds references to
        // target and proposed, so it is removed before they go out of scope.
        FileDialogs::setAnswerer([&](const FileDialogs::Request &request) {
            proposed << request.folder;
            return FileDialogs::Answer{{target}, request.filters};
        });
        BoxCloser closer;
        QVERIFY(E2E::click(QStringLiteral("aigcVideoSave_0")));
        // A missing file has size 0, and each poll asks the disk anew, so this waits until all 15
        // bytes are written. The content is compared afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(target).size() == ClipBytes.size(), AigcWait);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), ClipBytes);
        // Asked exactly once, with a proposal that already ends in the clip's own file name.
        QCOMPARE(proposed.size(), 1);
        QVERIFY(proposed.first().endsWith(QStringLiteral("tmp/clip.mp4")));
        // The user must also be told the outcome, so at least one box has to have appeared.
        QTRY_VERIFY_WITH_TIMEOUT(!closer.texts().isEmpty(), AigcWait);
        FileDialogs::setAnswerer({});
        E2E::shot(QStringLiteral("06-video-saved"));

        // The published work's page, over the records.
        const QString workRoute = QStringLiteral("/api/v4/community/gc/getbygcid");
        m_fake.setReply(workRoute, FakeReply::envelope(0, QJsonObject{{"title", "Waves in ink"}, {"nickname", "Fake User"},
                                                                      {"lovenum", 3}, {"uid", 7}}));
        QVERIFY(E2E::real::click(QStringLiteral("aigcVideoCommunity_0")));
        QVERIFY(E2E::waitForItem(QStringLiteral("productDetailsPage")));
        QTRY_COMPARE_WITH_TIMEOUT(E2E::itemText(QStringLiteral("productTitle")), QStringLiteral("Waves in ink"), AigcWait);
        QVERIFY(m_fake.waitForRequests(workRoute, 1, AigcWait));
        // The work is asked for by the id of the record whose button was clicked, not by its place
        // in the list.
        QCOMPARE(m_fake.requestsTo(workRoute).first().queryValue(QStringLiteral("gcid")), QStringLiteral("v1"));
        E2E::shot(QStringLiteral("07-work-page"));
        QVERIFY(E2E::real::click(QStringLiteral("productBack")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("productDetailsPage")));
    }

    // A picture too wide for a video: No sends nothing, Yes sends it cropped.
    void aPictureTooWideIsCroppedOnlyOnYes()
    {
        QVERIFY(E2E::waitForItem(QStringLiteral("aigcImageToVideoPage")));
        const QString wide = m_dir.filePath(QStringLiteral("wide.png"));
        // Eight times as wide as high, far beyond the five to two that the cropped picture is held
        // to below.
        QImage widePicture(3200, 400, QImage::Format_RGB32);
        widePicture.fill(Qt::darkCyan);
        QVERIFY(widePicture.save(wide));
        FileDialogs::setAnswerer([&](const FileDialogs::Request &request) {
            return FileDialogs::Answer{{wide}, request.filters};
        });
        QVERIFY(E2E::real::click(QStringLiteral("aigcVideoChoosePicture")));
        // The page's own property shows that the choice has arrived. Only then is the answerer,
        // which refers to a local path, taken out.
        QTRY_COMPARE(E2E::item(QStringLiteral("aigcImageToVideoPage"))->property("picture").toString(), wide);
        FileDialogs::setAnswerer({});
        QVERIFY(E2E::real::click(QStringLiteral("aigcVideoStyle_ink")));
        // Starting becomes possible once both a picture and a style are chosen.
        QTRY_VERIFY(enabled(QStringLiteral("aigcVideoStart")));
        const QString generate = QStringLiteral("/api/v1/aigc/motioncomics/generate");
        m_fake.setReply(generate, FakeReply::envelope(0, QJsonObject()));
        // The requests so far are the base for both answers: No must leave this number alone and
        // Yes must raise it by one.
        const int sent = m_fake.requestsTo(generate).size();
        {
            // The block ends this answerer before the next one is made, so a single answerer is at
            // work for each question.
            BoxAnswerer no("secondaryButton", QStringLiteral("08-too-wide-no"));
            QVERIFY(E2E::real::click(QStringLiteral("aigcVideoStart")));
            QTRY_COMPARE(no.shown, 1);
            QVERIFY2(no.text.contains(QStringLiteral("too wide")), qPrintable(no.text));
        }
        QCOMPARE(m_fake.requestsTo(generate).size(), sent);
        {
            BoxAnswerer yes("primaryButton", QStringLiteral("09-too-wide-yes"));
            QVERIFY(E2E::real::click(QStringLiteral("aigcVideoStart")));
            QTRY_COMPARE(yes.shown, 1);
        }
        QVERIFY(m_fake.waitForRequests(generate, sent + 1, AigcWait));
        // The picture is the last part of the multipart body, so it is read from there and decoded
        // to measure what was really sent.
        const QList<FakePart> parts = FakeCloudService::splitMultipart(m_fake.requestsTo(generate).last());
        QVERIFY(!parts.isEmpty());
        const QImage cropped = QImage::fromData(parts.last().body);
        // For a height of 400 the width may be at most 400 * 5 / 2 = 1000. A body that is not a
        // picture fails here too.
        QVERIFY2(!cropped.isNull() && cropped.width() <= cropped.height() * 5 / 2,
                 qPrintable(QStringLiteral("%1x%2").arg(cropped.width()).arg(cropped.height())));
        QVERIFY(E2E::click(QStringLiteral("aigcVideoClose")));
    }
};

int main(int argc, char **argv)
{
    return E2E::run(argc, argv, [] { return new TestAigc; });
}

#include "tst_aigc_e2e.moc"
