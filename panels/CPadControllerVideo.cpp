// The editing page controller's pictures-to-video export for the tablet pages: the output
// name, the frames and the encoder's argument text. The encoder itself is the platform's.
#include "CPadController.h"

#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "IPanelHost.h"
#include "Pict2VideoCommand.h"

#include <QDateTime>
#include <QStandardPaths>

namespace {
// Joined straight onto getAppDataPath(false) with no separator added between the two.
const QString FrameFolder = QStringLiteral("tmp/pict2Video/");
} // namespace

QString CPadController::getSavePict2VideoTempFilePath()
{
    getProductionPath();
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/lumaroo-")
        + genCurTimeString() + QStringLiteral(".mp4");
}

// Gathers the request and lets Pict2VideoCommand turn it into the argument text; nothing is
// encoded here. An empty string means there is no command: no host, no pictures, or the host could
// not link them. The linking is tried only once the count is known not to be zero.
QString CPadController::getSavePict2VideoCommand(const QString &globalFolderString, const QString &specialEffect,
                                                 const QString &bitRateValue, const QString &currentWidthHeight,
                                                 double onePictTime, const QString &idMusicFolder,
                                                 const QString &typeOption)
{
    IPanelHost *window = m_host;
    if (!window || window->getTotalImages() == 0 || !window->setAllImageItemLinkPath())
        return QString();
    Pict2VideoCommand::Request request;
    request.count = window->getTotalImages();
    request.frameFolder = CVDAppSetting::GetInstance()->getAppDataPath(false) + FrameFolder;
    request.output = globalFolderString;
    // The effect arrives as its displayed label, so it is compared with the translated one. A
    // label in another language than the current one counts as no fade.
    request.fade = specialEffect == translated(QStringLiteral("IDS_GRADUALLY_ENTER_AND_EXIT"), QStringLiteral("FadeInOut"));
    request.bitRate = bitRateValue;
    request.size = currentWidthHeight;
    request.seconds = onePictTime;
    request.music = idMusicFolder;
    request.sizeOption = typeOption;
    request.hardware = CVDAppSetting::GetInstance()->getEnabledHardAcc();
    return Pict2VideoCommand::build(request);
}

// Ignores its argument and reports 0 each time.
int CPadController::doSavePict2VideoFile(const QString &)
{
    // The finished video stays where the encoder wrote it.
    return 0;
}

// Month and day only: 5 March gives "0305". Two exports on one day get the same name, and so do
// exports on that day in different years.
QString CPadController::genExpVideoFileName()
{
    return QDate::currentDate().toString(QStringLiteral("MMdd"));
}
