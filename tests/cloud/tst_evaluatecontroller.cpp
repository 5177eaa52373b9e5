/*
 * Drives the evaluation controller against a fake cloud service and a stub main window, from
 * canvas snapshot and upload to parsed record, history file and same-style pictures. Helpers build
 * the JSON of the replies, and a test queues or holds them before it starts a request, then reads
 * the outcome from state signals, the requests received and the files written. The cloud fixture,
 * the window and the application singletons live for the whole run, while the controller is new
 * for each test and its history folder is emptied. Tests that take a canvas snapshot need
 * openDocument() first; the history tests write entries to disk and reopen them instead.
 */
#include "CEvaluateController.h"
#include "CObjectListModel.h"
#include "CPadController.h"
#include "CVDTranslator.h"
#include "CloudEnvelope.h"
#include "CloudTestSupport.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "WriteFailure.h"

#include <QtTest>

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <memory>

namespace {

constexpr int EvaluateWait = 8000;
const QString EvaluateRoute = QStringLiteral("/baidu/api/v3/image/getimagecomment");
const QString GenerateRoute = QStringLiteral("/api/v4/tool/aigc/sd/gc");
const QString QueryRoute = QStringLiteral("/api/v4/tool/aigc/sd/getbygcid");
using State = CEvaluateController::EvaluateState;

// An undefined grade leaves the key out, which differs from a null one. Likewise a null name is
// left out, while an empty but non-null name such as "" is written as an empty string.
QJsonObject item(const QString &ename, const QJsonValue &comment, const QJsonValue &grade = QJsonValue::Undefined,
                 const QString &name = QString())
{
    QJsonObject object{{"ename", ename}, {"comment", comment}};
    if (!grade.isUndefined())
        object.insert("grade", grade);
    if (!name.isNull())
        object.insert("name", name);
    return object;
}

// A reply's data list: the description, the overall item and one dimension per grade.
QJsonArray critique(const QJsonValue &overallGrade, const QList<QJsonValue> &grades,
                    const QString &description = QStringLiteral("A harbour at dusk"))
{
    // The positions matter to tests that edit the list: with an overall grade given, 0 is the
    // description, 1 the overall item and 2 the first dimension. An undefined overall grade drops
    // the whole item and moves the dimensions up by one.
    QJsonArray data{item("description", description)};
    if (!overallGrade.isUndefined())
        data.append(item("overall", "Calm and balanced", overallGrade));
    int n = 0;
    for (const QJsonValue &grade : grades) {
        ++n;
        data.append(item(QStringLiteral("dim%1").arg(n), QStringLiteral("Comment %1").arg(n), grade,
                         QStringLiteral("Dimension %1").arg(n)));
    }
    return data;
}

// Their mean is 350 / 5 = 70, the score expected when the overall grade cannot be used.
const QList<QJsonValue> FiveGrades{50, 60, 70, 80, 90};

FakeReply evaluation(const QJsonArray &data)
{
    return FakeReply::json(QJsonDocument(QJsonObject{{"code", 0}, {"data", data}}).toJson(QJsonDocument::Compact));
}

FakeReply complete(const QString &description = QStringLiteral("A harbour at dusk"))
{
    return evaluation(critique("92", FiveGrades, description));
}

// A poll answer. The controller takes status 2 as finished and 3 as failed, and goes on asking
// after 0 or 4. Without the pictures argument the list is absent, not empty.
QJsonObject query(const QString &id, int status, const QJsonValue &pictures = QJsonValue::Undefined)
{
    QJsonObject data{{"id", id}, {"status", status}};
    if (!pictures.isUndefined())
        data.insert("spacealbumphotolist", pictures);
    return data;
}

// Status 1 marks a picture as usable. %BASE% is a placeholder for the fake's address, which
// parseSameStylePictures() passes through unchanged.
QJsonObject picture(int n, const QJsonValue &status = 1)
{
    QJsonObject object{{"id", QStringLiteral("s%1").arg(n)},
                       {"surl", QStringLiteral("%BASE%/t/%1.png").arg(n)},
                       {"url", QStringLiteral("%BASE%/o/%1.png").arg(n)}};
    if (!status.isUndefined())
        object.insert("status", status);
    return object;
}

QMap<QString, QString> formFields(const FakeRequest &request)
{
    QMap<QString, QString> fields;
    for (const FakePart &part : FakeCloudService::splitMultipart(request)) {
        // Takes the first header line as the Content-Disposition. The 6 is the length of name=" so
        // a line with name="eid" yields eid.
        const QByteArray disposition = part.headerLines.value(0);
        const int start = disposition.indexOf("name=\"") + 6;
        const QString name = QString::fromUtf8(disposition.mid(start, disposition.indexOf('"', start) - start));
        // File parts are left out, so that the maps of two uploads can be compared by their text
        // fields.
        if (!disposition.contains("filename="))
            fields.insert(name, QString::fromUtf8(part.body));
    }
    return fields;
}

// Expected messages are looked up by id and not written out, so the comparisons do not depend on
// the language in use.
QString text(const char *id)
{
    return CVDTranslator::GetInstance()->getString(QString::fromLatin1(id), QString());
}

// JSON text written with single quotes, for short inline replies.
QByteArray body(const char *text)
{
    // Replaces every single quote, so the text given here cannot contain an apostrophe of its own.
    return QByteArray(text).replace('\'', '"');
}

// Takes the second argument of each notifyEvaluateStateChanged, the first being the evaluation id.
// A successful evaluation reads 1, 3 and a failed one 1, 4; a failed snapshot gives 1, 2.
// Same-style generation runs from 5 to 6 or 7, and 0 is the state after the last record is left.
QList<int> states(const QSignalSpy &spy)
{
    QList<int> values;
    for (const QList<QVariant> &arguments : spy)
        values << arguments.at(1).toInt();
    return values;
}

} // namespace

// Stands in for the main window: what the controller asks of it.
class EvaluateWindowStub : public QWidget
{
    Q_OBJECT

public:
    bool stackPageVisible = false;
    // The requests made of the window, in order and as plain text, so that a test can compare a
    // whole call at once. init() empties it.
    QStringList calls;

    Q_INVOKABLE bool doShowDialog(const QString &qmlName, const QString &pageData, bool modal, int x, int y, int,
                                  int, bool top)
    {
        // The two unnamed numbers are not recorded, and truth values print as 1 or 0. A modal
        // dialog on top at the origin therefore ends in "1 0,0 1".
        calls << QStringLiteral("show %1 %2 %3 %4,%5 %6").arg(qmlName, pageData).arg(modal).arg(x).arg(y).arg(top);
        return true;
    }
    Q_INVOKABLE void closeDialog(const QString &qmlName, const QVariantMap &) { calls << "close " + qmlName; }
    Q_INVOKABLE bool isCurDialogVisible(const QString &qmlName)
    {
        return stackPageVisible && qmlName == CEvaluateController::stackPageName();
    }
    Q_INVOKABLE bool doLoadImage(const QString &path, const QString &type, const QString &baseName)
    {
        // The brackets make an empty base name visible, as in "load <path> imageForAIGC []".
        calls << QStringLiteral("load %1 %2 [%3]").arg(path, type, baseName);
        return true;
    }
    Q_INVOKABLE void doSolveTokenExpired() {}

signals:
    // These signals are raised on the window, not on the controller, so localCopies() puts its
    // spies on the stub.
    void notifyShareImgSaved(const QString &filePath);
    void notitfySaveContent(const QString &strFilePath);
};

class TestEvaluateController : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests and reset last, so that the controller never outlives the service it
    // talks to.
    std::unique_ptr<CloudFixture> m_cloud;
    EvaluateWindowStub m_window;
    std::unique_ptr<CEvaluateController> m_controller;

    CEvaluateController *c() const { return m_controller.get(); }
    FakeCloudService &fake() const { return m_cloud->fake; }
    // Asked anew each time and not stored, because the folder changes with the signed-in user.
    QString folder() const { return c()->getEvaluateFolder(); }
    QString served(const QString &path) const { return fake().baseUrl() + path; }

    QJsonArray historyFile() const
    {
        QFile file(c()->historyFilePath());
        // A missing file and one that is no JSON array both read as an empty array, so an empty
        // result means that no entry was stored.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).array();
    }

    void writeHistory(const QByteArray &bytes) const
    {
        // init() removes the folder, so it has to be made again before a file can be placed in it.
        QDir().mkpath(folder());
        QSaveFile file(c()->historyFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        QVERIFY(WriteFailure::commit(file));
    }

    // A history entry and its picture, as an evaluation leaves them.
    static QJsonObject entry(const QString &eid, const QString &pid, int width, int height,
                             const QJsonArray &data = critique("88", FiveGrades))
    {
        // Width and height are what the entry claims; the picture that writeEntries() stores is
        // always 8 by 8. This lets a test tell the recorded size from that of the file.
        return {{"eid", eid}, {"pid", pid}, {"data", data}, {"score", "88"}, {"width", width}, {"height", height}};
    }

    void writeEntries(const QJsonArray &entries) const
    {
        writeHistory(QJsonDocument(entries).toJson(QJsonDocument::Compact));
        for (const QJsonValue &value : entries) {
            const QString pid = value.toObject().value("pid").toString();
            // An id with a slash would name a path outside the folder, and an empty one no
            // picture, so neither gets a file.
            if (!pid.isEmpty() && !pid.contains('/')) {
                QImage image(8, 8, QImage::Format_RGB32);
                image.fill(Qt::blue);
                image.save(folder() + pid + ".jpg", "JPG");
            }
        }
    }

    // Lists the history and makes the entry current, as the history page does.
    void reopen(const QString &eid)
    {
        c()->readEvaluateHistoryList();
        QSignalSpy read(c(), &CEvaluateController::notifyReadHistoryDetailCompleted);
        c()->readEvaluateHistoryDetail(eid);
        // The answer must already be there when the call returns; nothing is waited for.
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first(), (QVariantList{eid, true}));
    }

    // The framework is global. cleanup() releases it, so a test that needs no document simply does
    // not call this.
    void openDocument()
    {
        CreateFramework(0);
        GetFramework()->createDocument(1, QString(), true);
    }

    // Evaluates the canvas against the fake's standing answer and waits for the outcome.
    QString evaluateCanvas(QSignalSpy &stateSpy, int finalState)
    {
        // The call itself moves the state to 1, so a final state left by an earlier evaluation
        // cannot satisfy the wait below. That is what allows two evaluations in a row in one test.
        const QString id = c()->generateEvaluateForCanvasSnapShot();
        if (!QTest::qWaitFor([&] { return c()->getEvalluateState() == finalState; }, EvaluateWait))
            return QString();
        // An empty string stands for failure, either a timeout or a state reached without a
        // signal, so callers check the id before they use it.
        return stateSpy.isEmpty() ? QString() : id;
    }

private slots:
    void initTestCase()
    {
        m_cloud = std::make_unique<CloudFixture>();
        CVDAppInstance::GetInstance()->init();
        // The window is registered once and stays for the whole run, which is why init() has to
        // clear its calls and its visible flag.
        CVDAppInstance::GetInstance()->setMainWindow(&m_window);
        // The application instance has a controller of its own; the tests work on a separate one
        // that init() creates.
        QVERIFY(CVDAppInstance::GetInstance()->getEvaluateController());
        QVERIFY(CVDAppInstance::GetInstance()->getPadController());
    }

    void cleanupTestCase()
    {
        m_controller.reset();
        m_cloud.reset();
    }

    void init()
    {
        fake().resetRoutes();
        fake().clearRequests();
        m_window.calls.clear();
        m_window.stackPageVisible = false;
        m_controller = std::make_unique<CEvaluateController>();
        // Comes after the controller is made, since the controller supplies the path. Without it,
        // entries of the previous test would be listed in this one.
        QDir(folder()).removeRecursively();
        // A short interval lets several polls happen within one test, and makes the brief waits
        // below long enough to notice a poll that should not come.
        c()->setPollingInterval(20);
    }

    void cleanup()
    {
        // The controller goes before the framework, so it is gone by the time the document it took
        // snapshots of is released.
        m_controller.reset();
        if (GetFramework())
            ReleaseFramework();
    }

    void parsing_data()
    {
        QTest::addColumn<QJsonArray>("data");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("score");
        QTest::addColumn<int>("dimensions");

        QTest::newRow("overall grade kept") << critique("92", FiveGrades) << true << "92" << 5;
        QTest::newRow("overall grade a number") << critique(92, FiveGrades) << true << "92" << 5;
        // An unusable overall grade is replaced by the mean of the dimension grades, written with
        // one decimal: 350 / 5 gives "70.0". A grade that is kept stays as it came, "92" and not
        // "92.0".
        QTest::newRow("empty overall grade: mean") << critique("", FiveGrades) << true << "70.0" << 5;
        // A grade of "0" counts as not given. The word is left out of both sum and count: (60 + 70
        // + 90 + 100) / 4 = 80. Counting it as zero would give 64.
        QTest::newRow("overall grade 0: mean of the numbers")
            << critique("0", {60, 70, "a word", 90, 100}) << true << "80.0" << 5;
        // "nan" and "inf" are texts that QString converts to a double without an error, so they
        // have to be ruled out separately. The result is still complete, with an empty score.
        QTest::newRow("no grade is a number") << critique("", {"a", "b", "nan", "inf", "n/a"}) << true
                                               << "" << 5;
        // A result needs exactly five dimensions: mid(1) drops the first grade and leaves four,
        // and the next row adds a sixth.
        QTest::newRow("four dimensions") << critique("92", FiveGrades.mid(1)) << false << "" << 0;
        QTest::newRow("six dimensions") << critique("92", FiveGrades + QList<QJsonValue>{75}) << false << "" << 0;
        QJsonArray unnamed = critique("92", FiveGrades);
        // Index 3 is the second dimension, after the description, the overall item and the first
        // dimension. Its empty name makes it unusable, which leaves four.
        unnamed[3] = item("dim", "Comment", 70, "");
        QTest::newRow("dimension without name") << unnamed << false << "" << 0;
        QTest::newRow("no overall") << critique(QJsonValue::Undefined, FiveGrades) << false << "" << 0;
        QJsonArray gradeless = critique(QJsonValue::Undefined, FiveGrades);
        gradeless.append(item("overall", "Calm"));
        QTest::newRow("overall without grade") << gradeless << false << "" << 0;
        // The key is compared with regard to case. "OVERALL" with a grade and a name is thus an
        // ordinary dimension, which completes four to five here and turns five into six further
        // down.
        QJsonArray upper = critique("92", FiveGrades.mid(1));
        upper.append(item("OVERALL", "Loud", 40, "Loud"));
        QTest::newRow("OVERALL with a grade is a dimension") << upper << true << "92" << 5;
        QJsonArray sixWithUpper = critique("92", FiveGrades);
        sixWithUpper.append(item("OVERALL", "Loud", 40, "Loud"));
        QTest::newRow("OVERALL makes six") << sixWithUpper << false << "" << 0;
        // The text and the number are no objects, and the last item has neither name nor comment.
        // They are passed over instead of spoiling the result or counting as a sixth dimension.
        QJsonArray noise = critique("92", FiveGrades);
        noise.prepend("text");
        noise.append(7);
        noise.append(QJsonObject{{"ename", "dim9"}, {"grade", 50}});
        QTest::newRow("elements that are no items") << noise << true << "92" << 5;
        QTest::newRow("no description") << critique("92", FiveGrades, "") << false << "" << 0;
    }

    // An incomplete result changes nothing; a complete one replaces the record.
    void parsing()
    {
        QFETCH(QJsonArray, data);
        QFETCH(bool, complete);
        QFETCH(QString, score);
        QFETCH(int, dimensions);
        // Sets a known record first, with description "Before", score 11 and one same-style
        // picture, so that both a replaced and an untouched record can be recognised.
        QVERIFY(c()->parseEvaluateResult(critique("11", FiveGrades, "Before").toVariantList()));
        c()->parseSameStylePictures({QVariantMap{{"status", 1}, {"id", "kept"}}});

        QCOMPARE(c()->parseEvaluateResult(data.toVariantList()), complete);
        if (complete) {
            QCOMPARE(c()->getOverallScore(), score);
            QCOMPARE(c()->getDimensionEvaluateList().size(), dimensions);
            QCOMPARE(c()->getOverallEvaluate(), QString("Calm and balanced"));
            // The pictures belonged to the previous result, so a complete new one has to drop
            // them.
            QVERIFY(c()->getSameStylePictures().isEmpty());
        } else {
            QCOMPARE(c()->getPicDesc(), QString("Before"));
            QCOMPARE(c()->getOverallScore(), QString("11"));
            QCOMPARE(c()->getSameStylePictures().size(), 1);
        }
    }

    void sameStyleConversion()
    {
        // Status 1 is accepted as a number or as text. Status 0, status 2, a missing status and
        // the bare string are dropped, which leaves pictures 1 and 3 and the object that has
        // nothing but a status.
        const QJsonArray list{picture(1), picture(2, 0), picture(3, "1"), picture(4, QJsonValue::Undefined),
                              "text", QJsonObject{{"status", 1}}, picture(5, 2)};
        c()->parseSameStylePictures(list.toVariantList());
        const QVariantList pictures = c()->getSameStylePictures();
        QCOMPARE(pictures.size(), 3);
        QCOMPARE(pictures[0].toMap().value("id").toString(), QString("s1"));
        QCOMPARE(pictures[0].toMap().value("thumbnail_url").toString(), QString("%BASE%/t/1.png"));
        QCOMPARE(pictures[0].toMap().value("original_url").toString(), QString("%BASE%/o/1.png"));
        QCOMPARE(pictures[1].toMap().value("id").toString(), QString("s3"));
        // Missing fields become empty strings, so a reader of the list finds the three keys in
        // each picture.
        QCOMPARE(pictures[2].toMap(), (QVariantMap{{"id", ""}, {"thumbnail_url", ""}, {"original_url", ""}}));
    }

    void incompleteRepliesAreAskedForTwiceMore()
    {
        openDocument();
        // The same four-dimension reply answers every attempt, so the retries cannot succeed.
        fake().setReply(EvaluateRoute, evaluation(critique("92", FiveGrades.mid(1))));
        QSignalSpy stateSpy(c(), &CEvaluateController::notifyEvaluateStateChanged);
        QTest::ignoreMessage(QtDebugMsg, "onReplyPicEvaluate retry to get evaluation, current retry count: 1");
        QTest::ignoreMessage(QtDebugMsg, "onReplyPicEvaluate retry to get evaluation, current retry count: 2");
        QTest::ignoreMessage(QtDebugMsg, "onReplyPicEvaluate retry exceed maximum count, and data is still not complete");
        const QString id = evaluateCanvas(stateSpy, State::EvaluateStateGenerateEvaluateFailed);
        QVERIFY(!id.isEmpty());
        // One upload and two retries. The states show a single start and a single failure, so the
        // retries stay invisible to the page.
        QCOMPARE(fake().requestsTo(EvaluateRoute).size(), 3);
        QCOMPARE(states(stateSpy), (QList<int>{1, 4}));
        QCOMPARE(stateSpy.last().first().toString(), id);
        QCOMPARE(c()->getLastErrorMessage(), text("IDS_EVALUATE_DATA_NOT_COMPLETE"));
        // Each upload carries the same evaluation and picture.
        const QList<FakeRequest> sent = fake().requestsTo(EvaluateRoute);
        QCOMPARE(formFields(sent.last()), formFields(sent.first()));
        QCOMPARE(formFields(sent.first()).value("eid"), id);
        // Incomplete data must not reach the history file.
        QVERIFY(historyFile().isEmpty());
    }

    void serverErrorsAreNotRetried()
    {
        openDocument();
        // A non-zero code is a definite answer from the server, unlike a complete envelope with
        // incomplete data. Its message is shown to the user as it came.
        fake().setReply(EvaluateRoute, FakeReply::envelope(5, QJsonValue(), QStringLiteral("The critic is away")));
        QSignalSpy stateSpy(c(), &CEvaluateController::notifyEvaluateStateChanged);
        const QString id = evaluateCanvas(stateSpy, State::EvaluateStateGenerateEvaluateFailed);
        QVERIFY(!id.isEmpty());
        QCOMPARE(c()->getLastErrorMessage(), QString("The critic is away"));
        // Leaves time for a retry to arrive, so that the count below really shows that there was
        // none.
        QTest::qWait(200);
        QCOMPARE(fake().requestsTo(EvaluateRoute).size(), 1);
        // A second failure reaching the same state only changes the message.
        QMetaObject::invokeMethod(c(), "onReplyPicEvaluate", Q_ARG(int, -1),
                                  Q_ARG(QVariantMap, (QVariantMap{{"eid", id}, {"message", "Network error"}})));
        // The failure was delivered to the slot directly. The controller is already in state 4, so
        // no second signal follows, though the newer message replaces the old one.
        QCOMPARE(states(stateSpy), (QList<int>{1, 4}));
        QCOMPARE(c()->getLastErrorMessage(), QString("Network error"));
    }

    void withoutDocumentTheSnapshotFailsBeforeTheIdReturns()
    {
        QSignalSpy stateSpy(c(), &CEvaluateController::notifyEvaluateStateChanged);
        QTest::ignoreMessage(QtDebugMsg, "generateEvaluateForCanvasSnapShot canvas snapshot failed!");
        const QString id = c()->generateEvaluateForCanvasSnapShot();
        // Both signals are there without any waiting: a page that reacts to them hears of the
        // failure before it gets the id from the return value.
        QCOMPARE(states(stateSpy), (QList<int>{1, 2}));
        QCOMPARE(stateSpy.last().first().toString(), id);
        // The length of a UUID without braces: 32 hex digits and 4 hyphens.
        QCOMPARE(id.size(), 36);
        QCOMPARE(c()->getLastErrorMessage(), text("IDS_EVALUATE_DATA_NOT_COMPLETE"));
        QCOMPARE(c()->getCanvasSnapShotImagePath(), QString());
        QTest::qWait(100);
        QVERIFY(fake().requestsTo(EvaluateRoute).isEmpty());
    }

    void aCompleteReplyFillsTheRecordAndTheHistory()
    {
        openDocument();
        // The expected size comes from the page itself, since the upload, the record and the
        // history entry must agree with it.
        const QSize pageSize = GetFramework()->getCurrentDocument()->getCurrentPage()->getPageSize().toSize();
        fake().queueReplies(EvaluateRoute, {complete("First"), complete("Second")});
        QSignalSpy stateSpy(c(), &CEvaluateController::notifyEvaluateStateChanged);
        QSignalSpy completed(c(), &CEvaluateController::notifyPicEvaluateCompleted);
        QSignalSpy written(c(), &CEvaluateController::notifyHistoryDataChanged);
        // One registration covers one message, so the second evaluation below registers it again.
        QTest::ignoreMessage(QtDebugMsg, "onReplyPicEvaluate data is complete");
        const QString first = evaluateCanvas(stateSpy, State::EvaluateStateGenerateEvaluateSuccess);
        QVERIFY(!first.isEmpty());
        QCOMPARE(completed.size(), 1);
        QCOMPARE(completed.first().first().toString(), first);
        QCOMPARE(states(stateSpy), (QList<int>{1, 3}));
        QCOMPARE(c()->getPicDesc(), QString("First"));
        QCOMPARE(c()->getOverallScore(), QString("92"));
        QCOMPARE(c()->getDimensionEvaluateList().size(), 5);
        QVERIFY(c()->hasEvaluateHistoryData());
        // The history is written once per evaluation, and already by the time the success state is
        // seen.
        QCOMPARE(written.size(), 1);

        const QVariantMap params = c()->getCurrentPicParams();
        QCOMPARE(params.value("width").toInt(), pageSize.width());
        QCOMPARE(params.value("height").toInt(), pageSize.height());
        QVERIFY(QFileInfo(c()->getCanvasSnapShotImagePath()).isFile());
        // The picture is stored under the same id that the upload carries, which ties the file,
        // the request and the history entry together.
        QCOMPARE(c()->getCanvasSnapShotImagePath(), folder() + params.value("picUuid").toString() + ".jpg");
        const QMap<QString, QString> fields = formFields(fake().requestsTo(EvaluateRoute).first());
        QCOMPARE(fields.value("picUuid"), params.value("picUuid").toString());
        QCOMPARE(fields.value("width"), QString::number(pageSize.width()));

        QTest::ignoreMessage(QtDebugMsg, "onReplyPicEvaluate data is complete");
        const QString second = evaluateCanvas(stateSpy, State::EvaluateStateGenerateEvaluateSuccess);
        QVERIFY(!second.isEmpty());
        const QJsonArray history = historyFile();
        QCOMPARE(history.size(), 2);
        // New entries go to the front, so the first evaluation ends up last.
        const QJsonObject newest = history.first().toObject();
        QCOMPARE(newest.value("eid").toString(), second);
        QCOMPARE(newest.value("pid").toString(), c()->getCurrentPicParams().value("picUuid").toString());
        QCOMPARE(newest.value("score").toString(), QString("92"));
        QCOMPARE(newest.value("width").toInt(), pageSize.width());
        // The items are stored as the server sent them, so reopening an entry can parse them in
        // the same way as a fresh reply.
        QCOMPARE(newest.value("data").toArray(), critique("92", FiveGrades, "Second"));
        QCOMPARE(history.last().toObject().value("eid").toString(), first);
    }

    void aLateReplyOfAnOlderEvaluationOnlyAddsItsEntry()
    {
        openDocument();
        fake().queueReplies(EvaluateRoute, {complete("Older"), complete("Newer")});
        // Holds back the answer to the first upload, so that the second evaluation overtakes it.
        fake().holdNext(EvaluateRoute);
        QSignalSpy completed(c(), &CEvaluateController::notifyPicEvaluateCompleted);
        const QString older = c()->generateEvaluateForCanvasSnapShot();
        // The first upload must have arrived before the second starts, or the two could swap the
        // queued replies "Older" and "Newer".
        QVERIFY(fake().waitForRequests(EvaluateRoute, 1, EvaluateWait));
        QTest::ignoreMessage(QtDebugMsg, "onReplyPicEvaluate data is complete");
        const QString newer = c()->generateEvaluateForCanvasSnapShot();
        QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, EvaluateWait);
        const QVariantMap params = c()->getCurrentPicParams();
        // Created after the newer evaluation has finished, so it would record only what the late
        // reply causes.
        QSignalSpy stateSpy(c(), &CEvaluateController::notifyEvaluateStateChanged);

        fake().release(EvaluateRoute);
        QTRY_COMPARE_WITH_TIMEOUT(historyFile().size(), 2, EvaluateWait);
        // The history is ordered by arrival of the replies: the older evaluation answered last and
        // therefore stands first. The record on display stays with the newer one.
        QCOMPARE(historyFile().first().toObject().value("eid").toString(), older);
        QCOMPARE(c()->getCurrentEvaluateId(), newer);
        QCOMPARE(c()->getPicDesc(), QString("Newer"));
        QCOMPARE(c()->getCurrentPicParams(), params);
        QVERIFY(stateSpy.isEmpty());
        QCOMPARE(completed.size(), 1);
    }

    void sameStyleSize_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("requested");
        // The longer side is limited to 3000 and the shape is kept: 9000 is divided by 3, and so
        // is 4500. In the row "taller" 5000 shrinks by 0.6, which turns 2000 into 1200. Sizes
        // within the limit are not enlarged.
        QTest::newRow("tall") << QSize(4500, 9000) << QSize(1500, 3000);
        QTest::newRow("wide") << QSize(6000, 4000) << QSize(3000, 2000);
        QTest::newRow("at the limit") << QSize(3000, 3000) << QSize(3000, 3000);
        QTest::newRow("taller") << QSize(2000, 5000) << QSize(1200, 3000);
        QTest::newRow("small") << QSize(640, 480) << QSize(640, 480);
    }

    void sameStyleSize()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, requested);
        // The stored file is 8 by 8, so the requested size can come only from the width and height
        // in the entry.
        writeEntries({entry("e1", "p1", picture.width(), picture.height())});
        reopen("e1");
        QSignalSpy stateSpy(c(), &CEvaluateController::notifyEvaluateStateChanged);
        QVERIFY(c()->generateSameStylePictures());
        // The state changes within the call, before the request has been answered.
        QCOMPARE(states(stateSpy), (QList<int>{5}));
        QVERIFY(fake().waitForRequests(GenerateRoute, 1, EvaluateWait));
        const QJsonObject body = QJsonDocument::fromJson(fake().requestsTo(GenerateRoute).first().body).object();
        const QJsonObject params = body.value("aigcparams").toObject();
        QCOMPARE(params.value("size").toObject(),
                 (QJsonObject{{"width", requested.width()}, {"height", requested.height()}}));
        QCOMPARE(params.value("prompt").toObject().value("value").toString(), QString("A harbour at dusk"));
        QCOMPARE(body.value("gcnum").toInt(), 4);
    }

    void sameStyleBeforeAnyEvaluationSendsNothingToGoOn()
    {
        // A call with no evaluation on record is not refused: the request goes out with size 0 by
        // 0 and an empty prompt.
        QVERIFY(c()->generateSameStylePictures());
        QVERIFY(fake().waitForRequests(GenerateRoute, 1, EvaluateWait));
        const QJsonObject params =
            QJsonDocument::fromJson(fake().requestsTo(GenerateRoute).first().body).object().value("aigcparams").toObject();
        QCOMPARE(params.value("size").toObject(), (QJsonObject{{"width", 0}, {"height", 0}}));
        QCOMPARE(params.value("prompt").toObject().value("value").toString(), QString());
    }

    void sameStylePicturesArePolledUntilReady()
    {
        // Two records are put on the stack, e0 below e1, and e1 stays current. The end of the test
        // uses this to see whether the new pictures reach the stacked record too.
        writeEntries({entry("e1", "p1", 640, 480), entry("e0", "p0", 320, 240)});
        reopen("e0");
        c()->pushEvaluateInfoToStack();
        reopen("e1");
        c()->pushEvaluateInfoToStack();
        fake().setReply(GenerateRoute, FakeReply::envelope(0, QJsonObject{{"gcid", "g7"}}));
        const QJsonArray list{picture(1), picture(2), picture(3, 0), picture(4), picture(5)};
        // The first answer is finished but carries another id and must be ignored. The next two,
        // status 0 and 4, mean that the work goes on. The last argument, the finished answer, is
        // held back until finishSequence().
        fake().setSequence(QueryRoute,
                           {FakeReply::envelope(0, query("other", 2, QJsonArray{picture(9)})),
                            FakeReply::envelope(0, query("g7", 0)), FakeReply::envelope(0, query("g7", 4))},
                           FakeReply::envelope(0, query("g7", 2, list)));
        QSignalSpy stateSpy(c(), &CEvaluateController::notifyEvaluateStateChanged);
        QSignalSpy done(c(), &CEvaluateController::notifyGenerateSameStylePicturesCompleted);
        QTest::ignoreMessage(QtDebugMsg, "onReplyQuerySameStylePicturesResult generating status...");
        c()->generateSameStylePictures();
        // Five requests are more than the three scripted answers, so polling is shown to go on
        // after each of them, with no further state signal.
        QVERIFY(fake().waitForRequests(QueryRoute, 5, EvaluateWait));
        QVERIFY(c()->isPolling());
        QCOMPARE(states(stateSpy), (QList<int>{5}));

        QTest::ignoreMessage(QtDebugMsg, "onReplyQuerySameStylePicturesResult generate success!");
        fake().finishSequence(QueryRoute);
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, EvaluateWait);
        QCOMPARE(done.first().first().toString(), QString("e1"));
        QCOMPARE(states(stateSpy), (QList<int>{5, 6}));
        QVERIFY(!c()->isPolling());
        // Five pictures were sent, and the third has status 0, so four remain.
        QCOMPARE(c()->getSameStylePictures().size(), 4);
        QCOMPARE(c()->getLastErrorMessage(), QString());
        QCOMPARE(fake().requestsTo(QueryRoute).first().queryValue("gcid"), QString("g7"));

        // The history entry of the picture keeps them, and reopening shows them.
        const QJsonArray data = historyFile().first().toObject().value("data").toArray();
        // The pictures are appended to the entry's own data as one more item named "sameStyle",
        // next to the description and the dimensions.
        QCOMPARE(data.last().toObject().value("ename").toString(), QString("sameStyle"));
        QCOMPARE(data.last().toObject().value("data").toArray().size(), 4);
        // So does the page's stack record.
        reopen("e0");
        // The stack now holds e0, e1 and e0 again. Popping removes the top one and makes e1
        // current, with the pictures it gained while it was already on the stack.
        c()->pushEvaluateInfoToStack();
        c()->popEvaluateInfoFromStack();
        QCOMPARE(c()->getCurrentEvaluateId(), QString("e1"));
        QCOMPARE(c()->getSameStylePictures().size(), 4);
        // With the stack empty, the pictures seen after reopening must come from the history file.
        c()->clearEvaluateInfoStack();
        reopen("e1");
        QCOMPARE(c()->getSameStylePictures().size(), 4);
    }

    void sameStyleFailures_data()
    {
        QTest::addColumn<FakeReply>("generated");
        QTest::addColumn<FakeReply>("queried");
        QTest::addColumn<QString>("message");
        const FakeReply started = FakeReply::envelope(0, QJsonObject{{"gcid", "g7"}});
        // An empty FakeReply in the second column marks a row in which the generation request
        // itself fails, so that no poll may follow.
        QTest::newRow("refused") << FakeReply::envelope(3, QJsonValue(), "No credits") << FakeReply() << "No credits";
        QTest::newRow("no data") << FakeReply::json(body("{'code':0}")) << FakeReply() << "Data error";
        QTest::newRow("empty gcid") << FakeReply::envelope(0, QJsonObject{{"gcid", ""}}) << FakeReply() << "Data error";
        QTest::newRow("gcid of a list") << FakeReply::envelope(0, QJsonArray{1}) << FakeReply() << "Data error";
        QTest::newRow("query refused") << started << FakeReply::envelope(4, QJsonValue(), "Gone") << "Gone";
        QTest::newRow("query without data") << started << FakeReply::json(body("{'code':0}")) << "Data error";
        QTest::newRow("query without id") << started << FakeReply::envelope(0, QJsonObject{{"status", 2}})
                                          << "Data error";
        // A finished job must bring a list. A missing one and a text in its place are both data
        // errors, not an empty set of pictures.
        QTest::newRow("finished without a list") << started << FakeReply::envelope(0, query("g7", 2)) << "Data error";
        QTest::newRow("finished with a text") << started << FakeReply::envelope(0, query("g7", 2, "pictures"))
                                              << "Data error";
        QTest::newRow("generation failed") << started << FakeReply::envelope(0, query("g7", 3))
                                           << text("IDS_WORK_COMMENT_GENERATE_SAME_STYLE_FAILED");
        // A body cut off in the middle is no JSON at all and is reported like a network error,
        // whereas readable JSON with missing parts gives "Data error".
        QTest::newRow("broken query") << started << FakeReply::json("{\"code\":0,\"data\":{\"id\":\"g7\",")
                                      << CloudEnvelope::networkErrorText();
    }

    void sameStyleFailures()
    {
        QFETCH(FakeReply, generated);
        QFETCH(FakeReply, queried);
        QFETCH(QString, message);
        fake().setReply(GenerateRoute, generated);
        if (!queried.body.isEmpty())
            fake().setReply(QueryRoute, queried);
        // Registered for the one row that prints it, as Qt Test fails a test whose expected
        // message never comes. The search text has no space after the colon because the reply is
        // compact JSON.
        if (queried.body.contains("\"status\":3"))
            QTest::ignoreMessage(QtDebugMsg, "onReplyQuerySameStylePicturesResult generate failed!");
        QSignalSpy stateSpy(c(), &CEvaluateController::notifyEvaluateStateChanged);
        c()->generateSameStylePictures();
        QTRY_COMPARE_WITH_TIMEOUT(states(stateSpy), (QList<int>{5, 7}), EvaluateWait);
        QCOMPARE(c()->getLastErrorMessage(), message);
        QVERIFY(!c()->isPolling());
        QTest::qWait(100);
        // Polls may be sent exactly when the generation was accepted. The wait before this gives a
        // stray one time to show up.
        QCOMPARE(fake().requestsTo(QueryRoute).isEmpty(), queried.body.isEmpty());
        QCOMPARE(states(stateSpy), (QList<int>{5, 7}));
    }

    void aSameStylePictureIsEvaluatedAtItsOwnSize()
    {
        writeEntries({entry("e1", "p1", 640, 480)});
        reopen("e1");
        // 30 by 20 differs from the 640 by 480 of the current entry, so the uploaded size proves
        // that the downloaded picture was measured.
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::green);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        const QString url = fake().publish(buffer.data(), "image/jpeg").replace("%BASE%", fake().baseUrl());
        fake().setReply(EvaluateRoute, complete("The same style"));
        QSignalSpy stateSpy(c(), &CEvaluateController::notifyEvaluateStateChanged);
        QSignalSpy completed(c(), &CEvaluateController::notifyPicEvaluateCompleted);
        // Holding the answer gives a stable moment in which to see that the old description is
        // still on display.
        fake().holdNext(EvaluateRoute);
        QTest::ignoreMessage(QtDebugMsg, "onReplyPicEvaluate data is complete");
        const QString id = c()->generateEvaluateForSameStylePicture(url);
        QVERIFY(fake().waitForRequests(EvaluateRoute, 1, EvaluateWait));
        // Until the answer comes the previous result stays.
        QCOMPARE(c()->getPicDesc(), QString("A harbour at dusk"));
        fake().release(EvaluateRoute);
        QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, EvaluateWait);
        QCOMPARE(completed.first().first().toString(), id);
        QCOMPARE(states(stateSpy), (QList<int>{1, 3}));
        const QMap<QString, QString> fields = formFields(fake().requestsTo(EvaluateRoute).first());
        QCOMPARE(fields.value("width"), QString("30"));
        QCOMPARE(fields.value("height"), QString("20"));
        QCOMPARE(c()->getPicDesc(), QString("The same style"));
        QCOMPARE(c()->getCurrentPicParams().value("width").toInt(), 30);
        // The downloaded picture gets a file and an id of its own, just as a canvas snapshot does.
        QCOMPARE(c()->getCanvasSnapShotImagePath(), folder() + fields.value("picUuid") + ".jpg");
    }

    void aSameStylePictureThatDoesNotDownloadFails()
    {
        QSignalSpy stateSpy(c(), &CEvaluateController::notifyEvaluateStateChanged);
        QTest::ignoreMessage(QtDebugMsg, "onReplySameStylePictureDownload nCode: -1");
        c()->generateEvaluateForSameStylePicture(served("/missing.png"));
        // A failed download ends in state 4, the failed evaluation, and not in state 2, which
        // belongs to the canvas snapshot. Nothing is uploaded in that case.
        QTRY_COMPARE_WITH_TIMEOUT(states(stateSpy), (QList<int>{1, 4}), EvaluateWait);
        QCOMPARE(c()->getLastErrorMessage(), text("IDS_EVALUATE_DATA_NOT_COMPLETE"));
        QVERIFY(fake().requestsTo(EvaluateRoute).isEmpty());
    }

    void localCopies()
    {
        fake().setReply("/o/a.png", FakeReply::bytes("first picture", "image/png"));
        fake().setReply("/o/b.png", FakeReply::bytes("second picture", "image/png"));
        // Keeps the first download open, so that two requests with different purposes are pending
        // together.
        fake().holdNext("/o/a.png");
        QSignalSpy saved(&m_window, &EvaluateWindowStub::notitfySaveContent);
        c()->downloadFileToLocalStorageDirectory("saveImage", "a", served("/o/a.png"));
        QVERIFY(fake().waitForRequests("/o/a.png", 1, EvaluateWait));
        // A later download finishing first does not finish the earlier request.
        c()->downloadFileToLocalStorageDirectory("insert", "b", served("/o/b.png"));
        QTRY_COMPARE_WITH_TIMEOUT(m_window.calls.size(), 1, EvaluateWait);
        // The purpose given with each request decides what happens on completion: "insert" loads
        // the picture into the document and "saveImage" raises notitfySaveContent. The local name
        // is the id with ".jpg", whatever the url ends in.
        QCOMPARE(m_window.calls.first(), QString("load %1 imageForAIGC []").arg(folder() + "b.jpg"));
        QVERIFY(saved.isEmpty());
        fake().release("/o/a.png");
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, EvaluateWait);
        QCOMPARE(saved.first().first().toString(), folder() + "a.jpg");
        // The late download must not load a picture as well; the one call is still that of the
        // "insert" request.
        QCOMPARE(m_window.calls.size(), 1);

        // A picture already there is used at once.
        fake().clearRequests();
        QSignalSpy shared(&m_window, &EvaluateWindowStub::notifyShareImgSaved);
        c()->downloadFileToLocalStorageDirectory("shareQRCode", "a", served("/o/a.png"));
        // No wait is needed: the file is found on disk and the signal comes during the call.
        // Sharing also opens a dialog, which makes the second window call.
        QCOMPARE(shared.size(), 1);
        QCOMPARE(shared.first().first().toString(), folder() + "a.jpg");
        QVERIFY(m_window.calls.last().startsWith("show VdShareImage.qml picResource=shareQRCode 1 0,0 1"));
        QVERIFY(fake().requests().isEmpty());

        // A server's id names a file inside the folder only.
        c()->downloadFileToLocalStorageDirectory("insert", "../x", served("/o/b.png"));
        // The third call after the load of "b" and the share dialog. Waiting for the count shows
        // that an awkward id is still served and not refused.
        QTRY_COMPARE_WITH_TIMEOUT(m_window.calls.size(), 3, EvaluateWait);
        // The path is the second word of the recorded "load <path> <type> [<name>]".
        const QString inserted = m_window.calls.last().section(' ', 1, 1);
        QCOMPARE(QFileInfo(inserted).absolutePath() + '/', folder());
        QVERIFY(!QFileInfo::exists(folder() + "../x.jpg"));
    }

    void pushPushPop()
    {
        writeEntries({entry("e1", "p1", 640, 480), entry("e2", "p2", 800, 600)});
        reopen("e1");
        c()->pushEvaluateInfoToStack();
        reopen("e2");
        c()->pushEvaluateInfoToStack();
        QCOMPARE(c()->stackSize(), 2);
        // Popping removes the top record, e2, and restores the one below it, e1, with size,
        // picture id, dimensions and score.
        c()->popEvaluateInfoFromStack();
        QCOMPARE(c()->getCurrentEvaluateId(), QString("e1"));
        const QVariantMap params = c()->getCurrentPicParams();
        QCOMPARE(params.value("width").toInt(), 640);
        QCOMPARE(params.value("picUuid").toString(), QString("p1"));
        QCOMPARE(c()->getDimensionEvaluateList().size(), 5);
        QCOMPARE(c()->getOverallScore(), QString("88"));

        // Leaving while a same-style request is on the wire: its answer starts nothing.
        fake().holdNext(GenerateRoute);
        c()->generateSameStylePictures();
        QVERIFY(fake().waitForRequests(GenerateRoute, 1, EvaluateWait));
        // Made after the generation has started, so its state 5 is not recorded and the only
        // signal expected is that of the pop.
        QSignalSpy stateSpy(c(), &CEvaluateController::notifyEvaluateStateChanged);
        c()->popEvaluateInfoFromStack();
        QCOMPARE(stateSpy.size(), 1);
        // Popping the last record empties the display: the state returns to 0 with an empty
        // evaluation id.
        QCOMPARE(stateSpy.first(), (QVariantList{QString(), 0}));
        QCOMPARE(c()->stackSize(), 0);
        QCOMPARE(c()->getCanvasSnapShotImagePath(), QString());
        QVERIFY(!c()->isPolling());
        fake().release(GenerateRoute);
        // Ten times the polling interval, so a poll started by the late answer would be seen.
        QTest::qWait(200);
        QVERIFY(!c()->isPolling());
        QVERIFY(fake().requestsTo(QueryRoute).isEmpty());
        // Popping or clearing an empty stack does nothing and sends no further signal.
        c()->popEvaluateInfoFromStack();
        c()->clearEvaluateInfoStack();
        QCOMPARE(stateSpy.size(), 1);
    }

    void historyFollowsTheSignedInUser()
    {
        writeEntries({entry("e1", "p1", 640, 480)});
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        QSignalSpy listed(c(), &CEvaluateController::notifyReadHistoryListCompleted);
        setting->emitLogin();
        // The login signal alone makes the controller list the history, and it does so before
        // emitLogin() returns.
        QCOMPARE(listed.size(), 1);
        QCOMPARE(c()->getEvaluateHistoryList()->length(), 1);
        QVERIFY(c()->hasEvaluateHistoryData());
        const QVariantMap row = c()->getEvaluateHistoryList()->get(0);
        // The entry stores only the picture id; the path is put together from the folder and that
        // id when the list is read.
        QCOMPARE(row.value("picPath").toString(), folder() + "p1.jpg");
        QCOMPARE(row.value("score").toString(), QString("88"));

        m_cloud->logOn(QStringLiteral("another-user-token"));
        setting->setUserId(42);
        // The path already follows the new user id before any login signal, while the list is
        // renewed only by the signal that comes next.
        QVERIFY(!QFileInfo::exists(c()->historyFilePath()));
        setting->emitLogin();
        // The first user's row must be gone: a user without a history file sees an empty list, not
        // the previous one.
        QCOMPARE(c()->getEvaluateHistoryList()->length(), 0);
        QVERIFY(!c()->hasEvaluateHistoryData());
        QVERIFY(c()->historyFilePath().contains("/production/42/ev_history"));

        writeEntries({entry("e42", "p42", 100, 100), entry("e43", "p43", 100, 100)});
        setting->emitLogin();
        QCOMPARE(c()->getEvaluateHistoryList()->length(), 2);
        QVERIFY(c()->hasEvaluateHistoryData());
        // This has to come before the user is reset. Afterwards folder() names another directory,
        // and init() would never remove the files of user 42.
        QDir(folder()).removeRecursively();
        // The settings are a singleton, so the sign-in is undone here for the tests that follow.
        setting->setUserLogon(false);
        setting->setUserId(0);
    }

    void theStackPageIsLeftWhenAskedTo()
    {
        QVERIFY(!c()->isEvaluateModuleForeground());
        // Whether the module is in the foreground is asked of the window each time and not
        // remembered by the controller.
        m_window.stackPageVisible = true;
        QVERIFY(c()->isEvaluateModuleForeground());
        writeEntries({entry("e1", "p1", 640, 480)});
        reopen("e1");
        c()->pushEvaluateInfoToStack();
        c()->exitEvaluateModule();
        // Comparing the whole list shows that the page is closed exactly once and nothing else is
        // asked of the window.
        QCOMPARE(m_window.calls, QStringList{"close " + CEvaluateController::stackPageName()});
        QCOMPARE(c()->stackSize(), 0);
        QCOMPARE(c()->getPicDesc(), QString());
    }

    void brokenHistoryFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("rows");
        // The row count is the number of entries that may be listed. In the mistyped file that is
        // the single one with the id "good".
        QTest::newRow("cut short") << "history-cut-short.json" << 0;
        QTest::newRow("not an array") << "history-not-array.json" << 0;
        QTest::newRow("entries of the wrong kinds") << "history-mistyped.json" << 1;
    }

    // Unreadable history reads as empty and is replaced by the next entry; entries of the
    // wrong kinds are neither listed nor reopened.
    void brokenHistoryFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, rows);
        QFile source(QFINDTESTDATA("../data/hostile/evaluation/" + file));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        writeHistory(bytes);
        // The pictures exist for these ids, so a missing file cannot be the reason why one of
        // those entries is left out of the list.
        for (const char *pid : {"p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8"}) {
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::gray);
            image.save(folder() + pid + ".jpg", "JPG");
        }
        c()->readEvaluateHistoryList();
        QCOMPARE(c()->getEvaluateHistoryList()->length(), rows);
        QSignalSpy read(c(), &CEvaluateController::notifyReadHistoryDetailCompleted);
        // Walks through the elements that the controller's own reader finds. In the two unreadable
        // files there are none, so the loop does nothing there.
        for (const QVariant &element : CEvaluateController::historyFromBytes(bytes)) {
            const QString eid = element.toMap().value("eid").toString();
            if (eid != "good")
                c()->readEvaluateHistoryDetail(eid);
        }
        for (const QList<QVariant> &answer : read)
            QVERIFY2(!answer.at(1).toBool(), qPrintable(answer.at(0).toString()));
        // A refused entry must leave the record empty and not half filled.
        QCOMPARE(c()->getPicDesc(), QString());
        if (rows == 1)
            reopen("good");

        openDocument();
        fake().setReply(EvaluateRoute, complete());
        QSignalSpy stateSpy(c(), &CEvaluateController::notifyEvaluateStateChanged);
        QTest::ignoreMessage(QtDebugMsg, "onReplyPicEvaluate data is complete");
        QVERIFY(!evaluateCanvas(stateSpy, State::EvaluateStateGenerateEvaluateSuccess).isEmpty());
        // An unreadable file is replaced, leaving the new entry alone. A readable one keeps its
        // elements, even those that are not listed, and grows by one.
        QCOMPARE(historyFile().size(), rows == 0 ? 1 : CEvaluateController::historyFromBytes(bytes).size() + 1);
    }

    void brokenEvaluationReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("uploads");
        // The number is the count of uploads expected. Readable JSON whose data cannot be used is
        // asked for again, giving 3; a reply that is cut short or is no object fails at once,
        // giving 1.
        QTest::newRow("data a text") << body("{'code':0,'data':'fine'}") << 3;
        QTest::newRow("data an object") << body("{'code':0,'data':{'comment':'Balanced'}}") << 3;
        QTest::newRow("items of the wrong kinds")
            << body("{'code':0,'data':[{'ename':5,'comment':[1]},{'ename':'overall','comment':{},'grade':[]}]}")
            << 3;
        QTest::newRow("cut short") << body("{'code':0,'data':[{'ename':'desc") << 1;
        QTest::newRow("an array") << QByteArray("[1,2,3]") << 1;
        // A code sent as text is not taken for error 12. The reply is treated as one with
        // incomplete data, and so it is retried.
        QTest::newRow("code a text") << body("{'code':'12','data':[]}") << 3;
        QFile mistyped(QFINDTESTDATA("../data/hostile/evaluation/reply-mistyped.json"));
        QVERIFY(mistyped.open(QIODevice::ReadOnly));
        QTest::newRow("reply-mistyped.json") << mistyped.readAll() << 3;
    }

    void brokenEvaluationReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, uploads);
        openDocument();
        fake().setReply(EvaluateRoute, FakeReply::json(body));
        QSignalSpy stateSpy(c(), &CEvaluateController::notifyEvaluateStateChanged);
        // The retry messages are registered only for rows that retry, because an expected message
        // that is not printed fails the test.
        if (uploads == 3) {
            QTest::ignoreMessage(QtDebugMsg, "onReplyPicEvaluate retry to get evaluation, current retry count: 1");
            QTest::ignoreMessage(QtDebugMsg, "onReplyPicEvaluate retry to get evaluation, current retry count: 2");
            QTest::ignoreMessage(QtDebugMsg,
                                 "onReplyPicEvaluate retry exceed maximum count, and data is still not complete");
        }
        QVERIFY(!evaluateCanvas(stateSpy, State::EvaluateStateGenerateEvaluateFailed).isEmpty());
        // Leaves time for one upload too many, so that the count below is an exact number and not
        // just a minimum.
        QTest::qWait(100);
        QCOMPARE(states(stateSpy), (QList<int>{1, 4}));
        QCOMPARE(fake().requestsTo(EvaluateRoute).size(), uploads);
        QVERIFY(historyFile().isEmpty());
    }
};

// Creates the application object before the test object, which has to be so because the window
// stub is a QWidget member of it.
QTEST_MAIN(TestEvaluateController)
#include "tst_evaluatecontroller.moc"
