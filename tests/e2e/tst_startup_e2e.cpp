// Start-up against the fake service on the shipped address: the server parameters are
// asked for, the saved token logs the user in, and the settings page's update check
// downloads the offered installer without running it. A second run without a saved login
// logs in on the login page, reads the account's messages and logs out.
#include "BoxAnswerer.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CIMClient.h"
#include "CMainController.h"
#include "CMainControllerConfig.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CFileCipher.h"
#include "EncryptedFileStore.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "BoxCloser.h"
#include "CVDRootObject.h"
#include "FakeCloudMaterials.h"
#include "FakeCloudService.h"
#include "FakePhone.h"
#include "FakeRelayServer.h"
#include "FileDialogs.h"
#include "CObjectListModel.h"
#include "PlatformSysInfo.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "upgradeBusinessImp.h"
#include "EngineCodes.h"
#include "native/CRecoveryManager.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QImage>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace {

// The fake relay listens on this port and the FakePhone senders register on it, so both sides
// share the one constant. main ends with code 1 when the port is taken, since the application
// would then talk to something else.
constexpr quint16 RelayPort = 8612;
// An upper limit in milliseconds, not a pause: the waits poll and go on as soon as their condition
// holds. A helper with two waits in a row, such as loggedInOnRelay, can take up to 40 seconds
// before it gives up.
constexpr int StartupWait = 20000;
const QString SavedToken = QStringLiteral("E2E-SAVED-TOKEN-x81");
const QString ParamRoute = QStringLiteral("/api/v1/common/queryparambyname");

// Started before the application, so that its first requests find it.
FakeCloudService *theFake = nullptr;
// Both pointers refer to locals of main and are set just before the ordinary and account runs
// start. The recovery and cache sessions leave them null, so helpers that read them, such as
// askedParameters and refusedOnRelay, must stay out of TestRecovery and TestMaterialCache.
FakeRelayServer *theRelay = nullptr;

// The account run starts without a saved login and runs only the account* functions;
// the other run skips them.
const bool AccountSession = qgetenv("INKVANE_STARTUP_SESSION") == "account";
// Read once when the program loads, like AccountSession. The program that drives the recovery
// phases and the starts it makes both take this branch in main; the phase variable tells them
// apart.
const bool RecoverySession = qgetenv("INKVANE_STARTUP_SESSION") == "recovery";
// What the login request must carry as its password when "xyz" is typed on the login page. The
// same value is searched for in the log, where it must not turn up.
const QString XyzDigest = QStringLiteral("d16fb36f0911f878998c136191af705e");

QString nextBuild()
{
    QStringList parts = PlatformSysInfo::appFileVersion().split('.');
    parts[3] = QString::number(parts[3].toLongLong() + 1);
    return parts.join('.');
}

// Writes each parameter request as name/systype, for example "airttimer/3". Repeated requests stay
// in the list as repeated entries, so callers look for an entry with contains instead of comparing
// the whole list.
QStringList askedParameters()
{
    QStringList asked;
    for (const FakeRequest &request : theFake->requestsTo(ParamRoute))
        asked << request.queryValue("name") + "/" + request.queryValue("systype");
    asked.sort();
    return asked;
}

// ---- Material lists: the fake's catalogue with a sticker class and one preview picture.
constexpr int StickerClass = 11;
// The class number becomes part of the item ids: "m12-8-0" is row 0 of category 8 in class 12.
// Changing one of these three numbers also changes the ids that the tests expect and the prefix
// check in the download responder.
constexpr int TemplateClass = 12;
constexpr int AiImageClass = 13;
// The list rows point at the preview route and the download reply at the file route. Keeping them
// apart lets a test tell that an item's file was fetched, and not just its preview.
const QString PreviewRoute = QStringLiteral("/preview/sticker.png");
const QString MaterialFileRoute = QStringLiteral("/files/material.png");
// The fake refuses the download of this item.
const QString RefusedItem = QStringLiteral("m11-8-1");

// Encodes a picture of one colour in memory. The length of the returned bytes also serves as the
// size announced in an offer, so the same bytes have to be both served and offered.
QByteArray pngOf(const QSize &size, const QColor &colour)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

// A body that is not a JSON object gives an empty object. The lookups in the responders then read
// as 0 or an empty string, so a malformed request is answered like one that names no class,
// category or search.
QJsonObject bodyOf(const FakeRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// The saved token's login and the relay's registration that follows it.
bool loggedInOnRelay()
{
    CVDAppInstance *instance = CVDAppInstance::GetInstance();
    CMainController *app = instance->getMainController();
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    // The setting turns true when the token's login has been answered. Only then is there a token
    // and an account worth registering, so a timeout here ends the helper without trying the
    // relay.
    if (!QTest::qWaitFor([setting] { return setting->getUserLogon(); }, StartupWait))
        return false;
    // The setting can already say logged on while the controller does not. In that case the
    // account is asked for again with the kept token, because the relay's registration follows
    // that answer.
    if (!app->isLoggedIn())
        app->getUserInfo(setting->getUserToken());
    // The result is the relay's registration and not just the service's login: an offer sent
    // before it would have nobody to reach. Tests that send offers therefore check this helper
    // first.
    return QTest::qWaitFor([instance] { return instance->userIMLogined(); }, StartupWait);
}

// This computer refused the offer seqid through the relay.
bool refusedOnRelay(const QString &seqid)
{
    // The relay's list can hold refusals from other tests and other senders, so status 500 alone
    // proves nothing. The seqid ties the refusal to the one offer the caller sent.
    for (const FakeRelayFrame &frame : theRelay->frames())
        if (frame.seqid == seqid && frame.status == 500)
            return true;
    return false;
}

// Sets up the catalogue and then puts this program's own answers over three of its routes. It can
// be called again on a running fake: the texture test replaces one responder and calls this to
// bring the usual ones back.
void installMaterials(FakeCloudService &fake)
{
    // This comes first so that the responders below are the last ones set for their routes. The
    // other way round, the plain catalogue could take the place of the sticker, template and AI
    // picture classes.
    FakeCloudMaterials::install(fake);
    fake.setResponder("/api/v2/material/getclasslist", [](const FakeRequest &request) {
        const QString type = bodyOf(request).value("materialtype").toString();
        QJsonArray classes = FakeCloudMaterials::classes(type);
        // The three extra classes go only into the list for materialtype "0". A request for
        // another type, such as the one for texts, gets the catalogue's own classes unchanged.
        if (type == "0") {
            classes.append(QJsonObject{{"cid", StickerClass}, {"cname", "Sticker"}, {"ename", "sticker"}, {"sort", 0}});
            classes.append(QJsonObject{
                {"cid", TemplateClass}, {"cname", "Template"}, {"ename", "online_template"}, {"sort", 3}});
            classes.append(QJsonObject{{"cid", AiImageClass}, {"cname", "AI pictures"}, {"ename", "aiimage"}, {"sort", 4}});
        }
        return FakeReply::envelope(0, classes);
    });
    fake.setResponder("/api/v2/material/getmateriallist", [](const FakeRequest &request) {
        const QJsonObject body = bodyOf(request);
        // Class, category, page, size and search key are handed on as asked, and a field the
        // request leaves out counts as 0 or empty. That is why a search without a category gives
        // ids such as "m11-0-0".
        QJsonObject page = FakeCloudMaterials::page(body.value("cid").toInt(), body.value("catagoryid").toInt(),
                                                    body.value("currentpage").toInt(), body.value("pagesize").toInt(),
                                                    body.value("searchkey").toString());
        // The JSON values are copies. A changed entry has to be put back into the list, and the
        // list back into the page below; without either step the reply would go out without the
        // added fields.
        QJsonArray list = page.value("list").toArray();
        for (int i = 0; i < list.size(); ++i) {
            QJsonObject entry = list.at(i).toObject();
            // Each row gets the same preview address on the fake. The sticker test then looks for
            // requests on PreviewRoute to see that the previews were really fetched.
            entry.insert("url", "%BASE%" + PreviewRoute);
            // This name ends up as the object_name of a placed object: clicking row 0 of the
            // stickers must give an object called "Item m11-8-0". The texture test leaves sname
            // out, and its object is named by the category instead.
            entry.insert("sname", "Item " + entry.value("id").toString());
            entry.insert("ofile", entry.value("id").toString() + ".png");
            // Every other AI picture can have words written for it.
            if (body.value("cid").toInt() == AiImageClass)
                entry.insert("aiTextSupport", i % 2 == 0 ? 1 : 0);
            list.replace(i, entry);
        }
        page.insert("list", list);
        return FakeReply::envelope(0, page);
    });
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(QColor(230, 120, 40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    fake.setReply(PreviewRoute, FakeReply::bytes(png, "image/png"));
    // The file is 160 by 120 and green while the preview is 64 by 64 and orange, so in a
    // screenshot a placed file cannot be mistaken for its preview.
    fake.setReply(MaterialFileRoute, FakeReply::bytes(pngOf(QSize(160, 120), QColor(40, 160, 90)), "image/png"));
    fake.setResponder("/api/v2/material/download", [](const FakeRequest &request) {
        const QString id = bodyOf(request).value("id").toString();
        // Result code 1 with an empty object is the refusal. The item is row 1 of the sticker
        // grid, and refusedItemShowsTheRetryMark clicks exactly that row.
        if (id == RefusedItem)
            return FakeReply::envelope(1, QJsonObject());
        // For class 12 the prefix is "m12-". The dash belongs to it: without it an id of class 120
        // would also count as a template.
        const bool isTemplate = id.startsWith(QStringLiteral("m%1-").arg(TemplateClass));
        // Sticker and AI picture downloads both answer with classtype "sticker", while template
        // ids answer "online_template". The address is the same for both kinds, so the tests'
        // different outcomes, an added object or a new document, do not come from the file.
        return FakeReply::envelope(0, QJsonObject{{"id", id},
                                                  {"classtype", isTemplate ? "online_template" : "sticker"},
                                                  {"downloadcount", 5},
                                                  {"url", "%BASE%" + MaterialFileRoute}});
    });
}

// Replaces a dialog field's text the way a user does: click, select all, type.
void typeInto(const QString &objectName, const QString &text)
{
    // Key events go to the active window, so the window is raised and the change awaited before
    // the click. A failed check here returns from this helper alone; the calling test goes on with
    // the failure already recorded.
    E2E::window()->activateWindow();
    QTRY_VERIFY(E2E::window()->isActiveWindow());
    QVERIFY(E2E::click(objectName));
    E2E::key(Qt::Key_A, Qt::ControlModifier);
    // Qt's key codes for letters are those of the capitals, and for digits those of the
    // characters: '8' is Qt::Key_8. That covers ASCII letters and digits; the case of a letter is
    // lost and other characters are not handled.
    for (const QChar c : text)
        E2E::key(c.toUpper().unicode());
}

// Looks the cell up by name at each call, since a grid makes its cells anew when the list changes
// and a kept pointer could be stale. The result is null when the cell or the part is not there.
QQuickItem *cellPart(const QString &cell, const QString &part)
{
    QQuickItem *item = E2E::item(cell);
    return item ? item->findChild<QQuickItem *>(part) : nullptr;
}

// With no document or no page the list is empty instead of a failure. This lets a test poll while
// one document replaces another and compare counts without checks of its own. The objects still
// belong to their page.
QList<CVDRootObject *> pageObjects()
{
    IDocument *document = GetFramework()->getCurrentDocument();
    IVdPage *page = document ? document->getCurrentPage() : nullptr;
    return page ? page->getAllObjects() : QList<CVDRootObject *>();
}

// Finds a list model by the name the QML side uses for it. A name that is not set, or one that
// holds another type, gives null, so a renamed context property shows up at the caller.
CObjectListModel *contextModel(const char *name)
{
    return qobject_cast<CObjectListModel *>(
        E2E::window()->quickWidget()->rootContext()->contextProperty(QString::fromLatin1(name)).value<QObject *>());
}

// Counts list requests whose currentpage is start or more and whose search key is exactly the
// given one. With start 20 and no key, the first request at 0 and all search requests are passed
// over, which leaves the fetches made by scrolling.
int pageRequestsFrom(int start, const QString &searchKey = QString())
{
    int count = 0;
    for (const FakeRequest &request : theFake->requestsTo("/api/v2/material/getmateriallist")) {
        const QJsonObject body = bodyOf(request);
        if (body.value("currentpage").toInt() >= start && body.value("searchkey").toString() == searchKey)
            ++count;
    }
    return count;
}

} // namespace

// The functions run in the order they are declared, in one application, and hand its state on: an
// open canvas, the shown material panel, objects on the page. Several need what an earlier one
// left, such as the sticker that templateOpensAsADocument expects to see replaced. Move or insert
// a function with that in mind.
class TestStartUpServices : public QObject
{
    Q_OBJECT

private slots:
    // Compares "the name starts with account" with "this is the account run" and skips when they
    // differ. In the ordinary run accountLogOut gives true against false and is skipped. A new
    // function thus picks its run by its name alone.
    void init()
    {
        if (QString::fromLatin1(QTest::currentTestFunction()).startsWith(QLatin1String("account")) != AccountSession)
            QSKIP("belongs to the other run of this program");
    }

    // Runs after a test function, so a binding error or a missing property in QML fails the test
    // even when its own checks passed. The joined warnings become the failure text.
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // Without a login page the tool bars are built after the first frame while the home
    // page has the keyboard: they leave it there.
    void theBarsLeaveTheKeyboardWithTheHomePage()
    {
        CVDMainWindow *window = E2E::window();
        // The left tool bar stands for the late bars. Checking the focus before it exists would
        // pass without having tested anything, as no bar could have taken the keyboard yet.
        QTRY_VERIFY_WITH_TIMEOUT(window->checkQmlDialogExists(QStringLiteral("./pad/toolbar/VdMeLeftToolBarDialog.qml")),
                                 StartupWait);
        // Focus changes that building the bars has queued are delivered here. Without this the
        // check could read the focus a moment before a bar takes it.
        QCoreApplication::processEvents();
        const QWidget *focused = QApplication::focusWidget();
        QVERIFY2(focused == window->quickWidget(),
                 focused ? focused->metaObject()->className() : "nothing has the keyboard");
    }

    void savedTokenLogsIn()
    {
        // Windows of tests running beside this one may ask the shipped address too.
        const QStringList expected{"aifunctions/5", "airttimer/3", "messagetimer/5"};
        // The request list is read again at each poll, so the three queries may come in any order
        // and spread over time. It is enough that each is found once.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(expected.begin(), expected.end(),
                                             [](const QString &query) { return askedParameters().contains(query); }),
                                 StartupWait);
        QVERIFY(theFake->waitForRequests(QStringLiteral("/api/v1/pc/getUserInfo"), 1, StartupWait));
        // main wrote this token to the settings file before the application started. Finding it in
        // the first account request shows that the login came from the saved settings and not from
        // a typed password.
        QCOMPARE(theFake->requestsTo(QStringLiteral("/api/v1/pc/getUserInfo")).first().queryValue("token"), SavedToken);
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        QTRY_VERIFY_WITH_TIMEOUT(setting->getUserLogon(), StartupWait);
        QCOMPARE(setting->getUserName(), QStringLiteral("Fake User"));
        // The token is as good as a password, so a log line that quotes it fails the test. This
        // stands after the login so that the log already covers the requests that carried it.
        QVERIFY(!E2E::logText().contains(SavedToken));
    }

    void checkForUpdatesDownloadsTheInstaller()
    {
        // The reply must be in place before the check is clicked. Its version is one build above
        // the running one, and the last part of its address gives the name under which the
        // installer is looked for below.
        theFake->setReply(QStringLiteral("/upgradePackage/upgrade"),
                          FakeReply::envelope(0, QJsonObject{{"versionNum", nextBuild()},
                                                             {"versionMsg", "fixes"},
                                                             {"url", "%BASE%/upgrade/inkvane-setup.run"}}));
        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas")));
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        // The settings button sits in the header of the working view, so the canvas has to be on
        // the screen before a real click is aimed at it.
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView() && E2E::window()->getCurrentCanvasView()->isVisible());
        // The downloaded installer is offered once it is there; No keeps it where it is.
        BoxCloser closer;
        // The settings page is modal: a person's clicks.
        QVERIFY(E2E::real::click(QStringLiteral("headerSettings")));
        QVERIFY(E2E::waitForItem(QStringLiteral("setupCheckUpdates")));
        QVERIFY(E2E::real::click(QStringLiteral("setupCheckUpdates")));
        QTRY_VERIFY_WITH_TIMEOUT(
            E2E::item(QStringLiteral("setupUpdateStatus"))->property("text").toString().contains(nextBuild()), StartupWait);
        const QString installer = upgradeBusinessImp::upgradeFolder() + QStringLiteral("inkvane-setup.run");
        // A new QFileInfo at each poll reads the file's state afresh; a kept one could go on
        // reporting the size it saw first. A size above 0 also covers the file not being there
        // yet, which counts as 0.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(installer).size() > 0, StartupWait);
        E2E::shot(QStringLiteral("01-update-found"));
        // One box and no more: a second offer for the same installer would make the count 2. The
        // texts checked next are those the closer collected from that box.
        QTRY_COMPARE_WITH_TIMEOUT(closer.shown, 1, StartupWait);
        QVERIFY(closer.texts().contains(nextBuild()));
        QVERIFY(closer.texts().contains(QStringLiteral("version no")));
        // Downloaded, never started: it is not even executable.
        QVERIFY(!QFileInfo(installer).isExecutable());
        // Still answering: the page closes on a click.
        QVERIFY(E2E::real::click(QStringLiteral("setupClose")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("setupCheckUpdates")));
    }

    // ---- Phone transfer --------------------------------------------------------------------

    void phoneTransferBothWays()
    {
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        CMainController *app = instance->getMainController();
        QVERIFY(app);
        // The saved token's login, then the account request that follows a login.
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        QTRY_VERIFY_WITH_TIMEOUT(setting->getUserLogon(), StartupWait);
        if (!app->isLoggedIn())
            app->getUserInfo(setting->getUserToken());
        QTRY_VERIFY_WITH_TIMEOUT(instance->userIMLogined(), StartupWait);
        // Direct links of this run stay on loopback; none is taken before the phone dialog opens.
        app->setLocalAddress(QStringLiteral("127.0.0.1"), 0);
        // Port 0 means that no listener for direct links is open. This is the starting state that
        // the end of the test compares with, after the dialog is closed.
        QCOMPARE(app->directLinkPort(), quint16(0));
        const QString account = app->userName();

        // The phone, registered on the same relay.
        FakePhone phone(QStringLiteral("phonepeer"));
        QVERIFY(phone.registerOn(RelayPort));
        QTemporaryDir peerFolder;

        // An earlier test may have left the canvas open, and then the home page's button is not
        // there to click. Checking first lets this test run both alone and after the others.
        if (!E2E::window()->getCurrentCanvasView() || !E2E::window()->getCurrentCanvasView()->isVisible()) {
            QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas")));
            QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
            QTRY_VERIFY(E2E::window()->getCurrentCanvasView() && E2E::window()->getCurrentCanvasView()->isVisible());
        }
        instance->setAutoOpen(false);
        QVERIFY(E2E::real::click(QStringLiteral("headerPhone")));
        QVERIFY(E2E::waitForItem(QStringLiteral("phoneRelayState")));
        QTRY_VERIFY(app->directLinkPort() != 0);
        // The number is kept because the controller reports 0 once the dialog is closed. The last
        // step of the test needs the old port to show that nothing answers on it.
        const quint16 linkPort = app->directLinkPort();
        QTRY_VERIFY(E2E::item(QStringLiteral("phoneRelayState"))->property("text").toString().contains("Registered"));
        // The phone scans the code for its pairing key (a machine with no address but
        // loopback shows none). The code shows the address of the network choice; this
        // run's links stay on loopback.
        const QString code = E2E::item(QStringLiteral("qrcodePanel"))->property("codeText").toString();
        if (!instance->localIPList().isEmpty()) {
            QVERIFY(code.contains(QStringLiteral("&key=") + app->pairingKey()));
            QVERIFY(phone.scan(code));
        }
        // This comes after the scan so that the loopback address is the one that counts for the
        // link, together with the port read above and the pairing key. On a machine where no code
        // is shown this call is the only pairing.
        phone.pair(QStringLiteral("127.0.0.1"), linkPort, app->pairingKey());

        // The phone offers a picture: it is taken by the automatic receive mode.
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(30, 140, 220));
        const QString offered = peerFolder.filePath(QStringLiteral("beach.png"));
        QVERIFY(picture.save(offered));
        QFile offeredFile(offered);
        QVERIFY(offeredFile.open(QIODevice::ReadOnly));
        // The spy has to exist before the picture is sent. The signal may come while the sending
        // call is still waiting for its answer, and a spy made afterwards would miss it.
        QSignalSpy received(instance, &CVDAppInstance::downloadFinish);
        // Owns the link's socket until the end of the function, so the connection is not torn down
        // by sendOverLink returning while the application may still be finishing the transfer.
        std::unique_ptr<QTcpSocket> link;
        QCOMPARE(phone.sendOverLink(account, QStringLiteral("beach.png"), offeredFile.readAll(), &link), 200);
        QTRY_VERIFY_WITH_TIMEOUT(!received.isEmpty(), StartupWait);
        // Received files are stored in a folder named after the sender, below the download path.
        // The signal's third argument must name the same file.
        const QString arrived = instance->getDownloadPath() + QStringLiteral("phonepeer/beach.png");
        QCOMPARE(received.first().at(2).toString(), arrived);
        QVERIFY(E2E::waitForItem(QStringLiteral("phoneTransferFile0")));
        QCOMPARE(E2E::item(QStringLiteral("phoneTransferFile0"))->property("text").toString(),
                 QStringLiteral("beach.png"));
        QTRY_COMPARE(E2E::item(QStringLiteral("phoneTransferPercent0"))->property("text").toString(),
                     QStringLiteral("100%"));
        QCOMPARE(QImage(arrived), QImage(offered));
        E2E::shot(QStringLiteral("02-phone-received"));

        // "Send picture…" for the peer's account.
        QImage sent(40, 40, QImage::Format_RGB32);
        sent.fill(QColor(240, 180, 20));
        const QString chosen = peerFolder.filePath(QStringLiteral("sunset.png"));
        QVERIFY(sent.save(chosen));
        // The answer has to be ready before the click, as the file dialog is asked for during it.
        // It is taken away again after the transfer so that a later dialog does not get this
        // picture.
        FileDialogs::setAnswerer([chosen](const FileDialogs::Request &) { return FileDialogs::Answer{{chosen}, {}}; });
        E2E::item(QStringLiteral("phoneTarget"))->setProperty("editText", QStringLiteral("phonepeer"));
        QVERIFY(E2E::real::click(QStringLiteral("phoneSendPicture")));
        P2pMessage sentOffer;
        // Waits for the application to send the file over the link and fills in the offer that
        // came with it. The bytes are then compared with the file on disk, so this direction must
        // leave the file unchanged to the last byte.
        const QByteArray copy = phone.receiveOverLink(&sentOffer);
        FileDialogs::setAnswerer({});
        QCOMPARE(sentOffer.file, QStringLiteral("sunset.png"));
        QFile original(chosen);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(copy, original.readAll());
        QTRY_COMPARE(E2E::item(QStringLiteral("phoneTransferPercent0"))->property("text").toString(),
                     QStringLiteral("100%"));
        QTRY_VERIFY(E2E::item(QStringLiteral("phoneSendNotice"))->property("text").toString() != QString());
        E2E::shot(QStringLiteral("03-phone-sent"));
        QVERIFY(E2E::real::click(QStringLiteral("phoneTransferClose")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("phoneRelayState")));
        // Closed, the dialog leaves nothing listening.
        QTRY_COMPARE(app->directLinkPort(), quint16(0));
        // Connecting from outside tests the closed port itself instead of the controller's word
        // for it. A refused connection makes waitForConnected return false without waiting out the
        // time.
        QTcpSocket asking;
        asking.connectToHost(QHostAddress::LocalHost, linkPort);
        QVERIFY(!asking.waitForConnected(StartupWait));
    }

    // ---- Account: login page at start, header, messages, log out -------------------------

    // A picture through the relay from an account that never scanned the code is asked
    // about first, beside the work: No leaves nothing behind, Yes stores it.
    void unpairedSenderIsAsked()
    {
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        CMainController *app = instance->getMainController();
        QVERIFY(loggedInOnRelay());
        instance->setAutoOpen(false);
        FakePhone stranger(QStringLiteral("stranger"));
        QVERIFY(stranger.registerOn(RelayPort));
        const QString route = QStringLiteral("/files/stranger.png");
        const QByteArray png = pngOf(QSize(32, 24), QColor(200, 40, 160));
        // The offer carries an address on the fake instead of a direct link. The number of
        // requests on this route therefore shows exactly whether the application has begun to
        // fetch the picture.
        theFake->setReply(route, FakeReply::bytes(png, "image/png"));
        const QString arrived = instance->getDownloadPath() + QStringLiteral("stranger/stranger.png");
        // The same sender offers the same file twice: first it is refused, then accepted. The
        // second round also shows that a plain No is about one offer only, because the sender is
        // asked about again.
        for (const bool yes : {false, true}) {
            const P2pMessage offer = stranger.offer(app->userName(), QStringLiteral("stranger.png"), png.size(), false,
                                                    theFake->baseUrl() + route);
            stranger.relay().write(offer.toFrame().toUtf8());
            QVERIFY(E2E::waitForItem(QStringLiteral("offerQuestionNo")));
            QTRY_VERIFY(E2E::item(QStringLiteral("offerQuestionText"))->property("text").toString().contains(
                QStringLiteral("\"stranger.png\"")));
            // While the question is open nothing may have been fetched or stored. This holds in
            // both rounds, because the first one ends in a refusal and leaves the route unused.
            QVERIFY(theFake->requestsTo(route).isEmpty());
            QVERIFY(!QFileInfo::exists(arrived));
            if (yes)
                E2E::shot(QStringLiteral("04-unpaired-sender-asked"));
            QVERIFY(E2E::real::click(yes ? QStringLiteral("offerQuestionYes") : QStringLiteral("offerQuestionNo")));
            QTRY_VERIFY(!E2E::item(QStringLiteral("offerQuestion")));
            // The accepted round leaves here, before the checks for a refusal. What a Yes must
            // bring about is checked after the loop.
            if (yes)
                break;
            // A No is told to the sender through the relay as status 500. Waiting for it also
            // gives the application time to do something wrong, so the check for a missing file
            // that follows means more.
            QTRY_VERIFY_WITH_TIMEOUT(refusedOnRelay(offer.seqid), StartupWait);
            QVERIFY(!QFileInfo::exists(arrived));
        }
        // The size must reach that of the whole picture, so a file still being written does not
        // pass. The request count after it is 1: none for the No, one for the Yes.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(arrived).size() == png.size(), StartupWait);
        QCOMPARE(theFake->requestsTo(route).size(), 1);
    }

    // A warning and the question about an offer at once: each shows its own text, the
    // warning's Confirm closes the warning alone, and the question's answer counts.
    void warningAndQuestionKeepTheirAnswers_data()
    {
        // Two rows cover both orders and both answers: a warning before the offer with Yes, and an
        // offer before the warning with No. The other two pairings are not run.
        QTest::addColumn<bool>("warningFirst");
        QTest::addColumn<bool>("yes");
        QTest::newRow("a warning, then the offer") << true << true;
        QTest::newRow("the offer, then a warning") << false << false;
    }

    void warningAndQuestionKeepTheirAnswers()
    {
        QFETCH(bool, warningFirst);
        QFETCH(bool, yes);
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        CMainController *app = instance->getMainController();
        QVERIFY(loggedInOnRelay());
        instance->setAutoOpen(false);
        // Each row has its own sender, and with it its own route and target file. With a shared
        // name, the request and the stored file of the first row would spoil the "nothing fetched"
        // checks of the second.
        const QString sender = warningFirst ? QStringLiteral("warnedfirst") : QStringLiteral("warnedlater");
        FakePhone stranger(sender);
        QVERIFY(stranger.registerOn(RelayPort));
        const QString route = QStringLiteral("/files/%1.png").arg(sender);
        const QByteArray png = pngOf(QSize(20, 20), QColor(20, 160, 90));
        theFake->setReply(route, FakeReply::bytes(png, "image/png"));
        const QString arrived = instance->getDownloadPath() + sender + QLatin1Char('/') + sender + QStringLiteral(".png");
        const P2pMessage offer = stranger.offer(app->userName(), sender + QStringLiteral(".png"), png.size(), false,
                                                theFake->baseUrl() + route);
        const QString warning = QStringLiteral("The file \"holiday.png\" could not be opened.");
        // The warning's text is captured by reference, which is fine as the lambda is called only
        // within this function. The call has to return with the box still open, because the test
        // goes on to act beside it.
        auto warn = [&warning] {
            E2E::window()->showMessageDialog(QStringLiteral("Warning"), warning, QStringLiteral("warning"));
        };
        // In each order the first of the two is awaited before the second is started. Otherwise
        // the order on the screen would depend on how quickly the relay delivers the offer, and
        // both rows might test the same case.
        if (warningFirst) {
            warn();
            QVERIFY(E2E::waitForBox(warning));
            stranger.relay().write(offer.toFrame().toUtf8());
            QVERIFY(E2E::waitForItem(QStringLiteral("offerQuestionYes")));
        } else {
            stranger.relay().write(offer.toFrame().toUtf8());
            QVERIFY(E2E::waitForItem(QStringLiteral("offerQuestionYes")));
            warn();
            QVERIFY(E2E::waitForBox(warning));
        }
        QCOMPARE(E2E::boxText(), warning);
        // A warning has nothing to decide, so it shows one button. A second one would mean that
        // the box has taken over the offer's question.
        QVERIFY(!MessageBoxes::current()->findChild<QPushButton *>(QStringLiteral("secondaryButton")));
        QTRY_VERIFY(E2E::item(QStringLiteral("offerQuestionText"))->property("text").toString().contains(
            QLatin1Char('"') + sender + QStringLiteral(".png\"")));
        E2E::shot(warningFirst ? QStringLiteral("05-warning-then-offer") : QStringLiteral("06-offer-then-warning"));

        QVERIFY(E2E::answerBox("primaryButton"));
        // The warning's Confirm took nothing: the question still waits.
        QVERIFY(theFake->requestsTo(route).isEmpty());
        QVERIFY(!QFileInfo::exists(arrived));
        QVERIFY(!refusedOnRelay(offer.seqid));
        QVERIFY(E2E::item(QStringLiteral("offerQuestionYes")) && E2E::item(QStringLiteral("offerQuestionYes"))->isVisible());
        QVERIFY(E2E::real::click(yes ? QStringLiteral("offerQuestionYes") : QStringLiteral("offerQuestionNo")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("offerQuestion")));
        if (yes) {
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(arrived).size() == png.size(), StartupWait);
        } else {
            // The refusal must come from the question's No, as the checks above have shown that
            // the warning's button sent none. The route stays without a request in this row.
            QTRY_VERIFY_WITH_TIMEOUT(refusedOnRelay(offer.seqid), StartupWait);
            QVERIFY(theFake->requestsTo(route).isEmpty());
        }
    }

    void accountLoginPage()
    {
        // Without a saved login the page comes by itself at start, whenever the check asks.
        QVERIFY(E2E::waitForItem(QStringLiteral("loginAccount"), StartupWait));
        E2E::shot(QStringLiteral("account-01-login-page"));
        // A person's typing: the page has the keyboard.
        QVERIFY(E2E::real::click(QStringLiteral("loginAccount")));
        E2E::real::type(QStringLiteral("abc"));
        QVERIFY(E2E::real::click(QStringLiteral("loginPassword")));
        E2E::real::type(QStringLiteral("xyz"));
        // Without a secret store "Remember me" keeps the account alone, and the page says so.
        QVERIFY(E2E::real::click(QStringLiteral("loginRemember")));
        QTRY_VERIFY_WITH_TIMEOUT(E2E::item(QStringLiteral("loginRememberNote"))
                                     && E2E::item(QStringLiteral("loginRememberNote"))->isVisible(),
                                 StartupWait);
        E2E::shot(QStringLiteral("account-01b-remember-account-only"));
        QVERIFY(E2E::real::click(QStringLiteral("loginConfirm")));
        // The request is awaited first and its body read afterwards. The password field must hold
        // the digest, so a typed password sent as it is would fail the comparison.
        QVERIFY(theFake->waitForRequests(QStringLiteral("/api/v1/pc/pclogin"), 1, StartupWait));
        const QJsonObject body =
            QJsonDocument::fromJson(theFake->requestsTo(QStringLiteral("/api/v1/pc/pclogin")).first().body).object();
        QCOMPARE(body.value("account").toString(), QStringLiteral("abc"));
        QCOMPARE(body.value("password").toString(), XyzDigest);
        QTRY_VERIFY_WITH_TIMEOUT(!E2E::item(QStringLiteral("loginAccount")), StartupWait);
        // The login is kept in two places, the application instance and the settings, and both
        // must agree. accountLogOut checks the same pair for the opposite state.
        QVERIFY(CVDAppInstance::GetInstance()->userLogined());
        QVERIFY(CVDAppSetting::GetInstance()->getUserLogon());
        // Neither the digest nor the token the service handed out may be logged. Either one would
        // be enough to log in or act as the user.
        QVERIFY(!E2E::logText().contains(XyzDigest));
        QVERIFY(!E2E::logText().contains(QString::fromLatin1(FakeCloudService::loginToken())));
        const QString remembered = EncryptedFileStore().getUserNameAndPwd(CVDAppSetting::GetInstance()->getAppDataPath(false));
        // The account is followed directly by two separator characters, with no text between them.
        // A remembered password in that place would break this prefix.
        QVERIFY(remembered.startsWith(QStringLiteral("abc\x16\x16")));
        QFile record(CVDAppSetting::GetInstance()->getAppDataPath(false) + QLatin1String(EncryptedFileStore::recordFileName()));
        QVERIFY(record.open(QIODevice::ReadOnly));
        const QByteArray stored = record.readAll();
        // The stored bytes are encrypted, so not finding "xyz" in them says little by itself. The
        // record is therefore decrypted as well and searched again.
        QVERIFY(!stored.contains("xyz"));
        QVERIFY(!CFileCipher(EncryptedFileStore::accountFileKey()).decrypt(stored).contains("xyz"));
    }

    void accountHeaderAndMessages()
    {
        // After the login the application may still show the home page, which has no account entry
        // on view. Starting a canvas brings up the header; when it is there already, this step is
        // left out.
        if (!E2E::item(QStringLiteral("headerAccount")) || !E2E::item(QStringLiteral("headerAccount"))->isVisible()) {
            QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas")));
            QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        }
        QQuickItem *account = E2E::waitForItem(QStringLiteral("headerAccount"));
        QVERIFY(account);
        // The account's nickname, not its id.
        QTRY_COMPARE_WITH_TIMEOUT(account->property("text").toString(), QStringLiteral("Fake User"), StartupWait);
        QVERIFY(E2E::waitForItem(QStringLiteral("headerMessagesUnread"), StartupWait));
        QVERIFY(E2E::click(QStringLiteral("headerMessages")));
        // Waiting for the second row means that both messages of the account are listed, so the
        // titles can be compared without further waits.
        QVERIFY(E2E::waitForItem(QStringLiteral("messageCentreRow1")));
        QCOMPARE(E2E::item(QStringLiteral("messageCentreTitle0"))->property("text").toString(), QStringLiteral("Welcome"));
        QCOMPARE(E2E::item(QStringLiteral("messageCentreTitle1"))->property("text").toString(),
                 QStringLiteral("New brushes"));
        // Each message says when it came.
        QCOMPARE(E2E::itemText(QStringLiteral("messageCentreDate0")), QLocale().toString(QDate(2026, 1, 1), QLocale::ShortFormat));
        // The expected date is built with the same locale rules as the machine running the test,
        // so the comparison does not depend on its language or date order.
        QCOMPARE(E2E::itemText(QStringLiteral("messageCentreDate1")), QLocale().toString(QDate(2026, 1, 2), QLocale::ShortFormat));
        E2E::shot(QStringLiteral("account-02-messages-unread"));
        // The unread one, marked read on the service: the marker goes.
        QVERIFY(E2E::click(QStringLiteral("messageCentreRow1")));
        QVERIFY(theFake->waitForRequests(QStringLiteral("/api/v1/user/message/viewmessage"), 1, StartupWait));
        // The second row stands for the message with id 8. The id in the request body shows that
        // the click marked the clicked message and not, for instance, the row number.
        QCOMPARE(QJsonDocument::fromJson(theFake->requestsTo(QStringLiteral("/api/v1/user/message/viewmessage")).first().body)
                     .object()
                     .value("id")
                     .toInt(),
                 8);
        // The marker item stays in the header and is hidden, so visibility is checked and not
        // whether it exists. It goes because this was the last unread message.
        QTRY_VERIFY_WITH_TIMEOUT(!E2E::item(QStringLiteral("headerMessagesUnread"))->isVisible(), StartupWait);
        E2E::shot(QStringLiteral("account-03-messages-read"));
        QVERIFY(E2E::click(QStringLiteral("messageCentreClose")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("messageCentreRow0")));
    }

    void accountLogOut()
    {
        QVERIFY(E2E::chooseMenuEntry(QStringLiteral("headerAccount"), QStringLiteral("Log out")));
        QQuickItem *account = E2E::item(QStringLiteral("headerAccount"));
        // The same header entry that showed the nickname now offers the login, so the item is
        // looked up once and its text is awaited. The two stores of the login are checked after
        // that change.
        QTRY_COMPARE(account->property("text").toString(), QStringLiteral("Log in"));
        QVERIFY(!CVDAppSetting::GetInstance()->getUserLogon());
        QVERIFY(!CVDAppInstance::GetInstance()->userLogined());
        E2E::shot(QStringLiteral("account-04-logged-out"));
        // The entry leads to the login page again.
        QVERIFY(E2E::real::click(QStringLiteral("headerAccount")));
        QVERIFY(E2E::waitForItem(QStringLiteral("loginAccount")));
        QVERIFY(E2E::real::click(QStringLiteral("loginCancel")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("loginAccount")));
    }

    // ---- Material lists ----------------------------------------------------------------------
    void addMaterialShowsTheStickerLibrary()
    {
        // The panel is built from the class lists, so their requests are awaited before it is
        // opened. They are made at start and can still be on their way when this test begins.
        QTRY_VERIFY_WITH_TIMEOUT(theFake->requestsTo("/api/v2/material/getclasslist").size() >= 2, StartupWait);
        if (!E2E::item(QStringLiteral("rightPanel"))) {
            QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
            QVERIFY(E2E::waitForItem(QStringLiteral("rightPanel")));
        }
        QVERIFY(E2E::waitForItem(QStringLiteral("add_material_tool")));
        QVERIFY(E2E::click(QStringLiteral("add_material_tool")));
        QVERIFY(E2E::waitForItem(QStringLiteral("materialPanel_sticker"), StartupWait));
        QVERIFY(E2E::waitForItem(QStringLiteral("materialCategory_1"), StartupWait));
        CObjectListModel *items = contextModel("stickerItemModel");
        QVERIFY(items);
        // The model has its full length as soon as the first page is in. Rows of pages not yet
        // fetched are there with an empty id, which the scrolling test relies on.
        QTRY_COMPARE_WITH_TIMEOUT(items->length(), FakeCloudMaterials::ItemTotal, StartupWait);
        QCOMPARE(items->get(0, "id").toString(), QString("m11-8-0"));
        // The previews arrive one by one and each row is refreshed with its file.
        QTRY_VERIFY_WITH_TIMEOUT(!items->get(0, "file").toString().isEmpty(), StartupWait);
        // Row 0 and a later row are both checked, so refreshing only the first row would not pass.
        // The file is the local copy from which the cell draws its picture.
        QTRY_VERIFY_WITH_TIMEOUT(!items->get(8, "file").toString().isEmpty(), StartupWait);
        QVERIFY(!theFake->requestsTo(PreviewRoute).isEmpty());
        QQuickItem *cell = E2E::item(QStringLiteral("materialItem_0"));
        QVERIFY(cell);
        QQuickItem *preview = cell->findChild<QQuickItem *>(QStringLiteral("materialPreview"));
        QVERIFY(preview);
        // 1: the picture is ready.
        QTRY_COMPARE_WITH_TIMEOUT(preview->property("status").toInt(), 1, StartupWait);
        E2E::shot(QStringLiteral("materials-stickers"));
    }

    // Continues with the sticker panel that the previous test left open and its first page loaded.
    // The grid is not opened here.
    void scrollingTheGridFetchesTheNextPage()
    {
        QQuickItem *grid = E2E::waitForItem(QStringLiteral("materialGrid_sticker"));
        QVERIFY(grid);
        CObjectListModel *items = contextModel("stickerItemModel");
        // Until the content is taller than the grid there is nowhere to scroll to, and setting
        // contentY would fetch nothing. The wait covers the time the cells need to be laid out.
        QTRY_VERIFY_WITH_TIMEOUT(grid->property("contentHeight").toReal() > grid->height(), StartupWait);
        // Proves that row 44 is still empty. Without this the check at the end would also pass if
        // the whole list had been loaded from the start.
        QVERIFY(items->get(44, "id").toString().isEmpty());
        // The largest scroll position is the content height less the visible height: with 2000 and
        // 500 it is 1500. Going there at once skips the rows in between, yet the page that holds
        // the last rows must still be fetched.
        grid->setProperty("contentY", grid->property("contentHeight").toReal() - grid->height());
        QTRY_VERIFY_WITH_TIMEOUT(pageRequestsFrom(20) >= 1, StartupWait);
        QTRY_COMPARE_WITH_TIMEOUT(items->get(44, "id").toString(), QString("m11-8-44"), StartupWait);
        E2E::shot(QStringLiteral("materials-next-page"));
    }

    void searchShowsResultsAndClearingBringsTheCategoriesBack()
    {
        QQuickItem *search = E2E::waitForItem(QStringLiteral("materialSearch_sticker"));
        QVERIFY(search);
        CObjectListModel *items = contextModel("stickerItemModel");
        CObjectListModel *categories = contextModel("stickerListModel");
        search->setProperty("text", QStringLiteral("sun"));
        // Setting the text from code does not emit accepted, so the signal is raised by hand as
        // the Return key would raise it. The request for "sun" must follow from that.
        QVERIFY(QMetaObject::invokeMethod(search, "accepted"));
        QTRY_VERIFY_WITH_TIMEOUT(pageRequestsFrom(0, "sun") >= 1, StartupWait);
        // A search runs over the class without a category, so the first id has 0 in the middle:
        // "m11-0-0" instead of "m11-8-0". The category list must be empty while results are shown.
        QTRY_COMPARE_WITH_TIMEOUT(items->get(0, "id").toString(), QString("m11-0-0"), StartupWait);
        QCOMPARE(categories->length(), 0);
        // The grid's cells are made anew for the results.
        QTRY_VERIFY_WITH_TIMEOUT(cellPart(QStringLiteral("materialItem_0"), QStringLiteral("materialPreview"))
                                     && cellPart(QStringLiteral("materialItem_0"), QStringLiteral("materialPreview"))
                                                ->property("status").toInt() == 1,
                                 StartupWait);
        E2E::shot(QStringLiteral("materials-search"));
        // Emptying the field is enough to end the search; accepted is not raised here. Both
        // categories and the list of category 8 must come back by themselves.
        search->setProperty("text", QString());
        QTRY_COMPARE_WITH_TIMEOUT(categories->length(), 2, StartupWait);
        QTRY_COMPARE_WITH_TIMEOUT(items->get(0, "id").toString(), QString("m11-8-0"), StartupWait);
    }

    void textPanelShowsCategoriesAndTexts()
    {
        QVERIFY(E2E::click(QStringLiteral("materialType_text")));
        QVERIFY(E2E::waitForItem(QStringLiteral("materialPanel_text_material"), StartupWait));
        QVERIFY(E2E::waitForItem(QStringLiteral("textMaterialClass_0"), StartupWait));
        QVERIFY(E2E::waitForItem(QStringLiteral("textMaterialCategory_1"), StartupWait));
        QVERIFY(E2E::waitForItem(QStringLiteral("textMaterialText_0"), StartupWait));
        QCOMPARE(contextModel("textMaterialItemModel")->get(0, "id").toString(), QString("m9-8-0"));
        E2E::shot(QStringLiteral("materials-texts"));
        // A click on a text puts it on the page.
        const QString words = E2E::item(QStringLiteral("textMaterialText_0"))->property("words").toString();
        QVERIFY(words.contains(QLatin1String("m9-8-0")));
        // Counts the art texts on the page that hold exactly the clicked words. The number is
        // compared before and after, so other objects, or the same text placed earlier, do not
        // disturb the check.
        const auto artTexts = [&words] {
            const QList<CVDRootObject *> objects = pageObjects();
            return std::count_if(objects.begin(), objects.end(), [&words](CVDRootObject *object) {
                return object->GetType() == ObjectType::ArtText
                       && object->getAllAttributes().value(QStringLiteral("text")).toString() == words;
            });
        };
        const auto before = artTexts();
        QVERIFY(E2E::real::click(QStringLiteral("textMaterialText_0")));
        QTRY_COMPARE_WITH_TIMEOUT(artTexts(), before + 1, StartupWait);
        E2E::shot(QStringLiteral("materials-text-inserted"));
        // Leaves the layers tab in view. Later tests open the material panel themselves and must
        // not find it in the state of this one.
        QVERIFY(E2E::click(QStringLiteral("rightTabLayers")));
    }

    // The AI pictures: a picture goes onto the page, and a word class opens its texts.
    void aiPicturesAndTheirWords()
    {
        QVERIFY(E2E::real::click(QStringLiteral("add_material_tool")));
        QVERIFY(E2E::waitForItem(QStringLiteral("materialType_aiimage"), StartupWait));
        QVERIFY(E2E::real::click(QStringLiteral("materialType_aiimage")));
        QVERIFY(E2E::waitForItem(QStringLiteral("materialPanel_aiimage"), StartupWait));
        QVERIFY(E2E::waitForItem(QStringLiteral("materialCategory_1"), StartupWait));
        QCOMPARE(contextModel("aiimageListModel")->get(0, "name").toString(), QString("Paper"));
        CObjectListModel *items = contextModel("aiimageItemModel");
        QTRY_COMPARE_WITH_TIMEOUT(items->get(0, "id").toString(), QString("m13-8-0"), StartupWait);
        QVERIFY(E2E::waitForItem(QStringLiteral("materialItem_1"), StartupWait));
        QTRY_COMPARE_WITH_TIMEOUT(
            cellPart(QStringLiteral("materialItem_0"), QStringLiteral("materialPreview"))->property("status").toInt(), 1,
            StartupWait);
        // installMaterials gives the even rows aiTextSupport 1 and the odd rows 0, so the mark
        // must show on row 0 and be hidden on row 1.
        QVERIFY(cellPart(QStringLiteral("materialItem_0"), QStringLiteral("materialAiText"))->isVisible());
        QVERIFY(!cellPart(QStringLiteral("materialItem_1"), QStringLiteral("materialAiText"))->isVisible());

        const int before = pageObjects().size();
        QVERIFY(E2E::real::click(QStringLiteral("materialItem_0")));
        QTRY_COMPARE_WITH_TIMEOUT(pageObjects().size(), before + 1, StartupWait);
        const QList<CVDRootObject *> objects = pageObjects();
        QVERIFY(std::any_of(objects.begin(), objects.end(), [](CVDRootObject *object) {
            return object->getOtherParams(QStringLiteral("object_name")).toString() == QLatin1String("Item m13-8-0");
        }));
        E2E::shot(QStringLiteral("materials-ai-pictures"));

        // The text library's classes are known since the texts were shown.
        QVERIFY(E2E::waitForItem(QStringLiteral("aiImageTextClass_0"), StartupWait));
        // The text choices are there but hidden until a class is clicked. If they were in view
        // from the start, the click below would prove nothing.
        QVERIFY(!E2E::item(QStringLiteral("aiImageTexts"))->isVisible());
        QVERIFY(E2E::real::click(QStringLiteral("aiImageTextClass_0")));
        QQuickItem *texts = E2E::waitForItem(QStringLiteral("materialPanel_text_material"), StartupWait);
        QVERIFY(texts);
        QTRY_COMPARE(texts->property("classId").toInt(), FakeCloudMaterials::TextClass);
        QVERIFY(E2E::waitForItem(QStringLiteral("textMaterialText_0"), StartupWait));
        // The strip shows the texts as the type in view, the AI pictures as one of the rest.
        const auto colourOf = [](const char *type) {
            return E2E::item(QStringLiteral("materialType_") + QLatin1String(type))->property("color");
        };
        // The strip colours the type in view differently from the rest. Stickers are not in view
        // at this point, so their colour serves as the plain one: AI pictures must match it and
        // texts must differ.
        QCOMPARE(colourOf("aiimage"), colourOf("sticker"));
        QVERIFY(colourOf("text") != colourOf("sticker"));
        E2E::shot(QStringLiteral("materials-ai-words"));
        QVERIFY(E2E::click(QStringLiteral("rightTabLayers")));
    }

    // ---- Using materials ---------------------------------------------------------------------
    void stickerClickPlacesItOnTheCanvas()
    {
        QVERIFY(E2E::click(QStringLiteral("add_material_tool")));
        QVERIFY(E2E::waitForItem(QStringLiteral("materialType_sticker"), StartupWait));
        QVERIFY(E2E::click(QStringLiteral("materialType_sticker")));
        QVERIFY(E2E::waitForItem(QStringLiteral("materialPanel_sticker"), StartupWait));
        CObjectListModel *items = contextModel("stickerItemModel");
        QTRY_COMPARE_WITH_TIMEOUT(items->get(0, "id").toString(), QString("m11-8-0"), StartupWait);
        QVERIFY(E2E::waitForItem(QStringLiteral("materialItem_0"), StartupWait));
        // The count is taken just before the click, since the page still holds what the earlier
        // tests placed. One click must add exactly one object, and the name check then tells that
        // it is this sticker.
        const int before = pageObjects().size();
        QVERIFY(E2E::click(QStringLiteral("materialItem_0")));
        QTRY_COMPARE_WITH_TIMEOUT(pageObjects().size(), before + 1, StartupWait);
        const QList<CVDRootObject *> objects = pageObjects();
        QVERIFY(std::any_of(objects.begin(), objects.end(), [](CVDRootObject *object) {
            return object->getOtherParams(QStringLiteral("object_name")).toString() == QLatin1String("Item m11-8-0");
        }));
        QVERIFY(!theFake->requestsTo(MaterialFileRoute).isEmpty());
        // The busy mark is shown while the item is fetched. It must be gone once the sticker is
        // placed, or the cell would look as if it were still loading.
        QTRY_VERIFY(!cellPart(QStringLiteral("materialItem_0"), QStringLiteral("materialBusy"))->isVisible());
        E2E::shot(QStringLiteral("materials-sticker-placed"));
    }

    void likeShowsTheServiceCount()
    {
        QQuickItem *like = cellPart(QStringLiteral("materialItem_0"), QStringLiteral("materialLike"));
        QVERIFY(like);
        // The click goes to the middle of the small like mark inside the cell. A click on the cell
        // itself would place the sticker again instead.
        E2E::clickAt(E2E::windowRect(like).center());
        CObjectListModel *items = contextModel("stickerItemModel");
        // 17 is the count in the service's answer. The model must take that number over, so a
        // client that merely added one to its own count would not pass.
        QTRY_COMPARE_WITH_TIMEOUT(items->get(0, "likeCount").toInt(), 17, StartupWait);
        QVERIFY(!theFake->requestsTo("/api/v1/materials/love").isEmpty());
        QQuickItem *count = cellPart(QStringLiteral("materialItem_0"), QStringLiteral("materialLikeCount"));
        QTRY_COMPARE(count->property("text").toString(), QString("17"));
        E2E::shot(QStringLiteral("materials-liked"));
    }

    void refusedItemShowsTheRetryMark()
    {
        // Here the closer is a counter: its shown must stay 0, as a refused download is reported
        // by the mark on the cell and not by a box that interrupts the work.
        BoxCloser closer;
        const int before = pageObjects().size();
        QVERIFY(E2E::click(QStringLiteral("materialItem_1")));
        QQuickItem *retry = cellPart(QStringLiteral("materialItem_1"), QStringLiteral("materialRetry"));
        QVERIFY(retry);
        QTRY_VERIFY_WITH_TIMEOUT(retry->isVisible(), StartupWait);
        // Checked after the mark has appeared, so the refusal has been dealt with by then. The
        // page must be as it was before the click.
        QCOMPARE(pageObjects().size(), before);
        QCOMPARE(closer.shown, 0);
        E2E::shot(QStringLiteral("materials-retry"));
    }

    void templateOpensAsADocument()
    {
        BoxCloser closer;
        QVERIFY(E2E::click(QStringLiteral("materialType_template")));
        QVERIFY(E2E::waitForItem(QStringLiteral("materialPanel_online_template"), StartupWait));
        CObjectListModel *items = contextModel("onlineTemplateItemModel");
        QVERIFY(items);
        QTRY_COMPARE_WITH_TIMEOUT(items->get(0, "id").toString(), QString("m12-8-0"), StartupWait);
        QVERIFY(E2E::waitForItem(QStringLiteral("materialItem_0"), StartupWait));
        // The template's picture becomes the document in place of the sticker's page.
        const auto stickerShown = [] {
            const QList<CVDRootObject *> objects = pageObjects();
            return std::any_of(objects.begin(), objects.end(), [](CVDRootObject *object) {
                return object->getOtherParams(QStringLiteral("object_name")).toString()
                       == QLatin1String("Item m11-8-0");
            });
        };
        // Needs the sticker that stickerClickPlacesItOnTheCanvas placed. Without it the wait below
        // would be over at once, whether or not the template had opened.
        QVERIFY(stickerShown());
        QVERIFY(E2E::click(QStringLiteral("materialItem_0")));
        // Both halves are needed. Between closing one document and showing the next the page list
        // can be empty, and then "no sticker" is already true although the template is not there
        // yet.
        QTRY_VERIFY_WITH_TIMEOUT(!stickerShown() && !pageObjects().isEmpty(), StartupWait);
        QCOMPARE(closer.shown, 0);
        E2E::shot(QStringLiteral("materials-template-opened"));
        QVERIFY(E2E::click(QStringLiteral("rightTabLayers")));
    }

    // New… offers the recent sizes headed by the default and the screen size.
    void newImagePresets()
    {
        // Whatever the machine's clipboard held before is removed, so it can have no part in which
        // sizes the dialog offers or fills in.
        QGuiApplication::clipboard()->clear();
        // Calls the slot by its name, so no menu has to be opened. invokeMethod returns false when
        // there is no such slot, which makes a rename show up here.
        QVERIFY(QMetaObject::invokeMethod(E2E::window(), "doMenuNewDocument"));
        QVERIFY(E2E::waitForItem(QStringLiteral("newImagePanel"), StartupWait));
        QVERIFY(E2E::waitForItem(QStringLiteral("newImagePresetTab_0"), StartupWait));
        QVERIFY(E2E::waitForItem(QStringLiteral("newImagePreset_1"), StartupWait));
        const auto presetText = [](int index, const char *part) {
            return cellPart(QStringLiteral("newImagePreset_%1").arg(index), QLatin1String(part))
                ->property("text").toString();
        };
        QCOMPARE(presetText(0, "newImagePresetName"), QString("Default"));
        QCOMPARE(presetText(1, "newImagePresetName"), QString("Screen Size"));
        QVERIFY(E2E::click(QStringLiteral("newImagePreset_0")));
        QCOMPARE(E2E::itemText(QStringLiteral("newImageWidth")), QString("1024"));
        QCOMPARE(E2E::itemText(QStringLiteral("newImageHeight")), QString("1024"));
        QCOMPARE(E2E::itemText(QStringLiteral("newImageResolution")), QString("72"));
        E2E::shot(QStringLiteral("new-image-presets"));
        // Replaces the sizes of the chosen preset but leaves its resolution of 72 alone. The
        // recent entry checked below must therefore read 800*600 at 72 dpi.
        typeInto(QStringLiteral("newImageWidth"), QStringLiteral("800"));
        typeInto(QStringLiteral("newImageHeight"), QStringLiteral("600"));
        QVERIFY(E2E::click(QStringLiteral("newImageConfirm")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("newImagePanel")));

        QVERIFY(QMetaObject::invokeMethod(E2E::window(), "doMenuNewDocument"));
        // The third preset exists only after a document has been made with a size of its own: 0 is
        // the default, 1 the screen size, and 2 the 800 by 600 entered just before.
        QVERIFY(E2E::waitForItem(QStringLiteral("newImagePreset_2"), StartupWait));
        QCOMPARE(presetText(2, "newImagePresetDesc"), QString("800*600pixel@72dpi"));
        E2E::shot(QStringLiteral("new-image-recent"));
        QVERIFY(E2E::click(QStringLiteral("newImageCancel")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("newImagePanel")));
    }

    // The Materials tab's textures show the previews the service serves; a category with
    // nothing in it and a failed request say so in place of an empty grid.
    void texturePanelShowsPreviewsAndSaysWhenNothingCame()
    {
        // Three answers for one route: a search fails with code 5, the category after
        // TextureCategory is empty, and other requests get the plain page. The plain page has no
        // sname, which the naming check further down depends on.
        theFake->setResponder("/api/v2/material/getmateriallist", [](const FakeRequest &request) {
            const QJsonObject body = bodyOf(request);
            if (!body.value("searchkey").toString().isEmpty())
                return FakeReply::envelope(5, QString("busy"));
            const int category = body.value("catagoryid").toInt();
            if (category == FakeCloudMaterials::TextureCategory + 1) {
                return FakeReply::envelope(0, QJsonObject{{"cid", FakeCloudMaterials::TextureClass},
                                                          {"catagoryid", category}, {"currentpage", 0},
                                                          {"totalcount", 0}, {"version", "3"}, {"list", QJsonArray()}});
            }
            return FakeReply::envelope(0, FakeCloudMaterials::page(body.value("cid").toInt(), category,
                                                                   body.value("currentpage").toInt(),
                                                                   body.value("pagesize").toInt()));
        });
        // Runs however the function ends, including a failed check that returns early. Without it
        // the tests that follow would get failing searches and rows without names.
        const auto restore = qScopeGuard([] { installMaterials(*theFake); });
        if (!E2E::item(QStringLiteral("rightPanel"))) {
            QVERIFY(E2E::real::click(QStringLiteral("homeNewCanvas")));
            QVERIFY(E2E::waitForItem(QStringLiteral("rightPanel")));
        }
        QVERIFY(E2E::real::click(QStringLiteral("rightTabMaterials")));
        QVERIFY(E2E::real::click(QStringLiteral("materialType_texture")));
        QQuickItem *panel = E2E::waitForItem(QStringLiteral("materialPanel_texture"), StartupWait);
        QVERIFY(panel);
        // Other material panels use the same object names, such as materialItem_0. Searching below
        // this panel, and for shown items, keeps the test from acting on a hidden sticker cell.
        const auto part = [panel](const QString &name) { return E2E::shownIn(panel, name); };
        QTRY_VERIFY_WITH_TIMEOUT(part(QStringLiteral("materialCategory_1")), StartupWait);
        QTRY_VERIFY_WITH_TIMEOUT(part(QStringLiteral("materialItem_0")), StartupWait);
        QQuickItem *preview = nullptr;
        // The cell is looked up again at each poll and the pointer is kept from the successful
        // one. A cell from before the list was filled may be gone by the time its picture is
        // ready.
        QTRY_VERIFY_WITH_TIMEOUT((preview = E2E::shownIn(part(QStringLiteral("materialItem_0")),
                                                         QStringLiteral("materialPreview")))
                                     && preview->property("status").toInt() == 1,
                                 StartupWait);
        QTRY_VERIFY(!theFake->requestsTo(FakeCloudMaterials::PreviewRoute).isEmpty());
        E2E::shot(QStringLiteral("materials-textures-loaded"));
        // The woven tile is on the screen: along the middle of its second row of squares
        // (its own middle is where squares meet and blend).
        const QRect tile = E2E::windowRect(preview);
        // Picks the line at 12/64 of the tile's height, so a tile 128 pixels high is read 24
        // pixels below its top. Multiplying before dividing matters: in whole numbers 12 / 64
        // would be 0.
        const int row = tile.top() + tile.height() * 12 / 64;
        bool light = false;
        bool dark = false;
        // The two flags lie outside the lambda and keep what an earlier grab has found. The scan
        // leaves out 4 pixels at each side and compares the red channel with a tolerance of 12; a
        // tile that is blank or of one colour sets at most one flag.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     const QImage screen = E2E::grabScreen();
                                     for (int x = tile.left() + 4; x < tile.right() - 4; x += 2) {
                                         const QColor c = E2E::pixelAt(screen, QPoint(x, row));
                                         light = light || qAbs(c.red() - FakeCloudMaterials::PreviewLight.red()) < 12;
                                         dark = dark || qAbs(c.red() - FakeCloudMaterials::PreviewDark.red()) < 12;
                                     }
                                     return light && dark;
                                 }()),
                                 StartupWait);
        E2E::shot(QStringLiteral("materials-textures"));
        // A texture the service names no further is named by its category, never by its id.
        const int before = pageObjects().size();
        E2E::real::click(E2E::windowRect(part(QStringLiteral("materialItem_0"))).center());
        QTRY_COMPARE_WITH_TIMEOUT(pageObjects().size(), before + 1, StartupWait);
        const QList<CVDRootObject *> objects = pageObjects();
        QVERIFY(std::any_of(objects.begin(), objects.end(), [](CVDRootObject *object) {
            return object->getOtherParams(QStringLiteral("object_name")).toString() == QLatin1String("Paper");
        }));

        QQuickItem *notice = panel->findChild<QQuickItem *>(QStringLiteral("materialNotice_texture"));
        // The notice must be hidden while there are textures to see. This makes its appearance
        // after the click on the empty category mean something.
        QVERIFY(notice && !notice->isVisible());
        E2E::real::click(E2E::windowRect(part(QStringLiteral("materialCategory_1"))).center());
        QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), StartupWait);
        QCOMPARE(notice->property("text").toString(), QStringLiteral("Nothing here yet"));
        E2E::shot(QStringLiteral("materials-nothing-yet"));

        // A failed search says what went wrong.
        QQuickItem *search = part(QStringLiteral("materialSearch_texture"));
        QVERIFY(search);
        E2E::real::click(E2E::windowRect(search).center());
        // The keys go to whichever item has the focus, so typing waits for the field to have it.
        // Otherwise the first letters of "linen" could be lost or act as shortcuts.
        QTRY_VERIFY(search->hasActiveFocus());
        E2E::real::type(QStringLiteral("linen"));
        E2E::real::key(Qt::Key_Return);
        // The number in the text is the code 5 from the responder above. The notice is in view
        // already from the empty category, so waiting for the text is what shows the change.
        QTRY_COMPARE_WITH_TIMEOUT(notice->property("text").toString(),
                                  QStringLiteral("The list could not be loaded (error 5)."), StartupWait);
        QVERIFY(notice->isVisible());
        E2E::shot(QStringLiteral("materials-failed"));
        QVERIFY(E2E::real::click(QStringLiteral("rightTabLayers")));
    }

    // A texture tile goes onto the page and stops spinning.
    void textureTileIsPlacedAndStopsSpinning()
    {
        if (!E2E::item(QStringLiteral("rightPanel"))) {
            QVERIFY(E2E::real::click(QStringLiteral("homeNewCanvas")));
            QVERIFY(E2E::waitForItem(QStringLiteral("rightPanel")));
        }
        QVERIFY(E2E::real::click(QStringLiteral("rightTabMaterials")));
        QVERIFY(E2E::real::click(QStringLiteral("materialType_texture")));
        QQuickItem *panel = E2E::waitForItem(QStringLiteral("materialPanel_texture"), StartupWait);
        QVERIFY(panel);
        QQuickItem *tile = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((tile = E2E::shownIn(panel, QStringLiteral("materialItem_0"))), StartupWait);
        const int before = pageObjects().size();
        // The middle of the tile found inside this panel is clicked, because a click by object
        // name could land on a cell of the same name in another panel.
        E2E::real::click(E2E::windowRect(tile).center());
        QTRY_COMPARE_WITH_TIMEOUT(pageObjects().size(), before + 1, StartupWait);
        // The mark is read from the same tile that was clicked. It could also stop because the
        // download failed, so the retry mark is checked next and must be hidden.
        QTRY_VERIFY_WITH_TIMEOUT(!tile->findChild<QQuickItem *>(QStringLiteral("materialBusy"))->isVisible(), StartupWait);
        QVERIFY(!tile->findChild<QQuickItem *>(QStringLiteral("materialRetry"))->isVisible());
        E2E::shot(QStringLiteral("materials-texture-placed"));
        QVERIFY(E2E::real::click(QStringLiteral("rightTabLayers")));
    }

    // Last of this run: it leaves the brush's stroke on the canvas.
    // Offers from many names that never scanned the code wait beside the work: a stroke
    // under them paints.
    void floodOfOffersLeavesThePainting()
    {
        // Has to be clearly larger than CIMClient::PlacesPerFirstContact, since the test needs
        // offers that find no place as well as some that do.
        constexpr int Flood = 200;
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        CMainController *app = instance->getMainController();
        QVERIFY(loggedInOnRelay());
        if (!E2E::window()->getCurrentCanvasView() || !E2E::window()->getCurrentCanvasView()->isVisible()) {
            QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas")));
            QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
            QTRY_VERIFY(E2E::window()->getCurrentCanvasView() && E2E::window()->getCurrentCanvasView()->isVisible());
        }
        QVERIFY(E2E::click(QStringLiteral("toolBrush")));
        QVERIFY(E2E::waitForItem(QStringLiteral("painterToolBar")));
        QVERIFY(E2E::click(QStringLiteral("painterSwatch2")));

        FakePhone flooder(QStringLiteral("flooder"));
        QVERIFY(flooder.registerOn(RelayPort));
        const QString url = theFake->baseUrl() + QStringLiteral("/files/flood.png");
        // All offers go through the one registered connection, but each names another sender,
        // flood0 to flood199. The temporary phones only build their frames and are not registered
        // themselves.
        for (int i = 0; i < Flood; ++i)
            flooder.relay().write(FakePhone(QStringLiteral("flood%1").arg(i))
                                      .offer(app->userName(), QStringLiteral("flood%1.png").arg(i), 10, false, url)
                                      .toFrame()
                                      .toUtf8());
        QVERIFY(E2E::waitForItem(QStringLiteral("offerQuestionYes")));
        // Counts the refusals on the relay whose userfrom begins with "flood", over the whole
        // test. The count grows from step to step and is compared with totals, not with
        // differences.
        auto flooded = [] {
            int refused = 0;
            for (const FakeRelayFrame &frame : theRelay->frames())
                refused += frame.userfrom.startsWith(QLatin1String("flood")) && frame.status == 500 ? 1 : 0;
            return refused;
        };
        // Offers beyond the waiting places must be refused at once and unasked: with 200 offers
        // and, say, 8 places that makes 192. An exact count also rules out that a waiting offer is
        // dropped.
        QTRY_COMPARE_WITH_TIMEOUT(flooded(), Flood - CIMClient::PlacesPerFirstContact, StartupWait);

        QWidget *viewport = E2E::window()->getCurrentCanvasView()->viewport();
        // The colour is read from a grab of the window, so the middle of the viewport is converted
        // to window coordinates first. The viewport's own numbers would point into the tool bars
        // or another part of the canvas.
        const QPoint centre = viewport->mapTo(E2E::window(), viewport->rect().center());
        const QColor before = E2E::pixelAt(E2E::grabScreen(), centre);
        // A level stroke of 300 pixels with the measured point in its middle. The colour there
        // must change although the question is open beside the canvas.
        E2E::real::drag(centre - QPoint(150, 0), centre + QPoint(150, 0));
        QTRY_VERIFY(E2E::pixelAt(E2E::grabScreen(), centre) != before);
        E2E::shot(QStringLiteral("07-painted-beside-the-offers"));

        // A sender refused for the run is asked about no more; the first names of the crowd
        // keep their places and the later ones were refused, so the next question is for the
        // second name.
        const QString firstQuestion = instance->offerQuestion();
        // The oldest waiting offer is asked about first. If later offers pushed out earlier ones,
        // another name would stand here.
        QVERIFY(firstQuestion.contains(QStringLiteral("\"flood0.png\"")));
        QVERIFY(E2E::real::click(QStringLiteral("offerQuestionRefuseSender")));
        const QString nextName = QStringLiteral("\"flood1.png\"");
        QTRY_VERIFY2(instance->offerQuestion().contains(nextName), qPrintable(instance->offerQuestion()));
        // Every unknown sender refused from the question: those waiting and those to come.
        QVERIFY(E2E::real::click(QStringLiteral("offerQuestionRefuseUnpaired")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("offerQuestion")));
        // The places that were still waiting are now refused too, which brings the count from
        // Flood less the places up to all 200.
        QTRY_COMPARE_WITH_TIMEOUT(flooded(), Flood, StartupWait);
        // A name not used before, flood200, sends one more offer. It must be refused without a
        // question, so the count becomes 201 and no question item may be in view.
        flooder.relay().write(FakePhone(QStringLiteral("flood%1").arg(Flood))
                                  .offer(app->userName(), QStringLiteral("late.png"), 10, false, url)
                                  .toFrame()
                                  .toUtf8());
        QTRY_COMPARE_WITH_TIMEOUT(flooded(), Flood + 1, StartupWait);
        QVERIFY(!E2E::item(QStringLiteral("offerQuestion")) || !E2E::item(QStringLiteral("offerQuestion"))->isVisible());
        E2E::shot(QStringLiteral("08-every-unknown-sender-refused"));
        QVERIFY(E2E::click(QStringLiteral("toolSelect")));
    }
};

// A second start with the service stopped: the lists come from the cache files that an
// earlier session left.
class TestMaterialCache : public QObject
{
    Q_OBJECT

private slots:
    // Runs in a session of its own: main has written the cache files and started no fake. Helpers
    // that read theFake cannot be used here, and what the panel shows must come from disk.
    void stickerPanelShowsTheCachedLists()
    {
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QVERIFY(E2E::waitForItem(QStringLiteral("add_material_tool")));
        QVERIFY(E2E::click(QStringLiteral("add_material_tool")));
        QVERIFY(E2E::waitForItem(QStringLiteral("materialCategory_1"), StartupWait));
        CObjectListModel *items = contextModel("stickerItemModel");
        // The seeded category holds the whole list in one piece, so the length is the same as with
        // the service running and no further page is needed.
        QTRY_COMPARE_WITH_TIMEOUT(items->length(), FakeCloudMaterials::ItemTotal, StartupWait);
        QCOMPARE(items->get(0, "id").toString(), QString("m11-8-0"));
        QQuickItem *preview = E2E::waitForItem(QStringLiteral("materialItem_0"))->findChild<QQuickItem *>(
            QStringLiteral("materialPreview"));
        QVERIFY(preview);
        QTRY_COMPARE_WITH_TIMEOUT(preview->property("status").toInt(), 1, StartupWait);
        E2E::shot(QStringLiteral("materials-from-cache"));
        // This class has no cleanup function, so the QML warnings are checked here by hand. A
        // second test function would need the same lines.
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }
};

// The cache files a session against the fake leaves: the picture classes and the sticker
// class with its first category's items and their previews.
void seedMaterialCache(const QString &dataFolder)
{
    // dataFolder has to end with a slash, as main passes it, since the names are simply put behind
    // it. The folders must exist before the files, because opening a file for writing does not
    // create them.
    QDir().mkpath(dataFolder + "picture_material");
    QDir().mkpath(dataFolder + "sticker");
    auto write = [](const QString &path, const QJsonObject &object) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(object).toJson());
    };
    // The two files differ in shape: here classlist is an array of classes, while in the sticker
    // file it is a single object that holds the categories. Each must keep its form for the
    // application to read it.
    write(dataFolder + "picture_material/picture_material.json",
          {{"classlist", QJsonArray{QJsonObject{{"cid", StickerClass}, {"ename", "sticker"}, {"cname", "Sticker"}}}}});
    QJsonArray categories = FakeCloudMaterials::categories(StickerClass);
    // Asks for one page from the start that is as long as the whole list, so the cache holds all
    // items and not merely a first page.
    const QJsonObject page = FakeCloudMaterials::page(StickerClass, FakeCloudMaterials::TextureCategory, 0,
                                                      FakeCloudMaterials::ItemTotal);
    QJsonObject first = categories.first().toObject();
    first.insert("itemlist", page.value("list"));
    first.insert("version", page.value("version"));
    // first is a copy, so the category with its items and version has to be put back into the
    // array. The other categories stay without an item list.
    categories.replace(0, first);
    write(dataFolder + "sticker/sticker_v2.json",
          {{"classlist", QJsonObject{{"cid", StickerClass}, {"ename", "sticker"}, {"catagorylist", categories}}}});
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(QColor(40, 120, 230));
    // Saves the same picture under the file name of each row, where the preview of that row is
    // expected. The items use one blue picture, unlike the orange one the fake serves.
    for (const QJsonValue &entry : page.value("list").toArray())
        picture.save(dataFolder + "sticker/" + entry.toObject().value("file").toString(), "PNG");
}

namespace {

// ---- After a crash or a signal ----------------------------------------------------------
// The recovery run is four starts in one home, this program starting itself once for each:
// an edited document is autosaved and the run killed; the next start shows it again with its
// unsaved mark, its tab's close asks, and that run is killed too; the third still finds it,
// is changed once more and ends by SIGTERM, as a desktop's logout ends it; the fourth finds
// the document with that change. The working folder is a link to a folder of the person's
// own, which no start changes or empties.

const char *const RecoveryPhaseVariable = "INKVANE_RECOVERY_PHASE";
const QString EditPhase = QStringLiteral("edit");
const QString RecoveredPhase = QStringLiteral("recovered");
const QString TerminatedPhase = QStringLiteral("terminated");
const QString AgainPhase = QStringLiteral("again");
// Three minutes for each of the four starts. A start that takes longer counts as hung and ends the
// whole run with a failure.
constexpr int PhaseTimeoutMs = 180000;
const QString LinkedFolderName = QStringLiteral("linked-work");
const QString PersonsFileName = QStringLiteral("notes.txt");
// A folder of the person's inside the linked one.
const QString PersonsChapterFile = QStringLiteral("chapter1/notes.txt");
// Read, write and enter for the owner, read and enter for group and others, that is 0755. The
// folder is given this mode at the start and must still have it after each phase, so a start that
// tightens its working folder must not do so through the link.
const QFileDevice::Permissions LinkedFolderMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::ExeOther;

// Gives null when the list is not set as a context property or is no item model. The recovery test
// checks for that before it counts rows.
QAbstractItemModel *openDocuments()
{
    return qobject_cast<QAbstractItemModel *>(
        E2E::window()->quickWidget()->rootContext()->contextProperty("documentListModel").value<QObject *>());
}

// The killed run's way out: no shutdown, no saving, nothing flushed.
void killThisRun()
{
    ::kill(::getpid(), SIGKILL);
}

// One class serves the four starts; the phase decides which functions act and which skip. In the
// third start both later functions run, in this order: first the recovered document is checked
// with one object, then a second one is added before the signal.
class TestRecovery : public QObject
{
    Q_OBJECT

public:
    explicit TestRecovery(const QString &phase)
        : m_phase(phase)
    {
    }

private slots:
    void anEditedDocumentIsAutosavedBeforeTheCrash()
    {
        if (m_phase != EditPhase)
            QSKIP("the first start only");
        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas")));
        QVERIFY(E2E::real::click(QStringLiteral("homeNewCanvas")));
        IFramework *framework = E2E::window()->framework();
        QTRY_VERIFY(framework->getCurrentDocument() && E2E::window()->getCurrentCanvasView()->isVisible());
        IDocument *document = framework->getCurrentDocument();
        QImage mark(80, 60, QImage::Format_ARGB32);
        mark.fill(QColor(200, 40, 40));
        document->getPage(0)->addObject(framework->createObjectFromImage(ObjectType::Image, mark, -1, true),
                                        QPointF(20, 20), false, false);
        // Marks the document as changed, as an edit by hand would. The autosave below must then
        // count exactly one document.
        document->setModified(true);
        E2E::shot(QStringLiteral("01-edited"));
        QCOMPARE(CRecoveryManager::instance()->autosaveAll(), 1);
        const QString folder = CRecoveryManager::workingFolder(document);
        // The file is looked for before the kill, while this run can still report a failure. After
        // the kill only the next start could notice that it is not there.
        QVERIFY(QFileInfo::exists(folder + QLatin1Char('/') + CRecoveryManager::recoveryName(document)
                                  + QStringLiteral(".json")));
        // Nothing after this runs, and no test report is written. A failed check above returns
        // before it, so the program then ends on its own, and runRecoveryPhases takes just that as
        // the sign of failure.
        killThisRun();
    }

    void theRecoveredDocumentIsMarkedAndItsCloseAsks()
    {
        if (m_phase == EditPhase)
            QSKIP("the later starts only");
        QAbstractItemModel *list = openDocuments();
        QVERIFY(list);
        // The first start left one document, so one row must come back. A second row would mean
        // that an empty document was opened beside it or that it was recovered twice.
        QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), 1, StartupWait);
        IDocument *document = E2E::window()->framework()->getCurrentDocument();
        QVERIFY(document);
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView() && E2E::window()->getCurrentCanvasView()->isVisible());
        // The change made after the last autosave came through the signal's end.
        QCOMPARE(document->getPage(0)->getObjects().size(), m_phase == AgainPhase ? 2 : 1);
        QVERIFY(document->isModified());
        const QString name = document->getValue(QStringLiteral("docName")).toString();
        // The star behind the name is how the header shows an unsaved document. It must be there
        // right after the recovery, as the content has not been saved by the person.
        QTRY_COMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption0")), name + QLatin1Char('*'));
        const QHash<QString, QString> shots{{RecoveredPhase, QStringLiteral("02-recovered")},
                                            {TerminatedPhase, QStringLiteral("04-recovered-again")},
                                            {AgainPhase, QStringLiteral("05-after-the-signal")}};
        E2E::shot(shots.value(m_phase));
        // Only the second start goes on to the close question and the kill. The third still has
        // its change to make, and the fourth ends like an ordinary run.
        if (m_phase != RecoveredPhase)
            return;
        {
            // Rejected, as a person closes the question: the document stays.
            BoxCloser cancel([] { E2E::shot(QStringLiteral("03-close-asks")); });
            // The question is modal, so the click does not return to the test by itself. The
            // closer made before it takes the screenshot and rejects the box, and its scope ends
            // with this block.
            QVERIFY(E2E::real::click(QStringLiteral("headerDocumentClose0")));
            QTRY_COMPARE(cancel.shown, 1);
        }
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(E2E::itemText(QStringLiteral("headerDocumentCaption0")), name + QLatin1Char('*'));
        // The second kill comes after a cancelled close. The third start must still find the
        // document, so neither the recovery nor the cancelled question may have removed its copy.
        killThisRun();
    }

    void aChangeSinceTheLastAutosaveOutlivesTheSignal()
    {
        if (m_phase != TerminatedPhase)
            QSKIP("the third start only");
        IFramework *framework = E2E::window()->framework();
        IDocument *document = framework->getCurrentDocument();
        QVERIFY(document);
        QImage mark(40, 40, QImage::Format_ARGB32);
        mark.fill(QColor(40, 160, 60));
        // The second object, and no autosave is asked for after it. When the fourth start finds
        // two objects, the later one must have been saved on the way out after the signal.
        document->getPage(0)->addObject(framework->createObjectFromImage(ObjectType::Image, mark, -1, true),
                                        QPointF(140, 40), false, false);
        QCOMPARE(document->getPage(0)->getObjects().size(), 2);
        // Set before the signal, because the program ends through its normal shutdown this time
        // and the fourth start needs the copies to be there still.
        E2E::keepRecoveryCopies(true);
        // What `kill` and a session's end send: no question, and the event loop ends.
        QVERIFY(::kill(::getpid(), SIGTERM) == 0);
        // The recovery manager being inactive shows that the shutdown has gone through its part.
        // The test then returns normally, so this start must end with exit code 0 and not by the
        // signal.
        QTRY_VERIFY(!CRecoveryManager::instance()->isActive());
    }

private:
    QString m_phase;
};

// The folder the working folder links to, with a file of the person's own in it.
bool linkWorkingFolder(const QString &dataFolder)
{
    // Builds the folder, two files of four bytes each and then the link, stopping at the first
    // step that fails. Making the path for chapter1 creates the linked folder as well, so its mode
    // can be set next. QFile::link fails when the name is taken, so the home must not have a
    // working folder yet.
    const QString linked = QDir::homePath() + QLatin1Char('/') + LinkedFolderName;
    QFile notes(linked + QLatin1Char('/') + PersonsFileName);
    QFile chapter(linked + QLatin1Char('/') + PersonsChapterFile);
    return QDir().mkpath(QFileInfo(chapter).path()) && QFile::setPermissions(linked, LinkedFolderMode)
        && notes.open(QIODevice::WriteOnly) && notes.write("mine") == 4 && chapter.open(QIODevice::WriteOnly)
        && chapter.write("mine") == 4 && QFile::link(linked, dataFolder + QStringLiteral("vddoc"));
}

bool linkedFolderUntouched(const QString &dataFolder)
{
    const QString linked = QDir::homePath() + QLatin1Char('/') + LinkedFolderName;
    const QFileInfo link(dataFolder + QStringLiteral("vddoc"));
    // Qt reports the rights of the current user as extra flags beside those of the owner. They are
    // masked out, or the comparison with LinkedFolderMode, which has none of them, would fail on
    // an unchanged folder.
    const QFileDevice::Permissions mode = QFileInfo(linked).permissions()
        & ~QFileDevice::Permissions(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    // Three things must hold: the link is still a link and was not replaced by a real folder, the
    // mode is unchanged, and both files have their four bytes. An emptied or deleted file has size
    // 0 and fails.
    return link.isSymLink() && mode == LinkedFolderMode
        && QFileInfo(linked + QLatin1Char('/') + PersonsFileName).size() == 4
        && QFileInfo(linked + QLatin1Char('/') + PersonsChapterFile).size() == 4;
}

// Runs the starts in turn: the first two must die by the kill, the last end as a run ends.
int runRecoveryPhases(int argc, char **argv, const QString &dataFolder)
{
    // The driving program shows no window and runs no tests; it only needs an application object
    // to start and await its child processes. Each phase makes its own full application.
    QCoreApplication app(argc, argv);
    if (!linkWorkingFolder(dataFolder)) {
        qCritical("recovery end-to-end: the linked working folder could not be made");
        return 1;
    }
    // The order is fixed, because each start works on what the one before left in the same home.
    // After a failure the rest are not run, as they would only report the same trouble again.
    for (const QString &phase : {EditPhase, RecoveredPhase, TerminatedPhase, AgainPhase}) {
        const E2E::PhaseEnd end = E2E::runInPhase(RecoveryPhaseVariable, phase, PhaseTimeoutMs);
        if (!end.finished) {
            qCritical("recovery end-to-end: the %s start did not end", qPrintable(phase));
            return 1;
        }
        // The kill -9 starts die by it; a SIGTERM ends a start as an ordinary shutdown does.
        const bool killed = end.crashed;
        const bool endsItself = phase == TerminatedPhase || phase == AgainPhase;
        // The edit and recovered starts must have been killed; one that ends on its own has failed
        // a check before reaching the kill. For the other two it is the reverse: a death by signal
        // or an exit code other than 0 is the failure.
        if (endsItself ? (killed || end.exitCode != 0) : !killed) {
            qCritical("recovery end-to-end: the %s start ended %s (code %d)", qPrintable(phase),
                      killed ? "by a signal" : "on its own", end.exitCode);
            return 1;
        }
        // Checked after each start and not once at the end, so the message names the start that
        // touched the folder.
        if (!linkedFolderUntouched(dataFolder)) {
            qCritical("recovery end-to-end: the %s start changed the linked working folder", qPrintable(phase));
            return 1;
        }
    }
    return 0;
}

} // namespace

// tst_endings_e2e.cpp: the starts that end by signals, with no private runtime folder.
int runEndingsSession(int argc, char **argv, const QString &dataFolder);

// Writes the settings first and then picks the session from the environment: the endings, the
// recovery, a guest class, the material cache, or the ordinary and account runs with both fakes.
// The order of the checks counts, since the first match returns and the later ones are not looked
// at.
int main(int argc, char **argv)
{
    // The token of an earlier login, as the settings keep it.
    const QString dataFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/inkvane/");
    // The folder must exist before the settings file and the cache files are written into it.
    // mkpath also succeeds when it is there already.
    QDir().mkpath(dataFolder);
    // The account run gets no token, so the application has to ask for a login, and its login page
    // is left standing. The other sessions start with a token and automatic login.
    if (AccountSession) {
        E2E::keepLoginPage(true);
    } else {
        // The settings object lives only in this block: leaving it writes the values to the file.
        // The application started further down must find them on disk when it reads its own
        // settings.
        QSettings config(dataFolder + QStringLiteral("config.ini"), QSettings::IniFormat);
        config.setValue(QStringLiteral("VDSetting/UserToken"), SavedToken);
        config.setValue(QStringLiteral("VDSetting/AutoLogin"), QStringLiteral("y"));
    }
    if (qgetenv("INKVANE_STARTUP_SESSION") == "endings")
        return runEndingsSession(argc, argv, dataFolder);
    if (RecoverySession) {
        const QString phase = qEnvironmentVariable(RecoveryPhaseVariable);
        // Without a phase this is the program that runs the four starts; with one it is one of
        // those starts. Both come through the same code above, so the token is in the settings
        // each time.
        if (phase.isEmpty())
            return runRecoveryPhases(argc, argv, dataFolder);
        return E2E::run(argc, argv, [phase] { return new TestRecovery(phase); });
    }
    // A guest class brings the services it needs itself.
    if (qEnvironmentVariableIsSet("INKVANE_E2E_CLASS"))
        return E2E::run(argc, argv, [] { return new TestStartUpServices; });
    if (qEnvironmentVariableIsSet("INKVANE_E2E_MATERIAL_CACHE")) {
        // The files have to be complete before the application starts, as it may read its cached
        // lists straight away. No fake is started on this path.
        seedMaterialCache(dataFolder);
        return E2E::run(argc, argv, [] { return new TestMaterialCache; });
    }
    // The service's thread needs an application object to start its loop; the run below
    // makes the real one.
    FakeCloudService fake;
    // Both servers are locals of main and outlive the application, because E2E::run has returned
    // before they are destroyed. The global pointers set below stay valid for the whole test run.
    FakeRelayServer relay;
    {
        // Kept in a block of its own so that it is gone before E2E::run makes its application: Qt
        // allows one application object at a time. The servers go on running after it.
        QCoreApplication starter(argc, argv);
        if (!fake.start(CloudPort)) {
            qCritical("the shipped cloud address 127.0.0.1:%d is taken", CloudPort);
            return 1;
        }
        if (!relay.start(RelayPort)) {
            qCritical("the shipped relay address 127.0.0.1:%d is taken", RelayPort);
            return 1;
        }
    }
    // The responders are in place before the application exists, so even its first list request
    // gets the sticker class. Setting them later could leave the first panel with the plain
    // catalogue.
    installMaterials(fake);
    theFake = &fake;
    theRelay = &relay;
    return E2E::run(argc, argv, [] { return new TestStartUpServices; });
}

#include "tst_startup_e2e.moc"
