#include "CVDAppInstance.h"

#include "CFrontendController.h"
#include "CLocalModelController.h"

#include "CMultiPageController.h"
#include "CMaterialController.h"
#include "CColorController.h"
#include "CEvaluateController.h"
#include "CCommunityController.h"
#include "COperGuideController.h"
#include "CPadController.h"
#include "CPeScreenManage.h"
#include "CVoiceToTextController.h"
#include "CShapeToolController.h"
#include "CVDPackageDownloadController.h"
#include "CPlatformAPI.h"
#include "CVDAppSetting.h"
#include "SettingsFile.h"
#include "CVDLocalizeManager.h"
#include "CVDTranslator.h"
#include "FirstFrameGate.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSettings>

namespace {
CVDAppInstance *theInstance = nullptr;

constexpr int MsgBoxDelayMs = 100;
constexpr int DefaultMessagePollMs = 600000;
} // namespace

CVDAppInstance *CVDAppInstance::GetInstance()
{
    if (!theInstance)
        theInstance = new CVDAppInstance;
    return theInstance;
}

void CVDAppInstance::ReleaseInstance()
{
    delete theInstance;
    theInstance = nullptr;
}

CVDAppInstance::CVDAppInstance()
    : m_setting(CVDAppSetting::GetInstance())
{
}

CVDAppInstance::~CVDAppInstance()
{
    // The local AI service: ends its child before the controllers it reports to go.
    delete m_localModelController;
    m_localModelController = nullptr;
    releaseAigcController();
    releaseMainController();
    delete m_transferSettings; // writes pending values
    m_transferSettings = nullptr;
    delete m_platformAPI;
    m_platformAPI = nullptr;
    delete m_multiPageController;
    m_multiPageController = nullptr;
    delete m_materialController; // stops the material worker and waits for it
    m_materialController = nullptr;
    delete m_padController;
    m_padController = nullptr;
    delete m_communityController;
    m_communityController = nullptr;
    delete m_operGuideController;
    m_operGuideController = nullptr;
    delete m_shapeToolController;
    m_shapeToolController = nullptr;
    delete m_colorController;
    m_colorController = nullptr;
    delete m_evaluateController;
    m_evaluateController = nullptr;
    delete m_voiceToTextController;
    m_voiceToTextController = nullptr;
    delete m_screenManage;
    m_screenManage = nullptr;
    delete m_frontendController;
    m_frontendController = nullptr;
    delete m_packageDownloadController;
    m_packageDownloadController = nullptr;
    // Controllers that may still translate go before the translator does, and the
    // engine, released after us, must not keep asking a deleted translator.
    CVDLocalizeManager *localize = CVDLocalizeManager::GetInstance();
    if (localize->getLocalizeInterface() == static_cast<ILocalize *>(CVDTranslator::GetInstance()))
        localize->setLocalizeInterface(nullptr);
    CVDTranslator::ReleaseInstance();
    m_setting = nullptr;
}

void CVDAppInstance::init()
{
    m_appVersion = QStringLiteral("V ");
    emit appVersionChanged();
    m_userLogined = false;
    m_userIMLogined = false;

    m_platformAPI = new CPlatformAPI;
    // Said once a run, after the call that wrote: the values in memory stay, the file keeps
    // its earlier content.
    connect(
        SettingsFile::notice(), &SettingsFile::notSaved, this,
        [this](const QString &path, const QString &why) {
            emit showMessageDialog(translated("IDS_MSGBOX_WARN_TITLE"),
                                   translated(QStringLiteral("IDS_SETTINGS_NOT_SAVED_BECAUSE"), QStringLiteral("The settings were not saved: %1. The earlier settings are kept:")).arg(why) + QLatin1Char(' ') + path);
        },
        Qt::QueuedConnection);

    m_msgBoxTimer.setInterval(MsgBoxDelayMs);
    m_msgBoxTimer.setSingleShot(true);
    connect(&m_msgBoxTimer, &QTimer::timeout, this, &CVDAppInstance::onMsgboxTimeout);
    m_messagePollTimer.setInterval(m_messagePollInterval == -1 ? DefaultMessagePollMs : m_messagePollInterval);
    connect(&m_messagePollTimer, &QTimer::timeout, this, &CVDAppInstance::onUserMessageTimeout);
    if (!m_messagePollTimer.isActive())
        m_messagePollTimer.start();

    // The account: a log-off through the settings fetches the message list anew.
    connect(m_setting, &CVDAppSetting::afterUserLogout, this, &CVDAppInstance::resetUserMessageState,
            Qt::UniqueConnection);

    CVDTranslator::GetInstance();
    // Only the running instance gets here: no settings write of another can be under way.
    for (const QString &path : {m_setting->getConfigPath(), m_setting->getUserSettingPath()})
        SettingsFile::removeLeftovers(path);
    openTransferSettings();
    m_userToken = m_setting->getUserToken();

    const QStringList targets = m_transferSettings->value(QStringLiteral("transfer/recenttarget"), QString())
                                    .toString()
                                    .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    m_recentTargets << targets;
    m_autoReceive = m_transferSettings->value(QStringLiteral("transfer/autoreceive"), 2).toInt();
    keepTransferValue(QStringLiteral("transfer/autoreceive"), m_autoReceive);
    m_autoOpen = m_transferSettings->value(QStringLiteral("transfer/autoopen"), true).toBool();
    keepTransferValue(QStringLiteral("transfer/autoopen"), m_autoOpen);

    collectLocalAddresses();
    m_downloadFolder = m_setting->getDownloadPath();
    if (!QDir(m_downloadFolder).exists())
        QDir().mkpath(m_downloadFolder);
    createMainController();

    m_currentSendType = 0;
    emit currentSendTypeChanged();
    m_selectFile.clear();
    emit selectFileChanged();
    m_currentTarget.clear();
    emit currentTargetChanged();
    m_currentSendGuid.clear();

    // Controllers, none with a parent, in this order as they are built: package downloads,
    // AI generation, page list, materials, editing page, colours, community, picture
    // evaluation, operation guide, shape tool, dictation, screens, cloud space, local AI
    // model. Then the "messagetimer" parameter query through the main controller, once the
    // window's first frame is out.
    if (!m_packageDownloadController)
        m_packageDownloadController = new CVDPackageDownloadController;
    createAigcController();
    if (!m_multiPageController)
        m_multiPageController = new CMultiPageController;
    if (!m_materialController)
        m_materialController = new CMaterialController;
    if (!m_padController)
        m_padController = new CPadController;
    if (!m_shapeToolController)
        m_shapeToolController = new CShapeToolController;
    if (!m_colorController)
        m_colorController = new CColorController;
    if (!m_evaluateController)
        m_evaluateController = new CEvaluateController;
    if (!m_voiceToTextController) {
        m_voiceToTextController = new CVoiceToTextController;
        // The AI tool bar hears dictation through the editing page's controller.
        if (m_padController) {
            connect(m_voiceToTextController, &CVoiceToTextController::recognizerResult, m_padController,
                    &CPadController::notifyXfRecognizerResult);
            connect(m_voiceToTextController, &CVoiceToTextController::recognizerEnd, m_padController,
                    &CPadController::notifyXfRecognizerEnd);
        }
    }
    if (!m_screenManage)
        m_screenManage = new CPeScreenManage;
    if (!m_communityController)
        m_communityController = new CCommunityController;
    if (!m_operGuideController)
        m_operGuideController = new COperGuideController;
    if (!m_frontendController)
        m_frontendController = new CFrontendController;
    // The local AI service, only in its edition.
    if (!m_localModelController && m_setting->isEnableVorezLM())
        m_localModelController = new CLocalModelController;
    FirstFrameGate::instance()->whenOpen(this, [this] { queryMessageTimer(); });
}

void CVDAppInstance::openTransferSettings()
{
    const QString path = m_setting->getConfigPath();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
    // The file carries the account token; the settings writer keeps the mode of an
    // existing file, so it is made owner-only before the first write.
    QFile file(path);
    if (file.exists() || file.open(QIODevice::WriteOnly))
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.close();
    m_transferSettings = new QSettings(path, QSettings::IniFormat);
}

void CVDAppInstance::keepTransferValue(const QString &key, const QVariant &value)
{
    // The file is rewritten only when the value is missing or was not in its stored form.
    const QVariant stored = m_transferSettings->value(key);
    if (!stored.isValid() || stored.toString() != value.toString())
        storeTransferValues({{key, value}});
}

void CVDAppInstance::storeTransferValues(const QVector<QPair<QString, QVariant>> &values)
{
    if (!m_transferSettings)
        return;
    // Nothing may wait in the reader: its own write would go out unchecked.
    m_transferSettings->sync();
    SettingsFile::update(m_transferSettings->fileName(), values);
    // Reads the file again.
    m_transferSettings->sync();
}

void CVDAppInstance::collectLocalAddresses()
{
    const QList<QHostAddress> addresses = QNetworkInterface::allAddresses();
    for (const QHostAddress &address : addresses) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        const QString text = address.toString();
        if (text != QLatin1String("127.0.0.1"))
            m_localIPList << text;
    }
    m_localIPIndex = m_localIPList.size() - 1;
}

void CVDAppInstance::setUsername(const QString &name)
{
    if (name == m_username)
        return;
    m_username = name;
    emit usernameChanged();
}

void CVDAppInstance::setPassword(const QString &password)
{
    if (password == m_password)
        return;
    m_password = password;
    emit passwordChanged();
}

void CVDAppInstance::setCurrentSendType(int type)
{
    if (type == m_currentSendType)
        return;
    m_currentSendType = type;
    emit currentSendTypeChanged();
}

void CVDAppInstance::setCurrentTarget(const QString &target)
{
    if (target == m_currentTarget)
        return;
    m_currentTarget = target;
    emit currentTargetChanged();
}

