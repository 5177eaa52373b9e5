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
#include "Log.h"
#include "RefusalLog.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {
// The recent targets are stored under this key as one string, newest first, with a colon between
// them.
const QString RecentTargetKey = QStringLiteral("transfer/recenttarget");
// Marks a chosen file as one to send; onGetStorageFileFinish() ignores files that come with
// another tag.
const QString UploadImageTag = QStringLiteral("uploadimage");
const QString ImageDescription = QStringLiteral("Image file");
const QString SendEndApi = QStringLiteral("iphoneSendEnd");
constexpr int MaxRecentTargets = 10;
// The delay in milliseconds before onFileSendRequest() gives an answer that it puts off.
constexpr int DelayedAnswerMs = 100;
constexpr int PhoneUploadTimeoutSeconds = 45;
constexpr int SendOverLink = 1;
// This is also the resting value: resetCurrentSend() and a finished send go back to it.
constexpr int SendThroughRelay = 0;

QString askTitle()
{
    return CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_TRANSFER_ASK_TITLE"),
                                                   QStringLiteral("Receive a file?"));
}

// Builds the question once, when the offer arrives. The finished text is kept with the offer, so
// refreshQuestion() can show it again without the file name and size.
QString unpairedOfferQuestion(const QString &sender, const QString &fileName, int fileSize)
{
    // A size of zero or less is treated as unknown and shown as a question mark. In an English
    // locale 1536 bytes read as 1.50 KiB.
    const QString size = fileSize > 0 ? QLocale().formattedDataSize(fileSize) : QStringLiteral("?");
    // The three values go in with one call to arg(). Chained calls would replace a %2 that happens
    // to be part of the sender's name. A translation has to keep all three places.
    return CVDTranslator::GetInstance()
        ->getString(QStringLiteral("IDS_TRANSFER_ASK_UNPAIRED"),
                    QStringLiteral("%1 offers you the file \"%2\" (%3) through the transfer server. This sender "
                                   "never scanned this computer's QR code. Receive the file?"))
        .arg(sender, fileName, size);
}
} // namespace

// Rebuilds the text of the QR code but emits nothing, so the callers emit qrcodeStringChanged()
// themselves. Without a valid address index or a configuration the previous text stays.
void CVDAppInstance::updateQrcodeString(const QString &account)
{
    if (m_localIPIndex < 0 || m_localIPIndex >= m_localIPList.size() || !m_mainControllerConfig)
        return;
    // The pairing key, while the phone dialog shows the code, binds the phone's link to it.
    const QString key = m_mainController ? m_mainController->pairingKey() : QString();
    const QString where =
        QStringLiteral("%1:%2").arg(m_localIPList.at(m_localIPIndex)).arg(m_mainControllerConfig->directLinkPort);
    // The result is the download address, then ?url= with the local address and port, then the key
    // if there is one, then the account. With the key K and the account anonymous it ends in
    // &key=K&account=anonymous; without a key the key part is left out altogether.
    m_qrcodeString = m_mainControllerConfig->appDownloadUrl + QStringLiteral("?url=") + where
                     + (key.isEmpty() ? QString() : QStringLiteral("&key=") + key) + QStringLiteral("&account=")
                     + account;
}

// Selects the local address the phone connects to. The controller learns of it before the QR code
// is rebuilt. An index outside the list is stored and signalled too, but then neither the
// controller's address nor the code changes.
void CVDAppInstance::setLocalIPIndex(int index)
{
    if (index == m_localIPIndex)
        return;
    m_localIPIndex = index;
    emit localIPIndexChanged();
    // The configuration is used without a test of its own, as createMainController() makes it
    // before the controller and releaseMainController() removes both.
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
    // An unchanged value ends here, so a QML binding that writes the value back causes neither
    // another signal nor another write to the settings.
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

// Moves the target to the front of the list, without duplicates. With A, B and C stored, adding C
// gives C, A, B.
void CVDAppInstance::addRecentTarget(const QString &target)
{
    if (target == CMainController::AnonymousUser)
        return;
    m_recentTargets.removeAll(target);
    m_recentTargets.prepend(target);
    // One call adds at most one entry, so dropping the last one is enough to get from 11 back to
    // 10.
    if (m_recentTargets.size() > MaxRecentTargets)
        m_recentTargets.removeLast();
    emit recentTargetChanged();
    storeTransferValues({{RecentTargetKey, m_recentTargets.join(QLatin1Char(':'))}});
}

QString CVDAppInstance::getDownloadPath() const
{
    return m_mainController ? m_mainController->getDownloadPath() : QString();
}

// Switches the direct link on or off together with the phone dialog. The switch comes before the
// QR code, because updateQrcodeString() asks the controller for the pairing key and would
// otherwise put the earlier state into the code. The code is rebuilt on closing as well.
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

// Sends the chosen file over the direct link or through the transfer server, whichever
// m_currentSendType says. Target, file and guid must have been set before. The guid goes along so
// that onFileSendReponse() and onP2pConnected() can tell this send from others.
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
        // Only the way through the server needs its login, which onUserRegister() records. The
        // return comes before addRecentTarget(), so a send that never started does not change the
        // recent targets.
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
    // A cancelled dialog gives an empty path. The file chosen earlier then stays selected.
    if (path.isEmpty())
        return false;
    // Takes the same way as a file from storage, so the path is set and signalled in one place.
    onGetStorageFileFinish(path, UploadImageTag);
    return true;
}

// Gives the answer to an offer, and for an accepted one through the server also starts the
// download. A refusal stops after the answer, and an offer over the link needs no URL to fetch
// from. The answers given by the question methods below end here too.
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

// Puts the send back to its starting state. With the guid cleared, a late reply to the old send no
// longer matches and is ignored by onFileSendReponse() and onP2pConnected().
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
    // Host and port are taken from the configuration, so a changed server has to be entered there
    // before this call. The same pair is stored and used to connect.
    storeTransferValues({{QStringLiteral("transfer/serverip"), m_mainControllerConfig->relayHost},
                         {QStringLiteral("transfer/serverport"), m_mainControllerConfig->relayPort}});
    m_mainController->reconnectServer(m_mainControllerConfig->relayHost, m_mainControllerConfig->relayPort);
}

// ---- The main controller's replies -------------------------------------------------------------

void CVDAppInstance::onUserRegister(bool bSuccess, int)
{
    // This is the login at the transfer server. It is kept apart from m_userLogined, which belongs
    // to the account, and either can be set without the other.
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
    // A reply to an earlier send must not end the current one.
    if (strGUID != m_currentSendGuid)
        return;
    // The signal goes out before the type is reset, so a directly connected listener still sees
    // how the file was sent.
    emit iphoneSendEnd(SendEndApi, nReponse);
    if (m_currentSendType != SendThroughRelay) {
        m_currentSendType = SendThroughRelay;
        emit currentSendTypeChanged();
    }
}

// Decides what happens to an incoming offer. An offer through the server whose sender is not
// paired is either refused at once or put to the user, and the method ends there. The rest are
// accepted, some of them after a short delay.
void CVDAppInstance::onFileSendRequest(const QString &strGUID, const QString &strFrom, const QString &strFilename,
                                       int nFileSize, const QString &, const QString &strUrl, bool bP2P)
{
    // Nothing of an offer is logged before it is taken: a flood would fill the log.
    const bool later = m_autoReceive != 0 && (bP2P || m_autoReceive == 2);
    if (!bP2P && m_autoReceive != 0 && strUrl.isEmpty())
        return; // nothing to fetch: left for the user
    // A file through the relay from a sender that never scanned this computer's QR code is
    // neither stored nor opened before the person says so.
    if (!bP2P && m_mainController && !m_mainController->isPairedOffer(strGUID)) {
        const AskedOffer offer{strGUID, strFrom, strFilename, strUrl, unpairedOfferQuestion(strFrom, strFilename, nFileSize)};
        // The wider refusal is tested first, then the one for this sender. Only an offer that
        // neither covers leads to a question.
        if (m_unpairedRefused)
            refuseUnasked(offer, QStringLiteral("unpaired offers were refused for this run"));
        else if (m_refusedSenders.contains(strFrom))
            refuseUnasked(offer, QStringLiteral("its sender was refused for this run"));
        else
            askAboutOffer(offer);
        return;
    }
    // The lambda holds copies of the strings, since it may run after this method has returned and
    // the references are gone.
    auto answer = [this, strGUID, strFrom, strFilename, strUrl, bP2P] {
        writeLog(QStringLiteral("transfer: accepting offer %1 of \"%2\" from %3").arg(strGUID, strFilename, strFrom));
        acceptFile(strGUID, strFrom, true, bP2P, strFilename, strUrl);
    };
    // With this as the context object, Qt drops the pending call if the instance is destroyed
    // first. Mode 2 delays both kinds of offer, mode 1 only those over the link.
    if (later)
        QTimer::singleShot(DelayedAnswerMs, this, answer);
    else
        answer();
}

void CVDAppInstance::askAboutOffer(const AskedOffer &offer)
{
    // Offers that expired unanswered, or gave their place to this one's sender in the
    // message book, make room first; past this many waiting, the newcomer is refused at once
    // (the message book shares the places among senders). A sender's further offers join its
    // first question.
    refreshQuestion();
    // The test comes before the append, so the queue never grows past MaxAskedUnpaired.
    if (m_askedOffers.size() >= CIMClient::MaxAskedUnpaired) {
        refuseUnasked(offer, QStringLiteral("too many offers wait for the person"));
        return;
    }
    // The refresh after this line removes the offer again if the message book does not list it as
    // waiting, so the book must know an offer before it is asked about.
    m_askedOffers.append(offer);
    refreshQuestion();
}

// Refuses an offer without showing a question. The reason goes to the refusal log and the sender
// gets the ordinary refusal. The link argument is false because only offers through the server
// come this way.
void CVDAppInstance::refuseUnasked(const AskedOffer &offer, const QString &why)
{
    // The log object is made at the first refusal and belongs to the instance, which deletes it as
    // its parent.
    if (!m_offerRefusals)
        m_offerRefusals = new RefusalLog(m_mainControllerConfig ? m_mainControllerConfig->refusalLogMs
                                                                : CMainControllerConfig::DefaultRefusalLogMs,
                                         this);
    m_offerRefusals->refused(offer.guid, why);
    acceptFile(offer.guid, offer.sender, false, false, offer.fileName, offer.url);
}

void CVDAppInstance::answerQuestion(bool yes)
{
    answerSender(yes);
}

// Refuses the sender of the question on show, now and for later offers. The name is kept in
// memory, where onFileSendRequest() looks it up before it would ask again.
void CVDAppInstance::refuseSender()
{
    if (m_askedOffers.isEmpty())
        return;
    const QString sender = m_askedOffers.first().sender;
    m_refusedSenders.insert(sender);
    writeLog(QStringLiteral("transfer: offers from %1 refused by the person for this run").arg(sender));
    answerSender(false);
}

// Refuses the unpaired offers that are waiting, whoever sent them, and sets the flag that makes
// onFileSendRequest() refuse later ones.
void CVDAppInstance::refuseUnpairedOffers()
{
    m_unpairedRefused = true;
    writeLog(QStringLiteral("transfer: every unpaired offer refused by the person for this run"));
    // The list is emptied before the answers go out. An answer may lead to onUpdateSendFile() and
    // from there to refreshQuestion(), which erases from m_askedOffers; a loop over that same list
    // would then use invalid iterators.
    const QList<AskedOffer> waiting = std::exchange(m_askedOffers, {});
    for (const AskedOffer &offer : waiting)
        if (offerWaits(offer.guid))
            acceptFile(offer.guid, offer.sender, false, false, offer.fileName, offer.url);
    refreshQuestion();
}

// Gives one answer to the waiting offers of the sender in front. With A1, B1 and A2 in the queue,
// a yes accepts A1 and A2, and B1 becomes the next question.
void CVDAppInstance::answerSender(bool yes)
{
    if (m_askedOffers.isEmpty())
        return;
    // A copy is needed here: the loop below erases the entry the name comes from.
    const QString sender = m_askedOffers.first().sender;
    QList<AskedOffer> answered;
    for (auto it = m_askedOffers.begin(); it != m_askedOffers.end();) {
        if (it->sender == sender) {
            answered.append(*it);
            // erase() returns the position after the removed entry, so the iterator moves forward
            // only in the other branch. Stepping on after an erase would skip an offer.
            it = m_askedOffers.erase(it);
        } else {
            ++it;
        }
    }
    // The answers are given from a separate list, after the offers have left the queue, for the
    // same reason as in refuseUnpairedOffers().
    for (const AskedOffer &offer : qAsConst(answered)) {
        // Answered in the transfer list meanwhile, or expired: not answered twice.
        if (!offerWaits(offer.guid))
            continue;
        if (yes)
            writeLog(QStringLiteral("transfer: accepting offer %1 of \"%2\" from %3 as the person said")
                         .arg(offer.guid, offer.fileName, offer.sender));
        acceptFile(offer.guid, offer.sender, yes, false, offer.fileName, offer.url);
    }
    refreshQuestion();
}

// Brings the question in line with the offers that still wait. It drops the ones that are settled,
// rebuilds the text for the front offer and signals only what changed. Each method that alters the
// queue calls it at the end, and calling it again without a change emits nothing.
void CVDAppInstance::refreshQuestion()
{
    // The pruning comes first, because the front offer and the count below must come from offers
    // that can still be answered.
    m_askedOffers.erase(std::remove_if(m_askedOffers.begin(), m_askedOffers.end(),
                                       [this](const AskedOffer &offer) { return !offerWaits(offer.guid); }),
                        m_askedOffers.end());
    QString question;
    const QString front = m_askedOffers.isEmpty() ? QString() : m_askedOffers.first().guid;
    if (!m_askedOffers.isEmpty()) {
        const QString sender = m_askedOffers.first().sender;
        // The front offer is part of the count, hence the minus one. With offers from A, A, B and
        // A the count is 3, and the text speaks of 2 more files.
        const auto more = std::count_if(m_askedOffers.cbegin(), m_askedOffers.cend(),
                                        [&sender](const AskedOffer &offer) { return offer.sender == sender; })
                          - 1;
        CVDTranslator *translator = CVDTranslator::GetInstance();
        question = m_askedOffers.first().question;
        if (more == 1)
            question += QLatin1Char(' ')
                        + translator->getString(QStringLiteral("IDS_TRANSFER_ASK_ONE_MORE"),
                                                QStringLiteral("The answer is for one more file of this sender too."));
        else if (more > 1)
            question += QLatin1Char(' ')
                        + translator
                              ->getString(QStringLiteral("IDS_TRANSFER_ASK_MORE"),
                                          QStringLiteral("The answer is for %1 more files of this sender too."))
                              .arg(more);
    }
    // An empty queue gives an empty question, and this signal is how the listeners learn that
    // nothing is left to ask.
    if (question != m_offerQuestion) {
        m_offerQuestion = question;
        emit offerQuestionChanged();
    }
    // On show, the sender's offers wait their whole lifetime for the answer.
    if (!m_askedOffers.isEmpty() && m_mainController) {
        const QString sender = m_askedOffers.first().sender;
        // The other offers of this sender are marked as well, since the one answer covers them
        // too. Offers of other senders are not on show yet and stay unmarked.
        for (const AskedOffer &offer : qAsConst(m_askedOffers))
            if (offer.sender == sender)
                m_mainController->messageBook()->markShown(offer.guid);
    }
    // A sender's further offers change the text of its question, not the question.
    if (front != m_askedFront) {
        // The new front is stored before the signal. A listener that answers at once comes back
        // into this method, which then compares against the current front.
        m_askedFront = front;
        if (!front.isEmpty())
            emit questionAsked(askTitle(), question);
    }
}

// True only while the message book holds the offer, it still waits for the user and its time has
// not run out. Without a controller there is no book, so no offer counts as waiting and the next
// refresh empties the queue.
bool CVDAppInstance::offerWaits(const QString &guid) const
{
    const CIMClient *book = m_mainController ? m_mainController->messageBook() : nullptr;
    const P2pPendingMessage *entry = book ? book->pendingEntry(guid) : nullptr;
    return entry && entry->state == P2pPendingMessage::WaitingForUser && !entry->expiry.hasExpired();
}

void CVDAppInstance::onUploadProgress(const QString &strTag, qlonglong bytesSent, qlonglong bytesTotal)
{
    // Qt reports a total of 0 or -1 when the size is not known. Such a report is skipped: there is
    // no share to work out, and -1 turned into an unsigned number would be huge.
    if (m_transferListModel && bytesTotal > 0)
        m_transferListModel->updateProgress(strTag, quint64(bytesSent), quint64(bytesTotal));
}

// Has no effect; connectMainController() needs the slot for the controller's signal.
void CVDAppInstance::onUploadFinish(const QString &, bool, const QString &) {}

void CVDAppInstance::onDownloadProgress(const QString &strTag, qlonglong bytesReceived, qlonglong bytesTotal)
{
    if (m_transferListModel && bytesTotal > 0)
        m_transferListModel->updateProgress(strTag, quint64(bytesReceived), quint64(bytesTotal));
}

void CVDAppInstance::onDownloadFinish(const QString &strTag, bool bSuccess, const QString &strFilePath)
{
    m_newDownload = true;
    // Success and failure both go to the listeners; only what follows depends on the result.
    emit downloadFinish(strTag, bSuccess, strFilePath);
    // Only pictures the editor reads are opened, and in the editor itself.
    if (!bSuccess || !m_autoOpen || !m_setting->supportFileFormat(strFilePath) || !m_mainWindow)
        return;
    // The window is asked first whether it has the method, so one without it causes no warning.
    // The queued call opens the picture after this slot has returned to the event loop, and Qt
    // keeps a copy of the path until then.
    if (m_mainWindow->metaObject()->indexOfMethod("openDocument(QString)") >= 0)
        QMetaObject::invokeMethod(m_mainWindow, "openDocument", Qt::QueuedConnection, Q_ARG(QString, strFilePath));
}

void CVDAppInstance::onP2pConnected(const QString &strGUID, bool bConnected)
{
    // Only the link of the current send changes the way it is sent. If that link is lost, the type
    // falls back to the transfer server.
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
    // The list model exists only between createMainController() and releaseMainController(), so
    // the list slots test it each time.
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
    // An offer answered in the transfer list is no longer asked about.
    if (!m_askedOffers.isEmpty())
        refreshQuestion();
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

// Posts the file to the upload server and reports the result to the controller. The controller's
// onUploadFinish() is called in both cases: with the address from the reply, or with an empty one
// after a network error.
void CVDAppInstance::onUploadRequest(const QString &strGUID, const QString &strFilename, const QString &strFilePath,
                                     const QString &strMD5)
{
    // The upload server is the one the settings name.
    auto *request = new CHttpItem(this);
    // The reply may arrive after releaseMainController() has deleted the controller. The QPointer
    // is null by then and the result is dropped, where a plain pointer would dangle.
    const QPointer<CMainController> controller(m_mainController);
    const QString url = m_setting->getUploadUrl();
    auto onReply = [controller, strGUID, strFilename, strFilePath](QNetworkReply::NetworkError error,
                                                                   const QByteArray &body) {
        qDebug() << "onUploadRequest reply" << error;
        QString address;
        if (error == QNetworkReply::NoError) {
            const QJsonDocument document = QJsonDocument::fromJson(body);
            // The address is expected as the string url inside the object data. If a level is
            // missing, or the body is not JSON, Qt returns empty values along the chain and the
            // address ends up empty.
            address = document.object().value(QLatin1String("data")).toObject().value(QLatin1String("url")).toString();
        }
        if (controller)
            controller->onUploadFinish(strGUID, error == QNetworkReply::NoError, strFilename, strFilePath, address);
    };
    // The progress of this upload is only logged; it does not reach the transfer list from here.
    auto onProgress = [](qint64 received, qint64 total) { qDebug() << "onUploadRequest progress" << received << total; };
    request->postFile(url, {}, strFilePath, strFilename, QFileInfo(strFilePath).fileName(), strMD5,
                      quint32(QFileInfo(strFilePath).size()), onReply, onProgress, PhoneUploadTimeoutSeconds);
}
