/*
 * Runs COperGuideController against guide and record files written for the test and checks what it
 * then reports and asks the main window to show. A stub window registered with CVDAppInstance logs
 * the page requests, and helpers write the guide JSON and the record that remembers a shown guide.
 * The application directory and settings file are set up before the singletons are created. Files
 * and recorded control positions are reset before each test, because both outlive a single
 * controller.
 */
#include "COperGuideController.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "PlatformPaths.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

namespace {

constexpr int WindowWidth = 900;
constexpr int WindowHeight = 600;

// Entry i of a fixture guide: its own size and demonstration, pointing at target "t<i>".
QJsonObject entry(int i)
{
    // Sizes grow with i, so a panel's size tells which entry is current: entry 1 is 110 × 60 and
    // entry 2 is 120 × 70.
    return {{"title", QString("IDS_T%1").arg(i)}, {"desc", QString("IDS_D%1").arg(i)},
            {"demonstrate", QString("guidance/d%1.gif").arg(i)}, {"width", 100 + 10 * i},
            {"height", 50 + 10 * i}, {"target", QString("t%1").arg(i)}};
}

} // namespace

// Stands in for the main window: its size and the pages it is asked to show.
class GuideWindow : public QWidget
{
    Q_OBJECT

public:
    QList<QVariantList> shown;
    QStringList closed;

    // Q_INVOKABLE makes the method callable by name through the meta-object system. The arguments
    // are kept in call order, so one list comparison checks a whole request.
    Q_INVOKABLE bool showDialog(const QString &qmlName, const QString &pageData, bool modal, int x, int y, int width,
                                int height, bool top)
    {
        shown << QVariantList{qmlName, pageData, modal, x, y, width, height, top};
        return true;
    }
    // This list is not cleared between tests, so checks look at its last element, not its size.
    Q_INVOKABLE void closeDialog(const QString &qmlName, const QVariantMap &) { closed << qmlName; }
};

class TestOperGuide : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_app;
    GuideWindow m_window;

    // Replaces the whole guide, so a test can swap guides halfway. A failing QVERIFY returns from
    // this helper alone; the calling test carries on, already marked as failed.
    void writeGuide(const QByteArray &bytes)
    {
        QDir().mkpath(m_app.filePath("guidance"));
        QFile file(COperGuideController::guideFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // The step count and the number of entries are separate so that they can disagree. Entry 0 is
    // the opening panel and is not counted: three steps need four entries, with indexes 0 to 3.
    void writeGuide(int stepCount, int entries)
    {
        QJsonArray content;
        for (int i = 0; i < entries; ++i)
            content.append(entry(i));
        writeGuide(QJsonDocument(QJsonObject{{"stepCount", stepCount}, {"content", content}}).toJson());
    }
    static void writeRecord(const QByteArray &bytes)
    {
        QFile file(COperGuideController::recordFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A missing record and an empty one both come back as an empty array.
    static QByteArray readRecord()
    {
        QFile file(COperGuideController::recordFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static double ratio() { return CVDAppSetting::GetInstance()->getObjectWidthRatio(); }
    static double gap() { return double(16.0f * CVDAppSetting::GetInstance()->getObjectWidthRatio()); }
    QString demonstration(int i) const { return CVDAppSetting::GetInstance()->getRootPath(false) + QString("guidance/d%1.gif").arg(i); }

private slots:
    void initTestCase()
    {
        // Moves Qt's standard writable locations to test directories, away from the user's own
        // files.
        QStandardPaths::setTestModeEnabled(true);
        // The directory override and the settings file below come before the first GetInstance(),
        // so the settings object is created with both in place.
        PlatformPaths::setApplicationDirForTesting(m_app.path());
        QDir().mkpath(m_app.filePath("setting"));
        QFile ini(m_app.filePath("setting/setting.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.close();
        CVDAppSetting::GetInstance();
        // This size is what the guide page is expected to fill and what the panel placement rows
        // use as the page edges.
        m_window.resize(WindowWidth, WindowHeight);
        CVDAppInstance::GetInstance()->setMainWindow(&m_window);
    }
    void cleanupTestCase()
    {
        // The window is a member of the test object, so it is still alive while the instance
        // holding its pointer is released.
        CVDAppInstance::ReleaseInstance();
        CVDAppSetting::ReleaseInstance();
    }
    // Qt Test runs this before each test function and again before each data row.
    void init()
    {
        QFile::remove(COperGuideController::guideFilePath());
        QFileInfo record(COperGuideController::recordFilePath());
        // unwritableRecordStillShows leaves a directory at the record's path, which QFile::remove
        // cannot delete.
        if (record.isDir())
            QDir(record.filePath()).removeRecursively();
        else
            QFile::remove(record.filePath());
        // Recorded positions are shared between controllers, so without this a position from an
        // earlier row would win over the new one.
        COperGuideController::clearStepLayoutInfo();
        m_window.shown.clear();
    }

    void showsOnceAndRemembers()
    {
        writeGuide(3, 4);
        COperGuideController guide;
        QVERIFY(guide.isSupportManualOperGuide());
        QVERIFY(guide.shouldAutoShowOperGuide());
        guide.autoShowOperGuide();
        // Compared byte by byte: the record is compact JSON with no trailing newline.
        QCOMPARE(readRecord(), QByteArray(R"({"shouldAutoShowOperationGuide_202504":false})"));
        QCOMPARE(m_window.shown.size(), 1);
        QCOMPARE(m_window.shown.first(), (QVariantList{COperGuideController::GuidePage, QString(), true, 0, 0,
                                                       WindowWidth, WindowHeight, true}));
        QCOMPARE(guide.getCurrentStepIndex(), 0);
        QCOMPARE(guide.getCurrentStepDemonstrate(), demonstration(0));
        QVERIFY(!guide.shouldAutoShowOperGuide());

        // The same controller must notice that the record is gone, so the answer may not be cached
        // from the earlier check.
        QVERIFY(QFile::remove(COperGuideController::recordFilePath()));
        QVERIFY(guide.shouldAutoShowOperGuide());
        // Valid JSON that is not an object counts as having no flag.
        writeRecord("[false]");
        QVERIFY(guide.shouldAutoShowOperGuide());

        // Other flags of the record survive when the check read them first.
        writeRecord(R"({"other":true})");
        QVERIFY(guide.shouldAutoShowOperGuide());
        // Showing the guide by hand also marks it as shown.
        guide.manualShowOperGuide();
        QCOMPARE(QJsonDocument::fromJson(readRecord()).object(),
                 (QJsonObject{{"other", true}, {"shouldAutoShowOperationGuide_202504", false}}));

        guide.closeOperGuide();
        QCOMPARE(m_window.closed.last(), COperGuideController::GuidePage);
    }

    // A record that cannot be written does not keep the guide away.
    void unwritableRecordStillShows()
    {
        writeGuide(3, 4);
        // A directory in the record's place makes opening it for writing fail.
        QVERIFY(QDir().mkpath(COperGuideController::recordFilePath()));
        COperGuideController guide;
        QVERIFY(guide.shouldAutoShowOperGuide());
        guide.autoShowOperGuide();
        QCOMPARE(m_window.shown.size(), 1);
        // Nothing could be saved, so the guide still counts as not yet shown.
        QVERIFY(guide.shouldAutoShowOperGuide());
    }

    void brokenGuideShowsNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
        QTest::addColumn<bool>("supported");
        QTest::newRow("missing") << QByteArray() << false;
        // The presence of the file alone decides support; its content matters when the guide is
        // started.
        QTest::newRow("not JSON") << QByteArray("{stepCount: 3") << true;
        QTest::newRow("an array") << QByteArray("[]") << true;
        QTest::newRow("no content") << QByteArray(R"({"stepCount":2})") << true;
        QTest::newRow("empty content") << QByteArray(R"({"stepCount":2,"content":[]})") << true;
    }

    void brokenGuideShowsNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, supported);
        if (!bytes.isEmpty())
            writeGuide(bytes);
        COperGuideController guide;
        QCOMPARE(guide.isSupportAutoOperGuide(), supported);
        QCOMPARE(guide.shouldAutoShowOperGuide(), supported);
        guide.autoShowOperGuide();
        QVERIFY(m_window.shown.isEmpty());
        // A guide that could not be shown must not be marked as shown, or it would stay hidden
        // once its file is readable.
        QVERIFY(!QFileInfo::exists(COperGuideController::recordFilePath()));
    }

    void stepsFollowTheGuide()
    {
        writeGuide(3, 4);
        COperGuideController guide;
        guide.autoShowOperGuide();
        for (int step = 1; step <= 3; ++step) {
            guide.goNextStepGuide();
            QCOMPARE(guide.getCurrentStepIndex(), step);
            QCOMPARE(guide.getCurrentStepDemonstrate(), demonstration(step));
            // The product is formed in float and then widened, as in the expected panel sizes
            // below. Step 2 expects 120 times the ratio.
            QCOMPARE(guide.getCurrentStepPanelWidth(), double(float(100 + 10 * step) * float(ratio())));
        }
        // The index already equals the step count, so a further call changes nothing.
        guide.goNextStepGuide();
        QCOMPARE(guide.getCurrentStepIndex(), 3);
        QCOMPARE(guide.getCurrentStepDemonstrate(), demonstration(3));

        // More steps counted than written: the index runs on, the last panel stays.
        writeGuide(5, 3);
        // Starting again rereads the guide and returns to index 0, although the first start has
        // already set the record's flag. The check belongs to shouldAutoShowOperGuide(), which
        // callers ask first.
        guide.autoShowOperGuide();
        QCOMPARE(guide.getCurrentStepIndex(), 0);
        guide.goNextStepGuide();
        guide.goNextStepGuide();
        QCOMPARE(guide.getCurrentStepDemonstrate(), demonstration(2));
        // The index climbs to the step count of 5, while the entries end at index 2.
        for (int step = 3; step <= 5; ++step) {
            guide.goNextStepGuide();
            QCOMPARE(guide.getCurrentStepIndex(), step);
            QCOMPARE(guide.getCurrentStepDemonstrate(), demonstration(2));
        }
        guide.goNextStepGuide();
        QCOMPARE(guide.getCurrentStepIndex(), 5);
    }

    void firstRecordWinsUntilCleared()
    {
        writeGuide(2, 3);
        COperGuideController guide;
        // The controls answer the start's request for their positions.
        connect(&guide, &COperGuideController::notifyRecordStepGeometryInfo, this, [&guide] {
            // Runs inside autoShowOperGuide(), since the signal is delivered directly in the same
            // thread. The position 100, 200 is therefore stored before the next report below.
            guide.recordStepLayoutInfoForTarget("t1", 100, 200, 36, 36, "toRightOfTarget",
                                                "alignTargetVerticalCenter", 16);
        });
        guide.autoShowOperGuide();
        // A second report for the same target is ignored, so the centre stays at 100.
        guide.recordStepLayoutInfoForTarget("t1", 500, 300, 36, 36, "toRightOfTarget", "alignTargetVerticalCenter", 16);
        guide.goNextStepGuide();
        QCOMPARE(guide.getCurrentTargetCenterX(), 100.0);

        COperGuideController::clearStepLayoutInfo();
        // Recorded before the start, so this time the handler's 100, 200 comes second and loses.
        guide.recordStepLayoutInfoForTarget("t1", 500, 300, 36, 36, "toRightOfTarget", "alignTargetVerticalCenter", 16);
        guide.autoShowOperGuide(); // asks again; t1 is there already
        guide.goNextStepGuide();
        QCOMPARE(guide.getCurrentTargetCenterX(), 500.0);
        QCOMPARE(guide.getCurrentTargetCenterY(), 300.0);

        // A step whose control never reported keeps the previous placement.
        const double x = guide.getCurrentStepPanelOriginX();
        const double y = guide.getCurrentStepPanelOriginY();
        // Entry 2 points at t2, which nobody has reported. The index still moves on.
        guide.goNextStepGuide();
        QCOMPARE(guide.getCurrentStepIndex(), 2);
        QCOMPARE(guide.getCurrentStepPanelOriginX(), x);
        QCOMPARE(guide.getCurrentStepPanelOriginY(), y);
        QCOMPARE(guide.getCurrentTargetCenterX(), 500.0);
    }

    void panelPlacement_data()
    {
        // A target of 36 × 36 with a margin of 16; the panel of entry 1 (110 × 60 design
        // pixels), the gap g beside aligned targets and page edges.
        const double pw = double(110.0f * float(ratio()));
        const double ph = double(60.0f * float(ratio()));
        const double g = gap();
        const double W = WindowWidth;
        const double H = WindowHeight;
        QTest::addColumn<double>("cx");
        QTest::addColumn<double>("cy");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("align");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("arrowX");
        QTest::addColumn<double>("arrowY");
        // Half the target (18) plus the margin (16) puts the panel's left edge at 40 + 34 = 74.
        // The arrow is relative to the panel: on its left edge, halfway down.
        QTest::newRow("right of, centred") << 40.0 << 200.0 << "toRightOfTarget" << "alignTargetVerticalCenter"
                                           << 40.0 + 18 + 16 << 200 - ph / 2 << 0.0 << ph / 2;
        // The arrow follows the target's centre when the panel is pushed back. At a ratio of 1 the
        // panel starts at 900 - 110 - 16 = 774, so the arrow sits at 880 - 774 = 106.
        QTest::newRow("below, right-aligned, held off the right edge")
            << 880.0 << 60.0 << "toBottomOfTarget" << "alignTargetRight" << W - pw - g << 60.0 + 18 + 16
            << 880 - (W - pw - g) << 0.0;
        // The panel's bottom edge lies at 400 - 34 = 366, and the arrow is on that edge in the
        // middle.
        QTest::newRow("above, centred") << 300.0 << 400.0 << "toTopOfTarget" << "alignTargetHorizontalCenter"
                                        << 300 - pw / 2 << 400 - 18 - 16 - ph << pw / 2 << ph;
        QTest::newRow("left of, bottom-aligned, held off the bottom")
            << 600.0 << 590.0 << "toLeftOfTarget" << "alignTargetBottom" << 600 - 18 - 16 - pw << H - ph - g << pw
            << 590 - (H - ph - g);
        // The panel begins one gap to the left of the target's left edge: at a ratio of 1, 300 -
        // 18 - 16 = 266, with the arrow 34 into the panel.
        QTest::newRow("below, left-aligned") << 300.0 << 60.0 << "toBottomOfTarget" << "alignTargetLeft"
                                             << 300 - 18 - g << 60.0 + 18 + 16 << 18 + g << 0.0;
        // Only the right and bottom edges are held: a panel may leave on the left.
        QTest::newRow("above, centred, past the left edge")
            << 10.0 << 400.0 << "toTopOfTarget" << "alignTargetHorizontalCenter" << 10 - pw / 2
            << 400 - 18 - 16 - ph << pw / 2 << ph;
    }

    void panelPlacement()
    {
        QFETCH(double, cx);
        QFETCH(double, cy);
        QFETCH(QString, relative);
        QFETCH(QString, align);
        writeGuide(1, 2);
        COperGuideController guide;
        guide.autoShowOperGuide();
        // The position has to be recorded before the step is entered, because a step without one
        // keeps the previous placement.
        guide.recordStepLayoutInfoForTarget("t1", cx, cy, 36, 36, relative, align, 16);
        guide.goNextStepGuide();
        QTEST(guide.getCurrentStepPanelOriginX(), "x");
        QTEST(guide.getCurrentStepPanelOriginY(), "y");
        QTEST(guide.getCurrentStepPanelArrowRelativeX(), "arrowX");
        QTEST(guide.getCurrentStepPanelArrowRelativeY(), "arrowY");
        QCOMPARE(guide.getCurrentStepPanelRelativeConstraint(), relative);
    }
};

// Creates the application object before the test object, which the QWidget member needs.
QTEST_MAIN(TestOperGuide)
#include "tst_operguide.moc"
