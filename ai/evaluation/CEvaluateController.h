#pragma once

#include "CObjectListModel.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include <memory>

class CNetworkUtility;

// The picture evaluation module: asks the cloud service to judge the canvas (or a
// same-style picture), asks for four pictures in the same style and polls for them, keeps
// the current result for the QML pages, a stack of results the pages walk back through,
// and every completed evaluation of the signed-in user in "history.json".
// Requests (CEvaluateController.cpp), the result record (CEvaluateControllerResult.cpp),
// the stack and the history (CEvaluateControllerHistory.cpp).
class CEvaluateController : public QObject
{
    Q_OBJECT

public:
    enum EvaluateState {
        EvaluateStateNone = 0,
        EvaluateStateEvaluateGenerating = 1,
        EvaluateStateCanvasSnapShotFailed = 2,
        EvaluateStateGenerateEvaluateSuccess = 3,
        EvaluateStateGenerateEvaluateFailed = 4,
        EvaluateStateSameStylePicGenerating = 5,
        EvaluateStateSameStylePicGenerateSuccess = 6,
        EvaluateStateSameStylePicGenerateFailed = 7,
    };
    Q_ENUM(EvaluateState)

    // Polling of a same-style generation; tests lower it.
    static constexpr int SameStylePollMs = 5000;
    // An incomplete result is asked for again this often before the evaluation fails.
    static constexpr int MaxEvaluateRetries = 2;
    static constexpr int SameStyleMaxSide = 3000;
    static constexpr int SameStyleCount = 4;
    static constexpr int DimensionCount = 5;
    static constexpr int MaxSameStyleShown = 4;

    explicit CEvaluateController(QObject *parent = nullptr);
    ~CEvaluateController() override;

    // ---- Requests, replies, downloads and page control (CEvaluateController.cpp) ---------
    Q_INVOKABLE bool generateCanvasSnapShotForEvaluate();
    Q_INVOKABLE QString generateEvaluateForCanvasSnapShot();
    Q_INVOKABLE bool generateSameStylePictures();
    Q_INVOKABLE QString generateEvaluateForSameStylePicture(const QString &picUrl);

    // ---- Stack and history (CEvaluateControllerHistory.cpp) -------------------------------
    Q_INVOKABLE void readEvaluateHistoryList();
    Q_INVOKABLE void readEvaluateHistoryDetail(const QString &eid);
    Q_INVOKABLE void pushEvaluateInfoToStack();
    Q_INVOKABLE void popEvaluateInfoFromStack();
    Q_INVOKABLE void clearEvaluateInfoStack();

    // ---- The current result (CEvaluateControllerResult.cpp) ------------------------------
    Q_INVOKABLE QString getCanvasSnapShotImagePath() const;
    Q_INVOKABLE QString getPicDesc() const { return picDesc; }
    Q_INVOKABLE QString getOverallEvaluate() const { return overallEvaluate; }
    Q_INVOKABLE QString getOverallScore() const { return overallScore; }
    Q_INVOKABLE QVariantList getDimensionEvaluateList() const { return dimensionEvaluateList; }
    Q_INVOKABLE QVariantList getSameStylePictures() const { return sameStylePics; }
    Q_INVOKABLE CObjectListModel *getEvaluateHistoryList() const { return evaluateHistoryModel; }
    Q_INVOKABLE bool hasEvaluateHistoryData() const { return hasHistoryData; }
    Q_INVOKABLE int getEvalluateState() const { return evaluateState; }
    Q_INVOKABLE QString getLastErrorMessage() const { return lastErrorMessage; }
    Q_INVOKABLE void showAlertMessage(const QString &alertContent, const QString &title);
    Q_INVOKABLE void doNotifyUUID(const QString &uuid) { emit notifyUUID(uuid); }
    Q_INVOKABLE void doNotifyConfirmDialogAction(const QString &confirm) { emit notifyConfirmDialogAction(confirm); }
    Q_INVOKABLE void downloadFileToLocalStorageDirectory(const QString &actionType, const QString &identifier,
                                                         const QString &fileUrl);
    Q_INVOKABLE bool isPictureEvaluationEnable() const { return true; }
    Q_INVOKABLE void exitEvaluateModule();
    Q_INVOKABLE bool isEvaluateModuleForeground() const;

    // The page that holds the stack of evaluation pages.
    static QString stackPageName();
    // The signed-in user's evaluation folder, made when missing; "" without a pad controller.
    QString getEvaluateFolder() const;
    QString historyFilePath() const;

    // Parsers of outside data (replies and the history file).
    // True when the data list is a complete result; only then the record holds it.
    bool parseEvaluateResult(const QVariantList &data);
    void parseSameStylePictures(const QVariantList &pictures);
    bool parseHistoryEntry(const QVariantMap &entry);
    // The elements of a history file's bytes; empty for anything but a JSON array.
    static QVariantList historyFromBytes(const QByteArray &bytes);
    // The mean of the grades that read as numbers, "%.1f"; "" when none does.
    static QString meanScore(const QVariantList &dimensions);

    QVariantMap getCurrentPicParams() const { return currentPicParams; }
    QString getCurrentEvaluateId() const { return currentEvaluateId; }
    int stackSize() const { return evaluateInfoStack.size(); }
    bool isPolling() const { return sameStyleQueryTimer.isActive(); }
    void setPollingInterval(int ms) { sameStyleQueryTimer.setInterval(ms); }

signals:
    void notifyEvaluateStateChanged(const QString &uuid, int state);
    void notifyPicEvaluateCompleted(const QString &uuid);
    void notifyGenerateSameStylePicturesCompleted(const QString &uuid);
    void notifyReadHistoryListCompleted();
    void notifyReadHistoryDetailCompleted(const QString &eid, bool success);
    void notifyHistoryDataChanged();
    void notifyUUID(const QString &uuid);
    void notifyConfirmDialogAction(const QString &confirm);

private slots:
    void onReplyPicEvaluate(int nCode, const QVariantMap &mapResult);
    void onReplyGenerateSameStylePictures(int nCode, const QVariantMap &mapResult);
    void onQuerySameStyleResultTimerTimeout();
    void onReplyQuerySameStylePicturesResult(int nCode, const QVariantMap &mapResult);
    void onReplySameStylePictureDownload(int nCode, const QString &eid, const QString &picUuid,
                                         const QString &picUrl, const QString &savePath);
    void onUserLogin();

private:
    // What a result's data list says, before it is taken over.
    struct ParsedResult {
        QString description;
        QString overall;
        QString grade;
        QVariantList dimensions;
        QVariantList sameStyle;
        QString score;
    };
    // Walks the items; history entries also carry their same-style lists.
    static ParsedResult walkResult(const QVariantList &data, bool withSameStyle);
    // The reply's completeness test and score; false when incomplete.
    static bool parseResult(const QVariantList &data, ParsedResult &result);

    void setEvaluateState(int state);
    static QString newId();
    void sendEvaluation(const QVariantMap &request);
    void finishLocalCopy(const QString &actionType, const QString &path);

    // Result record.
    void clearEvaluateResult();
    void clearSameStylePictures();
    void resetEvaluation();

    // Stack and history.
    void addEvaluateHistory(const QString &eid, const QString &pid, const QVariantList &data,
                            const QString &score, int width, int height);
    void updateStackTopSameStyle();
    void addSameStyleToHistory(const QString &pid, const QVariantList &pictures);
    QVariantList readHistoryFile();
    // Every field of the kind it is written with.
    static bool isWellFormedEntry(const QVariantMap &entry);
    void writeHistoryFile(const QVariantList &entries);
    // The evaluation folder and a picture id's file in it (the id made safe as a name).
    QString pictureFile(const QString &folder, const QString &pid) const;

    QString currentEvaluateId;
    QVariantMap currentPicParams;
    QString picDesc;
    QString overallEvaluate;
    QString overallScore;
    QVariantList dimensionEvaluateList;
    QString currentSameStylePicsGcid;
    QVariantList sameStylePics;
    QTimer sameStyleQueryTimer;
    QVector<QVariantMap> evaluateInfoStack;
    int evaluateState = EvaluateStateNone;
    QString lastErrorMessage;
    int evaluateRetryCount = 0;
    CObjectListModel *evaluateHistoryModel = nullptr;
    QMutex historyListMutex;
    QMutex historyFileMutex;
    bool historyListLoaded = false;
    bool hasHistoryData = false;
    std::unique_ptr<CNetworkUtility> networkUtility;
    // A same-style request is on the wire and still wanted.
    bool sameStyleRequestPending = false;
};
