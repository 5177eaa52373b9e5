#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>
#include <qwindowdefs.h>

class CMainController;
struct CMainControllerConfig;
class CSendFileItem;
class CSendFileModel;
class CMultiPageController;
class CMaterialController;
class CFrontendController;
class CLocalModelController;
class CPadController;
class CShapeToolController;
class CColorController;
class CCommunityController;
class COperGuideController;
class CVDPackageDownloadController;
class CAIGCController;
class CEvaluateController;
class CPeScreenManage;
class CVoiceToTextController;
class CPlatformAPI;
class CVDAppSetting;
class RefusalLog;
class QSettings;
class QWidget;

// The process-wide application instance: creates and holds the controllers, the
// platform services object and the transfer settings, and forwards cloud requests and
// replies. Created on first use; init() runs once at start-up.
class CVDAppInstance : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString appVersion READ appVersion NOTIFY appVersionChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString qrcodeString READ qrcodeString NOTIFY qrcodeStringChanged)
    Q_PROPERTY(QString selectFile READ selectFile NOTIFY selectFileChanged)
    Q_PROPERTY(QStringList recentTarget READ recentTarget NOTIFY recentTargetChanged)
    Q_PROPERTY(QStringList localIPList READ localIPList NOTIFY localIPListChanged)
    Q_PROPERTY(int localIPIndex READ localIPIndex WRITE setLocalIPIndex NOTIFY localIPIndexChanged)
    Q_PROPERTY(int currentSendType READ currentSendType WRITE setCurrentSendType NOTIFY currentSendTypeChanged)
    Q_PROPERTY(QString currentTarget READ currentTarget WRITE setCurrentTarget NOTIFY currentTargetChanged)
    Q_PROPERTY(int autoReceive READ autoReceive WRITE setAutoReceive NOTIFY autoReceiveChanged)
    Q_PROPERTY(bool autoOpen READ autoOpen WRITE setAutoOpen NOTIFY autoOpenChanged)
    Q_PROPERTY(bool userLogined READ userLogined NOTIFY userLoginedChanged)
    Q_PROPERTY(bool userIMLogined READ userIMLogined NOTIFY userIMLoginedChanged)
    Q_PROPERTY(QString loginUserName READ loginUserName NOTIFY loginUserNameChanged)
    Q_PROPERTY(bool forMobileDevice READ forMobileDevice NOTIFY forMobileDeviceChanged)
    // The question about the offers of an unpaired sender now asked; empty when none waits.
    Q_PROPERTY(QString offerQuestion READ offerQuestion NOTIFY offerQuestionChanged)

public:
    static CVDAppInstance *GetInstance();
    static void ReleaseInstance();

    void init();
    void setArguments(const QStringList &arguments) { m_arguments = arguments; }
    QStringList arguments() const { return m_arguments; }

    void setMainWindow(QWidget *window) { m_mainWindow = window; }
    QWidget *getMainWindow() const { return m_mainWindow; }
    QWidget *mainWindow() const { return m_mainWindow; }
    void setMainWindowHandle(WId handle) { m_mainWindowHandle = handle; }
    WId mainWindowHandle() const { return m_mainWindowHandle; }

    // Owned services and controllers; null until init() created them.
    CPlatformAPI *getPlatformAPI() const { return m_platformAPI; }
    CMainController *getMainController() const { return m_mainController; }
    const CMainControllerConfig *getMainControllerConfig() const { return m_mainControllerConfig; }
    CMultiPageController *getMultiPageController() const { return m_multiPageController; }
    CMaterialController *getMaterialController() const { return m_materialController; }
    CFrontendController *getFrontendController() const { return m_frontendController; }
    CLocalModelController *getLocalModelController() const { return m_localModelController; }
    CVDPackageDownloadController *getPackageDownloadController() const { return m_packageDownloadController; }
    CPadController *getPadController() const { return m_padController; }
    CShapeToolController *getShapeToolController() const { return m_shapeToolController; }
    CColorController *getColorController() const { return m_colorController; }
    CCommunityController *getCommunityController() const { return m_communityController; }
    COperGuideController *getOperGuideController() const { return m_operGuideController; }
    // The AI generation controller (CVDAppInstanceAigc.cpp).
    CAIGCController *getAIGCController() const { return m_aigcController; }
    // The picture evaluation controller.
    CEvaluateController *getEvaluateController() const { return m_evaluateController; }
    CVoiceToTextController *getVoiceToTextController() const { return m_voiceToTextController; }
    CPeScreenManage *getScreenManage() const { return m_screenManage; }
    // For reading: every write goes through storeTransferValues.
    const QSettings *transferSettings() const { return m_transferSettings; }
    // Writes values into transfer.ini so that a full disk never cuts the file short.
    void storeTransferValues(const QVector<QPair<QString, QVariant>> &values);
    QString downloadFolder() const { return m_downloadFolder; }
    int messagePollInterval() const { return m_messagePollInterval; }
    const QTimer &messageBoxTimer() const { return m_msgBoxTimer; }
    const QTimer &messagePollTimer() const { return m_messagePollTimer; }

    Q_INVOKABLE QString getBackEndSource() const { return QStringLiteral("31"); }

    // ---- Cloud requests: the token is read at call time, the reply comes back as the
    // signal of the same name (CVDAppInstanceCloud.cpp).
    Q_INVOKABLE void doOnlineImageProcess(int nType, const QString &strJson);
    Q_INVOKABLE void doRetouchSkin(const QString &imgFile, int retouchDegree, int whiteningDegree);
    Q_INVOKABLE void doLiquifyFace(const QString &imgFile, int slimDegree);
    Q_INVOKABLE void doFaceBeauty(const QString &imgFile, int sharp, int smooth, int white);
    Q_INVOKABLE void doFaceTidyup(const QString &imgFile, const QVariantList &param);
    Q_INVOKABLE void doFaceMakeup(const QString &imgFile, int resourceType, int strength, int makeupType);
    Q_INVOKABLE void doGetAIGCStyleList(const QString &modelGroup);
    Q_INVOKABLE void doGetAIGCStyleList();
    Q_INVOKABLE void doGetAIGCRandom();
    Q_INVOKABLE void doAIGCTxtGenerateImg(const QVariantMap &params);
    Q_INVOKABLE void doAIGCImgGenerateImg(const QVariantMap &params);
    Q_INVOKABLE void doAIGCImgGenerateImgByTurbo(const QVariantMap &params);
    Q_INVOKABLE void doAIGCImgGenerateImgByTurboFlux(const QVariantMap &params);
    Q_INVOKABLE void doAIGCExtrasImg(const QVariantMap &params);
    Q_INVOKABLE void doAIGCExtrasImgPro(const QVariantMap &params);
    Q_INVOKABLE void doAIGCImgGenerateImgByPC(const QVariantMap &params);
    Q_INVOKABLE void doQueryParamByName(const QString &funcname, const QString &systype);
    Q_INVOKABLE void doGetUserShareUrl(const QVariantMap &params);
    Q_INVOKABLE void doAIMagicPenEffect(const QVariantMap &params);

    // ---- Phone transfer (CVDAppInstanceTransfer.cpp) -------------------------------------
    Q_INVOKABLE void sendSelectedFile();
    Q_INVOKABLE void acceptFile(const QString &strGUID, const QString &strFrom, bool bAccepted, bool bP2P,
                                const QString &strFilename, const QString &strURL);
    Q_INVOKABLE void resetCurrentSend();
    Q_INVOKABLE void reconnectServer();
    Q_INVOKABLE bool newDownload() const { return m_newDownload; }
    Q_INVOKABLE void setNewDownload(bool isNew) { m_newDownload = isNew; }
    Q_INVOKABLE void setFilePath(const QString &filePath) { m_selectFile = filePath; }
    Q_INVOKABLE void clearFilePath() { m_selectFile.clear(); }
    // "Send picture…": asks for a picture through the file dialogs; true when one was chosen
    // (it becomes selectFile).
    Q_INVOKABLE bool choosePictureToSend();
    // The text the phone scans; the caller emits qrcodeStringChanged.
    void updateQrcodeString(const QString &account);
    void addRecentTarget(const QString &target);
    QString getDownloadPath() const;
    // The phone dialog's window opened or closed: direct links are taken only while it is open.
    void setPhoneDialogOpen(bool open);
    // The person's answer to the question of questionAsked: the files offered by a sender
    // that never scanned this computer's QR code are received only on yes. The answer is
    // for every offer of that sender still waiting.
    Q_INVOKABLE void answerQuestion(bool yes);
    // Refuses the offers of the sender asked about, and every later one, until the end of the run.
    Q_INVOKABLE void refuseSender();
    // Refuses every offer of a sender that never scanned this computer's QR code, waiting
    // and later, until the end of the run.
    Q_INVOKABLE void refuseUnpairedOffers();
    QString offerQuestion() const { return m_offerQuestion; }
    CSendFileModel *transferListModel() const { return m_transferListModel; }

    // ---- Self-update (CVDAppInstanceStartup.cpp): installers are never run here; the
    // user is shown the folder the installer was downloaded to.
    void StartUpgrade(const QString &strFilePath);
    // Removes the other files of the installer's folder; subfolders and links' targets stay.
    void cleanUpgradeFolder(const QString &strFilePath);

    // ---- Login and user messages (CVDAppInstanceAccount.cpp) ----------------------------
    // The password's digest stays in memory; the token and digest never reach a log.
    Q_INVOKABLE void loginUser();
    Q_INVOKABLE void getUserInfo();
    Q_INVOKABLE void logoutUser();
    Q_INVOKABLE void getUserMessageList(int id);
    Q_INVOKABLE void getUserMessageList();
    Q_INVOKABLE void viewUserMessage(int id);
    // Connected to the settings' log-off: the message list is fetched anew.
    void resetUserMessageState();
    // Shows one box 100 ms later; a second request within that time replaces the first.
    void queueMessageDialog(const QString &titleSuffix, const QString &text);
    int highestMessageId() const { return m_highestMessageId; }

    QString appVersion() const { return m_appVersion; }
    QString username() const { return m_username; }
    void setUsername(const QString &name);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    QString qrcodeString() const { return m_qrcodeString; }
    QString selectFile() const { return m_selectFile; }
    QStringList recentTarget() const { return m_recentTargets; }
    QStringList localIPList() const { return m_localIPList; }
    int localIPIndex() const { return m_localIPIndex; }
    void setLocalIPIndex(int index);
    int currentSendType() const { return m_currentSendType; }
    void setCurrentSendType(int type);
    QString currentTarget() const { return m_currentTarget; }
    void setCurrentTarget(const QString &target);
    int autoReceive() const { return m_autoReceive; }
    void setAutoReceive(int mode);
    bool autoOpen() const { return m_autoOpen; }
    void setAutoOpen(bool open);
    bool userLogined() const { return m_userLogined; }
    bool userIMLogined() const { return m_userIMLogined; }
    QString loginUserName() const { return m_loginUserName; }
    bool forMobileDevice() const { return false; }

signals:
    void appVersionChanged();
    void usernameChanged();
    void passwordChanged();
    void qrcodeStringChanged();
    void selectFileChanged();
    void recentTargetChanged();
    void localIPListChanged();
    void localIPIndexChanged();
    void currentSendTypeChanged();
    void currentTargetChanged();
    void autoReceiveChanged();
    void autoOpenChanged();
    void userLoginedChanged();
    void userIMLoginedChanged();
    void loginUserNameChanged();
    void forMobileDeviceChanged();

    void showMessageDialog(const QString &strTitle, const QString &strMessage);
    // A yes or no question for the person, asked without holding the window; the answer
    // comes back through answerQuestion or refuseSender.
    void questionAsked(const QString &title, const QString &text);
    void offerQuestionChanged();
    void downloadFinish(const QString &strTag, bool bSuccess, const QString &strFilePath);
    void acceptNotify(const QString &strGUID, bool bP2P, const QString &strFilename, const QString &strUrl);
    void iphoneSendEnd(const QString &apiType, int nReponse);
    void updateUserInfo(const QString &m_strUsername, bool bSuccess, const QString &strFilePath);
    void updateUserMessage(const QJsonArray &userMessageObj);
    void updateUserMessageStatus(bool bMsgNotRead);
    void replyRetouchSkin(int nCode, const QJsonObject &jsonObj);
    void replyAIGCStyleList(int retCode, const QJsonObject &jsonObj, const QJsonArray &arrStyle);
    void replyAIGCRandom(int retCode, const QJsonObject &jsonObj);
    void replyAIGCTxtGenerateImg(int retCode, const QJsonObject &jsonObj);
    void replyAIGCImgGenerateImg(int retCode, const QJsonObject &jsonObj);
    void replyAIGCImgGenerateImgByTurbo(int retCode, const QVariantMap &result);
    void replyAIGCImgGenerateImgByTurboFlux(int retCode, const QVariantMap &result);
    void replyAIGCImgGenerateImgByExtras(int retCode, const QVariantMap &result);
    void replyAIGCImgGenerateImgByPC(int retCode, const QVariantMap &result);
    void queryParamByName(int retCode, const QJsonArray &arrParam);
    void replyGetUserShareUrl(int retCode, const QVariantMap &result);
    void replyAIMagicPenFilling(int retCode, const QJsonObject &jsonObj);

public slots:
    // ---- Cloud replies (CVDAppInstanceCloud.cpp) ----------------------------------------
    void onImageProcessResult(int nType, int nCode, const QString &strFilePath, const QString &strUrl);
    void onImageUserProcessResult(int nType, int nCode, const QJsonObject &arrParam);
    void onQueryParamByName(int retCode, const QJsonArray &arrParam);
    void onReplyRetouchSkin(int nCode, const QJsonObject &jsonObj);
    void onReplyAIGCStyleList(int nCode, const QJsonObject &jsonObj, const QJsonArray &arrStyle);
    void onReplyAIGCRandom(int nCode, const QJsonObject &jsonObj);
    void onReplyAIGCTxtGenerateImg(int nCode, const QJsonObject &jsonObj);
    void onReplyAIGCImgGenerateImg(int nCode, const QJsonObject &jsonObj);
    void onReplyAIGCImgGenerateImgByTurbo(int nCode, const QVariantMap &resultMap);
    void onReplyAIGCImgGenerateImgByTurboFlux(int nCode, const QVariantMap &resultMap);
    void onReplyAIGCImgGenerateImgByExtras(int nCode, const QVariantMap &resultMap);
    void onReplyAIGCImgGenerateImgByPC(int nCode, const QVariantMap &resultMap);
    void onReplyGetUserShareUrl(int retCode, const QVariantMap &resultMap);
    void onReplyAIMagicPenFilling(int nCode, const QJsonObject &jsonObj);

    // ---- Login and user messages (CVDAppInstanceAccount.cpp; the account work fills them)
    void onUserLogin(bool bSuccess, int nCode, const QString &strMsg, const QString &strLoginName,
                     const QString &strToken);
    void onUserInfo(bool bSuccess, int nCode, const QString &strMsg, const QString &strLoginName);
    void onUpdateUserInfo(const QString &strTag, bool bSuccess, const QString &strFilePath);
    void onUserMessage(int retCode, const QJsonArray &userMessageObj);
    void onReplyViewUserMessage(int retCode);
    void onUserMessageTimeout();
    void onMsgboxTimeout();
    void onIconActivated(QSystemTrayIcon::ActivationReason reason);
    void onMessageClicked();
    void onBlinkTimeout() {}

    // ---- Phone transfer (CVDAppInstanceTransfer.cpp; the phone-transfer work fills them)
    void onUserRegister(bool bSuccess, int errNo);
    void onUserUnregister(bool bSuccess, int errNo);
    void onFileSendReponse(const QString &strGUID, int nReponse);
    void onFileSendRequest(const QString &strGUID, const QString &strFrom, const QString &strFilename, int nFileSize,
                           const QString &strFileDesc, const QString &strUrl, bool bP2P);
    void onUploadProgress(const QString &strTag, qlonglong bytesSent, qlonglong bytesTotal);
    void onUploadFinish(const QString &strTag, bool bSuccess, const QString &strUrl);
    void onDownloadProgress(const QString &strTag, qlonglong bytesReceived, qlonglong bytesTotal);
    void onDownloadFinish(const QString &strTag, bool bSuccess, const QString &strFilePath);
    void onP2pConnected(const QString &strGUID, bool bConnected);
    void onGetStorageFileFinish(const QString &strPath, const QString &strTag);
    void onAddSendFile(const CSendFileItem &item, bool bAppend);
    void onAddSendFiles(const QList<CSendFileItem> &listItems);
    void onUpdateSendFile(const CSendFileItem &item);
    void onRemoveSendFile(const QString &strGUID);
    void onClearSendFiles();
    void onUploadRequest(const QString &strGUID, const QString &strFilename, const QString &strFilePath,
                         const QString &strMD5);

private:
    CVDAppInstance();
    ~CVDAppInstance() override;

    void openTransferSettings();
    void keepTransferValue(const QString &key, const QVariant &value);
    void collectLocalAddresses();
    // The reply relay's record and main controller, and its connections to the slots.
    void createMainController();
    void connectMainController();
    void releaseMainController();
    // The user-message poll interval, asked of the service at the end of init().
    void queryMessageTimer();
    // The name the service knows that interval by.
    static inline const QString MessageTimerName = QStringLiteral("messagetimer");
    // The AI generation controller, made once after the package downloads (CVDAppInstanceAigc.cpp).
    void createAigcController();
    void releaseAigcController();
    // The box of a refused login or account reply.
    void queueLoginFailedBox();

    CVDAppSetting *m_setting = nullptr;
    QPointer<QWidget> m_mainWindow;
    WId m_mainWindowHandle = 0;
    QStringList m_arguments;
    CPlatformAPI *m_platformAPI = nullptr;
    CMultiPageController *m_multiPageController = nullptr;
    CMaterialController *m_materialController = nullptr;
    CFrontendController *m_frontendController = nullptr;
    CLocalModelController *m_localModelController = nullptr;
    CVDPackageDownloadController *m_packageDownloadController = nullptr;
    CPadController *m_padController = nullptr;
    CShapeToolController *m_shapeToolController = nullptr;
    CColorController *m_colorController = nullptr;
    CCommunityController *m_communityController = nullptr;
    COperGuideController *m_operGuideController = nullptr;
    CAIGCController *m_aigcController = nullptr;
    CEvaluateController *m_evaluateController = nullptr;
    CVoiceToTextController *m_voiceToTextController = nullptr;
    CPeScreenManage *m_screenManage = nullptr;
    CMainControllerConfig *m_mainControllerConfig = nullptr;
    CMainController *m_mainController = nullptr;
    CSendFileModel *m_transferListModel = nullptr;
    // The transfer list model and the QML-facing controllers of the other subsystems are
    // added here as each is built (see init() for their order).
    QString m_appVersion;
    QString m_username;
    QString m_password;
    QString m_passwordDigest;
    QString m_userToken;
    QString m_qrcodeString;
    QStringList m_recentTargets;
    QStringList m_localIPList;
    int m_localIPIndex = -1;
    int m_autoReceive = 0;
    bool m_autoOpen = false;
    QTimer m_msgBoxTimer;
    QString m_msgBoxTitle;
    QString m_msgBoxText;
    QSettings *m_transferSettings = nullptr;
    QString m_downloadFolder;
    QString m_selectFile;
    QString m_currentSendGuid;
    int m_currentSendType = 0;
    QString m_currentTarget;
    bool m_userLogined = false;
    bool m_userIMLogined = false;
    QString m_loginUserName;
    bool m_newDownload = false;
    // Offers of unpaired senders waiting for the person's answer, the one asked first.
    struct AskedOffer {
        QString guid;
        QString sender;
        QString fileName;
        QString url;
        QString question;
    };
    QList<AskedOffer> m_askedOffers;
    QString m_offerQuestion;
    QString m_askedFront; // the offer the question was asked for
    // Senders the person refused for the rest of the run.
    QSet<QString> m_refusedSenders;
    // The person refused every unpaired offer for the rest of the run.
    bool m_unpairedRefused = false;
    // Offers refused without asking are logged through it, a flood as one line a while.
    RefusalLog *m_offerRefusals = nullptr;
    void askAboutOffer(const AskedOffer &offer);
    void refuseUnasked(const AskedOffer &offer, const QString &why);
    // Takes the offers of the sender asked about out of the queue, with their answer.
    void answerSender(bool yes);
    // Drops the offers that no longer wait and asks about the first sender's.
    void refreshQuestion();
    // Whether a received offer still waits for an answer (not answered, not expired).
    bool offerWaits(const QString &guid) const;
    int m_highestMessageId = 0;
    QTimer m_messagePollTimer;
    int m_messagePollInterval = -1;
    QTimer m_blinkTimer;
};
