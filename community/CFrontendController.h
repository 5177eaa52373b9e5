#pragma once

#include "CVDWebOrrerySystemDlg.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>


// The cloud space, the user's online storage: its web page in a partner-style dialog
// centred over the main window behind a dark overlay, logged in with the user's token.
// Also the scalable pop windows and the reachability check of the partner's server.
// The main window is reached as a plain widget and through its invokable login methods.
class CFrontendController : public QWidget
{
    Q_OBJECT

public:
    static constexpr int CloudSpaceWidth = 1445;
    static constexpr int CloudSpaceHeight = 813;
    static constexpr int DefaultTimeoutMs = 30000;
    static constexpr int CheckTimeoutMs = 15000;

    explicit CFrontendController(QWidget *parent = nullptr);
    ~CFrontendController() override;

    CVDWebOrrerySystemDlg *cloudSpaceDialog() const { return m_cloudSpaceDialog; }
    CVDWebOrrerySystemDlg *popWindow() const { return m_popWindow; }
    QWidget *overlay() const { return m_overlay; }
    // The reachability check of connectToHostOmbraWebUrl against any address.
    bool checkReachable(const QUrl &url);
    // Tests lower the reachability time-out.
    void setCheckTimeout(int ms) { m_checkTimeoutMs = ms; }

signals:
    void sigCheckHttpStatusFinished(bool bHttpStatus);

public slots:
    void onCloudSpaceLoadFinished();
    void onCloudSpaceOnLogout();
    void onCloseCloudSpaceDialog();
    void onCheckHttpStatusReply(QNetworkReply *reply);
    void onTimeout();
    void onError(QNetworkReply::NetworkError code);

public:
    Q_INVOKABLE void showCloudSpaceDialog(bool bShow, int openLabel);
    Q_INVOKABLE void showCloudSpaceDialog(bool bShow) { showCloudSpaceDialog(bShow, 0); }
    Q_INVOKABLE void showOrHidCloudSpace(bool bShow);
    Q_INVOKABLE void showOrHidCloudSpaceAnimation(bool bShow);
    Q_INVOKABLE void showOrHidCloudSpaceUpBtn(bool bShow);
    Q_INVOKABLE void showOrHidAigcDialog(bool) {}
    Q_INVOKABLE void showScalablePopWindow(float wRatio, float hRatio, const QString &url);
    Q_INVOKABLE int getOpenCloudSpaceLabel() const { return m_openLabel; }
    Q_INVOKABLE bool connectToHostOmbraWebUrl();

private:
    void showOrHidCloudSpaceMask(bool bShow);
    // Opens the login page and waits for it; true when the user confirmed it.
    bool askForLogin(QWidget *window);
    void runInCloudSpace(const QString &script);

    QPointer<CVDWebOrrerySystemDlg> m_cloudSpaceDialog;
    QPointer<CVDWebOrrerySystemDlg> m_popWindow;
    QPointer<QWidget> m_overlay;
    QTimer m_timer;
    int m_checkTimeoutMs = CheckTimeoutMs;
    int m_openLabel = 0;
    bool m_showUpload = false;
    bool m_answered = false;
};
