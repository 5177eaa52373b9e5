/*
 * Checks which ICC profile a file ends up with when it is opened, given the configured mode, the
 * two ask settings and the user's answer, and which profile documents carry after colour space
 * changes. Each test first calls useControl, which replaces the window's controller with a fresh
 * one over a temporary folder of fixture profiles. The open check may block on a QML dialog, so a
 * DialogAnswerer has to be built beforehand; its timer runs during that wait, records the page and
 * closes it. Results are then read from the controller or the document and compared with the
 * fixture bytes.
 */
#include "../support/IccFixtures.h"
#include "DialogPages.h"
#include "MessageBoxes.h"
#include "CVDMainWindow_p.h"
#include "MainWindowFixture.h"
#include "MainWindowPanelHost.h"

#include "CVDTranslator.h"
#include "CVdColorspaceManager.h"
#include "CVdColorspaceUIControl.h"
#include "FileDialogs.h"
#include "IDocument.h"
#include "IFramework.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

const QString kMismatch = QStringLiteral("VdColorSpaceMismatch.qml");
const QString kMissing = QStringLiteral("VdColorSpaceMissing.qml");
const QString kCancel = QStringLiteral("cancel");

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Answers the first colour dialog that opens as its page would, and remembers what it showed.
class DialogAnswerer : public QObject
{
public:
    // Polls every 10 ms rather than waiting for a signal. The timer needs a running event loop, so
    // it fires while the controller waits for its dialog.
    DialogAnswerer(InspectableWindow *window, CVdColorspaceUIControl *control, const QString &answer,
                   const QString &profile = QString())
        : m_window(window), m_control(control), m_answer(answer), m_profile(profile)
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogAnswerer::poll);
        m_timer.start(10);
    }
    // Empty until a dialog is found; after that it also blocks a second answer, because poll skips
    // pages once it is set.
    QString shown;
    QVariantMap pageValues;

private:
    void poll()
    {
        for (const QString &page : {kMismatch, kMissing}) {
            QQuickWidget *view = m_window->getQuickDialogMap().value(page);
            if (!view || !view->isVisible() || !shown.isEmpty())
                continue;
            shown = page;
            if (QQuickItem *root = view->rootObject())
                for (const char *key : {"fileName", "colorMode", "srcIccName", "dstIccName"})
                    pageValues.insert(QLatin1String(key), root->property(key));
            m_timer.stop();
            // The chosen value goes to the controller before closeDialog, because the close ends
            // the wait and the waiting code then goes on with what was set. A cancel sets no value
            // and is carried by modal_result alone.
            if (m_answer != kCancel) {
                if (page == kMismatch)
                    m_control->setMismatchValue(m_answer.toInt());
                else
                    m_control->setMissingValue(m_answer.toInt(), m_profile);
            }
            m_window->closeDialog(page, {{QStringLiteral("modal_result"),
                                          m_answer == kCancel ? kCancel : QStringLiteral("confirm")}});
        }
    }
    InspectableWindow *m_window;
    CVdColorspaceUIControl *m_control;
    QString m_answer;
    QString m_profile;
    QTimer m_timer;
};

} // namespace

class TestColorspacePolicy : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowSession> m_session;
    QTemporaryDir m_folder;
    QByteArray m_srgb, m_press, m_newspaper, m_otherRgb;
    InspectableWindow *window() const { return m_session->window.get(); }

    // The window's controller, now over a folder with sRGB and two CMYK profiles; its CMYK
    // working space "Press".
    CVdColorspaceUIControl *useControl(int configMode, bool missingAsk, bool openAsk)
    {
        // Objects queued with deleteLater by earlier rows are destroyed here, before the
        // controller they may still refer to is deleted below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The settings file outlives a controller, so it is removed before the new one is built;
        // otherwise modes and answers from an earlier row could carry over.
        QFile::remove(CVdColorspaceUIControl::settingsPath());
        auto *control = new CVdColorspaceUIControl(MainWindowPanelHost::of(window()), GetFramework(), m_folder.path());
        delete window()->d->m_colorspaceControl;
        window()->d->m_colorspaceControl = control;
        window()->initColorspaceControl(window()->quickWidget()->rootContext());
        control->qmlNotifyInit(true);
        control->getColorspaceModel(QStringLiteral("CMYK"), DialogPages::Setup);
        // The row is looked up by name because its place depends on what the list holds; rows 0
        // and 1 are used for loading and exporting in loadAndExportMessages.
        control->changeColorspace(QStringLiteral("CMYK"),
                                  control->getColorspaceNameList(QStringLiteral("CMYK")).indexOf(QStringLiteral("Press")));
        control->changeDefaultConfigMode(QStringLiteral("RGB"), configMode);
        control->changeDefaultConfigMode(QStringLiteral("CMYK"), configMode);
        // changeConfigAsk takes a name and no value, so a flag that is false is left at the fresh
        // controller's default. This relies on the settings having been removed above.
        if (missingAsk)
            control->changeConfigAsk(QStringLiteral("missing"));
        if (openAsk)
            control->changeConfigAsk(QStringLiteral("open"));
        control->qmlNotifyInit(false);
        control->getColorspaceModel(QStringLiteral("CMYK"), DialogPages::NewImage);
        return control;
    }

    IDocument *newDocument(int colorSpace)
    {
        IFramework *framework = GetFramework();
        IDocument *document = framework->createDocument(0, QStringLiteral("colour"), true);
        document->setColorSpace(colorSpace);
        framework->setCurrentDocument(document);
        return document;
    }

private slots:
    void initTestCase()
    {
        m_session = shownWindowSession(QSize(1280, 800));
        m_srgb = IccFixtures::srgb();
        m_press = IccFixtures::cmyk(QStringLiteral("Press"));
        m_newspaper = IccFixtures::cmyk(QStringLiteral("Newspaper"));
        m_otherRgb = IccFixtures::srgb(QStringLiteral("Wide RGB"));
        QVERIFY(write(m_folder.filePath(QStringLiteral("srgb.icc")), m_srgb));
        QVERIFY(write(m_folder.filePath(QStringLiteral("press.icc")), m_press));
        QVERIFY(write(m_folder.filePath(QStringLiteral("newspaper.icc")), m_newspaper));
    }
    void cleanupTestCase() { m_session.reset(); }
    // Runs after each test function and data row. The first answerer in loadAndExportMessages
    // captures a local by reference, so it must not stay installed once that test has returned.
    void cleanup() { FileDialogs::setAnswerer({}); }

    void openPolicy_data()
    {
        QTest::addColumn<bool>("missingAsk");
        QTest::addColumn<bool>("openAsk");
        QTest::addColumn<QString>("embedded"); // "", "working", "other"
        QTest::addColumn<int>("colorMode");
        QTest::addColumn<int>("configMode");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("kept"); // "", "embedded", "working"

        // With no questions asked the mode decides: 1 keeps what is embedded, 2 takes the working
        // space, and 0 or an unknown mode such as 7 leaves no profile.
        QTest::newRow("silent, keep embedded") << false << false << "other" << 0 << 1 << "" << "" << true << "embedded";
        QTest::newRow("silent, keep none there") << false << false << "" << 0 << 1 << "" << "" << true << "";
        QTest::newRow("silent, working space") << false << false << "other" << 1 << 2 << "" << "" << true << "working";
        QTest::newRow("silent, working without one") << false << false << "" << 1 << 2 << "" << "" << true << "working";
        QTest::newRow("silent, off") << false << false << "other" << 0 << 0 << "" << "" << true << "";
        QTest::newRow("silent, unknown mode") << false << false << "other" << 0 << 7 << "" << "" << true << "";
        // Answers to the missing dialog replace the mode: here 1 takes the working space though
        // mode 1 would leave none, and in the next row 0 leaves none though mode 2 would take the
        // working space.
        QTest::newRow("missing asked, working") << true << false << "" << 0 << 1 << "1" << kMissing << true << "working";
        QTest::newRow("missing asked, none") << true << false << "" << 1 << 2 << "0" << kMissing << true << "";
        QTest::newRow("missing asked, cancel") << true << false << "" << 0 << 1 << kCancel << kMissing << false << "";
        // Mode 0 wins over the missing question, so no dialog opens even though asking is on.
        QTest::newRow("missing, mode 0") << true << false << "" << 0 << 0 << "" << "" << true << "";
        // Unlike the silent row with the same mode, an embedded profile that differs is dropped
        // when only the missing question is on.
        QTest::newRow("missing, embedded dropped") << true << false << "other" << 0 << 1 << "" << "" << true << "";
        QTest::newRow("open asked, same") << false << true << "working" << 1 << 1 << "" << "" << true << "embedded";
        QTest::newRow("open asked, keep") << false << true << "other" << 0 << 1 << "0" << kMismatch << true << "embedded";
        // Answers to the mismatch dialog are 0 keep, 1 working space, 2 discard, and they override
        // the mode: here mode 0 alone would leave none.
        QTest::newRow("open asked, working") << false << true << "other" << 1 << 0 << "1" << kMismatch << true << "working";
        QTest::newRow("open asked, discard") << false << true << "other" << 0 << 2 << "2" << kMismatch << true << "";
        QTest::newRow("open asked, cancel") << false << true << "other" << 0 << 1 << kCancel << kMismatch << false << "";
        QTest::newRow("open asked, none") << false << true << "" << 0 << 1 << "" << "" << true << "";
        QTest::newRow("both, mismatch") << true << true << "other" << 0 << 1 << "1" << kMismatch << true << "working";
    }

    void openPolicy()
    {
        QFETCH(bool, missingAsk);
        QFETCH(bool, openAsk);
        QFETCH(QString, embedded);
        QFETCH(int, colorMode);
        QFETCH(int, configMode);
        QFETCH(QString, answer);
        QFETCH(QString, dialog);
        QFETCH(bool, opens);
        QFETCH(QString, kept);
        CVdColorspaceUIControl *control = useControl(configMode, missingAsk, openAsk);
        const bool cmyk = colorMode == 1;
        const QByteArray working = cmyk ? m_press : m_srgb;
        QByteArray embeddedBytes;
        if (embedded == QLatin1String("working"))
            embeddedBytes = working;
        else if (embedded == QLatin1String("other"))
            embeddedBytes = cmyk ? m_newspaper : m_otherRgb;
        // Rows that expect no dialog still get an answer of 0. Should a dialog open after all, it
        // is closed and the comparison of shown fails, instead of the check waiting forever.
        DialogAnswerer answerer(window(), control, answer.isEmpty() ? QStringLiteral("0") : answer);
        const QString path = QStringLiteral("summer_vacation_at_the_lake_2024.tiff");
        QCOMPARE(control->checkOpenFileProfile(path, embeddedBytes, colorMode), opens);
        QCOMPARE(answerer.shown, dialog);
        if (!opens)
            return;
        const QByteArray expected = kept == QLatin1String("embedded") ? embeddedBytes
                                    : kept == QLatin1String("working") ? working : QByteArray();
        QCOMPARE(control->getFileProfileData(), expected);
        if (dialog == kMismatch) {
            // The long name is cut to its first 18 characters, summer_vacation_at, followed by
            // three dots, a space and the suffix with its own dot.
            QCOMPARE(answerer.pageValues.value(QStringLiteral("fileName")).toString(),
                     QStringLiteral("summer_vacation_at... .tiff"));
            QCOMPARE(answerer.pageValues.value(QStringLiteral("srcIccName")).toString(),
                     cmyk ? QStringLiteral("Newspaper") : QStringLiteral("Wide RGB"));
            QCOMPARE(answerer.pageValues.value(QStringLiteral("dstIccName")).toString(),
                     control->workingSpace(cmyk ? QStringLiteral("CMYK") : QStringLiteral("RGB")));
        }
    }

    void missingAnswerWithAProfile()
    {
        CVdColorspaceUIControl *control = useControl(1, true, false);
        // "&" and "=" in a file name reach the page whole.
        const QString path = QStringLiteral("/p/a&b=c.png");
        // Answer 3 goes with a profile chosen by name: setMissingValue passes Newspaper along, and
        // the bytes that come back are those of newspaper.icc in the folder.
        DialogAnswerer answerer(window(), control, QStringLiteral("3"), QStringLiteral("Newspaper"));
        QVERIFY(control->checkOpenFileProfile(path, QByteArray(), 1));
        QCOMPARE(answerer.shown, kMissing);
        QCOMPARE(answerer.pageValues.value(QStringLiteral("fileName")).toString(), path);
        QCOMPARE(control->getFileProfileData(), m_newspaper);
        QCOMPARE(control->missingRecord(QStringLiteral("CMYK")), 3);
        QCOMPARE(control->missingRecordName(QStringLiteral("CMYK")), QStringLiteral("Newspaper"));
        QCOMPARE(control->getDialodDefaltButtonMode(QStringLiteral("CMYK"), QStringLiteral("missing")), 3);
        // Accepted without an answer: 4 is remembered.
        DialogAnswerer silent(window(), control, QStringLiteral("4"));
        // The first answerer is still alive but stopped its timer after answering, so only the new
        // one responds to this second dialog.
        QVERIFY(control->checkOpenFileProfile(path, QByteArray(), 1));
        QCOMPARE(control->missingRecord(QStringLiteral("CMYK")), 4);
    }

    void documentsGetTheirProfiles()
    {
        CVdColorspaceUIControl *control = useControl(1, false, false);
        IDocument *document = newDocument(0);
        control->selectColorspace(QStringLiteral("Cmyk"),
                                  control->getColorspaceNameList(QStringLiteral("CMYK")).indexOf(QStringLiteral("Newspaper")));
        QCOMPARE(document->getLoadedColorSpace(), 1);
        QCOMPARE(document->getIccProfile(), m_newspaper);

        // Made CMYK: the working space before a write; from CMYK content: its own.
        IDocument *made = newDocument(1);
        // Nothing was loaded into this document, so it takes the working space Press; the next one
        // has loaded colour space 1 and a profile of its own, which must survive the same call.
        control->transformObjectColorspace(made);
        QCOMPARE(made->getIccProfile(), m_press);
        IDocument *opened = newDocument(1);
        opened->setLoadedColorSpace(1);
        opened->setIccProfile(m_newspaper);
        control->transformObjectColorspace(opened);
        QCOMPARE(opened->getIccProfile(), m_newspaper);
        control->transformObjectColorspace(nullptr);
    }

    void switchingToCmykInstallsTheWorkingSpace()
    {
        useControl(1, false, false);
        IDocument *document = newDocument(0);
        window()->adjustDocColorSpace(1);
        QCOMPARE(document->getColorSpace(), 1);
        QCOMPARE(document->getIccProfile(), m_press);
        QCOMPARE(document->getLoadedColorSpace(), 0);
        window()->adjustDocColorSpace(0);
        // srgb.icc is the folder's only RGB profile, so the way back to RGB is expected to install
        // its bytes though no RGB working space was picked.
        QCOMPARE(document->getIccProfile(), m_srgb);
    }

    void loadAndExportMessages()
    {
        CVdColorspaceUIControl *control = useControl(1, false, false);
        control->qmlNotifyInit(true);
        control->getColorspaceModel(QStringLiteral("CMYK"), DialogPages::Setup);
        const QString rgbFile = m_folder.filePath(QStringLiteral("srgb.icc"));
        // Row 0 of the CMYK list asks for a file. The answerer hands it an RGB profile, which must
        // be refused.
        FileDialogs::setAnswerer([&](const FileDialogs::Request &) {
            FileDialogs::Answer answer;
            answer.paths << rgbFile;
            return answer;
        });
        {
            // The inner block ends this reader before the second one is built further down, so
            // each collects the texts of its own step.
            MessageBoxes::Answerer reader;
            control->changeColorspace(QStringLiteral("CMYK"), 0);
            const QString expected = translated(QStringLiteral("IDS_COLORSPACE_DIALOG_TIP14")) + QStringLiteral("CMYK")
                + translated(QStringLiteral("IDS_COLORSPACE_DIALOG_TIP15")) + QStringLiteral("CMYK")
                + translated(QStringLiteral("IDS_COLORSPACE_DIALOG_TIP16"));
            QVERIFY2(reader.texts.contains(expected), qPrintable(reader.texts.join(QLatin1Char('|'))));
        }
        QCOMPARE(control->workingSpace(QStringLiteral("CMYK")), QStringLiteral("Press"));

        // Row 1 exports. The target folder does not exist, so the write fails and the error text
        // has to appear.
        FileDialogs::setAnswerer([](const FileDialogs::Request &) {
            FileDialogs::Answer answer;
            answer.paths << QStringLiteral("/nonexistent-folder/out.icc");
            return answer;
        });
        MessageBoxes::Answerer reader;
        control->changeColorspace(QStringLiteral("CMYK"), 1);
        QVERIFY2(reader.texts.contains(translated(QStringLiteral("IDS_COLORSPACE_DIALOG_TIP12"))),
                 qPrintable(reader.texts.join(QLatin1Char('|'))));
    }
};

QTEST_MAIN(TestColorspacePolicy)
#include "tst_colorspacepolicy.moc"
