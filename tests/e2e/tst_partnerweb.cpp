// The partner web system and the cloud space in the running application: the dialog opens
// on the served page with its class in the address, and after it was closed the next
// opening loads a new dialog on the other class; the cloud space opens behind its overlay,
// takes the page as an upload and sends a picture back; a sticker picked in the catalogue
// lands on the canvas.
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CVDGraphicsView.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "CFrontendController.h"
#include "CVDWebOrrerySystemDlg.h"
#include "WebView.h"

#include <QApplication>
#include <QDesktopServices>
#include <QBuffer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QLabel>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

// The partner site's address in the shipped settings.
constexpr quint16 PartnerPort = 8610;

const QByteArray PartnerPage = R"(<!doctype html><html><body style="margin:0;background:#2e7d32;color:white;
font:bold 40px sans-serif"><p id="c" style="padding:40px"></p><script>
document.getElementById('c').textContent = 'Partner catalogue: ' + decodeURIComponent(location.hash);
fetch('/probe?' + (typeof qt !== 'undefined' && qt.webChannelTransport ? 'bridge' : 'none'));
var leave = location.search.match(/leave=([^&]*)/);
if (leave)
  setTimeout(function() { location.href = decodeURIComponent(leave[1]); }, 200);
</script></body></html>)";

const QColor PageColour(0x2e, 0x7d, 0x32);

// The cloud space and the sticker catalogue as small pages over the bridge: once logged
// in, the cloud page posts the bridge's upload record back, and sends a picture when
// sendPicture() runs (what a person's pick in the page does); the
// catalogue page asks for the sticker when pick() runs.
const QByteArray BridgePage = R"(<!doctype html><html><head><script src="/qwebchannel.js"></script></head>
<body style="margin:0;background:#1565c0;color:white;font:bold 40px sans-serif"><p id="t" style="padding:40px"></p>
<script>
document.getElementById('t').textContent = location.pathname.indexOf('orrery') >= 0 ? 'Partner catalogue' : 'Cloud space';
var ready = new Promise(function(resolve) {
  new QWebChannel(qt.webChannelTransport, function(channel) { resolve(channel.objects.bridge); });
});
function onLogin(token) { fetch('/login?token=' + encodeURIComponent(token)); }
function onLoad() {}
function offLoad() {}
function showCloudUploadHere(show) {
  ready.then(function(bridge) {
    bridge.upFileCloudSpace(function(record) { fetch('/upload', {method: 'POST', body: record}); });
  });
}
function sendPicture() {
  ready.then(function(bridge) {
    bridge.getOpenCloudSpaceData(JSON.stringify({name: 'from-cloud.png', base64: 'data:image/png;base64,SENT'}));
  });
}
function pick() {
  ready.then(function(bridge) {
    bridge.getOrrerySystemDataJson(JSON.stringify({url: location.origin + '/files/star.png', classtype: 'image', sname: 'Gold star'}));
  });
}
</script></body></html>)";

QByteArray smallPng(const QColor &colour)
{
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Answers every request with the partner page and remembers the paths asked for.
class PageServer : public QTcpServer
{
public:
    QStringList paths;
    QByteArray upload;
    // Serve the bridge pages in place of the plain partner page.
    bool bridgePages = false;
    // Answer the pages' own address with the service's JSON "not found".
    bool pagesMissing = false;

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        auto *received = new QByteArray;
        connect(socket, &QTcpSocket::destroyed, [received] { delete received; });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            *received += socket->readAll();
            const int headerEnd = received->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QByteArray head = received->left(headerEnd).toLower();
            const int lengthAt = head.indexOf("content-length:");
            const int length = lengthAt < 0 ? 0 : head.mid(lengthAt + 15, head.indexOf('\r', lengthAt) - lengthAt - 15).trimmed().toInt();
            if (received->size() < headerEnd + 4 + length)
                return;
            const QString path = QString::fromLatin1(received->split(' ').value(1));
            paths << path;
            QByteArray type = "text/html; charset=utf-8";
            QByteArray body = bridgePages ? QByteArray(BridgePage).replace("SENT", smallPng(QColor(0x43, 0xa0, 0x47)).toBase64())
                                          : PartnerPage;
            QByteArray status = "200 OK";
            if (pagesMissing && !path.startsWith(QLatin1String("/api/"))) {
                status = "404 Not Found";
                body = R"({"code":404,"msg":"not found","data":null})";
                type = "application/json";
            } else if (path == QLatin1String("/upload")) {
                upload = received->mid(headerEnd + 4, length);
                body.clear();
            } else if (path == QLatin1String("/qwebchannel.js")) {
                QFile script(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
                script.open(QIODevice::ReadOnly);
                body = script.readAll();
                type = "application/javascript";
            } else if (path.startsWith(QLatin1String("/api/v1/pc/getUserInfo"))) {
                // The account check a login sets off: it must not fail into a box.
                body = R"({"code":0,"data":{"account":"cloudtester","nickName":"Cloud tester"}})";
                type = "application/json";
            } else if (path.startsWith(QLatin1String("/files/"))) {
                body = smallPng(QColor(0xff, 0xc1, 0x07));
                type = "image/png";
            }
            socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
};

// Records what reaches the system browser.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// What QML does: appMainWindow.showOrrerySystem(classType) on the main view's context.
void showFromQml(const QString &classType)
{
    QQuickWidget *view = E2E::viewOf(E2E::item(QStringLiteral("homeNewCanvas")));
    QVERIFY(view);
    QQmlExpression expression(view->rootContext(), nullptr,
                              QStringLiteral("appMainWindow.showOrrerySystem(\"%1\")").arg(classType));
    expression.evaluate();
    QVERIFY(!expression.hasError());
}

} // namespace

namespace {

// The header shows the account's name once the service has answered, and the file commands
// beside it move with its width: click them only after that.
bool signedInHeader()
{
    QQuickItem *account = E2E::item(QStringLiteral("headerAccount"));
    return account && account->property("text").toString() == QLatin1String("Cloud tester");
}

// What the login page stores when the service accepts a login: the token and the profile.
void logIn(const QString &token)
{
    const QJsonObject profile{{QStringLiteral("token"), token},
                              {QStringLiteral("account"), QStringLiteral("cloudtester")},
                              {QStringLiteral("nickName"), QStringLiteral("Cloud tester")}};
    CVDAppSetting::GetInstance()->setUserInfo(QString::fromUtf8(QJsonDocument(profile).toJson(QJsonDocument::Compact)));
}

class TestPartnerWeb : public QObject
{
    Q_OBJECT

    // A person's input returns once the window has taken it rather than after fixed pauses.
    std::unique_ptr<E2E::real::AwaitDelivery> m_brisk;

    PageServer m_server;

    // Runs inside the dialog's modal loop: checks the page, keeps a picture, then closes it
    // with its close button.
    void checkAndClose(const QString &classType, const QString &shotName, bool *done)
    {
        CVDWebOrrerySystemDlg *dialog = nullptr;
        QTRY_VERIFY((dialog = qobject_cast<CVDWebOrrerySystemDlg *>(QApplication::activeModalWidget())));
        QCOMPARE(dialog->title(), QStringLiteral("Orrery System"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->url().toString().endsWith(QStringLiteral("&&classid=") + classType), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_server.paths.isEmpty(), 20000);
        // The served page paints the dialog green once it has loaded.
        const QPoint centre = E2E::window()->mapFromGlobal(dialog->mapToGlobal(dialog->rect().center()));
        QVERIFY(E2E::waitForPixel(shotName, centre, PageColour, 30000));
        auto *close = dialog->findChild<QPushButton *>(QStringLiteral("webDialogClose"));
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
        *done = true;
    }

private slots:
    void cleanupTestCase() { m_brisk.reset(); }

    void initTestCase()
    {
        m_brisk = std::make_unique<E2E::real::AwaitDelivery>();
        QVERIFY(m_server.listen(QHostAddress::LocalHost, PartnerPort));
    }

    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void dialogOpensOnItsClassAndReopensOnAnother()
    {
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        CVDMainWindow *window = E2E::window();
        QTRY_VERIFY(window->getCurrentCanvasView() && window->getCurrentCanvasView()->isVisible());

        bool first = false;
        QTimer::singleShot(0, this, [&] { checkAndClose(QStringLiteral("sticker"), QStringLiteral("01-partner-sticker"), &first); });
        showFromQml(QStringLiteral("sticker"));
        QVERIFY(first);
        QVERIFY(window->isOrreryDialog());
        QCOMPARE(window->getInputType(), QStringLiteral("home"));
        QVERIFY(m_server.paths.contains(QStringLiteral("/orrery/")));

        bool second = false;
        QTimer::singleShot(0, this, [&] { checkAndClose(QStringLiteral("frame"), QStringLiteral("02-partner-frame"), &second); });
        showFromQml(QStringLiteral("frame"));
        QVERIFY(second);

        // Back on the editing page.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(window->getCurrentCanvasView()->isVisible());
        E2E::shot(QStringLiteral("03-back-to-editing"));
        // Run as root, as these runs are, the pages came up without the engine's sandbox,
        // said once, and the application lives on.
        if (::geteuid() == 0)
            QCOMPARE(E2E::logText().count(QLatin1String("without the web engine's sandbox")), 1);
    }

    void cloudSpaceLoggedOffAsksForALoginAndACancelShowsNothing()
    {
        m_server.bridgePages = true;
        CVDAppSetting::GetInstance()->setUserLogon(false);
        E2E::keepLoginPage(true);
        // The login page waits modally: its Cancel is armed before the click that opens it,
        // polled so that no wait of ours sits under the page's own loop.
        bool cancelled = false;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&answer, &cancelled] {
            if (!E2E::item(QStringLiteral("loginCancel")))
                return;
            answer.stop();
            E2E::shot(QStringLiteral("04a-cloud-space-login"));
            cancelled = E2E::real::click(QStringLiteral("loginCancel"));
        });
        answer.start(100);
        QVERIFY(E2E::real::click(QStringLiteral("headerCloudSpace")));
        QTRY_VERIFY_WITH_TIMEOUT(cancelled, 20000);
        QTRY_VERIFY(!E2E::item(QStringLiteral("loginCancel")));
        E2E::keepLoginPage(false);
        // The button's press ended inside the page's wait: the pointer leaves it, as a hand would.
        E2E::real::moveTo(QPoint(600, 600));
        CFrontendController *controller = CVDAppInstance::GetInstance()->getFrontendController();
        QVERIFY(!controller->cloudSpaceDialog());
        QVERIFY(!controller->overlay() || !controller->overlay()->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        E2E::shot(QStringLiteral("04b-cloud-space-cancelled"));
    }

    void cloudSpaceTakesThePageAndSendsAPictureBack()
    {
        m_server.bridgePages = true;
        logIn(QStringLiteral("e2e-cloud-token"));
        CVDMainWindow *window = E2E::window();
        const QString docName = window->getDocInfo().value(QStringLiteral("docName")).toString();

        QTRY_VERIFY_WITH_TIMEOUT(signedInHeader(), 20000);
        QVERIFY(E2E::real::click(QStringLiteral("headerCloudSpace")));
        CFrontendController *controller = CVDAppInstance::GetInstance()->getFrontendController();
        QTRY_VERIFY(controller->cloudSpaceDialog() && controller->cloudSpaceDialog()->isVisible());
        QVERIFY(controller->overlay() && controller->overlay()->isVisible());
        const QPoint centre = window->mapFromGlobal(controller->cloudSpaceDialog()->mapToGlobal(
            controller->cloudSpaceDialog()->rect().center()));
        QVERIFY(E2E::waitForPixel(QStringLiteral("04-cloud-space"), centre, QColor(0x15, 0x65, 0xc0), 30000));

        // The page's upload request: the page as a PNG record named after the document.
        QTRY_VERIFY_WITH_TIMEOUT(!m_server.upload.isEmpty(), 20000);
        const QJsonObject record = QJsonDocument::fromJson(m_server.upload).object();
        QCOMPARE(record.value(QStringLiteral("name")).toString(), docName + QStringLiteral(".png"));
        QVERIFY(record.value(QStringLiteral("url")).toString().startsWith(QLatin1String("data:image/png;base64,iVBOR")));
        QVERIFY(!E2E::logText().contains(QLatin1String("e2e-cloud-token")));

        // The page's picture opens as a new document while the cloud space hides.
        controller->cloudSpaceDialog()->runJavaScript(QStringLiteral("sendPicture()"));
        QTRY_VERIFY_WITH_TIMEOUT(!controller->cloudSpaceDialog()->isVisible(), 20000);
        QVERIFY(!controller->overlay()->isVisible());
        // An untouched blank document gives its tab to the opened one.
        const auto tabOpened = [] {
            for (const char *caption : {"headerDocumentCaption0", "headerDocumentCaption1"}) {
                QQuickItem *tab = E2E::item(QLatin1String(caption));
                if (tab && tab->property("text").toString().startsWith(QLatin1String("from-cloud")))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(tabOpened(), 20000);
        E2E::shot(QStringLiteral("05-cloud-picture-opened"));
    }

    void cloudSpaceAfterALogoutCarriesTheNewToken()
    {
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        CFrontendController *controller = CVDAppInstance::GetInstance()->getFrontendController();
        QPointer<CVDWebOrrerySystemDlg> old = controller->cloudSpaceDialog();
        QVERIFY(old);
        setting->setUserLogon(false);
        QTRY_VERIFY(!old);
        logIn(QStringLiteral("e2e-second-token"));

        QTRY_VERIFY_WITH_TIMEOUT(signedInHeader(), 20000);
        QVERIFY(E2E::real::click(QStringLiteral("headerCloudSpace")));
        QTRY_VERIFY(controller->cloudSpaceDialog() && controller->cloudSpaceDialog()->isVisible());
        CVDWebOrrerySystemDlg *dialog = controller->cloudSpaceDialog();
        QTRY_VERIFY_WITH_TIMEOUT(dialog->url().fragment().contains(QLatin1String("token=e2e-second-token")), 20000);
        // Its page is logged in with the new token, and no page ever saw the old one again.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.paths.contains(QStringLiteral("/login?token=e2e-second-token")), 20000);
        QCOMPARE(m_server.paths.filter(QStringLiteral("/login?token=e2e-cloud-token")).size(), 1);
        QVERIFY(!E2E::logText().contains(QLatin1String("e2e-second-token")));
        E2E::shot(QStringLiteral("05a-cloud-space-new-login"));
        // Escape closes it as its close button does.
        E2E::real::click(E2E::window()->mapFromGlobal(dialog->mapToGlobal(dialog->rect().center())));
        E2E::real::key(Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
        QVERIFY(!controller->overlay()->isVisible());
    }

    // A service that answers the cloud space with a JSON error: the dialog says so in words.
    void cloudSpaceErrorReplyIsToldInWords()
    {
        CVDAppSetting::GetInstance()->setUserLogon(false);
        m_server.pagesMissing = true;
        const auto restore = qScopeGuard([this] { m_server.pagesMissing = false; });
        logIn(QStringLiteral("e2e-cloud-token"));
        QTRY_VERIFY_WITH_TIMEOUT(signedInHeader(), 20000);
        CFrontendController *controller = CVDAppInstance::GetInstance()->getFrontendController();
        QVERIFY(!controller->cloudSpaceDialog());
        QVERIFY(E2E::real::click(QStringLiteral("headerCloudSpace")));
        QTRY_VERIFY(controller->cloudSpaceDialog() && controller->cloudSpaceDialog()->isVisible());
        CVDWebOrrerySystemDlg *dialog = controller->cloudSpaceDialog();
        const QPoint centre = E2E::window()->mapFromGlobal(dialog->mapToGlobal(dialog->rect().center()));
        QVERIFY(E2E::waitForPixel(QStringLiteral("05b-cloud-space-unavailable"), centre, QColor(0x2b, 0x2b, 0x2b), 30000));
        E2E::real::click(centre);
        E2E::real::key(Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
    }

    // A page whose process ends says so in its dialog; the application and its documents
    // live on, and the dialog still closes.
    void aPageThatCannotBeShownSaysSo()
    {
        CVDMainWindow *window = E2E::window();
        CVDGraphicsView *shown = window->getCurrentCanvasView();
        QVERIFY(shown && shown->getDocument());
        QTRY_VERIFY_WITH_TIMEOUT(signedInHeader(), 20000);
        QVERIFY(E2E::real::click(QStringLiteral("headerCloudSpace")));
        CFrontendController *controller = CVDAppInstance::GetInstance()->getFrontendController();
        QTRY_VERIFY(controller->cloudSpaceDialog() && controller->cloudSpaceDialog()->isVisible());
        CVDWebOrrerySystemDlg *dialog = controller->cloudSpaceDialog();
        auto *view = dialog->findChild<WebView *>(QStringLiteral("webDialogView"));
        QVERIFY(view);
        view->load(QUrl(QStringLiteral("chrome://kill")));
        QLabel *said = nullptr;
        const auto saysSo = [&said, view] {
            said = view->findChild<QLabel *>(QStringLiteral("webViewUnavailable"));
            return said && said->isVisible();
        };
        QTRY_VERIFY_WITH_TIMEOUT(saysSo(), 20000);
        QCOMPARE(said->text(), QStringLiteral("The web page cannot be shown."));
        E2E::shot(QStringLiteral("05b-page-cannot-be-shown"));
        E2E::real::click(dialog->findChild<QPushButton *>(QStringLiteral("webDialogClose")));
        QTRY_VERIFY(!dialog->isVisible());
        QVERIFY(window->isVisible());
        QCOMPARE(window->getCurrentCanvasView(), shown);
        QVERIFY(shown->getDocument());
    }

    void stickerFromTheCatalogueLandsOnTheCanvas()
    {
        m_server.bridgePages = true;
        CVDAppSetting::GetInstance()->setUserLogon(true);
        CVDMainWindow *window = E2E::window();
        QVERIFY(window->getCurrentCanvasView());
        CVDWebOrrerySystemDlg::releaseInstance();
        // The sticker panel's way to the catalogue.
        QVERIFY(E2E::click(QStringLiteral("rightTabMaterials")));
        QVERIFY(E2E::waitForItem(QStringLiteral("materialType_sticker")));
        QVERIFY(E2E::click(QStringLiteral("materialType_sticker")));
        QQuickItem *entry = E2E::waitForItem(QStringLiteral("materialPartner_sticker"));
        QVERIFY(entry);
        QCOMPARE(entry->property("text").toString(), QStringLiteral("Partner catalogue"));
        E2E::shot(QStringLiteral("06a-sticker-panel"));
        // Armed before the click, polled: the dialog runs its own loop until the pick hides it.
        QTimer answer;
        QString address;
        connect(&answer, &QTimer::timeout, this, [window, &answer, &address] {
            auto *dialog = qobject_cast<CVDWebOrrerySystemDlg *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            answer.stop();
            const QPoint centre = window->mapFromGlobal(dialog->mapToGlobal(dialog->rect().center()));
            QVERIFY(E2E::waitForPixel(QStringLiteral("06-sticker-catalogue"), centre, QColor(0x15, 0x65, 0xc0), 30000));
            address = dialog->url().toString();
            // What a click on a sticker in the catalogue does.
            dialog->runJavaScript(QStringLiteral("pick()"));
        });
        answer.start(100);
        QVERIFY(E2E::real::click(QStringLiteral("materialPartner_sticker")));
        QTRY_VERIFY_WITH_TIMEOUT(address.endsWith(QStringLiteral("&&classid=sticker")), 20000);
        // The page's pick was downloaded and placed; the partner dialog hid itself.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.paths.contains(QStringLiteral("/files/star.png")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(window->getSelectedObject()
                                     && window->getSelectedObject()->getOtherParams(QStringLiteral("object_name")).toString()
                                            == QStringLiteral("Gold star"),
                                 20000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        E2E::shot(QStringLiteral("07-sticker-on-canvas"));
    }

    void filesDroppedOnAPageOpenOnlyWhereDropsAreOn()
    {
        m_server.bridgePages = false;
        QTemporaryDir folder;
        const auto picture = [&folder](const QString &name) {
            const QString path = folder.filePath(name);
            QImage image(32, 32, QImage::Format_ARGB32);
            image.fill(Qt::red);
            return image.save(path) ? path : QString();
        };
        std::unique_ptr<CVDWebOrrerySystemDlg> dialog(CVDWebOrrerySystemDlg::create(600, 400, QStringLiteral("drops"), false));
        dialog->show();
        dialog->loadUrl(QStringLiteral("http://127.0.0.1:8610/orrery/drops"), QString());
        QTRY_VERIFY_WITH_TIMEOUT(dialog->url().path() == QLatin1String("/orrery/drops"), 20000);
        QWidget *engineView = nullptr;
        for (QWidget *child : dialog->webView()->findChildren<QWidget *>()) {
            if (child->inherits("QWebEngineView"))
                engineView = child;
        }
        QVERIFY(engineView);
        const auto drop = [engineView](const QString &path) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path)});
            const QPoint at = engineView->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(engineView, &enter);
            QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(engineView, &dropped);
            return enter.isAccepted() && dropped.isAccepted();
        };
        const auto documentOpened = [](const QString &name) {
            for (const char *caption : {"headerDocumentCaption0", "headerDocumentCaption1", "headerDocumentCaption2"}) {
                QQuickItem *tab = E2E::item(QLatin1String(caption));
                if (tab && tab->property("text").toString().startsWith(name))
                    return true;
            }
            return false;
        };

        // Drops off, as the partner-style dialogs have them: taken from the page, opened nowhere.
        QVERIFY(drop(picture(QStringLiteral("ignored.png"))));
        // Then on: the file opens as a document. An opening of the first would have come before.
        dialog->webView()->setDropsEnabled(true);
        QVERIFY(drop(picture(QStringLiteral("dropped.png"))));
        QTRY_VERIFY_WITH_TIMEOUT(documentOpened(QStringLiteral("dropped")), 20000);
        QVERIFY(!documentOpened(QStringLiteral("ignored")));
        // The page never became the dropped file.
        QCOMPARE(dialog->url().path(), QStringLiteral("/orrery/drops"));
        dialog->hide();
        E2E::shot(QStringLiteral("08-dropped-file-opened"));
    }

    void pagesOffTheServiceHaveNoBridgeAndLinksLeaveForTheBrowser()
    {
        m_server.bridgePages = false;
        PageServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost));
        const QString away = QStringLiteral("http://127.0.0.1:%1").arg(other.serverPort());
        UrlRecorder browser;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
        std::unique_ptr<CVDWebOrrerySystemDlg> dialog(CVDWebOrrerySystemDlg::create(600, 400, QStringLiteral("probe"), false));
        dialog->show();

        dialog->loadUrl(away + QStringLiteral("/page"), QString());
        QTRY_VERIFY_WITH_TIMEOUT(other.paths.contains(QStringLiteral("/probe?none")), 20000);

        // The allowed page has the bridge, and its own move to the other server is refused.
        dialog->loadUrl(QStringLiteral("http://127.0.0.1:8610/orrery/probe?leave=")
                            + QString::fromLatin1(QUrl::toPercentEncoding(away + QStringLiteral("/away"))),
                        QString());
        QTRY_VERIFY_WITH_TIMEOUT(m_server.paths.contains(QStringLiteral("/probe?bridge")), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(browser.opened, QList<QUrl>{QUrl(away + QStringLiteral("/away"))}, 20000);
        QVERIFY(!other.paths.contains(QStringLiteral("/away")));
        QCOMPARE(dialog->url().port(), int(PartnerPort));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }
};

} // namespace

int main(int argc, char **argv)
{
    return E2E::run(argc, argv, [] { return new TestPartnerWeb; });
}

#include "tst_partnerweb.moc"
