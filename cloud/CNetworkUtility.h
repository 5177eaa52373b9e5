/*
 * Turns cloud operations into asynchronous requests: a call takes an address from the URL record
 * in m_config, hands a body and a reply callback to a CHttpItem and returns, and the outcome
 * arrives later as a signal. In between, an on... slot or a private handle... method parses the
 * reply and chooses the code and payload to emit. Receivers must therefore be connected before the
 * call, and the client must live until the answer is in. Signals reach every connected receiver,
 * so overlapping requests of one kind can be told apart only by what the signal carries back.
 */
#pragma once

#include "CHttpItem.h"
#include "NetworkUrlConfig.h"
#include "StyleTransferParams.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

// The client of the application's own cloud service: one request operation per
// endpoint, each sending one CHttpItem and answering through exactly one signal.
// Each owner builds its own client with its own URL record; clients share nothing.
class CNetworkUtility : public QObject
{
    Q_OBJECT

public:
    // The record is taken by value and moved into m_config. The client gets no QObject parent
    // here, so whoever creates it must delete it or give it a parent.
    explicit CNetworkUtility(NetworkUrlConfig config);
    // The request items are deleted by the QObject base, which runs after m_config and
    // m_messagePoll have been destroyed.
    ~CNetworkUtility() override;

    // Returns a reference into the client; a caller that needs the record after the client is gone
    // must copy it.
    const NetworkUrlConfig &urlConfig() const { return m_config; }

    // The file's MD5 as 32 lower-case hex digits; false, digest untouched, when the
    // file does not open.
    static bool getFileMD5(const QString &filePath, QString &md5);

    // ---- Cloud AI image tools ---------------------------------------------------------
    void doFaceBeauty(const QString &token, const QString &imgFile, int sharp, int smooth, int white);
    void doFaceMakeup(const QString &token, const QString &imgFile, int resourceType, int strength, int makeupType);
    void doFaceTidyup(const QString &token, const QString &imgFile, const QVariantList &param);
    void doLiquifyFace(const QString &token, const QString &imgFile, int slimDegree);
    void doRetouchSkin(const QString &token, const QString &imgFile, int retouchDegree, int whiteningDegree);
    void doAIMagicPenEffect(const QString &token, const QVariantMap &params);
    void doFaceSeparate(const QString &token, const QString &imagePath, int width, int height, int size,
                        const QString &saveDir);
    void doStylizeImage(const QString &token, const StyleTransferParams &params);
    void doOnlineCutout(const QString &token, const QString &imagePath, int width, int height,
                        const QString &saveFolder);
    void doSplitTheSky(const QString &token, const QString &imagePath, int width, int height,
                       const QString &saveFolder);
    void doOnlineSuperPoints(const QString &token, const QString &imagePath, const QString &mode, int upscaleFactor,
                             const QString &saveFolder);

    // ---- AI image generation ------------------------------------------------------------
    void doAIGCExtrasImg(const QString &token, const QVariantMap &params);
    void doAIGCExtrasImgPro(const QString &token, const QVariantMap &params);
    void doAIGCImgGenerateImg(const QString &token, const QVariantMap &params);
    void doAIGCImgGenerateImgByPC(const QString &token, const QVariantMap &params);
    void doAIGCImgGenerateImgByTurbo(const QString &token, const QVariantMap &params);
    void doAIGCImgGenerateImgByTurboFlux(const QString &token, const QVariantMap &params);
    void doAIGCTxtGenerateImg(const QString &token, const QVariantMap &params);

    // ---- Generation templates and style lists -------------------------------------------
    void doGetAIGCRandom(const QString &token);
    void doGetAIGCStyleList(const QString &token, const QString &modelGroup);

    // ---- Picture evaluation and same-style pictures -------------------------------------
    void doPicEvaluate(const QString &token, const QVariantMap &params);
    void doGenerateSameStylePictures(const QString &token, const QString &prompt, int width, int height,
                                     int count);
    void doQuerySameStylePicturesResult(const QString &token, const QString &gcid);
    void doSameStylePictureDownload(const QString &eid, const QString &picUuid, const QString &picUrl,
                                    const QString &savePath);

    // ---- Account and messages -----------------------------------------------------------
    void doLogin(const QString &account, const QString &password);
    // Posts an empty body; the token in the address is all that tells the service whose profile is
    // meant. The answer comes through getUserInfo().
    void doGetUserInfo(const QString &token);
    // Asks for the first page of ten messages. While an earlier poll is still unanswered the call
    // only writes a log line: nothing is sent and no signal follows, so a caller must not wait for
    // one answer per call.
    void doGetUserMessageList(const QString &token, int messageId);
    // Marks one message as read on the service. replyViewUserMessage() follows only when the
    // transfer succeeds and the answer is readable, so a caller must not block on it.
    void doViewUserMessage(const QString &token, int messageId);
    // Works in two steps: a POST of params gets an address, then a GET fetches the picture behind
    // it into a local file. replyGetUserShareUrl() is emitted once, after the step that fails or
    // after the file is stored, and carries params back.
    void doGetUserShareUrl(const QString &token, const QVariantMap &params);

    // ---- Server parameters ----------------------------------------------------------------
    void doQueryParamByName(const QString &name, const QString &systype);

    // ---- Materials and canvas presets -----------------------------------------------------
    void doGetMaterialClassList(const QString &materialType);
    void doGetMaterialCatagoryList(const QString &materialType, int cid);
    void doGetMaterialItemList(const QString &materialType, int cid, const QString &searchKey, int currentPage,
                               int pageSize);
    void doGetMaterialList(const QString &materialType, int cid, int catagoryId, int currentPage, int pageSize);
    void doGetCanvasJsonFile(const QString &type, const QString &id, const QString &source);
    void doGetUserFavoriteList();

    // ---- Local model ------------------------------------------------------------------------
    void doLocalModelCheckfile(const QString &token, const QString &filePath);
    void doLocalModelPrompt(const QString &token, const QString &prompt);
    void doGetLMLink(const QString &token);

    // ---- Uploads ------------------------------------------------------------------------------
    void doUploadFile(const QString &strTag, const QString &strFilename, const QString &strUploadFile,
                      const QString &md5);
    void uploadPublishedPict(const QString &type, const QString &localPath);
    // Tests shorten the file upload's inactivity time-out; 0 restores the default.
    static void setUploadTimeoutForTesting(int seconds);

    // ---- Downloads ----------------------------------------------------------------------------
    // With allowed, every redirect hop must pass it too.
    void doDownload(const QString &strTag, const QString &url, const QString &downloadPath,
                    CHttpItem::RedirectCheck allowed = nullptr);
    void doDownloadFile(const QString &url, const QString &folder);
    void doDownloadImage(const QString &classType, const QString &id, const QString &filePath,
                         const QString &opType, const QString &baseName);
    void doGetPuzzleParams(const QString &strMaterialType, const QString &strJsonPath);
    void doGetRemoteImage(const QString &url);

signals:
    // Test bSuccess and not nCode, because an unreadable answer is reported as false with code 0.
    // On success strUid carries the token from the answer and strMsg is empty. When the service
    // refuses, nCode is its code, strMsg its text, and the two other strings are empty.
    void logined(bool bSuccess, int nCode, const QString &strNickName, const QString &strUid, const QString &strMsg);
    // This is the answer, while doGetUserInfo() is the request. infoObj is the "data" member of
    // the reply, or an empty object when that member is missing or of another type. An unreadable
    // reply gives CloudEnvelope::NetworkFailureCode.
    void getUserInfo(int nCode, const QJsonObject &infoObj);
    // The tag and both file strings travel with the numbers, so a receiver connected once can tell
    // several uploads apart.
    void uploadProgress(const QString &strTag, const QString &strFilename, const QString &strUploadFile,
                        qint64 bytesSent, qint64 bytesTotal);
    void uploadFinish(const QString &strTag, bool bSuccess, const QString &strFilename, const QString &strUploadFile,
                      const QString &strUrl);
    // As with uploads, the tag identifies the transfer to receivers that follow more than one.
    void downloadProgress(const QString &strTag, const QString &strFilename, const QString &strDownloadPath,
                          qint64 bytesReceived, qint64 bytesTotal);
    void downloadFinish(const QString &strTag, bool bSuccess, const QString &strFilename,
                        const QString &strDownloadPath);
    // Has the signature that handleMarkedReply() takes as its signal parameter, as stylizeImage()
    // does. Changing the parameters of one means changing the helper and the other signal too.
    void faceSeparate(int nCode, const QString &strFilePath, const QString &strResultFile);
    void stylizeImage(int nCode, const QString &strFilePath, const QString &strResultFile);
    // Matches ObjectSignal, so it can be passed by pointer to handleSaveFolderReply() and
    // sendTypeFileTool(); another parameter list would no longer compile there.
    void onlineCutout(int nCode, const QJsonObject &jsonObj);
    void onlineSuperPoints(int nCode, const QJsonObject &jsonObj);
    // A signal in spite of its prefix: it is emitted by the client and is not one of the reply
    // slots below.
    void onSplitTheSky(int nCode, const QJsonObject &jsonObj);
    void getTextMaterialClassList(int retCode, const QJsonArray &infoObj);
    void getTextMaterialCatagoryList(int retCode, const QJsonArray &infoObj);
    void getTextMaterialItemList(int retCode, const QJsonObject &infoObj);
    void searchTextMaterialItemList(int retCode, const QJsonObject &infoObj);
    void downloadImage(int retCode, const QJsonObject &infoObj, const QString &classType, const QString &id);
    void queryParamByName(int retCode, const QJsonArray &arrParam);
    // infoless failures and empty lists look alike in the array, so read retCode first: an
    // unreadable answer gives CloudEnvelope::NetworkFailureCode with no messages, while an empty
    // page has the service's own code.
    void getUserMessageList(int retCode, const QJsonArray &userMessageObj);
    // Carries the service's code, which may be non-zero, so its arrival alone does not mean that
    // the message was marked. It does not name the message.
    void replyViewUserMessage(int retCode);
    void replyRetouchSkin(int nCode, const QJsonObject &jsonObj);
    void replyAIGCStyleList(int retCode, const QJsonObject &jsonObj, const QJsonArray &arrStyle);
    void replyAIGCRandom(int retCode, const QJsonObject &jsonObj);
    void replyAIGCTxtGenerateImg(int retCode, const QJsonObject &jsonObj);
    void replyAIGCImgGenerateImg(int retCode, const QJsonObject &jsonObj);
    // This and the TurboFlux, Extras and PC answers carry a QVariantMap and fit MapSignal, whereas
    // the two plain generation answers above carry a QJsonObject and fit ObjectSignal. The two
    // kinds cannot be swapped in the shared helpers.
    void replyAIGCImgGenerateImgByTurbo(int retCode, const QVariantMap &resultMap);
    void replyAIGCImgGenerateImgByTurboFlux(int retCode, const QVariantMap &resultMap);
    void replyAIGCImgGenerateImgByExtras(int retCode, const QVariantMap &resultMap);
    void replyAIGCImgGenerateImgByPC(int retCode, const QVariantMap &resultMap);
    void replyGetRemoteImage(bool bSuccess, const QString &strUrl, const QString &strFilePath);
    // resultMap starts as the params of the request, in success and in failure. A failure adds
    // "message"; a success adds the members of the service's "data" and sets "url" to the local
    // path of the stored picture, not to its web address.
    void replyGetUserShareUrl(int retCode, const QVariantMap &resultMap);
    void replyAIMagicPenFilling(int retCode, const QJsonObject &jsonObj);
    void replyPuzzleParams(const QString &strMaterialType, const QString &strJsonPath, int retCode,
                           const QJsonObject &jsonObj);
    void replyCanvasJsonFile(int retCode, const QJsonObject &jsonObj);
    void replyUserFavoriteList(int retCode, const QJsonArray &arrUserFavorite);
    // Unlike getTextMaterialClassList(), it names the material type, so one receiver can serve
    // lists of several types.
    void getMaterialClassList(const QString &strMaterialType, int retCode, const QJsonArray &infoObj);
    void getMaterialCatagoryList(const QString &strMaterialType, int retCode, const QJsonArray &infoObj);
    void getMaterialItemList(const QString &strMaterialType, int retCode, const QJsonObject &infoObj);
    void searchMaterialItemList(const QString &strMaterialType, int retCode, const QJsonObject &infoObj);
    void replyLocalModelPrompt(int retCode, const QString &promptResult);
    void replyLocalModelCheckfile(int retCode, const QString &strResult);
    void getLMLink(int nCode, const QString &strUrl, const QString &strMD5);
    void replyPicEvaluate(int nCode, const QVariantMap &mapResult);
    void replyGenerateSameStylePictures(int nCode, const QVariantMap &mapResult);
    void replyQuerySameStylePicturesResult(int nCode, const QVariantMap &mapResult);
    // Besides the code it has the parameters of doSameStylePictureDownload(), which lets a
    // receiver match the answer to one picture among several.
    void replySameStylePictureDownload(int nCode, const QString &eid, const QString &picUuid, const QString &picUrl,
                                       const QString &savePath);

public slots:
    // Judges the answer by its body and ignores error. The user settings are stored before
    // logined() is emitted, so a directly connected receiver already reads the new values from
    // them.
    void onLogin(QNetworkReply::NetworkError error, const QByteArray &result);
    // Public way into handleUserInfo(), which the reply of doGetUserInfo() reaches directly; both
    // routes give the same signal.
    void onUserInfo(QNetworkReply::NetworkError error, const QByteArray &result);
    void onTextMaterialClassList(QNetworkReply::NetworkError error, const QByteArray &result);
    void onTextMaterialCatagoryList(QNetworkReply::NetworkError error, const QByteArray &result);
    // The search and paging values stand beside the reply in the parameters, so the slot needs no
    // member to remember which request is being answered.
    void onTextMaterialItemList(const QString &materialType, int classId, int catagoryId, const QString &strSearchKey,
                                int startSeq, int endSeq, QNetworkReply::NetworkError error,
                                const QByteArray &result);
    void onDownloadImage(const QString &classType, const QString &id, const QString &strFilePath,
                         const QString &strOpType, const QString &strBaseName, QNetworkReply::NetworkError error,
                         const QByteArray &result);
    void onQueryParamByName(const QString &name, const QString &systype, QNetworkReply::NetworkError error,
                            const QByteArray &result);
    // Ignores error and goes by the body. It emits getUserMessageList() in both of its outcomes
    // and logs only sizes, the code and the newest id.
    void onUserMessageList(QNetworkReply::NetworkError error, const QByteArray &result);
    void onReplyAIGCStyleList(QNetworkReply::NetworkError error, const QByteArray &result,
                              const QString &modelGroup);
    void onReplyAIGCRandom(QNetworkReply::NetworkError error, const QByteArray &result);
    void onReplyPuzzleParams(const QString &strMaterialType, const QString &strJsonPath,
                             QNetworkReply::NetworkError error, const QByteArray &result);
    void onCanvasJsonFile(QNetworkReply::NetworkError error, const QByteArray &result);
    void onUserFavoriteList(QNetworkReply::NetworkError error, const QByteArray &result);
    void onMaterialClassList(const QString &strMaterialType, QNetworkReply::NetworkError error,
                             const QByteArray &result);
    void onMaterialCatagoryList(const QString &strMaterialType, QNetworkReply::NetworkError error,
                                const QByteArray &result);
    void onMaterialItemList(const QString &materialType, int classId, int catagoryId, const QString &strSearchKey,
                            int startSeq, int endSeq, QNetworkReply::NetworkError error, const QByteArray &result);
    void onGetLMLink(QNetworkReply::NetworkError error, const QByteArray &result);

public:
    // Every request's time-outs, in seconds.
    static constexpr int StandardTimeout = 45;
    // Used by the message-list poll, which the server may keep open for long; StandardTimeout
    // would cut such a poll off after 45 seconds.
    static constexpr int LongTimeout = 120;
    static constexpr int FaceSegmentTimeout = 8;
    static constexpr int StylizeTimeout = 10;

private:

    // Makes a fresh item that has not been sent. Callers use it directly when they need a setting
    // before sending or a request that postJson() does not cover, such as a GET.
    CHttpItem *newItem();
    // entry + "?token=<token>", the token percent-encoded.
    static QString withToken(const QString &entry, const QString &token);
    // The only header set here is Accept; the content type is a separate argument of
    // sendRequest(). The GET of a share picture uses the same headers.
    static CHttpItem::Headers acceptJson();
    // A JSON POST of the map (keys in sorted order) with "Accept: application/json".
    // item: one made and set up by the caller (a fresh one when none).
    void postJson(const QString &url, const QVariantMap &body, int timeout, CHttpItem::ReplyCallback onReply,
                  CHttpItem *item = nullptr);

    // Account family: the profile and share-link reply handling.
    void handleUserInfo(QNetworkReply::NetworkError error, const QByteArray &result);
    // The silent handler of the account family: on a transfer error or an unreadable body it
    // returns without emitting.
    void handleViewUserMessage(QNetworkReply::NetworkError error, const QByteArray &result);
    // Ends the operation with a signal only on failure. On code 0 it starts the picture's GET and
    // leaves the answer to handleShareImage(), so params is handed on through both callbacks.
    void handleShareUrl(const QVariantMap &params, QNetworkReply::NetworkError error, const QByteArray &result);
    // Second and last step of the share link. It stores the bytes under a name made from their
    // digest, then joins params and data into one map; where both have a key, data wins.
    void handleShareImage(const QVariantMap &params, const QJsonObject &data, const QString &url,
                          QNetworkReply::NetworkError error, const QByteArray &result);

    // Image tools and generation: the shared reply steps.
    using ResultDone = std::function<void(const QString &savedPath)>;
    using MapSignal = void (CNetworkUtility::*)(int, const QVariantMap &);
    using ObjectSignal = void (CNetworkUtility::*)(int, const QJsonObject &);
    // Fetches a result picture and stores it as folder + MD5 of its bytes + the URL's
    // suffix; done("") when the address is not web, the transfer fails or nothing is written.
    void downloadResult(const QString &url, const QString &folder, ResultDone done);
    // fields is a QMap, so walking through it visits the keys in sorted order, whatever order they
    // were inserted in.
    void sendRetouch(const QString &tool, const QString &entry, const QString &token,
                     const QMap<QString, QString> &fields, const QString &imgFile);
    // Matting, sky and super resolution: "url" of "data", then the result download.
    void handleSaveFolderReply(QNetworkReply::NetworkError error, const QByteArray &result,
                               const QString &imagePath, const QString &saveFolder, ObjectSignal signal);
    // Matting and sky segmentation: one form ("type", "file"), each its own entry and signal.
    void sendTypeFileTool(const QString &entry, const QString &token, const QString &imagePath,
                          const QString &saveFolder, ObjectSignal signal);
    // Face segmentation and style transfer: the URL in the text "data" after marker.
    void handleMarkedReply(QNetworkReply::NetworkError error, const QByteArray &result, const QString &marker,
                           const QString &imagePath, const QString &saveFolder,
                           void (CNetworkUtility::*signal)(int, const QString &, const QString &));
    // The signal is a parameter, so endpoints with the same kind of answer can share one body.
    // MapSignal admits only signals taking an int and a QVariantMap.
    void sendInlineGeneration(const QString &entry, const QString &token, const QVariantMap &params,
                              const QMap<QString, QString> &fields, const QString &imageKey, bool readSeed,
                              MapSignal signal);
    // Takes an ObjectSignal, so of the image generation answers replyAIGCTxtGenerateImg() and
    // replyAIGCImgGenerateImg() fit, and those that carry a map do not.
    void handleDownloadGeneration(QNetworkReply::NetworkError error, const QByteArray &result, ObjectSignal signal);
    // replyGenerateSameStylePictures() and replyQuerySameStylePicturesResult() fit this parameter;
    // replySameStylePictureDownload() does not, since it carries four strings after its code.
    void handleSameStyleReply(QNetworkReply::NetworkError error, const QByteArray &result, MapSignal signal);

    // Transfers family: the storage step of a published picture, and one file GET.
    void storePublishedPict(const QJsonObject &reply, const QString &localPath);
    // A small document read whole (the answer's usual cap).
    void getFile(const QString &url, CHttpItem::ReplyCallback onReply);
    // A file written to path as it arrives, replacing it only once whole; the reply's body
    // is empty.
    void getFileTo(const QString &url, const QString &path, CHttpItem::ReplyCallback onReply,
                   CHttpItem::ProgressCallback onProgress = nullptr, CHttpItem::RedirectCheck allowed = nullptr);

    // Set by the constructor and read when a request is sent. The entries used with withToken()
    // are plain addresses, to which the token is added for that one call.
    NetworkUrlConfig m_config;
    // The message-list poll in flight, if any.
    QPointer<CHttpItem> m_messagePoll;
};
