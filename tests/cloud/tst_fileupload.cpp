/*
 * Feeds canned replies of a fake service to the reply slots of CFileupload and compares what its
 * listener was told. Before each data row, init() makes a new fixture, a ten-byte file and a new
 * uploader that reports to m_listener. answer() then gives the uploader a real QNetworkReply and
 * lets that reply's finished signal run the slot under test. RecordingListener turns the reports
 * into text lines, so comparing one list covers their kind, number and order.
 */
#include "CFileupload.h"
#include "CloudTestSupport.h"
#include "IFileuploadListener.h"

#include <QNetworkAccessManager>
#include <QtTest>

namespace {
// Records every report as one line.
class RecordingListener : public IFileuploadListener
{
public:
    QStringList events;
    UploadResult last;

    void uploadFinished(const QString &tag, const UploadResult &result) override
    {
        // The whole result is kept as well, because the text line of a check leaves out the file
        // path and size that checkFile() compares.
        last = result;
        events << QStringLiteral("finished %1 %2 %3 %4").arg(tag, result.filePath).arg(result.size).arg(result.fileKey);
    }
    void uploadProgress(const QString &tag, const QString &, float ratio) override
    {
        events << QStringLiteral("progress %1 %2").arg(tag).arg(double(ratio), 0, 'f', 2);
    }
    void uploadError(const QString &tag, const QString &, int code, const QString &message) override
    {
        events << QStringLiteral("error %1 %2 %3").arg(tag).arg(code).arg(message);
    }
    void checkFileResult(const QString &tag, const UploadResult &result) override
    {
        last = result;
        // An empty master or key still leaves its blank, so a result with neither reads "check t1
        // 0" followed by two spaces.
        events << QStringLiteral("check %1 %2 %3 %4").arg(tag).arg(result.code).arg(result.master, result.fileKey);
    }
};

// The reply side of the chunked upload, driven with replies of the fake service.
class TestFileupload : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_fx.reset(); }

    void checkFile_data();
    void checkFile();
    void fragments_data();
    void fragments();

private:
    // Runs a request to the fake whose answer is reply and hands it to the slot.
    void answer(const FakeReply &reply, void (CFileupload::*slot)(), qint64 sent = -1);

    std::unique_ptr<CloudFixture> m_fx;
    QTemporaryDir m_dir;
    QString m_file;
    QNetworkAccessManager m_manager;
    std::unique_ptr<CFileupload> m_upload;
    RecordingListener m_listener;
};

} // namespace

void TestFileupload::init()
{
    m_fx = std::make_unique<CloudFixture>();
    m_file = m_dir.filePath("up.bin");
    QFile f(m_file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("0123456789"); // ten bytes
    // Closing writes the buffered bytes out, so the file has its ten bytes on disk before
    // setFile() gets the path.
    f.close();
    m_upload = std::make_unique<CFileupload>();
    m_upload->setListener(&m_listener);
    m_upload->setTag("t1");
    m_upload->setFile(m_file);
    // Assigning a new value empties the record in place: the address given to setListener() stays
    // valid, and lines of the previous row are gone.
    m_listener = RecordingListener();
}

void TestFileupload::answer(const FakeReply &reply, void (CFileupload::*slot)(), qint64 sent)
{
    m_fx->fake.setReply("/upload", reply);
    QNetworkReply *running = m_manager.get(QNetworkRequest(QUrl(m_fx->url("/upload"))));
    // The slot takes no argument, so the uploader has to hold the reply before finished can fire.
    m_upload->setReply(running);
    connect(running, &QNetworkReply::finished, m_upload.get(), slot);
    // Called directly, before the event loop runs again, so the progress report comes ahead of
    // finished. A negative value leaves it out.
    if (sent >= 0)
        m_upload->httpUploadProgress(sent, sent);
    // The spy is connected after the slot, and slots run in the order of connection, so the slot
    // has done its work once the wait ends.
    QSignalSpy done(running, &QNetworkReply::finished);
    QVERIFY(done.wait(5000));
}

void TestFileupload::checkFile_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("code as text") << FakeReply::json(R"({"code":"12","data":{"master":"m","fileKey":"k1"}})")
                                  << QStringList{"check t1 12 m k1"};
    // A code counts only as text: the number 12 is reported as 0, while "12" in the row above
    // gives 12.
    QTest::newRow("code as a number") << FakeReply::json(R"({"code":12,"data":{"fileKey":"k2"}})")
                                      << QStringList{"check t1 0  k2"};
    QTest::newRow("known file") << FakeReply::json(R"({"code":"0","codeMsg":"ok"})") << QStringList{"check t1 0  "};
    // Valid JSON that is not an object brings no report at all.
    QTest::newRow("array") << FakeReply::json("[]") << QStringList{};
    QTest::newRow("server error") << FakeReply::json(R"({"code":"0"})", 500)
                                  << QStringList{QStringLiteral("error t1 %1 ").arg(int(QNetworkReply::InternalServerError))};
}

void TestFileupload::checkFile()
{
    QFETCH(FakeReply, reply);
    QFETCH(QStringList, events);
    answer(reply, &CFileupload::httpCheckFileFinished);
    // The error report carries the network layer's text; compare up to it.
    QCOMPARE(m_listener.events.size(), events.size());
    // Compared as prefixes, since the expected error line stops just before the message text.
    for (int i = 0; i < events.size(); ++i)
        QVERIFY2(m_listener.events.at(i).startsWith(events.at(i)), qPrintable(m_listener.events.at(i)));
    if (!events.isEmpty() && events.first().startsWith("check")) {
        QCOMPARE(m_listener.last.filePath, m_file);
        QCOMPARE(m_listener.last.size, qint64(10));
        QCOMPARE(m_upload->fileKey(), m_listener.last.fileKey);
    }
}

void TestFileupload::fragments_data()
{
    QTest::addColumn<int>("fragmentSize");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<qint64>("progress"); // bytes reported sent of the fragment, -1 none
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("done");
    const FakeReply ok = FakeReply::json(R"({"code":0,"data":{"fileKey":"fk"}})");
    // Ten bytes in fragments of 4 make three (4, 4 and 2). The ratio counts fragments, 1/3 = 0.33,
    // not bytes, which would give 0.40.
    QTest::newRow("one of three, the next cannot be encoded")
        << 4 << ok << qint64(4) << QStringList{"progress t1 0.33", "error t1 -2 encode param falied"} << 1;
    // The fragment counts as done, yet without a progress report nothing is told to the listener.
    QTest::newRow("answer before the whole fragment was reported") << 4 << ok << qint64(-1) << QStringList{} << 1;
    QTest::newRow("single fragment finishes") << 10 << ok << qint64(10) << QStringList{"finished t1 " + m_file + " 10 fk"}
                                              << 1;
    // A code other than 0 leaves the count at 0 without a report, whereas the HTTP failure below
    // is reported as -1.
    QTest::newRow("refused fragment") << 4 << FakeReply::json(R"({"code":3})") << qint64(4) << QStringList{} << 0;
    QTest::newRow("failed fragment") << 4 << FakeReply::json(R"({"code":0})", 500) << qint64(4)
                                     << QStringList{"error t1 -1 file upload failed"} << 0;
}

void TestFileupload::fragments()
{
    QFETCH(int, fragmentSize);
    QFETCH(FakeReply, reply);
    QFETCH(qint64, progress);
    QFETCH(QStringList, events);
    QFETCH(int, done);
    m_upload->setFragmentSize(fragmentSize);
    answer(reply, &CFileupload::httpUploadFragmentFinished, progress);
    QCOMPARE(m_listener.events, events);
    QCOMPARE(m_upload->fragmentsDone(), done);
}

QTEST_MAIN(TestFileupload)
#include "tst_fileupload.moc"
