// The community pages and the operation guide in the running application, signed in
// against the fake service on the shipped address: the guide at the first new canvas of a
// fresh data folder, and again from the file menu; then the personal page from the
// account menu with the user's works, a work's details page with its picture and counters,
// a like, a comment, a comment with a picture, a report.
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CVDAppSetting.h"
#include "CVDMainWindow.h"
#include "FakeCloudService.h"
#include "FileDialogs.h"
#include "IFramework.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Upper limit in milliseconds. The waits end as soon as their condition holds, so a large value
// costs time only when something fails.
constexpr int CommunityWait = 20000;
// These paths have to match what the application requests, since the tests look up the recorded
// requests by them. With a differing path the wait for a request runs out.
const QString LoveRoute = QStringLiteral("/api/v4/space/community/love");
const QString SaveRoute = QStringLiteral("/api/v4/space/discuss/save");
const QString ReportRoute = QStringLiteral("/api/v2/tool/ai/report/save");
const QString UploadTokenRoute = QStringLiteral("/api/v4/album/photo/getuptoken");
const QString CheckRoute = QStringLiteral("/api/v4/album/photo/checkfileurl");

// Empty until prepare() creates it. It lives at file scope because prepare() sets it up before the
// application exists and the test slots later read the recorded requests from it.
std::unique_ptr<FakeCloudService> communityFake;

// Encodes a plain picture as PNG in memory, so the fake needs no image files on disk.
QByteArray picture(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    // The constructor leaves the pixels undefined, so the fill is what gives the picture its
    // content.
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds a comment without a picture: surl is empty, and the responder for SaveRoute puts an
// address there when the posted comment has one. The id matters to the tests, which look for the
// row named discussRow_ plus that id.
QJsonObject comment(const QString &id, const QString &content)
{
    return {{"gcid", "w1"}, {"id", id}, {"uid", 5}, {"nickname", "Reader"}, {"headimgurl", "%BASE%/people/reader.png"},
            {"createtime", "2026-12-01 10:00"}, {"content", content}, {"surl", ""}, {"lovenum", 0},
            {"replynum", 0}, {"islove", 0}};
}

// The work the fake serves, its comments and the answers to what the pages send.
void serveWork(FakeCloudService &fake)
{
    // The served pictures differ in colour, so a screenshot shows which of them a page has loaded.
    fake.setReply("/works/w1.png", FakeReply::bytes(picture(QSize(640, 480), QColor(0x2e, 0x7d, 0x32)), "image/png"));
    fake.setReply("/works/w1-source.png", FakeReply::bytes(picture(QSize(320, 240), QColor(0xf5, 0xa6, 0x23)), "image/png"));
    fake.setReply("/people/author.png", FakeReply::bytes(picture(QSize(64, 64), QColor(0x60, 0x5c, 0xa8)), "image/png"));
    fake.setReply("/people/reader.png", FakeReply::bytes(picture(QSize(64, 64), QColor(0x1e, 0x88, 0xe5)), "image/png"));
    // The tests below check these numbers: 5 likes, 2 collections and 1 comment appear on the
    // details page. islove is 0, so the first click on the like button adds one and gives 6.
    // discussnum agrees with the single comment c1 in the list that follows.
    fake.setReply("/api/v4/community/gc/getbygcid",
                  FakeReply::envelope(0, QJsonObject{{"surl", "%BASE%/works/w1.png"},
                                                     {"ourl", "%BASE%/works/w1-source.png"},
                                                     {"title", "Harbour at dusk"},
                                                     {"description", "Painted from a quick sketch of the old pier."},
                                                     {"nickname", "Author"},
                                                     {"headimgurl", "%BASE%/people/author.png"},
                                                     {"uid", 999},
                                                     {"lovenum", 5},
                                                     {"collectnum", 2},
                                                     {"discussnum", 1},
                                                     {"islove", 0},
                                                     {"iscollect", 0},
                                                     {"isuserfollow", 0}}));
    fake.setReply("/api/v4/space/discuss/list",
                  FakeReply::envelope(0, QJsonObject{{"list", QJsonArray{comment("c1", "What a sky!")}},
                                                     {"currPage", 1},
                                                     {"totalPage", 1}}));
    // A posted comment comes back as the service stores it.
    fake.setResponder(SaveRoute, [](const FakeRequest &request) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        const QString url = body.value("url").toString();
        // The id tells the two kinds of comment apart: a text comment comes back as c9 and one
        // with a picture address as c10. The posting tests wait for exactly these rows.
        QJsonObject stored = comment(url.isEmpty() ? "c9" : "c10", body.value("content").toString());
        // Replaces the empty surl that comment() has put in, so the row gets the picture address
        // the application sent.
        stored.insert("surl", url);
        return FakeReply::envelope(0, stored);
    });
    // The picture of a comment lands where the storage upload token says.
    fake.setReply("/pub/fake-key.jpg", FakeReply::bytes(picture(QSize(200, 150), QColor(0xc6, 0x28, 0x28)), "image/jpeg"));
    // The user's own works, the first of them published as w1.
    fake.setReply("/api/v4/tool/aigc/sd/getusergclist",
                  FakeReply::envelope(0, QJsonObject{{"list", QJsonArray{QJsonObject{{"id", "w1"},
                                                                                      {"handletype", 5},
                                                                                      {"surl", "%BASE%/works/w1.png"},
                                                                                      {"status", 2}}}},
                                                     {"currPage", 1},
                                                     {"totalPage", 1}}));
}

QString dataFolder()
{
    // The generic data location does not depend on the application's name, so the path can be
    // worked out in prepare() before the real application object exists. The trailing slash lets
    // callers append a file name directly.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/inkvane/");
}

// Before the application starts: the service it signs in against, and a data folder on
// which the guide was never shown.
QStringList prepare()
{
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so they
    // are declared outside its block. The name is a char array because argv needs writable
    // strings.
    int argc = 1;
    char name[] = "community_e2e";
    char *argv[] = {name, nullptr};
    communityFake = std::make_unique<FakeCloudService>();
    {
        // Starting the service needs an application object, and a process can have just one at a
        // time. The block destroys this one before the real application is created, while the fake
        // lives on in communityFake.
        QCoreApplication starter(argc, argv);
        // A port already in use is only logged here, since no test is running yet. initTestCase()
        // then compares the port and fails the run.
        if (!communityFake->start(CloudPort))
            qCritical("the shipped cloud address 127.0.0.1:%d is taken", CloudPort);
    }
    serveWork(*communityFake);
    // The guide appears by itself only while this record is absent, so it is removed for
    // guideAtTheFirstCanvas(). If there is no such file, the call just returns false.
    QFile::remove(dataFolder() + QStringLiteral("guide_record"));
    return {};
}

// A missing item gives a null rectangle, so a retried check can keep polling until the item turns
// up without touching a null pointer.
QRect rectOf(const QString &objectName)
{
    QQuickItem *found = E2E::item(objectName);
    return found ? E2E::windowRect(found) : QRect();
}

} // namespace

// The slots form one session and depend on their order. The guide tests need the first new canvas,
// personalPageFromTheAccountMenu() leaves the page open for detailsPageShowsTheWork(), and the
// like, comment and report tests work on the details page opened there. The last slot closes both
// pages again.
class TestCommunityE2E : public QObject
{
    Q_OBJECT

    // A person's input returns once the window has taken it rather than after fixed pauses.
    std::unique_ptr<E2E::real::AwaitDelivery> m_brisk;

private slots:
    // Qt Test calls this after the last test, wherever it is declared, so the delivery mode ends
    // with the run and not with the destruction of the test object.
    void cleanupTestCase() { m_brisk.reset(); }

    void initTestCase()
    {
        m_brisk = std::make_unique<E2E::real::AwaitDelivery>();
        // This is where a service that could not start in prepare() makes the run fail. The
        // pointer is tested first, so port() is not called on an empty one.
        QVERIFY2(communityFake && communityFake->port() == CloudPort, "the fake service did not start");
        // The account menu and the community pages need a signed-in user, so no test begins before
        // the sign-in has gone through.
        QTRY_VERIFY_WITH_TIMEOUT(CVDAppSetting::GetInstance()->getUserLogon(), CommunityWait);
    }

    // Runs after each test function, so a QML warning is reported with the test during which it
    // appeared.
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void guideAtTheFirstCanvas()
    {
        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas"), CommunityWait));
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY_WITH_TIMEOUT(E2E::window()->framework()->getCurrentDocument(), CommunityWait);
        QVERIFY(E2E::waitForItem(QStringLiteral("operGuidePanel"), CommunityWait));
        QVERIFY(E2E::waitForItem(QStringLiteral("operGuideNext"), CommunityWait));
        // The start panel points at no tool, so the highlight must exist but stay hidden. The
        // panel is awaited first because item() is used here without a null check.
        QVERIFY(!E2E::item(QStringLiteral("operGuideHighlight"))->isVisible());
        // The button counts the step shown of all steps; the start panel is none of them.
        QCOMPARE(E2E::itemText(QStringLiteral("operGuideNext")), QStringLiteral("Next (0/2)"));
        E2E::shot(QStringLiteral("04-guide-start"));

        QVERIFY(E2E::real::click(QStringLiteral("operGuideNext")));
        QQuickItem *highlight = E2E::item(QStringLiteral("operGuideHighlight"));
        QTRY_VERIFY(highlight->isVisible());
        const QRect brush = rectOf(QStringLiteral("toolBrush"));
        // The highlight may still be on its way, so both rectangles' centres are compared on
        // repeated tries. The horizontal and vertical offsets together may be 2 pixels: (1, 1)
        // passes, (2, 1) does not.
        QTRY_VERIFY((rectOf(QStringLiteral("operGuideHighlight")).center() - brush.center()).manhattanLength() <= 2);
        const QRect panel = rectOf(QStringLiteral("operGuidePanel"));
        QVERIFY2(panel.left() > brush.right(), "the panel stands right of the brush");
        // The height of the brush's centre must fall between the panel's top and bottom, so the
        // panel stands beside the tool and not diagonally from it.
        QVERIFY(panel.top() < brush.center().y() && panel.bottom() > brush.center().y());
        QTRY_COMPARE(E2E::itemText(QStringLiteral("operGuideNext")), QStringLiteral("Next (1/2)"));
        E2E::shot(QStringLiteral("05-guide-brush"));

        QVERIFY(E2E::real::click(QStringLiteral("operGuideNext")));
        QVERIFY(E2E::waitForItem(QStringLiteral("operGuideLearned"), CommunityWait));
        // The second step of two is the last: no further step is offered.
        QTRY_VERIFY(!E2E::item(QStringLiteral("operGuideNext"))->isVisible());
        const QRect material = rectOf(QStringLiteral("add_material_tool"));
        QTRY_VERIFY((rectOf(QStringLiteral("operGuideHighlight")).center() - material.center()).manhattanLength() <= 2);
        // For this tool the panel stands below, unlike the brush step, where it stands to the
        // right.
        QVERIFY(rectOf(QStringLiteral("operGuidePanel")).top() > material.bottom());
        E2E::shot(QStringLiteral("06-guide-material"));
        QVERIFY(E2E::real::click(QStringLiteral("operGuideLearned")));
        // The page must be gone as an item, not merely hidden; the next test relies on the same
        // lookup to tell that no guide is shown.
        QTRY_VERIFY_WITH_TIMEOUT(!E2E::item(QStringLiteral("operGuidePage")), CommunityWait);
    }

    void guideOnlyOnceThenFromTheMenu()
    {
        IFramework *framework = E2E::window()->framework();
        // Kept just for comparison: a current document that differs from this one shows that the
        // second new canvas has been created.
        IDocument *first = framework->getCurrentDocument();
        QVERIFY(E2E::real::click(QStringLiteral("headerHome")));
        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas"), CommunityWait));
        QVERIFY(E2E::real::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY_WITH_TIMEOUT(framework->getCurrentDocument() != first, CommunityWait);
        // A guide that opens late would escape an immediate check, and polling for its absence
        // would succeed at once, so half a second passes before the look.
        QTest::qWait(500);
        QVERIFY(!E2E::item(QStringLiteral("operGuidePage")));

        QVERIFY(E2E::waitForItem(QStringLiteral("headerOperGuide"), CommunityWait));
        QVERIFY(E2E::real::click(QStringLiteral("headerOperGuide")));
        QVERIFY(E2E::waitForItem(QStringLiteral("operGuidePanel"), CommunityWait));
        E2E::shot(QStringLiteral("07-guide-from-menu"));
        E2E::real::key(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!E2E::item(QStringLiteral("operGuidePage")), CommunityWait);
    }

    // Escape leaves "My page" right after it opens from the account menu.
    void escapeLeavesMyPageAsItShows()
    {
        QVERIFY(E2E::waitForItem(QStringLiteral("headerAccount"), CommunityWait));
        QVERIFY(E2E::chooseMenuEntry(QStringLiteral("headerAccount"), QStringLiteral("My page")));
        QVERIFY(E2E::waitForItem(QStringLiteral("personalHomePage"), CommunityWait));
        E2E::shot(QStringLiteral("02a-my-page"));
        // Nothing in the page is clicked beforehand, so the key works only if the page receives
        // keyboard input as soon as it opens.
        E2E::real::key(Qt::Key_Escape);
        QTRY_VERIFY(!E2E::item(QStringLiteral("personalHomePage")));
    }

    // "My page" covers the header: its own window buttons stand in for the header's and act.
    void myPageKeepsTheWindowButtons()
    {
        CVDMainWindow *window = E2E::window();
        QVERIFY(E2E::waitForItem(QStringLiteral("headerAccount"), CommunityWait));
        QVERIFY(E2E::chooseMenuEntry(QStringLiteral("headerAccount"), QStringLiteral("My page")));
        QVERIFY(E2E::waitForItem(QStringLiteral("personalHomePage"), CommunityWait));
        for (const char *name : {"personalWindowMinimize", "personalWindowMaximize", "personalWindowClose"}) {
            QQuickItem *button = E2E::waitForSteadyItem(QLatin1String(name));
            QVERIFY2(button, name);
            // The whole button must lie inside the window. Both rectangles are in window
            // coordinates, which is why the window's own starts at (0, 0).
            QVERIFY2(QRect(QPoint(0, 0), window->size()).contains(E2E::windowRect(button)), name);
        }
        E2E::shot(QStringLiteral("02b-my-page-window-buttons"));
        // The window may start in either state, so the test checks for a change from this value
        // and then for a return to it.
        const bool maximised = window->isBeMaximized();
        QVERIFY(E2E::real::click(QStringLiteral("personalWindowMaximize")));
        QTRY_COMPARE(window->isBeMaximized(), !maximised);
        // Changing the window's size moves the button, so it has to come to rest before the second
        // click is aimed at it.
        QVERIFY(E2E::waitForSteadyItem(QStringLiteral("personalWindowMaximize")));
        QVERIFY(E2E::real::click(QStringLiteral("personalWindowMaximize")));
        QTRY_COMPARE(window->isBeMaximized(), maximised);
        E2E::real::key(Qt::Key_Escape);
        QTRY_VERIFY(!E2E::item(QStringLiteral("personalHomePage")));
    }

    void personalPageFromTheAccountMenu()
    {
        QVERIFY(E2E::waitForItem(QStringLiteral("headerAccount"), CommunityWait));
        QVERIFY(E2E::chooseMenuEntry(QStringLiteral("headerAccount"), QStringLiteral("My page")));
        QVERIFY(E2E::waitForItem(QStringLiteral("personalHomePage"), CommunityWait));
        QTRY_COMPARE(E2E::itemText(QStringLiteral("personalName")), CVDAppSetting::GetInstance()->getUserName());
        // The signed-in user is looking at their own page, so no follow button may be offered.
        QVERIFY(!E2E::item(QStringLiteral("personalFollow"))->isVisible());
        QQuickItem *work = E2E::waitForItem(QStringLiteral("personalWork_0"), CommunityWait);
        QVERIFY(work);
        QVERIFY(!E2E::item(QStringLiteral("personalWorksEmpty"))->isVisible());
        QQuickItem *cover = work->findChild<QQuickItem *>(QStringLiteral("personalWorkCover"));
        QVERIFY(cover);
        // Status 1 is Ready for a Qt Quick Image, so this waits until the cover has been loaded
        // and not just until its item exists.
        QTRY_COMPARE_WITH_TIMEOUT(cover->property("status").toInt(), 1, CommunityWait);
        E2E::shot(QStringLiteral("00-personal-page"));
    }

    void detailsPageShowsTheWork()
    {
        // A published work opens its page.
        QVERIFY(E2E::real::click(QStringLiteral("personalWork_0")));
        QTRY_COMPARE_WITH_TIMEOUT(E2E::itemText(QStringLiteral("productTitle")), QStringLiteral("Harbour at dusk"), CommunityWait);
        QTRY_COMPARE_WITH_TIMEOUT(E2E::item(QStringLiteral("productPicture"))->property("status").toInt(), 1, CommunityWait);
        // The counters come in the same reply as the title awaited above, so they are compared
        // once, without retrying.
        QCOMPARE(E2E::itemText(QStringLiteral("productLike")), QStringLiteral("5"));
        QCOMPARE(E2E::itemText(QStringLiteral("productCollect")), QStringLiteral("2"));
        QCOMPARE(E2E::itemText(QStringLiteral("productComments")), QStringLiteral("1"));
        QCOMPARE(E2E::itemText(QStringLiteral("productAuthorName")), QStringLiteral("Author"));
        QVERIFY(E2E::waitForItem(QStringLiteral("discussRow_c1"), CommunityWait));
        E2E::shot(QStringLiteral("01-details-page"));
    }

    void likeRaisesTheCount()
    {
        QVERIFY(E2E::real::click(QStringLiteral("productLike")));
        QVERIFY(communityFake->waitForRequests(LoveRoute, 1, CommunityWait));
        // The request is read from the fake's record, which shows that the like named the right
        // work and did not merely change the number on the screen.
        QCOMPARE(QJsonDocument::fromJson(communityFake->requestsTo(LoveRoute).first().body).object().value("gcid").toString(),
                 QStringLiteral("w1"));
        // The served count was 5, and the like adds one to it.
        QTRY_COMPARE(E2E::itemText(QStringLiteral("productLike")), QStringLiteral("6"));
    }

    void postedCommentHeadsTheList()
    {
        QVERIFY(E2E::real::click(QStringLiteral("discussInput")));
        // Typed keys go to whichever item has the focus, so typing waits until the field has it.
        QTRY_VERIFY(E2E::item(QStringLiteral("discussInput"))->hasActiveFocus());
        E2E::real::type(QStringLiteral("Lovely colours"));
        // The complete text must have arrived before the post button is clicked, otherwise a
        // shorter comment could be sent.
        QTRY_COMPARE(E2E::itemText(QStringLiteral("discussInput")), QStringLiteral("Lovely colours"));
        QVERIFY(E2E::real::click(QStringLiteral("discussPost")));
        QVERIFY(communityFake->waitForRequests(SaveRoute, 1, CommunityWait));
        const QJsonObject body = QJsonDocument::fromJson(communityFake->requestsTo(SaveRoute).first().body).object();
        QCOMPARE(body.value("content").toString(), QStringLiteral("Lovely colours"));
        QCOMPARE(body.value("parentid").toString(), QStringLiteral("0"));
        // c9 is the id the responder gives to a comment without a picture, so this row comes from
        // the service's answer.
        QVERIFY(E2E::waitForItem(QStringLiteral("discussRow_c9"), CommunityWait));
        // A smaller top means higher on the page: the new comment must stand above c1.
        QTRY_VERIFY(rectOf(QStringLiteral("discussRow_c9")).top() < rectOf(QStringLiteral("discussRow_c1")).top());
        QTRY_COMPARE(E2E::itemText(QStringLiteral("productComments")), QStringLiteral("2"));
        QCOMPARE(E2E::itemText(QStringLiteral("discussInput")), QString());
        E2E::shot(QStringLiteral("02-comment-posted"));
    }

    // The picture is picked from the disk, goes to cloud storage, its address is checked,
    // and the comment comes back to the list with it.
    void pictureCommentGoesThroughStorage()
    {
        // The folder and the picture in it are deleted when this function returns, so it stays in
        // scope until the upload has been made.
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("boat.jpg"));
        QImage boat(QSize(120, 90), QImage::Format_RGB32);
        boat.fill(QColor(0x15, 0x65, 0xc0));
        QVERIFY(boat.save(file, "JPG"));
        QVERIFY(E2E::real::click(QStringLiteral("discussPicture")));
        QVERIFY(E2E::waitForItem(QStringLiteral("discussTextInputText"), CommunityWait));
        QVERIFY(E2E::real::click(QStringLiteral("discussTextInputText")));
        QTRY_VERIFY(E2E::item(QStringLiteral("discussTextInputText"))->hasActiveFocus());
        E2E::real::type(QStringLiteral("My own harbour"));
        QTRY_COMPARE(E2E::itemText(QStringLiteral("discussTextInputText")), QStringLiteral("My own harbour"));
        // The answerer takes the place of the file dialog and returns the picture's path. It holds
        // a reference to the local variable file, so it is taken out again below, once the picture
        // has loaded.
        FileDialogs::setAnswerer([&](const FileDialogs::Request &) { return FileDialogs::Answer{{file}, QString()}; });
        QVERIFY(E2E::real::click(QStringLiteral("discussTextInputPick")));
        QTRY_COMPARE_WITH_TIMEOUT(E2E::item(QStringLiteral("discussTextInputPicture"))->property("status").toInt(), 1, CommunityWait);
        FileDialogs::setAnswerer({});
        E2E::shot(QStringLiteral("02b-picture-comment"));

        QVERIFY(E2E::real::click(QStringLiteral("discussTextInputPost")));
        QVERIFY(communityFake->waitForRequests(UploadTokenRoute, 1, CommunityWait));
        QVERIFY(communityFake->waitForRequests(QStringLiteral("/storage/upload"), 1, CommunityWait));
        QVERIFY(communityFake->waitForRequests(CheckRoute, 1, CommunityWait));
        // The fake counts requests over the whole run. The text comment was the first save, so
        // this one is the second, and its body is read with last() where the earlier test used
        // first().
        QVERIFY(communityFake->waitForRequests(SaveRoute, 2, CommunityWait));
        const QString stored = communityFake->baseUrl() + QStringLiteral("/pub/fake-key.jpg");
        // The address sent to be checked must be the one under which the fake serves the stored
        // picture, and the comment itself must carry the same address.
        QCOMPARE(QJsonDocument::fromJson(communityFake->requestsTo(CheckRoute).first().body).object().value("url").toString(),
                 stored);
        const QJsonObject body = QJsonDocument::fromJson(communityFake->requestsTo(SaveRoute).last().body).object();
        QCOMPARE(body.value("content").toString(), QStringLiteral("My own harbour"));
        QCOMPARE(body.value("url").toString(), stored);
        QCOMPARE(body.value("parentid").toString(), QStringLiteral("0"));
        QTRY_VERIFY_WITH_TIMEOUT(!E2E::item(QStringLiteral("discussTextInput")), CommunityWait);
        QVERIFY(E2E::waitForItem(QStringLiteral("discussRow_c10"), CommunityWait));
        // Newest first: c10 stands above c9, which the earlier test found above c1. The counter
        // goes from 2 to 3 accordingly.
        QTRY_VERIFY(rectOf(QStringLiteral("discussRow_c10")).top() < rectOf(QStringLiteral("discussRow_c9")).top());
        QTRY_COMPARE(E2E::itemText(QStringLiteral("productComments")), QStringLiteral("3"));
        E2E::shot(QStringLiteral("02c-picture-comment-posted"));
    }

    void reportSendsTheReasons()
    {
        QVERIFY(E2E::real::click(QStringLiteral("productReport")));
        QVERIFY(E2E::waitForItem(QStringLiteral("reportSend"), CommunityWait));
        QVERIFY(E2E::real::click(QStringLiteral("reportReason0")));
        QVERIFY(E2E::real::click(QStringLiteral("reportReason3")));
        QVERIFY(E2E::real::click(QStringLiteral("reportDescription")));
        // Keys typed before the field has taken the focus go elsewhere.
        QTRY_VERIFY(E2E::item(QStringLiteral("reportDescription"))->hasActiveFocus());
        E2E::real::type(QStringLiteral("Copied from my album"));
        QTRY_COMPARE(E2E::itemText(QStringLiteral("reportDescription")), QStringLiteral("Copied from my album"));
        QVERIFY(E2E::real::click(QStringLiteral("reportSend")));
        QVERIFY(communityFake->waitForRequests(ReportRoute, 1, CommunityWait));
        const QJsonObject body = QJsonDocument::fromJson(communityFake->requestsTo(ReportRoute).first().body).object();
        // The two chosen reasons, numbers 0 and 3, travel as one string, joined by a comma without
        // a space and in the order of the list.
        QCOMPARE(body.value("reasons").toString(), QStringLiteral("Pornographic or vulgar,Infringes copyright"));
        QCOMPARE(body.value("description").toString(), QStringLiteral("Copied from my album"));
        QCOMPARE(body.value("gcid").toString(), QStringLiteral("w1"));
        QTRY_COMPARE(E2E::itemText(QStringLiteral("reportNotice")), QStringLiteral("Thank you, your report was sent."));
        E2E::shot(QStringLiteral("03-report-sent"));
        // Nothing is clicked after the notice appears, so the report panel has to close by itself
        // within the wait.
        QTRY_VERIFY_WITH_TIMEOUT(!E2E::item(QStringLiteral("reportSend")), CommunityWait);
        // The pages close in the reverse order of opening: Back returns from the work's details to
        // "My page", which the Escape below then leaves.
        QVERIFY(E2E::real::click(QStringLiteral("productBack")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("productDetailsPage")));
        // Escape leaves "My page" as its Back does.
        E2E::real::key(Qt::Key_Escape);
        QTRY_VERIFY(!E2E::item(QStringLiteral("personalHomePage")));
    }
};

// prepare is handed over by name with the test class, because it has to run before the application
// starts and so cannot be one of the test's own slots.
INKVANE_E2E_CLASS(community_e2e, TestCommunityE2E, prepare)
#include "tst_community_e2e.moc"
