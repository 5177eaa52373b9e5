/*
 * Runs two asynchronous jobs against the back end: scoring a picture and generating pictures in
 * its style. The canvas, or a generated picture once downloaded, is sent for scoring, and
 * onReplyPicEvaluate accepts the answer, asks again or gives up. Generation sends one request,
 * then polls by timer with the id it got back. Old answers can arrive after new work has begun, so
 * replies are checked against the current ids, the pending flag or the running timer.
 * currentPicParams carries the picture's id, path and size between the steps.
 */
#include "CEvaluateController.h"

#include "CNetworkUtility.h"
#include "CObjectListModel.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "NetworkUrlConfig.h"

#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMetaObject>
#include <QUuid>
#include <QWidget>

#include <memory>

namespace {
const QString EvaluatePath = QStringLiteral("/baidu/api/v3/image/getimagecomment");
const QString SameStyleGeneratePath = QStringLiteral("/api/v4/tool/aigc/sd/gc");
const QString SameStyleQueryPath = QStringLiteral("/api/v4/tool/aigc/sd/getbygcid");
const QString HistoryRoles = QStringLiteral("eid,pid,picPath,score");
const QString NotCompleteId = QStringLiteral("IDS_EVALUATE_DATA_NOT_COMPLETE");
const QString DataErrorId = QStringLiteral("IDS_DATA_EXCEPTION");
const QString DataErrorText = QStringLiteral("Data error");
const QString SameStyleFailedId = QStringLiteral("IDS_WORK_COMMENT_GENERATE_SAME_STYLE_FAILED");
const QString ShareAction = QStringLiteral("shareQRCode");
const QString SaveAction = QStringLiteral("saveImage");
const QString InsertAction = QStringLiteral("insert");
const QString InsertedObjectType = QStringLiteral("imageForAIGC");
constexpr int StatusFinished = 2;
constexpr int StatusFailed = 3;
constexpr int StatusRunning = 0;

QWidget *mainWindow()
{
    return CVDAppInstance::GetInstance()->getMainWindow();
}

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// onReplyPicEvaluate reads file, picUuid, width and height from its reply under these same keys,
// to record the picture or send it again, so the names must stay in step.
QVariantMap evaluationRequest(const QString &eid, const QString &file, const QString &picUuid, int width, int height)
{
    return {{key("eid"), eid}, {key("file"), file}, {key("picUuid"), picUuid}, {key("width"), width},
            {key("height"), height}};
}
} // namespace

CEvaluateController::CEvaluateController(QObject *parent)
    : QObject(parent)
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const QString base = setting->getBackEndUrl();
    NetworkUrlConfig urls;
    urls.picEvaluateUrl = base + EvaluatePath;
    urls.sameStyleGenerateUrl = base + SameStyleGeneratePath;
    urls.sameStyleQueryUrl = base + SameStyleQueryPath;
    networkUtility = std::make_unique<CNetworkUtility>(urls);
    using N = CNetworkUtility;
    using C = CEvaluateController;
    connect(networkUtility.get(), &N::replyPicEvaluate, this, &C::onReplyPicEvaluate);
    connect(networkUtility.get(), &N::replyGenerateSameStylePictures, this, &C::onReplyGenerateSameStylePictures);
    connect(networkUtility.get(), &N::replyQuerySameStylePicturesResult, this,
            &C::onReplyQuerySameStylePicturesResult);
    connect(networkUtility.get(), &N::replySameStylePictureDownload, this, &C::onReplySameStylePictureDownload);

    sameStyleQueryTimer.setInterval(SameStylePollMs);
    // Repeating, so the single start in onReplyGenerateSameStylePictures keeps the queries going
    // until polling is stopped.
    sameStyleQueryTimer.setSingleShot(false);
    connect(&sameStyleQueryTimer, &QTimer::timeout, this, &C::onQuerySameStyleResultTimerTimeout);

    evaluateHistoryModel = new CObjectListModel(this);
    evaluateHistoryModel->initRoles(HistoryRoles);
    connect(setting, &CVDAppSetting::afterUserLogin, this, &C::onUserLogin);
}

CEvaluateController::~CEvaluateController()
{
    // Members are destroyed after this body, so a signal sent while networkUtility is torn down
    // would otherwise reach a half-destroyed controller.
    disconnect(networkUtility.get(), nullptr, this, nullptr);
}

// Both closing the page and asking whether it is visible identify it by this string, so it has to
// match the name under which the window knows the dialog.
QString CEvaluateController::stackPageName()
{
    return QStringLiteral("./pad/evaluate/VdEvaluateStackViewPage.qml");
}

void CEvaluateController::setEvaluateState(int state)
{
    // Repeating a state is silent. An evaluation begun while another is still generating is
    // therefore announced only by the id its starter returns.
    if (state == evaluateState)
        return;
    // Stored before the signal, so a listener that reads the state sees the new one. Callers
    // likewise set lastErrorMessage before they report a failure.
    evaluateState = state;
    emit notifyEvaluateStateChanged(currentEvaluateId, state);
}

QString CEvaluateController::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void CEvaluateController::sendEvaluation(const QVariantMap &request)
{
    networkUtility->doPicEvaluate(CVDAppSetting::GetInstance()->getUserToken(), request);
}

// ---- Evaluating the canvas ---------------------------------------------------------------

bool CEvaluateController::generateCanvasSnapShotForEvaluate()
{
    IFramework *framework = GetFramework();
    IDocument *document = framework ? framework->getCurrentDocument() : nullptr;
    IVdPage *page = document ? document->getPage(document->getCurrentPageIndex()) : nullptr;
    if (!page)
        return false;
    // The page size is rounded to whole pixels once, and the same values serve the rendering and
    // the request.
    const QSize size = page->getPageSize().toSize();
    const QImage snapshot = page->renderPageImage(size, true);
    const QString folder = getEvaluateFolder();
    if (folder.isEmpty() || snapshot.isNull())
        return false;
    const QString id = newId();
    // The folder is used as a plain prefix, so it has to end with a separator.
    const QString path = folder + id + QStringLiteral(".jpg");
    // Quality -1 asks Qt for its default JPEG compression.
    if (!snapshot.save(path, "JPG", -1))
        return false;
    // Filled in only after the file is written, so a failed snapshot leaves no picture that seems
    // usable.
    currentPicParams.insert(key("picUuid"), id);
    currentPicParams.insert(key("filePath"), path);
    currentPicParams.insert(key("width"), size.width());
    currentPicParams.insert(key("height"), size.height());
    return true;
}

QString CEvaluateController::generateEvaluateForCanvasSnapShot()
{
    // The new id comes first: from here on, replies that name the previous evaluation no longer
    // count as current.
    currentEvaluateId = newId();
    currentPicParams.clear();
    clearEvaluateResult();
    clearSameStylePictures();
    evaluateRetryCount = 0;
    // Announced before the snapshot is tried, so a failed snapshot shows up as two changes,
    // generating and then failed.
    setEvaluateState(EvaluateStateEvaluateGenerating);
    if (!generateCanvasSnapShotForEvaluate()) {
        qDebug() << "generateEvaluateForCanvasSnapShot canvas snapshot failed!";
        lastErrorMessage = translated(NotCompleteId);
        setEvaluateState(EvaluateStateCanvasSnapShotFailed);
        return currentEvaluateId;
    }
    sendEvaluation(evaluationRequest(currentEvaluateId, getCanvasSnapShotImagePath(),
                                     currentPicParams.value(key("picUuid")).toString(),
                                     currentPicParams.value(key("width")).toInt(),
                                     currentPicParams.value(key("height")).toInt()));
    return currentEvaluateId;
}

// A reply without an eid counts as current, so a failure that cannot name its evaluation still
// ends the wait. A late failure is dropped, since the user is already looking at something else.
void CEvaluateController::onReplyPicEvaluate(int nCode, const QVariantMap &mapResult)
{
    const QString eid = mapResult.value(key("eid")).toString();
    // A reply of an evaluation the user has moved on from is kept in the history only.
    const bool current = eid.isEmpty() || eid == currentEvaluateId;
    if (nCode != 0) {
        if (!current)
            return;
        lastErrorMessage = mapResult.value(key("message")).toString();
        setEvaluateState(EvaluateStateGenerateEvaluateFailed);
        return;
    }
    const QVariantList data = mapResult.value(key("data")).toList();
    const QString picUuid = mapResult.value(key("picUuid")).toString();
    const int width = mapResult.value(key("width")).toInt();
    const int height = mapResult.value(key("height")).toInt();
    if (!current) {
        // Parsed into a local result, so the evaluation on display is not overwritten. An
        // incomplete late reply is dropped without a retry.
        ParsedResult late;
        if (!data.isEmpty() && parseResult(data, late))
            addEvaluateHistory(eid, picUuid, data, late.score, width, height);
        return;
    }
    if (!data.isEmpty() && parseEvaluateResult(data)) {
        qDebug() << "onReplyPicEvaluate data is complete";
        // The picture becomes the current one only now. For a downloaded same-style picture this
        // is the first time its id and size are taken over, and a later generation is sized from
        // them.
        currentPicParams.insert(key("picUuid"), picUuid);
        currentPicParams.insert(key("filePath"), mapResult.value(key("file")).toString());
        currentPicParams.insert(key("width"), width);
        currentPicParams.insert(key("height"), height);
        addEvaluateHistory(eid, picUuid, data, overallScore, width, height);
        setEvaluateState(EvaluateStateGenerateEvaluateSuccess);
        emit notifyPicEvaluateCompleted(eid);
        return;
    }
    // Holds the count before this retry. With a limit of 2, the first two incomplete replies see 0
    // and 1 and are sent again; the third sees 2 and fails, which makes three requests in all.
    const int made = evaluateRetryCount++;
    if (made < MaxEvaluateRetries) {
        qDebug().noquote() << QStringLiteral("onReplyPicEvaluate retry to get evaluation, current retry count: %1")
                                  .arg(evaluateRetryCount);
        // Built from the reply and with the same eid, so the next answer is still recognised as
        // current.
        sendEvaluation(evaluationRequest(eid, mapResult.value(key("file")).toString(), picUuid, width, height));
        return;
    }
    qDebug() << "onReplyPicEvaluate retry exceed maximum count, and data is still not complete";
    lastErrorMessage = translated(NotCompleteId);
    setEvaluateState(EvaluateStateGenerateEvaluateFailed);
}

// ---- Same-style pictures -------------------------------------------------------------------

bool CEvaluateController::generateSameStylePictures()
{
    clearSameStylePictures();
    setEvaluateState(EvaluateStateSameStylePicGenerating);
    // Widened to 64 bits so that the products below cannot overflow an int.
    qint64 width = currentPicParams.value(key("width")).toInt();
    qint64 height = currentPicParams.value(key("height")).toInt();
    // Shrinks to the longer side and keeps the proportions; smaller pictures are not enlarged.
    // With a limit of 1000, 2000 by 1500 becomes 1000 by 750. The shorter side must be worked out
    // first, while the longer one still has its old value, and any fraction is cut off.
    if (width > SameStyleMaxSide || height > SameStyleMaxSide) {
        if (width >= height) {
            height = height * SameStyleMaxSide / width;
            width = SameStyleMaxSide;
        } else {
            width = width * SameStyleMaxSide / height;
            height = SameStyleMaxSide;
        }
    }
    // Set before the request, so that an answer arriving during the call is not taken for an
    // abandoned one.
    sameStyleRequestPending = true;
    networkUtility->doGenerateSameStylePictures(CVDAppSetting::GetInstance()->getUserToken(), picDesc, int(width),
                                                int(height), SameStyleCount);
    return true;
}

void CEvaluateController::onReplyGenerateSameStylePictures(int nCode, const QVariantMap &mapResult)
{
    // The answer of a request given up since (a reset, a new evaluation or request) starts nothing.
    if (!sameStyleRequestPending)
        return;
    sameStyleRequestPending = false;
    if (nCode != 0) {
        lastErrorMessage = mapResult.value(key("message")).toString();
        setEvaluateState(EvaluateStateSameStylePicGenerateFailed);
        return;
    }
    // A missing data object or gcid ends up as an empty string, so one check covers both.
    const QString gcid = mapResult.value(key("data")).toMap().value(key("gcid")).toString();
    if (gcid.isEmpty()) {
        lastErrorMessage = translated(DataErrorId, DataErrorText);
        setEvaluateState(EvaluateStateSameStylePicGenerateFailed);
        return;
    }
    currentSameStylePicsGcid = gcid;
    // The first query goes out after one full interval, not at once.
    sameStyleQueryTimer.start();
}

void CEvaluateController::onQuerySameStyleResultTimerTimeout()
{
    // The token is asked for at each tick instead of being kept from the first request.
    networkUtility->doQuerySameStylePicturesResult(CVDAppSetting::GetInstance()->getUserToken(),
                                                   currentSameStylePicsGcid);
}

void CEvaluateController::onReplyQuerySameStylePicturesResult(int nCode, const QVariantMap &mapResult)
{
    // Ticks do not wait for answers: those that arrive after polling ended are late copies.
    if (!sameStyleQueryTimer.isActive())
        return;
    // One failed query ends the whole job; polling does not go on in the hope of a better answer.
    if (nCode != 0) {
        sameStyleQueryTimer.stop();
        lastErrorMessage = mapResult.value(key("message")).toString();
        setEvaluateState(EvaluateStateSameStylePicGenerateFailed);
        return;
    }
    const QVariantMap data = mapResult.value(key("data")).toMap();
    // Checked before the values are used: a missing status would read as 0, the same as
    // StatusRunning, and polling would go on without end.
    if (!data.contains(key("status")) || !data.contains(key("id"))) {
        sameStyleQueryTimer.stop();
        lastErrorMessage = translated(DataErrorId, DataErrorText);
        setEvaluateState(EvaluateStateSameStylePicGenerateFailed);
        return;
    }
    // An answer about an earlier job is ignored, and the timer keeps running for the current one.
    if (data.value(key("id")).toString() != currentSameStylePicsGcid)
        return;
    const int status = data.value(key("status")).toInt();
    if (status == StatusFinished) {
        // Stopped before anything is announced; the timer check at the top then drops answers to
        // queries still under way.
        sameStyleQueryTimer.stop();
        const QVariant list = data.value(key("spacealbumphotolist"));
        // Text is turned away explicitly, so only a real list is parsed. An empty list still
        // counts as success, while a missing one ends as a data error.
        if (list.canConvert<QVariantList>() && list.type() != QVariant::String) {
            qDebug() << "onReplyQuerySameStylePicturesResult generate success!";
            parseSameStylePictures(list.toList());
            updateStackTopSameStyle();
            // Filed under the picture the style was taken from, which currentPicParams still
            // names. This and the stack are updated before the signals, so listeners find the
            // pictures in place.
            addSameStyleToHistory(currentPicParams.value(key("picUuid")).toString(), sameStylePics);
            lastErrorMessage.clear();
            setEvaluateState(EvaluateStateSameStylePicGenerateSuccess);
            emit notifyGenerateSameStylePicturesCompleted(currentEvaluateId);
            return;
        }
        lastErrorMessage = translated(DataErrorId, DataErrorText);
        setEvaluateState(EvaluateStateSameStylePicGenerateFailed);
    } else if (status == StatusFailed) {
        qDebug() << "onReplyQuerySameStylePicturesResult generate failed!";
        sameStyleQueryTimer.stop();
        lastErrorMessage = translated(SameStyleFailedId);
        setEvaluateState(EvaluateStateSameStylePicGenerateFailed);
    } else if (status == StatusRunning) {
        // The timer is left running, both here and for a status that none of the branches knows.
        qDebug() << "onReplyQuerySameStylePicturesResult generating status...";
    }
}

// Only starts the download; onReplySameStylePictureDownload sends the evaluation once the file is
// there. currentPicParams is left alone until a complete result arrives, so a failure keeps the
// previous picture's values.
QString CEvaluateController::generateEvaluateForSameStylePicture(const QString &picUrl)
{
    currentEvaluateId = newId();
    evaluateRetryCount = 0;
    setEvaluateState(EvaluateStateEvaluateGenerating);
    const QString folder = getEvaluateFolder();
    if (folder.isEmpty()) {
        qDebug() << "generateEvaluateForSameStylePicture get save directory failed!";
        lastErrorMessage = translated(NotCompleteId);
        setEvaluateState(EvaluateStateGenerateEvaluateFailed);
        return currentEvaluateId;
    }
    // A second id, because the evaluation and the picture are tracked apart: this one names the
    // file and later the history entry.
    const QString picUuid = newId();
    networkUtility->doSameStylePictureDownload(currentEvaluateId, picUuid, picUrl,
                                               folder + picUuid + QStringLiteral(".jpg"));
    return currentEvaluateId;
}

void CEvaluateController::onReplySameStylePictureDownload(int nCode, const QString &eid, const QString &picUuid,
                                                          const QString &, const QString &savePath)
{
    // The picture is judged at its own size, which only the file knows.
    const QSize size = nCode == 0 ? QImageReader(savePath).size() : QSize();
    // An invalid size means the saved file cannot be read as a picture, which fails here although
    // the download itself succeeded.
    if (nCode != 0 || !size.isValid()) {
        qDebug().noquote() << QStringLiteral("onReplySameStylePictureDownload nCode: %1").arg(nCode);
        lastErrorMessage = translated(NotCompleteId);
        setEvaluateState(EvaluateStateGenerateEvaluateFailed);
        return;
    }
    // The eid is passed on as it came. If another evaluation has begun since, the reply to this
    // one can reach only the history.
    sendEvaluation(evaluationRequest(eid, savePath, picUuid, size.width(), size.height()));
}

// ---- Local copies of pictures ---------------------------------------------------------------

void CEvaluateController::downloadFileToLocalStorageDirectory(const QString &actionType, const QString &identifier,
                                                              const QString &fileUrl)
{
    CVDAppInstance *instance = CVDAppInstance::GetInstance();
    if (!instance->getMainWindow() || !instance->getPlatformAPI())
        return;
    const QString folder = getEvaluateFolder();
    if (folder.isEmpty())
        return;
    const QString path = pictureFile(folder, identifier);
    // A file already stored for the identifier is used again without a download, so an identifier
    // must keep standing for the same picture.
    if (QFileInfo::exists(path)) {
        finishLocalCopy(actionType, path);
        return;
    }
    // Connected before the request: a refused address answers at once. Only this
    // request's own answer finishes it, whichever download ends first.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(networkUtility.get(), &CNetworkUtility::downloadFinish, this,
                          [this, connection, actionType, path](const QString &tag, bool success, const QString &,
                                                               const QString &downloadPath) {
                              if (tag != actionType || downloadPath != path)
                                  return;
                              // The handle is shared because it gets its value only after the
                              // lambda has been created. A failed download disconnects as well, so
                              // this handler cannot answer for a later attempt at the same file.
                              disconnect(*connection);
                              if (success)
                                  finishLocalCopy(actionType, path);
                          });
    networkUtility->doDownload(actionType, fileUrl, path);
}

void CEvaluateController::finishLocalCopy(const QString &actionType, const QString &path)
{
    // Looked up again because a download may have taken a while and the window can be gone by now.
    QWidget *window = mainWindow();
    if (!window)
        return;
    if (actionType == ShareAction) {
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        bool shown = false;
        // Window methods are found by name and argument types at run time, so a mismatch fails
        // without a compile error. The direct calls run in order: the share dialog is asked for
        // before the picture's path is announced.
        QMetaObject::invokeMethod(window, "doShowDialog", Qt::DirectConnection, Q_RETURN_ARG(bool, shown),
                                  Q_ARG(QString, QStringLiteral("VdShareImage.qml")),
                                  Q_ARG(QString, QStringLiteral("picResource=shareQRCode")), Q_ARG(bool, true),
                                  Q_ARG(int, 0), Q_ARG(int, 0), Q_ARG(int, setting->getScreenWidth()),
                                  Q_ARG(int, setting->getScreenHeight()), Q_ARG(bool, true));
        QMetaObject::invokeMethod(window, "notifyShareImgSaved", Qt::DirectConnection, Q_ARG(QString, path));
    } else if (actionType == SaveAction) {
        // The spelling has to match the window's own method exactly, since the call is resolved
        // from this string.
        QMetaObject::invokeMethod(window, "notitfySaveContent", Qt::DirectConnection, Q_ARG(QString, path));
    } else if (actionType == InsertAction) {
        bool loaded = false;
        QMetaObject::invokeMethod(window, "doLoadImage", Qt::DirectConnection, Q_RETURN_ARG(bool, loaded),
                                  Q_ARG(QString, path), Q_ARG(QString, InsertedObjectType), Q_ARG(QString, QString()));
    }
}

// ---- Page control and sign-in ---------------------------------------------------------------

void CEvaluateController::exitEvaluateModule()
{
    clearEvaluateInfoStack();
    if (QWidget *window = mainWindow())
        QMetaObject::invokeMethod(window, "closeDialog", Qt::DirectConnection, Q_ARG(QString, stackPageName()),
                                  Q_ARG(QVariantMap, QVariantMap()));
}

bool CEvaluateController::isEvaluateModuleForeground() const
{
    QWidget *window = mainWindow();
    // Stays false when there is no window or the call cannot be made, so both read as not in the
    // foreground.
    bool visible = false;
    if (window)
        QMetaObject::invokeMethod(window, "isCurDialogVisible", Qt::DirectConnection, Q_RETURN_ARG(bool, visible),
                                  Q_ARG(QString, stackPageName()));
    return visible;
}

void CEvaluateController::onUserLogin()
{
    // Cleared before the read, so a list loaded before this sign-in no longer counts as loaded.
    historyListLoaded = false;
    readEvaluateHistoryList();
}
