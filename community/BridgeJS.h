#pragma once

#include "QImageEx.h"

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class IBridgeHost;
class QSaveFile;

// The one object the service's web pages call, registered on every web dialog's channel as
// "bridge". Its slots are the pages' protocol: names, argument texts and JSON keys are fixed
// by those pages. Answers are compact JSON with sorted keys, "{}" when there is nothing.
// Pages off the service's own addresses never get the channel (see WebOrigins).
class BridgeJS : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged)

public:
    // The code the cloud-print partner page sends with getPrintInfo.
    static constexpr char CloudPrintChannel[] = "inkvane_cloudprint";
    static constexpr int PrintPacketLength = 0x2000000;
    static constexpr int LargestCanvasImage = 3000;
    static constexpr int DownloadWatchdogMs = 30000;
    static constexpr qint64 LargestDownload = qint64(1) << 30;

    static BridgeJS *GetInstance();

    // The application's side; the main window installs itself, tests a stand-in.
    void setHost(IBridgeHost *host) { m_host = host; }
    IBridgeHost *host() const { return m_host; }
    // Tests lower the download watchdog.
    void setDownloadWatchdog(int ms) { m_watchdogMs = ms; }

    QString content() const { return m_content; }
    void setContent(const QString &value);

    // The partner download target of an address: the SHA-1 hex of the address plus its
    // path's suffix when that is 1 to 5 letters or digits.
    static QString downloadFileName(const QUrl &url);
    // The bytes after the first "base64," of a data URL; false when there is no marker or
    // the text does not decode.
    static bool dataUrlBytes(const QString &value, QByteArray *bytes);
    // A page's JSON object text; false (and an empty object) when it is none.
    static bool readObject(const QString &text, QJsonObject *object);

signals:
    void contentChanged(const QString &str);

public slots:
    void MystringChanged(const QString &str);
    void onFinished();
    void onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void onUploadProgress(qint64 bytesSent, qint64 bytesTotal);
    void onError(QNetworkReply::NetworkError code);
    void onTimeout();
    void getOrrerySystemDataJson(const QString &jsonData);
    void autoLogin(const QString &jsonUserInfo);
    void pcAutoLoginDialog();
    void onWeChartLogin(const QString &jsonUserInfo);
    void popupUrlWindow(const QString &strUrl);
    void upMyUserInfo();
    void getJsonData(const QString &jsonData);
    void getAiCloudSpaceJsonData(const QString &jsonData);
    QString getCanvasInfo(const QString &strData);
    void getOpenCloudSpaceData(const QString &jsonData);
    QString upFileCloudSpace();
    QString upDocViewCloudSpace();
    QString upAigcFileCloudSpace(const QString &aigcFile);
    QString getPrintInfo(const QString &channelcode);
    QString getPrintFile(const QString &jsonPacketIndex);
    QString checkPrintInfo(const QString &jsonPrintInfo);
    void displayLoadAnimation(bool bShow);
    QImageEx getSelectedObjsImage();
    QImageEx getDocToImage();
    QString getUserToken();

private:
    BridgeJS();
    ~BridgeJS() override;

    void openDownloadedResource(const QString &path, const QString &classType, const QString &displayName);
    void openResourceAsDocument(const QString &path, const QString &displayName);
    void releaseReply();
    QString fileRecord(const QString &path, const char *mimeType);

    IBridgeHost *m_host = nullptr;
    QString m_content;
    QString m_downloadPath;
    QString m_classType;
    QString m_displayName;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_downloadFile;
    QTimer m_watchdog;
    int m_watchdogMs = DownloadWatchdogMs;
    bool m_failed = false;
    QString m_printFilePath;
    QByteArray m_printBytes;
    QByteArray m_printText;
    bool m_printTextMade = false;
    int m_printPacketCount = 0;
    int m_printLastPacketLength = 0;
};
