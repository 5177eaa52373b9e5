/*
 * Gives script two ways of reaching the service. Requests sent through the application instance
 * come back to the onReply slots, which store the result, emit a signal of their own, or both.
 * Requests sent through m_httpApi answer a script callback or end in replyGetUserAIGCRecordByGCID.
 * A picture series lives in m_remaining and m_seriesRequest. m_pending ties the record list to the
 * two timers: listing a running record fills it and starts them, and details with a nonzero status
 * take the record out again.
 */
#pragma once

#include <QJSValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <memory>

class CAIGCBaseInfo;
class CHttpApi;
class CObjectListModel;

// The cloud AI generation controller of the AI panels: forwards every generation kind to
// the application instance and relays the replies, runs picture series, keeps the style
// lists, the random parameters and the server's samplers, and serves the image-to-video
// page (records, polling of running generations, start, saving a video).
class CAIGCController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool bStyle READ getBStyle NOTIFY styleChanged)
    Q_PROPERTY(QStringList aiModeList READ getAiModeList NOTIFY aiModeListChanged)

public:
    // Polling of running image-to-video generations; tests lower the intervals.
    static constexpr int ProgressIntervalMs = 1000;
    // Each tick asks for the details of every pending record, one request apiece.
    static constexpr int StatusIntervalMs = 60000;
    // One thirtieth in single precision, as the progress bars have always crept.
    static constexpr double ProgressStep = double(1.0f / 30.0f);
    // Checked before a step is added: from 0, the 26th step gives about 0.867 and the 27th about
    // 0.90000005, where the bar waits for the real status.
    static constexpr double ProgressLimit = 0.9;
    // Offered to the script through its getter; a list request uses the pageSize in its own
    // parameters.
    static constexpr int RecordPageSize = 12;
    // The record kinds (aiType) of image-to-video generations and of the ones never listed here.
    static constexpr int ImageToVideoRecords = 5;
    // Replies of this kind reach the callback or the signal but change no row.
    static constexpr int UnlistedRecords = 12;

    explicit CAIGCController(QObject *parent = nullptr);
    ~CAIGCController() override;

    bool getBStyle() const { return m_bStyle; }
    QStringList getAiModeList() const { return m_aiModeList; }

    // ---- Generation requests and style lists -------------------------------------------
    Q_INVOKABLE void doGetAIGCStyleList(const QString &modelGroup);
    Q_INVOKABLE void doGetAIGCStyleList();
    // iType is not sent; it comes back in aigcRandomNotifiUpParameter.
    Q_INVOKABLE void doGetAIGCRandom(int iType);
    // generate_number in params sets how many pictures are asked for, one after another.
    Q_INVOKABLE void doAIGCTxtGenerateImg(const QVariantMap &params);
    Q_INVOKABLE void doAIGCImgGenerateImg(const QVariantMap &params);
    Q_INVOKABLE void doAIGCImgGenerateImgByTurbo(const QVariantMap &params);
    Q_INVOKABLE void doAIGCImgGenerateImgByTurboFlux(const QVariantMap &params);
    Q_INVOKABLE void doAIGCExtrasImg(const QVariantMap &params);
    Q_INVOKABLE void doAIGCExtrasImgPro(const QVariantMap &params);
    Q_INVOKABLE void doAIGCImgGenerateImgByPC(const QVariantMap &params);
    Q_INVOKABLE QObject *getAIGCStyleModel() const;
    Q_INVOKABLE QObject *getAIGCStyleModelTurbo() const;
    Q_INVOKABLE QObject *getAIGCStyleModelFlux() const;
    Q_INVOKABLE QObject *getAIGCStyleModelImgVideo() const;
    Q_INVOKABLE QObject *getAIGCImageToVideoRecords() const;
    Q_INVOKABLE CAIGCBaseInfo *getAIGCRandom() const;
    Q_INVOKABLE void doGetUserShareUrl(const QVariantMap &params);
    Q_INVOKABLE bool checkImageSizeValid(const QString &filePath);
    Q_INVOKABLE bool checkImageRatioVaild(const QString &filePath);
    // The callback gets the path of the written copy, or an empty text on failure, before the call
    // returns.
    Q_INVOKABLE void imageCrop(const QString &filePath, QObject *receiver, QJSValue jsCallback);
    // The denoising bounds have no signal of their own: server values may replace the defaults 75
    // and 85, and aiModeListChanged follows.
    Q_INVOKABLE int getFineModeDenoisingMinValue() const { return m_fineModeDenoisingMin; }
    Q_INVOKABLE int getFineModeDenoisingMaxValue() const { return m_fineModeDenoisingMax; }

    // ---- Records, polling, image to video and saving (CAIGCControllerRecords.cpp) --------
    Q_INVOKABLE void getUserAIGCRecordsList(const QVariantMap &params, QObject *receiver, QJSValue jsCallback);
    // Takes the data object of a list reply, in which list and currPage are required.
    Q_INVOKABLE void initAiToVideoModelAll(const QVariantMap &resultMap);
    // Expects gcid and aiType; isForAutoCheck marks a poll, which may raise the toast. The answer
    // comes as a signal, not as a callback.
    Q_INVOKABLE void getUserAIGCRecordByGCID(const QVariantMap &params);
    Q_INVOKABLE void deletUserAIGCRecordByGCID(const QString &gcid, QObject *receiver, QJSValue jsCallback);
    Q_INVOKABLE void doStartAIGCImageToVideo(const QVariantMap &params, QObject *receiver, QJSValue jsCallback);
    // The callback gets the saved path as text, or -1 as a number after a failure or a cancelled
    // dialog.
    Q_INVOKABLE void saveFileByUrl(const QString &url, QObject *receiver, QJSValue jsCallback);
    // Kept for the script alone; the record model goes by the currPage of each reply.
    Q_INVOKABLE int getUserAIGCRecordsListCurrPage() const { return m_recordPage; }
    Q_INVOKABLE void setUserAIGCRecordsListCurrPage(int currPage) { m_recordPage = currPage; }
    Q_INVOKABLE int getUserAIGCRecordsListPageSize() const { return RecordPageSize; }

    // The gcids of running generations and their shown progress.
    QMap<QString, double> pendingRecords() const { return m_pending; }
    int remainingPictures() const { return m_remaining; }
    bool isProgressTimerActive() const { return m_progressTimer.isActive(); }
    bool isStatusTimerActive() const { return m_statusTimer.isActive(); }
    void setPollingIntervals(int progressMs, int statusMs);
    // The folder of downloaded videos and cropped pictures: the data folder's "tmp/".
    static QString tempFolder();

signals:
    void aigcRandomNotifiUpParameter(int iType);
    void replyAIGCTxtGenerateImg(int retCode, const QJsonObject &jsonObj);
    void replyAIGCImgGenerateImg(int retCode, const QJsonObject &jsonObj);
    void replyAIGCImgGenerateImgByTurbo(int retCode, const QVariantMap &resultMap);
    void replyAIGCImgGenerateImgByTurboFlux(int retCode, const QVariantMap &resultMap);
    void replyAIGCImgGenerateImgByExtras(int retCode, const QVariantMap &resultMap);
    void replyAIGCImgGenerateImgByPC(int retCode, const QVariantMap &resultMap);
    void styleChanged();
    void notifyMessage(const QString &strMessage);
    void aiModeListChanged();
    // Sent with 100 when a series ends, also when an error ended it.
    void notifyGenerateImgStop(int progress);
    void replyGetUserShareUrl(int retCode, const QVariantMap &resultMap);
    void notifyCurStyleChanged(const QString &aiType, const QString &styleEname, const QString &styleName,
                               const QString &styleImageUrl);
    // Carries only the code; on success, a row the record has in the model was updated before.
    void replyGetUserAIGCRecordByGCID(int retCode);

public slots:
    void onReplyAIGCStyleList(int nCode, const QJsonObject &jsonObj, const QJsonArray &arrStyle);
    void onReplyAIGCRandom(int nCode, const QJsonObject &jsonObj);
    void onReplyAIGCTxtGenerateImg(int nCode, const QJsonObject &jsonObj);
    void onReplyAIGCImgGenerateImg(int nCode, const QJsonObject &jsonObj);
    void onReplyAIGCImgGenerateImgByTurbo(int nCode, const QVariantMap &resultMap);
    void onReplyAIGCImgGenerateImgByTurboFlux(int nCode, const QVariantMap &resultMap);
    void onReplyAIGCImgGenerateImgByExtras(int nCode, const QVariantMap &resultMap);
    void onReplyAIGCImgGenerateImgByPC(int nCode, const QVariantMap &resultMap);
    void onQueryParamByName(int retCode, const QJsonArray &arrParam);
    void onReplyGetUserShareUrl(int retCode, const QVariantMap &resultMap);
    // Raises the shown progress only, without asking the service.
    void onGenerateProgressTimeout();
    void onGenerateStatusTimeout();

private:
    // Tells seriesReplied which request to send again; both kinds use the same counter.
    enum class SeriesKind { Text, Image };
    void startSeries(SeriesKind kind, const QVariantMap &params);
    void sendSeriesRequest(SeriesKind kind);
    // Counts a reply of the series and answers whether the series has ended.
    bool seriesReplied(SeriesKind kind, int nCode);
    CObjectListModel *styleListFor(const QString &modelGroup) const;
    void showFinishedVideoToast();
    // params is the map of the request, needed for its gcid and its isForAutoCheck mark.
    void updateRecordFromDetails(const QVariantMap &params, const QJsonObject &reply);

    std::unique_ptr<CHttpApi> m_httpApi;
    CAIGCBaseInfo *m_baseInfo = nullptr;
    CObjectListModel *m_styleModel = nullptr;
    CObjectListModel *m_styleModelTurbo = nullptr;
    CObjectListModel *m_styleModelFlux = nullptr;
    CObjectListModel *m_styleModelImgVideo = nullptr;
    CObjectListModel *m_records = nullptr;
    // An entry stays until details show a nonzero status, no row is found for it, or the record is
    // deleted. The stored progress therefore survives a cleared list.
    QMap<QString, double> m_pending;
    QVariantMap m_seriesRequest;
    // 0 means that no series is running.
    int m_remaining = 0;
    bool m_bStyle = false;
    int m_randomKind = 0;
    QStringList m_aiModeList;
    QTimer m_progressTimer;
    QTimer m_statusTimer;
    int m_recordPage = 1;
    int m_fineModeDenoisingMin = 75;
    int m_fineModeDenoisingMax = 85;
};
