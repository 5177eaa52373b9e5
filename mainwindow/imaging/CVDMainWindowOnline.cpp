// Imaging family: the online image tools. The selected picture goes to the cloud service
// as a temp file (separation, style transfer, cut-out, super resolution, sky), and each
// result comes back to the object its job was made from. Smart beauty writes the selected
// picture as the source file, each face tool works on the source or on the latest effect,
// and the dialog keeps the effects. Downloaded masks, frames, replacement pictures and
// matting results reach their image as one command block.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBoxQueue.h"
#include "WindowNames.h"

#include "CBaseObject.h"
#include "CImageCommandBlock.h"
#include "ImagingCommon.h"

#include "CJsonUtil.h"
#include "CMainController.h"
#include "CMaterialController.h"
#include "CUndoRedo.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ImageLimits.h"
#include "ImageUtil.h"
#include "Log.h"
#include "PlatformPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QHash>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QtDebug>

namespace {

using Job = CMainController::OnlineJob;

// The longest side for face separation; the other queued jobs use UploadSide.
constexpr int SeparateSide = 600;
constexpr int UploadSide = 1280;
using Imaging::JobEnded;
using Imaging::layerId;
constexpr int TransportFailure = -1;
constexpr int SuperPointsAction = 0;
// The sizes the super-resolution service accepts.
constexpr int SuperPointsMinSide = 32;
// The limits are inclusive and tied to the orientation: 1920 × 1080 is accepted, 1080 × 1920 is
// refused because its height exceeds 1080.
constexpr int SuperPointsMaxWidth = 1920;
constexpr int SuperPointsMaxHeight = 1080;
constexpr double CmPerInch = 2.54;
constexpr uchar SkyGrey = 255;
constexpr uchar Kept = 255;
constexpr uchar Masked = 0;


// The proportions stay: 1920 × 1080 within 1280 becomes 1280 × 720, and a picture that already
// fits comes back unchanged. The fast transformation picks existing pixels and blends none, so a
// mask gets no new grey values at its edges.
QImage fitWithin(const QImage &image, int side)
{
    if (image.width() > side || image.height() > side)
        return image.scaled(side, side, Qt::KeepAspectRatio, Qt::FastTransformation);
    return image;
}

// The object's own pixels within side × side, written once per content (an equal name
// means equal pixels). Empty when nothing could be written.
QString writeSourcePicture(CVDRootObject *object, int side, const QString &suffix, const char *format, QSize *size)
{
    // A null picture passes through fitWithin and is caught below. On every empty return the size
    // is left untouched, so callers must test the path before using it.
    const QImage picture = fitWithin(object->getImageByName(QStringLiteral("original")), side);
    if (picture.isNull())
        return QString();
    const QString path = Imaging::tempFolder() + GetJsonUtil()->nameFromImage(picture) + suffix;
    // With a null format Qt picks the writer by the file suffix, which is how the PNG callers use
    // it.
    if (!QFileInfo::exists(path) && !picture.save(path, format))
        return QString();
    *size = picture.size();
    return path;
}

void sendJob(int type, const QJsonObject &job)
{
    if (CVDAppInstance *app = CVDAppInstance::GetInstance())
        app->doOnlineImageProcess(type, QString::fromUtf8(QJsonDocument(job).toJson(QJsonDocument::Compact)));
}

// The size has to be that of the written file, after scaling, not that of the object on the page.
QJsonObject pictureJob(const QString &path, const QSize &size)
{
    return QJsonObject{{QStringLiteral("image"), path},
                       {QStringLiteral("width"), size.width()},
                       {QStringLiteral("height"), size.height()}};
}

// The grey of each pixel is its alpha.
QImage alphaAsGrey(const QImage &image)
{
    // Alpha8 and Grayscale8 both hold one byte per pixel, so the bytes can be copied as they are.
    // The copy goes row by row because scan lines may be padded beyond the width.
    const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
    if (alpha.isNull())
        return QImage();
    QImage grey(alpha.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < alpha.height(); ++y)
        memcpy(grey.scanLine(y), alpha.constScanLine(y), size_t(alpha.width()));
    return grey;
}

// A returned sky mask applied to target; the file goes once it has been read.
bool applySkyMask(const QString &path, CVDRootObject *target)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QImage mask = readImageBounded(path);
    if (mask.isNull())
        return false;
    // The file is removed before the target is tested, so a result whose object is gone leaves no
    // file behind. A file that does not decode stays.
    QFile::remove(path);
    mask = fitWithin(mask, MaskSide);
    // The service marks the sky; the mask keeps what is not sky.
    if (mask.format() == QImage::Format_Grayscale8) {
        // Only an 8-bit grey mask is turned round; other formats go on as they were read. The test
        // is for exactly 255: 255 becomes 0, while 254 and 0 both become 255.
        for (int y = 0; y < mask.height(); ++y) {
            uchar *line = mask.scanLine(y);
            for (int x = 0; x < mask.width(); ++x)
                line[x] = line[x] == SkyGrey ? Masked : Kept;
        }
    }
    if (!target)
        return false;
    // The key is "mask" although the code is MattingCode; doImageLoadFile, in contrast, writes the
    // kind of the download as the key.
    CImageCommandBlock block(MattingCode, QStringLiteral("mask"), Imaging::confirmAction());
    block << mask;
    return target->SetSpecialProperty(Imaging::EffectProperty, block.bytes(), true);
}

// Both keys hold file paths in the document. The source path is set once per opened picture, while
// each retouch result moves only the effect path, so the source stays available for starting over.
const QString OriginalKey = QStringLiteral("BeautyOriginalFile");
const QString EffectKey = QStringLiteral("BeautyEffectFile");
const QString SmartBeautyPage = QStringLiteral("VdOpenSmartBeautyDialog.qml");

// Just the last suffix is replaced: "a.b.jpg" gives "a.b.png" in the same folder.
QString pngSibling(const QString &path)
{
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".png");
}

// The code also decides what a block carries in doImageLoadFile: mask and matting blocks hold
// decoded pixels, frame and replacement blocks hold a file path.
constexpr int MaskCode = 5;
constexpr int FrameCode = 6;
constexpr int ReplaceCode = 7;
// The EPS reader's option protocol: width = option, height = value, then one read.
constexpr int EpsResolution = 3;
constexpr int EpsColourModel = 4;
constexpr int EpsAntialias = 5;
constexpr int EpsDpi = 300;
constexpr int EpsRgb = 1;
constexpr int EpsAntialiasOn = 2; // Qt::Checked

} // namespace

// Other job types are ignored here: style transfer starts in prepareOnlineStylize, super
// resolution in doSpecialEffectsCommonlyUsedTools. The parameters matter to face separation alone.
void CVDMainWindow::doOnlineImageProcess(int nType, const QVariantMap &params)
{
    switch (nType) {
    case Job::FaceSegmentationJob:
        prepareOnlineSeparate(params);
        break;
    case Job::MattingJob:
        prepareOnlineCutout();
        break;
    case Job::SkySegmentationJob:
        prepareOnlineSplitSky();
        break;
    default:
        break;
    }
}

void CVDMainWindow::doSpecialEffectsCommonlyUsedTools(int nType, const QVariantMap &params)
{
    if (nType == SuperPointsAction)
        prepareOnlineSuperPoints(params);
}

// Writes the selected picture and notes under its path which object waits for the result. A reply
// names just the path, so takeOnlineJobObject uses this table to find the object again. An empty
// return means no job was queued, and the caller must send nothing.
QString CVDMainWindow::queueOnlineJob(int side, const QString &suffix, const char *format, QSize *size)
{
    CVDRootObject *object = getSelectedObject();
    const QString path = object ? writeSourcePicture(object, side, suffix, format, size) : QString();
    if (path.isEmpty()) {
        // Nothing goes out: the busy overlay has nothing to wait for.
        emit imageRecChanged(JobEnded);
        return QString();
    }
    const QString id = layerId(object);
    // Two objects with equal pixels get the same path, so a path holds a list of ids in the order
    // of the requests.
    d->m_onlineJobs[path].append(id);
    // The id is the object's address: once the object is freed, a new one may take it, and
    // a late result would land on that stranger.
    if (CBaseObject *owner = CBaseObject::fromRoot(object)) {
        // With the window as context the connection ends with the window, so the handler cannot
        // run on a freed table.
        connect(owner, &QObject::destroyed, this, [this, id] {
            // The object may wait under several paths, so the whole table is searched. Erasing
            // returns the next entry, which keeps the loop valid, and a path without ids is
            // dropped.
            for (auto entry = d->m_onlineJobs.begin(); entry != d->m_onlineJobs.end();) {
                entry->removeAll(id);
                entry = entry->isEmpty() ? d->m_onlineJobs.erase(entry) : std::next(entry);
            }
        });
    }
    return path;
}

void CVDMainWindow::prepareOnlineSeparate(const QVariantMap &params)
{
    QSize size;
    const QString path = queueOnlineJob(SeparateSide, QStringLiteral("_o.jpg"), "JPG", &size);
    if (path.isEmpty())
        return;
    QJsonObject job = pictureJob(path, size);
    // The "blur" parameter travels under the name "size"; when it is missing, the value goes out
    // as JSON null.
    job.insert(QStringLiteral("size"), QJsonValue::fromVariant(params.value(QStringLiteral("blur"))));
    sendJob(Job::FaceSegmentationJob, job);
}

void CVDMainWindow::prepareOnlineStylize(const QVariantMap &params)
{
    QSize size;
    // PNG keeps the transparency of the source, which the JPEG used for separation and cut-out
    // would lose.
    const QString path = queueOnlineJob(UploadSide, QStringLiteral("_o.png"), nullptr, &size);
    if (path.isEmpty())
        return;
    QJsonObject job = pictureJob(path, size);
    // These four go through under their own names, and a missing one becomes JSON null.
    for (const char *key : {"style_channels", "style_image", "style_ratio", "color_ratio"})
        job.insert(QLatin1String(key), QJsonValue::fromVariant(params.value(QLatin1String(key))));
    job.insert(QStringLiteral("style_image_width"), 0);
    job.insert(QStringLiteral("style_image_height"), 0);
    job.insert(QStringLiteral("image_styled_type"), QStringLiteral("png"));
    sendJob(Job::StyleTransferJob, job);
}

void CVDMainWindow::prepareOnlineCutout()
{
    QSize size;
    const QString path = queueOnlineJob(UploadSide, QStringLiteral("_o.jpg"), "JPG", &size);
    if (!path.isEmpty())
        sendJob(Job::MattingJob, pictureJob(path, size));
}

void CVDMainWindow::prepareOnlineSplitSky()
{
    QSize size;
    const QString path = queueOnlineJob(UploadSide, QStringLiteral("_o.png"), nullptr, &size);
    if (!path.isEmpty())
        sendJob(Job::SkySegmentationJob, pictureJob(path, size));
}

void CVDMainWindow::dolineSuperPointsWindow()
{
    CVDRootObject *object = getSelectedObject();
    if (!object)
        return;
    const QSizeF size = object->getSize();
    const int w = int(size.width());
    const int h = int(size.height());
    // The page opens even for a refused size and learns of it through "dealwith". For 2000 × 900
    // it gets dealwith=true, for 800 × 600 dealwith=false.
    const bool refused = w < SuperPointsMinSide || w > SuperPointsMaxWidth || h < SuperPointsMinSide
                         || h > SuperPointsMaxHeight;
    const QString pageData = QStringLiteral("dealwith=%1&width=%2&height=%3")
                                 .arg(refused ? QStringLiteral("true") : QStringLiteral("false"))
                                 .arg(w)
                                 .arg(h);
    showDialog(QStringLiteral("VdObjectSettingOnlineSuperPoints.qml"), pageData, true, 0, 0, width(), height(), true);
}

// This job bypasses the table of waiting objects, because its result is loaded as a new object
// instead of changing the one it was made from.
void CVDMainWindow::prepareOnlineSuperPoints(const QVariantMap &params)
{
    CVDRootObject *object = getSelectedObject();
    IVdPage *page = GetCurrentPage();
    if (!object || !page) {
        emit imageRecChanged(JobEnded);
        return;
    }
    const QSizeF shown = object->getSize();
    // The picture is sent at the object's size on the page, cut to whole pixels, so the "times"
    // factor applies to what is shown there.
    const QImageEx picture(page->renderObject(object, true)
                               .scaled(int(shown.width()), int(shown.height()), Qt::IgnoreAspectRatio,
                                       Qt::FastTransformation));
    // The flag is reset first, since a mask left from an earlier picture would otherwise count for
    // this one. It turns true again only after saveTransparencyMaskFile has written a file.
    d->m_runCache.insert(QStringLiteral("bMask"), false);
    if (hasTransparentPixels(picture))
        saveTransparencyMaskFile(picture);
    const QString path = Imaging::tempFolder() + GetJsonUtil()->nameFromImage(picture) + QStringLiteral("_o.jpg");
    // Sent all the same: the upload then reports the missing file.
    if (!picture.isNull() && !picture.save(path))
        writeLog(QStringLiteral("save file error!"));
    const QVariant mode = params.value(QStringLiteral("mode"));
    // A missing mode is sent as the text "null", not as a JSON null, and a missing "times" as 0.
    sendJob(Job::SuperResolutionJob,
            QJsonObject{{QStringLiteral("name"), path},
                        {QStringLiteral("mode"), mode.isNull() ? QStringLiteral("null") : mode.toString()},
                        {QStringLiteral("times"), params.value(QStringLiteral("times")).toInt()}});
}

bool CVDMainWindow::hasTransparentPixels(QImageEx picture)
{
    // The format test spares the scan for pictures that cannot hold transparency; an alpha channel
    // alone proves nothing, as all its pixels may be opaque.
    if (!picture.hasAlphaChannel())
        return false;
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        // Reading the line as QRgb relies on the conversion above to 32 bits per pixel. The first
        // alpha below 255, even 254, ends the search.
        const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return true;
        }
    }
    return false;
}

// The mask comes from a rendering of the page; the picture passed in supplies just the size for
// the limit. Every early return leaves the bMask flag as the caller set it.
void CVDMainWindow::saveTransparencyMaskFile(const QImageEx &image)
{
    const QString folder = getCustomMaskObjectPath();
    IVdPage *page = GetCurrentPage();
    if (folder.isEmpty() || !page)
        return;
    const QString path =
        folder + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) + QStringLiteral("_l.png");
    QList<QGraphicsItem *> include, exclude;
    page->getRenderLists(include, exclude);
    // The background is fully transparent, so spots that nothing covers have alpha 0 and turn
    // black in the mask.
    QImage rendering = page->renderToImage(QColor(255, 255, 255, 0), 0, include, exclude, QRect(), false);
    if (image.width() > MaskSide || image.height() > MaskSide)
        rendering = fitWithin(rendering, MaskSide);
    const QImage mask = alphaAsGrey(rendering);
    if (mask.isNull())
        return;
    if (!mask.save(path)) {
        writeLog(QStringLiteral("save file error!"));
        return;
    }
    // The path and the flag are stored after the file was written, so a true flag means that
    // MaskFile names a saved mask.
    d->m_runCache.insert(QStringLiteral("MaskFile"), path);
    d->m_runCache.insert(QStringLiteral("bMask"), true);
}

// The mask file is used up: it is removed once decoded, even if nothing is selected and the call
// returns false.
bool CVDMainWindow::splitByMaskFile(const QString &path)
{
    return applySkyMask(path, getSelectedObject());
}

QVariantMap CVDMainWindow::getSelectedImageObjectPath(CVDRootObject *pObj)
{
    // The object argument takes precedence over the selection. It decides whether there is a
    // result at all; the pixels come from the page's render lists.
    CVDRootObject *object = pObj ? pObj : getSelectedObject();
    IVdPage *page = GetCurrentPage();
    if (!object || object->GetType() != ObjectType::Image || !page)
        return {};
    QList<QGraphicsItem *> include, exclude;
    page->getRenderLists(include, exclude);
    if (include.isEmpty())
        return {};
    // The background is opaque white because the JPEG written below has no transparency.
    QImage rendering = page->renderToImage(QColor(255, 255, 255, 255), 0, include, exclude, QRect(), false);
    if (rendering.isNull())
        return {};
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    const int dpi = document ? document->getDpi() : DefaultDpi;
    // Dots per inch become dots per metre: 300 × 100 / 2.54 is 11811.02, stored as 11811.
    const int dotsPerMetre = int(dpi * 100 / CmPerInch);
    rendering.setDotsPerMeterX(dotsPerMetre);
    rendering.setDotsPerMeterY(dotsPerMetre);
    const QString path = Imaging::tempFolder() + GetJsonUtil()->nameFromImage(rendering) + QStringLiteral("_o.jpg");
    if (!rendering.save(path, "JPG"))
        writeLog(QStringLiteral("save file error!"));
    return {{QStringLiteral("image"), path},
            {QStringLiteral("iWidth"), rendering.width()},
            {QStringLiteral("iHeight"), rendering.height()}};
}

// Hands over the object a reply belongs to and uses up its entry, so it must be called once per
// reply. An unknown path gives null.
CVDRootObject *CVDMainWindow::takeOnlineJobObject(const QString &path)
{
    auto entry = d->m_onlineJobs.find(path);
    if (entry == d->m_onlineJobs.end())
        return nullptr;
    IVdPage *page = GetCurrentPage();
    CVDRootObject *object = nullptr;
    // Identical pixels share one file: each result goes to the oldest job still alive.
    while (!object && !entry->isEmpty()) {
        // If A and then B wait on one path and A is not on the current page, A's id is discarded
        // and the result goes to B. Without a page all waiting ids are used up.
        const QString id = entry->takeFirst();
        object = page ? page->findObjectById(id) : nullptr;
    }
    // Remaining ids stay for the next reply with the same path.
    if (entry->isEmpty())
        d->m_onlineJobs.erase(entry);
    return object;
}

// True means the result was handed on, not that the image took it: a file that does not decode is
// dropped later, in doImageLoadFile, which reports nothing back.
bool CVDMainWindow::applyOnlineResult(CVDRootObject *object, const QString &resultFile, const QString &kind)
{
    if (!object || resultFile.isEmpty())
        return false;
    OnDownloadResult(resultFile, layerId(object), kind, QString());
    notifyAISchedulerCanvasChanged();
    return true;
}

void CVDMainWindow::onImageProcessResult(int nType, int nCode, const QString &strFilePath, const QString &strUrl)
{
    if (nType != Job::FaceSegmentationJob && nType != Job::StyleTransferJob)
        return;
    // The object is taken before the code is examined, so a failed job uses up its place as well.
    // Otherwise its id would stay first in line and receive the next result for the same pixels.
    CVDRootObject *object = strFilePath.isEmpty() ? nullptr : takeOnlineJobObject(strFilePath);
    // Sent on success and failure alike, ahead of any message box, so the busy state ends in both
    // cases.
    emit imageRecChanged(JobEnded);
    if (nCode != 0) {
        doOnlineCotoutErrMsg(nCode);
        return;
    }
    // The kind selects the path through OnDownloadResult: "matting" is decoded and embedded as
    // pixels, "replaceImg" is passed on as a file path.
    applyOnlineResult(object, strUrl,
                      nType == Job::FaceSegmentationJob ? QStringLiteral("matting") : QStringLiteral("replaceImg"));
}

void CVDMainWindow::onImageUserProcessResult(int nType, int nCode, const QJsonObject &arrParam)
{
    if (nType != Job::MattingJob && nType != Job::SuperResolutionJob && nType != Job::SkySegmentationJob)
        return;
    // The source path identifies the waiting object; the result file is what came back for it.
    const QString filePath = arrParam.value(QLatin1String("strFilePath")).toString();
    const QString resultFile = arrParam.value(QLatin1String("strResultFile")).toString();
    // Super resolution adds a new object and waits for none.
    CVDRootObject *object =
        nType != Job::SuperResolutionJob && !filePath.isEmpty() ? takeOnlineJobObject(filePath) : nullptr;
    emit imageRecChanged(JobEnded);
    if (nType == Job::MattingJob) {
        if (nCode != 0)
            doOnlineCotoutErrMsg(nCode);
        else
            applyOnlineResult(object, resultFile, QStringLiteral("matting"));
    } else if (nType == Job::SuperResolutionJob) {
        // Called for success too: code 0 brings up the success text before the new picture is
        // loaded.
        doOnlineSuperPointsErrMsg(nCode);
        if (nCode == 0 && !filePath.isEmpty() && !resultFile.isEmpty()) {
            // Set ahead of doLoadImage, so the result joins the document as a further object and
            // the source stays as it is.
            setAddFile(true);
            if (doLoadImage(resultFile, QStringLiteral("image"), QString()))
                notifyAISchedulerCanvasChanged();
        }
    } else if (nCode != 0) {
        showOnlineBox(QStringLiteral("IDS_MSGBOX_SPLIT_SKY_ERR"), QString());
    } else if (!filePath.isEmpty() && !resultFile.isEmpty()) {
        // False covers a missing or undecodable mask as well as an object that is gone, and all of
        // them end in the same message.
        if (applySkyMask(resultFile, object))
            notifyAISchedulerCanvasChanged();
        else
            showOnlineBox(QStringLiteral("IDS_MSGBOX_SPLITSKY_ERR"), QString());
    }
}

// The box goes through the shared queue instead of being opened directly.
void CVDMainWindow::showOnlineBox(const QString &textId, const QString &defaultText)
{
    CVDMsgBoxQueue::instance()->ask(
        {translated(QStringLiteral("LANG_MSGBOX_INFO"), QStringLiteral("Message")), translated(textId, defaultText)});
}

// Serves separation, style transfer and cut-out. Callers have already ruled out code 0, which
// would show the general error text here.
void CVDMainWindow::doOnlineCotoutErrMsg(int errCode)
{
    showOnlineBox(errCode == TransportFailure ? QStringLiteral("IDS_MSGBOX_CUTTIME_ERR")
                                              : QStringLiteral("IDS_MSGBOX_CUTOUT_ERR"),
                  QString());
}

void CVDMainWindow::doOnlineSuperPointsErrMsg(int errCode)
{
    if (errCode == 0)
        showOnlineBox(QStringLiteral("IDS_LABEL_SUPER_POINTS_SUCCESSFUL"),
                      QStringLiteral("Click OK button to open and jump to the super resolution picture."));
    else if (errCode == TransportFailure)
        showOnlineBox(QStringLiteral("IDS_MSGBOX_CUTTIME_ERR"), QString());
    else
        showOnlineBox(QStringLiteral("IDS_MSGBOX_SUPER_POINTS_ERR"), QString());
}

void CVDMainWindow::doSmartBeautyPage()
{
    emit notifyToSmartBeautyPage();
}

// Without a selection the three outputs keep the caller's values, which therefore have to be
// initialised. With one, the method leaves the picture file on disk and its path in the document,
// where smartBeautyFile picks it up.
void CVDMainWindow::doCreateSmartBeautyInitImage(qint64 &image_size, int &imageW, int &imageH)
{
    CVDRootObject *object = getSelectedObject();
    if (!object)
        return;
    const QSizeF shown = object->getSize();
    imageW = int(shown.width());
    imageH = int(shown.height());
    const QImageEx picture(object->getImageByName(QStringLiteral("original"))
                               .scaled(imageW, imageH, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    // The flag outlives this call: onReplyRetouchSkin reads it to decide whether a result needs
    // its transparency back.
    d->m_runCache.insert(QStringLiteral("bMask"), false);
    if (hasTransparentPixels(picture))
        saveTransparencyMaskFile(picture);
    const QString folder = Imaging::tempFolder();
    // JPEG and PNG share one stem, so the transparent version can be found from the JPEG's name.
    const QString stem = folder + GetJsonUtil()->nameFromImage(picture);
    const QString path = stem + QStringLiteral("_o.jpg");
    if (!picture.isNull()) {
        // The preview shows the transparency the JPEG cannot hold.
        if (d->m_runCache.value(QStringLiteral("bMask")).toBool())
            picture.save(stem + QStringLiteral("_o.png"));
        if (!picture.save(path))
            writeLog(QStringLiteral("save file error!"));
    }
    // Measured after saving, as the byte count of the file itself; QFileInfo gives 0 for a file
    // that does not exist.
    image_size = QFileInfo(path).size();
    if (IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr) {
        // Both keys start on the same file, so a tool asked to work on the latest effect gets the
        // source until the first result arrives.
        document->setValue(OriginalKey, path);
        document->setValue(EffectKey, path);
    }
}

void CVDMainWindow::doOpenSmartBeautyWindow(int appID)
{
    qint64 imageSize = 0;
    int imageW = 0;
    int imageH = 0;
    doCreateSmartBeautyInitImage(imageSize, imageW, imageH);
    // Without a selection nothing was prepared above, so the page is not opened.
    if (!getSelectedObject())
        return;
    const QString pageData = QStringLiteral("strAppID=%1&image_width=%2&image_heigth=%3&image_size=%4")
                                 .arg(appID)
                                 .arg(imageW)
                                 .arg(imageH)
                                 .arg(imageSize);
    showDialog(SmartBeautyPage, pageData, true, 0, 0, width(), height(), true);
}

// An empty path stands for no effect: smartBeautyFile then falls back on the source file.
void CVDMainWindow::doUpSmartBeautyInitImage(const QString &urlImage)
{
    if (IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr)
        document->setValue(EffectKey, urlImage);
}

// Picks the input for the face tools. After a retouch result r.jpg, false gives r.jpg, so effects
// add up, and true gives the source, so the next effect starts afresh. Without a document the
// result is empty and the tools send nothing.
QString CVDMainWindow::smartBeautyFile(bool bOriginImage) const
{
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    if (!document)
        return QString();
    const QString effect = document->getValue(EffectKey).toString();
    // With every effect undone the current picture is the source again.
    if (bOriginImage || effect.isEmpty())
        return document->getValue(OriginalKey).toString();
    return effect;
}

void CVDMainWindow::doRetouchSkin(bool bOriginImage, int retouchDegree, int whiteningDegree)
{
    const QString file = smartBeautyFile(bOriginImage);
    // Two zero degrees would change nothing, so no request is made; one value other than zero is
    // enough.
    if ((retouchDegree != 0 || whiteningDegree != 0) && !file.isEmpty())
        CVDAppInstance::GetInstance()->doRetouchSkin(file, retouchDegree, whiteningDegree);
}

void CVDMainWindow::doLiquifyFace(bool bOriginImage, int slimDegree)
{
    const QString file = smartBeautyFile(bOriginImage);
    if (slimDegree != 0 && !file.isEmpty())
        CVDAppInstance::GetInstance()->doLiquifyFace(file, slimDegree);
}

void CVDMainWindow::doFaceBeauty(bool bOriginImage, int sharp, int smooth, int white)
{
    const QString file = smartBeautyFile(bOriginImage);
    // As with the other degrees, a request needs at least one of the three to differ from zero.
    if ((sharp != 0 || smooth != 0 || white != 0) && !file.isEmpty())
        CVDAppInstance::GetInstance()->doFaceBeauty(file, sharp, smooth, white);
}

void CVDMainWindow::doFaceMakeup(bool bOriginImage, int resourceType, int strength, int makeupType)
{
    const QString file = smartBeautyFile(bOriginImage);
    // There is no test for zero here, so a strength of 0 is sent as well.
    if (!file.isEmpty())
        CVDAppInstance::GetInstance()->doFaceMakeup(file, resourceType, strength, makeupType);
}

void CVDMainWindow::doFaceTidyup(bool bOriginImage, const QVariantList &param)
{
    const QString file = smartBeautyFile(bOriginImage);
    if (!file.isEmpty())
        CVDAppInstance::GetInstance()->doFaceTidyup(file, param);
}

void CVDMainWindow::onReplyRetouchSkin(int nCode, const QJsonObject &jsonObj)
{
    const QString message = jsonObj.value(QLatin1String("message")).toString();
    const QString resultFile = jsonObj.value(QLatin1String("strResultFile")).toString();
    if (nCode != 0) {
        CVDMsgBoxQueue::instance()->ask(
            {translated(QStringLiteral("IDS_SETUP_MSG_TITLE"), QStringLiteral("Message")), message});
    } else if (!resultFile.isEmpty()) {
        // The source was sent as a JPEG without its transparency, so the mask saved at the start
        // is applied to the result. The masked copy goes beside it as a PNG, while the document
        // and the signal keep naming the result file itself.
        if (d->m_runCache.value(QStringLiteral("bMask")).toBool()) {
            const QImage mask = readImageBounded(d->m_runCache.value(QStringLiteral("MaskFile")).toString());
            const QImage picture = readImageBounded(resultFile);
            QImage masked;
            // If either file does not decode or the mask cannot be applied, just the PNG is left
            // out; the effect still counts.
            if (!mask.isNull() && !picture.isNull() && applyImageMask(masked, picture, mask))
                masked.save(pngSibling(resultFile));
        }
        if (IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr)
            document->setValue(EffectKey, resultFile);
    }
    // Emitted after failures too, with the code and message, so a listener must test the code
    // before using the file.
    emit replyRetouchSkin(nCode, message, resultFile);
}

QImage CVDMainWindow::rasteriseEps(const QString& path, int dpi, int colourModel, int antialias)
{
    QImageReader reader(path, "eps");
    const QPair<int, int> options[] = {
        {EpsResolution, dpi}, {EpsColourModel, colourModel}, {EpsAntialias, antialias}};
    // Each option is handed over as a pretended size and taken in by the read that follows, whose
    // image is dropped: the resolution goes as QSize(3, 300). All three must precede the final
    // read, which delivers the raster.
    for (const auto& option : options) {
        reader.setScaledSize(QSize(option.first, option.second));
        reader.read();
    }
    const QImage raster = reader.read();
    // The size is known only after rendering. A raster that is too large comes back as a null
    // image, so callers need a single test for both failures.
    if (!raster.isNull() && !ImageLimits::allowed(raster.size())) {
        qInfo().noquote() << ImageLimits::refusal(path, raster.size());
        return QImage();
    }
    return raster;
}

// Builds the command block that changes the image. Mask and matting results are embedded as pixels
// together with the confirm action; all else goes as a file path with an empty action. The kind of
// the download serves as the key.
void CVDMainWindow::doImageLoadFile(CVDRootObject* object, const QString& filePath, int code, const QString& key)
{
    if (!object)
        return;
    if (code == MaskCode || code == MattingCode) {
        // Refused before any pixel is allocated when it does not decode or is too large.
        const QImage picture = readImageBounded(filePath, nullptr);
        if (picture.isNull()) {
            qInfo().noquote() << "image file not applied, it does not decode:" << QFileInfo(filePath).fileName();
            return;
        }
        CImageCommandBlock block(code, key, Imaging::confirmAction());
        block << picture;
        object->SetSpecialProperty(Imaging::EffectProperty, block.bytes(), true);
        return;
    }
    CImageCommandBlock block(code, key, QString());
    const QFileInfo info(filePath);
    const QString suffix = info.suffix();
    if (suffix == QLatin1String("eps")) {
        const QString dataFolder = PlatformPaths::toLocalPath(CVDAppSetting::GetInstance()->getAppDataPath(false));
        // The three-argument form of arg fills all places in one pass, so a "%1" within a file
        // name is not replaced again. The file logo.eps becomes tmp/logo.png in the data folder.
        const QString raster = QStringLiteral("%1%2%3").arg(dataFolder, QStringLiteral("tmp/") + info.completeBaseName(),
                                                             QStringLiteral(".png"));
        const QImage picture = rasteriseEps(filePath, EpsDpi, EpsRgb, EpsAntialiasOn);
        // A raster that was not written would leave the image a path to nothing.
        if (picture.isNull() || !QDir().mkpath(QFileInfo(raster).absolutePath()) || !picture.save(raster, "PNG")) {
            qInfo().noquote() << "EPS file not applied, it could not be rasterised:" << info.fileName();
            return;
        }
        block << raster;
    } else if (suffix.toLower() == QLatin1String("pvd") || suffix.toLower() == QLatin1String("pvt")) {
        // For these two types the block gets the path of the preview picture, not that of the file
        // itself.
        QString folder, fileName;
        if (getExPreviewImage(filePath, folder, fileName))
            block << folder + fileName;
    } else {
        block << filePath;
    }
    object->SetSpecialProperty(Imaging::EffectProperty, block.bytes(), true);
}

// Sends a finished download on by its type: small pictures become a signal, an upgrade is offered,
// and the four image kinds change the objects named in objId. Other types end here without effect.
void CVDMainWindow::OnDownloadResult(const QString& fileName, const QString& objId, const QString& type,
                                     const QString& strId)
{
    // A material item's panel shows the preview that just arrived.
    if (CMaterialController* materials = CVDAppInstance::GetInstance()->getMaterialController())
        materials->refreshDownloadedMaterial(strId);
    static const QStringList SmallKinds{QStringLiteral("online_photo"), QStringLiteral("online_image_json"),
                                        QStringLiteral("online_texture_json"), QStringLiteral("puzzle_smart"),
                                        QStringLiteral("puzzle_creative")};
    // These kinds alter no object; the receiver of the signal gets the id and the type.
    if (SmallKinds.contains(type)) {
        emit smallImageDownloaded(strId, type);
        return;
    }
    if (type == QLatin1String("upgrade")) {
        offerUpgrade(fileName);
        return;
    }
    // The keys are the type names that arrive with a download, and applyOnlineResult passes two of
    // them. A new kind needs an entry here and a decision in doImageLoadFile between pixels and
    // path.
    static const QHash<QString, int> codes{{QStringLiteral("mask"), MaskCode},
                                           {QStringLiteral("frame"), FrameCode},
                                           {QStringLiteral("replaceImg"), ReplaceCode},
                                           {QStringLiteral("matting"), MattingCode}};
    IVdPage* page = GetCurrentPage();
    const auto code = codes.constFind(type);
    if (!page || code == codes.cend())
        return;
    // Ids are looked up on the current page: one that names no object any more is skipped.
    QList<CVDRootObject*> objects;
    // The ids come as one comma-separated text: "a, b,,c" gives a, b and c, since empty parts are
    // skipped and blanks trimmed.
    for (const QString& id : objId.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (CVDRootObject* object = page->findObjectById(id.trimmed()))
            objects << object;
    // Replacing several pictures at once becomes a single undo step. One picture needs no group,
    // and the count is of objects actually found, not of ids given.
    const bool grouped = type == QLatin1String("replaceImg") && objects.size() > 1;
    if (grouped)
        CUndoRedo::GetInstance()->beginUndoGroup(QStringLiteral("IDS_OBJECT_PHOTO_ADJUST_REPLACE_IMAGE"));
    for (CVDRootObject* object : objects)
        doImageLoadFile(object, fileName, *code, type);
    // The same flag guards begin and end, so each opened group is closed. A file refused in
    // doImageLoadFile merely returns to the loop and does not skip this.
    if (grouped)
        CUndoRedo::GetInstance()->endUndoGroup();
}
