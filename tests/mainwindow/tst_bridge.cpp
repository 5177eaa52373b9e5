// The web pages' bridge against a recording window: answers, files written into the cache,
// and the partner downloads from a loopback file server.
#include "BridgeJS.h"
#include "CVDAppSetting.h"
#include "RecordingBridgeHost.h"
#include "WebOrigins.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// The picture is encoded in memory, so no file is involved. imageOf() undoes this for answers
// coming back from the bridge.
QString pngDataUrl(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Decodes with the bridge's own dataUrlBytes() and ignores its result. Bytes that are no picture
// give a null QImage of size 0 x 0, so a bad data URL shows up as a failed size comparison in the
// caller.
QImage imageOf(const QString &dataUrl)
{
    QByteArray bytes;
    BridgeJS::dataUrlBytes(dataUrl, &bytes);
    return QImage::fromData(bytes);
}

// Text that doesn't parse gives an empty object. A missing key then reads as 0 or as an empty
// string, so a broken answer fails the value comparisons rather than crashing the test.
QJsonObject objectOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString json(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

// Serves "/ok/<name>" with the name as body, "/fail/..." with a 500 and "/stall/..." with
// headers only; counts the requests per path.
class FileServer : public QTcpServer
{
public:
    // Keyed by the path without host and port. The server lives as long as the test object and
    // cleanup() doesn't reset the counts, so a test that compares them needs paths no other test
    // requests.
    QMap<QString, int> hits;

    // The port is known once listen() has succeeded in initTestCase(), so addresses can't be built
    // before that.
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path); }

protected:
    // Takes the raw descriptor itself instead of queueing the connection for
    // nextPendingConnection(). The socket is a child of the server and is served on the test's own
    // thread, so answers go out while a test spins the event loop, as the QTRY macros do.
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // The path is the second word of the request line: "GET /ok/a.png HTTP/1.1" gives
            // "/ok/a.png". Text without a space gives an empty path, as value() tolerates a
            // missing index.
            const QString path = QString::fromLatin1(socket->readAll().split(' ').value(1));
            ++hits[path];
            if (path.startsWith(QLatin1String("/stall/"))) {
                // Promises 100 bytes, sends none and leaves the connection open. The client sees a
                // good status but neither an end nor an error, so the transfer lasts until the
                // client gives up.
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
                return;
            }
            const bool fail = path.startsWith(QLatin1String("/fail/"));
            const QByteArray body = path.toUtf8();
            // The 500 answer carries a body too, so a client that stored the body without looking
            // at the status would leave a file behind, which the failure test checks for.
            socket->write((fail ? "HTTP/1.1 500 Oops\r\n" : "HTTP/1.1 200 OK\r\n") + QByteArray("Content-Length: ")
                          + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            // Closes after the pending bytes have been written, so the body isn't cut off.
            socket->disconnectFromHost();
        });
        // Deletion is deferred because the signal comes from the socket itself. A stalled socket
        // is released here too, once the client drops the connection.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
};

// Records what reaches the desktop's URL handlers.
class BridgeUrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by its name as a string, so it has to remain a slot that takes
    // one QUrl.
    void open(const QUrl &url) { opened << url; }
};

// The bridge and the settings are singletons, so their state outlives each test. cleanup() resets
// the recording host, the watchdog, both folders and the logon flag; the user name, the token and
// the print state stay, and a test that reads them has to set them first.
class TestBridge : public QObject
{
    Q_OBJECT

    RecordingBridgeHost m_host;
    FileServer m_server;
    BridgeJS *bridge() const { return BridgeJS::GetInstance(); }
    QString cache() const { return CVDAppSetting::GetInstance()->getTempCachePath(false); }
    // Ends in a slash, so tests append a file name directly.
    QString downloads() const { return CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/"); }
    // Empties the record while returning it, so each comparison covers just the calls made since
    // the previous one.
    QStringList takeCalls()
    {
        const QStringList calls = m_host.calls;
        m_host.calls.clear();
        return calls;
    }
    // Sends a partner request and waits until the download prompt went off again.
    QStringList request(const QVariantMap &data)
    {
        bridge()->getOrrerySystemDataJson(json(data));
        // A refused request records no prompt, and then there is nothing to wait for. The prompt
        // is recognised by the current input, so m_host.input must be set before the request. The
        // wait sits in a lambda because the QTRY macro leaves with a plain return, which a method
        // returning a list can't contain; on a timeout the test is marked failed but the caller
        // still carries on with the calls so far.
        if (m_host.calls.contains(QStringLiteral("onLoad(") + m_host.input + QLatin1Char(')')))
            [&] { QTRY_VERIFY_WITH_TIMEOUT(m_host.calls.filter(QStringLiteral("offLoad")).size() > 0, 10000); }();
        return takeCalls();
    }

private slots:
    void initTestCase()
    {
        // No port is given, so the system picks a free one and parallel runs don't collide.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        bridge()->setHost(&m_host);
    }

    void cleanup()
    {
        // Assigned in place: the bridge keeps the address handed over in initTestCase(), so the
        // object must stay where it is.
        m_host = RecordingBridgeHost();
        // Undoes the short limit set by the stall test, which would otherwise cut off later
        // downloads.
        bridge()->setDownloadWatchdog(BridgeJS::DownloadWatchdogMs);
        // Leftover files would break the tests that expect an empty folder or that count how often
        // the server is asked.
        QDir(cache()).removeRecursively();
        QDir(downloads()).removeRecursively();
        CVDAppSetting::GetInstance()->setUserLogon(false);
    }

    void canvasInfo_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("keys");
        // The keys are listed alphabetically because QJsonObject::keys() returns them sorted.
        QTest::newRow("size") << "size" << QStringList{"height", "width"};
        QTest::newRow("image") << "image" << QStringList{"imageHeight", "imageWidth", "url"};
        QTest::newRow("all") << "all" << QStringList{"height", "imageHeight", "imageWidth", "url", "width"};
        QTest::newRow("activitie") << "activitie" << QStringList{"url"};
        QTest::newRow("other keyword") << "foo" << QStringList{};
    }

    void canvasInfo()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, keys);
        // The page is 40 x 30 while the "size" answer is expected to be 800 x 600, so the two
        // can't be mixed up unnoticed.
        m_host.page = QImage(40, 30, QImage::Format_ARGB32);
        m_host.page.fill(Qt::white);
        const QString answer = bridge()->getCanvasInfo(keyword);
        QCOMPARE(objectOf(answer).keys(), keys);
        // The answer has to be compact JSON. Base64 contains no spaces either, so the check also
        // holds for answers with a picture.
        QVERIFY(!answer.contains(QLatin1Char(' ')));
        if (keyword == QLatin1String("size"))
            QCOMPARE(answer, QStringLiteral("{\"height\":600,\"width\":800}"));
        // Without a page the picture keys are left out.
        m_host.page = QImage();
        QVERIFY(!objectOf(bridge()->getCanvasInfo(keyword)).contains(QStringLiteral("url")));
    }

    void canvasPicturesAreBoundedExceptTheActivityOne()
    {
        // The longer side is brought down from 4000 to 3000, a factor of 0.75, so 2000 becomes
        // 1500 and the proportions hold.
        m_host.page = QImage(4000, 2000, QImage::Format_RGB32);
        m_host.page.fill(Qt::red);
        const QJsonObject image = objectOf(bridge()->getCanvasInfo(QStringLiteral("image")));
        QCOMPARE(image.value(QStringLiteral("imageWidth")).toInt(), 3000);
        QCOMPARE(image.value(QStringLiteral("imageHeight")).toInt(), 1500);
        // The decoded picture is measured as well, since the reported numbers alone could be right
        // while the picture was left at full size.
        QCOMPARE(imageOf(image.value(QStringLiteral("url")).toString()).size(), QSize(3000, 1500));
        const QJsonObject full = objectOf(bridge()->getCanvasInfo(QStringLiteral("activitie")));
        QCOMPARE(imageOf(full.value(QStringLiteral("url")).toString()).size(), QSize(4000, 2000));

        // Exactly one selected object: that object alone.
        m_host.selected = 1;
        // The large page is still set, so a width of 7 proves that the object was chosen over it.
        m_host.object = QImage(7, 5, QImage::Format_ARGB32);
        m_host.object.fill(Qt::blue);
        QCOMPARE(objectOf(bridge()->getCanvasInfo(QStringLiteral("image"))).value(QStringLiteral("imageWidth")).toInt(), 7);
    }

    void printFileComesInPackets()
    {
        QTemporaryDir folder;
        m_host.printFile = folder.filePath(QStringLiteral("print.png"));
        QFile file(m_host.printFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(75, 'p')); // 100 base64 characters
        // Closing flushes the 75 bytes to disk before the bridge asks for the file's size and
        // content.
        file.close();
        CVDAppSetting::GetInstance()->setUserName(QStringLiteral("Ann"));

        // This call sets up the print state that the getPrintFile() calls below draw on, so it has
        // to come first.
        const QJsonObject info = objectOf(bridge()->getPrintInfo(QStringLiteral("{\"channelcode\":\"inkvane_cloudprint\"}")));
        QCOMPARE(info.value(QStringLiteral("filename")).toString(), QStringLiteral("print.png"));
        QCOMPARE(info.value(QStringLiteral("filesize")).toInt(), 75);
        QCOMPARE(info.value(QStringLiteral("filetype")).toString(), QStringLiteral("png"));
        QCOMPARE(info.value(QStringLiteral("usenickname")).toString(), QStringLiteral("Ann"));

        // The request counts packets from 0 and the answer from 1: PacketIndex 0 comes back as
        // PackageCurrIndex 1. 75 bytes make 25 groups of three, thus 100 characters, which fit
        // into a single packet.
        const QJsonObject first = objectOf(bridge()->getPrintFile(QStringLiteral("{\"PacketIndex\":0}")));
        QCOMPARE(first.value(QStringLiteral("PackageNum")).toInt(), 1);
        QCOMPARE(first.value(QStringLiteral("PackageCurrIndex")).toInt(), 1);
        QCOMPARE(first.value(QStringLiteral("PackageData")).toString(), QString::fromLatin1(QByteArray(75, 'p').toBase64()));
        // An index past the end gets empty data, and the reported packet stays at 1, the last one,
        // instead of moving on to 2.
        const QJsonObject past = objectOf(bridge()->getPrintFile(QStringLiteral("{\"PacketIndex\":1}")));
        QCOMPARE(past.value(QStringLiteral("PackageCurrIndex")).toInt(), 1);
        QCOMPARE(past.value(QStringLiteral("PackageData")).toString(), QString());

        // Another channel answers nothing and keeps the print state.
        m_host.printFile.clear();
        // The host no longer names a file, so the packet count of 1 below can come only from what
        // the bridge kept from the first getPrintInfo().
        QCOMPARE(bridge()->getPrintInfo(QStringLiteral("{\"channelcode\":\"other\"}")), QStringLiteral("{}"));
        QCOMPARE(objectOf(bridge()->getPrintFile(QStringLiteral("{\"PacketIndex\":0}"))).value(QStringLiteral("PackageNum")).toInt(), 1);
        QCOMPARE(bridge()->checkPrintInfo(QStringLiteral("whatever")), QStringLiteral("{\"code\":0,\"result\":\"test\"}"));
    }

    void aiPicturesAreNumberedAndImported()
    {
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(Qt::green);
        const QString data = json({{QStringLiteral("aiImage"), pngDataUrl(picture)}});
        // The same picture is sent twice on purpose: equal content must still get its own number
        // and not overwrite the first file.
        bridge()->getAiCloudSpaceJsonData(data);
        bridge()->getAiCloudSpaceJsonData(data);
        const QString first = QDir(cache()).filePath(QStringLiteral("AI_0.png"));
        const QString second = QDir(cache()).filePath(QStringLiteral("AI_1.png"));
        QCOMPARE(QImage(second).size(), QSize(4, 4));
        const QStringList calls = takeCalls();
        // Two calls for each picture, the import followed by the message.
        QCOMPARE(calls.size(), 4);
        QCOMPARE(calls.at(0), QStringLiteral("loadImage(%1,image,)").arg(first));
        QVERIFY(calls.at(1).startsWith(QLatin1String("info(The image has been successfully imported")));
        QCOMPARE(calls.at(2), QStringLiteral("loadImage(%1,image,)").arg(second));
    }

    void badPageTextsWriteNothing_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("calls");
        // A valid picture, so that in the rows with a bad name the name is the sole reason for the
        // refusal.
        const QString png = pngDataUrl(QImage(2, 2, QImage::Format_RGB32));
        QTest::newRow("ai: not JSON") << "ai" << "{oops" << QStringList{};
        QTest::newRow("ai: no base64 marker") << "ai" << json({{"aiImage", "data:image/png,abc"}}) << QStringList{};
        QTest::newRow("ai: no picture") << "ai" << json({{"aiImage", "data:image/png;base64,aGVsbG8="}}) << QStringList{};
        // Unlike the "ai" slot, which stays silent on bad text, this one still switches the
        // animation off, except when the base64 entry is missing.
        QTest::newRow("open: not JSON") << "open" << "nope" << QStringList{"animation(0)"};
        QTest::newRow("open: no base64 keeps the animation") << "open" << json({{"name", "a.png"}}) << QStringList{};
        QTest::newRow("open: climbing name") << "open" << json({{"name", "../../x.png"}, {"base64", png}})
                                             << QStringList{"animation(0)"};
        QTest::newRow("open: unsupported name") << "open" << json({{"name", "x.sh"}, {"base64", png}})
                                                << QStringList{"animation(0)"};
    }

    void badPageTextsWriteNothing()
    {
        QFETCH(QString, slot);
        QFETCH(QString, text);
        QFETCH(QStringList, calls);
        if (slot == QLatin1String("ai"))
            bridge()->getAiCloudSpaceJsonData(text);
        else
            bridge()->getOpenCloudSpaceData(text);
        QCOMPARE(takeCalls(), calls);
        // A folder that doesn't exist lists no files either, so this passes whether or not the
        // bridge created the cache.
        QVERIFY(QDir(cache()).entryList(QDir::Files).isEmpty());
        // The climbing name would land two levels above the cache, where the listing of the cache
        // can't see it.
        QVERIFY(!QFile::exists(QDir(cache()).filePath(QStringLiteral("../../x.png"))));
    }

    void cloudSpaceDocumentIsWrittenAndOpened()
    {
        const QString png = pngDataUrl(QImage(2, 2, QImage::Format_RGB32));
        bridge()->getOpenCloudSpaceData(json({{QStringLiteral("name"), QStringLiteral("sent.png")}, {QStringLiteral("base64"), png}}));
        const QString path = QDir(cache()).filePath(QStringLiteral("sent.png"));
        QCOMPARE(QImage(path).size(), QSize(2, 2));
        // The list comparison fixes the order too: the animation, the cloud space and the preview
        // are dealt with before the document opens.
        QCOMPARE(takeCalls(), (QStringList{"animation(0)", "cloudSpace(0)", "closeAigcPreview()",
                                           QStringLiteral("openDocument(%1,011,0,)").arg(path)}));
    }

    void uploadsByOpenLabel()
    {
        m_host.page = QImage(3, 2, QImage::Format_RGB32);
        m_host.name = QStringLiteral("My doc");
        const QJsonObject page = objectOf(bridge()->upFileCloudSpace());
        QCOMPARE(page.value(QStringLiteral("name")).toString(), QStringLiteral("My doc.png"));
        QVERIFY(page.value(QStringLiteral("url")).toString().startsWith(QLatin1String("data:image/png;base64,")));
        QCOMPARE(imageOf(page.value(QStringLiteral("url")).toString()).size(), QSize(3, 2));
        // The page is sent straight from memory under the document's name, and no copy may remain
        // in the cache.
        QVERIFY(!QFile::exists(QDir(cache()).filePath(QStringLiteral("My doc.png"))));

        QTemporaryDir folder;
        m_host.uploadPath = folder.filePath(QStringLiteral("ai.png"));
        QVERIFY(QImage(5, 5, QImage::Format_RGB32).save(m_host.uploadPath));
        // Label 1 sends the file at uploadPath instead of the page. The file is a PNG, yet the
        // answer is a JPEG data URL, and the user's file has to survive the upload.
        m_host.openLabel = 1;
        const QJsonObject ai = objectOf(bridge()->upFileCloudSpace());
        QCOMPARE(ai.value(QStringLiteral("name")).toString(), QStringLiteral("ai.png"));
        QVERIFY(ai.value(QStringLiteral("url")).toString().startsWith(QLatin1String("data:image/jpeg;base64,")));
        QVERIFY(QFile::exists(m_host.uploadPath));

        // With no page to draw, label 0 answers an empty string, as does label 7, which stands for
        // a value the bridge doesn't handle.
        m_host.page = QImage();
        m_host.openLabel = 0;
        QCOMPARE(bridge()->upFileCloudSpace(), QString());
        m_host.openLabel = 7;
        QCOMPARE(bridge()->upFileCloudSpace(), QString());
    }

    void autoLoginKeepsTheOldToken()
    {
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        setting->setUserLogon(false);
        setting->setUserToken(QStringLiteral("old-token"));
        // While logged off, the stored token is withheld, so the answer is empty although
        // "old-token" is in the settings.
        QCOMPARE(bridge()->getUserToken(), QString());
        // Even text that doesn't parse logs the user on; the stored token is then handed out
        // unchanged.
        bridge()->autoLogin(QStringLiteral("not json"));
        QVERIFY(setting->getUserLogon());
        QCOMPARE(bridge()->getUserToken(), QStringLiteral("old-token"));
        // The token is a number here, not a string, so it is passed over while the nickname from
        // the same text is taken.
        bridge()->autoLogin(json({{QStringLiteral("nickName"), QStringLiteral("Bo")}, {QStringLiteral("token"), 5}}));
        QCOMPARE(setting->getUserName(), QStringLiteral("Bo"));
        QCOMPARE(setting->getUserToken(), QStringLiteral("old-token"));
        bridge()->autoLogin(json({{QStringLiteral("token"), QStringLiteral("new-token")}}));
        QCOMPARE(bridge()->getUserToken(), QStringLiteral("new-token"));
    }

    void partnerLoginByInputType()
    {
        m_host.input = QStringLiteral("resources");
        bridge()->pcAutoLoginDialog();
        QCOMPARE(takeCalls(), (QStringList{"hidePartner()", "login(inputType=resources)"}));
        m_host.input = QStringLiteral("home");
        bridge()->pcAutoLoginDialog();
        QCOMPARE(takeCalls(), QStringList{"login()"});
        // Once the user is logged on, the input no longer leads to a login dialog: "home" now goes
        // straight to the partner login.
        CVDAppSetting::GetInstance()->setUserLogon(true);
        bridge()->pcAutoLoginDialog();
        QCOMPARE(takeCalls(), QStringList{"loginPartner()"});
    }

    void popupOpensOnlyWebAddresses()
    {
        BridgeUrlRecorder recorder;
        // The refused schemes are hooked too. If the bridge let one through, it would appear in
        // the recorder instead of starting a program on the desktop.
        for (const char *scheme : {"file", "http", "https", "javascript"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &recorder, "open");
        bridge()->popupUrlWindow(QStringLiteral("file:///etc/passwd"));
        bridge()->popupUrlWindow(QStringLiteral("javascript:alert(1)"));
        bridge()->popupUrlWindow(QString());
        bridge()->popupUrlWindow(QStringLiteral("https://example.org/a"));
        // The handlers apply to the whole process, and a failing QCOMPARE returns at once, so they
        // are taken off before the comparison.
        for (const char *scheme : {"file", "http", "https", "javascript"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        QCOMPARE(recorder.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/a"))});
    }

    void onlyTheServicesPagesReachTheBridge_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        // The shipped settings name the test service at http://127.0.0.1:8610.
        QTest::newRow("account centre") << "http://127.0.0.1:8610/account/#/front/Cloud" << true;
        // Each of the next three rows changes one part of the allowed address. The host is
        // compared as text, so localhost is refused although it usually reaches the same machine.
        QTest::newRow("another port") << "http://127.0.0.1:8611/account" << false;
        QTest::newRow("another scheme") << "https://127.0.0.1:8610/account" << false;
        QTest::newRow("another host name") << "http://localhost:8610/account" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("empty") << "" << false;
    }

    void onlyTheServicesPagesReachTheBridge()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(WebOrigins::isAllowed(QUrl(url)), allowed);
    }

    void downloadFileNames_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("eps") << "https://x.org/a/b.eps?q=1" << ".eps";
        QTest::newRow("no suffix") << "https://x.org/a/b" << "";
        QTest::newRow("long suffix") << "https://x.org/a/b.toolong" << "";
        // The slashes are percent-encoded and turn into real ones when decoded. The suffix is
        // dropped as well, because it contains a character other than a letter or digit.
        QTest::newRow("climbing") << "https://x.org/a/..%2F..%2Fb.p$g" << "";
    }

    void downloadFileNames()
    {
        QFETCH(QString, url);
        QFETCH(QString, suffix);
        const QString name = BridgeJS::downloadFileName(QUrl(url));
        // The name is 40 characters plus the suffix with its dot, so ".eps" gives 44. This is what
        // proves a dropped suffix, since endsWith() is true for an empty string.
        QCOMPARE(name.size(), 40 + suffix.size());
        QVERIFY(name.endsWith(suffix));
        QVERIFY(!name.contains(QLatin1Char('/')));
    }

    void sameAddressDownloadsOnce()
    {
        m_host.input = QStringLiteral("home");
        const QString a = m_server.url(QStringLiteral("/ok/one/pic.png"));
        // Same last part as the first address but another folder, so naming the file after
        // "pic.png" alone would mix the two up.
        const QString b = m_server.url(QStringLiteral("/ok/two/pic.png"));
        const QStringList first = request({{QStringLiteral("url"), a}, {QStringLiteral("sname"), QStringLiteral("Pic")}});
        QCOMPARE(first.first(), QStringLiteral("onLoad(home)"));
        QCOMPARE(first.at(1), QStringLiteral("offLoad(home)"));
        const QString fileA = downloads() + BridgeJS::downloadFileName(QUrl(a));
        QCOMPARE(first.at(2), QStringLiteral("openDocument(%1,100,1,Pic)").arg(fileA));
        // Asks for the first address again; its count must stay at 1 because the file is already
        // in the downloads folder.
        request({{QStringLiteral("url"), a}});
        request({{QStringLiteral("url"), b}});
        QCOMPARE(m_server.hits.value(QStringLiteral("/ok/one/pic.png")), 1);
        QCOMPARE(m_server.hits.value(QStringLiteral("/ok/two/pic.png")), 1);
        QFile file(downloads() + BridgeJS::downloadFileName(QUrl(b)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The server sends the path as the body, so the content shows which address the file came
        // from.
        QCOMPARE(file.readAll(), QByteArray("/ok/two/pic.png"));
    }

    void failedDownloadWritesNothingAndTheNextSucceeds()
    {
        const QString failing = m_server.url(QStringLiteral("/fail/a.png"));
        const QStringList calls = request({{QStringLiteral("url"), failing}});
        QVERIFY(calls.contains(QStringLiteral("warning(Download failed, please download again!)")));
        QVERIFY(!QFile::exists(downloads() + BridgeJS::downloadFileName(QUrl(failing))));
        // The file has the same last part as the failed one, and the earlier failure must not hold
        // up or spoil this request.
        const QStringList next = request({{QStringLiteral("url"), m_server.url(QStringLiteral("/ok/a.png"))}});
        QVERIFY(next.filter(QStringLiteral("warning")).isEmpty());
        QVERIFY(!next.filter(QStringLiteral("loadImage")).isEmpty());
    }

    void stalledDownloadEndsAtTheWatchdog()
    {
        // Well below the 10 seconds request() waits, so the bridge's limit ends the transfer and
        // not the test's own timeout.
        bridge()->setDownloadWatchdog(300);
        const QStringList calls = request({{QStringLiteral("url"), m_server.url(QStringLiteral("/stall/a.png"))}});
        QVERIFY(calls.contains(QStringLiteral("warning(Download failed, please download again!)")));
    }

    void secondRequestAbortsTheFirst()
    {
        // Sent directly because request() would wait for the stalled transfer to end.
        bridge()->getOrrerySystemDataJson(json({{QStringLiteral("url"), m_server.url(QStringLiteral("/stall/b.png"))}}));
        // The second request must meet a transfer that is really under way, so wait until the
        // server has seen the first.
        QTRY_COMPARE(m_server.hits.value(QStringLiteral("/stall/b.png")), 1);
        const QStringList calls = request({{QStringLiteral("url"), m_server.url(QStringLiteral("/ok/c.png"))}});
        // Being replaced isn't a failure: the aborted download gives no warning and opens nothing,
        // which leaves one import, that of the second file.
        QVERIFY(calls.filter(QStringLiteral("warning")).isEmpty());
        QCOMPARE(calls.filter(QStringLiteral("loadImage")).size(), 1);
        QVERIFY(!QFile::exists(downloads() + BridgeJS::downloadFileName(QUrl(m_server.url(QStringLiteral("/stall/b.png"))))));
    }

    void resourcesOpenByKindAndInput_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("calls");
        // "%P" stands for the downloaded file, whose path isn't known until the server has its
        // port. The request sends the class type "sticker", yet an eps file is imported as
        // "image".
        QTest::newRow("resources eps") << "resources" << "d.eps"
                                       << QStringList{"hidePartner()", "loadImage(%P,image,S)", "hidePartner()"};
        QTest::newRow("home eps") << "home" << "d.eps" << QStringList{"openResourceDocument(%P,S)"};
        QTest::newRow("home art pen") << "home" << "d.bie"
                                      << QStringList{"newDocument(1280x720@300,white)", "createArtPenImages(%P,S)",
                                                     "closeNewImage()"};
        QTest::newRow("resources document") << "resources" << "d.pvd"
                                            << QStringList{"openResourceDocument(%P,)", "hidePartner()"};
        // Suffixes are matched with case, so "PVD" isn't taken for a document and is imported
        // under the class type from the request.
        QTest::newRow("upper-case suffix is other") << "resources" << "d.PVD"
                                                    << QStringList{"loadImage(%P,sticker,S)", "hidePartner()"};
    }

    void resourcesOpenByKindAndInput()
    {
        QFETCH(QString, input);
        QFETCH(QString, name);
        QFETCH(QStringList, calls);
        m_host.input = input;
        const QString url = m_server.url(QStringLiteral("/ok/") + name);
        QStringList got = request({{QStringLiteral("url"), url}, {QStringLiteral("classtype"), QStringLiteral("sticker")},
                                   {QStringLiteral("sname"), QStringLiteral("S")}});
        got = got.mid(2); // the prompt on and off
        // The name depends on the full address including the port, so it is worked out here with
        // the bridge's own function.
        calls.replaceInStrings(QStringLiteral("%P"), downloads() + BridgeJS::downloadFileName(QUrl(url)));
        QCOMPARE(got, calls);
    }

    void requestsWithoutAWebAddressDoNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << "{";
        QTest::newRow("no url") << "{\"sname\":\"x\"}";
        QTest::newRow("empty url") << "{\"url\":\"\"}";
        QTest::newRow("file address") << "{\"url\":\"file:///etc/passwd\"}";
    }

    void requestsWithoutAWebAddressDoNothing()
    {
        QFETCH(QString, text);
        // Called directly, since a refused request shows no prompt and there is no end to wait
        // for.
        bridge()->getOrrerySystemDataJson(text);
        QCOMPARE(takeCalls(), QStringList());
        // cleanup() removes the downloads folder after each test, so it may not exist at all here.
        QVERIFY(!QDir(downloads()).exists() || QDir(downloads()).entryList(QDir::Files).isEmpty());
    }
};

} // namespace

// Supplies main() with the application object and runs the private slots in the order they are
// declared. The include below is needed because the Q_OBJECT classes are defined in this .cpp and
// not in a header.
QTEST_MAIN(TestBridge)
#include "tst_bridge.moc"
