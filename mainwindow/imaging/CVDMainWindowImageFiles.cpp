// Imaging family: downloaded masks, frames, replacement pictures and matting results
// handed to their image as one command block.
#include "CVDMainWindow.h"
#include "WindowNames.h"

#include "ImagingCommon.h"

#include "CImageCommandBlock.h"
#include "CMaterialController.h"
#include "CVDAppInstance.h"
#include "CUndoRedo.h"
#include "CVDAppSetting.h"
#include "CVDRootObject.h"
#include "ImageLimits.h"
#include "IVdPage.h"
#include "ImageUtil.h"
#include "PlatformPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QStringList>
#include <QtDebug>

namespace {

// Takes a finished download, decides by its type what it is for, and passes the file to the
// objects that asked for it. OnDownloadResult first deals with the types that touch no object,
// then finds the objects by id and calls doImageLoadFile for each. That method sends masks and
// matting results as decoded pixels, and other kinds as a path the object can load. EPS files go
// through rasteriseEps first and reach the object as a PNG.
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

QImage CVDMainWindow::rasteriseEps(const QString& path, int dpi, int colourModel, int antialias)
{
    QImageReader reader(path, "eps");
    // Each pair travels as a size, so 300 dpi is set by QSize(3, 300) followed by a read whose
    // result is thrown away. Only the read after the loop delivers the picture, so all options
    // must have been sent by then.
    const QPair<int, int> options[] = {
        {EpsResolution, dpi}, {EpsColourModel, colourModel}, {EpsAntialias, antialias}};
    for (const auto& option : options) {
        reader.setScaledSize(QSize(option.first, option.second));
        reader.read();
    }
    const QImage raster = reader.read();
    // An oversized raster becomes a null image, the same as a failed read, so the caller needs one
    // test for both.
    if (!raster.isNull() && !ImageLimits::allowed(raster.size())) {
        qInfo().noquote() << ImageLimits::refusal(path, raster.size());
        return QImage();
    }
    return raster;
}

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
        // Pixel blocks carry the confirm action, while the path blocks further down are sent with
        // an empty one.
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
        // completeBaseName drops only the last suffix, so logo.v2.eps becomes tmp/logo.v2.png. The
        // parts are filled in by one arg call because chained calls would replace a %1 that
        // happens to be in a file name. Two files with the same base name share one raster path,
        // and the later one overwrites the earlier.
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
        QString folder, fileName;
        if (getExPreviewImage(filePath, folder, fileName))
            block << folder + fileName;
    } else {
        block << filePath;
    }
    object->SetSpecialProperty(Imaging::EffectProperty, block.bytes(), true);
}

void CVDMainWindow::OnDownloadResult(const QString& fileName, const QString& objId, const QString& type,
                                     const QString& strId)
{
    // A material item's panel shows the preview that just arrived.
    if (CMaterialController* materials = CVDAppInstance::GetInstance()->getMaterialController())
        materials->refreshDownloadedMaterial(strId);
    static const QStringList SmallKinds{QStringLiteral("online_photo"), QStringLiteral("online_image_json"),
                                        QStringLiteral("online_texture_json"), QStringLiteral("puzzle_smart"),
                                        QStringLiteral("puzzle_creative")};
    // These kinds are only announced to the interface; no object is looked up and no block is
    // sent.
    if (SmallKinds.contains(type)) {
        emit smallImageDownloaded(strId, type);
        return;
    }
    if (type == QLatin1String("upgrade")) {
        offerUpgrade(fileName);
        return;
    }
    static const QHash<QString, int> codes{{QStringLiteral("mask"), MaskCode},
                                           {QStringLiteral("frame"), FrameCode},
                                           {QStringLiteral("replaceImg"), ReplaceCode},
                                           {QStringLiteral("matting"), MattingCode}};
    IVdPage* page = GetCurrentPage();
    const auto code = codes.constFind(type);
    // A type missing from the table ends here, before its iterator is dereferenced in the loop
    // below.
    if (!page || code == codes.cend())
        return;
    // Ids are looked up on the current page: one that names no object any more is skipped.
    QList<CVDRootObject*> objects;
    // Empty parts are dropped and blanks trimmed, so "a, b,,c" looks up a, b and c.
    for (const QString& id : objId.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (CVDRootObject* object = page->findObjectById(id.trimmed()))
            objects << object;
    // Several replacements become one undo step. Objects are counted after the lookup: two ids of
    // which one is gone leave a single object, and no group is opened.
    const bool grouped = type == QLatin1String("replaceImg") && objects.size() > 1;
    if (grouped)
        CUndoRedo::GetInstance()->beginUndoGroup(QStringLiteral("IDS_OBJECT_PHOTO_ADJUST_REPLACE_IMAGE"));
    // The type doubles as the block's key. A file that is refused for one object only ends that
    // call, so the loop goes on and the undo group is still closed.
    for (CVDRootObject* object : objects)
        doImageLoadFile(object, fileName, *code, type);
    if (grouped)
        CUndoRedo::GetInstance()->endUndoGroup();
}
