/*
 * Runs the user-facing half of the controller: it owns one cloud client, hands requests to it and
 * turns its replies into signals of its own. Requests go straight through with the caller's token,
 * and replies return by one of two paths: a table joins signals that carry equal values, and slots
 * handle those that need reshaping or change state. A login or user-info reply also moves the
 * controller to another user, which changes the name and both folders together and registers with
 * the relay if that connection is up. The client must exist before the connections are made, and
 * it must be disconnected before the controller's members go away.
 */
#include "CMainController.h"

#include "CNetworkUtility.h"
#include "FileUtil.h"
#include "Log.h"
#include "PlatformPaths.h"

#include <QDir>
#include <QMetaMethod>
#include <QTcpSocket>
#include <QVector>

#include <tuple>
#include <type_traits>

namespace {


// Copies field by field because the two structs name many of the same addresses differently, for
// example styleTransferUrl becomes faceStylizeUrl and shareUrl becomes userShareLinkUrl. A new
// address needs a line here, or the client never receives it from the configuration.
NetworkUrlConfig urlsOf(const CMainControllerConfig &c)
{
    NetworkUrlConfig urls;
    urls.loginUrl = c.loginUrl;
    urls.userInfoUrl = c.userInfoUrl;
    urls.uploadUrl = c.uploadUrl;
    urls.faceSegmentUrl = c.faceSegmentUrl;
    urls.faceStylizeUrl = c.styleTransferUrl;
    urls.imageMattingUrl = c.mattingUrl;
    urls.segmentSkyUrl = c.skySegmentUrl;
    urls.superResolutionUrl = c.superResolutionUrl;
    urls.queryParamByNameUrl = c.queryParamUrl;
    urls.messageListUrl = c.messageListUrl;
    urls.viewMessageUrl = c.viewMessageUrl;
    urls.retouchSkinUrl = c.retouchSkinUrl;
    urls.liquifyFaceUrl = c.liquifyFaceUrl;
    urls.faceBeautyUrl = c.faceBeautyUrl;
    urls.faceTidyupUrl = c.faceTidyupUrl;
    urls.faceMakeupUrl = c.faceMakeupUrl;
    urls.aigcStyleListUrl = c.styleListUrl;
    urls.aigcRandomUrl = c.randomTemplateUrl;
    urls.aigcTextToImageUrl = c.textToImageUrl;
    urls.aigcImageToImageUrl = c.imageToImageUrl;
    urls.aigcTurboUrl = c.turboUrl;
    urls.aigcTurboFluxUrl = c.turboFluxUrl;
    urls.aigcExtrasBaseUrl = c.extrasUrl;
    urls.aigcExtrasFaceUrl = c.extrasFaceUrl;
    urls.aigcImageToImagePcUrl = c.pcImageToImageUrl;
    urls.userShareLinkUrl = c.shareUrl;
    urls.magicPenUrl = c.magicPenUrl;
    urls.promptTranslationUrl = c.promptTranslationUrl;
    urls.checkFileUrl = c.checkFileUrl;
    return urls;
}

// Member pointers of different signals have different types and could not share one list. As
// QMetaMethod values they can, so connectRelay needs just one loop.
struct RelayRow {
    QMetaMethod clientSignal;
    QMetaMethod controllerSignal;
};

// The general template has no body on purpose: only the specialization below, for non-const member
// functions returning void, gives a type. Anything else passed to relay stops the build.
template <typename Signal>
struct SignalArguments;
template <typename Class, typename... Arguments>
struct SignalArguments<void (Class::*)(Arguments...)> {
    using type = std::tuple<Arguments...>;
};

template <typename From, typename To>
RelayRow relay(From clientSignal, To controllerSignal)
{
    // Once both signals are QMetaMethod values the compiler can no longer compare their
    // parameters, so it is done here while the types are still known. The tuples must match
    // exactly: a (int, QJsonObject) reply paired with a (int, QVariantMap) signal does not
    // compile.
    static_assert(std::is_same<typename SignalArguments<From>::type, typename SignalArguments<To>::type>::value,
                  "a relayed reply keeps its values");
    return {QMetaMethod::fromSignal(clientSignal), QMetaMethod::fromSignal(controllerSignal)};
}

// The client's replies that come out of the controller with the same values.
QVector<RelayRow> relayTable()
{
    using C = CNetworkUtility;
    using M = CMainController;
    // One row is enough to pass on a further reply with unchanged values. The row order has no
    // meaning. The first row changes the name on the way: getUserMessageList of the client leaves
    // as userMessage.
    return {
        relay(&C::getUserMessageList, &M::userMessage),
        relay(&C::replyViewUserMessage, &M::replyViewUserMessage),
        relay(&C::queryParamByName, &M::queryParamByName),
        relay(&C::replyRetouchSkin, &M::replyRetouchSkin),
        relay(&C::replyAIGCStyleList, &M::replyAIGCStyleList),
        relay(&C::replyAIGCRandom, &M::replyAIGCRandom),
        relay(&C::replyAIGCTxtGenerateImg, &M::replyAIGCTxtGenerateImg),
        relay(&C::replyAIGCImgGenerateImg, &M::replyAIGCImgGenerateImg),
        relay(&C::replyAIGCImgGenerateImgByTurbo, &M::replyAIGCImgGenerateImgByTurbo),
        relay(&C::replyAIGCImgGenerateImgByTurboFlux, &M::replyAIGCImgGenerateImgByTurboFlux),
        relay(&C::replyAIGCImgGenerateImgByExtras, &M::replyAIGCImgGenerateImgByExtras),
        relay(&C::replyAIGCImgGenerateImgByPC, &M::replyAIGCImgGenerateImgByPC),
        relay(&C::replyGetUserShareUrl, &M::replyGetUserShareUrl),
        relay(&C::replyAIMagicPenFilling, &M::replyAIMagicPenFilling),
        relay(&C::replyLocalModelPrompt, &M::replyLocalModelPrompt),
        relay(&C::replyLocalModelCheckfile, &M::replyLocalModelCheckfile),
    };
}

} // namespace

// The client is built in the body, not in the initializer list, because m_client is declared
// before m_config and would be initialized while m_config does not exist yet. The order in the
// body matters too: connectRelay uses the client, and the user folder is ready before
// setUpTransfer runs.
CMainController::CMainController(const CMainControllerConfig &config, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_userName(CMainController::AnonymousUser)
{
    // mkpath also creates missing parent folders and accepts a folder that is already there. The
    // user folders lie inside this one.
    QDir().mkpath(m_config.dataFolder);
    m_client = std::make_unique<CNetworkUtility>(urlsOf(m_config));
    connectRelay();
    m_lastRegistered = false;
    m_loggedIn = false;
    // The receive folder stays empty until a registration or a user change.
    m_userFolder = folderOf(m_userName);
    // What others send this user is theirs alone to read.
    PlatformPaths::makePrivateDir(m_userFolder);
    setUpTransfer();
}

CMainController::~CMainController()
{
    // Disconnecting comes before the reset, so a signal the client sends while it is being
    // destroyed no longer finds a slot here.
    m_client->disconnect(this);
    m_client.reset();
    // Sockets closing during our teardown must not reach the slots of a half-gone object.
    const QList<QTcpSocket *> sockets = findChildren<QTcpSocket *>();
    // Child sockets are deleted by the QObject base destructor, which runs after the members of
    // this class are destroyed. A disconnected signal arriving then would make a slot use dead
    // members. findChildren searches recursively, so sockets owned by a child object are covered
    // as well.
    for (QTcpSocket *socket : sockets)
        socket->disconnect(this);
    m_registerTimer.disconnect(this);
}

// Must run once per client: connections are not made unique, so a second call would deliver each
// reply twice.
void CMainController::connectRelay()
{
    CNetworkUtility *client = m_client.get();
    for (const RelayRow &row : relayTable())
        connect(client, row.clientSignal, this, row.controllerSignal);

    using C = CNetworkUtility;
    // These replies go through slots because they change the login state, drop values or add a job
    // type. None of them may also get a row in the relay table, or listeners would hear of the
    // same reply by two routes.
    connect(client, &C::logined, this, &CMainController::onLogined);
    connect(client, &C::getUserInfo, this, &CMainController::onGetUserInfo);
    connect(client, &C::uploadProgress, this, &CMainController::onUploadProgress);
    connect(client, &C::uploadFinish, this, &CMainController::onUploadFinish);
    connect(client, &C::downloadProgress, this, &CMainController::onDownloadProgress);
    connect(client, &C::downloadFinish, this, &CMainController::onDownloadFinish);
    connect(client, &C::faceSeparate, this, &CMainController::onFaceSeparate);
    connect(client, &C::stylizeImage, this, &CMainController::onStylizeImage);
    connect(client, &C::onlineCutout, this, &CMainController::onOnlineCutout);
    connect(client, &C::onlineSuperPoints, this, &CMainController::onOnlineSuperPoints);
    connect(client, &C::onSplitTheSky, this, &CMainController::onOnSplitTheSky);
}

// Adds no separator in front of the name, so dataFolder has to end with a slash: "/data/" and a
// name that safeIdName keeps as "anna" give "/data/anna/". The closing slash lets callers append a
// subfolder or file name directly.
QString CMainController::folderOf(const QString &name) const
{
    // The name may come from a reply: only a safe id becomes a folder name.
    return m_config.dataFolder + safeIdName(name) + QLatin1Char('/');
}

// Changes name and folders in one place so they cannot name different users. The name is kept as
// given, and only the folder uses its safe form. The receive folder is just a path at this point;
// it is not created here.
void CMainController::switchUser(const QString &name)
{
    m_userName = name;
    m_userFolder = folderOf(name);
    PlatformPaths::makePrivateDir(m_userFolder);
    m_receiveFolder = m_userFolder + CMainController::ReceiveSubfolder;
}

// ---- Identity -----------------------------------------------------------------------------

void CMainController::loginUser(const QString &account, const QString &password)
{
    // The login reply carries a nickname but not the account, so the account is remembered here
    // for onLogined to switch to.
    m_loginAccount = account;
    m_client->doLogin(account, password);
}

void CMainController::getUserInfo(const QString &token)
{
    m_client->doGetUserInfo(token);
}

// Updates the state first and emits afterwards, so a listener that asks for userName() or
// isLoggedIn() inside its slot gets the new answer. A failed login clears only the logged-in flag:
// the name, the folders and m_token keep their former values.
void CMainController::onLogined(bool bSuccess, int nCode, const QString &strNickName, const QString &strToken,
                                const QString &strMsg)
{
    // Only the length of the token is written, which keeps the token itself out of the log.
    writeLog(QStringLiteral("onLogined bSuccess=%1 nCode=%2 token present, length %3")
                 .arg(bSuccess)
                 .arg(nCode)
                 .arg(strToken.size()));
    if (bSuccess) {
        m_token = strToken;
        switchUser(m_loginAccount);
    }
    m_loggedIn = bSuccess;
    // The nickname is only for display. Without one the user name stands in, which after a success
    // is the account just logged in.
    const QString loginName = strNickName.isEmpty() ? m_userName : strNickName;
    // A failed login has no token of its own; the previous user's is not its answer.
    emit userLogin(bSuccess, nCode, strMsg, loginName, bSuccess ? m_token : QString());
    // A login after the relay connection came up registers at once.
    if (bSuccess && m_relayConnected)
        registerUser(true);
}

// Code 0 means success. The token used for the request is not stored here, so m_token stays as it
// was.
void CMainController::onGetUserInfo(int nCode, const QJsonObject &infoObj)
{
    const bool success = nCode == 0;
    // A reply without an account names nobody: the user folder would be the data folder.
    const QString account = infoObj.value(QLatin1String("account")).toString();
    // toString() gives an empty string for a missing field and also for one that is not text, such
    // as the number 123. In both cases the current user and folders stay, yet the reply still
    // counts as logged in.
    if (success && !account.isEmpty())
        switchUser(account);
    m_loggedIn = success;
    emit userInfo(success, nCode, QString(), m_userName);
    // Sent after switchUser, so the name and receive folder belong to the user just set. The last
    // argument is a folder, although the signal calls it a file path.
    if (success)
        emit updateUserInfo(m_userName, true, m_receiveFolder);
    if (success && m_relayConnected)
        registerUser(true);
}

// ---- Forwarding -----------------------------------------------------------------------------

void CMainController::doAIGCExtrasImg(const QString &token, const QVariantMap &params)
{
    // Here and in the forwards below, the token is the one the caller passes; m_token is not
    // filled in for an empty one.
    m_client->doAIGCExtrasImg(token, params);
}

void CMainController::doAIGCExtrasImgPro(const QString &token, const QVariantMap &params)
{
    m_client->doAIGCExtrasImgPro(token, params);
}

void CMainController::doAIGCImgGenerateImg(const QString &token, const QVariantMap &params)
{
    m_client->doAIGCImgGenerateImg(token, params);
}

void CMainController::doAIGCImgGenerateImgByPC(const QString &token, const QVariantMap &params)
{
    m_client->doAIGCImgGenerateImgByPC(token, params);
}

void CMainController::doAIGCImgGenerateImgByTurbo(const QString &token, const QVariantMap &params)
{
    m_client->doAIGCImgGenerateImgByTurbo(token, params);
}

void CMainController::doAIGCImgGenerateImgByTurboFlux(const QString &token, const QVariantMap &params)
{
    m_client->doAIGCImgGenerateImgByTurboFlux(token, params);
}

void CMainController::doAIGCTxtGenerateImg(const QString &token, const QVariantMap &params)
{
    m_client->doAIGCTxtGenerateImg(token, params);
}

void CMainController::doAIMagicPenEffect(const QString &token, const QVariantMap &params)
{
    m_client->doAIMagicPenEffect(token, params);
}

// The relay table has no reply named after this call, nor after the makeup, tidy-up and liquify
// calls. networkUtility() gives access to the client for signals that are not relayed.
void CMainController::doFaceBeauty(const QString &token, const QString &imgFile, int sharp, int smooth, int white)
{
    m_client->doFaceBeauty(token, imgFile, sharp, smooth, white);
}

void CMainController::doFaceMakeup(const QString &token, const QString &imgFile, int resourceType, int strength,
                                   int makeupType)
{
    m_client->doFaceMakeup(token, imgFile, resourceType, strength, makeupType);
}

void CMainController::doFaceTidyup(const QString &token, const QString &imgFile, const QVariantList &param)
{
    m_client->doFaceTidyup(token, imgFile, param);
}

void CMainController::doLiquifyFace(const QString &token, const QString &imgFile, int slimDegree)
{
    m_client->doLiquifyFace(token, imgFile, slimDegree);
}

void CMainController::doRetouchSkin(const QString &token, const QString &imgFile, int retouchDegree,
                                    int whiteningDegree)
{
    m_client->doRetouchSkin(token, imgFile, retouchDegree, whiteningDegree);
}

void CMainController::doGetAIGCRandom(const QString &token)
{
    m_client->doGetAIGCRandom(token);
}

void CMainController::doGetAIGCStyleList(const QString &token, const QString &modelGroup)
{
    m_client->doGetAIGCStyleList(token, modelGroup);
}

void CMainController::doGetUserShareUrl(const QString &token, const QVariantMap &params)
{
    m_client->doGetUserShareUrl(token, params);
}

void CMainController::doLocalModelCheckfile(const QString &token, const QString &filePath)
{
    m_client->doLocalModelCheckfile(token, filePath);
}

void CMainController::doLocalModelPrompt(const QString &token, const QString &prompt)
{
    m_client->doLocalModelPrompt(token, prompt);
}

// Takes no token, so it needs no login on this side.
void CMainController::doQueryParamByName(const QString &funcname, const QString &systype)
{
    m_client->doQueryParamByName(funcname, systype);
}

void CMainController::getUserMessageList(const QString &token, int id)
{
    m_client->doGetUserMessageList(token, id);
}

void CMainController::viewUserMessage(const QString &token, int id)
{
    m_client->doViewUserMessage(token, id);
}

// Being found by name at run time, it can be renamed or given other parameter types without a
// build error, and the caller would then simply not find it.
void CMainController::uploadPublishedPict(const QString &fileSuffix, const QString &filePath)
{
    m_client->uploadPublishedPict(fileSuffix, filePath);
}

// ---- Relayed replies with values of their own ------------------------------------------------

void CMainController::onUploadProgress(const QString &strTag, const QString &, const QString &, qint64 bytesSent,
                                       qint64 bytesTotal)
{
    // The file name and path are dropped, so listeners match progress to a transfer by the tag
    // alone. Five values becoming three is also why this reply cannot be a row of the relay table.
    emit uploadProgress(strTag, bytesSent, bytesTotal);
}

void CMainController::onDownloadProgress(const QString &strTag, const QString &, const QString &,
                                         qint64 bytesReceived, qint64 bytesTotal)
{
    emit downloadProgress(strTag, bytesReceived, bytesTotal);
}

void CMainController::onFaceSeparate(int nCode, const QString &strFilePath, const QString &strResultFile)
{
    // Two client signals leave as one, and the job type tells them apart: 0 for segmentation here,
    // 1 for style transfer in the next slot.
    emit onlineImageProcess(FaceSegmentationJob, nCode, strFilePath, strResultFile);
}

void CMainController::onStylizeImage(int nCode, const QString &strFilePath, const QString &strResultFile)
{
    emit onlineImageProcess(StyleTransferJob, nCode, strFilePath, strResultFile);
}

void CMainController::onOnlineCutout(int nCode, const QJsonObject &jsonObj)
{
    // Jobs that answer with JSON share a second signal: 2 for matting, 4 for sky and 3 for super
    // resolution. A listener has to check the type before reading the object, since it says which
    // job answered.
    emit onlineUserImageProcess(MattingJob, nCode, jsonObj);
}

void CMainController::onOnSplitTheSky(int nCode, const QJsonObject &jsonObj)
{
    emit onlineUserImageProcess(SkySegmentationJob, nCode, jsonObj);
}

void CMainController::onOnlineSuperPoints(int nCode, const QJsonObject &jsonObj)
{
    emit onlineUserImageProcess(SuperResolutionJob, nCode, jsonObj);
}

// The relay table already joins the client's signal to the one emitted here. Connecting the client
// to this slot as well would give listeners each result twice; the same holds for the slots from
// here to the end.
void CMainController::onReplyAIGCImgGenerateImgByTurbo(int nCode, const QVariantMap &resultMap)
{
    emit replyAIGCImgGenerateImgByTurbo(nCode, resultMap);
}

void CMainController::onGetUserMessageList(int retCode, const QJsonArray &arr)
{
    // The signal has another name than the slot: a message list handed in here reaches the
    // listeners of userMessage, just like one from the client.
    emit userMessage(retCode, arr);
}

void CMainController::onReplyViewUserMessage(int retCode)
{
    emit replyViewUserMessage(retCode);
}

void CMainController::onQueryParamByName(int retCode, const QJsonArray &arr)
{
    emit queryParamByName(retCode, arr);
}

void CMainController::onReplyRetouchSkin(int nCode, const QJsonObject &jsonObj)
{
    emit replyRetouchSkin(nCode, jsonObj);
}

void CMainController::onReplyAIGCStyleList(int retCode, const QJsonObject &jsonObj, const QJsonArray &arrStyle)
{
    emit replyAIGCStyleList(retCode, jsonObj, arrStyle);
}

void CMainController::onReplyAIGCRandom(int retCode, const QJsonObject &jsonObj)
{
    emit replyAIGCRandom(retCode, jsonObj);
}

void CMainController::onReplyAIGCTxtGenerateImg(int retCode, const QJsonObject &jsonObj)
{
    emit replyAIGCTxtGenerateImg(retCode, jsonObj);
}

void CMainController::onReplyAIGCImgGenerateImg(int retCode, const QJsonObject &jsonObj)
{
    emit replyAIGCImgGenerateImg(retCode, jsonObj);
}

void CMainController::onReplyAIGCImgGenerateImgByTurboFlux(int retCode, const QVariantMap &resultMap)
{
    emit replyAIGCImgGenerateImgByTurboFlux(retCode, resultMap);
}

void CMainController::onReplyAIGCImgGenerateImgByExtras(int retCode, const QVariantMap &resultMap)
{
    emit replyAIGCImgGenerateImgByExtras(retCode, resultMap);
}

void CMainController::onReplyAIGCImgGenerateImgByPC(int retCode, const QVariantMap &resultMap)
{
    emit replyAIGCImgGenerateImgByPC(retCode, resultMap);
}

void CMainController::onReplyGetUserShareUrl(int retCode, const QVariantMap &resultMap)
{
    emit replyGetUserShareUrl(retCode, resultMap);
}

void CMainController::onReplyAIMagicPenFilling(int retCode, const QJsonObject &jsonObj)
{
    emit replyAIMagicPenFilling(retCode, jsonObj);
}

void CMainController::onReplyLocalModelPrompt(int retCode, const QString &promptResult)
{
    emit replyLocalModelPrompt(retCode, promptResult);
}

void CMainController::onReplyLocalModelCheckfile(int retCode, const QString &strResult)
{
    // Like the slots above, this changes no state of the controller. Directly connected listeners
    // run before the call returns, so the caller must be ready for their effects by then.
    emit replyLocalModelCheckfile(retCode, strResult);
}
