#include "CHttpApi.h"
#include "CHttpItem.h"
#include "CStartUpThread.h"
#include "CloudEnvelope.h"
#include "CNetworkUtility.h"
#include "CloudTestSupport.h"
#include "HostileHttpService.h"
#include "NetworkAccess.h"
#include "TestHelpers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using Sender = std::function<void(CHttpItem *, const QString &, CHttpItem::ReplyCallback)>;
Q_DECLARE_METATYPE(Sender)
// Sends one request of a kind to the service at base; done tells whether it failed.
using KindSender = std::function<void(const QString &base, const std::function<void(bool failed)> &done)>;
Q_DECLARE_METATYPE(KindSender)
Q_DECLARE_METATYPE(NetworkAccess::Kind)

namespace {
using Kind = NetworkAccess::Kind;
const QList<Kind> AllKinds{Kind::Answer, Kind::Check, Kind::Upload, Kind::Poll, Kind::File, Kind::Stream};
using Framing = HostileHttpService::Framing;

struct Answer {
    QNetworkReply::NetworkError error;
    QByteArray body;
};

// A figure of this process's memory from /proc/self/status, in bytes: "VmRSS" now,
// "VmHWM" the most since resetPeak().
qint64 memoryFigure(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// What the kernel may hold between the stand-in and us on loopback: the largest receive and send
// buffers a socket may grow to. Bytes sent past the cap may wait there, unread by anyone.
qint64 socketBufferBytes()
{
    qint64 total = 0;
    for (const QString &name : {QStringLiteral("tcp_rmem"), QStringLiteral("tcp_wmem")}) {
        QFile limits(QStringLiteral("/proc/sys/net/ipv4/") + name);
        if (limits.open(QIODevice::ReadOnly))
            total += limits.readAll().simplified().split(' ').value(2).toLongLong();
    }
    return total;
}

// How many entries a folder of /proc lists: this process's threads or descriptors.
int procEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size();
}

void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Listens on a free loopback port with an accept queue as long as the system allows:
// QTcpServer's own holds 50, and the connections of a larger burst beyond it would wait a
// second for the kernel to try them again.
bool listenForBurst(QTcpServer &server)
{
    const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(handle, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(handle, SOMAXCONN) != 0 || !server.setSocketDescriptor(handle)) {
        ::close(handle);
        return false;
    }
    return true;
}

// A keep-alive stand-in whose every answer names its request ("/n/<id>" answers
// {"id":<id>}) and whose one request, each time it arrives, meets a fault: its body cut
// short of the declared length, or the connection dropped while the header goes out.
class KeepAliveService : public QObject
{
public:
    enum class Fault { CutBody, DroppedInHeader };

    KeepAliveService(int faultyId, Fault fault)
        : m_faultyId(faultyId)
        , m_fault(fault)
    {
        m_listening = listenForBurst(m_server);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    bool isListening() const { return m_listening; }
    QString url(int id) const { return QStringLiteral("http://127.0.0.1:%1/n/%2").arg(m_server.serverPort()).arg(id); }
    // How often each request arrived whole.
    const QMap<int, int> &arrivals() const { return m_arrivals; }
    // Each answer goes out delayMs after its request arrived.
    void setDelay(int delayMs) { m_delayMs = delayMs; }
    // The most requests that waited for their answers at once.
    int mostInFlight() const { return m_mostInFlight; }
    // The requests in the order they arrived.
    const QList<int> &order() const { return m_order; }

private:
    void read(QTcpSocket *socket)
    {
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        for (;;) {
            const int headerEnd = buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                break;
            const QByteArray head = buffer.left(headerEnd);
            const int lengthAt = head.toLower().indexOf("content-length:");
            const int length = lengthAt < 0 ? 0 : head.mid(lengthAt + 15, head.indexOf('\r', lengthAt) - lengthAt - 15).trimmed().toInt();
            if (buffer.size() < headerEnd + 4 + length)
                break;
            buffer.remove(0, headerEnd + 4 + length);
            const int id = head.split(' ').value(1).split('/').value(2).toInt();
            ++m_arrivals[id];
            m_order.append(id);
            const QByteArray body = R"({"id":)" + QByteArray::number(id) + R"(,"padding":")" + QByteArray(64, 'p') + "\"}";
            const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                                      + QByteArray::number(body.size()) + "\r\n\r\n" + body;
            if (m_delayMs > 0) {
                m_mostInFlight = qMax(m_mostInFlight, ++m_inFlight);
                QPointer<QTcpSocket> late(socket);
                QTimer::singleShot(m_delayMs, this, [this, late, answer] {
                    --m_inFlight;
                    if (late && late->state() == QAbstractSocket::ConnectedState)
                        late->write(answer);
                });
                continue;
            }
            if (id != m_faultyId) {
                socket->write(answer);
                continue;
            }
            socket->write(m_fault == Fault::CutBody ? answer.left(answer.size() - 9) : answer.left(20));
            socket->flush();
            socket->disconnectFromHost();
            return;
        }
        socket->setProperty("buffer", buffer);
    }

    QTcpServer m_server;
    int m_faultyId;
    Fault m_fault;
    bool m_listening = false;
    QMap<int, int> m_arrivals;
    QList<int> m_order;
    int m_delayMs = 0;
    int m_inFlight = 0;
    int m_mostInFlight = 0;
};
} // namespace

// The request item against the fake service: one answer per request whatever the wire
// does, the inactivity time-out, the expired-login hand-over and the multipart forms.
class TestHttpItem : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_fx = std::make_unique<CloudFixture>(); }
    void cleanup()
    {
        for (NetworkAccess::Kind kind : AllKinds) {
            NetworkAccess::setDeadlineForTesting(kind, 0);
            NetworkAccess::setWaitForTesting(kind, 0);
        }
        NetworkAccess::setIdleManagerLifeForTesting(0);
        m_client.reset();
        m_api.reset();
        m_fx.reset();
    }

    void answersOnce_data();
    void answersOnce();
    void expiredLogin_data();
    void expiredLogin();
    void multipartForms_data();
    void multipartForms();
    void redirectChainCarryingBodies();
    void redirectHopsChecked_data();
    void redirectHopsChecked();
    void destroyedParentAbortsWithoutAnswer();
    void givenUpRequestEndsOnceAndGoesNoFurther_data();
    void givenUpRequestEndsOnceAndGoesNoFurther();
    void oversizedAnswerIsCut_data();
    void oversizedAnswerIsCut();
    void deadlineEndsATrickle_data();
    void deadlineEndsATrickle();
    void neverEndingAnswersLeaveNoConnection();
    void chunkedAnswerBoundedByItsKind_data();
    void chunkedAnswerBoundedByItsKind();
    void gigabyteAnswerEndsWithItsKindsError_data();
    void gigabyteAnswerEndsWithItsKindsError();
    void oneCutAnswerFailsOnlyItsRequest_data();
    void oneCutAnswerFailsOnlyItsRequest();
    void thousandRequestsHoldAFewThreads();
    void requestsGivenUpWhileWaitingAreNeverSent();
    void burstOfChecksSendsNothingGivenUpAndHoldsNothing();

private:
    // Sends through a fresh item and collects its answers until quietMs after the first.
    QList<Answer> exchange(const Sender &send, int quietMs, QPointer<CHttpItem> *itemOut = nullptr);

    // The back end of the settings becomes base.
    void pointBackEndAt(const QString &base);

    std::unique_ptr<CloudFixture> m_fx;
    QTemporaryDir m_files;
    std::unique_ptr<CHttpApi> m_api;
    std::unique_ptr<CNetworkUtility> m_client;
    std::function<void()> m_reportDone;
};

void TestHttpItem::pointBackEndAt(const QString &base)
{
    // Written through QSettings: its process-wide cache would keep the file's earlier text
    // when a rewrite of the same size (any two loopback ports) keeps the time stamp it read.
    QSettings ini(m_fx->appDir.filePath("setting/setting.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("transfer/BackEndUrl"), base);
    ini.sync();
    QCOMPARE(ini.status(), QSettings::NoError);
    CVDAppInstance::ReleaseInstance();
    CVDAppSetting::ReleaseInstance();
    QCOMPARE(CVDAppSetting::GetInstance()->getBackEndUrl(), base);
    CVDAppInstance::GetInstance()->setMainWindow(&m_fx->window);
}

QList<Answer> TestHttpItem::exchange(const Sender &send, int quietMs, QPointer<CHttpItem> *itemOut)
{
    auto answers = std::make_shared<QList<Answer>>();
    auto *item = new CHttpItem(this);
    if (itemOut)
        *itemOut = item;
    send(item, m_fx->url("/item"),
         [answers](QNetworkReply::NetworkError error, QByteArray body) { answers->append({error, body}); });
    if (!QTest::qWaitFor([&] { return !answers->isEmpty(); }, 10000))
        return {};
    QTest::qWait(quietMs);
    return *answers;
}

void TestHttpItem::answersOnce_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("error");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("quietMs");
    QTest::addColumn<int>("abandoned");

    QTest::newRow("error then finished") << FakeReply::json(R"({"code":-1})", 404) << 5
                                         << int(QNetworkReply::ContentNotFoundError) << QByteArray() << 200 << 0;
    FakeReply stall = FakeReply::json(R"({"code":0})");
    stall.delivery = FakeReply::Delivery::Stall;
    stall.stallMs = 2500;
    // The late body is never delivered: the stalled transfer was given up, its connection
    // closed before the body was due.
    QTest::newRow("stall") << stall << 1 << int(QNetworkReply::TimeoutError) << QByteArray() << 200 << 1;
    FakeReply trickle = FakeReply::json(R"({"code":0,"data":"slow"})");
    trickle.delivery = FakeReply::Delivery::Trickle;
    trickle.trickleBytes = 4;
    trickle.trickleIntervalMs = 300; // about 1.5 s in all, longer than the time-out
    QTest::newRow("trickle longer than the time-out") << trickle << 1 << int(QNetworkReply::NoError)
                                                      << QByteArray(R"({"code":0,"data":"slow"})") << 200 << 0;
    QTest::newRow("not JSON") << FakeReply::bytes("<html>busy</html>", "text/html") << 5
                              << int(QNetworkReply::NoError) << QByteArray("<html>busy</html>") << 200 << 0;
    FakeReply cut = FakeReply::json(R"({"code":0,"data":"cut"})");
    cut.delivery = FakeReply::Delivery::CutShort;
    cut.cutBy = 5;
    QTest::newRow("cut short") << cut << 5 << int(QNetworkReply::RemoteHostClosedError) << QByteArray() << 200 << 0;
    QTest::newRow("redirect loop") << FakeReply::redirect("/item") << 5 << int(QNetworkReply::TooManyRedirectsError)
                                   << QByteArray() << 200 << 0;
}

void TestHttpItem::answersOnce()
{
    QFETCH(FakeReply, reply);
    QFETCH(int, timeout);
    QFETCH(int, error);
    QFETCH(QByteArray, body);
    QFETCH(int, quietMs);
    QFETCH(int, abandoned);
    m_fx->fake.setReply("/item", reply);

    QPointer<CHttpItem> item;
    const QList<Answer> answers = exchange(
        [timeout](CHttpItem *i, const QString &url, CHttpItem::ReplyCallback cb) {
            i->sendRequest(false, url, {{"Accept", "application/json"}}, "application/json", QString(), cb, nullptr,
                           timeout);
        },
        quietMs, &item);
    QCOMPARE(answers.size(), 1);
    QCOMPARE(int(answers.first().error), error);
    QCOMPARE(answers.first().body, body);
    QTRY_COMPARE(m_fx->fake.abandonedConnections(), abandoned);
    // The item releases itself once its reply is over.
    QTRY_VERIFY(item.isNull());
}

void TestHttpItem::expiredLogin_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("loggedOn");
    QTest::addColumn<int>("calls");
    QTest::newRow("12 while logged on") << QByteArray(R"({"code":12,"result":"expired"})") << true << 1;
    QTest::newRow("12 while logged out") << QByteArray(R"({"code":12})") << false << 0;
    QTest::newRow("12 as text") << QByteArray(R"({"code":"12"})") << true << 0;
    QTest::newRow("other code") << QByteArray(R"({"code":13})") << true << 0;
}

void TestHttpItem::expiredLogin()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, loggedOn);
    QFETCH(int, calls);
    if (loggedOn)
        m_fx->logOn("user-token");
    m_fx->fake.setReply("/item", FakeReply::json(body));
    int answersAtHandOver = -1;
    int answered = 0;
    m_fx->window.onExpired = [&] { answersAtHandOver = answered; };

    const QList<Answer> answers = exchange(
        [&answered](CHttpItem *i, const QString &url, CHttpItem::ReplyCallback cb) {
            i->sendRequest(true, url, {}, "application/json", "{}",
                           [&answered, cb](QNetworkReply::NetworkError e, QByteArray b) {
                               ++answered;
                               cb(e, b);
                           },
                           nullptr, 5);
        },
        100);
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first().body, body);
    QCOMPARE(m_fx->window.expiredCalls, calls);
    if (calls)
        QCOMPARE(answersAtHandOver, 0); // before the callback
}

void TestHttpItem::multipartForms_data()
{
    const QString pic = m_files.filePath("pic.png");
    const QString mask = m_files.filePath("mask.png");
    {
        QFile f(pic);
        f.open(QIODevice::WriteOnly);
        f.write("PICTURE");
        QFile m(mask);
        m.open(QIODevice::WriteOnly);
        m.write("MASK");
    }
    QTest::addColumn<Sender>("send");
    QTest::addColumn<QString>("form");
    // Disposition and body of each part, in order.
    QTest::addColumn<QList<QByteArray>>("parts");

    auto text = [](const char *name) { return QByteArray("form-data; name=\"") + name + "\""; };
    auto file = [](const char *name, const char *fileName) {
        return QByteArray("form-data; name=\"") + name + "\"; filename=\"" + fileName + "\"";
    };
    QTest::newRow("multipart: fields sorted, then the file")
        << Sender([pic](CHttpItem *i, const QString &u, CHttpItem::ReplyCallback cb) {
               i->postMultipart(u, {}, {{"zeta", "z"}, {"alpha", QString::fromUtf8("\xc3\xbc")}}, pic, cb, nullptr, 5);
           })
        << "postMultipart"
        << QList<QByteArray>{text("alpha"), "\xc3\xbc", text("zeta"), "z", file("file", "pic.png"), "PICTURE"};
    QTest::newRow("multipart: no fields")
        << Sender([pic](CHttpItem *i, const QString &u, CHttpItem::ReplyCallback cb) {
               i->postMultipart(u, {}, {}, pic, cb, nullptr, 5);
           })
        << "postMultipart" << QList<QByteArray>{file("file", "pic.png"), "PICTURE"};
    QTest::newRow("magic pen")
        << Sender([pic, mask](CHttpItem *i, const QString &u, CHttpItem::ReplyCallback cb) {
               i->postAIMagicPenFilling(u, {}, {{"prompt", "sky"}}, pic, mask, cb, nullptr, 5);
           })
        << "postAIMagicPenFilling"
        << QList<QByteArray>{text("prompt"), "sky", file("file", "pic.png"), "PICTURE", file("maskfile", "mask.png"),
                             "MASK"};
    QTest::newRow("face separate")
        << Sender([pic](CHttpItem *i, const QString &u, CHttpItem::ReplyCallback cb) {
               i->postFaceSeparate(u, {}, pic, 640, 480, 7, cb, nullptr, 5);
           })
        << "postFaceSeparate"
        << QList<QByteArray>{text("width"), "640", text("height"), "480", text("size"), "7", file("image", "pic.png"),
                             "PICTURE"};
    QTest::newRow("whole file as one chunk")
        << Sender([pic](CHttpItem *i, const QString &u, CHttpItem::ReplyCallback cb) {
               i->postFile(u, {}, pic, QString::fromUtf8("n\xc3\xa4me\xe2\x82\xac"), "upload.bin", "0123abcd", 7, cb,
                           nullptr, 5);
           })
        << "postFile"
        << QList<QByteArray>{text("name"),   "n\xe4me?",  text("md5"),    "0123abcd",
                             text("size"),   "7",         text("chunk"),  "0",
                             text("chunks"), "1",         file("file", "upload.bin"), "PICTURE"};
    QTest::newRow("type and file")
        << Sender([pic](CHttpItem *i, const QString &u, CHttpItem::ReplyCallback cb) {
               i->postTypeFile(u, {}, pic, cb, nullptr, 5);
           })
        << "postTypeFile" << QList<QByteArray>{text("type"), "1", file("file", "pic.png"), "PICTURE"};
    QTest::newRow("super resolution")
        << Sender([pic](CHttpItem *i, const QString &u, CHttpItem::ReplyCallback cb) {
               i->postSuperResolution(u, {}, pic, "hd", 4, cb, nullptr, 5);
           })
        << "postSuperResolution"
        << QList<QByteArray>{text("mode"), "hd", text("upscaleFactor"), "4", text("type"), "1",
                             file("file", "pic.png"), "PICTURE"};
    StyleTransferParams style;
    style.imagePath = pic;
    style.width = 300;
    style.height = 200;
    style.styleChannels = 3;
    style.styleImageWidth = 0;
    style.styleImageHeight = 0;
    style.styleRatio = 0.5;
    style.colorRatio = 1.0;
    style.styledType = "candy";
    QTest::newRow("stylize without a style image")
        << Sender([style](CHttpItem *i, const QString &u, CHttpItem::ReplyCallback cb) {
               i->postStylize(u, {}, style, cb, nullptr, 5);
           })
        << "postStylize"
        << QList<QByteArray>{file("image", "pic.png"), "PICTURE", text("width"), "300", text("height"), "200",
                             text("style_channels"), "3", file("style_image", ""), "", text("style_image_width"), "0",
                             text("style_image_height"), "0", text("style_ratio"), "0.5", text("color_ratio"), "1",
                             text("image_styled_type"), "candy"};
    style.styleImagePath = mask;
    style.styleRatio = 0.123456789;
    QTest::newRow("stylize with a style image")
        << Sender([style](CHttpItem *i, const QString &u, CHttpItem::ReplyCallback cb) {
               i->postStylize(u, {}, style, cb, nullptr, 5);
           })
        << "postStylize"
        << QList<QByteArray>{file("image", "pic.png"), "PICTURE", text("width"), "300", text("height"), "200",
                             text("style_channels"), "3", file("style_image", "mask.png"), "MASK",
                             text("style_image_width"), "0", text("style_image_height"), "0", text("style_ratio"),
                             "0.123457", text("color_ratio"), "1", text("image_styled_type"), "candy"};
}

void TestHttpItem::multipartForms()
{
    QFETCH(Sender, send);
    QFETCH(QString, form);
    QFETCH(QList<QByteArray>, parts);
    QPointer<CHttpItem> item;
    const QList<Answer> answers = exchange(send, 0, &item);
    QCOMPARE(answers.size(), 1);

    const QList<FakeRequest> requests = m_fx->fake.requestsTo("/item");
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().method, QByteArray("POST"));
    QVERIFY(requests.first().header("Content-Type").startsWith("multipart/form-data; boundary="));
    const QList<FakePart> sent = FakeCloudService::splitMultipart(requests.first());
    QCOMPARE(sent.size(), parts.size() / 2);
    for (int i = 0; i < sent.size(); ++i) {
        // Exactly one header per part: its disposition.
        QCOMPARE(sent.at(i).headerLines, QList<QByteArray>{"Content-Disposition: " + parts.at(2 * i)});
        QCOMPARE(sent.at(i).body, parts.at(2 * i + 1));
    }
}

void TestHttpItem::redirectChainCarryingBodies()
{
    m_fx->fake.setReply("/item", FakeReply::redirect("/hop"));
    m_fx->fake.setReply("/hop", FakeReply::redirect("/final", 307));
    m_fx->fake.setReply("/final", FakeReply::json(R"({"code":0,"data":"here"})"));
    const QList<Answer> answers = exchange(
        [](CHttpItem *i, const QString &url, CHttpItem::ReplyCallback cb) {
            i->sendRequest(false, url, {}, QString(), QString(), cb, nullptr, 5);
        },
        100);
    QCOMPARE(answers.size(), 1);
    QCOMPARE(int(answers.first().error), int(QNetworkReply::NoError));
    QCOMPARE(answers.first().body, QByteArray(R"({"code":0,"data":"here"})")); // the hops' bodies are dropped
    QCOMPARE(m_fx->fake.requestsTo("/final").size(), 1);
}

void TestHttpItem::redirectHopsChecked_data()
{
    QTest::addColumn<QString>("refusedPath"); // the hop the check refuses
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("followed");
    QTest::newRow("every hop allowed") << "/elsewhere" << int(QNetworkReply::NoError) << true;
    QTest::newRow("first hop refused") << "/hop" << int(QNetworkReply::InsecureRedirectError) << false;
    QTest::newRow("second hop refused") << "/final" << int(QNetworkReply::InsecureRedirectError) << false;
}

void TestHttpItem::redirectHopsChecked()
{
    QFETCH(QString, refusedPath);
    QFETCH(int, error);
    QFETCH(bool, followed);
    m_fx->fake.setReply("/item", FakeReply::redirect("/hop"));
    m_fx->fake.setReply("/hop", FakeReply::redirect("/final", 307));
    m_fx->fake.setReply("/final", FakeReply::json(R"({"code":0,"data":"here"})"));
    QStringList asked;
    const QList<Answer> answers = exchange(
        [&](CHttpItem *i, const QString &url, CHttpItem::ReplyCallback cb) {
            i->setRedirectCheck([&asked, refusedPath](const QUrl &hop) {
                asked << hop.path();
                return hop.path() != refusedPath;
            });
            i->sendRequest(false, url, {}, QString(), QString(), cb, nullptr, 5);
        },
        100);
    QCOMPARE(answers.size(), 1);
    QCOMPARE(int(answers.first().error), error);
    // Hops are checked one by one, each once; a refused one is never asked for and an
    // allowed one is fetched once.
    const QStringList hops{QStringLiteral("/hop"), QStringLiteral("/final")};
    QCOMPARE(asked, hops.mid(0, refusedPath == QLatin1String("/hop") ? 1 : 2));
    QCOMPARE(m_fx->fake.requestsTo("/item").size(), 1);
    QCOMPARE(m_fx->fake.requestsTo("/hop").size(), refusedPath == QLatin1String("/hop") ? 0 : 1);
    QCOMPARE(m_fx->fake.requestsTo("/final").size(), followed ? 1 : 0);
}

void TestHttpItem::destroyedParentAbortsWithoutAnswer()
{
    FakeReply stall = FakeReply::json(R"({"code":0})");
    stall.delivery = FakeReply::Delivery::Stall;
    stall.stallMs = 3000;
    m_fx->fake.setReply("/item", stall);
    auto *owner = new QObject;
    int answers = 0;
    auto *item = new CHttpItem(owner);
    item->sendRequest(false, m_fx->url("/item"), {}, QString(), QString(),
                      [&answers](QNetworkReply::NetworkError, QByteArray) { ++answers; }, nullptr, 30);
    QVERIFY(m_fx->fake.waitForRequests("/item", 1, 5000));
    delete owner;
    QTRY_COMPARE(m_fx->fake.abandonedConnections(), 1);
    QCOMPARE(answers, 0);
}

// A request given up just after it went out ends once, cancelled, whatever Qt still had on
// the way for it: the refusal of a closed port its connection's thread had already
// reported, or the start of a POST not yet on the wire, which then never reaches the service.
void TestHttpItem::givenUpRequestEndsOnceAndGoesNoFurther_data()
{
    QTest::addColumn<bool>("post");
    QTest::addColumn<bool>("listening");
    // Given up through its item, deleted as an owner deletes it, or its reply aborted.
    QTest::addColumn<bool>("byItem");
    QTest::newRow("get refused, its reply aborted") << false << false << false;
    QTest::newRow("get refused, its item deleted") << false << false << true;
    QTest::newRow("post to a service, its reply aborted") << true << true << false;
    QTest::newRow("post to a service, its item deleted") << true << true << true;
}

void TestHttpItem::givenUpRequestEndsOnceAndGoesNoFurther()
{
    QFETCH(bool, post);
    QFETCH(bool, listening);
    QFETCH(bool, byItem);
    // Long enough for the connection's thread to be refused and report it, while this
    // thread hears of nothing.
    constexpr unsigned long RefusalMs = 300;
    constexpr int SettleMs = 500;
    KeepAliveService service(-1, KeepAliveService::Fault::CutBody);
    QVERIFY(service.isListening());
    QString url = service.url(1);
    if (!listening) {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        url = QStringLiteral("http://127.0.0.1:%1/n/1").arg(closed.serverPort());
    }
    QList<QNetworkReply::NetworkError> errors;
    int ends = 0;
    if (byItem) {
        auto *item = new CHttpItem(this);
        item->sendRequest(post, url, {}, QStringLiteral("application/json"), post ? QStringLiteral("{}") : QString(),
                          [&ends](QNetworkReply::NetworkError, QByteArray) { ++ends; }, nullptr, 30);
        QThread::msleep(RefusalMs);
        delete item;
    } else {
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        std::unique_ptr<QNetworkReply> reply(post ? NetworkAccess::post(request, QByteArray("{}"), Kind::Check)
                                                  : NetworkAccess::get(request, Kind::Check));
        connect(reply.get(), &QNetworkReply::errorOccurred, this,
                [&errors](QNetworkReply::NetworkError error) { errors << error; });
        connect(reply.get(), &QNetworkReply::finished, this, [&ends] { ++ends; });
        QThread::msleep(RefusalMs);
        reply->abort();
        QVERIFY(reply->isFinished());
        QCOMPARE(NetworkAccess::errorOf(reply.get()), QNetworkReply::OperationCanceledError);
        QTest::qWait(SettleMs);
    }
    QTest::qWait(SettleMs);
    // A deleted item answers no more; an aborted reply ends once.
    QCOMPARE(ends, byItem ? 0 : 1);
    QCOMPARE(errors, byItem ? QList<QNetworkReply::NetworkError>()
                            : QList<QNetworkReply::NetworkError>{QNetworkReply::OperationCanceledError});
    QVERIFY2(service.arrivals().isEmpty(), qPrintable(QString::number(service.arrivals().size())));
}

// An answer of a gigabyte, declared or not, is cut at the request's limit: the stand-in
// sends 64 MB at most, then nothing, and the item stops reading well before (one without a
// limit would keep it all and wait for the rest).
void TestHttpItem::oversizedAnswerIsCut_data()
{
    QTest::addColumn<bool>("declared");
    QTest::addColumn<bool>("check");
    QTest::newRow("declared, an answer") << true << false;
    QTest::newRow("declared, a check") << true << true;
    QTest::newRow("undeclared, an answer") << false << false;
    QTest::newRow("undeclared, a check") << false << true;
}

void TestHttpItem::oversizedAnswerIsCut()
{
    QFETCH(bool, declared);
    QFETCH(bool, check);
    constexpr qint64 Gigabyte = 1024LL * 1024 * 1024;
    constexpr qint64 FloodStop = 64LL * 1024 * 1024;
    constexpr int AnswerWaitMs = 10000;
    HostileHttpService service(HostileHttpService::Mode::Flood, declared ? Framing::Declared : Framing::ConnectionClose,
                               FloodStop, Gigabyte);
    QObject owner;
    auto *item = new CHttpItem(&owner);
    if (check)
        item->setKind(Kind::Check);
    QList<Answer> answers;
    item->sendRequest(false, service.url(), {}, QString(), QString(),
                      [&answers](QNetworkReply::NetworkError error, QByteArray body) { answers.append({error, body}); },
                      nullptr, 30);
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, AnswerWaitMs);
    QCOMPARE(answers.first().error, QNetworkReply::UnknownContentError);
    QVERIFY(answers.first().body.isEmpty());
    // The socket buffers between the two hold some megabytes more than the item read.
    QVERIFY2(service.sent() < FloodStop, qPrintable(QString::number(service.sent())));
}

// However steadily an answer trickles, the exchange ends at its kind's deadline (here
// shortened for the kind alone).
void TestHttpItem::deadlineEndsATrickle_data()
{
    const QString form = m_files.filePath("form.png");
    {
        QFile file(form);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PICTURE");
    }
    QTest::addColumn<Sender>("send");
    QTest::addColumn<Kind>("kind");
    const auto request = [](bool post, std::optional<Kind> kind, const QString &file = QString()) {
        return Sender([post, kind, file](CHttpItem *i, const QString &u, CHttpItem::ReplyCallback cb) {
            if (kind)
                i->setKind(*kind);
            if (!file.isEmpty())
                i->setReplyFile(file);
            i->sendRequest(post, u, {}, "application/json", post ? "{}" : QString(), cb, nullptr, 30);
        });
    };
    QTest::newRow("an answer, GET") << request(false, std::nullopt) << Kind::Answer;
    QTest::newRow("an answer, POST") << request(true, std::nullopt) << Kind::Answer;
    QTest::newRow("a check") << request(true, Kind::Check) << Kind::Check;
    QTest::newRow("a poll") << request(true, Kind::Poll) << Kind::Poll;
    QTest::newRow("an answer into a file") << request(false, std::nullopt, m_files.filePath("trickle.bin"))
                                           << Kind::File;
    QTest::newRow("a form sent up") << Sender([form](CHttpItem *i, const QString &u, CHttpItem::ReplyCallback cb) {
        i->postTypeFile(u, {}, form, cb, nullptr, 30);
    }) << Kind::Upload;
}

void TestHttpItem::deadlineEndsATrickle()
{
    QFETCH(Sender, send);
    QFETCH(Kind, kind);
    constexpr int DeadlineMs = 1000;
    HostileHttpService service(HostileHttpService::Mode::Trickle, Framing::Chunked, 0);
    NetworkAccess::setDeadlineForTesting(kind, DeadlineMs);
    QObject owner;
    QList<Answer> answers;
    QElapsedTimer clock;
    clock.start();
    send(new CHttpItem(&owner), service.url(),
         [&answers](QNetworkReply::NetworkError error, QByteArray body) { answers.append({error, body}); });
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, 10000);
    QCOMPARE(answers.first().error, QNetworkReply::TimeoutError);
    QVERIFY(answers.first().body.isEmpty());
    // Well before the inactivity time-out, which the trickle keeps from ever running out.
    QVERIFY2(clock.elapsed() < 5 * DeadlineMs, qPrintable(QString::number(clock.elapsed())));
    QTRY_COMPARE(service.closed(), service.connections());
}

// Answers that never end each hold their own connection (one cut answer must not reach
// another request) only until their request gives up: then none is left open.
void TestHttpItem::neverEndingAnswersLeaveNoConnection()
{
    constexpr int Requests = 20;
    HostileHttpService service(HostileHttpService::Mode::Trickle, Framing::Declared, 0, 1000);
    NetworkAccess::setDeadlineForTesting(Kind::Answer, 1000);
    QObject owner;
    int timedOut = 0;
    for (int i = 0; i < Requests; ++i) {
        auto *item = new CHttpItem(&owner);
        item->sendRequest(false, service.url(), {}, QString(), QString(),
                          [&timedOut](QNetworkReply::NetworkError error, QByteArray) {
                              timedOut += error == QNetworkReply::TimeoutError ? 1 : 0;
                          },
                          nullptr, 30);
    }
    QTRY_COMPARE_WITH_TIMEOUT(timedOut, Requests, 10000);
    QTRY_COMPARE(service.closed(), service.connections());
    // A deadline counts from when its request went out: each went out once.
    QCOMPARE(service.connections(), Requests);
}

// A chunked answer of 1.2 GB, sent as fast as the socket takes it, to a GET or a POST of
// each kind: the request ends with UnknownContentError once the answer is over the kind's
// cap, and the process holds no more of it than that cap or, for an answer its caller
// reads as it arrives, Qt's small buffer. An answer without a cap that nobody reads stays
// in that buffer, and the stand-in can send no more.
void TestHttpItem::chunkedAnswerBoundedByItsKind_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("post");
    const QList<QPair<Kind, QString>> kinds{{Kind::Answer, QStringLiteral("an answer")},
                                            {Kind::Check, QStringLiteral("a check")},
                                            {Kind::Upload, QStringLiteral("an upload's answer")},
                                            {Kind::Poll, QStringLiteral("a poll")},
                                            {Kind::File, QStringLiteral("a file")},
                                            {Kind::Stream, QStringLiteral("a stream")}};
    for (const auto &[kind, name] : kinds) {
        QTest::newRow(qPrintable(name + QStringLiteral(", GET"))) << kind << false;
        QTest::newRow(qPrintable(name + QStringLiteral(", POST"))) << kind << true;
    }
}

void TestHttpItem::chunkedAnswerBoundedByItsKind()
{
    QFETCH(Kind, kind);
    QFETCH(bool, post);
    constexpr qint64 Answer = 1200LL * 1024 * 1024;
    // The heap's own and Qt's buffers; the kernel's are counted apart.
    constexpr qint64 Slack = 8LL * 1024 * 1024;
    constexpr int QuietMs = 500;
    const NetworkAccess::Limits limits = NetworkAccess::limits(kind);
    HostileHttpService service(HostileHttpService::Mode::Flood, Framing::Chunked, Answer);
    QNetworkRequest request{QUrl(service.url())};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    resetPeak();
    const qint64 before = memoryFigure("VmRSS");
    std::unique_ptr<QNetworkReply> reply(post ? NetworkAccess::post(request, QByteArray("{}"), kind)
                                              : NetworkAccess::get(request, kind));
    qint64 read = 0;
    if (limits.maxReplyBytes > 0 && !limits.readWhole)
        connect(reply.get(), &QNetworkReply::readyRead, this, [&] { read += reply->readAll().size(); });
    if (limits.maxReplyBytes > 0) {
        QVERIFY(TestHelpers::waitWithoutPause([&] { return reply->isFinished(); }, 60000));
        QCOMPARE(NetworkAccess::errorOf(reply.get()), QNetworkReply::UnknownContentError);
        QVERIFY(NetworkAccess::body(reply.get()).isEmpty());
        QVERIFY2(read <= limits.maxReplyBytes + NetworkAccess::StreamBufferBytes, qPrintable(QString::number(read)));
    } else {
        qint64 seen = -1;
        QElapsedTimer quiet;
        QVERIFY(TestHelpers::waitWithoutPause([&] {
            if (service.sent() != seen) {
                seen = service.sent();
                quiet.start();
            }
            return quiet.elapsed() > QuietMs;
        }, 30000));
        QVERIFY(!reply->isFinished());
        reply->abort();
    }
#ifndef INKVANE_ADDRESS_SANITIZER
    // (The sanitizer keeps freed blocks resident a while: there the bytes sent tell alone.)
    const qint64 held = limits.readWhole ? limits.maxReplyBytes : NetworkAccess::StreamBufferBytes;
    const qint64 peak = memoryFigure("VmHWM") - before;
    QVERIFY2(peak < held + Slack, qPrintable(QStringLiteral("%1 MB more").arg(peak >> 20)));
#else
    Q_UNUSED(before)
#endif
    const qint64 taken = qMax(limits.maxReplyBytes, NetworkAccess::StreamBufferBytes);
    QVERIFY2(service.sent() < taken + Slack + socketBufferBytes(), qPrintable(QStringLiteral("%1 MB sent").arg(service.sent() >> 20)));
    QCOMPARE(service.methods(), QList<QByteArray>{post ? "POST" : "GET"});
}

// An answer of 1.2 GB, declared or not, to each kind of request ends that request with its
// kind's error while the process holds no more than its limit: the bytes are refused as
// they come, not after Qt kept them. The stand-in sends only what is taken.
void TestHttpItem::gigabyteAnswerEndsWithItsKindsError_data()
{
    QTest::addColumn<KindSender>("send");
    QTest::addColumn<int>("framing");
    const KindSender item = [this](const QString &base, const std::function<void(bool)> &done) {
        (new CHttpItem(this))
            ->sendRequest(false, base + "/messages", {}, QString(), QString(),
                          [done](QNetworkReply::NetworkError error, QByteArray) {
                              done(error == QNetworkReply::UnknownContentError);
                          },
                          nullptr, 30);
    };
    const KindSender apiAnswer = [this](const QString &base, const std::function<void(bool)> &done) {
        m_api = std::make_unique<CHttpApi>();
        m_api->httpGet(QUrl(base + "/records"), [done](const QJsonObject &answer) {
            done(answer.value("code").toInt() == CloudEnvelope::NetworkFailureCode);
        });
    };
    const KindSender report = [this](const QString &base, const std::function<void(bool)> &done) {
        pointBackEndAt(base);
        m_api = std::make_unique<CHttpApi>();
        auto reported = std::make_shared<bool>(false);
        connect(m_api.get(), &CHttpApi::notifyEndReportSysInfo, this, [reported] { *reported = true; });
        m_api->reportSysInfo();
        m_reportDone = [reported, done] { done(!*reported); };
    };
    const KindSender login = [this](const QString &base, const std::function<void(bool)> &done) {
        pointBackEndAt(base);
        CVDAppSetting::GetInstance()->setUserToken(QStringLiteral("saved-token"));
        CStartUpThread check;
        check.setMainWindow(&m_fx->window);
        check.autoLogin();
        done(!CVDAppSetting::GetInstance()->getUserLogon());
    };
    // A download goes to disk as it arrives and ends at its kind's cap, its file never in
    // place. (The cap of a download is far above the others: the undeclared row writes to
    // the file under a smaller cap of its own.)
    const KindSender download = [this](const QString &base, const std::function<void(bool)> &done) {
        m_client = std::make_unique<CNetworkUtility>(NetworkUrlConfig{});
        const QString path = m_files.filePath(QStringLiteral("download.bin"));
        connect(m_client.get(), &CNetworkUtility::downloadFinish, this,
                [done, path](const QString &, bool saved) { done(!saved && !QFile::exists(path)); });
        m_client->doDownload(QStringLiteral("d"), base + "/file.bin", path);
    };
    const KindSender intoFile = [this](const QString &base, const std::function<void(bool)> &done) {
        const QString path = m_files.filePath(QStringLiteral("answer.bin"));
        auto *file = new CHttpItem(this);
        file->setReplyFile(path);
        file->setKind(Kind::Answer);
        file->sendRequest(false, base + "/file.bin", {}, QString(), QString(),
                          [done, path](QNetworkReply::NetworkError error, QByteArray) {
                              done(error == QNetworkReply::UnknownContentError && !QFile::exists(path));
                          },
                          nullptr, 30);
    };
    QTest::newRow("a file download, declared") << download << int(Framing::Declared);
    QTest::newRow("an answer written to a file, undeclared") << intoFile << int(Framing::ConnectionClose);
    QTest::newRow("an answer written to a file, chunked") << intoFile << int(Framing::Chunked);
    const QList<QPair<Framing, QString>> framings{{Framing::Declared, QStringLiteral("declared")},
                                                  {Framing::ConnectionClose, QStringLiteral("undeclared")},
                                                  {Framing::Chunked, QStringLiteral("chunked")}};
    for (const auto &[framing, how] : framings) {
        QTest::newRow(qPrintable(QStringLiteral("a service answer, %1").arg(how))) << item << int(framing);
        QTest::newRow(qPrintable(QStringLiteral("a web API answer, %1").arg(how))) << apiAnswer << int(framing);
        QTest::newRow(qPrintable(QStringLiteral("a report, %1").arg(how))) << report << int(framing);
        QTest::newRow(qPrintable(QStringLiteral("the start-up log-in check, %1").arg(how))) << login << int(framing);
    }
}

void TestHttpItem::gigabyteAnswerEndsWithItsKindsError()
{
    QFETCH(KindSender, send);
    QFETCH(int, framing);
    constexpr qint64 Answer = 1200LL * 1024 * 1024;
    constexpr qint64 Margin = 100LL * 1024 * 1024;
    HostileHttpService service(HostileHttpService::Mode::Flood, Framing(framing), Answer, Answer);
    QList<bool> ends;
    m_reportDone = nullptr;
    resetPeak();
    const qint64 before = memoryFigure("VmRSS");
    send(service.base(), [&ends](bool failed) { ends << failed; });
    QVERIFY(TestHelpers::waitWithoutPause([&] {
        // A report tells nobody it failed: the connection it gave up shows its end.
        if (m_reportDone && ends.isEmpty() && service.closed() > 0)
            m_reportDone();
        return !ends.isEmpty();
    }, 30000));
    QCOMPARE(ends, QList<bool>{true});
    const qint64 peak = memoryFigure("VmHWM");
    QVERIFY2(peak - before < Margin, qPrintable(QStringLiteral("%1 MB more").arg((peak - before) >> 20)));
    QVERIFY2(service.sent() < Answer / 4, qPrintable(QString::number(service.sent())));
    m_api.reset();
    m_client.reset();
}

// One answer cut among many in flight fails its own request only: every other one is
// sent, once, and answered with its own answer, whether it was on the wire already or
// waited behind the cut one; no POST reaches the service twice.
void TestHttpItem::oneCutAnswerFailsOnlyItsRequest_data()
{
    QTest::addColumn<bool>("post");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("faultyId");
    QTest::addColumn<QString>("body");
    constexpr int Cut = int(KeepAliveService::Fault::CutBody);
    constexpr int Dropped = int(KeepAliveService::Fault::DroppedInHeader);
    const QString json = QStringLiteral("{}");
    QTest::newRow("GET, the 20th body cut") << false << Cut << 20 << json;
    QTest::newRow("POST, the 20th body cut") << true << Cut << 20 << json;
    QTest::newRow("GET, the 20th dropped in the header") << false << Dropped << 20 << json;
    QTest::newRow("POST, the 20th dropped in the header") << true << Dropped << 20 << json;
    QTest::newRow("GET, the last body cut") << false << Cut << 59 << json;
    QTest::newRow("POST, the last dropped in the header") << true << Dropped << 59 << json;
    QTest::newRow("POST, the first body cut") << true << Cut << 0 << json;
    QTest::newRow("empty POST, the 20th dropped in the header") << true << Dropped << 20 << QString();
    QTest::newRow("empty POST, the first dropped in the header") << true << Dropped << 0 << QString();
}

void TestHttpItem::oneCutAnswerFailsOnlyItsRequest()
{
    QFETCH(bool, post);
    QFETCH(int, fault);
    QFETCH(int, faultyId);
    QFETCH(QString, body);
    constexpr int Requests = 60;
    KeepAliveService service(faultyId, KeepAliveService::Fault(fault));
    QVERIFY(service.isListening());
    QObject owner;
    QMap<int, Answer> answers;
    for (int id = 0; id < Requests; ++id)
        (new CHttpItem(&owner))
            ->sendRequest(post, service.url(id), {}, QStringLiteral("application/json"), body,
                          [&answers, id](QNetworkReply::NetworkError error, QByteArray body) {
                              answers.insert(id, {error, body});
                          },
                          nullptr, 20);
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), Requests, 20000);
    QStringList failed;
    for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
        if (it.value().error != QNetworkReply::NoError)
            failed << QString::number(it.key());
        else
            QCOMPARE(QJsonDocument::fromJson(it.value().body).object().value("id").toInt(-1), it.key());
    }
    const QString counts = QStringLiteral("failed: %1; reached the service: %2 of %3")
                               .arg(failed.join(QLatin1Char(' ')))
                               .arg(service.arrivals().size())
                               .arg(Requests);
    QVERIFY2(failed == QStringList{QString::number(faultyId)}, qPrintable(counts));
    QVERIFY2(service.arrivals().size() == Requests, qPrintable(counts));
    for (auto it = service.arrivals().cbegin(); it != service.arrivals().cend(); ++it) {
        // Qt may ask again for what it only reads; a POST goes once.
        if (post || it.key() != faultyId)
            QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("request %1 arrived %2 times").arg(it.key()).arg(it.value())));
    }
}

// A thousand requests started at once to one host take turns: the process never holds
// more threads and descriptors than the requests in flight and the idle managers need,
// and every request is sent once and answered with its own answer.
void TestHttpItem::thousandRequestsHoldAFewThreads()
{
    constexpr int Requests = 1000;
    // A manager's thread holds its wake-up descriptor; its connection one here and one at
    // the stand-in, in this process too.
    constexpr int DescriptorsPerManager = 3;
    constexpr int Slack = 8;
    constexpr int Managers = NetworkAccess::MaxRequestsPerHost + NetworkAccess::MaxIdleManagers;
    KeepAliveService service(-1, KeepAliveService::Fault::CutBody);
    QVERIFY(service.isListening());
    const QString threads = QStringLiteral("/proc/self/task");
    const QString descriptors = QStringLiteral("/proc/self/fd");
    const int threadsBefore = procEntries(threads);
    const int descriptorsBefore = procEntries(descriptors);
    int mostThreads = 0;
    int mostDescriptors = 0;
    const auto sample = [&] {
        mostThreads = qMax(mostThreads, procEntries(threads));
        mostDescriptors = qMax(mostDescriptors, procEntries(descriptors));
    };
    QObject owner;
    QMap<int, Answer> answers;
    for (int id = 0; id < Requests; ++id) {
        const bool post = id % 2 == 1;
        (new CHttpItem(&owner))
            ->sendRequest(post, service.url(id), {}, QStringLiteral("application/json"),
                          post ? QStringLiteral("{}") : QString(),
                          [&answers, &sample, id](QNetworkReply::NetworkError error, QByteArray body) {
                              answers.insert(id, {error, body});
                              sample();
                          },
                          nullptr, 30);
    }
    sample();
    QVERIFY(TestHelpers::waitWithoutPause(
        [&] {
            sample();
            return answers.size() == Requests;
        },
        60000));
    QVERIFY2(mostThreads <= threadsBefore + Managers + Slack,
             qPrintable(QStringLiteral("%1 threads, %2 before").arg(mostThreads).arg(threadsBefore)));
    QVERIFY2(mostDescriptors <= descriptorsBefore + DescriptorsPerManager * Managers + Slack,
             qPrintable(QStringLiteral("%1 descriptors, %2 before").arg(mostDescriptors).arg(descriptorsBefore)));
    for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
        QCOMPARE(it.value().error, QNetworkReply::NoError);
        QCOMPARE(QJsonDocument::fromJson(it.value().body).object().value("id").toInt(-1), it.key());
    }
    QCOMPARE(service.arrivals().size(), Requests);
    for (int count : service.arrivals())
        QCOMPARE(count, 1);
}

// Requests that wait for their turn behind slow ones and are given up meanwhile (their
// item deleted, or ended by the longest wait of their kind) never reach the service; the
// others do, once, and their time-out counts from when they went out, not while they waited.
void TestHttpItem::requestsGivenUpWhileWaitingAreNeverSent()
{
    constexpr int Waiting = 9;
    constexpr int StallMs = 2500;
    FakeReply slow = FakeReply::json(R"({"code":0})");
    slow.delivery = FakeReply::Delivery::Stall;
    slow.stallMs = StallMs;
    m_fx->fake.setReply("/slow", slow);
    m_fx->fake.setReply("/item", FakeReply::json(R"({"code":0})"));
    m_fx->fake.setReply("/gone", FakeReply::json(R"({"code":0})"));
    NetworkAccess::setWaitForTesting(Kind::Check, 500);
    QObject owner;
    QList<Answer> answers;
    const auto collect = [&answers](QNetworkReply::NetworkError error, QByteArray body) {
        answers.append({error, body});
    };
    for (int i = 0; i < NetworkAccess::MaxRequestsPerHost; ++i)
        (new CHttpItem(&owner))->sendRequest(false, m_fx->url("/slow"), {}, QString(), QString(), collect, nullptr, 30);
    QList<CHttpItem *> waiting;
    for (int i = 0; i < Waiting; ++i) {
        const bool kept = i % 3 == 0;
        waiting << new CHttpItem(&owner);
        // A third wait longer than their kind allows; the kept ones wait longer than their
        // own time-out.
        if (i % 3 == 1)
            waiting.last()->setKind(Kind::Check);
        waiting.last()->sendRequest(true, m_fx->url(kept ? "/item" : "/gone"), {}, "application/json", "{}", collect,
                                    nullptr, kept ? 1 : 30);
    }
    for (int i = 2; i < Waiting; i += 3)
        delete waiting.at(i);
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), NetworkAccess::MaxRequestsPerHost + 2 * Waiting / 3, 10000);
    QMap<QNetworkReply::NetworkError, int> errors;
    for (const Answer &answer : answers)
        ++errors[answer.error];
    QCOMPARE(errors.value(NetworkAccess::NoTurnError), Waiting / 3);
    QCOMPARE(errors.value(QNetworkReply::NoError), NetworkAccess::MaxRequestsPerHost + Waiting / 3);
    QCOMPARE(m_fx->fake.requestsTo("/slow").size(), NetworkAccess::MaxRequestsPerHost);
    QCOMPARE(m_fx->fake.requestsTo("/item").size(), Waiting / 3);
    QCOMPARE(m_fx->fake.requestsTo("/gone").size(), 0);
}

// A thousand background checks started at once to a service that takes its time, some
// given up by their caller while they wait: a check's deadline counts from when it goes
// out, so none that went out ends with a time-out; the others end unsent after their
// kind's longest wait; a save the person asked for meanwhile goes ahead of them; no more
// than six are in flight, and nothing given up reaches the service. Afterwards the threads
// and descriptors are back where they were, however long the caller keeps its replies,
// once the managers kept for the next requests have waited idle long enough.
void TestHttpItem::burstOfChecksSendsNothingGivenUpAndHoldsNothing()
{
    constexpr int Requests = 1000;
    constexpr int ServiceMs = 150;
    constexpr int DeadlineMs = 1000;
    constexpr int WaitMs = 1500;
    constexpr int GivenUpAtMs = 300;
    constexpr int IdleMs = 200;
    constexpr int Slack = 2;
    KeepAliveService service(-1, KeepAliveService::Fault::CutBody);
    QVERIFY(service.isListening());
    service.setDelay(ServiceMs);
    NetworkAccess::setDeadlineForTesting(Kind::Check, DeadlineMs);
    NetworkAccess::setWaitForTesting(Kind::Check, WaitMs);
    const auto request = [&service](int id) {
        QNetworkRequest request{QUrl(service.url(id))};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        return request;
    };

    // Managers left idle go soon: those of earlier requests too, once one more has ended.
    NetworkAccess::setIdleManagerLifeForTesting(IdleMs);
    {
        std::unique_ptr<QNetworkReply> first(NetworkAccess::get(request(Requests), Kind::Answer));
        QVERIFY(TestHelpers::waitWithoutPause([&] { return first->isFinished(); }, 10000));
    }
    QTest::qWait(3 * IdleMs);
    const QString threads = QStringLiteral("/proc/self/task");
    const QString descriptors = QStringLiteral("/proc/self/fd");
    const int threadsBefore = procEntries(threads);
    const int descriptorsBefore = procEntries(descriptors);

    // Kept until the end, as an owner may keep the replies of its requests.
    std::vector<std::unique_ptr<QNetworkReply>> replies;
    QSet<int> givenUp;
    for (int id = 0; id < Requests; ++id) {
        replies.emplace_back(id % 2 == 0 ? NetworkAccess::get(request(id), Kind::Check)
                                         : NetworkAccess::post(request(id), QByteArray("{}"), Kind::Check));
    }
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, this, [&] {
        for (int id = Requests / 2; id < Requests; id += 10) {
            givenUp << id << id + 1;
            replies.at(id)->abort();
            replies.at(id + 1).reset();
        }
    });
    giveUp.start(GivenUpAtMs);
    // The person's save goes out with the first turn free, ahead of the checks that wait.
    const int saveId = 2 * Requests;
    std::unique_ptr<QNetworkReply> save(NetworkAccess::post(request(saveId), QByteArray("{}"), Kind::Upload));
    QVERIFY(TestHelpers::waitWithoutPause([&] { return save->isFinished(); }, 10000));
    QCOMPARE(save->error(), QNetworkReply::NoError);
    // (After the first one.)
    QVERIFY2(service.order().indexOf(saveId) <= NetworkAccess::MaxRequestsPerHost + Slack,
             qPrintable(QString::number(service.order().indexOf(saveId))));

    QVERIFY(TestHelpers::waitWithoutPause(
        [&] {
            return std::all_of(replies.cbegin(), replies.cend(), [](const auto &r) { return !r || r->isFinished(); });
        },
        WaitMs + DeadlineMs + 10000));
    QMap<QNetworkReply::NetworkError, int> ends;
    QStringList sentThoughGivenUp;
    for (int id = 0; id < Requests; ++id) {
        if (!replies.at(id)) {
            if (service.arrivals().contains(id))
                sentThoughGivenUp << QString::number(id);
            continue;
        }
        const QNetworkReply::NetworkError error = NetworkAccess::errorOf(replies.at(id).get());
        ++ends[error];
        if (error == QNetworkReply::NoError) {
            QCOMPARE(QJsonDocument::fromJson(NetworkAccess::body(replies.at(id).get())).object().value("id").toInt(-1),
                     id);
        } else if (service.arrivals().contains(id)) {
            sentThoughGivenUp << QString::number(id);
        }
    }
    const QString counts = QStringLiteral("answered %1, unsent after the wait %2, timed out %3, given up %4; sent "
                                          "though given up: %5")
                               .arg(ends.value(QNetworkReply::NoError))
                               .arg(ends.value(NetworkAccess::NoTurnError))
                               .arg(ends.value(QNetworkReply::TimeoutError))
                               .arg(givenUp.size())
                               .arg(sentThoughGivenUp.join(QLatin1Char(' ')));
    QVERIFY2(sentThoughGivenUp.isEmpty(), qPrintable(counts));
    QVERIFY2(ends.value(QNetworkReply::TimeoutError) == 0, qPrintable(counts));
    QVERIFY2(ends.value(QNetworkReply::NoError) > WaitMs / ServiceMs, qPrintable(counts));
    QVERIFY2(ends.value(QNetworkReply::NoError) + ends.value(NetworkAccess::NoTurnError) + givenUp.size() == Requests,
             qPrintable(counts));
    QVERIFY2(service.mostInFlight() <= NetworkAccess::MaxRequestsPerHost,
             qPrintable(QString::number(service.mostInFlight())));
    for (int count : service.arrivals())
        QCOMPARE(count, 1);

    QVERIFY2(TestHelpers::waitWithoutPause(
                 [&] {
                     return procEntries(threads) <= threadsBefore + Slack
                            && procEntries(descriptors) <= descriptorsBefore + Slack;
                 },
                 5000),
             qPrintable(QStringLiteral("%1 threads, %2 before; %3 descriptors, %4 before")
                            .arg(procEntries(threads))
                            .arg(threadsBefore)
                            .arg(procEntries(descriptors))
                            .arg(descriptorsBefore)));
}

QTEST_MAIN(TestHttpItem)
#include "tst_httpitem.moc"
