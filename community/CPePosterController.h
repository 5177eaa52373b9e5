#pragma once

#include "CPePosterWorker.h"

#include <QObject>
#include <QThread>
#include <QVariantMap>

#include <memory>

class CNetworkUtility;

// Gathers what a share poster needs from the cloud (the share link's QR picture and the
// user's avatar) and has the worker paint it on the poster thread. Replies count only
// while this controller has its own requests out.
class CPePosterController : public QObject
{
    Q_OBJECT

public:
    explicit CPePosterController(QObject *parent = nullptr);
    ~CPePosterController() override;

    // Starts a poster for the task record ("resultImageFilePath", "reqImageFilePath").
    void doPaintPoster(const QVariantMap &params);

signals:
    void sigPaintPoster(const QVariantMap &parameter, const PosterLook &look);
    void sigPosterFinished(const QVariantMap &parameter);
    void sigPosterFailed();

public slots:
    void onPosterFinished(const QVariantMap &parameter);
    void onReplyGetUserShareUrl(int retCode, const QVariantMap &resultMap);
    void onReplyGetRemoteImage(bool bSuccess, const QString &strUrl, const QString &strFilePath);

private:
    void paintWhenReady();
    void fail();
    static PosterLook currentLook();

    QThread m_thread;
    std::unique_ptr<CNetworkUtility> m_network;
    bool m_shareReady = false;
    bool m_avatarReady = false;
    // Requests of the running poster still out; other replies are not ours.
    bool m_shareAsked = false;
    bool m_avatarAsked = false;
    QString m_avatarUrl;
    QVariantMap m_params;
    QMetaObject::Connection m_shareConnection;
    QMetaObject::Connection m_avatarConnection;
};
