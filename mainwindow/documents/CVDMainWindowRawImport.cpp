// Documents family: a camera RAW file opens through the development dialog, whose live
// preview the reader thread decodes; the document takes the reader's last picture.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CAdvanceRawReader.h"
#include "PageString.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace {

// Opens a camera RAW file in two steps: doOpenRawImageOption shows the dialog and tells whether
// the user confirmed, and loadRawDocument turns the reader's picture into a document.
const QString RawDialogPage = QStringLiteral("VdRawImageOpen.qml");

} // namespace

bool CVDMainWindow::doOpenRawImageOption(const QString &filePath)
{
    // A local event loop lets pending events run for SettleDelayMs before the dialog is shown.
    QEventLoop settle;
    QTimer::singleShot(SettleDelayMs, &settle, &QEventLoop::quit);
    settle.exec();
    setCurDirectory(QFileInfo(filePath).absolutePath());
    emit updateFolderInfo();
    setAppSaveDir(filePath);
    showDialog(RawDialogPage, encodePageString({{QStringLiteral("file"), filePath}}), true, 0, 0, width(), height(),
               true);
    // Blocks until the dialog has answered; a result other than "confirm" counts as cancelled.
    return waitModalResult(RawDialogPage) == QLatin1String("confirm");
}

int CVDMainWindow::loadRawDocument(const QString &path, const QString &objectType, const QString &baseName)
{
    if (!d->m_rawReader)
        return ResultNothing;
    QImage picture;
    // Blocks until the reader hands over its picture. A null one means the decoding failed, which
    // is reported to the user.
    d->m_rawReader->waitForImage(picture);
    if (picture.isNull()) {
        showMessageFileReadError(path);
        return ResultNothing;
    }
    // Set before slotCreateObjectFinish, so the handshake is already in place when the object is
    // created.
    d->m_loadHandshake = 1;
    slotCreateObjectFinish(new QImageEx(picture), false, objectType, path, baseName);
    buildHistoricalData(path);
    return ResultLoaded;
}

void CVDMainWindow::notifyPickedIccProfile(const QString &filePath, const QString &sceneType)
{
    emit notifyPickedIccProfilePath(filePath, sceneType);
}
