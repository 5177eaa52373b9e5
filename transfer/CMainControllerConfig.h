#pragma once

#include "CIMClient.h"

#include <QString>
#include <QStringList>

#include <functional>

// What the main controller is built from: the addresses of its cloud requests, the
// relay and direct-link endpoints of the phone transfer and the root of the per-user
// folders. Plain values; the application instance fills it at start-up.
struct CMainControllerConfig {
    static constexpr int DefaultRetryLimit = 3;
    static constexpr int DefaultConnectTimeoutMs = 2000;
    static constexpr int DefaultLinkIdleMs = 60000;
    static constexpr int DefaultRelayRetryMs = 10000;
    static constexpr int DefaultReregisterMs = 60000;
    static constexpr int DefaultExchangeWindowMs = 30000;
    static constexpr int DefaultOfferLifetimeMs = 10 * 60 * 1000;
    static constexpr int DefaultRefusalLogMs = 60 * 1000;

    QString loginUrl;
    QString userInfoUrl;
    QString uploadUrl;
    QString relayHost;
    int relayPort = 0;
    QString localAddress;
    int directLinkPort = 0;
    QString appDownloadUrl;
    int retryLimit = DefaultRetryLimit;
    QString dataFolder; // the per-user folders are dataFolder + user + "/"
    QString faceSegmentUrl;
    QString styleTransferUrl;
    QString mattingUrl;
    QString skySegmentUrl;
    QString superResolutionUrl;
    QString messageListUrl;
    QString viewMessageUrl;
    QString queryParamUrl;
    QString retouchSkinUrl;
    QString liquifyFaceUrl;
    QString faceBeautyUrl;
    QString faceTidyupUrl;
    QString faceMakeupUrl;
    QString styleListUrl;
    QString randomTemplateUrl;
    QString textToImageUrl;
    QString imageToImageUrl;
    QString turboUrl;
    QString turboFluxUrl;
    QString extrasUrl;
    QString extrasFaceUrl;
    QString pcImageToImageUrl;
    QString shareUrl;
    QString magicPenUrl;
    QString promptTranslationUrl;
    QString checkFileUrl;
    // The service's own storage (its addresses from the installation settings): files
    // offered through the relay are fetched only from these hosts.
    QStringList storageUrls;
    // Free bytes where received files go; empty: the file system's own figure.
    std::function<qint64(const QString &folder)> freeSpace;
    // Time-outs of the phone transfer; tests shorten them.
    int connectTimeoutMs = DefaultConnectTimeoutMs; // an outgoing direct link gives up
    int linkIdleMs = DefaultLinkIdleMs;             // a silent or trickling direct link is closed
    int relayRetryMs = DefaultRelayRetryMs;         // reconnecting after a relay drop
    int reregisterMs = DefaultReregisterMs;         // registering again while connected
    int exchangeWindowMs = DefaultExchangeWindowMs; // a peer's exchange admits its link
    int offerLifetimeMs = DefaultOfferLifetimeMs;   // an unanswered offer stops waiting
    // An unpaired offer not yet on show stops waiting sooner; senders first seen within the
    // contact window share their places (CIMClient).
    int unseenOfferLifetimeMs = CIMClient::DefaultUnseenOfferLifetimeMs;
    int contactWindowMs = CIMClient::DefaultContactWindowMs;
    int refusalLogMs = DefaultRefusalLogMs;         // at most one refusal line this often
};
