// Picture evaluation in the running application against the fake service: the top tool
// bar's Evaluate opens the critique of the canvas, Same style shows four pictures, one of
// them is previewed, going back asks before it leaves, the history lists the evaluation
// and reopens it, and an expired login closes the evaluation pages.
#include "BoxCloser.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CEvaluateController.h"
#include "CVDAppInstance.h"
#include "CVDMainWindow.h"
#include "FakeCloudService.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QtTest>

namespace {

// The cloud address of the shipped settings.
constexpr int EvaluateWait = 15000;
// The name by which the main window is asked whether the evaluation pages are open.
const QString StackPage = QStringLiteral("./pad/evaluate/VdEvaluateStackViewPage.qml");
const QString EvaluateRoute = QStringLiteral("/baidu/api/v3/image/getimagecomment");
const QString GenerateRoute = QStringLiteral("/api/v4/tool/aigc/sd/gc");
const QString QueryRoute = QStringLiteral("/api/v4/tool/aigc/sd/getbygcid");
// The critique carries this text, and the tests look for it in three places: on the detail page,
// in the prompt of the same-style request and on the reopened evaluation.
const QString Description = QStringLiteral("A green field under a pale sky, calm and open.");

// Encodes a flat JPEG in memory. The lossy format does no harm, since the tests check that the
// pictures load and never compare their pixels.
QByteArray picture(const QColor &colour)
{
    QImage image(240, 160, QImage::Format_RGB32);
    image.fill(colour);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return buffer.data();
}

// Builds the reply to an evaluation: a description, an overall grade of 86 and five graded
// dimensions. The order of the dimensions matters, because the tests address them by index: 0 is
// Composition with 92, 2 is Light with 71 and 4 is Mood with 38.
QByteArray critique()
{
    QJsonArray data{QJsonObject{{"ename", "description"}, {"comment", Description}},
                    QJsonObject{{"ename", "overall"}, {"comment", "Quiet and well balanced."}, {"grade", "86"}}};
    const QStringList names{"Composition", "Colour", "Light", "Detail", "Mood"};
    const QList<int> grades{92, 85, 71, 55, 38};
    for (int i = 0; i < names.size(); ++i)
        data.append(QJsonObject{{"ename", names[i].toLower()},
                                {"name", names[i]},
                                {"comment", names[i] + QStringLiteral(" is worth a second look.")},
                                {"grade", grades[i]}});
    return QJsonDocument(QJsonObject{{"code", 0}, {"data", data}}).toJson(QJsonDocument::Compact);
}

// The page stack has ended its page change, so what shows stays where it is.
bool stackSettled()
{
    QQuickItem *stack = E2E::item(QStringLiteral("evaluateStackView"));
    return stack && !stack->property("busy").toBool();
}

bool stackPageShown()
{
    return E2E::window()->isCurDialogVisible(StackPage);
}

} // namespace

// Qt Test runs the slots in the order they are declared, and each one goes on from the state the
// one before it left: evaluate, same style, preview, leave, reopen from the history, expired
// login. A slot run alone or moved would not find the page it starts from.
class TestEvaluate : public QObject
{
    Q_OBJECT

    FakeCloudService m_fake;

private slots:
    // Runs once before the tests. The fake service gets its replies first and the canvas its
    // picture last, so everything is in place before the first click on Evaluate.
    void initTestCase()
    {
        QVERIFY2(m_fake.start(CloudPort), "the shipped cloud address 127.0.0.1:8610 is taken");
        CEvaluateController *controller = CVDAppInstance::GetInstance()->getEvaluateController();
        QVERIFY(controller);
        controller->setPollingInterval(200);
        m_fake.setReply(EvaluateRoute, FakeReply::json(critique()));
        // The generate reply hands out the id g9, and the query reply below carries the same id
        // with the finished pictures.
        m_fake.setReply(GenerateRoute, FakeReply::envelope(0, QJsonObject{{"gcid", "g9"}}));
        const QList<QColor> colours{Qt::darkCyan, Qt::darkMagenta, Qt::darkYellow, Qt::darkBlue};
        QJsonArray pictures;
        for (int i = 0; i < colours.size(); ++i) {
            // One published address serves as both surl and url, so each entry's two links lead to
            // the same picture.
            const QString address = m_fake.publish(picture(colours[i]), "image/jpeg");
            pictures.append(QJsonObject{{"status", 1}, {"id", QStringLiteral("same%1").arg(i)}, {"surl", address},
                                        {"url", address}});
        }
        m_fake.setReply(QueryRoute, FakeReply::envelope(0, QJsonObject{{"id", "g9"}, {"status", 2},
                                                                       {"spacealbumphotolist", pictures}}));

        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas")));
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        // The click can return before the document exists, and the lines below use the current
        // document without a check.
        QTRY_VERIFY(E2E::window()->framework()->getCurrentDocument());
        IFramework *framework = E2E::window()->framework();
        IVdPage *page = framework->getCurrentDocument()->getCurrentPage();
        // Gives the new canvas some content to evaluate.
        QImage image(640, 360, QImage::Format_ARGB32);
        image.fill(QColor(0x2e, 0x7d, 0x32));
        CVDRootObject *object = framework->createObjectFromImage(3, image, 0, true, page);
        QVERIFY(object && page->addObject(object, QPointF(320, 180), false, false));
    }

    // Qt Test calls this after each test function, so a QML warning is reported against the step
    // that caused it.
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void evaluateShowsTheCritique()
    {
        QVERIFY(E2E::waitForItem(QStringLiteral("topEvaluate")));
        // Nothing has been evaluated yet. The history test later expects the same button to be
        // enabled.
        QVERIFY(!E2E::item(QStringLiteral("topEvaluateHistory"))->isEnabled());
        QVERIFY(E2E::real::click(QStringLiteral("topEvaluate")));
        // Waiting for the request shows that the critique was really asked for from the service,
        // before the page is looked for.
        QVERIFY(m_fake.waitForRequests(EvaluateRoute, 1, EvaluateWait));
        QVERIFY(E2E::waitForItem(QStringLiteral("evaluateDetailPage"), EvaluateWait));
        QTRY_VERIFY(stackPageShown());
        QCOMPARE(E2E::itemText(QStringLiteral("evaluateDescription")), Description);
        QVERIFY(E2E::waitForItem(QStringLiteral("evaluateDimension_4")));
        // The stars follow from the grades: 92 has to give five and, on the next line, 38 has to
        // give one.
        QCOMPARE(E2E::item(QStringLiteral("evaluateDimension_0"))->property("stars").toInt(), 5);
        QCOMPARE(E2E::item(QStringLiteral("evaluateDimension_4"))->property("stars").toInt(), 1);
        QCOMPARE(E2E::itemText(QStringLiteral("evaluateGrade_2")), QString("71/100"));
        // Only the start is compared, because more text follows the score. The space after 86
        // rules out a longer number such as 860.
        QVERIFY(E2E::itemText(QStringLiteral("evaluateTotalScore")).startsWith(QLatin1String("86 ")));
        QCOMPARE(E2E::itemText(QStringLiteral("evaluateLevel")), QString("Art interpreter"));
        E2E::shot(QStringLiteral("01-critique"));
    }

    void sameStyleShowsFourPictures()
    {
        QVERIFY(E2E::real::click(QStringLiteral("evaluateSameStyle")));
        QVERIFY(E2E::waitForItem(QStringLiteral("evaluateSameStyleThumb_3"), EvaluateWait));
        // The thumbnails count from 0, so number 3 present and number 4 absent means exactly four
        // pictures.
        QVERIFY(!E2E::item(QStringLiteral("evaluateSameStyleThumb_4")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("evaluateSameStyleLoading"))->isVisible());
        // The prompt sent for the new pictures must be the critique's description, not its overall
        // comment.
        const QJsonObject body = QJsonDocument::fromJson(m_fake.requestsTo(GenerateRoute).first().body).object();
        QCOMPARE(body.value("aigcparams").toObject().value("prompt").toObject().value("value").toString(), Description);
        E2E::shot(QStringLiteral("02-same-style"));
    }

    void aPictureInTheSameStyleIsPreviewed()
    {
        QVERIFY(E2E::real::click(QStringLiteral("evaluateSameStyleThumb_1")));
        QVERIFY(E2E::waitForItem(QStringLiteral("evaluatePreviewPage"), EvaluateWait));
        // The page change has to end first, or the click on the back button could miss a button
        // that is still moving.
        QTRY_VERIFY(stackSettled());
        // Status 1 is Image.Ready: the picture has been loaded, not just requested.
        QTRY_COMPARE(E2E::item(QStringLiteral("evaluatePreviewPicture"))->property("status").toInt(), 1);
        E2E::shot(QStringLiteral("03-preview"));
        QVERIFY(E2E::real::click(QStringLiteral("evaluatePreviewBack")));
        QTRY_VERIFY(stackSettled());
        QTRY_VERIFY(!E2E::item(QStringLiteral("evaluatePreviewPage")));
        QVERIFY(E2E::waitForItem(QStringLiteral("evaluateDetailPage"), EvaluateWait));
        // Going back from the preview keeps the evaluation it came from.
        QCOMPARE(CVDAppInstance::GetInstance()->getEvaluateController()->stackSize(), 1);
    }

    void backAnsweredYesLeaves()
    {
        // Back on the detail page opens a question instead of leaving. The stack is emptied only
        // after Yes, which the size of 0 at the end confirms.
        QVERIFY(E2E::real::click(QStringLiteral("evaluateBack")));
        QVERIFY(E2E::waitForItem(QStringLiteral("evaluateTipPage")));
        E2E::shot(QStringLiteral("04-end-the-comment"));
        QVERIFY(E2E::real::click(QStringLiteral("evaluateTipYes")));
        QTRY_VERIFY_WITH_TIMEOUT(!stackPageShown(), EvaluateWait);
        QCOMPARE(CVDAppInstance::GetInstance()->getEvaluateController()->stackSize(), 0);
    }

    void historyReopensTheEvaluation()
    {
        QTRY_VERIFY(E2E::item(QStringLiteral("topEvaluateHistory"))->isEnabled());
        QVERIFY(E2E::real::click(QStringLiteral("topEvaluateHistory")));
        QVERIFY(E2E::waitForItem(QStringLiteral("evaluateHistoryItem_0"), EvaluateWait));
        QTRY_VERIFY(stackSettled());
        // One evaluation was made, so there is one entry: the same-style pictures and the preview
        // must not have added their own.
        QVERIFY(!E2E::item(QStringLiteral("evaluateHistoryItem_1")));
        QVERIFY(E2E::itemText(QStringLiteral("evaluateHistoryScore_0")).startsWith(QLatin1String("86 ")));
        E2E::shot(QStringLiteral("05-history"));
        QVERIFY(E2E::real::click(QStringLiteral("evaluateHistoryItem_0")));
        QVERIFY(E2E::waitForItem(QStringLiteral("evaluateDetailPage"), EvaluateWait));
        QTRY_VERIFY(stackSettled());
        // The detail page covers the list.
        QTRY_VERIFY(!E2E::item(QStringLiteral("evaluateHistoryPage"))
                    || !E2E::item(QStringLiteral("evaluateHistoryPage"))->isVisible());
        // The texts are checked again because the page is now filled from the history entry and
        // not from a new evaluation.
        QTRY_VERIFY(E2E::itemText(QStringLiteral("evaluateTotalScore")).startsWith(QLatin1String("86 ")));
        QCOMPARE(E2E::itemText(QStringLiteral("evaluateDescription")), Description);
        // The pictures made in the same style came back with it.
        QVERIFY(E2E::waitForItem(QStringLiteral("evaluateSameStyleThumb_3")));
        E2E::shot(QStringLiteral("06-reopened"));
    }

    void anExpiredLoginClosesThePages()
    {
        // The pages are still open from the history test. Without this check, the wait for them to
        // close could pass with nothing to close.
        QVERIFY(stackPageShown());
        // Created before the call, so that it is already there when the message box appears; its
        // count is checked at the end.
        BoxCloser closer;
        E2E::window()->doSolveTokenExpired();
        QTRY_VERIFY_WITH_TIMEOUT(!stackPageShown(), EvaluateWait);
        QCOMPARE(CVDAppInstance::GetInstance()->getEvaluateController()->getEvalluateState(), 0);
        QCOMPARE(CVDAppInstance::GetInstance()->getEvaluateController()->stackSize(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(closer.shown > 0, EvaluateWait);
    }
};

INKVANE_E2E_CLASS(evaluate_e2e, TestEvaluate)

#include "tst_evaluate_e2e.moc"
