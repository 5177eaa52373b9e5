// The application instance's cloud requests and replies: each request carries the token
// of the moment, each reply comes back unchanged as the instance's signal.
#include "CVDAppInstance.h"

#include "CMainController.h"
#include "CVDAppSetting.h"

#include <QDebug>
#include <QJsonValue>
#include <QStringList>

#include <limits>

namespace {
// The group that doGetAIGCStyleList() asks for when its caller names none.
const QString DefaultModelGroup = QStringLiteral("inkvane");
// The service gives the poll interval in seconds, while the timer takes milliseconds.
constexpr int MsPerSecond = 1000;
// The service names the message poll's interval; a shorter one than this costs the
// person's machine and connection for nothing.
constexpr int MinMessagePollSeconds = 10;
// The names whose reply goes on to the listeners; the walk stops at the first of them.
const QStringList RelayedNames{QStringLiteral("ai_model"), QStringLiteral("banner"), QStringLiteral("activitie"),
                               QStringLiteral("aimp4dectimes"), QStringLiteral("aiparam")};
} // namespace

// ---- Requests -----------------------------------------------------------------------------

void CVDAppInstance::doOnlineImageProcess(int nType, const QString &strJson)
{
    // Like the requests below, this one is dropped without a reply signal when there is no
    // controller. Only the controller is tested, so m_setting has to be set whenever a controller
    // exists; createMainController() depends on it too. The token is read at the moment of the
    // call, so a login or logout in between takes effect with the next request.
    if (m_mainController)
        m_mainController->doOnlineImageProcess(nType, m_setting->getUserToken(), strJson);
}

// The two degrees are passed on as they come. No range is checked here, so a caller must keep to
// what the service accepts.
void CVDAppInstance::doRetouchSkin(const QString &imgFile, int retouchDegree, int whiteningDegree)
{
    if (m_mainController)
        m_mainController->doRetouchSkin(m_setting->getUserToken(), imgFile, retouchDegree, whiteningDegree);
}

void CVDAppInstance::doLiquifyFace(const QString &imgFile, int slimDegree)
{
    if (m_mainController)
        m_mainController->doLiquifyFace(m_setting->getUserToken(), imgFile, slimDegree);
}

void CVDAppInstance::doFaceBeauty(const QString &imgFile, int sharp, int smooth, int white)
{
    if (m_mainController)
        m_mainController->doFaceBeauty(m_setting->getUserToken(), imgFile, sharp, smooth, white);
}

// The parameters stay a QVariantList as QML hands them over; neither their number nor their types
// are looked at here.
void CVDAppInstance::doFaceTidyup(const QString &imgFile, const QVariantList &param)
{
    if (m_mainController)
        m_mainController->doFaceTidyup(m_setting->getUserToken(), imgFile, param);
}

void CVDAppInstance::doFaceMakeup(const QString &imgFile, int resourceType, int strength, int makeupType)
{
    if (m_mainController)
        m_mainController->doFaceMakeup(m_setting->getUserToken(), imgFile, resourceType, strength, makeupType);
}

void CVDAppInstance::doGetAIGCStyleList(const QString &modelGroup)
{
    if (m_mainController)
        m_mainController->doGetAIGCStyleList(m_setting->getUserToken(), modelGroup);
}

// Goes through the overload with the group name, so the controller check and the token are handled
// in one place.
void CVDAppInstance::doGetAIGCStyleList()
{
    doGetAIGCStyleList(DefaultModelGroup);
}

void CVDAppInstance::doGetAIGCRandom()
{
    if (m_mainController)
        m_mainController->doGetAIGCRandom(m_setting->getUserToken());
}

// The map goes through unread, so a misspelt or missing key is not noticed here. The same holds
// for the other requests that take a QVariantMap.
void CVDAppInstance::doAIGCTxtGenerateImg(const QVariantMap &params)
{
    if (m_mainController)
        m_mainController->doAIGCTxtGenerateImg(m_setting->getUserToken(), params);
}

void CVDAppInstance::doAIGCImgGenerateImg(const QVariantMap &params)
{
    if (m_mainController)
        m_mainController->doAIGCImgGenerateImg(m_setting->getUserToken(), params);
}

void CVDAppInstance::doAIGCImgGenerateImgByTurbo(const QVariantMap &params)
{
    if (m_mainController)
        m_mainController->doAIGCImgGenerateImgByTurbo(m_setting->getUserToken(), params);
}

void CVDAppInstance::doAIGCImgGenerateImgByTurboFlux(const QVariantMap &params)
{
    if (m_mainController)
        m_mainController->doAIGCImgGenerateImgByTurboFlux(m_setting->getUserToken(), params);
}

void CVDAppInstance::doAIGCExtrasImg(const QVariantMap &params)
{
    if (m_mainController)
        m_mainController->doAIGCExtrasImg(m_setting->getUserToken(), params);
}

void CVDAppInstance::doAIGCExtrasImgPro(const QVariantMap &params)
{
    if (m_mainController)
        m_mainController->doAIGCExtrasImgPro(m_setting->getUserToken(), params);
}

void CVDAppInstance::doAIGCImgGenerateImgByPC(const QVariantMap &params)
{
    if (m_mainController)
        m_mainController->doAIGCImgGenerateImgByPC(m_setting->getUserToken(), params);
}

// This request takes no token, so it also works before a login. onQueryParamByName() receives the
// answer; queryMessageTimer() asks for the poll interval by the same controller call.
void CVDAppInstance::doQueryParamByName(const QString &funcname, const QString &systype)
{
    if (m_mainController)
        m_mainController->doQueryParamByName(funcname, systype);
}

void CVDAppInstance::doGetUserShareUrl(const QVariantMap &params)
{
    if (m_mainController)
        m_mainController->doGetUserShareUrl(m_setting->getUserToken(), params);
}

void CVDAppInstance::doAIMagicPenEffect(const QVariantMap &params)
{
    if (m_mainController)
        m_mainController->doAIMagicPenEffect(m_setting->getUserToken(), params);
}

// ---- Replies ------------------------------------------------------------------------------

void CVDAppInstance::onImageProcessResult(int nType, int nCode, const QString &strFilePath, const QString &strUrl)
{
    // The log gets the type, the code and the path; the URL is left out.
    qDebug() << "onImageProcessResult" << nType << nCode << strFilePath;
    // The method is called by its name, so the window class needs a slot or invokable method with
    // this name and these argument types. A mismatch is not found when compiling: the call then
    // fails at run time with no more than a Qt warning. Without a window the result is dropped.
    if (QWidget *window = m_mainWindow)
        QMetaObject::invokeMethod(window, "onImageProcessResult", Q_ARG(int, nType), Q_ARG(int, nCode),
                                  Q_ARG(QString, strFilePath), Q_ARG(QString, strUrl));
}

void CVDAppInstance::onImageUserProcessResult(int nType, int nCode, const QJsonObject &arrParam)
{
    qDebug() << "onImageUserProcessResult" << nType << nCode;
    // The same call by name as in onImageProcessResult(), with a JSON object as the last argument.
    // The parameter type must be QJsonObject on the window's side too.
    if (QWidget *window = m_mainWindow)
        QMetaObject::invokeMethod(window, "onImageUserProcessResult", Q_ARG(int, nType), Q_ARG(int, nCode),
                                  Q_ARG(QJsonObject, arrParam));
}

// Handles two kinds of entry in one reply. The timer entry is used here and the walk goes on,
// while the first relayed name hands over the whole array and ends it. With a timer entry followed
// by a banner entry, the interval is set first and then the array is emitted.
void CVDAppInstance::onQueryParamByName(int retCode, const QJsonArray &arrParam)
{
    if (retCode != 0 || arrParam.isEmpty())
        return;
    for (const QJsonValue &element : arrParam) {
        const QJsonObject entry = element.toObject();
        const QString name = entry.value(QLatin1String("name")).toString();
        if (name == MessageTimerName) {
            bool isNumber = false;
            // The value is expected as text. A JSON number would give an empty string here, fail
            // the conversion and leave the interval unchanged. The upper bound below keeps the
            // product within an int: 2147483 seconds still fit, 2147484 would overflow.
            const int seconds = entry.value(QLatin1String("value")).toString().toInt(&isNumber, 10);
            // No interval at all would poll without pause; such a value leaves it as it is.
            if (isNumber && seconds > 0 && seconds <= std::numeric_limits<int>::max() / MsPerSecond) {
                // A value of 5 is raised to 10 and gives 10000 ms; 60 gives 60000 ms.
                m_messagePollInterval = qMax(seconds, MinMessagePollSeconds) * MsPerSecond;
                // Qt applies the new interval to a running timer at once, counting from now. A
                // stopped timer is not started by it.
                m_messagePollTimer.setInterval(m_messagePollInterval);
            }
        } else if (RelayedNames.contains(name)) {
            // The listeners get the complete array, not just the matching entry, and have to pick
            // out their own. Returning here keeps it to one signal even when several relayed names
            // are present.
            emit queryParamByName(0, arrParam);
            return;
        }
    }
}

void CVDAppInstance::onReplyRetouchSkin(int nCode, const QJsonObject &jsonObj)
{
    // The code is handed on unchecked, so failures reach the listeners through the same signal as
    // results. This holds for the reply slots below as well, and a listener must look at the code
    // before it uses the data.
    emit replyRetouchSkin(nCode, jsonObj);
}

void CVDAppInstance::onReplyAIGCStyleList(int nCode, const QJsonObject &jsonObj, const QJsonArray &arrStyle)
{
    emit replyAIGCStyleList(nCode, jsonObj, arrStyle);
}

void CVDAppInstance::onReplyAIGCRandom(int nCode, const QJsonObject &jsonObj)
{
    emit replyAIGCRandom(nCode, jsonObj);
}

void CVDAppInstance::onReplyAIGCTxtGenerateImg(int nCode, const QJsonObject &jsonObj)
{
    emit replyAIGCTxtGenerateImg(nCode, jsonObj);
}

void CVDAppInstance::onReplyAIGCImgGenerateImg(int nCode, const QJsonObject &jsonObj)
{
    emit replyAIGCImgGenerateImg(nCode, jsonObj);
}

// This reply and the turbo flux, extras, PC and share replies carry a QVariantMap, the others a
// QJsonObject. The slot, the controller's signal and the instance's signal must agree on the type,
// or the connection does not compile.
void CVDAppInstance::onReplyAIGCImgGenerateImgByTurbo(int nCode, const QVariantMap &resultMap)
{
    emit replyAIGCImgGenerateImgByTurbo(nCode, resultMap);
}

void CVDAppInstance::onReplyAIGCImgGenerateImgByTurboFlux(int nCode, const QVariantMap &resultMap)
{
    emit replyAIGCImgGenerateImgByTurboFlux(nCode, resultMap);
}

void CVDAppInstance::onReplyAIGCImgGenerateImgByExtras(int nCode, const QVariantMap &resultMap)
{
    emit replyAIGCImgGenerateImgByExtras(nCode, resultMap);
}

void CVDAppInstance::onReplyAIGCImgGenerateImgByPC(int nCode, const QVariantMap &resultMap)
{
    emit replyAIGCImgGenerateImgByPC(nCode, resultMap);
}

void CVDAppInstance::onReplyGetUserShareUrl(int retCode, const QVariantMap &resultMap)
{
    emit replyGetUserShareUrl(retCode, resultMap);
}

void CVDAppInstance::onReplyAIMagicPenFilling(int nCode, const QJsonObject &jsonObj)
{
    emit replyAIMagicPenFilling(nCode, jsonObj);
}
