// The application instance's reply relay (configuration record and main controller) and
// the self-update step.
#include "CVDAppInstance.h"

#include "CMainController.h"
#include "CMainControllerConfig.h"
#include "CSendFileItem.h"
#include "CSendFileModel.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "PlatformShell.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {
// The local address in the configuration when no valid entry of the address list is selected.
const QString AnyLocalAddress = QStringLiteral("0.0.0.0");
// The port goes into the configuration, and updateQrcodeString() reads it from there, so the phone
// is told the same port the controller is given.
constexpr int DirectLinkPort = 9394;
constexpr int RelayRetryLimit = 5;
const QString MessageTimerSystemType = QStringLiteral("5");
} // namespace

// Builds the configuration, the transfer list model and the controller, in that order, and then
// connects the controller. m_setting must be set before the call, as it is read without a check.
// The caller also has to have the address list, its index and the download folder ready, because
// they are copied into the configuration here.
void CVDAppInstance::createMainController()
{
    releaseMainController(); // a second init() starts afresh
    auto *config = new CMainControllerConfig;
    const QString base = m_setting->getBackEndUrl();
    // The path is appended to the base as it is. Each path starts with a slash, so a base that
    // ended in one would give two in a row.
    auto endpoint = [&base](const char *path) { return base + QLatin1String(path); };
    config->loginUrl = endpoint("/api/v1/pc/pclogin");
    config->userInfoUrl = endpoint("/api/v1/pc/getUserInfo");
    config->messageListUrl = endpoint("/api/v1/user/message/getmessagelist");
    config->viewMessageUrl = endpoint("/api/v1/user/message/viewmessage");
    config->queryParamUrl = endpoint("/api/v1/common/queryparambyname");
    config->retouchSkinUrl = endpoint("/api/v2/tool/retouchskin");
    config->liquifyFaceUrl = endpoint("/api/v2/tool/liquifyface");
    config->faceBeautyUrl = endpoint("/api/v2/tool/facebeauty");
    config->faceTidyupUrl = endpoint("/api/v2/tool/facetidyup");
    config->faceMakeupUrl = endpoint("/api/v2/tool/facemakeup");
    config->styleListUrl = endpoint("/api/v2/tool/ai/style/queryall");
    config->randomTemplateUrl = endpoint("/api/v2/tool/ai/template/random");
    config->textToImageUrl = endpoint("/api/v2/tool/ai/textgetimg");
    config->imageToImageUrl = endpoint("/api/v2/tool/ai/imggetimg");
    config->turboUrl = endpoint("/api/v3/tool/aigc/sd/imggetimgbyturbo");
    config->turboFluxUrl = endpoint("/api/v3/tool/aigc/sd/imggetimgbyturboflux");
    config->extrasUrl = endpoint("/api/v3/tool/aigc/sd/extrasbase");
    config->extrasFaceUrl = endpoint("/api/v3/tool/aigc/sd/extrasface");
    config->pcImageToImageUrl = endpoint("/api/v3/tool/aigc/sd/imggetimgpc");
    config->shareUrl = endpoint("/api/v1/spread/getusershareurl");
    config->magicPenUrl = endpoint("/api/v3/tool/aigc/sd/imggetimgpc");
    config->promptTranslationUrl = endpoint("/api/v4/album/photo/prompttranslation");
    config->checkFileUrl = endpoint("/api/v4/album/photo/checkfile");

    config->uploadUrl = m_setting->getUploadUrl();
    // The upload address comes first in this list and also stands alone in uploadUrl above.
    config->storageUrls =
        QStringList{m_setting->getUploadUrl(), m_setting->getStorageUploadUrl(), m_setting->getCdnUrl()};
    config->relayHost = m_setting->getServerIp();
    config->relayPort = m_setting->getServerPort();
    config->appDownloadUrl = m_setting->getDownloadAppUrl();
    config->faceSegmentUrl = m_setting->getFaceSegmentUrl();
    config->styleTransferUrl = m_setting->getFaceStylizeUrl();
    config->mattingUrl = m_setting->getImageMattingUrl();
    config->skySegmentUrl = m_setting->getSegmentSkyUrl();
    config->superResolutionUrl = m_setting->getSuperResolutionUrl();

    config->localAddress = AnyLocalAddress;
    // The index may lie outside the list, for instance when the list is empty; the address set
    // above then stays.
    if (m_localIPIndex >= 0 && m_localIPIndex < m_localIPList.size())
        config->localAddress = m_localIPList.at(m_localIPIndex);
    config->directLinkPort = DirectLinkPort;
    config->retryLimit = RelayRetryLimit;
    config->dataFolder = m_downloadFolder;
    // The field has to be set before updateQrcodeString() runs, because that method returns at
    // once without a configuration.
    m_mainControllerConfig = config;
    if (!m_localIPList.isEmpty()) {
        // No controller exists at this point, so this first code carries no pairing key.
        // setPhoneDialogOpen() builds the code again once the dialog opens.
        updateQrcodeString(QStringLiteral("anonymous"));
        emit qrcodeStringChanged();
    }

    m_transferListModel = new CSendFileModel;
    // The model is made before the controller, so the list slots find it from the first signal on.
    m_mainController = new CMainController(*m_mainControllerConfig);
    // The signals are connected after the constructor has returned; one emitted while the
    // controller was being built would reach no slot.
    connectMainController();
}

// Connects each reply of the controller to its slot here. The function pointers let the compiler
// check the argument types, so a changed signal shows up when building. Qt drops the connections
// when the controller is deleted, which is why createMainController() calls this again for each
// new one and no signal is delivered twice.
void CVDAppInstance::connectMainController()
{
    using M = CMainController;
    using I = CVDAppInstance;
    M *c = m_mainController;
    connect(c, &M::userLogin, this, &I::onUserLogin);
    connect(c, &M::userInfo, this, &I::onUserInfo);
    connect(c, &M::userRegister, this, &I::onUserRegister);
    connect(c, &M::userUnregister, this, &I::onUserUnregister);
    connect(c, &M::fileSendReponse, this, &I::onFileSendReponse);
    connect(c, &M::fileSendRequest, this, &I::onFileSendRequest);
    connect(c, &M::uploadProgress, this, &I::onUploadProgress);
    connect(c, &M::uploadFinish, this, &I::onUploadFinish);
    connect(c, &M::downloadProgress, this, &I::onDownloadProgress);
    connect(c, &M::downloadFinish, this, &I::onDownloadFinish);
    connect(c, &M::p2pConnected, this, &I::onP2pConnected);
    connect(c, &M::addSendFile, this, &I::onAddSendFile);
    connect(c, &M::addSendFiles, this, &I::onAddSendFiles);
    connect(c, &M::updateSendFile, this, &I::onUpdateSendFile);
    connect(c, &M::removeSendFile, this, &I::onRemoveSendFile);
    connect(c, &M::clearSendFiles, this, &I::onClearSendFiles);
    connect(c, &M::uploadRequest, this, &I::onUploadRequest);
    connect(c, &M::updateUserInfo, this, &I::onUpdateUserInfo);
    connect(c, &M::onlineImageProcess, this, &I::onImageProcessResult);
    connect(c, &M::onlineUserImageProcess, this, &I::onImageUserProcessResult);
    connect(c, &M::userMessage, this, &I::onUserMessage);
    connect(c, &M::replyViewUserMessage, this, &I::onReplyViewUserMessage);
    connect(c, &M::queryParamByName, this, &I::onQueryParamByName);
    connect(c, &M::replyRetouchSkin, this, &I::onReplyRetouchSkin);
    connect(c, &M::replyAIGCStyleList, this, &I::onReplyAIGCStyleList);
    connect(c, &M::replyAIGCRandom, this, &I::onReplyAIGCRandom);
    connect(c, &M::replyAIGCTxtGenerateImg, this, &I::onReplyAIGCTxtGenerateImg);
    connect(c, &M::replyAIGCImgGenerateImg, this, &I::onReplyAIGCImgGenerateImg);
    connect(c, &M::replyAIGCImgGenerateImgByTurbo, this, &I::onReplyAIGCImgGenerateImgByTurbo);
    connect(c, &M::replyAIGCImgGenerateImgByTurboFlux, this, &I::onReplyAIGCImgGenerateImgByTurboFlux);
    connect(c, &M::replyAIGCImgGenerateImgByExtras, this, &I::onReplyAIGCImgGenerateImgByExtras);
    connect(c, &M::replyAIGCImgGenerateImgByPC, this, &I::onReplyAIGCImgGenerateImgByPC);
    connect(c, &M::replyGetUserShareUrl, this, &I::onReplyGetUserShareUrl);
    connect(c, &M::replyAIMagicPenFilling, this, &I::onReplyAIMagicPenFilling);
}

// Deletes the configuration, the controller and the list model. Deleting null does nothing, so the
// call also works before anything was made. The pointers are set to null because the methods of
// this class test them to learn whether a controller, a configuration or a model exists.
void CVDAppInstance::releaseMainController()
{
    delete m_mainControllerConfig;
    m_mainControllerConfig = nullptr;
    delete m_mainController;
    m_mainController = nullptr;
    delete m_transferListModel;
    m_transferListModel = nullptr;
}

// Asks for the interval of the message poll. The answer arrives in onQueryParamByName(), which
// recognises it by the same MessageTimerName.
void CVDAppInstance::queryMessageTimer()
{
    if (m_mainController)
        m_mainController->doQueryParamByName(MessageTimerName, MessageTimerSystemType);
}

void CVDAppInstance::StartUpgrade(const QString &strFilePath)
{
    // The folder is tidied before it is shown, so the user finds the installer without leftover
    // files beside it.
    cleanUpgradeFolder(strFilePath);
    // A downloaded installer is never started from here: the user is shown where it is.
    const QString folder = QFileInfo(strFilePath).absolutePath();
    // Emitted directly and not through queueMessageDialog(), so the message does not wait for the
    // timer.
    emit showMessageDialog(CVDTranslator::GetInstance()->getString(QStringLiteral("LANG_APP_NAME")),
                           QStringLiteral("downloaded to ") + QDir::toNativeSeparators(folder));
    PlatformShell::openUrl(QUrl::fromLocalFile(folder));
}

// Deletes the files beside the installer and leaves the installer and the subfolders. With
// setup.exe as the installer and old.log and a folder named cache next to it, only old.log goes.
// The path must therefore lie in a folder that holds nothing else worth keeping.
void CVDAppInstance::cleanUpgradeFolder(const QString &strFilePath)
{
    const QFileInfo installer(strFilePath);
    qDebug() << "cleanUpgradeFolder" << installer.fileName() << installer.absolutePath();
    const QDir folder(installer.absolutePath());
    // A relative path would be resolved against the current directory, and a file directly under a
    // root would put the whole top level up for deletion. Both cases, and a folder that does not
    // exist, end here with nothing removed.
    if (!installer.isAbsolute() || !folder.exists() || folder.isRoot())
        return;
    // Files and links only; a link is removed itself, never what it points to.
    const QFileInfoList entries =
        folder.entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // isDir() follows links, so a link to a folder reports true. The second test makes such a
        // link count as a file, and it is removed.
        const bool subfolder = entry.isDir() && !entry.isSymLink();
        if (!subfolder && entry.fileName() != installer.fileName())
            QFile::remove(entry.absoluteFilePath());
    }
}
