// Documents family: the file and folder dialogs that the pages ask for. Each answers a
// path, or "" when cancelled.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CVDTranslator.h"
#include "FileDialogs.h"
#include "FilterExtension.h"
#include "IFramework.h"

namespace {

// Builds the filter texts for the file dialogs and returns the path the user chose. A filter text
// is a row of entries parted by ";;"; the helpers and appendImageFileFilters give entries that
// begin with that separator, so they can only follow a first entry. The open dialogs put a
// combined image entry first and add the single formats behind it. getFileNameOrDirForQml serves
// many purposes by a type name, while getPageMoreType opens no dialog but keeps the batch page's
// list in step with its mode.
const QString RawPatterns = QStringLiteral(
    "*.TIF *.CRW *.NEF *.RAF *.ORF *.MRW *.DCR *.MOS *.RAW *.PEF *.SRF *.DNG *.X3F *.CR2 *.ERF *.SR2 *.KDC *.MFW "
    "*.MEF *.ARW *.NRW *.RW2 *.RWL *.IIQ *.3FR *.FFF *.SRW *.GPR *.DXO *.ARQ *.CR3");
// These suffixes fill the numbered places in the filters, in the combined entries as well as in
// nativeFilters, so a change here reaches both.
const QString NativeSuffix = QStringLiteral(".pnd");
const QString TemplateSuffix = QStringLiteral(".pnt");

// Two entries, one for documents (*.pnd *.pvd) and one for templates (*.pnt *.pvt). Both values go
// into a single arg call, so a percent sign in a translation is not taken for a place to fill.
QString nativeFilters()
{
    return QStringLiteral(";;%1(*%2 *.pvd)").arg(translated("IDS_PELLORYN_FILE", "Pelloryn File"), NativeSuffix)
        + QStringLiteral(";;%1(*%2 *.pvt)").arg(translated("IDS_PELLORYN_TEMPLATE", "Pelloryn Template"), TemplateSuffix);
}

// Kept apart from appendImageFileFilters so that each caller can place it: after the RAW entry in
// getOpenDocumentName, after WEBP for "water".
QString gifFilter()
{
    return QStringLiteral(";;%1(*.gif)").arg(translated("IDS_GIF_FILE", "GIF File"));
}

QString rawFilter()
{
    return QStringLiteral(";;%1(%2)").arg(translated("IDS_RAW_FILE", "RAW File"), RawPatterns);
}

} // namespace

// Adds to the text it is given and leaves what is there. EPS has to stay the last entry:
// getFileNameOrDirForQml cuts off whatever stands last to drop EPS for "water", so a format added
// below it would be lost there and EPS would remain.
void CVDMainWindow::appendImageFileFilters(QString &filters)
{
    filters += QStringLiteral(";;%1(*.jpg *.jpeg *.jfif)").arg(translated("IDS_JPEG_FILE", "JPEG File"));
    filters += QStringLiteral(";;%1(*.pcx)").arg(translated("IDS_PCX_FILE", "PCX File"));
    filters += QStringLiteral(";;%1(*.png)").arg(translated("IDS_PNG_FILE", "PNG File"));
    filters += QStringLiteral(";;%1(*.psd)").arg(translated("IDS_PSD_FILE", "PSD File"));
    filters += QStringLiteral(";;%1(*.dds)").arg(translated("IDS_DDS_FILE", "DDS File"));
    filters += QStringLiteral(";;%1(*.bmp *.dib)").arg(translated("IDS_BMP_FILE", "BMP File"));
    filters += QStringLiteral(";;%1(*.svg)").arg(translated("IDS_SVG_FILE", "SVG File"));
    filters += QStringLiteral(";;%1(*.tga)").arg(translated("IDS_TGA_FILE", "TGA File"));
    filters += QStringLiteral(";;%1(*.tif *.tiff)").arg(translated("IDS_TIFF_FILE", "TIFF File"));
    filters += QStringLiteral(";;%1(*.webp)").arg(translated("IDS_WEBP_FILE", "WEBP File"));
    filters += QStringLiteral(";;%1(*.eps *.epsi *.epsf)").arg(translated("IDS_EPS_FILE", "EPS File"));
}

// The type decides between an open, a save and a folder dialog and sets the filters; an unknown
// type gets a save dialog without filters. An empty saveDir means the folder from getAppSaveDir.
// Without a framework the answer is empty and no dialog opens.
QString CVDMainWindow::getFileNameOrDirForQml(const QString &type, const QString &saveDir)
{
    if (!d->m_framework)
        return QString();
    const QString folder = saveDir.isEmpty() ? getAppSaveDir() : saveDir;
    const QString openTitle = translated("IDS_FILE_OPEN", "Open");
    const QString saveTitle = translated("IDS_FILE_SAVE", "Save");
    const QString jsonFilter = QStringLiteral("%1(*.json)").arg(translated("IDS_JSON_FILE", "Json File"));
    QString filters;
    // Receives the filter the dialog was left with, which the last line needs to settle the
    // extension.
    QString selected;
    QString path;
    if (type == QLatin1String("puzzle")) {
        filters = QStringLiteral("%1(*.jpg *.jpeg *.jfif)").arg(translated("IDS_JPEG_FILE", "JPEG File"))
            + QStringLiteral(";;%1(*.png)").arg(translated("IDS_PNG_FILE", "PNG File"))
            + QStringLiteral(";;%1(*.bmp)").arg(translated("IDS_BMP_FILE", "BMP File"));
        path = FileDialogs::getSaveFileName(this, saveTitle, folder, filters, &selected);
    } else if (type == QLatin1String("water")) {
        filters = QStringLiteral("%1 (*.jpg *.jpeg *.jfif *.bmp *.dib *.dds *.svg *.tga *.pcx *.tif *.tiff *.psd "
                                 "*.gif *.png *%2 *.pvd *%3 *.pvt *.webp)")
                      .arg(translated("IDS_IMAGE_FILE", "Image Files"), NativeSuffix, TemplateSuffix)
            + nativeFilters();
        // Collected in a string of its own, so that the cut below can only reach these entries and
        // not the ones already in filters.
        QString images;
        appendImageFileFilters(images);
        // The EPS entry is the open dialogs' own; the picture list ends with WEBP, then GIF.
        images.truncate(images.lastIndexOf(QStringLiteral(";;")));
        filters += images + gifFilter();
        path = FileDialogs::getOpenFileName(this, openTitle, folder, filters, &selected);
    } else if (type == QLatin1String("batch_load_present")) {
        filters = jsonFilter;
        path = FileDialogs::getOpenFileName(this, openTitle, folder, filters, &selected);
    } else if (type == QLatin1String("batch_save_present")) {
        filters = jsonFilter;
        path = FileDialogs::getSaveFileName(this, saveTitle, folder, filters, &selected);
    } else if (type == QLatin1String("pdf")) {
        filters = QStringLiteral("%1(*.pdf)").arg(translated("IDS_PDF_FILE", "PDF File"));
        path = FileDialogs::getSaveFileName(this, saveTitle, folder, filters, &selected);
    } else if (type == QLatin1String("icc")) {
        filters = QStringLiteral("%1(*.icc *.icm)").arg(translated("IDS_ICC_FILE", "ICC Profile"));
        // Returned as chosen, without the extension step at the end.
        return FileDialogs::getOpenFileName(this, openTitle, folder, filters, &selected);
    } else if (type == QLatin1String("music")) {
        filters = QStringLiteral("%1(*.mp3)").arg(translated("IDS_MP3_FILE", "MP3 File"));
        path = FileDialogs::getOpenFileName(this, openTitle, folder, filters, &selected);
    } else if (type == QLatin1String("more")) {
        // A folder names no extension: its name stays as chosen, dots and all.
        return FileDialogs::getExistingDirectory(this, saveTitle, folder);
    } else {
        path = FileDialogs::getSaveFileName(this, saveTitle, folder, QString(), &selected);
    }
    // The chosen filter can complete the name here, so a new type that must keep its name
    // untouched has to return earlier, as "icc" and "more" do.
    return applyFilterExtension(path, selected);
}

// The widest choice of the open dialogs: images, the program's own documents and templates, EPS
// and RAW. The path is returned as chosen, with no extension applied.
QString CVDMainWindow::getOpenDocumentName()
{
    if (!d->m_framework)
        return QString();
    // Called before the dialog opens, and only here and in getOpenDocumentNameSeal.
    d->m_framework->prepareForFileDialog();
    // The combined entry repeats the patterns of the single entries added below, so a new format
    // has to be put in both places to show up under "Image Files" too.
    QString filters = QStringLiteral("%1 (*.jpg *.jpeg *.jfif *.bmp *.dib *.dds *.svg *.tga *.pcx *.tif *.tiff *.psd "
                                     "*.gif *.png *%2 *.pvd *%3 *.pvt *.webp *.eps *.epsi *.epsf %4)")
                          .arg(translated("IDS_IMAGE_FILE", "Image Files"), NativeSuffix, TemplateSuffix, RawPatterns)
        + nativeFilters();
    appendImageFileFilters(filters);
    filters += rawFilter() + gifFilter();
    return FileDialogs::getOpenFileName(this, translated("IDS_FILE_OPEN", "Open"), getAppSaveDir(), filters);
}

// A narrower list without PSD, GIF, EPS, RAW and the program's own files. It is spelled out
// because appendImageFileFilters would bring in PSD and EPS.
QString CVDMainWindow::getOpenDocumentNameSeal()
{
    if (!d->m_framework)
        return QString();
    d->m_framework->prepareForFileDialog();
    const QString filters =
        QStringLiteral("%1 (*.jpg *.jpeg *.jfif *.bmp *.dib *.dds *.svg *.tga *.pcx *.tif *.tiff *.png *.webp)")
            .arg(translated("IDS_IMAGE_FILE", "Image Files"))
        + QStringLiteral(";;%1(*.jpg *.jpeg *.jfif)").arg(translated("IDS_JPEG_FILE", "JPEG File"))
        + QStringLiteral(";;%1(*.pcx)").arg(translated("IDS_PCX_FILE", "PCX File"))
        + QStringLiteral(";;%1(*.png)").arg(translated("IDS_PNG_FILE", "PNG File"))
        + QStringLiteral(";;%1(*.dds)").arg(translated("IDS_DDS_FILE", "DDS File"))
        + QStringLiteral(";;%1(*.tif *.tiff)").arg(translated("IDS_TIFF_FILE", "TIFF File"))
        + QStringLiteral(";;%1(*.bmp *.dib)").arg(translated("IDS_BMP_FILE", "BMP File"))
        + QStringLiteral(";;%1(*.svg)").arg(translated("IDS_SVG_FILE", "SVG File"))
        + QStringLiteral(";;%1(*.tga)").arg(translated("IDS_TGA_FILE", "TGA File"))
        + QStringLiteral(";;%1(*.webp)").arg(translated("IDS_WEBP_FILE", "WEBP File"));
    return FileDialogs::getOpenFileName(this, translated("IDS_FILE_OPEN", "Open"), getAppSaveDir(), filters);
}

// For adding a file: EPS and RAW are offered, but the program's own documents and templates are
// not, so nativeFilters is left out and RawPatterns takes the second place in the text.
QString CVDMainWindow::getOpenFileForAddName()
{
    if (!d->m_framework)
        return QString();
    QString filters = QStringLiteral("%1 (*.jpg *.jpeg *.jfif *.bmp *.dib *.dds *.svg *.tga *.pcx *.tif *.tiff "
                                     "*.gif *.png *.webp *.eps *.epsi *.epsf %2)")
                          .arg(translated("IDS_IMAGE_FILE", "Image Files"), RawPatterns);
    appendImageFileFilters(filters);
    filters += rawFilter();
    return FileDialogs::getOpenFileName(this, translated("IDS_FILE_OPEN", "Open"), getAppSaveDir(), filters);
}

QString CVDMainWindow::getOpenFileName()
{
    const QString path = FileDialogs::getOpenFileName(
        this, translated("IDS_SETUP_SELECT_IMAGE_FILE", "Please choose an image file"), getAppSaveDir(),
        QStringLiteral("PNG Files(*.png);;JPEG Files(*.jpg *.jpeg);;BMP Files(*.bmp)"));
    // Alone among the dialogs here, this one stores the chosen path through setAppSaveDir itself.
    // A cancelled dialog leaves the stored folder as it was.
    if (!path.isEmpty())
        setAppSaveDir(path);
    return path;
}

// Asks for an ICC profile, with the same patterns as the "icc" type of getFileNameOrDirForQml.
QString CVDMainWindow::getNoFeatureFile()
{
    if (!d->m_framework)
        return QString();
    return FileDialogs::getOpenFileName(this, translated("IDS_FILE_OPEN", "Open"), getAppSaveDir(),
                                        QStringLiteral("%1 (*.icc *.icm)")
                                            .arg(translated("IDS_OPEN_FILE_ICC", "ICC color properties file")));
}

// Starts in the folder it is given and works without a framework, unlike most of the dialogs
// above.
QString CVDMainWindow::getExistingDirectory(const QString &path)
{
    return FileDialogs::getExistingDirectory(this, translated("IDS_EDIT_BROWSE", "Browse"), path);
}

// Stores the batch page's mode and returns nothing. Only a step into or out of "transform" clears
// the batch and has the folder listed again; going from "pdf2png" to another mode that is not
// "transform" just replaces the stored name.
void CVDMainWindow::getPageMoreType(const QString &type)
{
    const QString transform = QStringLiteral("transform");
    // Reads the old mode, so it has to come before the new one is stored at the end.
    const bool wasTransform = d->m_pageMoreType == transform;
    const bool isTransform = type == transform;
    if (wasTransform != isTransform) {
        batchProcessImageClear();
        // From "transform" to "pdf2png" the list shows PDF files; to any other mode, or back into
        // "transform", it shows all supported files. The batch is cleared first, so the pictures
        // of the old mode are gone when the new list is announced.
        const QString kind = !isTransform && type == QLatin1String("pdf2png") ? QStringLiteral("pdf")
                                                                               : QStringLiteral("all_supported");
        notifyFolderChanged(d->m_curDirectory, true, kind);
    }
    d->m_pageMoreType = type;
}
