// Documents family: what leaves the document. The current page as PNG files for
// printing, sharing and the web bridge's cloud print, share links, the share folder,
// filed transfers and the AI scheduler's resumption after a tool; the page or the
// selected objects exported as a picture, and the frames of the pictures-to-video export;
// printing the document's pages or a puzzle picture on a system printer or into a PDF
// file, the printer list and the placement of a picture on the paper.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CAdvanceRawReader.h"
#include "SaveFileRules.h"
#include "WaitCursor.h"

#include "CHttpApi.h"
#include "CObjectListModel.h"
#include "CPadController.h"
#include "CPlatformAPI.h"
#include "CPsdPageBuilder.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "CVDWebOrrerySystemDlg.h"
#include "EngineCodes.h"
#include "EpsImageHandler.h"
#include "FileUtil.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ImageUtil.h"
#include "PartnerWebPages.h"
#include "PluginLibrary.h"
#include "Printing.h"
#include "QImageEx.h"
#include "WriteFailure.h"
#include "native/CDocFileSaver.h"

#include <QDateTime>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTemporaryFile>

#include <functional>

namespace {

// Design size of the cloud-print page's dialog.
constexpr int kCloudPrintDialogWidth = 1200;
constexpr int kCloudPrintDialogHeight = 800;

// A shared picture above this many pixels is reduced to fit the share size.
constexpr qint64 SharePixelLimit = 4000000;
// A 4000 by 3000 page has 12 million pixels and becomes 2000 by 1500. A 3000 by 1000 page stays as
// it is, because the pixel count decides and not the longer side.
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
    // The name goes down to the second, so two outputs to one folder within the same second share
    // a path.
    return CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/") + folder + QLatin1Char('/')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) + QStringLiteral(".png");
}

// How a file becomes the picture that is shared: the file to send, or "" when it cannot be
// read.
using ShareConversion = std::function<QString(CVDMainWindow *window, const QString &file, const QString &png)>;

// Returns the path that was written, or "" for a null picture or a failed save. The callers pass
// this on as their own result, which is why they test for an empty string.
QString savedAsPng(const QImageEx &picture, const QString &png)
{
    return !picture.isNull() && picture.save(png, "PNG") ? png : QString();
}

QString decodedToPng(CVDMainWindow *, const QString &file, const QString &png)
{
    QImageEx picture;
    return picture.load(file) ? savedAsPng(picture, png) : QString();
}

// A file that cannot be flattened needs no check here as long as it yields a null picture, which
// savedAsPng turns into "".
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
    // The reading is started here and waitForImage collects the result, so both calls are needed.
    // The empty map stands for the default settings.
    reader.readWithThread(file, QVariantMap(), false);
    QImage picture;
    reader.waitForImage(picture);
    return savedAsPng(QImageEx(picture), png);
}

// Ignores the PNG path it is offered: the preview already lies in the temporary folder, so the
// result can be a JPEG. The file is looked for afterwards because getExPreviewImage answers true
// as soon as the container lists one.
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
    // A suffix that is absent here needs no conversion, and createShareLink sends such a file as
    // it is.
    static const QHash<QString, ShareConversion> table{
        {QStringLiteral("tif"), decodedToPng},      {QStringLiteral("tiff"), decodedToPng},
        {QStringLiteral("psd"), psdCompositeToPng}, {QStringLiteral("pvd"), nativePreview},
        {QStringLiteral("pvt"), nativePreview},     {QStringLiteral("pnd"), nativePreview},
        {QStringLiteral("pnt"), nativePreview},     {QStringLiteral("eps"), epsRenderedToPng},
        {QStringLiteral("raw"), rawDevelopedToPng},
    };
    return table;
}

// The largest frame for the video export. frameSizeFor caps each side by itself.
constexpr int MaxFrameWidth = 1920;
constexpr int MaxFrameHeight = 1080;
const QSize DefaultFrameSize(800, 600);

// None stands for a suffix the picture writer does not handle, and the exports then stop without
// writing.
enum class ExportFormat { None, Png, Jpg, Tiff, Bmp, Webp };

ExportFormat exportFormatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (!CDocFileSaver::writesPicture(suffix))
        return ExportFormat::None;
    if (suffix == QLatin1String("bmp"))
        return ExportFormat::Bmp;
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        return ExportFormat::Tiff;
    if (suffix == QLatin1String("png"))
        return ExportFormat::Png;
    if (suffix == QLatin1String("webp"))
        return ExportFormat::Webp;
    // Whatever the writer accepts and the tests above did not name is written as JPEG.
    return ExportFormat::Jpg;
}

// JPEG and BMP are the ones left out, so their pages are rendered without transparency.
bool keepsAlpha(ExportFormat format)
{
    return format == ExportFormat::Png || format == ExportFormat::Tiff || format == ExportFormat::Webp;
}

// The page as it is shown, as Save As writes it.
QImageEx pageAsShown(IVdPage *page, ExportFormat format)
{
    return QImageEx(CDocFileSaver::pagePicture(page, page->getPageRect().size().toSize(), keepsAlpha(format)));
}

int dotsPerMetre(int dpi)
{
    // 300 dpi is 300 * 100 / 2.54 = 11811.02 dots per metre, cut to 11811.
    return int(dpi * 100 / CentimetresPerInch);
}

QString withPngWhenBare(const QString &path)
{
    // Five characters hold a dot and a suffix of up to four letters. "photo.tiff" is kept, "photo"
    // becomes "photo.png", and "v1.2picture" gets ".png" too because its dot lies further back.
    return path.right(5).contains(QLatin1Char('.')) ? path : path + QStringLiteral(".png");
}

// A picture object's own pixels keep the resolution at which it is shown on the page.
int ownPixelsDotsPerMetre(CVDRootObject *object, const QImageEx &image, int dpi)
{
    const int shownWidth = qRound(object->getRotateObjPos().width());
    // A picture shown 0 pixels wide has no resolution of its own: the document's serves.
    if (shownWidth <= 0)
        return dotsPerMetre(dpi);
    // A picture 2000 pixels wide shown 1000 wide in a 300 dpi document has 2000 * 300 / 1000 = 600
    // dpi, which is 23622 dots per metre. Its size on paper thus matches the page.
    return dotsPerMetre(image.width() * dpi / shownWidth);
}

// Even sides for the video encoder, within full HD.
QSize frameSizeFor(const QSize &page)
{
    int w = page.width();
    int h = page.height();
    // An odd side grows by one: 801 becomes 802. The sides are capped separately, so 3840 by 1000
    // becomes 1920 by 1000 and the proportions change.
    w = w > MaxFrameWidth ? MaxFrameWidth : w + (w % 2);
    h = h > MaxFrameHeight ? MaxFrameHeight : h + (h % 2);
    return QSize(w, h);
}

// The resolution travels with the pixels because a picture's own pixels and a rendering of the
// page usually differ in it.
struct ExportPicture {
    QImageEx image;
    int dotsPerMetre = 0;
};

// The selected objects as a picture: a single picture object's own pixels when the
// format keeps them (PNG, TIFF) and takeOwn allows it, else the objects as the page shows
// them, PNG and WebP on transparent white and the other formats on white.
ExportPicture selectionPicture(IVdPage *page, const QList<CVDRootObject *> &selection, ExportFormat format, int dpi,
                               const std::function<bool(CVDRootObject *, const QImageEx &)> &takeOwn)
{
    // WebP counts as PNG throughout this function, both for the transparent background and for
    // taking a picture's own pixels.
    const bool png = format == ExportFormat::Png || format == ExportFormat::Webp;
    // The selection must not be empty, as first() has nothing to return then; both callers check
    // this beforehand.
    CVDRootObject *object = selection.first();
    if (selection.size() == 1 && object->GetType() == ObjectType::Image && (png || format == ExportFormat::Tiff)) {
        const QImageEx own = object->getImageByName(QStringLiteral("original_no_property"));
        // takeOwn has the last word, so each export decides for itself when the original pixels
        // may replace the view of the page.
        if (!own.isNull() && takeOwn(object, own))
            return {own, ownPixelsDotsPerMetre(object, own, dpi)};
    }
    QList<QGraphicsItem *> include;
    QList<QGraphicsItem *> exclude;
    page->getRenderLists(include, exclude);
    const QColor background(255, 255, 255, png ? 0 : 255);
    return {QImageEx(page->renderToImage(background, !png, include, exclude, QRect(), false)), dotsPerMetre(dpi)};
}

// The middle of the three by three grid that getPrintRect uses: 4 % 3 is 1 across and 4 / 3 is 1
// down.
constexpr int DefaultAlignment = 4;
const QString NormalImage = QStringLiteral("normalImg");
const QString PuzzleImage = QStringLiteral("puzzleImg");
const QString AutoFit = QStringLiteral("autoFit");
const QString WidthFit = QStringLiteral("widthFit");
const QString HeightFit = QStringLiteral("heightFit");

// Paper the PDF printer offers, in this order.
const QList<QPageSize::PageSizeId> PdfPaperSizes{QPageSize::A4, QPageSize::A3, QPageSize::A5, QPageSize::B5,
                                                 QPageSize::Letter, QPageSize::Legal};

// The size is given in pixels at the chosen resolution; at 72 dpi A4 is 595 by 842.
QVariantMap paperEntry(const QPageSize &size, int dpi)
{
    return {{QStringLiteral("id"), int(size.id())},
            {QStringLiteral("key"), size.key()},
            {QStringLiteral("name"), size.name()},
            {QStringLiteral("size"), size.sizePixels(dpi)}};
}

QVariantMap printerEntry(const QString &name, bool isDefault, const QList<QPageSize> &sizes, int dpi)
{
    QVariantList papers;
    for (const QPageSize &size : sizes) {
        // A4 is moved to the front and the other sizes keep their order: A3, A4, A5 becomes A4,
        // A3, A5.
        if (size.id() == QPageSize::A4)
            papers.prepend(paperEntry(size, dpi));
        else
            papers.append(paperEntry(size, dpi));
    }
    return {{QStringLiteral("printerName"), name},
            {QStringLiteral("isDefault"), isDefault},
            {QStringLiteral("supportedPageSizes"), papers}};
}

// The start, centre or end offset of a length inside a larger one, never negative.
int alignedOffset(int outer, int inner, int place)
{
    // Place 0 is the start, 1 the centre, and any other value the end. For 600 inside 1000 that
    // gives 0, 200 and 400. An inner length larger than the outer one gives 0.
    if (place == 0)
        return 0;
    const int free = outer - inner;
    return qMax(0, place == 1 ? free / 2 : free);
}

// Draws pictures on the device one sheet each; the device is started by the first picture
// that shows something, so that a job without one leaves no sheet behind.
class SheetPainter
{
public:
    SheetPainter(QPagedPaintDevice *device, const QString &mode, int alignment)
        : m_device(device), m_mode(mode), m_alignment(alignment)
    {
    }

    // False when the device would not start or take another sheet.
    bool draw(const QImageEx &picture)
    {
        // A copy, because getPrintRect shrinks the size it is given when the picture has to be
        // cropped.
        QSize size = picture.size();
        QRectF target;
        QRectF source;
        CVDMainWindow::getPrintRect(target, source, m_device, size, picture.size(), m_mode, m_alignment);
        // Nothing to draw is no failure: the picture is passed over, no sheet is used, and the job
        // goes on.
        if (target.isEmpty())
            return true;
        // The first picture starts the device, which brings the first sheet with it. Later ones
        // ask for a new sheet just before drawing, so no blank sheet is left at the end.
        if (!m_painter.isActive()) {
            if (!m_painter.begin(m_device))
                return false;
        } else if (!m_device->newPage()) {
            return false;
        }
        painter_drawImageEx(m_painter, target, picture, source, 0);
        ++m_sheets;
        return true;
    }
    // A job that never started the painter has nothing to close and counts as finished well.
    bool finish() { return !m_painter.isActive() || m_painter.end(); }
    int sheets() const { return m_sheets; }

private:
    // Not owned. The device has to outlive this object, whose painter may still be active on it
    // when it is destroyed.
    QPagedPaintDevice *m_device;
    QString m_mode;
    int m_alignment;
    QPainter m_painter;
    int m_sheets = 0;
};

// Our own range keys, used when no system dialog chooses the range.
void applyRange(PrintJob &job, const QVariantMap &params)
{
    // Any other value, or none, leaves the range as the job had it.
    const QString range = params.value(QStringLiteral("printRange")).toString();
    if (range == QLatin1String("current")) {
        job.range = PrintJob::Range::Current;
    } else if (range == QLatin1String("range")) {
        job.range = PrintJob::Range::Pages;
        // Page numbers count from 1 here. The last page is limited to the document, so 3 to 99 in
        // a document of 10 pages becomes 3 to 10. The lower end is limited later, in doPrint.
        job.fromPage = params.value(QStringLiteral("fromPage"), 1).toInt();
        job.toPage = qMin(params.value(QStringLiteral("toPage"), job.pageCount).toInt(), job.pageCount);
    }
}

// Loaded once and kept for the process; null when the plug-in is missing.
Printing *printing()
{
    return PluginLibrary::kept<Printing>();
}

} // namespace

// Rendered as for PNG, so transparent parts stay transparent. A null page gives a null picture,
// which savedAsPng turns into an empty path and SheetPainter into no sheet.
QImageEx CVDMainWindow::renderPageForOutput(IVdPage *page)
{
    if (!page)
        return QImageEx();
    return pageAsShown(page, ExportFormat::Png);
}

QString CVDMainWindow::createCloudPrintFile()
{
    if (!d->m_framework || !d->m_framework->getCurrentDocument())
        return QString();
    const QString path = outputFilePath(QStringLiteral("cloudPrint"));
    const QImageEx picture = renderPageForOutput(GetCurrentPage());
    return savedAsPng(picture, path);
}

// The dialog object is made once and kept. A person who is signed out gets the login page instead,
// and printing has to be asked for again afterwards.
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
    // Offline there is no page to fetch, so the dialog is given an empty address.
    const QString url = setting->isOnlineMode() ? PartnerWebPages::cloudPrintUrl(setting->getCloudPrintingUrl())
                                                : QString();
    d->m_cloudPrintDialog->setTitle(
        CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_SHORTCUTS_CLOUD_PRINT"), QStringLiteral("Cloud print")));
    d->m_cloudPrintDialog->setParentGeometry(x(), y(), this->width(), this->height());
    d->m_cloudPrintDialog->loadUrl(url, QString());
    // Centred in the window: with a scale of 1, a window of 1600 by 1000 places the dialog at 200,
    // 100. The size is set again on each showing, because the scale may have changed since the
    // dialog was made.
    d->m_cloudPrintDialog->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
    // The window's shortcuts rest while exec() runs the dialog's own event loop, and come back
    // when it returns.
    d->m_shortcutEnabled = false;
    QPointer<CVDWebOrrerySystemDlg> dialog = d->m_cloudPrintDialog;
    dialog->exec();
    d->m_shortcutEnabled = true;
}

QString CVDMainWindow::createPngFile(const QString &strPath, const QSize &qsize)
{
    if (!d->m_framework || !d->m_framework->getCurrentDocument())
        return QString();
    // strPath is the name of a folder below "tmp", not a file path; outputFilePath makes that
    // folder and names the file.
    const QString path = outputFilePath(strPath);
    QImageEx picture = renderPageForOutput(GetCurrentPage());
    // The picture is only ever reduced. A 4000 by 2000 page asked for in 1000 by 1000 becomes 1000
    // by 500, while a smaller page keeps its size.
    if (picture.width() > qsize.width() || picture.height() > qsize.height())
        picture = picture.scaled(qsize, Qt::KeepAspectRatio, Qt::FastTransformation);
    return savedAsPng(picture, path);
}

// Writes the page within the given bounds and reports the path together with the scale used, so
// the receiver can work back to the page's own size.
QString CVDMainWindow::saveFileForPrint(int maxWidth, int maxHeight)
{
    if (!d->m_framework || !d->m_framework->getCurrentDocument())
        return QString();
    const QString path = outputFilePath(QStringLiteral("print"));
    WaitCursor wait;
    QImageEx picture = renderPageForOutput(GetCurrentPage());
    // Checked before the scaling, whose factor is divided by the width of the picture.
    if (picture.isNull())
        return QString();
    double scale = 1.0;
    if (picture.width() > maxWidth || picture.height() > maxHeight) {
        // Taken down first, as the next line replaces the picture. A page 3000 wide reduced to
        // 1500 gives a scale of 0.5.
        const int oldWidth = picture.width();
        picture = picture.scaled(QSize(maxWidth, maxHeight), Qt::KeepAspectRatio, Qt::FastTransformation);
        scale = double(picture.width()) / oldWidth;
    }
    // The signal goes out only once the file is there, so a receiver can open it at once.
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
    // The product is taken in 64 bits: a page of 50000 by 50000 has 2.5 billion pixels, more than
    // an int can hold.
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

// Checks the sign-in and the file first, then turns kinds that need it into a picture, and only
// then asks for the link. False covers a refusal at any of these steps.
bool CVDMainWindow::createShareLink(const QString &localFilePath, int nPeriod)
{
    // Signed out, the request would go under the device's token: links belong to a user.
    if (!CVDAppSetting::GetInstance()->getUserLogon())
        return false;
    const QFileInfo info(localFilePath);
    if (!info.isFile() || !info.isReadable())
        return false;
    // The temporary file only lends its unique name: the picture is written beside it, under the
    // same name with ".png" added.
    QTemporaryFile temporary(QDir::tempPath() + QStringLiteral("/inkvane_share_XXXXXX"));
    if (!temporary.open())
        return false;
    const QString png = QStringLiteral("%1.%2").arg(temporary.fileName(), QStringLiteral("png"));
    // The many camera suffixes are folded into the one key "raw"; other files are looked up by
    // their own suffix in lower case.
    const QString kind = isRawImageFile(localFilePath) ? QStringLiteral("raw") : info.suffix().toLower();
    QString shared = localFilePath;
    const auto conversion = shareConversions().constFind(kind);
    // A JPEG, for example, has no entry in the table, so shared still names the original file.
    if (conversion != shareConversions().constEnd()) {
        // A file that does not decode: nothing to send.
        shared = (*conversion)(this, localFilePath, png);
        if (shared.isEmpty())
            return false;
    }
    return postClient()->createShareLink(shared, nPeriod);
}

// One level at a time, because mkdir() does not make missing parents. A folder that already exists
// is left as it is.
void CVDMainWindow::checkShareDir()
{
    const QDir data(CVDAppSetting::GetInstance()->getAppDataPath(false));
    data.mkdir(QStringLiteral("tmp"));
    data.mkdir(QStringLiteral("tmp/share"));
}

// Files a copy of the picture under the transfer's name, adds the transfer to the two lists, and
// then hands the picture to the platform. If the folder cannot be made, none of this happens.
void CVDMainWindow::addFileTransfer(const QString &name, const QVariantMap &map)
{
    const QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("transfer_files/") + safeIdName(name) + QLatin1Char('/');
    if (!QDir().mkpath(folder))
        return;
    const QString source = map.value(QStringLiteral("pic_path")).toString();
    const QString fileName = safeFileName(QFileInfo(source).fileName());
    const QString target = folder + fileName;
    // A file of that name already filed is kept and not copied again. A fresh copy can be read and
    // written by its owner alone.
    if (!fileName.isEmpty() && !QFileInfo::exists(target) && QFile::copy(source, target))
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVariantMap filed = map;
    // The lists point to the filed copy, which stays when the source is moved or deleted; the
    // platform below is given the source.
    filed.insert(QStringLiteral("pic_path"), target);

    CPlatformAPI *platform = CVDAppInstance::GetInstance()->getPlatformAPI();
    QVariantMap record;
    QVariantList items;
    // Only a transfer whose user is the receiving account gets an item. For others the item list
    // stays empty.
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

// Takes the picture by value, since the resolution is set on it before saving. A null picture and
// a failed save bring the same warning.
void CVDMainWindow::writeExportImage(QImageEx image, const QString &path, int dpm)
{
    if (!image.isNull()) {
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
    }
    // Without a format name the suffix of the path decides what is written, and -1 asks for the
    // default quality.
    if (image.isNull() || !image.save(path, nullptr, -1))
        showFileWarning("IDS_MSGBOX_ERRORWRITE", path);
}

// Asks for a place and exports either the page or the selection there. The suffix of the chosen
// path settles the format, and through it whether transparency is kept.
void CVDMainWindow::doMenuSaveAsImageFile(bool bObject)
{
    const QString filters = SaveFileRules::imageExportFilters();
    // The filters are joined by ";;", so section 0 is the first of them: "A;;B" gives "A".
    QString selected = filters.section(QStringLiteral(";;"), 0, 0);
    QString path;
    const QString title = bObject ? translated("IDS_EXPORT_SELECTION_TITLE", "Export the selection as a picture")
                                  : translated("IDS_EXPORT_PAGE_TITLE", "Export the page as a picture");
    if (!chooseSavePath(title, getAppSaveDir(), filters, filters, &selected, &path))
        return;
    setAppSaveDir(path);
    const ExportFormat format = exportFormatOf(path);
    if (format == ExportFormat::None)
        return;
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    // Without a document the default resolution serves, so the exported file still carries one.
    const int dpi = document ? document->getDpi() : DefaultDpi;
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    if (!bObject) {
        writeExportImage(pageAsShown(page, format), path, dotsPerMetre(dpi));
        return;
    }
    const QList<CVDRootObject *> selection = page->getSelectedObjects();
    // selectionPicture needs at least one object, so an empty selection ends here without a file.
    if (selection.isEmpty())
        return;
    // From this menu a lone picture object may always give its own pixels, unlike in
    // menuSaveAsImageFile, where the test is stricter.
    const ExportPicture picture =
        selectionPicture(page, selection, format, dpi, [](CVDRootObject *, const QImageEx &) { return true; });
    writeExportImage(picture.image, path, picture.dotsPerMetre);
}

void CVDMainWindow::doMenuSaveCanvasAsImageFile()
{
    doMenuSaveAsImageFile(false);
}

// The export without a dialog: the caller names the file, and a name without a suffix becomes a
// PNG.
void CVDMainWindow::menuSaveAsImageFile(const QString &fileName, bool isPage)
{
    if (!d->m_framework || fileName.isEmpty())
        return;
    const QString path = withPngWhenBare(fileName);
    const ExportFormat format = exportFormatOf(path);
    if (format == ExportFormat::None)
        return;
    IDocument *document = d->m_framework->getCurrentDocument();
    const int dpi = document ? document->getDpi() : DefaultDpi;
    IVdPage *page = GetCurrentPage();
    const QList<CVDRootObject *> selection = page ? page->getSelectedObjects() : QList<CVDRootObject *>();
    if (selection.isEmpty())
        return;
    if (isPage) {
        writeExportImage(pageAsShown(page, format), path, dotsPerMetre(dpi));
        return;
    }
    // Here a picture's own pixels serve only for a bitmap or a picture whose content is hidden.
    const ExportPicture picture =
        selectionPicture(page, selection, format, dpi, [](CVDRootObject *object, const QImageEx &own) {
            return own.depth() == 1 || !object->isShowContent();
        });
    writeExportImage(picture.image, path, picture.dotsPerMetre);
}

// Fills a fresh folder with the batch pictures as 0.jpg, 1.jpg and so on, in list order and all of
// one size. It stops with false at the first picture that cannot be read or written.
bool CVDMainWindow::setAllImageItemLinkPath()
{
    const QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/pict2Video/");
    // exists() follows a link, so one that leads nowhere is seen only by isSymLink(). cleanPath()
    // drops the final slash, which makes the test look at the link and not at what it points to.
    if (QFileInfo::exists(folder) || QFileInfo(QDir::cleanPath(folder)).isSymLink()) {
        // Links are removed as links, never followed.
        removeFolderRecursively(folder);
        // Looked at again because the removal may have failed, and frames left from an earlier
        // export would mix with the new ones.
        if (QFileInfo::exists(folder) || QFileInfo(QDir::cleanPath(folder)).isSymLink())
            return false;
    }
    if (!QDir().mkpath(folder))
        return false;

    IVdPage *page = GetCurrentPage();
    const QSize pageSize = page ? page->getPageSize().toSize() : DefaultFrameSize;
    // A page with no area falls back to 800 by 600, as a missing page does.
    const QSize frame = frameSizeFor(pageSize.isEmpty() ? DefaultFrameSize : pageSize);
    qDebug().noquote() << "szCanvas Size::width:" << frame.width() << ", height:" << frame.height();
    for (int i = 0; i < d->m_batchImageItems.size(); ++i) {
        QImageEx picture;
        if (!picture.load(d->m_batchImageItems.at(i)))
            return false;
        // Pictures are stretched to the frame, since frames of a video need exactly the same size
        // whatever the proportions of their sources.
        const QImageEx scaled = picture.scaled(frame, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (scaled.isNull() || !scaled.save(folder + QString::number(i) + QStringLiteral(".jpg")))
            return false;
    }
    return true;
}

// Shown as a printer in getPrinterList and compared in doPrint, where this exact text sends the
// job into a file. Both must use the constant.
const QString CVDMainWindow::PdfPrinterName = QStringLiteral("PDF file");

void CVDMainWindow::doMenuprintFile()
{
    // The range offered runs over every page, to the last.
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    // At least 1, so that the range offered stays valid even without a document.
    const int pages = document ? qMax(1, document->getPageCount()) : 1;
    showDialog(QStringLiteral("VdPrint.qml"), QStringLiteral("docType=normalImg&pageCount=%1").arg(pages), true, 0, 0,
               width(), height(), true);
}

int CVDMainWindow::runPrintDialog(QPrinter *printer, int lastPage)
{
    Printing *support = printing();
    // Without the plug-in the answer is the same as if the person had closed the dialog.
    return support ? support->runDialog(printer, this, lastPage) : int(QDialog::Rejected);
}

// Collects the job from the parameters, with a default for most of those missing, and leaves the
// printer to the plug-in. The plug-in gets two functions: one shows the system dialog, the other
// draws the sheets once the settings are final.
bool CVDMainWindow::doPrint(const QVariantMap &printParam, bool showPrintDialog)
{
    const int alignIndex = printParam.value(QStringLiteral("alignIndex"), DefaultAlignment).toInt();
    const QString positionMode = printParam.value(QStringLiteral("positionMode"), AutoFit).toString();
    const QString filePath = printParam.value(QStringLiteral("filePath")).toString();
    const QString docType = printParam.value(QStringLiteral("docType"), NormalImage).toString();
    const double freeScale = printParam.value(QStringLiteral("freeScale"), 1.0).toDouble();

    PrintJob job;
    job.printerName = printParam.value(QStringLiteral("printerName")).toString();
    job.toPdf = job.printerName == PdfPrinterName;
    job.outputPath = printParam.value(QStringLiteral("outputPath")).toString();
    job.sizeId = printParam.value(QStringLiteral("sizeId"), int(QPageSize::A4)).toInt();
    job.dpi = printParam.value(QStringLiteral("printDpi"), DefaultDpi).toInt();
    job.landscape = printParam.value(QStringLiteral("pageLayout"), QStringLiteral("y")).toString() == QLatin1String("x");
    job.copies = printParam.value(QStringLiteral("printNumber"), 1).toInt();
    job.showDialog = showPrintDialog;

    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    // Zero without a document, which is in order for a puzzle picture: that comes from filePath
    // and not from the pages.
    job.pageCount = document ? document->getPageCount() : 0;
    // With the system dialog the range is chosen there, so the one in the parameters is left out.
    if (!showPrintDialog)
        applyRange(job, printParam);
    // The paint function uses document unchecked for anything but a puzzle, so this has to be
    // false when there is none.
    job.hasContent = docType == PuzzleImage || (docType == NormalImage && document);
    job.runDialog = [this](QPrinter *printer, int lastPage) { return runPrintDialog(printer, lastPage); };
    // It captures the local variables by reference, so it may run only while doPrint is still on
    // the stack. It reads copies and range from settled, the job as it is handed to the painting,
    // not from the job filled in above.
    job.paint = [&](QPagedPaintDevice *device, const PrintJob &settled, int *sheetCount) {
        SheetPainter sheets(device, positionMode, alignIndex);
        bool started = true;
        if (docType == PuzzleImage) {
            QImageEx picture;
            if (!picture.load(filePath))
                return false;
            for (int copy = 0; copy < settled.copies && started; ++copy)
                started = sheets.draw(picture);
        } else {
            int first = 0;
            int last = settled.pageCount - 1;
            if (settled.range == PrintJob::Range::Pages) {
                // From page numbers that count from 1 to indexes that count from 0: pages 2 to 4
                // are the indexes 1 to 3.
                first = settled.fromPage - 1;
                last = settled.toPage - 1;
            } else if (settled.range == PrintJob::Range::Current) {
                first = last = document->getCurrentPageIndex();
            }
            // Both ends are brought inside the document. If the first then lies behind the last,
            // the loop below draws nothing.
            first = qMax(first, 0);
            last = qMin(last, settled.pageCount - 1);
            // The copies form the outer loop, so they come out sorted: two copies of three pages
            // print as 1, 2, 3, 1, 2, 3.
            for (int copy = 0; copy < settled.copies && started; ++copy) {
                for (int index = first; index <= last && started; ++index) {
                    QImageEx picture = renderPageForOutput(document->getPage(index));
                    if (positionMode == QLatin1String("freeScale")) {
                        const QSize scaled(int(picture.width() * freeScale), int(picture.height() * freeScale));
                        // A size beyond the allowed one gives a null picture, for which
                        // SheetPainter uses no sheet. Otherwise a page of 2000 by 1000 at a scale
                        // of 0.5 becomes 1000 by 500.
                        picture = QImageEx::sizeAllowed(scaled)
                            ? picture.scaledEx(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            : QImageEx();
                    }
                    started = sheets.draw(picture);
                }
            }
        }
        *sheetCount = sheets.sheets();
        // finish() stands first so that the painter is closed even when a sheet was refused; the
        // other way round, && would skip it.
        return sheets.finish() && started;
    };
    Printing *support = printing();
    // Forgets an earlier write failure, so that the check after printing cannot report an old one
    // for this file.
    if (job.toPdf)
        WriteFailure::reset();
    const bool printed = support && support->print(job);
    // A PDF that could not be written says why; the page itself only knows nothing came out.
    if (!printed && job.toPdf && WriteFailure::lastFor(job.outputPath) != WriteFailure::None)
        showFileWarning("IDS_MSGBOX_ERRORWRITE", job.outputPath);
    return printed;
}

// The system printers come first and the PDF printer last. dpiValue only serves to express the
// paper sizes in pixels.
QVariantList CVDMainWindow::getPrinterList(int dpiValue)
{
    QVariantList printers;
    // Without the plug-in the PDF printer is the only one.
    if (Printing *support = printing()) {
        const QVector<PrinterFacts> available = support->printers();
        for (const PrinterFacts &facts : available)
            printers << printerEntry(facts.name, facts.isDefault, facts.pageSizes, dpiValue);
    }
    QList<QPageSize> pdfSizes;
    for (QPageSize::PageSizeId id : PdfPaperSizes)
        pdfSizes << QPageSize(id);
    printers << printerEntry(PdfPrinterName, false, pdfSizes, dpiValue);
    return printers;
}

// Works out where on the paper the picture goes (target, in device pixels) and which part of it is
// drawn (source, in picture pixels). sourceSize goes in as the size to place and comes out smaller
// when the picture is cropped. Both rectangles stay empty when there is nothing to place.
void CVDMainWindow::getPrintRect(QRectF &target, QRectF &source, const QPaintDevice *device, QSize &sourceSize,
                                 const QSize &pictureSize, const QString &layoutMode, int alignment)
{
    target = QRectF();
    source = QRectF();
    const QSize page = device ? QSize(device->width(), device->height()) : QSize();
    // Nothing to place, or nowhere to place it: the fits below would divide by zero.
    if (page.isEmpty() || sourceSize.isEmpty() || pictureSize.isEmpty())
        return;
    QSize &s = sourceSize;
    // A mode that matches none of the names below leaves this as it is, and the whole picture is
    // then stretched over the whole page.
    QSize t = page;
    QString mode = layoutMode;
    if (mode == QLatin1String("trueSize") || mode == QLatin1String("freeScale")) {
        // One picture pixel to one device pixel, with the excess cut off: 3000 by 1000 on a page
        // of 2480 by 3508 leaves 2480 by 1000.
        s = s.boundedTo(page);
        t = s;
    } else if (mode == AutoFit) {
        const float sourceRatio = float(s.width()) / float(s.height());
        const float pageRatio = float(page.width()) / float(page.height());
        // The relatively wider picture is fitted by its width, so nothing is cut: 2000 by 1000 on
        // 2480 by 3508 compares 2 with 0.71 and comes out 2480 by 1240.
        mode = sourceRatio > pageRatio ? WidthFit : HeightFit;
    }
    if (mode == WidthFit) {
        // The product is taken in 64 bits, as a long picture times a wide page can exceed an int.
        t.setHeight(int(qint64(s.height()) * page.width() / s.width()));
        if (t.height() > page.height()) {
            t.setHeight(page.height());
            const float ratio = float(double(t.width()) / s.width());
            // What does not fit is cropped, not squeezed. A picture of 1000 by 3000 on a page of
            // 2000 by 3000 would need a height of 6000. The target is cut to 3000, the ratio is 2,
            // and 1500 rows of the picture are drawn.
            s.setHeight(int(t.height() / ratio));
        }
    } else if (mode == HeightFit) {
        // The same with the sides exchanged. A picture of 3000 by 1000 on 2000 by 3000 would be
        // 9000 wide. The target is cut to 2000, the ratio is 3, and 666 columns are drawn.
        t.setWidth(int(qint64(s.width()) * page.height() / s.height()));
        if (t.width() > page.width()) {
            t.setWidth(page.width());
            const float ratio = float(double(t.height()) / s.height());
            s.setWidth(int(t.width() / ratio));
        }
    }
    // The nine places are numbered row by row from the top left, so 5 is 2 across and 1 down:
    // right edge, middle row. A number outside 0 to 8 counts as the top left.
    const int place = alignment >= 0 && alignment <= 8 ? alignment : 0;
    const int across = place % 3;
    const int down = place / 3;
    target = QRectF(alignedOffset(page.width(), t.width(), across), alignedOffset(page.height(), t.height(), down),
                    t.width(), t.height());
    // The same place chooses the part kept of a cropped picture. With 1500 of 3000 rows and the
    // centre chosen, the drawing starts at row 750.
    source = QRectF(alignedOffset(pictureSize.width(), s.width(), across),
                    alignedOffset(pictureSize.height(), s.height(), down), s.width(), s.height());
}
