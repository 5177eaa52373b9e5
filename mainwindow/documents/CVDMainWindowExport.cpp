// Documents family: the page or the selected objects exported as a picture, and the
// frames of the pictures-to-video export. The document itself is left as it was.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CVDAppSetting.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "FileDialogs.h"
#include "FileUtil.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "SaveFileRules.h"

#include <QDir>
#include <QDebug>
#include <QFileInfo>

#include <functional>

namespace {

// Writes pictures to disk from the current page or its selection, with the file name's extension
// choosing the format. doMenuSaveAsImageFile asks for the name and menuSaveAsImageFile is given
// it; both then complete the extension, fetch or render the picture and leave resolution, saving
// and the failure message to writeExportImage. Separately, setAllImageItemLinkPath turns the batch
// pictures into numbered JPEG frames of one size in a temporary folder.
constexpr int MaxFrameWidth = 1920;
constexpr int MaxFrameHeight = 1080;
const QSize DefaultFrameSize(800, 600);

enum class ExportFormat { None, Png, Jpg, Tiff, Bmp };

// Only the ending counts, in upper or lower case: "A.JPEG" is Jpg. With None the callers return
// without writing or showing a message.
ExportFormat exportFormatOf(const QString &path)
{
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".bmp")))
        return ExportFormat::Bmp;
    if (lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg")))
        return ExportFormat::Jpg;
    if (lower.endsWith(QLatin1String(".tif")) || lower.endsWith(QLatin1String(".tiff")))
        return ExportFormat::Tiff;
    if (lower.endsWith(QLatin1String(".png")))
        return ExportFormat::Png;
    return ExportFormat::None;
}

// Cut, not rounded: at 2.54 cm to the inch, 300 dpi gives 11811 and 72 dpi gives 2834.
int dotsPerMetre(int dpi)
{
    return int(dpi * 100 / CentimetresPerInch);
}

// Looks for a dot in the last five characters, enough for ".jpeg" and ".tiff": "photo" becomes
// "photo.png", "photo.jpeg" stays.
QString withPngWhenBare(const QString &path)
{
    return path.right(5).contains(QLatin1Char('.')) ? path : path + QStringLiteral(".png");
}

// A picture object's own pixels keep the resolution at which it is shown on the page.
int ownPixelsDotsPerMetre(CVDRootObject *object, const QImageEx &image, int dpi)
{
    const int shownWidth = qRound(object->getRotateObjPos().width());
    // A picture shown 0 pixels wide has no resolution of its own: the document's serves.
    if (shownWidth <= 0)
        return dotsPerMetre(dpi);
    // Keeps the printed size equal to the size on the page: 3000 pixels shown 1000 wide at 300 dpi
    // count as 900 dpi, which is 35433 dots per metre.
    return dotsPerMetre(image.width() * dpi / shownWidth);
}

// Even sides for the video encoder, within full HD.
QSize frameSizeFor(const QSize &page)
{
    // Each side is limited on its own, so the proportions can change: 801 x 601 becomes 802 x 602,
    // and 2000 x 1000 becomes 1920 x 1000. Both limits are even themselves.
    int w = page.width();
    int h = page.height();
    w = w > MaxFrameWidth ? MaxFrameWidth : w + (w % 2);
    h = h > MaxFrameHeight ? MaxFrameHeight : h + (h % 2);
    return QSize(w, h);
}

// The resolution travels with the pixels, since a picture's own pixels and a rendering of the page
// need different values.
struct ExportPicture {
    QImageEx image;
    int dotsPerMetre = 0;
};

// The selected objects as a picture: a single picture object's own pixels when the
// format keeps them (PNG, TIFF) and takeOwn allows it, else the objects as the page shows
// them, PNG on transparent white and the other formats on white.
ExportPicture selectionPicture(IVdPage *page, const QList<CVDRootObject *> &selection, ExportFormat format, int dpi,
                               const std::function<bool(CVDRootObject *, const QImageEx &)> &takeOwn)
{
    const bool png = format == ExportFormat::Png;
    // The selection must not be empty; both callers return before this when it is.
    CVDRootObject *object = selection.first();
    if (selection.size() == 1 && object->GetType() == ObjectType::Image && (png || format == ExportFormat::Tiff)) {
        const QImageEx own = object->getImageByName(QStringLiteral("original_no_property"));
        if (!own.isNull() && takeOwn(object, own))
            return {own, ownPixelsDotsPerMetre(object, own, dpi)};
    }
    QList<QGraphicsItem *> include;
    QList<QGraphicsItem *> exclude;
    page->getRenderLists(include, exclude);
    const QColor background(255, 255, 255, png ? 0 : 255);
    return {QImageEx(page->renderToImage(background, !png, include, exclude, QRect(), false)), dotsPerMetre(dpi)};
}

} // namespace

// The picture comes by value, so setting its resolution does not touch the caller's. A null
// picture and a failed save end in the same warning.
void CVDMainWindow::writeExportImage(QImageEx image, const QString &path, int dpm)
{
    if (!image.isNull()) {
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
    }
    if (image.isNull() || !image.save(path, nullptr, -1))
        showFileWarning("IDS_MSGBOX_ERRORWRITE", path);
}

// With bObject the selected objects are exported, without it the whole page. A cancelled dialog,
// an unknown extension or a missing page ends it quietly.
void CVDMainWindow::doMenuSaveAsImageFile(bool bObject)
{
    CVDTranslator *translator = CVDTranslator::GetInstance();
    // The first entry of the filter list is the one preselected; the dialog then writes the user's
    // choice back into it.
    QString selected = SaveFileRules::imageExportFilters().section(QStringLiteral(";;"), 0, 0);
    QString path = FileDialogs::getSaveFileName(
        this, translator->getString(QStringLiteral("IDS_FILE_SAVE_AS"), QStringLiteral("Save as")), getAppSaveDir(),
        SaveFileRules::imageExportFilters(), &selected);
    if (path.isEmpty())
        return;
    // The typed extension is settled against the chosen filter first, and ".png" is added only if
    // the name is still bare. The format is read from the finished name.
    path = withPngWhenBare(SaveFileRules::applyTypedExtension(path, SaveFileRules::imageExportFilters(), &selected));
    setAppSaveDir(path);
    const ExportFormat format = exportFormatOf(path);
    if (format == ExportFormat::None)
        return;
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    const int dpi = document ? document->getDpi() : DefaultDpi;
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    if (!bObject) {
        writeExportImage(QImageEx(page->renderPageImage(format != ExportFormat::Png, true)), path, dotsPerMetre(dpi));
        return;
    }
    const QList<CVDRootObject *> selection = page->getSelectedObjects();
    if (selection.isEmpty())
        return;
    // From the dialog a single picture may give its own pixels whenever the format allows it;
    // menuSaveAsImageFile is stricter.
    const ExportPicture picture =
        selectionPicture(page, selection, format, dpi, [](CVDRootObject *, const QImageEx &) { return true; });
    writeExportImage(picture.image, path, picture.dotsPerMetre);
}

void CVDMainWindow::doMenuSaveCanvasAsImageFile()
{
    doMenuSaveAsImageFile(false);
}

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
    // A missing page gives an empty list, so past the next check page is known to exist.
    const QList<CVDRootObject *> selection = page ? page->getSelectedObjects() : QList<CVDRootObject *>();
    if (selection.isEmpty())
        return;
    if (isPage) {
        writeExportImage(QImageEx(page->renderPageImage(format != ExportFormat::Png, true)), path, dotsPerMetre(dpi));
        return;
    }
    // Here a picture's own pixels serve only for a bitmap or a picture whose content is hidden.
    const ExportPicture picture =
        selectionPicture(page, selection, format, dpi, [](CVDRootObject *object, const QImageEx &own) {
            return own.depth() == 1 || !object->isShowContent();
        });
    writeExportImage(picture.image, path, picture.dotsPerMetre);
}

// Prepares the frames for the video and answers false at the first step that fails, leaving frames
// already written in place. An empty batch leaves an empty folder and answers true.
bool CVDMainWindow::setAllImageItemLinkPath()
{
    const QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/pict2Video/");
    // exists() follows links and reports false for one whose target is gone, so the link is tested
    // as well. cleanPath drops the trailing slash, so that the link itself is examined.
    if (QFileInfo::exists(folder) || QFileInfo(QDir::cleanPath(folder)).isSymLink()) {
        // Links are removed as links, never followed.
        removeFolderRecursively(folder);
        // Leftovers would mix with the new frames: after ten pictures and then three, 3.jpg to
        // 9.jpg would still be there.
        if (QFileInfo::exists(folder) || QFileInfo(QDir::cleanPath(folder)).isSymLink())
            return false;
    }
    if (!QDir().mkpath(folder))
        return false;

    IVdPage *page = GetCurrentPage();
    const QSize pageSize = page ? page->getPageSize().toSize() : DefaultFrameSize;
    // A page with a side of zero or less falls back to 800 x 600, as a missing page does.
    const QSize frame = frameSizeFor(pageSize.isEmpty() ? DefaultFrameSize : pageSize);
    qDebug().noquote() << "szCanvas Size::width:" << frame.width() << ", height:" << frame.height();
    for (int i = 0; i < d->m_batchImageItems.size(); ++i) {
        QImageEx picture;
        if (!picture.load(d->m_batchImageItems.at(i)))
            return false;
        // Every picture is stretched to the same frame, whatever its proportions, and named by its
        // place in the batch, from 0.jpg on.
        const QImageEx scaled = picture.scaled(frame, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (scaled.isNull() || !scaled.save(folder + QString::number(i) + QStringLiteral(".jpg")))
            return false;
    }
    return true;
}
