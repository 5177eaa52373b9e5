/*
 * Serves QML's platform calls on the desktop, mostly by handing them to the Platform helpers, the
 * file dialogs and the message box queue. A picker's result takes a longer path: setPendingResult
 * stores its kind and path, and a single-shot timer emits the matching signal once the main window
 * is in front. The two boxes that wait for an answer share their tickets with the close methods,
 * which can withdraw a box while the asking call is still waiting.
 */
#include "CPlatformAPI.h"

#include "CMainController.h"
#include "CVDAppInstance.h"
#include "CVDMsgBoxQueue.h"
#include "CVDTranslator.h"
#include "FileDialogs.h"
#include "FirstFrameGate.h"
#include "PlatformAudioVolume.h"
#include "PlatformNet.h"
#include "PlatformPaths.h"
#include "PlatformShell.h"
#include "PlatformSysInfo.h"
#include "upgradeBusinessImp.h"
#include "PlatformWindow.h"
#include "ImageUtil.h"

#include <QMetaMethod>
#include <QImageReader>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>

namespace {
// Milliseconds before a pending result is first tried, and again between tries while the window is
// in the background.
constexpr int ResultInterval = 300;
constexpr int QuestionClosed = 0x400000;

QWidget *mainWindow()
{
    return CVDAppInstance::GetInstance()->mainWindow();
}
} // namespace

CPlatformAPI::CPlatformAPI(QObject *parent)
    : QObject(parent)
    , m_net(new PlatformNet(this))
{
    m_resultTimer.setSingleShot(true);
    m_resultTimer.setInterval(ResultInterval);
    connect(&m_resultTimer, &QTimer::timeout, this, &CPlatformAPI::SLOT_PlatformTimeout);
    m_appVersion = PlatformSysInfo::appFileVersion();
    // The connectivity answer is primed in the background; nothing on the first frame asks.
    FirstFrameGate::instance()->whenOpen(this, [this] { m_net->startLookup(networkCheckHost()); });
}

CPlatformAPI::~CPlatformAPI()
{
    // A check of the settings page must not hold the process at exit.
    if (m_updateChecking)
        upgradeBusinessImp::GetInstance()->abortCheck();
}

QStringList CPlatformAPI::queryAppFolders()
{
    return PlatformPaths::appFolders();
}

QString CPlatformAPI::versionSpecies(const QString &version)
{
    const QStringList parts = version.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QStringList numbers = part.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        if (numbers.size() == 4) {
            bool ok = false;
            const short species = numbers.at(2).toShort(&ok);
            return QString::number(ok ? species : 0);
        }
    }
    return QStringLiteral("0");
}

// Types outside 1 to 4, including 0, fall back to still images.
QString CPlatformAPI::albumFilter(int nType)
{
    switch (nType) {
    case 1: return QStringLiteral("Video Files (*.mp4)");
    case 2: return QStringLiteral("Audio Files (*.mp3 *.wav *.wma)");
    case 3: return QStringLiteral("App Files (*.msi *.apk)");
    case 4: return QStringLiteral("Image/Video Files (*.jpg *.jpeg *.png *.bmp *.gif *.mp4)");
    default: return QStringLiteral("Image Files (*.jpg *.jpeg *.png *.bmp *.gif)");
    }
}

QWidget *CPlatformAPI::dialogParent() const
{
    QWidget *window = mainWindow();
    // With a hidden window the dialog gets no parent, rather than being tied to something the user
    // cannot see.
    return window && window->isVisible() ? window : nullptr;
}

QString CPlatformAPI::networkCheckHost() const
{
    const QSettings ini(PlatformPaths::applicationDir() + QStringLiteral("/setting/setting.ini"), QSettings::IniFormat);
    // The default stands in for a missing key only; a key that is present but blank gives an empty
    // host.
    return ini.value(QStringLiteral("Network/CheckHost"), QStringLiteral("localhost")).toString().trimmed();
}

void CPlatformAPI::GetAlbumImage(int, const std::function<void(const QString &)> &callback)
{
    // The callback stays stored after the call, until the next one replaces it. It is not run for
    // an empty path, so the caller hears nothing when no file was chosen.
    m_imageCallback = callback;
    const QString path = FileDialogs::getOpenFileName(
        dialogParent(), QStringLiteral("Load ..."), QString(),
        QStringLiteral("Image (*.bmp *.png *.jpg *.jpeg *.gif *tif *.tiff *.psd)"));
    if (!path.isEmpty() && m_imageCallback)
        m_imageCallback(path);
}

// There is room for one result only: a second one arriving before delivery replaces the first and
// starts the 300 ms again.
void CPlatformAPI::setPendingResult(int kind, const QString &path)
{
    m_pendingKind = kind;
    m_pendingPath = path;
    m_resultTimer.start();
}

QString CPlatformAPI::getAppName() const
{
    return CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_LUMAROO_NAME"),
                                                   QStringLiteral("Pelloryn Image"));
}

QString CPlatformAPI::GetAppCurrentVersion() const
{
    // Asks for the version again, while GetAppVersion answers with the copy taken in the
    // constructor.
    return PlatformSysInfo::appFileVersion();
}

QString CPlatformAPI::getOSVersion() const
{
    return QSysInfo::productVersion();
}

QString CPlatformAPI::getOsType() const
{
    return upgradeBusinessImp::getOsType();
}

bool CPlatformAPI::networkIsOK()
{
    // Answers the last lookup at once and refreshes it in the background.
    m_net->startLookup(networkCheckHost());
    return m_net->lastResult();
}

bool CPlatformAPI::isBackground() const
{
    return !PlatformWindow::isForeground(mainWindow());
}

void CPlatformAPI::ShowNotification(const QString &)
{
    // The message text is not shown; the user only sees the window flash.
    PlatformWindow::flash(mainWindow());
}

void CPlatformAPI::openUrl(const QString &strUrl)
{
    PlatformShell::openUrl(QUrl(strUrl, QUrl::TolerantMode));
}

int CPlatformAPI::GetVolumeValue()
{
    return PlatformAudioVolume::volume();
}

bool CPlatformAPI::SetVolumeValue(int nVol)
{
    return PlatformAudioVolume::setVolume(nVol);
}

QStringList CPlatformAPI::getAlbumImages(int nType)
{
    return FileDialogs::getOpenFileNames(dialogParent(), QStringLiteral("Select one or more files to open"), QString(),
                                         albumFilter(nType));
}

void CPlatformAPI::openImagePicker(const QString &sceneType, const QString &)
{
    // The method is found by name at run time, so openPhotoAlbum must stay invokable with one
    // QString. Renaming it there still compiles, and the picker then just fails to open.
    if (QWidget *window = mainWindow())
        QMetaObject::invokeMethod(window, "openPhotoAlbum", Q_ARG(QString, sceneType));
}

QImage CPlatformAPI::getQImageByFilePath(const QString &filePath) const
{
    QImageReader reader(filePath);
    // The file's content decides the format, not its suffix, so a PNG saved as "a.jpg" still
    // loads.
    reader.setDecideFormatFromContent(true);
    return readImageBounded(reader, filePath);
}

QString CPlatformAPI::getSdcardPath() const
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The result has a leading slash on each platform: "D:/Pictures" becomes "/D:/Pictures", and a
    // path that already starts with one is left alone.
    return pictures.startsWith(QLatin1Char('/')) ? pictures : QLatin1Char('/') + pictures;
}

void CPlatformAPI::showInfoMessageBox(const QString &strTitle, const QString &strContent)
{
    // The queue gets the ticket's address because closeInfoMessageBox must be able to read it
    // while this call is still waiting. Zeroing it afterwards makes a late close do nothing.
    CVDMsgBoxQueue::instance()->askAndWait({strTitle, strContent}, &m_infoTicket);
    m_infoTicket = 0;
}

void CPlatformAPI::closeInfoMessageBox()
{
    // Its one button is its acceptance: withdrawn, it ends as accepted would.
    if (m_infoTicket)
        CVDMsgBoxQueue::instance()->withdraw(m_infoTicket);
}

void CPlatformAPI::showAlertDialog(const QString &title, const QString &message)
{
    CVDMsgBoxQueue::instance()->ask({title, message});
}

void CPlatformAPI::showAlertDialog(const QString &title, const QString &message, const QString &, const QString &)
{
    showAlertDialog(title, message);
}

void CPlatformAPI::showAlertDialog(const QString &title, const QString &message, const QString &, const QString &,
                                   const QString &)
{
    showAlertDialog(title, message);
}

void CPlatformAPI::showErrorWithText(const QString &text, const QString &detailText, int)
{
    // Through the window's message dialog while its main page listens; before it does, as a
    // plain notice.
    if (isSignalConnected(QMetaMethod::fromSignal(&CPlatformAPI::messageDialogAsked)))
        emit messageDialogAsked(text, detailText, QStringLiteral("OK"));
    else
        CVDMsgBoxQueue::instance()->ask({text, detailText});
}

void CPlatformAPI::showSuccessWithText(const QString &text, const QString &detailText, int delay)
{
    // Success takes the same route as an error and carries the same "OK" type, so the receiver
    // cannot tell the two apart by it.
    showErrorWithText(text, detailText, delay);
}

// The type argument has no effect: the box has Yes and No buttons and a question icon whatever is
// passed.
int CPlatformAPI::showQuestionBox(const QString &strTitle, const QString &strContent, int)
{
    CVDMsgBoxQueue::Request request;
    request.title = strTitle;
    request.text = strContent;
    request.buttons = CVDMsgBox::ButtonsYesNo;
    request.icon = CVDMsgBox::IconQuestion;
    const int answer = CVDMsgBoxQueue::instance()->askAndWait(request, &m_questionTicket);
    m_questionTicket = 0;
    // The pages read the answer as the standard buttons' values.
    switch (answer) {
    case CVDMsgBox::ResultYes:
        return QMessageBox::Yes;
    case CVDMsgBox::ResultNo:
        return QMessageBox::No;
    // Whatever is neither Yes nor No reads as Cancel, so a page should test for Yes rather than
    // for "not No".
    default:
        return QMessageBox::Cancel;
    }
}

void CPlatformAPI::closeQuestionBox()
{
    // Zero means no question is waiting. Otherwise the withdrawal ends the wait inside
    // showQuestionBox, which then clears the ticket itself.
    if (m_questionTicket)
        CVDMsgBoxQueue::instance()->withdraw(m_questionTicket);
}

void CPlatformAPI::uploadPublishedPict(const QString &fileSuffix, const QString &filePath)
{
    // Without a main controller the upload is dropped and the caller is not told.
    if (CMainController *controller = CVDAppInstance::GetInstance()->getMainController())
        controller->uploadPublishedPict(fileSuffix, filePath);
}

void CPlatformAPI::SLOT_PlatformTimeout()
{
    if (!PlatformWindow::isForeground(mainWindow())) {
        // The timer is single-shot, so it has to be started again for each try. There is no limit
        // on tries: the result waits as long as the window stays behind others.
        m_resultTimer.start();
        return;
    }
    // A copy, because a receiver may call setPendingResult from within the signal and change
    // m_pendingPath while the others still read their argument.
    const QString path = m_pendingPath;
    switch (m_pendingKind) {
    case 1: emit OnGetCameraImage(path); break;
    case 2: emit OnGetAlbumImage(path); break;
    case 3: emit OnGetCaptureImage(path); break;
    default: break;
    }
}
