#pragma once

#include "CMainControllerConfig.h"
#include "P2pFrameReader.h"

#include <QAbstractSocket>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class CIMClient;
class P2pMessage;
class CNetworkUtility;
class CSendFileItem;
class CSendFileTask;
class QAuthenticator;
class QNetworkProxy;
class QTcpServer;
class QTcpSocket;
class RefusalLog;

// The application instance's one way to the cloud service for accounts, messages,
// server parameters, image tools and generation: each request goes to the controller's
// own cloud client, each reply comes back as a signal of the controller. It also keeps
// the login identity and the user's folders, starts the online image jobs and carries
// the phone transfer.
class CMainController : public QObject
{
    Q_OBJECT

public:
    explicit CMainController(const CMainControllerConfig &config, QObject *parent = nullptr);
    ~CMainController() override;

    // ---- Identity ---------------------------------------------------------------------------
    // The user name of a desktop with nobody logged in, and the folder received files go to.
    static inline const QString AnonymousUser = QStringLiteral("anonymous");
    static inline const QString ReceiveSubfolder = QStringLiteral("file/");
    QString userName() const { return m_userName; }
    QString userFolder() const { return m_userFolder; }
    bool isLoggedIn() const { return m_loggedIn; }
    // The folder received files go to: the user folder + "file/".
    QString getDownloadPath() const { return m_receiveFolder; }
    // The client all requests go through, for listeners of signals the controller does not relay.
    CNetworkUtility *networkUtility() const { return m_client.get(); }

    void loginUser(const QString &account, const QString &password);
    void getUserInfo(const QString &token);

    // ---- Forwarding: each returns at once, the reply comes as the relayed signal ------------
    void doAIGCExtrasImg(const QString &token, const QVariantMap &params);
    void doAIGCExtrasImgPro(const QString &token, const QVariantMap &params);
    void doAIGCImgGenerateImg(const QString &token, const QVariantMap &params);
    void doAIGCImgGenerateImgByPC(const QString &token, const QVariantMap &params);
    void doAIGCImgGenerateImgByTurbo(const QString &token, const QVariantMap &params);
    void doAIGCImgGenerateImgByTurboFlux(const QString &token, const QVariantMap &params);
    void doAIGCTxtGenerateImg(const QString &token, const QVariantMap &params);
    void doAIMagicPenEffect(const QString &token, const QVariantMap &params);
    void doFaceBeauty(const QString &token, const QString &imgFile, int sharp, int smooth, int white);
    void doFaceMakeup(const QString &token, const QString &imgFile, int resourceType, int strength, int makeupType);
    void doFaceTidyup(const QString &token, const QString &imgFile, const QVariantList &param);
    void doLiquifyFace(const QString &token, const QString &imgFile, int slimDegree);
    void doRetouchSkin(const QString &token, const QString &imgFile, int retouchDegree, int whiteningDegree);
    void doGetAIGCRandom(const QString &token);
    void doGetAIGCStyleList(const QString &token, const QString &modelGroup);
    void doGetUserShareUrl(const QString &token, const QVariantMap &params);
    void doLocalModelCheckfile(const QString &token, const QString &filePath);
    void doLocalModelPrompt(const QString &token, const QString &prompt);
    void doQueryParamByName(const QString &funcname, const QString &systype);
    void getUserMessageList(const QString &token, int id);
    void viewUserMessage(const QString &token, int id);
    // Found by name from the platform bridge; the client reports through its own callback.
    Q_INVOKABLE void uploadPublishedPict(const QString &fileSuffix, const QString &filePath);

    // ---- Online image jobs ------------------------------------------------------------------
    // Job types of doOnlineImageProcess and of the type-tagged result signals.
    enum OnlineJob {
        FaceSegmentationJob = 0,
        StyleTransferJob = 1,
        MattingJob = 2,
        SuperResolutionJob = 3,
        SkySegmentationJob = 4,
    };
    Q_ENUM(OnlineJob)
    // Reads the JSON job description of the type and starts its request; a type outside
    // the five or a text that is not JSON is dropped without a reply.
    void doOnlineImageProcess(int type, const QString &token, const QString &job);

    // ---- Phone transfer (CMainControllerTransfer.cpp, links in CMainControllerLinks.cpp) ----
    // Send types of sendFile, of tasks and of transfer items.
    enum SendType { SendThroughRelay = 0, SendOverLink = 1 };
    // Files this size or larger do not fit the wire's 32-bit size and are refused.
    static constexpr qint64 MaxSendBytes = qint64(1) << 31;

    // guid in and out: an empty one is given the new transfer's GUID.
    bool sendFile(const QString &target, const QString &fileName, const QString &filePath,
                  const QString &description, const QString &url, int sendType, QString &guid);
    bool acceptFile(const QString &guid, const QString &sender, bool accepted, bool directLink,
                    const QString &fileName);
    bool downloadFile(const QString &guid, const QString &sender, const QString &url, const QString &fileName);
    void reconnectServer(const QString &host, int port);
    void setLocalAddress(const QString &address, int port);
    // Registers (or unregisters) the user with the relay; false without a relay connection.
    bool registerUser(bool bRegister);
    bool connectPeer(const QString &address, int port, const QString &peer, QString &seqid);
    void disconnectPeerSignals(QTcpSocket *socket);
    static QString createGuid();
    // Where this side takes direct links: the announced address and port, or 0 when closed.
    quint16 directLinkPort() const;
    // Direct links are taken only while enabled (the phone dialog is open) and registered
    // with the relay, on the chosen local address, and only from a peer whose exchange
    // came through the relay with the pairing key.
    void setDirectLinkEnabled(bool enabled);
    // The secret the QR code carries while direct links are enabled, new each time they
    // are: a phone proves with it, in its exchange and its link offers, that it scanned
    // the code. "" while disabled.
    QString pairingKey() const { return m_pairingKey; }
    // Whether the received offer guid came from a phone that scanned one of this run's QR
    // codes: over a link, or through the relay with a pairing key given out before. Other
    // senders' files are asked about before anything is stored or opened.
    bool isPairedOffer(const QString &guid) const;
    bool isDirectLinkEnabled() const { return m_directLinkEnabled; }
    bool isRelayConnected() const { return m_relayConnected; }
    const QTimer &registerTimer() const { return m_registerTimer; }
    CSendFileTask *taskList() const { return m_taskList; }
    CIMClient *messageBook() const { return m_messageBook; }
    // Dispatches one frame body from the relay (fromLink false) or a direct link.
    void handleMessage(QTcpSocket *socket, const QByteArray &body, bool fromLink);

signals:
    void userLogin(bool bSuccess, int nCode, const QString &strMsg, const QString &strLoginName,
                   const QString &strToken);
    void userInfo(bool bSuccess, int nCode, const QString &strMsg, const QString &strLoginName);
    void uploadProgress(const QString &strTag, qlonglong bytesSent, qlonglong bytesTotal);
    void uploadFinish(const QString &strTag, bool bSuccess, const QString &strUrl);
    void downloadProgress(const QString &strTag, qlonglong bytesReceived, qlonglong bytesTotal);
    void downloadFinish(const QString &strTag, bool bSuccess, const QString &strFilePath);
    void onlineImageProcess(int nType, int nCode, const QString &strFilePath, const QString &strResultFile);
    void onlineUserImageProcess(int nType, int retCode, const QJsonObject &outImageObj);
    void userRegister(bool bSuccess, int errNo);
    void userUnregister(bool bSuccess, int errNo);
    void fileSendReponse(const QString &strGUID, int nReponse);
    void fileSendRequest(const QString &strGUID, const QString &strFrom, const QString &strFilename, int nFileSize,
                         const QString &strFileDesc, const QString &strUrl, bool bP2P);
    void p2pConnected(const QString &strGUID, bool bConnected);
    // Transfer items travel by reference: the item type belongs to the transfer list.
    void addSendFile(const CSendFileItem &item, bool bAppend);
    void addSendFiles(const QList<CSendFileItem> &listItems);
    void updateSendFile(const CSendFileItem &item);
    void removeSendFile(const QString &strGUID);
    void clearSendFiles();
    void uploadRequest(const QString &strGUID, const QString &strFilename, const QString &strFilePath,
                       const QString &strMD5);
    void updateUserInfo(const QString &strTag, bool bSuccess, const QString &strFilePath);
    void userMessage(int retCode, const QJsonArray &userMessageObj);
    void replyViewUserMessage(int retCode);
    void queryParamByName(int retCode, const QJsonArray &arrParam);
    void replyRetouchSkin(int nCode, const QJsonObject &jsonObj);
    void replyAIGCStyleList(int retCode, const QJsonObject &jsonObj, const QJsonArray &arrStyle);
    void replyAIGCRandom(int retCode, const QJsonObject &jsonObj);
    void replyAIGCTxtGenerateImg(int retCode, const QJsonObject &jsonObj);
    void replyAIGCImgGenerateImg(int retCode, const QJsonObject &jsonObj);
    void replyAIGCImgGenerateImgByTurbo(int retCode, const QVariantMap &resultMap);
    void replyAIGCImgGenerateImgByTurboFlux(int retCode, const QVariantMap &resultMap);
    void replyAIGCImgGenerateImgByExtras(int retCode, const QVariantMap &resultMap);
    void replyAIGCImgGenerateImgByPC(int retCode, const QVariantMap &resultMap);
    void replyGetUserShareUrl(int retCode, const QVariantMap &resultMap);
    void replyAIMagicPenFilling(int retCode, const QJsonObject &jsonObj);
    void replyLocalModelPrompt(int retCode, const QString &promptResult);
    void replyLocalModelCheckfile(int retCode, const QString &strResult);

public slots:
    // ---- Replies whose values the controller reshapes (the others are relayed as they come)
    void onLogined(bool bSuccess, int nCode, const QString &strNickName, const QString &strToken,
                   const QString &strMsg);
    void onGetUserInfo(int nCode, const QJsonObject &infoObj);
    void onUploadProgress(const QString &strTag, const QString &strFilename, const QString &strUploadFile,
                          qint64 bytesSent, qint64 bytesTotal);
    void onUploadFinish(const QString &strTag, bool bSuccess, const QString &strFilename,
                        const QString &strUploadFile, const QString &strUrl);
    void onDownloadProgress(const QString &strTag, const QString &strFilename, const QString &strDownloadPath,
                            qint64 bytesReceived, qint64 bytesTotal);
    void onDownloadFinish(const QString &strTag, bool bSuccess, const QString &strFilename,
                          const QString &strDownloadPath);
    void onFaceSeparate(int nCode, const QString &strFilePath, const QString &strResultFile);
    void onStylizeImage(int nCode, const QString &strFilePath, const QString &strResultFile);
    void onOnlineCutout(int nCode, const QJsonObject &jsonObj);
    void onOnSplitTheSky(int nCode, const QJsonObject &jsonObj);
    void onOnlineSuperPoints(int nCode, const QJsonObject &jsonObj);
    // Also called directly by the local AI service with its own finished picture, so that
    // a local result reaches every listener like a cloud one.
    void onReplyAIGCImgGenerateImgByTurbo(int nCode, const QVariantMap &resultMap);
    // The client's other replies reach the signal of their name straight (the relay table);
    // these doors hand one on the same way, for a caller that has a reply to give.
    void onGetUserMessageList(int retCode, const QJsonArray &arr);
    void onReplyViewUserMessage(int retCode);
    void onQueryParamByName(int retCode, const QJsonArray &arr);
    void onReplyRetouchSkin(int nCode, const QJsonObject &jsonObj);
    void onReplyAIGCStyleList(int retCode, const QJsonObject &jsonObj, const QJsonArray &arrStyle);
    void onReplyAIGCRandom(int retCode, const QJsonObject &jsonObj);
    void onReplyAIGCTxtGenerateImg(int retCode, const QJsonObject &jsonObj);
    void onReplyAIGCImgGenerateImg(int retCode, const QJsonObject &jsonObj);
    void onReplyAIGCImgGenerateImgByTurboFlux(int retCode, const QVariantMap &resultMap);
    void onReplyAIGCImgGenerateImgByExtras(int retCode, const QVariantMap &resultMap);
    void onReplyAIGCImgGenerateImgByPC(int retCode, const QVariantMap &resultMap);
    void onReplyGetUserShareUrl(int retCode, const QVariantMap &resultMap);
    void onReplyAIMagicPenFilling(int retCode, const QJsonObject &jsonObj);
    void onReplyLocalModelPrompt(int retCode, const QString &promptResult);
    void onReplyLocalModelCheckfile(int retCode, const QString &strResult);

    // ---- Phone transfer: relay socket, direct links and registration -------------------------
    void onIMConnected();
    void onIMDisconnected();
    void onIMError(QAbstractSocket::SocketError socketError);
    void onIMHostFound();
    void onIMProxyAuthenticationRequired(const QNetworkProxy &proxy, QAuthenticator *authenticator);
    void onIMStateChanged(QAbstractSocket::SocketState socketState);
    void onIMBytesWritten(qint64 bytes);
    void onIMReadyRead();
    void onAcceptError(QAbstractSocket::SocketError socketError);
    void onNewConnection();
    void onServerConnected();
    void onServerDisconnected();
    void onServerError(QAbstractSocket::SocketError socketError);
    void onServerHostFound();
    void onServerProxyAuthenticationRequired(const QNetworkProxy &proxy, QAuthenticator *authenticator);
    void onServerStateChanged(QAbstractSocket::SocketState socketState);
    void onServerBytesWritten(qint64 bytes);
    void onServerReadyRead();
    void onP2PConnected();
    void onP2PDisconnected();
    void onP2PError(QAbstractSocket::SocketError socketError);
    void onP2PHostFound();
    void onP2PProxyAuthenticationRequired(const QNetworkProxy &proxy, QAuthenticator *authenticator);
    void onP2PStateChanged(QAbstractSocket::SocketState socketState);
    void onP2PBytesWritten(qint64 bytes);
    void onP2PReadyRead();
    void onRegisterTimeout();

private:
    // Relays every client reply whose values pass through unchanged (one table).
    void connectRelay();
    QString folderOf(const QString &name) const;
    // The user becomes name: the user folder (created) and the receive folder follow.
    void switchUser(const QString &name);
    void setUpTransfer();
    void writeToRelay(const QString &frame);
    void relayDown();
    void handleAnswer(QTcpSocket *socket, P2pMessage &message, bool fromLink);
    void handleRequest(QTcpSocket *socket, P2pMessage &message, bool fromLink);
    void sendPendingUploads();
    void uploadFile(const QString &guid, const QString &filePath);
    void requestUpload(const QString &guid, const QString &filePath);
    QString remoteNameOf(const QString &filePath, QString &md5) const;
    // The folder and file an offer of sender may be written to; "" when either name is unsafe.
    QString receivePathOf(const QString &sender, const QString &fileName) const;
    // The name an offered file is shown and kept under (format characters dropped); "" when
    // the sender or the name is not safe.
    static QString offeredFileName(const QString &sender, const QString &fileName);
    // Answers an offer nobody is asked about with a refusal; a link it came on is closed.
    void refuseAtOnce(QTcpSocket *socket, P2pMessage &offer, bool fromLink, const QString &why);
    // Takes a received offer into the book and the task list; false when it was refused.
    bool takeOffer(QTcpSocket *socket, P2pMessage &message, bool fromLink);
    bool hasRoomFor(qint64 bytes) const;
    bool isStorageUrl(const QString &url) const;
    void downloadRefused(const QString &guid, const QString &path);
    void openDirectLinkServer();
    void closeDirectLinkServer();
    void updateDirectLinkServer();
    // The peer of an exchange answered with this side's link: its address admits one link.
    void announcePeer(const QString &peer, const QHostAddress &address);
    // The sender whose announced address this is, taken (one link each); "" for none.
    QString takeAnnouncedPeer(const QHostAddress &address);
    bool presentsPairingKey(const P2pMessage &message) const;
    // The message shows a pairing key given out in this run, the current one or an earlier.
    bool presentsIssuedKey(const P2pMessage &message) const;
    // A direct receive ended without the whole file: the listeners hear of the failure.
    void receiveFailed(const QString &guid, const QString &path);
    void watchLink(QTcpSocket *socket);
    void readLinkFrames(QTcpSocket *socket);
    void linkGone(QTcpSocket *socket);
    void pumpLink(QTcpSocket *socket);

    std::unique_ptr<CNetworkUtility> m_client;
    bool m_loggedIn = false;
    CMainControllerConfig m_config;
    QString m_loginAccount;
    QString m_userName;
    QString m_token;
    QTimer m_registerTimer;
    bool m_relayConnected = false;
    QTcpSocket *m_relaySocket = nullptr;
    CIMClient *m_messageBook = nullptr;
    QTcpServer *m_directLinkServer = nullptr;
    bool m_directLinkEnabled = false;
    QString m_pairingKey;
    // Keys given out in this run, newest last: a phone keeps the one it scanned.
    QStringList m_issuedKeys;
    RefusalLog *m_refusals = nullptr;
    bool m_relayRegistered = false;
    struct AnnouncedPeer {
        QString peer;
        QHostAddress address;
        QDeadlineTimer deadline;
    };
    QList<AnnouncedPeer> m_announcedPeers;
    bool m_lastRegistered = false;
    CSendFileTask *m_taskList = nullptr;
    QString m_userFolder;
    QString m_receiveFolder;
    // Frames of the relay; what follows the last complete one waits for the next read.
    P2pFrameReader m_relayTail;
    QString m_relayHost;
    int m_relayPort = 0;
    QString m_localAddress;
    int m_directLinkPort = 0;
    // Register and unregister frames written and not yet answered: other answers are
    // not ours.
    int m_registerAnswersDue = 0;
};
