#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>

#include "LocalServiceLines.h"

class CHttpDownload;
class CNetworkUtility;
class ConfigingThread;
class QTcpServer;
class QThread;
class QTcpSocket;

// The local-model edition's image-to-image generator: installs the model package into a
// folder the user picks, runs the service script in its environment and feeds it the
// canvas requests over loopback.
class CLocalModelController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool networkIsAvailable READ getNetworkIsAvailable NOTIFY networkIsAvailableChanged)
    Q_PROPERTY(bool isEnviromentReady READ getIsEnviromentReady NOTIFY isEnviromentReadyChanged)
    Q_PROPERTY(bool downloadingModel READ getDownloadingModel NOTIFY downloadingModelChanged)
    Q_PROPERTY(bool configingModel READ getConfigingModel NOTIFY configingModelChanged)
    Q_PROPERTY(bool writeFileError READ getWriteFileError NOTIFY writeFileErrorChanged)
    Q_PROPERTY(QVariantMap modelPath READ getModelPath NOTIFY modelPathChanged)
    Q_PROPERTY(qulonglong downloadSize READ getDownloadSize NOTIFY downloadSizeChanged)
    Q_PROPERTY(qulonglong totalSize READ getTotalSize NOTIFY totalSizeChanged)
    Q_PROPERTY(qulonglong leftSecond READ getLeftSecond NOTIFY leftSecondChanged)
    Q_PROPERTY(qulonglong speedByte READ getSpeedByte NOTIFY speedByteChanged)

public:
    static constexpr double RequiredFreeGiB = 45.0;
    static constexpr int DownloadTimeoutSeconds = 45;
    static constexpr int NetworkCheckIntervalMs = 5000;
    static constexpr int InitTimeoutMs = 30000;
    static constexpr int RequestTimeoutMs = 120000;
    static constexpr int TokenWaitMs = 5000;
    static constexpr int NetworkErrorCode = -1;

    // Where the controller takes what the installation and the application give it;
    // tests replace parts.
    struct Options {
        Options();
        int servicePort = 0;
        bool cloudAssist = false;
        QString environmentName;
        QString tempFolder;  // where the script is written, with a trailing "/"
        QString backEndUrl;
        QString websiteUrl;  // fetched to learn that the network is back
        QString restoredFolder;
        // Free bytes of the volume holding a folder.
        std::function<qint64(const QString &)> freeBytes;
        // Hands a finished request on like a cloud result.
        std::function<void(int, const QVariantMap &)> deliver;
        std::function<void(const QString &, const QString &)> alert;
        // Brings up the set-up page.
        std::function<void()> showSetupPage;
    };

    CLocalModelController();
    // Replaces how every later default Options learns free space (tests); empty restores it.
    static void setFreeBytesProvider(std::function<qint64(const QString &)> provider);
    explicit CLocalModelController(const Options &options);
    ~CLocalModelController() override;

    // How often a cut download probes the website; NetworkCheckIntervalMs unless a test shortens it.
    void setNetworkCheckInterval(int ms) { networkCheckTimer.setInterval(ms); }
    int networkCheckInterval() const { return networkCheckTimer.interval(); }

    Q_INVOKABLE void setModelPath(const QString &strPath);
    Q_INVOKABLE bool downloadLMModel();
    Q_INVOKABLE bool modelIsReady();
    Q_INVOKABLE bool doAIGC(const QVariantMap &requestData);
    Q_INVOKABLE bool doAIGCGenerate(const QVariantMap &requestData, const QString &strPrompt);
    Q_INVOKABLE void doLocalModelPrompt(const QString &strToken, const QString &strPrompt);
    // Looks for an installed package; runs when the editing page first comes up.
    Q_INVOKABLE void checkEnviroment();

    bool getNetworkIsAvailable() const { return networkIsAvailable; }
    bool getIsEnviromentReady() const { return isEnviromentReady; }
    bool getDownloadingModel() const { return downloadingModel; }
    bool getConfigingModel() const { return configingModel; }
    bool getWriteFileError() const { return writeFileError; }
    QVariantMap getModelPath() const { return modelPath; }
    qulonglong getDownloadSize() const { return downloadSize; }
    qulonglong getTotalSize() const { return totalSize; }
    qulonglong getLeftSecond() const { return leftSecond; }
    qulonglong getSpeedByte() const { return speedByte; }

    // The paths of the chosen folder, for pages and tests.
    QString getModelFolder() const { return modelFolder; }
    QString getCondaFolder() const { return condaFolder; }
    QString getModelsFolder() const { return modelsFolder; }
    // The result picture the service writes for a snapshot.
    static QString resultPathFor(const QString &snapshotPath);
    // The listening port while the service runs, else 0.
    quint16 servicePort() const;
    // The running service's process id, else 0.
    qint64 serviceProcessId() const { return serviceProcess.processId(); }

signals:
    void networkIsAvailableChanged();
    void isEnviromentReadyChanged();
    void downloadingModelChanged();
    void configingModelChanged();
    void writeFileErrorChanged();
    void modelPathChanged();
    void downloadSizeChanged();
    void totalSizeChanged();
    void leftSecondChanged();
    void speedByteChanged();

private slots:
    // Set-up.
    void onGetLMLink(int nCode, const QString &strUrl, const QString &strMD5);
    void onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotalReceived, qlonglong bytesTotal);
    void onFinished(QNetworkReply::NetworkError error, const QString &strUrl, const QString &strFilePath,
                    bool bWriteFileError);
    void onConfigProcess(int nResult);
    void onUnzipFinished(bool ok);
    void onInitErrorOccurred(QProcess::ProcessError error);
    void onInitFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onInitReadyReadStandardError();
    void onInitReadyReadStandardOutput();
    void onPerformCheck();
    void onNetworkIsAvailableChanged();

    // The service.
    void onNewConnection();
    void onAcceptError(QAbstractSocket::SocketError socketError);
    void onServerDisconnected();
    void onServerError(QAbstractSocket::SocketError socketError);
    void onServerReadyRead();
    void onReplyLocalModelPrompt(int nCode, const QString &promptResult);
    void onReplyLocalModelCheckfile(int nCode, const QString &strResult);
    void onErrorOccurred(QProcess::ProcessError error);
    void onFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onReadyReadStandardError();
    void onReadyReadStandardOutput();
    void onRequestTimeout();

private:
    void applyModelFolder();
    void setFolderPaths(const QString &folder);
    bool startModelDownload();
    void startConfiging(const QString &filePath);
    void initEnviroment();
    bool updateUserPath();
    void setEnviromentReady(bool ready);
    void setConfigingModel(bool value);
    void setDownloadingModel(bool value);
    void setWriteFileError(bool value);
    void alertFileError();

    void startLocalService();
    void stopLocalService();
    void serviceLost();
    bool processRequest(const QVariantMap &requestData);
    bool processNextRequest();
    void finishRequest();
    void deliverResult();
    void sendMessage(const QJsonObject &message);
    void acceptCandidate(QTcpSocket *socket);
    void handleReply(const QByteArray &line);

    Options options;

    QTcpServer *localServer = nullptr;
    QPointer<QTcpSocket> serviceSocket;
    QProcess serviceProcess;
    QProcess initProcess;
    bool serviceReady = false;
    QString modelFolder;
    QString packageBasePath;
    QString condaFolder;
    QString modelsFolder;
    bool cloudAssist = false;
    bool requestInFlight = false;
    QVariantMap pendingRequest;
    QString lastPrompt;
    QString lastTranslatedPrompt;
    QList<QVariantMap> requestQueue;
    bool isEnviromentReady = false;
    bool downloadingModel = false;
    bool configingModel = false;
    std::unique_ptr<CNetworkUtility> networkClient;
    bool networkIsAvailable = true;
    QVariantMap modelPath;
    qulonglong downloadSize = 0;
    qulonglong totalSize = 0;
    qulonglong leftSecond = 0;
    qulonglong speedByte = 0;
    qint64 sessionBytes = 0;
    QElapsedTimer downloadClock;
    bool writeFileError = false;
    QString downloadUrl;
    QString downloadMd5;
    std::unique_ptr<CHttpDownload> download;
    std::unique_ptr<ConfigingThread> configingThread;
    bool downloadActive = false; // a transfer runs, reported or not
    bool resumePending = false;
    bool resumeAfterNetwork = false;
    QTimer networkCheckTimer;
    QTimer initTimer;
    std::unique_ptr<QThread> unzipThread;

    // Service run state.
    QByteArray serviceToken;
    LocalServiceLines serviceLines;
    QTimer requestTimer;
    bool serviceRestarted = false; // the one restart after a loss is used
    bool serviceDown = true;       // no run, or this run's loss is handled
    bool shuttingDown = false;
};
