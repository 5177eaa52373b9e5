// Documents family: the current page as PNG files for printing, sharing and the web
// bridge's cloud print, share links, the share folder, filed transfers and the AI
// scheduler's resumption after a tool.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CAdvanceRawReader.h"
#include "CHttpApi.h"
#include "CObjectListModel.h"
#include "CPadController.h"
#include "CPsdPageBuilder.h"
#include "CPlatformAPI.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "CVDWebOrrerySystemDlg.h"
#include "EngineCodes.h"
#include "EpsImageHandler.h"
#include "FileUtil.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "PartnerWebPages.h"
#include "WaitCursor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <functional>

namespace {

// Design size of the cloud-print page's dialog.
constexpr int kCloudPrintDialogWidth = 1200;
constexpr int kCloudPrintDialogHeight = 800;

// A shared picture above this many pixels is reduced to fit the share size.
constexpr qint64 SharePixelLimit = 4000000;
constexpr int ShareFitSide = 2000;
const QString SharePage = QStringLiteral("VdShareImage.qml");
const QString CuteSharePage = QStringLiteral("./pad/VdShareImageForCuteTheme.qml");

// <data>tmp/<folder>/<local time>.png, after making "tmp" and then "tmp/<folder>" one
// level each: a deeper folder that is missing is not made, and the save then fails.
QString outputFilePath(const QString &folder)
{
    const QDir data(CVDAppSetting::GetInstance()->getAppDataPath(false));
    data.mkdir(QStringLiteral("tmp"));
    data.mkdir(QStringLiteral("tmp/") + folder);
    return CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/") + folder + QLatin1Char('/')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) + QStringLiteral(".png");
}

// How a file becomes the picture that is shared: the file to send, or "" when it cannot be
// read.
using ShareConversion = std::function<QString(CVDMainWindow *window, const QString &file, const QString &png)>;

QString savedAsPng(const QImageEx &picture, const QString &png)
{
    return !picture.isNull() && picture.save(png, "PNG") ? png : QString();
}

QString decodedToPng(CVDMainWindow *, const QString &file, const QString &png)
{
    QImageEx picture;
    return picture.load(file) ? savedAsPng(picture, png) : QString();
}

QString psdCompositeToPng(CVDMainWindow *, const QString &file, const QString &png)
{
    return savedAsPng(CPsdPageBuilder::flattenedPicture(file), png);
}

// At the EPS reader's own scale (72 dpi), in RGB, without anti-aliasing.
QString epsRenderedToPng(CVDMainWindow *, const QString &file, const QString &png)
{
    constexpr int ShareEpsDpi = 72;
    constexpr int NoAntiAliasing = 0;
    return savedAsPng(QImageEx(EpsImageHandler::readFile(file, ShareEpsDpi, EpsImageHandler::Rgb, NoAntiAliasing)),
                      png);
}

// Developed with the RAW reader's default settings, as a file opened without changes would be.
QString rawDevelopedToPng(CVDMainWindow *, const QString &file, const QString &png)
{
    CAdvanceRawReader reader;
    reader.readWithThread(file, QVariantMap(), false);
    QImage picture;
    reader.waitForImage(picture);
    return savedAsPng(QImageEx(picture), png);
}

QString nativePreview(CVDMainWindow *window, const QString &file, const QString &)
{
    QString folder;
    QString name;
    if (!window->getExPreviewImage(file, folder, name) || !QFileInfo(folder + name).isFile())
        return QString();
    return folder + name;
}

// By lower-case suffix; "raw" stands for every camera RAW file.
const QHash<QString, ShareConversion> &shareConversions()
{
    static const QHash<QString, ShareConversion> table{
        {QStringLiteral("tif"), decodedToPng},      {QStringLiteral("tiff"), decodedToPng},
        {QStringLiteral("psd"), psdCompositeToPng}, {QStringLiteral("pvd"), nativePreview},
        {QStringLiteral("pvt"), nativePreview},     {QStringLiteral("pnd"), nativePreview},
        {QStringLiteral("pnt"), nativePreview},     {QStringLiteral("eps"), epsRenderedToPng},
        {QStringLiteral("raw"), rawDevelopedToPng},
    };
    return table;
}

} // namespace

QImageEx CVDMainWindow::renderPageForOutput(IVdPage *page)
{
    if (!page)
        return QImageEx();
    return QImageEx(page->renderAreaToImage(page->getPageRect(), QColor(255, 255, 255, 0)));
}

QString CVDMainWindow::createCloudPrintFile()
{
    if (!d->m_framework || !d->m_framework->getCurrentDocument())
        return QString();
    const QString path = outputFilePath(QStringLiteral("cloudPrint"));
    const QImageEx picture = renderPageForOutput(GetCurrentPage());
    return savedAsPng(picture, path);
}

void CVDMainWindow::showCloudPrintingDialog()
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const double scale = setting->getObjectWidthRatio();
    const int width = int(kCloudPrintDialogWidth * scale);
    const int height = int(kCloudPrintDialogHeight * scale);
    if (!d->m_cloudPrintDialog) {
        d->m_cloudPrintDialog = CVDWebOrrerySystemDlg::create(width, height, QStringLiteral("cloudPrint"), true);
        d->m_cloudPrintDialog->setObjectName(QStringLiteral("cloudPrintDialog"));
    }
    if (!setting->getUserLogon()) {
        doShowDialog(getLoginQmlName(), QString(), true, 0, 0, setting->getScreenWidth(), setting->getScreenHeight(),
                     true);
        return;
    }
    const QString url = setting->isOnlineMode() ? PartnerWebPages::cloudPrintUrl(setting->getCloudPrintingUrl())
                                                : QString();
    d->m_cloudPrintDialog->setTitle(
        CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_SHORTCUTS_CLOUD_PRINT"), QStringLiteral("Cloud print")));
    d->m_cloudPrintDialog->setParentGeometry(x(), y(), this->width(), this->height());
    d->m_cloudPrintDialog->loadUrl(url, QString());
    d->m_cloudPrintDialog->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
    d->m_shortcutEnabled = false;
    QPointer<CVDWebOrrerySystemDlg> dialog = d->m_cloudPrintDialog;
    dialog->exec();
    d->m_shortcutEnabled = true;
}

QString CVDMainWindow::createPngFile(const QString &strPath, const QSize &qsize)
{
    if (!d->m_framework || !d->m_framework->getCurrentDocument())
        return QString();
    const QString path = outputFilePath(strPath);
    QImageEx picture = renderPageForOutput(GetCurrentPage());
    if (picture.width() > qsize.width() || picture.height() > qsize.height())
        picture = picture.scaled(qsize, Qt::KeepAspectRatio, Qt::FastTransformation);
    return savedAsPng(picture, path);
}

QString CVDMainWindow::saveFileForPrint(int maxWidth, int maxHeight)
{
    if (!d->m_framework || !d->m_framework->getCurrentDocument())
        return QString();
    const QString path = outputFilePath(QStringLiteral("print"));
    WaitCursor wait;
    QImageEx picture = renderPageForOutput(GetCurrentPage());
    if (picture.isNull())
        return QString();
    double scale = 1.0;
    if (picture.width() > maxWidth || picture.height() > maxHeight) {
        const int oldWidth = picture.width();
        picture = picture.scaled(QSize(maxWidth, maxHeight), Qt::KeepAspectRatio, Qt::FastTransformation);
        scale = double(picture.width()) / oldWidth;
    }
    if (savedAsPng(picture, path).isEmpty())
        return QString();
    emit notifyPrintImgSaved(path, scale);
    return path;
}

QString CVDMainWindow::saveFileForShare()
{
    if (!d->m_framework || !d->m_framework->getCurrentDocument())
        return QString();
    const QString path = outputFilePath(QStringLiteral("share"));
    WaitCursor wait;
    QImageEx picture = renderPageForOutput(GetCurrentPage());
    if (qint64(picture.width()) * picture.height() > SharePixelLimit)
        picture = picture.scaled(QSize(ShareFitSide, ShareFitSide), Qt::KeepAspectRatio, Qt::FastTransformation);
    if (savedAsPng(picture, path).isEmpty())
        return QString();
    emit notifyShareImgSaved(path);
    return path;
}

void CVDMainWindow::share()
{
    if (d->m_framework && d->m_framework->getCurrentTool() == ToolCode::AiMagicPen) {
        d->m_aiMagicPenMaskFlag = true;
        setObjBeforeDoAiMagicPenEffect(true);
    }
    CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
    const bool cute = pad && pad->cuteTheme();
    showDialog(cute ? CuteSharePage : SharePage, QStringLiteral("picResource=edit"), true, 0, 0, width(), height(),
               true);
    // The cute page waits for the picture instead of asking for it.
    if (cute)
        saveFileForShare();
}

void CVDMainWindow::upload()
{
    showDialog(QStringLiteral("VdUploadToAlbum.qml"), QStringLiteral("picResource=edit"), true, 0, 0, width(), height(), true);
}

bool CVDMainWindow::uploadToAlbum(const QString &localFilePath, const QString &photoName, int albumId)
{
    return postClient()->uploadToAlbum(localFilePath, photoName, albumId);
}

void CVDMainWindow::uplocalPictureToAlbum(const QString &localFilePath, const QString &activetyno,
                                          const QString &titleName)
{
    postClient()->uplocalPictureToAlbum(localFilePath, activetyno, titleName);
}

bool CVDMainWindow::createShareLink(const QString &localFilePath, int nPeriod)
{
    // Signed out, the request would go under the device's token: links belong to a user.
    if (!CVDAppSetting::GetInstance()->getUserLogon())
        return false;
    const QFileInfo info(localFilePath);
    if (!info.isFile() || !info.isReadable())
        return false;
    QTemporaryFile temporary(QDir::tempPath() + QStringLiteral("/inkvane_share_XXXXXX"));
    if (!temporary.open())
        return false;
    const QString png = QStringLiteral("%1.%2").arg(temporary.fileName(), QStringLiteral("png"));
    const QString kind = isRawImageFile(localFilePath) ? QStringLiteral("raw") : info.suffix().toLower();
    QString shared = localFilePath;
    const auto conversion = shareConversions().constFind(kind);
    if (conversion != shareConversions().constEnd()) {
        // A file that does not decode: nothing to send.
        shared = (*conversion)(this, localFilePath, png);
        if (shared.isEmpty())
            return false;
    }
    return postClient()->createShareLink(shared, nPeriod);
}

void CVDMainWindow::checkShareDir()
{
    const QDir data(CVDAppSetting::GetInstance()->getAppDataPath(false));
    data.mkdir(QStringLiteral("tmp"));
    data.mkdir(QStringLiteral("tmp/share"));
}

void CVDMainWindow::addFileTransfer(const QString &name, const QVariantMap &map)
{
    const QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("transfer_files/") + safeIdName(name) + QLatin1Char('/');
    if (!QDir().mkpath(folder))
        return;
    const QString source = map.value(QStringLiteral("pic_path")).toString();
    const QString fileName = safeFileName(QFileInfo(source).fileName());
    const QString target = folder + fileName;
    if (!fileName.isEmpty() && !QFileInfo::exists(target) && QFile::copy(source, target))
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVariantMap filed = map;
    filed.insert(QStringLiteral("pic_path"), target);

    CPlatformAPI *platform = CVDAppInstance::GetInstance()->getPlatformAPI();
    QVariantMap record;
    QVariantList items;
    if (platform && filed.value(QStringLiteral("user_name")).toString() == platform->getReceiveAccount()) {
        QVariantMap item;
        for (const char *key : {"user_name", "user_pic", "pic_path", "transfer_state"})
            item.insert(QLatin1String(key), filed.value(QLatin1String(key)).toString());
        items << item;
        record.insert(QStringLiteral("list"), items);
    }
    if (d->m_transferFileItemModel)
        d->m_transferFileItemModel->append(items);
    if (d->m_transferFileListModel) {
        if (d->m_transferFileListModel->findItem(QStringLiteral("list_name"), name) < 0)
            record.insert(QStringLiteral("list_name"), name);
        d->m_transferFileListModel->append(record);
    }
    if (platform)
        platform->doTransmitPicture(source);
}

