// The application instance's side of the phone transfer: what QML binds to (the QR code,
// the targets, the receive mode, the transfer list) and the main controller's replies.
#include "CVDAppInstance.h"

#include "CHttpItem.h"
#include "CIMClient.h"
#include "CMainController.h"
#include "CMainControllerConfig.h"
#include "CSendFileItem.h"
#include "CSendFileModel.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "FileDialogs.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QSettings>
#include <QTimer>

namespace {
const QString RecentTargetKey = QStringLiteral("transfer/recenttarget");
const QString UploadImageTag = QStringLiteral("uploadimage");
const QString ImageDescription = QStringLiteral("Image file");
const QString SendEndApi = QStringLiteral("iphoneSendEnd");
constexpr int MaxRecentTargets = 10;
constexpr int DelayedAnswerMs = 100;
constexpr int PhoneUploadTimeoutSeconds = 45;
constexpr int SendOverLink = 1;
constexpr int SendThroughRelay = 0;

QString askTitle()
{
    return CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_TRANSFER_ASK_TITLE"),
                                                   QStringLiteral("Receive a file?"));
}

QString unpairedOfferQuestion(const QString &sender, const QString &fileName, int fileSize)
{
    const QString size = fileSize > 0 ? QLocale().formattedDataSize(fileSize) : QStringLiteral("?");
    return CVDTranslator::GetInstance()
        ->getString(QStringLiteral("IDS_TRANSFER_ASK_UNPAIRED"),
                    QStringLiteral("%1 offers you the file \"%2\" (%3) through the transfer server. This sender "
                                   "never scanned this computer's QR code. Receive the file?"))
        .arg(sender, fileName, size);
}
} // namespace

void CVDAppInstance::updateQrcodeString(const QString &account)
{
    if (m_localIPIndex < 0 || m_localIPIndex >= m_localIPList.size() || !m_mainControllerConfig)
        return;
    // The pairing key, while the phone dialog shows the code, binds the phone's link to it.
    const QString key = m_mainController ? m_mainController->pairingKey() : QString();
    const QString where =
        QStringLiteral("%1:%2").arg(m_localIPList.at(m_localIPIndex)).arg(m_mainControllerConfig->directLinkPort);
    m_qrcodeString = m_mainControllerConfig->appDownloadUrl + QStringLiteral("?url=") + where
                     + (key.isEmpty() ? QString() : QStringLiteral("&key=") + key) + QStringLiteral("&account=")
                     + account;
}

void CVDAppInstance::setLocalIPIndex(int index)
{
    if (index == m_localIPIndex)
        return;
    m_localIPIndex = index;
    emit localIPIndexChanged();
    if (m_mainController && index >= 0 && index < m_localIPList.size())
        m_mainController->setLocalAddress(m_localIPList.at(index), m_mainControllerConfig->directLinkPort);
    if (!m_localIPList.isEmpty()) {
        const bool loggedIn = m_mainController && m_mainController->isLoggedIn();
        updateQrcodeString(loggedIn ? m_mainController->userName() : CMainController::AnonymousUser);
        emit qrcodeStringChanged();
    }
}

void CVDAppInstance::setAutoReceive(int mode)
{
    if (mode == m_autoReceive)
        return;
    m_autoReceive = mode;
    emit autoReceiveChanged();
    storeTransferValues({{QStringLiteral("transfer/autoreceive"), mode}});
}

void CVDAppInstance::setAutoOpen(bool open)
{
    if (open == m_autoOpen)
        return;
    m_autoOpen = open;
    emit autoOpenChanged();
    storeTransferValues({{QStringLiteral("transfer/autoopen"), open}});
}

void CVDAppInstance::addRecentTarget(const QString &target)
{
    if (target == CMainController::AnonymousUser)
        return;
    m_recentTargets.removeAll(target);
    m_recentTargets.prepend(target);
    if (m_recentTargets.size() > MaxRecentTargets)
        m_recentTargets.removeLast();
    emit recentTargetChanged();
    storeTransferValues({{RecentTargetKey, m_recentTargets.join(QLatin1Char(':'))}});
}

QString CVDAppInstance::getDownloadPath() const
{
    return m_mainController ? m_mainController->getDownloadPath() : QString();
}

void CVDAppInstance::setPhoneDialogOpen(bool open)
{
    if (!m_mainController)
        return;
    m_mainController->setDirectLinkEnabled(open);
    // Each opening shows a new pairing key.
    if (!m_localIPList.isEmpty()) {
        updateQrcodeString(m_mainController->isLoggedIn() ? m_mainController->userName() : CMainController::AnonymousUser);
        emit qrcodeStringChanged();
    }
}

void CVDAppInstance::sendSelectedFile()
{
    if (!m_mainController)
        return;
    const QString name = QFileInfo(m_selectFile).fileName();
    if (m_currentSendType == SendOverLink) {
        addRecentTarget(m_currentTarget);
        m_mainController->sendFile(m_currentTarget, name, m_selectFile, ImageDescription, QString(), SendOverLink,
                                   m_currentSendGuid);
    } else if (m_currentSendType == SendThroughRelay) {
        if (!m_userIMLogined) {
            CVDTranslator *translator = CVDTranslator::GetInstance();
            queueMessageDialog(
                translator->getString(QStringLiteral("LANG_MSGBOX_INFO"), QStringLiteral("Information")),
                translator->getString(QStringLiteral("LANG_LOGINIMSERVERFAILED"),
                                      QStringLiteral("Not connected to the transfer server: log in and try again.")));
            return;
        }
        addRecentTarget(m_currentTarget);
        m_mainController->sendFile(m_currentTarget, name, m_selectFile, ImageDescription, QString(),
                                   SendThroughRelay, m_currentSendGuid);
    }
}

bool CVDAppInstance::choosePictureToSend()
{
    const QString path = FileDialogs::getOpenFileName(
        m_mainWindow, CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_TRANSFER_SEND_PICTURE"),
                                                              QStringLiteral("Send picture")),
        QString(), QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tif *.tiff)"));
    if (path.isEmpty())
        return false;
    onGetStorageFileFinish(path, UploadImageTag);
    return true;
}

void CVDAppInstance::acceptFile(const QString &strGUID, const QString &strFrom, bool bAccepted, bool bP2P,
                                const QString &strFilename, const QString &strURL)
{
    if (!m_mainController)
        return;
    // An offer with unsafe names is refused there, and fetching it refused too.
    m_mainController->acceptFile(strGUID, strFrom, bAccepted, bP2P, strFilename);
    if (bAccepted && !bP2P)
        m_mainController->downloadFile(strGUID, strFrom, strURL, strFilename);
}

void CVDAppInstance::resetCurrentSend()
{
    m_currentSendType = SendThroughRelay;
    emit currentSendTypeChanged();
    m_selectFile.clear();
    emit selectFileChanged();
    m_currentTarget.clear();
    emit currentTargetChanged();
    m_currentSendGuid.clear();
}

void CVDAppInstance::reconnectServer()
{
    if (!m_mainControllerConfig || !m_mainController)
        return;
    storeTransferValues({{QStringLiteral("transfer/serverip"), m_mainControllerConfig->relayHost},
                         {QStringLiteral("transfer/serverport"), m_mainControllerConfig->relayPort}});
    m_mainController->reconnectServer(m_mainControllerConfig->relayHost, m_mainControllerConfig->relayPort);
}

// ---- The main controller's replies -------------------------------------------------------------

void CVDAppInstance::onUserRegister(bool bSuccess, int)
{
    m_userIMLogined = bSuccess;
    emit userIMLoginedChanged();
}

void CVDAppInstance::onUserUnregister(bool, int)
{
    m_userIMLogined = false;
    emit userIMLoginedChanged();
}

void CVDAppInstance::onFileSendReponse(const QString &strGUID, int nReponse)
{
    qDebug() << "onFileSendReponse" << nReponse;
    if (strGUID != m_currentSendGuid)
        return;
    emit iphoneSendEnd(SendEndApi, nReponse);
    if (m_currentSendType != SendThroughRelay) {
        m_currentSendType = SendThroughRelay;
        emit currentSendTypeChanged();
    }
}

void CVDAppInstance::onFileSendRequest(const QString &strGUID, const QString &strFrom, const QString &strFilename,
                                       int nFileSize, const QString &strFileDesc, const QString &strUrl, bool bP2P)
{
    qDebug() << "onFileSendRequest" << strGUID << strFrom << strFilename << nFileSize << strFileDesc << bP2P;
    const bool later = m_autoReceive != 0 && (bP2P || m_autoReceive == 2);
    if (!bP2P && m_autoReceive != 0 && strUrl.isEmpty())
        return; // nothing to fetch: left for the user
    // A file through the relay from a sender that never scanned this computer's QR code is
    // neither stored nor opened before the person says so.
    if (!bP2P && m_mainController && !m_mainController->isPairedOffer(strGUID)) {
        askAboutOffer({strGUID, strFrom, strFilename, strUrl, unpairedOfferQuestion(strFrom, strFilename, nFileSize)});
        return;
    }
    auto answer = [this, strGUID, strFrom, strFilename, strUrl, bP2P] {
        qDebug() << "accepting" << strGUID;
        acceptFile(strGUID, strFrom, true, bP2P, strFilename, strUrl);
    };
    if (later)
        QTimer::singleShot(DelayedAnswerMs, this, answer);
    else
        answer();
}

void CVDAppInstance::askAboutOffer(const AskedOffer &offer)
{
    // A flood of offers is not a flood of questions: past this many waiting, they are refused.
    if (m_askedOffers.size() >= CIMClient::MaxWaitingUnpaired) {
        acceptFile(offer.guid, offer.sender, false, false, offer.fileName, offer.url);
        return;
    }
    m_askedOffers.append(offer);
    if (m_askedOffers.size() == 1)
        emit questionAsked(askTitle(), offer.question);
}

void CVDAppInstance::answerQuestion(bool yes)
{
    if (m_askedOffers.isEmpty())
        return;
    const AskedOffer offer = m_askedOffers.takeFirst();
    qDebug() << "offer" << offer.guid << (yes ? "accepted" : "refused") << "by the person";
    if (offerWaits(offer.guid))
        acceptFile(offer.guid, offer.sender, yes, false, offer.fileName, offer.url);
    // Offers answered in the transfer list meanwhile, or expired, are not asked about.
    while (!m_askedOffers.isEmpty() && !offerWaits(m_askedOffers.first().guid))
        m_askedOffers.removeFirst();
    if (!m_askedOffers.isEmpty())
        emit questionAsked(askTitle(), m_askedOffers.first().question);
}

bool CVDAppInstance::offerWaits(const QString &guid) const
{
    const CIMClient *book = m_mainController ? m_mainController->messageBook() : nullptr;
    const P2pPendingMessage *entry = book ? book->pendingEntry(guid) : nullptr;
    return entry && entry->state == P2pPendingMessage::WaitingForUser;
}

void CVDAppInstance::onUploadProgress(const QString &strTag, qlonglong bytesSent, qlonglong bytesTotal)
{
    if (m_transferListModel && bytesTotal > 0)
        m_transferListModel->updateProgress(strTag, quint64(bytesSent), quint64(bytesTotal));
}

void CVDAppInstance::onUploadFinish(const QString &, bool, const QString &) {}

void CVDAppInstance::onDownloadProgress(const QString &strTag, qlonglong bytesReceived, qlonglong bytesTotal)
{
    if (m_transferListModel && bytesTotal > 0)
        m_transferListModel->updateProgress(strTag, quint64(bytesReceived), quint64(bytesTotal));
}

void CVDAppInstance::onDownloadFinish(const QString &strTag, bool bSuccess, const QString &strFilePath)
{
    m_newDownload = true;
    emit downloadFinish(strTag, bSuccess, strFilePath);
    // Only pictures the editor reads are opened, and in the editor itself.
    if (!bSuccess || !m_autoOpen || !m_setting->supportFileFormat(strFilePath) || !m_mainWindow)
        return;
    if (m_mainWindow->metaObject()->indexOfMethod("openDocument(QString)") >= 0)
        QMetaObject::invokeMethod(m_mainWindow, "openDocument", Qt::QueuedConnection, Q_ARG(QString, strFilePath));
}

void CVDAppInstance::onP2pConnected(const QString &strGUID, bool bConnected)
{
    if (strGUID != m_currentSendGuid)
        return;
    m_currentSendType = bConnected ? SendOverLink : SendThroughRelay;
    emit currentSendTypeChanged();
}

void CVDAppInstance::onGetStorageFileFinish(const QString &strPath, const QString &strTag)
{
    if (strTag != UploadImageTag)
        return;
    m_selectFile = strPath;
    emit selectFileChanged();
}

void CVDAppInstance::onAddSendFile(const CSendFileItem &item, bool bAppend)
{
    if (m_transferListModel)
        m_transferListModel->addItem(item, bAppend);
}

void CVDAppInstance::onAddSendFiles(const QList<CSendFileItem> &listItems)
{
    if (m_transferListModel)
        m_transferListModel->addItems(listItems);
}

void CVDAppInstance::onUpdateSendFile(const CSendFileItem &item)
{
    if (m_transferListModel)
        m_transferListModel->updateItem(item);
}

void CVDAppInstance::onRemoveSendFile(const QString &strGUID)
{
    if (m_transferListModel)
        m_transferListModel->removeItem(strGUID);
}

void CVDAppInstance::onClearSendFiles()
{
    if (m_transferListModel)
        m_transferListModel->clear();
}

void CVDAppInstance::onUploadRequest(const QString &strGUID, const QString &strFilename, const QString &strFilePath,
                                     const QString &strMD5)
{
    // The upload server is the one the settings name.
    auto *request = new CHttpItem(this);
    const QPointer<CMainController> controller(m_mainController);
    const QString url = m_setting->getUploadUrl();
    auto onReply = [controller, strGUID, strFilename, strFilePath](QNetworkReply::NetworkError error,
                                                                   const QByteArray &body) {
        qDebug() << "onUploadRequest reply" << error;
        QString address;
        if (error == QNetworkReply::NoError) {
            const QJsonDocument document = QJsonDocument::fromJson(body);
            address = document.object().value(QLatin1String("data")).toObject().value(QLatin1String("url")).toString();
        }
        if (controller)
            controller->onUploadFinish(strGUID, error == QNetworkReply::NoError, strFilename, strFilePath, address);
    };
    auto onProgress = [](qint64 received, qint64 total) { qDebug() << "onUploadRequest progress" << received << total; };
    request->postFile(url, {}, strFilePath, strFilename, QFileInfo(strFilePath).fileName(), strMD5,
                      quint32(QFileInfo(strFilePath).size()), onReply, onProgress, PhoneUploadTimeoutSeconds);
}
