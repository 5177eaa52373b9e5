#include "CAIGCController.h"
#include "CPadController.h"
#include "CPePosterController.h"
#include "CPePosterWorker.h"
#include "CloudTestSupport.h"

#include <QtTest>

#include <QBuffer>
#include <QTime>
#include <QUuid>

namespace {

constexpr int PosterWait = 8000;
constexpr int PosterSettleMs = 150;
const QString ShareRoute = QStringLiteral("/api/v1/spread/getusershareurl");
const QColor ResultColour(200, 30, 30);
const QColor SketchColour(30, 160, 60);
const QColor AvatarColour(20, 40, 220);
const QColor QrColour(180, 0, 160);

QByteArray pngOf(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString writePicture(const QString &path, const QSize &size, const QColor &colour)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(pngOf(size, colour));
    return path;
}

bool near(QRgb pixel, const QColor &colour, int tolerance = 12)
{
    return qAlpha(pixel) == 255 && qAbs(qRed(pixel) - colour.red()) <= tolerance
           && qAbs(qGreen(pixel) - colour.green()) <= tolerance && qAbs(qBlue(pixel) - colour.blue()) <= tolerance;
}

} // namespace

// The share poster: what the cloud gives it, how it is painted and where it is saved.
class TestSharePoster : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CloudFixture> m_cloud;
    QTemporaryDir m_work;
    QString m_result;
    QString m_sketch;

    // An avatar address the fake serves, new for every test so that no earlier download
    // answers for it.
    QString serveAvatar(bool hold = false)
    {
        const QString path = QStringLiteral("/avatars/%1.png").arg(QUuid::createUuid().toString(QUuid::Id128));
        m_cloud->fake.setReply(path, FakeReply::bytes(pngOf(QSize(80, 80), AvatarColour), "image/png"));
        if (hold)
            m_cloud->fake.holdNext(path);
        CVDAppSetting::GetInstance()->setUserAvatar(m_cloud->url(path.toLatin1().constData()));
        return path;
    }
    QVariantMap task() const
    {
        return {{"resultImageFilePath", m_result}, {"reqImageFilePath", m_sketch}, {"taskId", "t9"}};
    }

private slots:
    void initTestCase()
    {
        m_cloud = std::make_unique<CloudFixture>();
        CVDAppInstance::GetInstance()->init();
        m_cloud->logOn(QStringLiteral("user-token"));
        QVERIFY(CVDAppInstance::GetInstance()->getAIGCController());
        m_result = writePicture(m_work.filePath("result.png"), QSize(2212, 1000), ResultColour);
        m_sketch = writePicture(m_work.filePath("sketch.png"), QSize(550, 550), SketchColour);
        QVERIFY(!m_result.isEmpty() && !m_sketch.isEmpty());
    }
    void cleanupTestCase() { m_cloud.reset(); }
    void init()
    {
        m_cloud->fake.resetRoutes();
        m_cloud->fake.clearRequests();
    }

    void posterBesideTheSketch()
    {
        serveAvatar();
        m_cloud->fake.setReply("/share/link.png", FakeReply::bytes(pngOf(QSize(33, 33), QrColour), "image/png"));
        CPePosterController poster;
        QSignalSpy finished(&poster, &CPePosterController::sigPosterFinished);
        poster.doPaintPoster(task());
        QVERIFY(finished.wait(PosterWait));
        const QVariantMap result = finished.first().first().toMap();
        QCOMPARE(result.value("taskId").toString(), QString("t9"));
        const QString path = result.value("resultPosterPath").toString();
        const QImage image(path);
        QVERIFY(!image.isNull());
        // Beside the sketch, named by the picture's identifier.
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(m_sketch).absolutePath());
        QVERIFY2(QRegularExpression("^poster_[0-9a-f]{40}_o\\.png$").match(QFileInfo(path).fileName()).hasMatch(),
                 qPrintable(path));
        // 2212 × 1000 scaled to 1106 × 500: a canvas of 1200 × 1008, the tear line at 674.
        QCOMPARE(image.size(), QSize(1200, 1008));
        const int H = 1008;
        const int L = 674;
        QVERIFY(near(image.pixel(45 + 553, 45 + 250), ResultColour));
        QVERIFY(near(image.pixel(41, 300), QColor(0xD9, 0xD9, 0xD9))); // the picture's frame
        // The sketch scaled to 275 × 275, its top at L − 355.
        const int K = L - 355;
        QVERIFY(near(image.pixel(90 + 137, K + 137), SketchColour));
        QCOMPARE(qAlpha(image.pixel(90 + 137, K - 10)), 255);
        // The ticket: notches on both sides and a slit between them are transparent.
        QCOMPARE(qAlpha(image.pixel(10, H - 332)), 0);
        QCOMPARE(qAlpha(image.pixel(1189, H - 332)), 0);
        QCOMPARE(qAlpha(image.pixel(600, L + 1)), 0);
        QVERIFY(near(image.pixel(600, L + 8), Qt::white));
        QVERIFY(near(image.pixel(60, H - 340), Qt::white));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0); // the rounded corner
        // The avatar in its circle, the QR picture in its frame.
        QVERIFY(near(image.pixel(55 + 80, H - 245 + 80), AvatarColour));
        QVERIFY(near(image.pixel(930 + 100, H - 265 + 100), QrColour));
        QVERIFY(near(image.pixel(920, H - 165), Qt::black, 60));
    }

    void eitherReplyOrderPaintsOnce_data()
    {
        QTest::addColumn<bool>("avatarFirst");
        QTest::newRow("avatar first") << true;
        QTest::newRow("share link first") << false;
    }

    void eitherReplyOrderPaintsOnce()
    {
        QFETCH(bool, avatarFirst);
        const QString avatarPath = serveAvatar(true);
        m_cloud->fake.holdNext(ShareRoute);
        CPePosterController poster;
        QSignalSpy painting(&poster, &CPePosterController::sigPaintPoster);
        QSignalSpy finished(&poster, &CPePosterController::sigPosterFinished);
        poster.doPaintPoster(task());
        QVERIFY(m_cloud->fake.waitForRequests(ShareRoute, 1, PosterWait));
        QVERIFY(m_cloud->fake.waitForRequests(avatarPath, 1, PosterWait));
        m_cloud->fake.release(avatarFirst ? avatarPath : ShareRoute);
        QTest::qWait(PosterSettleMs);
        QCOMPARE(painting.size(), 0);
        m_cloud->fake.release(avatarFirst ? ShareRoute : avatarPath);
        QVERIFY(finished.wait(PosterWait));
        QTest::qWait(PosterSettleMs);
        QCOMPARE(painting.size(), 1);
        QCOMPARE(finished.size(), 1);
    }

    // Replies count only for a poster that asked for them.
    void strayRepliesPaintNothing()
    {
        serveAvatar();
        CPePosterController poster;
        QSignalSpy painting(&poster, &CPePosterController::sigPaintPoster);
        QSignalSpy failed(&poster, &CPePosterController::sigPosterFailed);
        CAIGCController *aigc = CVDAppInstance::GetInstance()->getAIGCController();
        const QVariantMap share{{"url", m_work.filePath("qr.png")}};
        emit aigc->replyGetUserShareUrl(0, share);
        poster.onReplyGetRemoteImage(true, CVDAppSetting::GetInstance()->getUserAvatar(), m_result);
        QCOMPARE(painting.size(), 0);

        // A failed share link ends the poster; a later success does not revive it.
        poster.doPaintPoster(task());
        poster.onReplyGetRemoteImage(true, CVDAppSetting::GetInstance()->getUserAvatar(), m_result);
        emit aigc->replyGetUserShareUrl(3, {});
        QCOMPARE(failed.size(), 1);
        emit aigc->replyGetUserShareUrl(0, share);
        QCOMPARE(painting.size(), 0);
        QCOMPARE(failed.size(), 1);

        // Nor is an earlier run's avatar painted into the next one.
        poster.doPaintPoster(task());
        emit aigc->replyGetUserShareUrl(0, share);
        QCOMPARE(painting.size(), 0);
        // The real replies still on their way must not reach the next test's poster.
        QVERIFY(m_cloud->fake.waitForRequests(ShareRoute, 2, PosterWait));
        QTRY_VERIFY_WITH_TIMEOUT(painting.size() == 1, PosterWait);
        QTest::qWait(PosterSettleMs);
    }

    void savingOutcomes_data()
    {
        QTest::addColumn<QString>("sketch");
        QTest::addColumn<bool>("finishes");
        QTest::newRow("no sketch: painted, not saved") << QString() << true;
        QTest::newRow("folder not writable") << QString("/nonexistent-folder/inner/sketch.png") << false;
    }

    void savingOutcomes()
    {
        QFETCH(QString, sketch);
        QFETCH(bool, finishes);
        CPePosterWorker worker;
        QSignalSpy finished(&worker, &CPePosterWorker::sigPosterFinished);
        QSignalSpy failed(&worker, &CPePosterWorker::sigPosterFailed);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^CPePosterWorker::doWork"));
        worker.doWork({{"resultImageFilePath", m_result}, {"reqImageFilePath", sketch}}, PosterLook());
        QCOMPARE(finished.size(), finishes ? 1 : 0);
        QCOMPARE(failed.size(), finishes ? 0 : 1);
        if (finishes)
            QCOMPARE(finished.first().first().toMap().value("resultPosterPath").toString(), QString(""));
    }

    void lookOfThePoster()
    {
        CPePosterWorker worker;
        PosterLook look;
        look.fallbackAvatarPath = writePicture(m_work.filePath("fallback.png"), QSize(40, 40), AvatarColour);
        look.titles = QStringList{"one", "two", "three", "four", "five"};
        look.userName = "Fake User";
        look.textColour = Qt::black;
        const QVariantMap params{{"resultImageFilePath", m_result}, {"userAvatarPath", m_work.filePath("none.png")}};
        // Two posters painted within one second are the same, title and all.
        QImage first;
        QImage second;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const int before = QTime(0, 0).secsTo(QTime::currentTime());
            first = worker.paint(params, look);
            second = worker.paint(params, look);
            if (QTime(0, 0).secsTo(QTime::currentTime()) == before)
                break;
        }
        QCOMPARE(first, second);
        // A missing avatar falls back to the skin's picture.
        QVERIFY(near(first.pixel(55 + 80, first.height() - 245 + 80), AvatarColour));
    }

    void padControllerRelaysTheOutcome()
    {
        CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
        QVERIFY(pad);
        QSignalSpy success(pad, &CPadController::notifySuccessUserSharePoster);
        QSignalSpy failure(pad, &CPadController::notifyFailedUserShare);
        serveAvatar();
        pad->onNotifyPaintPoster(task());
        QVERIFY(success.wait(PosterWait));
        QVERIFY(success.first().first().toString().startsWith(m_work.filePath("poster_")));
        QVERIFY(QFileInfo::exists(success.first().first().toString()));

        // A user without an avatar address has no poster.
        CVDAppSetting::GetInstance()->setUserAvatar(QString());
        pad->onNotifyPaintPoster(task());
        QTRY_COMPARE_WITH_TIMEOUT(failure.size(), 1, PosterWait);
        QCOMPARE(success.size(), 1);
    }
};

QTEST_MAIN(TestSharePoster)
#include "tst_shareposter.moc"
