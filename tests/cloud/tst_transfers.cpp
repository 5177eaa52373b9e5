#include "CHttpApi.h"
#include "CNetworkUtility.h"
#include "CObjectStorageUpload.h"
#include "CPadController.h"
#include "CloudTestSupport.h"
#include "FileUtil.h"
#include "Log.h"

#include <QtTest>

#include <algorithm>

// Uploads, album and share-link posts, material, template, remote and generic
// downloads, against the fake service.
class TestTransfers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Uploads.
    void fileUploadSendsTheFormWithProgress();
    void fileUploadRefusals_data();
    void fileUploadRefusals();
    void fileUploadTimeout();
    void publishedPictureGoesToTheStorage();
    void publishedPictureFailures_data();
    void publishedPictureFailures();

    // Album and share-link posts.
    void shareAndAlbumDispositions();
    void overlappingSharesKeepTheirFiles();
    void loggedOutSendsNothing();
    void activityAlbumLogsNoToken();

    // Album uploads of the editing page.
    void albumUploadOutcomes_data();
    void albumUploadOutcomes();
    void albumUploadRecordsThePhoto();

    // Files.
    void materialDownload();
    void materialAlreadyThere();
    void materialFailures_data();
    void materialFailures();
    void puzzleParams_data();
    void puzzleParams();
    void remoteImageFetchedOnce();
    void urlNamesStayInTheirFolder_data();
    void urlNamesStayInTheirFolder();
    void genericDownload();

private:
    QString writeFile(const QString &name, const QByteArray &bytes) const;
    static QByteArray fixture(int size);
    NetworkUrlConfig urls() const;
    CPadController *pad() const { return CVDAppInstance::GetInstance()->getPadController(); }

    std::unique_ptr<CloudFixture> m_fx;
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {
constexpr int TransferWaitMs = 8000;
const char *const TransferUserToken = "user-secret-tok";
} // namespace

void TestTransfers::init()
{
    m_fx = std::make_unique<CloudFixture>();
    m_dir = std::make_unique<QTemporaryDir>();
    CVDAppInstance::GetInstance()->init();
    const QString appData = CloudFixture::settings()->getAppDataPath(false);
    for (const char *folder : {"tmp", "puzzle"})
        QDir(appData + QLatin1String(folder)).removeRecursively();
}

void TestTransfers::cleanup()
{
    CNetworkUtility::setUploadTimeoutForTesting(0);
    CPadController::setPlatformCallRecorderForTesting(nullptr);
    m_dir.reset();
    m_fx.reset();
}

QByteArray TestTransfers::fixture(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 37 + 11) & 0xff);
    return bytes;
}

QString TestTransfers::writeFile(const QString &name, const QByteArray &bytes) const
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

NetworkUrlConfig TestTransfers::urls() const
{
    NetworkUrlConfig config = m_fx->urls();
    config.uploadUrl = m_fx->url("/api/v1/upload");
    config.materialDownloadUrl = m_fx->url("/api/v2/material/download");
    return config;
}

void TestTransfers::fileUploadSendsTheFormWithProgress()
{
    const QByteArray bytes = fixture(1048576);
    const QString local = writeFile("photo.jpg", bytes);
    CNetworkUtility client(urls());
    QSignalSpy progress(&client, &CNetworkUtility::uploadProgress);
    QSignalSpy finished(&client, &CNetworkUtility::uploadFinish);
    client.doUploadFile("tag1", "abc.jpg", local, "0123abcd");
    QVERIFY(finished.wait(TransferWaitMs));
    QCOMPARE(finished.first(), (QVariantList{"tag1", true, "abc.jpg", local, m_fx->url("/files/uploaded.bin")}));
    QVERIFY(!progress.isEmpty());
    for (const QVariantList &report : qAsConst(progress))
        QCOMPARE(report.mid(0, 3), (QVariantList{"tag1", "abc.jpg", local}));

    const FakeRequest sent = m_fx->fake.requestsTo("/api/v1/upload").first();
    QCOMPARE(sent.target, QByteArray("/api/v1/upload"));
    const QList<FakePart> parts = FakeCloudService::splitMultipart(sent);
    QCOMPARE(parts.size(), 6);
    const QList<QByteArray> bodies{"abc.jpg", "0123abcd", "1048576", "0", "1"};
    const QStringList names{"name", "md5", "size", "chunk", "chunks"};
    for (int i = 0; i < bodies.size(); ++i) {
        QVERIFY(parts[i].headerLines.join('\n').contains("name=\"" + names[i].toLatin1() + '"'));
        QCOMPARE(parts[i].body, bodies[i]);
    }
    QVERIFY(parts[5].headerLines.join('\n').contains("name=\"file\"; filename=\"photo.jpg\""));
    QCOMPARE(parts[5].body, bytes);
}

void TestTransfers::fileUploadRefusals_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::newRow("not JSON") << FakeReply::bytes("<html>busy</html>", "text/html");
    QTest::newRow("refused") << FakeReply::json(R"({"code":3,"data":{"url":"http://x/y"}})");
    QTest::newRow("no address") << FakeReply::json(R"({"code":0,"data":{}})");
    QTest::newRow("address of another type") << FakeReply::json(R"({"code":0,"data":{"url":5}})");
    QTest::newRow("server error") << FakeReply::json(R"({"code":0,"data":{"url":"http://x/y"}})", 500);
    FakeReply cut = FakeReply::json(R"({"code":0,"data":{"url":"http://x/y"}})");
    cut.delivery = FakeReply::Delivery::CutShort;
    cut.cutBy = 5;
    QTest::newRow("cut short") << cut;
}

void TestTransfers::fileUploadRefusals()
{
    QFETCH(FakeReply, reply);
    m_fx->fake.setReply("/api/v1/upload", reply);
    CNetworkUtility client(urls());
    QSignalSpy finished(&client, &CNetworkUtility::uploadFinish);
    client.doUploadFile("t", "n.png", writeFile("n.png", "png"), "d");
    QVERIFY(finished.wait(TransferWaitMs));
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(1).toBool(), false);
    QCOMPARE(finished.first().at(4).toString(), QString());
}

void TestTransfers::fileUploadTimeout()
{
    FakeReply stall = FakeReply::json(R"({"code":0,"data":{"url":"http://x/y"}})");
    stall.delivery = FakeReply::Delivery::Stall;
    stall.stallMs = 2500;
    m_fx->fake.setReply("/api/v1/upload", stall);
    CNetworkUtility::setUploadTimeoutForTesting(1);
    CNetworkUtility client(urls());
    QSignalSpy finished(&client, &CNetworkUtility::uploadFinish);
    client.doUploadFile("t", "n.png", writeFile("n.png", "png"), "d");
    QVERIFY(finished.wait(TransferWaitMs));
    QCOMPARE(finished.first().at(1).toBool(), false);
    QCOMPARE(finished.first().at(4).toString(), QString());
}

void TestTransfers::publishedPictureGoesToTheStorage()
{
    const QString logPath = m_dir->filePath("log.txt");
    openLog(logPath);
    auto close = qScopeGuard([] { closeLog(); });
    m_fx->logOn(TransferUserToken);
    const QByteArray bytes = fixture(2048);
    const QString local = writeFile("pub.jpg", bytes);
    CNetworkUtility client(urls());
    QSignalSpy outcome(pad(), &CPadController::notifyCommunityPhotoUploadComplete);
    client.uploadPublishedPict("jpg", local);
    QVERIFY(outcome.wait(TransferWaitMs));
    QTest::qWait(100);
    QCOMPARE(outcome.size(), 1);
    QCOMPARE(outcome.first(), (QVariantList{"pub/fake-key.jpg", m_fx->url("/pub/fake-key.jpg"), true}));

    const FakeRequest token = m_fx->fake.requestsTo("/api/v4/album/photo/getuptoken").first();
    QCOMPARE(token.queryValue("token"), QString(TransferUserToken));
    const QJsonObject body = QJsonDocument::fromJson(token.body).object();
    QCOMPARE(body.value("filetype").toVariant(), QVariant(0));
    QCOMPARE(body.value("suffix").toString(), QStringLiteral("jpg"));
    QVERIFY(body.value("size").isDouble());
    QCOMPARE(body.value("size").toDouble(), 2048.0);

    const QList<FakePart> parts = FakeCloudService::splitMultipart(m_fx->fake.requestsTo("/storage/upload").first());
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts[0].body, FakeCloudService::uploadToken());
    QCOMPARE(parts[1].body, QByteArray("pub/fake-key.jpg"));
    QVERIFY(parts[2].headerLines.join('\n').contains("name=\"file\""));
    QCOMPARE(parts[2].body, bytes);

    closeLog();
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY(text.contains("uptoken present, length " + QByteArray::number(FakeCloudService::uploadToken().size())));
    QVERIFY(!text.contains(FakeCloudService::uploadToken()));
}

void TestTransfers::publishedPictureFailures_data()
{
    QTest::addColumn<FakeReply>("tokenReply");
    QTest::addColumn<FakeReply>("storageReply");
    QTest::addColumn<bool>("storageCalled");
    const FakeReply storageOk = FakeReply::json("{}");
    QTest::newRow("token request fails") << FakeReply::json("<html/>", 500) << storageOk << false;
    QTest::newRow("token refused") << FakeReply::json(R"({"code":3,"data":{}})") << storageOk << false;
    FakeReply cut = FakeReply::json(R"({"code":0,"data":{"uptoken":"u","key":"k","url":"http://h/k"}})");
    cut.delivery = FakeReply::Delivery::CutShort;
    cut.cutBy = 4;
    QTest::newRow("token reply cut short") << cut << storageOk << false;
    QTest::newRow("token reply not JSON") << FakeReply::bytes("<html>x</html>", "text/html") << storageOk << false;
    QTest::newRow("token reply of the wrong type") << FakeReply::json(R"([1,2])") << storageOk << false;
    QTest::newRow("no upload token") << FakeReply::json(R"({"code":0,"data":{"key":"k"}})") << storageOk << false;
    QTest::newRow("storage refuses")
        << FakeReply::json(R"({"code":0,"data":{"uptoken":"u","key":"k","url":"http://h/k"}})")
        << FakeReply::json(R"({"error":"bad token"})", 401) << true;
}

void TestTransfers::publishedPictureFailures()
{
    QFETCH(FakeReply, tokenReply);
    QFETCH(FakeReply, storageReply);
    QFETCH(bool, storageCalled);
    m_fx->logOn(TransferUserToken);
    m_fx->fake.setReply("/api/v4/album/photo/getuptoken", tokenReply);
    m_fx->fake.setReply("/storage/upload", storageReply);
    CNetworkUtility client(urls());
    QSignalSpy outcome(pad(), &CPadController::notifyCommunityPhotoUploadComplete);
    client.uploadPublishedPict("jpg", writeFile("p.jpg", "jpeg"));
    QVERIFY(outcome.wait(TransferWaitMs));
    QTest::qWait(100);
    QCOMPARE(outcome.size(), 1);
    QCOMPARE(outcome.first().at(2).toBool(), false);
    if (storageCalled) {
        QCOMPARE(outcome.first().at(0).toString(), QStringLiteral("k"));
    } else {
        QCOMPARE(outcome.first(), (QVariantList{QString(), QString(), false}));
        QCOMPARE(m_fx->fake.requestsTo("/storage/upload").size(), 0);
    }
}

void TestTransfers::shareAndAlbumDispositions()
{
    m_fx->logOn(TransferUserToken);
    const QByteArray bytes = fixture(3000);
    const QString local = writeFile("any name.tiff.png", bytes);
    CHttpApi api;
    QSignalSpy ended(&api, &CHttpApi::notifyHttpPostEnd);
    QSignalSpy activity(&api, &CHttpApi::notifyUpLocalPicture);
    QVERIFY(api.createShareLink(local, 2));
    api.uploadToAlbum(local, QStringLiteral("照片"), 41);
    api.uplocalPictureToAlbum(local, QStringLiteral("A-7"), QStringLiteral("标题"));
    QVERIFY(QTest::qWaitFor([&] { return ended.size() == 2 && activity.size() == 1; }, TransferWaitMs));

    struct Expected {
        const char *path;
        QList<QList<QByteArray>> headers;
        QList<QByteArray> bodies;
    };
    const QList<Expected> expected{
        {"/api/v1/photo/shareLink",
         {{"Content-Type: image/png", R"(Content-Disposition: form-data; name="imageFile";filename="shareImage.png";)"},
          {"Content-Type: text/plain", R"(Content-Disposition: form-data; name="period")"}},
         {bytes, "2"}},
        {"/api/v1/album/uploadImage",
         {{"Content-Type: image/png", R"(Content-Disposition: form-data; name="file";filename="albumPhoto.png";)"},
          {"Content-Type: text/plain", R"(Content-Disposition: form-data; name="albumId")"},
          {"Content-Type: text/plain", R"(Content-Disposition: form-data; name="title")"}},
         {bytes, "41", QStringLiteral("照片").toUtf8()}},
        {"/api/v1/pc/activety/photo/save",
         {{"Content-Type: image/png", R"(Content-Disposition: form-data; name="image"; filename="albumPhoto.png")"},
          {"Content-Type: text/plain", R"(Content-Disposition: form-data; name="activetyno")"},
          {"Content-Type: text/plain", R"(Content-Disposition: form-data; name="name")"}},
         {bytes, "A-7", QStringLiteral("标题").toUtf8()}},
    };
    for (const Expected &e : expected) {
        const FakeRequest sent = m_fx->fake.requestsTo(e.path).first();
        QCOMPARE(sent.queryValue("token"), QString(TransferUserToken));
        const QList<FakePart> parts = FakeCloudService::splitMultipart(sent);
        QCOMPARE(parts.size(), e.headers.size());
        for (int i = 0; i < parts.size(); ++i) {
            QCOMPARE(parts[i].headerLines, e.headers[i]);
            QCOMPARE(parts[i].body, e.bodies[i]);
        }
    }
    const QVariantList share = ended.at(0).at(0) == "createShareLink" ? ended.at(0) : ended.at(1);
    QCOMPARE(share.at(0).toString(), QStringLiteral("createShareLink"));
    QVERIFY(share.at(1).toString().contains("shareLink"));
}

void TestTransfers::overlappingSharesKeepTheirFiles()
{
    m_fx->logOn(TransferUserToken);
    FakeReply slow = FakeReply::json(R"({"code":0})");
    slow.delivery = FakeReply::Delivery::Stall;
    slow.stallMs = 200;
    m_fx->fake.setReply("/api/v1/photo/shareLink", slow);
    const QByteArray first = fixture(400000);
    const QByteArray second = fixture(300000).toBase64();
    CHttpApi api;
    QSignalSpy ended(&api, &CHttpApi::notifyHttpPostEnd);
    api.createShareLink(writeFile("one.png", first), 1);
    api.createShareLink(writeFile("two.png", second), 7);
    QVERIFY(QTest::qWaitFor([&] { return ended.size() == 2; }, TransferWaitMs));
    QList<QByteArray> received;
    for (const FakeRequest &sent : m_fx->fake.requestsTo("/api/v1/photo/shareLink"))
        received.append(FakeCloudService::splitMultipart(sent).value(0).body);
    QCOMPARE(received.size(), 2);
    QVERIFY(received.contains(first));
    QVERIFY(received.contains(second));
}

void TestTransfers::loggedOutSendsNothing()
{
    const QString local = writeFile("a.png", "png");
    CHttpApi api;
    QSignalSpy ended(&api, &CHttpApi::notifyHttpPostEnd);
    QSignalSpy activity(&api, &CHttpApi::notifyUpLocalPicture);
    QVERIFY(!api.createShareLink(local, 1)); // no reply will come: the page must not wait
    api.uploadToAlbum(local, "t", 1);
    api.uplocalPictureToAlbum(local, "a", "t");
    m_fx->logOn(TransferUserToken);
    QVERIFY(!api.createShareLink(m_dir->filePath("missing.png"), 1)); // a file that does not open
    QTest::qWait(300);
    // The instance's own start-up question for the poll interval aside.
    const QList<FakeRequest> sent = m_fx->fake.requests();
    QCOMPARE(int(std::count_if(sent.begin(), sent.end(),
                               [](const FakeRequest &r) { return r.path() != "/api/v1/common/queryparambyname"; })),
             0);
    QCOMPARE(ended.size() + activity.size(), 0);
}

void TestTransfers::activityAlbumLogsNoToken()
{
    const QString logPath = m_dir->filePath("log.txt");
    openLog(logPath);
    auto close = qScopeGuard([] { closeLog(); });
    m_fx->logOn(TransferUserToken);
    CHttpApi api;
    QSignalSpy activity(&api, &CHttpApi::notifyUpLocalPicture);
    api.uplocalPictureToAlbum(writeFile("a.png", "png"), "A-1", "t");
    QVERIFY(activity.wait(TransferWaitMs));
    api.getQiniuUploadSpaceToken(1, "png", 3, nullptr);
    QTest::qWait(50);
    closeLog();
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY(text.contains("----upLocalPictureToAlbum--" + m_fx->url("/api/v1/pc/activety/photo/save").toLatin1()));
    QVERIFY(text.contains("----onEndReportUpLocalPicture--"));
    QVERIFY(text.contains(R"(---getQiniuUploadSpaceToken---{"albumclass":1,"size":3,"suffix":"png"})"));
    QVERIFY(!text.contains(TransferUserToken));
}

namespace {
// The calls the editing page's controller made of the inert platform, by name.
struct PlatformCalls {
    QList<QPair<QString, QStringList>> calls;
    PlatformCalls()
    {
        CPadController::setPlatformCallRecorderForTesting(
            [this](const QString &call, const QStringList &arguments) { calls.append({call, arguments}); });
    }
    QStringList named(const QString &call) const
    {
        QStringList found;
        for (const auto &c : calls) {
            if (c.first == call)
                found << c.second.join(QLatin1Char('|'));
        }
        return found;
    }
    static QString report(int code) { return QStringLiteral("doRefreshAfterUpload('{\"code\":%1}')").arg(code); }
};
} // namespace

void TestTransfers::albumUploadOutcomes_data()
{
    QTest::addColumn<qint64>("size");         // -1: no file
    QTest::addColumn<QString>("capacity");    // the JSON value, or "" for none
    QTest::addColumn<FakeReply>("tokenReply");
    QTest::addColumn<int>("completion");      // -1: none expected, else its success flag
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("tokenAsked");
    const FakeReply token = FakeReply::json(R"({"code":0,"data":{"uptoken":"u","domain":"d","key":"k","url":"r"}})");
    QTest::newRow("missing file, no capacity") << qint64(-1) << "" << token << -1 << 4 << false;
    QTest::newRow("capacity below the size") << qint64(100) << "99" << token << -1 << 3 << false;
    QTest::newRow("no capacity") << qint64(1) << "" << token << -1 << 3 << false;
    QTest::newRow("above 1 GiB") << qint64(1073741825) << "5e9" << token << -1 << 2 << false;
    QTest::newRow("1 GiB is asked for, token refused")
        << qint64(1073741824) << "1073741824" << FakeReply::json(R"({"code":7})") << -1 << 1 << true;
    QTest::newRow("token reply not JSON") << qint64(10) << "10" << FakeReply::bytes("<html/>", "text/html") << -1 << 1
                                          << true;
    QTest::newRow("storage upload failed") << qint64(10) << "100" << token << 0 << 1 << true;
}

void TestTransfers::albumUploadOutcomes()
{
    QFETCH(qint64, size);
    QFETCH(QString, capacity);
    QFETCH(FakeReply, tokenReply);
    QFETCH(int, completion);
    QFETCH(int, code);
    QFETCH(bool, tokenAsked);
    m_fx->logOn(TransferUserToken);
    m_fx->fake.setReply("/api/v4/album/photo/getupforspacetoken", tokenReply);
    QString path = m_dir->filePath("photo.png");
    if (size >= 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size)); // sparse: only the size is read
    }
    PlatformCalls platform;
    QString request = QStringLiteral(R"({"filePath":"%1","id":3,"albumid":5,"albumclass":2,"albumtype":1%2})")
                          .arg(path, capacity.isEmpty() ? QString() : ",\"capacity\":" + capacity);
    emit pad()->notifyQiNiuUpload(request);
    if (completion >= 0) {
        QTRY_COMPARE_WITH_TIMEOUT(platform.named("uploadFileToQinNiu").size(), 1, TransferWaitMs);
        emit pad()->notifyCommunityPhotoUploadComplete("k", "http://x/u", completion == 1);
    }
    QTRY_COMPARE_WITH_TIMEOUT(platform.named("webViewEvaluateJavascript"), QStringList{PlatformCalls::report(code)},
                              TransferWaitMs);
    QCOMPARE(m_fx->fake.requestsTo("/api/v4/album/photo/getupforspacetoken").size(), tokenAsked ? 1 : 0);
    QCOMPARE(platform.named("uploadFileToQinNiu").size(), completion >= 0 ? 1 : 0);
    QCOMPARE(m_fx->fake.requestsTo("/api/v4/album/photo/savebytype").size(), 0);

    // A request that is not JSON fails at once.
    emit pad()->notifyQiNiuUpload(QStringLiteral("{filePath"));
    QCOMPARE(platform.named("webViewEvaluateJavascript").last(), PlatformCalls::report(1));
}

void TestTransfers::albumUploadRecordsThePhoto()
{
    m_fx->logOn(TransferUserToken);
    const QString path = writeFile("trip.jpg", fixture(1234));
    PlatformCalls platform;
    emit pad()->notifyQiNiuUpload(
        QStringLiteral(R"({"filePath":"%1","id":3,"albumid":5,"albumclass":2,"albumtype":1,"capacity":5000})").arg(path));
    QTRY_COMPARE_WITH_TIMEOUT(platform.named("uploadFileToQinNiu").size(), 1, TransferWaitMs);
    const QJsonObject asked =
        QJsonDocument::fromJson(m_fx->fake.requestsTo("/api/v4/album/photo/getupforspacetoken").first().body).object();
    QCOMPARE(asked, (QJsonObject{{"albumclass", 2}, {"size", 1234}, {"suffix", "jpg"}}));
    const QStringList upload = platform.named("uploadFileToQinNiu").first().split('|');
    QCOMPARE(upload.value(0), m_fx->url("/space"));
    QCOMPARE(upload.value(2), QString::fromLatin1(FakeCloudService::uploadToken()));
    QCOMPARE(upload.value(3), path);

    emit pad()->notifyCommunityPhotoUploadComplete("another key", "http://cdn/p.jpg", true);
    // Only the first completion after the start counts.
    QTest::qWait(0);
    emit pad()->notifyCommunityPhotoUploadComplete("k2", "http://cdn/late.jpg", false);
    QTRY_COMPARE_WITH_TIMEOUT(platform.named("webViewEvaluateJavascript"), QStringList{PlatformCalls::report(0)},
                              TransferWaitMs);
    const QList<FakeRequest> saved = m_fx->fake.requestsTo("/api/v4/album/photo/savebytype");
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().queryValue("token"), QString(TransferUserToken));
    QCOMPARE(QJsonDocument::fromJson(saved.first().body).object(),
             (QJsonObject{{"albumid", 5}, {"albumtype", 1}, {"id", 3}, {"info", "trip.jpg"}, {"size", 1234},
                          {"url", "http://cdn/p.jpg"}}));
}

void TestTransfers::materialDownload()
{
    m_fx->logOn(TransferUserToken);
    const QString path = m_dir->filePath("m1.png");
    CNetworkUtility client(urls());
    QSignalSpy got(&client, &CNetworkUtility::downloadImage);
    client.doDownloadImage("sticker", "m1", path, "insert", "base");
    QVERIFY(got.wait(TransferWaitMs));
    QCOMPARE(got.first().at(0).toInt(), 0);
    const QJsonObject record = got.first().at(1).toJsonObject();
    QCOMPARE(record.value("filepath").toString(), path);
    QCOMPARE(record.value("optype").toString(), QStringLiteral("insert"));
    QCOMPARE(record.value("basename").toString(), QStringLiteral("base"));
    QCOMPARE(got.first().mid(2), (QVariantList{"sticker", "m1"}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), FakeCloudService::sharePicture());
    const FakeRequest sent = m_fx->fake.requestsTo("/api/v2/material/download").first();
    QCOMPARE(sent.queryValue("token"), QString(TransferUserToken));
    QCOMPARE(QJsonDocument::fromJson(sent.body).object(), (QJsonObject{{"id", "m1"}, {"materialtype", 0}}));
}

void TestTransfers::materialAlreadyThere()
{
    const QString path = writeFile("m1.png", "mine");
    CNetworkUtility client(urls());
    QSignalSpy got(&client, &CNetworkUtility::downloadImage);
    client.doDownloadImage("sticker", "m1", path, "insert", "base");
    QVERIFY(got.wait(TransferWaitMs));
    QCOMPARE(got.first().at(0).toInt(), 0);
    QCOMPARE(got.first().at(1).toJsonObject().value("filepath").toString(), path);
    QTest::qWait(100);
    QCOMPARE(m_fx->fake.requestsTo("/files/material.png").size(), 0);
}

void TestTransfers::materialFailures_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("code");
    const QString record = "/api/v2/material/download";
    FakeReply cut = FakeReply::json(R"({"code":0,"data":{"url":"%BASE%/files/material.png"}})");
    cut.delivery = FakeReply::Delivery::CutShort;
    cut.cutBy = 10;
    QTest::newRow("record cut short") << record << cut << -1;
    QTest::newRow("record is a page") << record << FakeReply::bytes("<html>login</html>", "text/html") << -1;
    QTest::newRow("record of the wrong type") << record << FakeReply::json("[0]") << -1;
    QTest::newRow("record server error") << record << FakeReply::json(R"({"code":0})", 500) << -1;
    QTest::newRow("record refused") << record << FakeReply::json(R"({"code":5})") << 5;
    QTest::newRow("record address not web")
        << record << FakeReply::json(R"({"code":0,"data":{"url":"file:///etc/passwd"}})") << -1;
    QTest::newRow("file fails") << "/files/material.png" << FakeReply::json("x", 500) << -1;
    FakeReply cutFile = FakeReply::file(QByteArray(5000, 'p'));
    cutFile.delivery = FakeReply::Delivery::CutShort;
    cutFile.cutBy = 100;
    QTest::newRow("file cut short") << "/files/material.png" << cutFile << -1;
}

void TestTransfers::materialFailures()
{
    QFETCH(QString, route);
    QFETCH(FakeReply, reply);
    QFETCH(int, code);
    m_fx->fake.setReply(route, reply);
    const QString path = m_dir->filePath("m.png");
    CNetworkUtility client(urls());
    QSignalSpy got(&client, &CNetworkUtility::downloadImage);
    client.doDownloadImage("sticker", "m1", path, "insert", "base");
    QVERIFY(got.wait(TransferWaitMs));
    QTest::qWait(100);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first().at(0).toInt(), code);
    QVERIFY(got.first().at(1).toJsonObject().isEmpty());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
}

void TestTransfers::puzzleParams_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("two images") << FakeReply::json(R"({"bgImg":"%BASE%/files/bg.png","attachImg":"%BASE%/files/over.png"})")
                                << 0 << QStringList{"bg.png", "over.png"};
    QTest::newRow("no images") << FakeReply::json(R"({"cells":2})") << 0 << QStringList();
    QTest::newRow("an array") << FakeReply::json(R"([{"bgImg":"%BASE%/files/bg.png"}])") << -1 << QStringList();
    QTest::newRow("a page") << FakeReply::bytes("<html></html>", "text/html") << -1 << QStringList();
    QTest::newRow("server error") << FakeReply::json("{}", 500) << -1 << QStringList();
    FakeReply cut = FakeReply::json(R"({"bgImg":"%BASE%/files/bg.png","attachImg":"%BASE%/files/over.png"})");
    cut.delivery = FakeReply::Delivery::CutShort;
    cut.cutBy = 3;
    QTest::newRow("cut short") << cut << -1 << QStringList();
}

void TestTransfers::puzzleParams()
{
    QFETCH(FakeReply, reply);
    QFETCH(int, code);
    QFETCH(QStringList, files);
    m_fx->fake.setReply("/puzzle/params.json", reply);
    const QString folder = CloudFixture::settings()->getAppDataPath(false) + "puzzle/template/";
    QDir().mkpath(CloudFixture::settings()->getAppDataPath(false) + "puzzle");
    CNetworkUtility client(urls());
    QSignalSpy got(&client, &CNetworkUtility::replyPuzzleParams);
    client.doGetPuzzleParams("puzzle", m_fx->url("/puzzle/params.json"));
    QVERIFY(got.wait(TransferWaitMs));
    QCOMPARE(got.first().at(2).toInt(), code);
    if (!files.isEmpty())
        QVERIFY(QTest::qWaitFor([&] { return QDir(folder).entryList(QDir::Files) == files; }, TransferWaitMs));
    QTest::qWait(150);
    QCOMPARE(QDir(folder).entryList(QDir::Files), files);
    QCOMPARE(m_fx->fake.requestsTo("/files/bg.png").size(), files.size() / 2);
}

void TestTransfers::remoteImageFetchedOnce()
{
    m_fx->fake.setReply("/avatars/me.png", FakeReply::file(FakeCloudService::sharePicture()));
    CNetworkUtility client(urls());
    QSignalSpy got(&client, &CNetworkUtility::replyGetRemoteImage);
    const QString url = m_fx->url("/avatars/me.png?size=64");
    client.doGetRemoteImage(url);
    QVERIFY(got.wait(TransferWaitMs));
    const QString path = CloudFixture::settings()->getAppDataPath(false) + "tmp/me.png";
    QCOMPARE(got.first(), (QVariantList{true, url, path}));
    client.doGetRemoteImage(url);
    QCOMPARE(got.size(), 2);
    QCOMPARE(got.last(), (QVariantList{true, url, path}));
    QCOMPARE(m_fx->fake.requestsTo("/avatars/me.png").size(), 1);
}

void TestTransfers::urlNamesStayInTheirFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("dot dot") << "/files/.." << QString();
    QTest::newRow("encoded dot dot slash") << "/files/%2e%2e%2f" << QString();
    QTest::newRow("encoded escape") << "/files/..%2f..%2fevil.png" << "evil.png";
    QTest::newRow("query") << "/files/a.png?x=../../b" << "a.png";
    QTest::newRow("nothing") << "/" << QString();
}

void TestTransfers::urlNamesStayInTheirFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(urlFileName(m_fx->fake.baseUrl() + path), name);

    m_fx->fake.setReply(QUrl::fromPercentEncoding(path.section('?', 0, 0).toLatin1()), FakeReply::file("data"));
    const QString folder = m_dir->filePath("inside");
    QDir().mkpath(folder);
    CNetworkUtility client(urls());
    QSignalSpy remote(&client, &CNetworkUtility::replyGetRemoteImage);
    client.doGetRemoteImage(m_fx->fake.baseUrl() + path);
    client.doDownloadFile(m_fx->fake.baseUrl() + path, folder + "/");
    QVERIFY(remote.size() == 1 || remote.wait(TransferWaitMs));
    QTest::qWait(200);
    const QString tmp = CloudFixture::settings()->getAppDataPath(false) + "tmp";
    QCOMPARE(remote.first().at(0).toBool(), !name.isEmpty());
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             name.isEmpty() ? QStringList() : QStringList{name});
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"inside"});
    QVERIFY(!QFile::exists(CloudFixture::settings()->getAppDataPath(false) + "evil.png"));
    if (!name.isEmpty())
        QVERIFY(QFile::exists(tmp + "/" + name));
}

void TestTransfers::genericDownload()
{
    const QString path = writeFile("out.bin", "old bytes");
    m_fx->fake.setReply("/files/g.bin", FakeReply::file(fixture(70000)));
    CNetworkUtility client(urls());
    QSignalSpy finished(&client, &CNetworkUtility::downloadFinish);
    QSignalSpy progress(&client, &CNetworkUtility::downloadProgress);
    const QString url = m_fx->url("/files/g.bin");
    client.doDownload("g", url, path);
    QVERIFY(finished.wait(TransferWaitMs));
    QCOMPARE(finished.first(), (QVariantList{"g", true, url, path}));
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().mid(0, 3), (QVariantList{"g", url, path}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), fixture(70000)); // replaced, not the old file kept
    file.close();

    m_fx->fake.setReply("/files/g.bin", FakeReply::json("gone", 404));
    const QString fresh = m_dir->filePath("fresh.bin");
    client.doDownload("h", url, fresh);
    QVERIFY(finished.wait(TransferWaitMs));
    QCOMPARE(finished.last(), (QVariantList{"h", false, url, fresh}));
    QVERIFY(!QFile::exists(fresh));
    QVERIFY(!QFile::exists(fresh + ".tmp"));
}

QTEST_MAIN(TestTransfers)
#include "tst_transfers.moc"
