/*
 * Checks a cloud client from both ends: what reaches a fake HTTP service and what the client then
 * signals. A typical test sets a canned reply on a route, builds a client from the fixture's URLs,
 * attaches a QSignalSpy before the call and lets the event loop run until the answer is in.
 * Functions ending in _data fill the table whose columns the function of the same name fetches.
 * The settings are reached through a static accessor rather than through the fixture object, so a
 * test that compares stored values writes them first. Digests, file saving and the terminal code
 * are exercised directly, without a request.
 */
#include "CHttpItem.h"
#include "CNetworkUtility.h"
#include "CloudSaveStep.h"
#include "CloudTestSupport.h"
#include "FileSizeLimit.h"
#include "Log.h"

#include <QtTest>
#include <unistd.h>

// The cloud service client: its shared core, the account and message endpoints and the
// server parameters, against the fake service.
class TestNetworkUtility : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each test function and again before each data row, so a reply set
    // for one row is gone before the next.
    void init() { m_fx = std::make_unique<CloudFixture>(); }
    void cleanup() { m_fx.reset(); }

    // Core.
    void replyWithoutCodeIsSuccess();
    void clientsShareNothing();
    void fileDigest_data();
    void fileDigest();
    void saveStep();
    void urlSuffix_data();
    void urlSuffix();
    void requestRecords_data();
    void requestRecords();
    void destroyedClientNeverAnswers();
    void terminalCodeIsDigest();
    void terminalCodeWithoutMachineId();

    // Account and messages.
    void loginStoresWhatTheReplyHolds_data();
    void loginStoresWhatTheReplyHolds();
    void profileAndMessages();
    void messageListIsLoggedShort_data();
    void messageListIsLoggedShort();
    void messagePollRunsOneAtATime();
    void markRead_data();
    void markRead();
    void shareLinkDownloadsThePicture();

    // Server parameters.
    void parameterQuery_data();
    void parameterQuery();

private:
    // Set only between init() and cleanup(). Clients living on a test's stack are destroyed before
    // cleanup() drops the service they talk to.
    std::unique_ptr<CloudFixture> m_fx;
};

void TestNetworkUtility::replyWithoutCodeIsSuccess()
{
    // The reply has no "code" member at all. The client has to report 0 for it and still pass the
    // data array on.
    m_fx->fake.setReply("/api/v1/common/queryparambyname", FakeReply::json(R"({"data":[{"name":"a"}]})"));
    CNetworkUtility client(m_fx->urls());
    QSignalSpy spy(&client, &CNetworkUtility::queryParamByName);
    client.doQueryParamByName("a", "5");
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.first().at(0).toInt(), 0);
    QCOMPARE(spy.first().at(1).toJsonArray().size(), 1);
}

void TestNetworkUtility::clientsShareNothing()
{
    // The two configurations differ in this route, and the two replies differ in their code (0 and
    // 7), so both a request and an answer can be traced to one client.
    NetworkUrlConfig first;
    first.queryParamByNameUrl = m_fx->url("/first/params");
    NetworkUrlConfig second;
    second.queryParamByNameUrl = m_fx->url("/second/params");
    m_fx->fake.setReply("/first/params", FakeReply::json(R"({"code":0,"data":[1]})"));
    m_fx->fake.setReply("/second/params", FakeReply::json(R"({"code":7,"data":[]})"));
    CNetworkUtility a(first);
    CNetworkUtility b(second);
    QSignalSpy spyA(&a, &CNetworkUtility::queryParamByName);
    QSignalSpy spyB(&b, &CNetworkUtility::queryParamByName);
    a.doQueryParamByName("x", "5");
    QVERIFY(spyA.wait(5000));
    // spyA.wait() returns at the first signal. The extra 100 ms keep the event loop running, so
    // that a stray request or signal from b would have time to show.
    QTest::qWait(100);
    QCOMPARE(spyB.size(), 0);
    QCOMPARE(m_fx->fake.requestsTo("/second/params").size(), 0);
    b.doQueryParamByName("x", "5");
    QVERIFY(spyB.wait(5000));
    // Still one after b's answer has come in: the second reply was not passed on by a as well.
    QCOMPARE(spyA.size(), 1);
    QCOMPARE(spyB.first().at(0).toInt(), 7);
}

void TestNetworkUtility::fileDigest_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("abc") << QByteArray("abc");
    // 12305 bytes: a reader working in blocks of 4096 gets three full ones and a last one of 17,
    // so the short tail has to be hashed too.
    QTest::newRow("several blocks") << QByteArray(3 * 4096 + 17, 'x');
}

void TestNetworkUtility::fileDigest()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QFile file(dir.filePath("f.bin"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // QFile buffers its writes. Closing puts the bytes on disk before getFileMD5() opens the file
    // by name.
    file.close();
    QString md5;
    QVERIFY(CNetworkUtility::getFileMD5(file.fileName(), md5));
    QCOMPARE(md5, QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex()));
    // A fixed value next to the computed one, so this row does not depend on QCryptographicHash
    // alone.
    if (content.isEmpty())
        QCOMPARE(md5, QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));

    // The output string is filled beforehand to prove that a failed call returns false and leaves
    // the caller's value as it was.
    QString untouched = "kept";
    QVERIFY(!CNetworkUtility::getFileMD5(dir.filePath("missing"), untouched));
    QCOMPARE(untouched, QStringLiteral("kept"));
}

void TestNetworkUtility::saveStep()
{
    QTemporaryDir dir;
    const QString named = dir.filePath("abc.png");
    QVERIFY(CloudSaveStep::saveContentNamed(named, "one"));
    QFile f(named);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("one"));
    f.close();

    // Named by content: an existing file already holds the bytes; a stray ".tmp" goes.
    QFile stray(named + ".tmp");
    // Stands in for the remains of an interrupted save. The next save under the same name must
    // succeed and remove it, even though abc.png is already complete.
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.close();
    QVERIFY(CloudSaveStep::saveContentNamed(named, "one"));
    QVERIFY(!QFileInfo::exists(named + ".tmp"));

    // A folder that cannot take files: failure, nothing left behind.
    QFile notAFolder(dir.filePath("plain"));
    QVERIFY(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    // "plain" is a regular file, so no directory exists that could hold x.png. This failure does
    // not depend on permissions and therefore works for root too.
    QVERIFY(!CloudSaveStep::saveContentNamed(dir.filePath("plain/x.png"), "two"));
    QVERIFY(!CloudSaveStep::saveReplacing(dir.filePath("plain/x.png"), "two"));
    // Root is not bound by the write permission bits, so the read-only folder would accept the
    // file and the two checks would fail for a reason unrelated to the code under test.
    if (::geteuid() != 0) {
        QDir().mkpath(dir.filePath("ro"));
        QFile::setPermissions(dir.filePath("ro"), QFile::ReadOwner | QFile::ExeOwner);
        QVERIFY(!CloudSaveStep::saveContentNamed(dir.filePath("ro/x.png"), "two"));
        QVERIFY(!CloudSaveStep::saveReplacing(dir.filePath("ro/x.png"), "two"));
        // Write permission is given back so that QTemporaryDir can clear the folder even if a
        // failed check left something in it.
        QFile::setPermissions(dir.filePath("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A caller-chosen path is replaced whole.
    const QString chosen = dir.filePath("chosen.bin");
    QVERIFY(CloudSaveStep::saveReplacing(chosen, "first"));
    // The second content is shorter on purpose: writing "2nd" over "first" without truncating
    // would leave "2ndst".
    QVERIFY(CloudSaveStep::saveReplacing(chosen, "2nd"));
    QFile c(chosen);
    QVERIFY(c.open(QIODevice::ReadOnly));
    QCOMPARE(c.readAll(), QByteArray("2nd"));
    c.close();

    // A disk that fills up during the write: the old file stays whole, no piece is left and
    // no file named by content appears half written.
    constexpr qint64 RoomLeft = 64;
    // 256 bytes against a limit of 64, so the write must break off partway and cannot fail merely
    // at opening.
    const QByteArray large(4 * RoomLeft, 'x');
    // Both start with the wrong outcome, true, so the checks below can pass only if the two calls
    // really returned false.
    bool replaced = true;
    bool byContent = true;
    {
        // The block confines the limit to the two saves. Results are carried out in variables and
        // compared after the guard is gone, so reading back and reporting do not run under it.
        const FileSizeLimit full(RoomLeft);
        QVERIFY(full.isActive());
        replaced = CloudSaveStep::saveReplacing(chosen, large);
        byContent = CloudSaveStep::saveContentNamed(dir.filePath("large.png"), large);
    }
    QVERIFY(!replaced);
    QVERIFY(!byContent);
    QVERIFY(c.open(QIODevice::ReadOnly));
    QCOMPARE(c.readAll(), QByteArray("2nd"));
    // The patterns also match names such as chosen.bin.tmp and large.png, so a leftover temporary
    // file or a half-written picture would show up as an extra entry.
    QCOMPARE(QDir(dir.path()).entryList({"chosen*", "large*"}, QDir::Files), QStringList{"chosen.bin"});
}

// The suffix ends up in a local file name, so these rows pin down what may be taken from a URL.
// Whatever does not qualify becomes ".bin".
void TestNetworkUtility::urlSuffix_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("plain") << "http://h/a/b.png" << ".png";
    // Taking the text after the last dot of the whole URL would give ".sh" here. Only the path
    // counts, hence ".jpg".
    QTest::newRow("query ignored") << "http://h/a/b.jpg?x=../../evil.sh" << ".jpg";
    QTest::newRow("fragment ignored") << "http://h/a/b.gif#x.exe" << ".gif";
    QTest::newRow("no suffix") << "http://h/a/b" << ".bin";
    // The last path segment is "c", which has no dot; the one in the folder "a.b" must not count.
    QTest::newRow("dot in folder only") << "http://h/a.b/c" << ".bin";
    // Six characters after the dot are refused, while the three of ".png" are accepted. The rows
    // do not fix where between them the limit lies.
    QTest::newRow("too long") << "http://h/a.abcdef" << ".bin";
    // %2F decodes to a slash. A decoded suffix ".p/g" would put a path separator into the file
    // name, so the fallback is used.
    QTest::newRow("slash smuggled") << "http://h/a.p%2Fg" << ".bin";
}

void TestNetworkUtility::urlSuffix()
{
    QFETCH(QString, url);
    QFETCH(QString, suffix);
    QCOMPARE(CloudSaveStep::suffixOfUrl(url), suffix);
}

using Operation = std::function<void(CNetworkUtility &)>;
// The test table keeps its cells by meta type, so std::function has to be declared as one before
// addColumn() and QFETCH can use it.
Q_DECLARE_METATYPE(Operation)

void TestNetworkUtility::requestRecords_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("timeout");

    // The null body tells requestRecords() to skip the body comparison. The login body holds the
    // machine's terminal code and is checked in loginStoresWhatTheReplyHolds().
    QTest::newRow("login") << Operation([](CNetworkUtility &c) { c.doLogin("ann", "0c9669ec677a29edba9daea8a68227df"); })
                           << QByteArray("POST") << "/api/v1/pc/pclogin" << QString() << QByteArray() << 45;
    // QByteArray("") is empty but not null, so here the comparison does run and demands a POST
    // without a body.
    QTest::newRow("profile") << Operation([](CNetworkUtility &c) { c.doGetUserInfo("tok"); }) << QByteArray("POST")
                             << "/api/v1/pc/getUserInfo" << "token=tok" << QByteArray("") << 45;
    // The message list is the one request in this table with a timeout of 120 seconds instead of
    // 45.
    QTest::newRow("message list") << Operation([](CNetworkUtility &c) { c.doGetUserMessageList("tok", 0); })
                                  << QByteArray("POST") << "/api/v1/user/message/getmessagelist" << "token=tok"
                                  << QByteArray(R"({"id":0,"limit":10,"page":1,"source":"31"})") << 120;
    QTest::newRow("mark read") << Operation([](CNetworkUtility &c) { c.doViewUserMessage("tok", 42); })
                               << QByteArray("POST") << "/api/v1/user/message/viewmessage" << "token=tok"
                               << QByteArray(R"({"id":42,"source":"31"})") << 45;
    // An unescaped "&" would cut the token into "t" and a second parameter "k". It has to travel
    // as %26.
    QTest::newRow("share link") << Operation([](CNetworkUtility &c) { c.doGetUserShareUrl("t&k", {{"function", "inkvane"}}); })
                                << QByteArray("POST") << "/api/v1/spread/getusershareurl" << "token=t%26k"
                                << QByteArray(R"({"function":"inkvane"})") << 45;
    QTest::newRow("parameters") << Operation([](CNetworkUtility &c) { c.doQueryParamByName("messagetimer", "5"); })
                                << QByteArray("GET") << "/api/v1/common/queryparambyname"
                                << "name=messagetimer&systype=5" << QByteArray() << 45;
}

void TestNetworkUtility::requestRecords()
{
    QFETCH(Operation, operation);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QString, query);
    QFETCH(QByteArray, body);
    QFETCH(int, timeout);
    CNetworkUtility client(m_fx->urls());
    operation(client);
    // The request object is a child of the client and is looked up before the event loop runs
    // again, while it is sure to be there. Once the answer is handled it disappears, which
    // markRead() relies on.
    const QList<CHttpItem *> items = client.findChildren<CHttpItem *>();
    QCOMPARE(items.size(), 1);
    const HttpRequestRecord &record = items.first()->record();
    QCOMPARE(record.method, method);
    QCOMPARE(record.timeoutSeconds, timeout);
    // The whole map is compared, so an additional raw header fails the test just as a missing one
    // does.
    QCOMPARE(record.rawHeaders, (QMap<QString, QString>{{"Accept", "application/json"}}));
    QCOMPARE(record.contentType, QStringLiteral("application/json"));

    QVERIFY(m_fx->fake.waitForRequests(path, 1, 5000));
    const FakeRequest sent = m_fx->fake.requestsTo(path).first();
    QCOMPARE(sent.method, method);
    // Compared with the raw target rather than a parsed query, so the escaping itself is checked,
    // for example "?token=t%26k".
    QCOMPARE(QString::fromLatin1(sent.target), query.isEmpty() ? path : path + "?" + query);
    // Null means that the row makes no statement about the body; see the login row.
    if (!body.isNull())
        QCOMPARE(sent.body, body);
    QCOMPARE(sent.header("Accept"), QByteArray("application/json"));
}

void TestNetworkUtility::destroyedClientNeverAnswers()
{
    FakeReply stall = FakeReply::json(R"({"code":0,"data":[]})");
    stall.delivery = FakeReply::Delivery::Stall;
    // The answer is held back for half a second, which leaves time to delete the client while its
    // request is still open.
    stall.stallMs = 500;
    m_fx->fake.setReply("/api/v1/common/queryparambyname", stall);
    auto *client = new CNetworkUtility(m_fx->urls());
    int answers = 0;
    // A separate context object that outlives the client, so the connection is not cut from the
    // receiving side and a late signal would be counted.
    QObject receiver;
    connect(client, &CNetworkUtility::queryParamByName, &receiver, [&answers] { ++answers; });
    client->doQueryParamByName("x", "5");
    // Deleting before the request has arrived would test a cancelled start, not an exchange in
    // progress.
    QVERIFY(m_fx->fake.waitForRequests("/api/v1/common/queryparambyname", 1, 5000));
    delete client;
    // 900 ms is longer than the stall of 500 ms, so a late answer would have come in by now.
    QTest::qWait(900);
    QCOMPARE(answers, 0);
}

void TestNetworkUtility::terminalCodeIsDigest()
{
    const QString code = CloudFixture::settings()->getTerminalCode();
    // 64 lowercase hex digits are the length of a SHA-256 digest. A second call must give the same
    // code.
    QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(code).hasMatch());
    QCOMPARE(CloudFixture::settings()->getTerminalCode(), code);
    QFile id("/etc/machine-id");
    // Where the system has no readable machine id, the comparison is left out and only the form
    // and the stability of the code are checked.
    if (id.open(QIODevice::ReadOnly)) {
        // The line end is cut off before hashing; with it the digest would be a different one. The
        // raw id itself must not appear in the code.
        const QByteArray raw = id.readAll().trimmed();
        QVERIFY(!code.contains(QString::fromLatin1(raw)));
        QCOMPARE(code, QString::fromLatin1(QCryptographicHash::hash(raw, QCryptographicHash::Sha256).toHex()));
    }
}

void TestNetworkUtility::terminalCodeWithoutMachineId()
{
    QTemporaryDir dir;
    const QString settings = dir.filePath("config.ini");
    // The first path names a file that does not exist, which forces the fallback to a seed kept in
    // the given settings file.
    const QString code = CVDAppSetting::deriveTerminalCode(dir.filePath("no-machine-id"), settings);
    // A random id, kept so that the code stays, and never stored as the code itself.
    const QString seed = QSettings(settings, QSettings::IniFormat).value("VDSetting/TerminalSeed").toString();
    QVERIFY(!seed.isEmpty());
    // Recomputing the digest from the stored seed shows how the two are linked: the file holds the
    // input, the caller gets the hash.
    QCOMPARE(code, QString::fromLatin1(QCryptographicHash::hash(seed.toLatin1(), QCryptographicHash::Sha256).toHex()));
    // The second call has to read the seed back. Creating a new one each time would change the
    // code at every start.
    QCOMPARE(CVDAppSetting::deriveTerminalCode(dir.filePath("no-machine-id"), settings), code);
    // Masking with both read bits must leave nothing: neither the group nor others may read the
    // file that holds the seed.
    QCOMPARE(QFileInfo(settings).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    QFile id(dir.filePath("machine-id"));
    QVERIFY(id.open(QIODevice::WriteOnly));
    id.write("0123abcd\n");
    id.close();
    // The settings file already contains a seed at this point, so this also shows that a machine
    // id takes precedence over it. The hash is taken without the trailing newline.
    QCOMPARE(CVDAppSetting::deriveTerminalCode(id.fileName(), settings),
             QString::fromLatin1(QCryptographicHash::hash("0123abcd", QCryptographicHash::Sha256).toHex()));
}

void TestNetworkUtility::loginStoresWhatTheReplyHolds_data()
{
    QTest::addColumn<QByteArray>("reply");
    // Arguments of logined() in order: success, code, name, token, message.
    QTest::addColumn<QVariantList>("signal");
    QTest::addColumn<QStringList>("stored"); // token, avatar, name, account, flag, registration time

    // The starting values that loginStoresWhatTheReplyHolds() writes before the request. An
    // expected "old-" entry means that the reply must not have touched it.
    const QStringList old{"old-token", "old-avatar", "old-name", "old-account", "5", "old-time"};
    // Members the reply does not mention keep their stored value: avatar, account and registration
    // time stay old while the other three change.
    QTest::newRow("token, name and a numeric flag")
        << QByteArray(R"({"code":0,"data":{"token":"new-token","nickName":"Ann","flag":2}})")
        << QVariantList{true, 0, "Ann", "new-token", ""}
        << QStringList{"new-token", "old-avatar", "Ann", "old-account", "2", "old-time"};
    QTest::newRow("all members") << QByteArray(R"({"code":0,"data":{"token":"t2","nickName":"Bo","headimgurl":"a.png",)"
                                               R"("account":"bo1","flag":1,"createTime":"2026-02-02"}})")
                                 << QVariantList{true, 0, "Bo", "t2", ""}
                                 << QStringList{"t2", "a.png", "Bo", "bo1", "1", "2026-02-02"};
    // A flag sent as the string "9" is not converted, so the stored 5 remains. The signal carries
    // an empty name because it reports the reply, not the settings, where "old-name" stays.
    QTest::newRow("flag as text") << QByteArray(R"({"code":0,"data":{"token":"t3","flag":"9"}})")
                                  << QVariantList{true, 0, "", "t3", ""}
                                  << QStringList{"t3", "old-avatar", "old-name", "old-account", "5", "old-time"};
    // The reply contains a token despite its error code. It must reach neither the settings nor
    // the signal.
    QTest::newRow("refused") << QByteArray(R"({"code":1001,"result":"wrong password","data":{"token":"x"}})")
                             << QVariantList{false, 1001, "", "", "wrong password"} << old;
    // The code is 0 here although the login failed, so a receiver has to go by the first argument
    // and not by the code.
    QTest::newRow("not JSON") << QByteArray("<html>") << QVariantList{false, 0, "", "", ""} << old;
}

void TestNetworkUtility::loginStoresWhatTheReplyHolds()
{
    QFETCH(QByteArray, reply);
    QFETCH(QVariantList, signal);
    QFETCH(QStringList, stored);
    CVDAppSetting *s = CloudFixture::settings();
    // The settings may still hold what an earlier row stored, so all six values are written afresh
    // before the request.
    m_fx->logOn("old-token");
    s->setUserAvatar("old-avatar");
    s->setUserName("old-name");
    s->setAccountNo("old-account");
    s->setUserFlag(5);
    s->setRegisterTime("old-time");
    m_fx->fake.setReply("/api/v1/pc/pclogin", FakeReply::json(reply));

    CNetworkUtility client(m_fx->urls());
    QSignalSpy spy(&client, &CNetworkUtility::logined);
    client.doLogin("ann", "0c9669ec677a29edba9daea8a68227df");
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first(), signal);
    // The order must match the "stored" column, since the lists are compared position by position.
    QCOMPARE((QStringList{s->getUserRealToken(), s->getUserAvatar(), s->getUserName(), s->getAccountNo(),
                          QString::number(s->getUserFlag()), s->getRegisterTime()}),
             stored);

    const QJsonObject body =
        QJsonDocument::fromJson(m_fx->fake.requestsTo("/api/v1/pc/pclogin").first().body).object();
    QCOMPARE(body.value("account").toString(), QStringLiteral("ann"));
    // The password argument goes out exactly as the caller gave it; the client does not hash it
    // again.
    QCOMPARE(body.value("password").toString(), QStringLiteral("0c9669ec677a29edba9daea8a68227df"));
    QCOMPARE(body.value("source").toString(), QStringLiteral("31"));
    // The caller passes only account and password. The client adds source and terminal code
    // itself.
    QCOMPARE(body.value("terminalCode").toString(), s->getTerminalCode());
}

void TestNetworkUtility::profileAndMessages()
{
    CNetworkUtility client(m_fx->urls());
    QSignalSpy profile(&client, &CNetworkUtility::getUserInfo);
    QSignalSpy messages(&client, &CNetworkUtility::getUserMessageList);
    client.doGetUserInfo("tok");
    client.doGetUserMessageList("tok", 0);
    // Both requests are open at once and may be answered in either order. QTRY_COMPARE also passes
    // if the signal has already arrived, where spy.wait() would wait for another one.
    QTRY_COMPARE(profile.size(), 1);
    QTRY_COMPARE(messages.size(), 1);
    QCOMPARE(profile.first().at(0).toInt(), 0);
    QCOMPARE(profile.first().at(1).toJsonObject().value("account").toString(), QStringLiteral("fake01"));
    QCOMPARE(messages.first().at(0).toInt(), 0);
    QCOMPARE(messages.first().at(1).toJsonArray().first().toObject().value("id").toInt(), 3);
    const FakeRequest sent = m_fx->fake.requestsTo("/api/v1/pc/getUserInfo").first();
    QCOMPARE(sent.body, QByteArray());
    // A POST without a body must still state its length as 0, so that the server does not have to
    // guess whether one follows.
    QCOMPARE(sent.header("Content-Length"), QByteArray("0"));
}

void TestNetworkUtility::messageListIsLoggedShort_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("line");
    // Ids run in steps of three, so the newest of n messages has id 3n: 9 for three, 60000 for
    // twenty thousand. Each title is a run of 200 "m", which makes message text easy to find in
    // the log.
    auto messages = [](int count) {
        QJsonArray list;
        for (int i = 1; i <= count; ++i)
            list.append(QJsonObject{{"id", i * 3}, {"title", QString(200, QLatin1Char('m'))}});
        return QJsonDocument(QJsonObject{{"code", 0}, {"data", list}}).toJson(QJsonDocument::Compact);
    };
    QTest::newRow("three") << messages(3) << "onUserMessageList code=0 messages=3 newest id=9";
    QTest::newRow("twenty thousand") << messages(20000) << "onUserMessageList code=0 messages=20000 newest id=60000";
    QTest::newRow("none") << QByteArray(R"({"code":0,"data":[]})") << "onUserMessageList code=0 messages=0 newest id=none";
    // A refused request has no data member. It is logged like an empty list, but with its code
    // kept.
    QTest::newRow("refused") << QByteArray(R"({"code":4})") << "onUserMessageList code=4 messages=0 newest id=none";
    // An answer that cannot be parsed appears in the log by its size alone, not by its content.
    QTest::newRow("not JSON") << QByteArray(5000, 'x') << "onUserMessageList unreadable answer of 5000 bytes";
}

// Polled every minute: a long list is its count and newest id in the log, never its text.
void TestNetworkUtility::messageListIsLoggedShort()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, line);
    QTemporaryDir dir;
    const QString path = dir.filePath("VDLog.txt");
    QVERIFY(openLog(path));
    // Sent as raw bytes because one row is not valid JSON, though it is still announced as such.
    m_fx->fake.setReply("/api/v1/user/message/getmessagelist", FakeReply::bytes(answer, "application/json"));
    CNetworkUtility client(m_fx->urls());
    QSignalSpy messages(&client, &CNetworkUtility::getUserMessageList);
    client.doGetUserMessageList("tok", 0);
    QTRY_COMPARE(messages.size(), 1);
    // The log is closed before it is read back and before the temporary folder that contains it
    // goes away.
    closeLog();
    QFile log(path);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY2(text.contains(line), qPrintable(text.left(300)));
    QVERIFY(!text.contains("mmmm"));
    // A bound on the whole log, not just on one line. In the largest row the titles alone come to
    // 4 million characters.
    QVERIFY(text.size() < 1000);
}

// The unattended poll: one at a time, however long the service takes with the last.
void TestNetworkUtility::messagePollRunsOneAtATime()
{
    const QString route = QStringLiteral("/api/v1/user/message/getmessagelist");
    FakeReply slow = FakeReply::json(R"({"code":0,"data":[]})");
    slow.delivery = FakeReply::Delivery::Stall;
    // Long enough for the five further calls below to fall into the time when the first request is
    // unanswered.
    slow.stallMs = 1500;
    m_fx->fake.setReply(route, slow);
    CNetworkUtility client(m_fx->urls());
    QSignalSpy messages(&client, &CNetworkUtility::getUserMessageList);
    client.doGetUserMessageList("tok", 0);
    QVERIFY(m_fx->fake.waitForRequests(route, 1, 5000));
    for (int i = 0; i < 5; ++i)
        client.doGetUserMessageList("tok", 0);
    QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, 5000);
    // The five calls made meanwhile were dropped: one request and one signal for six calls.
    QCOMPARE(m_fx->fake.requestsTo(route).size(), 1);
    // The answer must release the guard again, otherwise polling would stop for good after the
    // first round.
    client.doGetUserMessageList("tok", 0);
    QVERIFY(m_fx->fake.waitForRequests(route, 2, 5000));
}

void TestNetworkUtility::markRead_data()
{
    QTest::addColumn<FakeReply>("reply");
    // Number of signals expected. Where it is 0, the code column is a filler that markRead() does
    // not look at.
    QTest::addColumn<int>("emitted");
    QTest::addColumn<int>("code");
    QTest::newRow("done") << FakeReply::json(R"({"code":0})") << 1 << 0;
    QTest::newRow("refused") << FakeReply::json(R"({"code":3})") << 1 << 3;
    QTest::newRow("not JSON") << FakeReply::bytes("oops", "text/plain") << 0 << 0;
    // The body claims success, but the HTTP status of 500 takes precedence and no signal is sent.
    QTest::newRow("server error") << FakeReply::json(R"({"code":0})", 500) << 0 << 0;
}

void TestNetworkUtility::markRead()
{
    QFETCH(FakeReply, reply);
    QFETCH(int, emitted);
    QFETCH(int, code);
    m_fx->fake.setReply("/api/v1/user/message/viewmessage", reply);
    CNetworkUtility client(m_fx->urls());
    QSignalSpy spy(&client, &CNetworkUtility::replyViewUserMessage);
    client.doViewUserMessage("tok", 1);
    // Two rows emit nothing, so there is no signal to wait for. The end of the request is
    // recognised by its object vanishing from the client's children, which works for the other
    // rows too.
    QTRY_VERIFY(client.findChildren<CHttpItem *>().isEmpty());
    QCOMPARE(spy.size(), emitted);
    if (emitted)
        QCOMPARE(spy.first().at(0).toInt(), code);
}

void TestNetworkUtility::shareLinkDownloadsThePicture()
{
    CNetworkUtility client(m_fx->urls());
    QSignalSpy spy(&client, &CNetworkUtility::replyGetUserShareUrl);
    // "shareurl" is also a member of the service's reply, which sets up the name clash checked
    // below.
    client.doGetUserShareUrl("tok", {{"function", "inkvane"}, {"shareurl", "caller's"}});
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).toInt(), 0);
    const QVariantMap payload = spy.first().at(1).toMap();
    const QByteArray picture = FakeCloudService::sharePicture();
    // The picture is stored under the MD5 of its content, so the expected path can be worked out
    // from the bytes that the fake service hands out.
    const QString expected = CloudFixture::settings()->getAppDataPath(false) + "tmp/"
                             + QCryptographicHash::hash(picture, QCryptographicHash::Md5).toHex() + ".png";
    QCOMPARE(payload.value("url").toString(), expected);
    // The caller's own members come back in the payload beside those of the reply.
    QCOMPARE(payload.value("function").toString(), QStringLiteral("inkvane"));
    QCOMPARE(payload.value("shareurl").toString(), m_fx->fake.baseUrl() + "/s/abc"); // the reply's member wins
    QFile file(expected);
    // The file is opened as soon as the signal is in: the client may announce the path only after
    // the picture has been saved completely.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), picture);
    QVERIFY(!QFileInfo::exists(expected + ".tmp"));
    QCOMPARE(m_fx->fake.requestsTo("/share/link.png").size(), 1);
}

void TestNetworkUtility::parameterQuery_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("systype");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("count");
    QTest::newRow("message timer") << "messagetimer" << "5"
                                   << FakeReply::json(R"({"code":0,"data":[{"v":1},{"v":2}]})") << 0 << 2;
    // These characters have a meaning in a query string. Unescaped, the name would break up into
    // further parameters.
    QTest::newRow("ampersand and blank") << "a&b c=d" << "3" << FakeReply::json(R"({"code":0,"data":[]})") << 0 << 0;
    // An object where an array is expected is not an error: the code stays 0 and the receiver gets
    // an empty array.
    QTest::newRow("data is an object") << "x" << "5" << FakeReply::json(R"({"code":0,"data":{"v":1}})") << 0 << 0;
    // An error code does not suppress the data; both are handed to the receiver.
    QTest::newRow("server code") << "x" << "5" << FakeReply::envelope(9, QJsonArray{1}, "busy") << 9 << 1;
}

void TestNetworkUtility::parameterQuery()
{
    QFETCH(QString, name);
    QFETCH(QString, systype);
    QFETCH(FakeReply, reply);
    QFETCH(int, code);
    QFETCH(int, count);
    m_fx->fake.setReply("/api/v1/common/queryparambyname", reply);
    CNetworkUtility client(m_fx->urls());
    QSignalSpy spy(&client, &CNetworkUtility::queryParamByName);
    client.doQueryParamByName(name, systype);
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.first().at(0).toInt(), code);
    QCOMPARE(spy.first().at(1).toJsonArray().size(), count);
    const FakeRequest sent = m_fx->fake.requestsTo("/api/v1/common/queryparambyname").first();
    // An unescaped "a&b c=d" would produce three items: name=a, "b c"=d and systype.
    QCOMPARE(sent.query().queryItems().size(), 2);
    QCOMPARE(sent.query().queryItems().first().first, QStringLiteral("name"));
    QCOMPARE(sent.queryValue("name"), name);
    QCOMPARE(sent.queryValue("systype"), systype);
    // The parameters are requested without a login, so no token may appear in the address.
    QVERIFY(!sent.target.contains("token"));
}

QTEST_MAIN(TestNetworkUtility)
#include "tst_networkutility.moc"
