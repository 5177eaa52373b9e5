/*
 * Follows a package from its info file to the unpacked plug-in folder, with a real download
 * controller between the package controller and a fake service. A queued info file names the
 * archive URLs; the AI archive is unpacked into ai_64, the style archive inside it, and a marker
 * file records each completed package. The tests observe signals, requests and the folder's
 * contents, including after a refused archive and a failed download. The last test works on the
 * image library alone and checks how its switches follow the folders on disk.
 */
#include "CVDPackageDownloadController.h"
#include "CloudTestSupport.h"
#include "FileDownloadController.h"
#include "ImagePackages.h"
#include "ZipUtil.h"

#include <QtTest>

// The package downloader: info files, archives fetched through the download service,
// extraction into the plug-in folders, markers, and failures that allow a retry.
class TestPackageDownload : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aiThenStyle();
    void markerStopsASecondFetch();
    void escapingArchiveAllowsARetry();
    void failedDownloadClearsTheFlag();
    void switchesLoadNothing();
    void librarySwitches();

private:
    QByteArray archive(const QMap<QString, QByteArray> &entries) const;
    void queueInfo(const QByteArray &info);
    // Path of the plug-in folder itself, or of an entry below it when a name is given.
    QString plugin(const QString &name = QString()) const
    {
        return CloudFixture::settings()->getPluginPath() + (name.isEmpty() ? QString() : "/" + name);
    }

    // Declared in order of dependency, so that members are destroyed users first: the package
    // controller holds a plain pointer to the download controller, which in turn talks to the
    // fixture's service.
    std::unique_ptr<CloudFixture> m_fx;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FileDownloadController> m_downloads;
    std::unique_ptr<CVDPackageDownloadController> m_packages;
    // Gives each info file of a test its own route and target file, so a second queueInfo() is a
    // new download.
    int m_infoCount = 0;
};

namespace {
// An upper bound for the chain of info file, archive and extraction. Successful waits end as soon
// as their condition holds.
constexpr int PackageWaitMs = 8000;
}

void TestPackageDownload::init()
{
    m_fx = std::make_unique<CloudFixture>();
    m_dir = std::make_unique<QTemporaryDir>();
    // The plug-in folder comes from the settings, not from m_dir. A marker left there by an
    // earlier run would keep the archive from being fetched.
    QDir(plugin()).removeRecursively();
    m_infoCount = 0;
    m_downloads = std::make_unique<FileDownloadController>();
    m_packages = std::make_unique<CVDPackageDownloadController>();
    // Ownership stays with m_downloads, so it must outlive m_packages.
    m_packages->setDownloadController(m_downloads.get());
    m_fx->fake.setReply("/pkg/ai.zip", FakeReply::file(archive({{"model.bin", "weights"}})));
    m_fx->fake.setReply("/pkg/style.zip", FakeReply::file(archive({{"style/ink.bin", "style"}})));
}

void TestPackageDownload::cleanup()
{
    // Reverse order of init(): the package controller goes before the download controller it
    // points to, and the service goes last.
    m_packages.reset();
    m_downloads.reset();
    QDir(plugin()).removeRecursively();
    m_dir.reset();
    m_fx.reset();
}

QByteArray TestPackageDownload::archive(const QMap<QString, QByteArray> &entries) const
{
    const QString path = m_dir->filePath("a.zip");
    // The same file name serves every call, so the previous archive is removed first and cannot
    // lend its entries to the new one.
    QFile::remove(path);
    if (!zipCreate(path, entries))
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestPackageDownload::queueInfo(const QByteArray &info)
{
    const QString route = QStringLiteral("/pkg/info%1.json").arg(++m_infoCount);
    m_fx->fake.setReply(route, FakeReply::json(info));
    // mid(5) cuts off "/pkg/", so "/pkg/info1.json" is saved as "info1.json". The tests never hand
    // the file to m_packages; it learns of it through the shared download controller.
    m_downloads->addTask(m_dir->filePath(route.mid(5)), m_fx->url(route.toLatin1().constData()),
                         {{"obj_id", 0}, {"imageType", "downloadAiInfo"}});
}

void TestPackageDownload::aiThenStyle()
{
    QVERIFY(m_packages->videoEnable());
    QVERIFY(m_packages->hasAiFunction());
    QSignalSpy aiDone(m_packages.get(), &CVDPackageDownloadController::aiFileDownloaded);
    QSignalSpy styleDone(m_packages.get(), &CVDPackageDownloadController::stylizeFileDownloaded);
    QSignalSpy aiBusy(m_packages.get(), &CVDPackageDownloadController::aiFileDownloadingChanged);
    queueInfo(R"({"url":"%BASE%/pkg/ai.zip","style":"%BASE%/pkg/style.zip"})");
    QVERIFY(aiDone.wait(PackageWaitMs));
    // Two changes make one full cycle: busy when the fetch starts, idle when it ends.
    QCOMPARE(aiBusy.size(), 2);
    QVERIFY(!m_packages->aiFileDownloading());
    // The archive has model.bin at its top level; the ai_64 folder is added by the extraction. The
    // archive itself is deleted and the marker takes its place.
    QVERIFY(QFile::exists(plugin("ai_64/model.bin")));
    QVERIFY(QFile::exists(plugin("ai.zip.ok")));
    QVERIFY(!QFile::exists(plugin("ai.zip")));
    QVERIFY(m_packages->aiEnable());

    // The style package may have finished during the wait for the first one. Calling wait() then
    // would hang until the timeout, as no second signal comes.
    QVERIFY(styleDone.size() == 1 || styleDone.wait(PackageWaitMs));
    QVERIFY(QFile::exists(plugin("ai_64/style/ink.bin")));
    QVERIFY(QFile::exists(plugin("ai_64/style.zip.ok")));
    QVERIFY(!QFile::exists(plugin("ai_64/style.zip")));
    QVERIFY(m_packages->stylizeEnable());
    QFile marker(plugin("ai.zip.ok"));
    QVERIFY(marker.open(QIODevice::ReadOnly));
    QCOMPARE(marker.readAll(), QByteArray("zip download finished."));
}

void TestPackageDownload::markerStopsASecondFetch()
{
    QDir().mkpath(plugin());
    // The marker is left empty: its existence is what counts, not the text inside.
    QFile marker(plugin("ai.zip.ok"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    QSignalSpy busy(m_packages.get(), &CVDPackageDownloadController::aiFileDownloadingChanged);
    queueInfo(R"({"url":"%BASE%/pkg/ai.zip"})");
    QVERIFY(m_fx->fake.waitForRequests("/pkg/info1.json", 1, PackageWaitMs));
    // The request for the info file only shows that the download began. The pause leaves time to
    // process it and to start an unwanted fetch.
    QTest::qWait(300);
    QCOMPARE(m_fx->fake.requestsTo("/pkg/ai.zip").size(), 0);
    QCOMPARE(busy.size(), 0);
}

void TestPackageDownload::escapingArchiveAllowsARetry()
{
    // Same-length names, so that the archive stays valid with the escaping one.
    QByteArray bad = archive({{"xx/evil.bin", "evil"}});
    // A zip file stores an entry name twice, in the local header and in the central directory.
    // replace() changes both, and since both names have 11 characters no offset moves.
    bad.replace("xx/evil.bin", "../evil.bin");
    m_fx->fake.setReply("/pkg/ai.zip", FakeReply::file(bad));
    QSignalSpy aiDone(m_packages.get(), &CVDPackageDownloadController::aiFileDownloaded);
    QSignalSpy busy(m_packages.get(), &CVDPackageDownloadController::aiFileDownloadingChanged);
    // Has to be registered before the message is printed. QtTest also fails the test if the
    // warning never comes, so the refusal itself is checked.
    QTest::ignoreMessage(QtWarningMsg, R"(zip: refused the archive for the entry "../evil.bin")");
    queueInfo(R"({"url":"%BASE%/pkg/ai.zip"})");
    // A refused archive emits no aiFileDownloaded, so the second change of the busy flag is the
    // only sign that the attempt is over.
    QVERIFY(QTest::qWaitFor([&] { return busy.size() == 2; }, PackageWaitMs));
    QVERIFY(!m_packages->aiFileDownloading());
    QCOMPARE(aiDone.size(), 0);
    QVERIFY(!QFile::exists(plugin("ai.zip.ok")));
    // This is where "../evil.bin" would land when extracted relative to ai_64.
    QVERIFY(!QFile::exists(plugin("evil.bin")));
    QVERIFY(!QFile::exists(plugin("ai_64")));
    QVERIFY(!m_packages->aiEnable());

    m_fx->fake.setReply("/pkg/ai.zip", FakeReply::file(archive({{"model.bin", "weights"}})));
    // With the flag cleared and no marker written, a new info file starts the fetch again, which
    // makes two requests for the archive.
    queueInfo(R"({"url":"%BASE%/pkg/ai.zip"})");
    QVERIFY(aiDone.wait(PackageWaitMs));
    QCOMPARE(m_fx->fake.requestsTo("/pkg/ai.zip").size(), 2);
    QVERIFY(QFile::exists(plugin("ai.zip.ok")));
}

void TestPackageDownload::failedDownloadClearsTheFlag()
{
    // The download ends with an HTTP error before there is anything to extract. The busy flag must
    // still return to idle, or later attempts would be blocked.
    m_fx->fake.setReply("/pkg/ai.zip", FakeReply::json("gone", 404));
    QSignalSpy busy(m_packages.get(), &CVDPackageDownloadController::aiFileDownloadingChanged);
    queueInfo(R"({"url":"%BASE%/pkg/ai.zip"})");
    QVERIFY(QTest::qWaitFor([&] { return busy.size() == 2; }, PackageWaitMs));
    QVERIFY(!m_packages->aiFileDownloading());
    QVERIFY(!QFile::exists(plugin("ai.zip.ok")));
}

void TestPackageDownload::switchesLoadNothing()
{
    // Right after start the wanted flags are set: the invokables do nothing.
    m_packages->downloadAiFile();
    m_packages->downloadAiStyleFile();
    m_packages->downloadVideoFile();
    QTest::qWait(100);
    // Counts requests on every route, so not even an info file may have been asked for.
    QCOMPARE(m_fx->fake.requests().size(), 0);
    QVERIFY(!m_packages->aiEnable());
    QVERIFY(!m_packages->stylizeEnable());
}

void TestPackageDownload::librarySwitches()
{
    const QString root = m_dir->filePath("packages");
    // The library's configuration is global to the process. It is reset here and again near the
    // end, so that nothing is carried in or out.
    image_reset_library();
    // Set while the folder does not exist yet. The switches look at the disk when called, so
    // creating it later is enough to turn the first one on.
    image_set_package_folders({root});
    QString style;
    QVERIFY(!image_enable_ai());
    QVERIFY(!image_enable_stylize(style));
    QVERIFY(QDir().mkpath(root));
    QVERIFY(image_enable_ai());
    // The package folder alone enables AI but not stylizing, which needs its "style" subfolder. On
    // failure the output string stays empty.
    QVERIFY(!image_enable_stylize(style));
    QVERIFY(style.isEmpty());
    QVERIFY(QDir().mkpath(root + "/style"));
    QVERIFY(image_enable_stylize(style));
    // Passed in empty, the string receives the folder that was found. A filled one, as below, is
    // taken as the folder to use.
    QCOMPARE(style, QDir(root).filePath("style"));
    QString other = m_dir->filePath("elsewhere");
    QVERIFY(!image_enable_stylize(other)); // a named folder that is not there
    image_reset_library();
    QDir(root).removeRecursively();
    QVERIFY(!image_enable_ai());
}

QTEST_MAIN(TestPackageDownload)
#include "tst_packagedownload.moc"
