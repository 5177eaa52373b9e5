// Documents family: Save and Save As, their file dialog, the JPEG options road, the
// remembered folders and the "modified" mark of the open-document list; and the file and
// folder dialogs that the pages ask for, each answering a path, or "" when cancelled.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBoxQueue.h"
#include "WindowNames.h"

#include "SaveFileRules.h"
#include "SaveInputGuard.h"
#include "WaitCursor.h"

#include "CLayerController.h"
#include "CObjectListModel.h"
#include "CPadController.h"
#include "CPsdSaveHelper.h"
#include "CVDGraphicsView.h"
#include "CVDMsgBox.h"
#include "CVDTranslator.h"
#include "FileDialogs.h"
#include "IDocument.h"
#include "IFramework.h"
#include "native/CDocFileSaver.h"
#include "IVdPage.h"
#include "PageString.h"
#include "WriteFailure.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopedValueRollback>

namespace {

// The same name opens the page in showDialog and is waited on in waitModalResult, so both calls
// have to use this constant.
const QString JpgOptionsPage = QStringLiteral("VdJPGOptionDlg.qml");
// Compared with both getColorSpace() and getLoadedColorSpace(), to tell a CMYK document and one
// that became CMYK after loading.
constexpr int ColorSpaceCmyk = 1;

// Picks the writer: a .psd path goes through CPsdSaveHelper, other kinds through
// IDocument::saveToFile.
bool isPsdFile(const QString &path)
{
    return CVDMainWindow::hasFileSuffix(path, QStringLiteral(".psd"));
}

// A picture or PSD file holds one page: of a document of several it is no save of the
// document, which keeps its own file, name and unsaved changes.
bool leavesPagesOut(const IDocument *document, const QString &path)
{
    // No document gives false, so callers take the ordinary road and confirmOnePageOfMany returns
    // before it touches the pointer.
    return document && !CDocFileSaver::keepsEveryPage(document, path);
}

// A file that is there and refuses writing, in a place that takes files: every save road
// says it alike.
bool tellFileNotWritable(const QString &path)
{
    // False means that nothing was told and the caller must report the failure itself: the file is
    // missing, can be written after all, or sits in a folder that takes no files. In that last
    // case the folder is to blame, which showFileWarning words differently.
    const QFileInfo info(path);
    if (!info.exists() || info.isWritable() || !WriteFailure::folderTakesFiles(info.absolutePath()))
        return false;
    CVDMsgBoxQueue::instance()->ask(
        {translated("IDS_MSGBOX_INFO_TITLE"),
         translated("IDS_FILE_WRITEABLE_INFO", "The file is not writable. Please change the file properties and try again")
             + QLatin1Char('!'),
         CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
    return true;
}

// Space-separated so that it can be dropped as it stands into the brackets of a dialog filter, on
// its own in rawFilter or after other patterns in the combined "Image Files" entries.
const QString RawPatterns = QStringLiteral(
    "*.TIF *.CRW *.NEF *.RAF *.ORF *.MRW *.DCR *.MOS *.RAW *.PEF *.SRF *.DNG *.X3F *.CR2 *.ERF *.SR2 *.KDC *.MFW "
    "*.MEF *.ARW *.NRW *.RW2 *.RWL *.IIQ *.3FR *.FFF *.SRW *.GPR *.DXO *.ARQ *.CR3");
const QString NativeSuffix = QStringLiteral(".pnd");
const QString TemplateSuffix = QStringLiteral(".pnt");

// Starts with ";;", the separator of Qt filter entries, so it can only be appended to a list that
// already has a first entry. The same holds for gifFilter and rawFilter.
QString nativeFilters()
{
    return QStringLiteral(";;%1(*%2 *.pvd)").arg(translated("IDS_PELLORYN_FILE", "Pelloryn File"), NativeSuffix)
        + QStringLiteral(";;%1(*%2 *.pvt)").arg(translated("IDS_PELLORYN_TEMPLATE", "Pelloryn Template"), TemplateSuffix);
}

QString gifFilter()
{
    return QStringLiteral(";;%1(*.gif)").arg(translated("IDS_GIF_FILE", "GIF File"));
}

QString rawFilter()
{
    return QStringLiteral(";;%1(%2)").arg(translated("IDS_RAW_FILE", "RAW File"), RawPatterns);
}

} // namespace

// ---- File kinds ---------------------------------------------------------------------------

bool CVDMainWindow::hasFileSuffix(const QString &path, const QString &suffix)
{
    // The suffix is given with its dot and case is ignored: "Photo.JPG" matches ".jpg", while
    // "photojpg" does not.
    return path.endsWith(suffix, Qt::CaseInsensitive);
}

bool CVDMainWindow::isPvdOrPvtFile(const QString &path)
{
    return hasFileSuffix(path, QStringLiteral(".pvd")) || hasFileSuffix(path, QStringLiteral(".pvt"));
}

bool CVDMainWindow::isJpegFile(const QString &path)
{
    return hasFileSuffix(path, QStringLiteral(".jpg")) || hasFileSuffix(path, QStringLiteral(".jpeg"))
        || hasFileSuffix(path, QStringLiteral(".jfif"));
}

bool CVDMainWindow::isPndOrPntFile(const QString &path)
{
    return hasFileSuffix(path, QStringLiteral(".pnd")) || hasFileSuffix(path, QStringLiteral(".pnt"));
}

bool CVDMainWindow::isSupportedSaveFormat(const QString &path)
{
    static const QStringList suffixes{".pnt", ".pnd", ".bmp", ".jpg", ".jpeg", ".jfif", ".tif",
                                      ".tiff", ".png", ".pvd", ".pvt", ".webp"};
    for (const QString &suffix : suffixes) {
        if (hasFileSuffix(path, suffix))
            return true;
    }
    return false;
}

// Consulted for a document converted to CMYK after loading: a path of another kind, such as .png,
// .bmp or .webp, sends the save to Save As instead.
bool CVDMainWindow::isSaveInPlaceFormat(const QString &path)
{
    static const QStringList suffixes{".pvd", ".pnd", ".pvt", ".jpg", ".jpeg", ".jfif", ".tif", ".tiff", ".psd"};
    for (const QString &suffix : suffixes) {
        if (hasFileSuffix(path, suffix))
            return true;
    }
    return false;
}

// A save of one of these kinds asks for a new name rather than writing over the file, see
// checkSaveFileType.
bool CVDMainWindow::isSpecialFormatFile(const QString &path)
{
    if (isRawImageFile(path) || isPndOrPntFile(path))
        return true;
    // QFileInfo::suffix() gives the part after the last dot without the dot, so these entries have
    // none, unlike the lists above.
    static const QStringList special{QStringLiteral("eps"), QStringLiteral("psd"), QStringLiteral("gif")};
    return special.contains(QFileInfo(path).suffix().toLower());
}

// ---- Folders ------------------------------------------------------------------------------

QString CVDMainWindow::getAppSaveDir()
{
    // The folder sits two maps deep, dirparam then savedir. A missing level yields an empty map or
    // string, so a first run falls through to the last folder of the file dialogs.
    QString folder = getUserOperRecord()
                         .value(QStringLiteral("dirparam"))
                         .toMap()
                         .value(QStringLiteral("savedir"))
                         .toString();
    if (folder.isEmpty())
        folder = FileDialogs::lastFolder();
    // The slash at the end lets callers append a file name directly, or hand the result to a
    // dialog as a folder with no name proposed.
    return folder + QLatin1Char('/');
}

void CVDMainWindow::setAppSaveDir(const QString &path)
{
    // The application's own main file lives in its data folder, which is no place to offer.
    if (path.endsWith(OwnMainFileSuffix))
        return;
    // Takes the path of a file, not of a folder: "/a/b/c.png" remembers "/a/b", while passing
    // "/a/b" would remember "/a".
    const QString folder = QFileInfo(path).absolutePath();
    // The record is written on each call, before the comparison below; that comparison spares just
    // the signal when the folder is the one already held.
    setUserOperRecord(QVariantMap{
        {QStringLiteral("dirparam"), QVariantMap{{QStringLiteral("savedir"), folder}}}});
    if (d->m_appSaveDir == folder)
        return;
    d->m_appSaveDir = folder;
    emit updateSaveFolderInfo();
}

void CVDMainWindow::setCurDirectory(const QString &folder)
{
    // An empty or vanished folder is replaced by Pictures under the home folder, or by the home
    // folder itself when there is no Pictures.
    QString shown = folder;
    if (shown.isEmpty() || !QFileInfo(shown).isDir()) {
        const QString pictures = QDir::homePath() + QStringLiteral("/Pictures");
        shown = QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
    }
    // Compared after the fallback, so two missing folders in a row end at the same place and emit
    // one signal at most.
    if (d->m_curDirectory == shown)
        return;
    d->m_curDirectory = shown;
    emit updateFolderInfo();
}

// ---- Names --------------------------------------------------------------------------------

QString CVDMainWindow::getDefaultFileName() const
{
    // Fifteen characters, eight for the date and six for the time around an underscore, none of
    // which needs escaping in a file name. Two calls within the same second give the same name.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
}

QString CVDMainWindow::getOriginalName() const
{
    // An empty string stands both for no document and for a document without that value.
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    return document ? document->getValue(QStringLiteral("OriginalDocName")).toString() : QString();
}

// Takes the unsaved mark off the name in two places, the row of the open-document list and the
// document's docName, so that they keep agreeing.
void CVDMainWindow::changeDocNameForAsterisk()
{
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    if (!document || !d->m_documentListModel)
        return;
    const QString docName = document->getValue(QStringLiteral("docName")).toString();
    const QString path = document->getFilePath();
    // The star at the end is the mark itself; a name without one needs no work.
    if (!docName.endsWith(QLatin1Char('*')))
        return;
    // A document without a file is found by its name, one with a file by its path.
    const bool byName = path.isEmpty();
    // A path that ends in a slash has no file name and is not looked up.
    if (!byName && QFileInfo(path).fileName().isEmpty())
        return;
    const QString key = byName ? QStringLiteral("name") : QStringLiteral("path");
    const QString wanted = byName ? docName : path;
    // The first matching row is changed and the search ends there. With no match the document
    // keeps its star too, as docName is set inside the loop.
    for (int row = 0; row < d->m_documentListModel->length(); ++row) {
        if (d->m_documentListModel->get(row, key).toString() != wanted)
            continue;
        // One character is cut: "Plan*" has 5, so left(4) gives "Plan".
        const QString name = docName.left(docName.size() - 1);
        // The whole row is copied, changed and written back, which keeps its other values as they
        // were.
        QVariantMap item = d->m_documentListModel->get(row);
        item.insert(QStringLiteral("name"), name);
        d->m_documentListModel->modifyItem(row, item);
        document->setValue(QStringLiteral("docName"), name);
        return;
    }
}

void CVDMainWindow::setFileModified(bool modified)
{
    // Acts on whatever document is current, so a caller that saves another one has to make it
    // current first, as askToSaveBeforeClose does.
    if (IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr)
        document->setModified(modified);
}

void CVDMainWindow::removePngCompanionFile(const QString &path)
{
    const QFileInfo info(path);
    // completeBaseName() drops just the last extension: "trip.day1.pvd" looks for "trip.day1.png"
    // in the same folder.
    const QString companion = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".png");
    if (QFileInfo::exists(companion))
        QFile::remove(companion);
}

// ---- Dialog -------------------------------------------------------------------------------

bool CVDMainWindow::getSaveAsFileName(bool allFormats, bool rememberFilter, QString &path)
{
    // With no document the dialog still opens, under a time-based name and with the filters of a
    // document that is not CMYK.
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    QString docName;
    QString filePath;
    bool cmyk = false;
    if (document) {
        docName = document->getValue(QStringLiteral("docName")).toString();
        filePath = document->getFilePath();
        cmyk = document->getColorSpace() == ColorSpaceCmyk;
    }
    // Names are tried in order: the document's name, then the base name of its file, then the
    // current time. The proposal thus is not empty even for a document that was never named.
    QString name = SaveFileRules::proposedName(docName);
    if (name.isEmpty())
        name = filePath.isEmpty() ? getDefaultFileName() : QFileInfo(filePath).completeBaseName();

    // allFormats picks between two filter lists, (false, true) when set and (true, false) when
    // not. It limits what is shown; what may be typed is settled by the wider list passed to
    // chooseSavePath.
    const QString filters = SaveFileRules::documentFilters(!allFormats, allFormats, cmyk);
    const QString title = rememberFilter ? translated("IDS_FILE_SAVE_AS", "Save as") : translated("IDS_FILE_SAVE", "Save");
    QString remembered;
    if (rememberFilter) {
        // An empty value, as on first use, leaves the choice of the starting filter to the dialog.
        remembered = getUserOperRecord()
                         .value(QStringLiteral("saveparams"))
                         .toMap()
                         .value(QStringLiteral("savefilter"))
                         .toString();
    }
    // A working copy: chooseSavePath passes it on by pointer, and the old value stays behind for
    // the comparison that follows.
    QString selected = remembered;
    QString chosen;
    const bool accepted = chooseSavePath(title, getAppSaveDir() + name, filters,
                                         SaveFileRules::documentFilters(false, true, cmyk), &selected, &chosen);
    // Stored before the result is looked at, so a changed filter is kept even when the name is
    // then refused.
    if (rememberFilter && selected != remembered) {
        setUserOperRecord(QVariantMap{
            {QStringLiteral("saveparams"), QVariantMap{{QStringLiteral("savefilter"), selected}}}});
    }
    // On a refusal path keeps the value the caller gave it, so callers must look at the result
    // before using it.
    if (!accepted || !confirmOnePageOfMany(document, chosen))
        return false;
    path = chosen;
    return true;
}

// The order matters: pick a name, refuse a folder, correct the extension, refuse a folder again,
// ask about replacing, then test for writing. A false result leaves *path untouched, and no
// document is written here.
bool CVDMainWindow::chooseSavePath(const QString &title, const QString &proposed, const QString &filters,
                                   const QString &writable, QString *selected, QString *path)
{
    // The dialog asks nothing itself: its question would be about the name typed, which the
    // extension rule may yet change. Ours comes after the rule, about the file written.
    const QString chosen = FileDialogs::getSaveFileName(this, title, proposed, filters, selected, false);
    // Tested before the extension rule, which might turn the name of an existing folder into that
    // of a new file beside it.
    if (chosen.isEmpty() || refuseFolderTarget(chosen))
        return false;
    // The name typed is written whenever its type can be.
    const QString corrected = SaveFileRules::applyTypedExtension(chosen, writable.isEmpty() ? filters : writable, selected);
    // The corrected name may differ from the chosen one, so the folder test is repeated; the
    // question about replacing has to name the file that will really be written.
    if (refuseFolderTarget(corrected) || !confirmReplacing(chosen, corrected))
        return false;
    // Tried after consent, so a person who answers No is not bothered with a write error first.
    if (!SaveFileRules::probeWritable(corrected)) {
        // tellFileNotWritable says whether it spoke. The general warning follows when it did not,
        // so one refusal gives one message.
        if (!tellFileNotWritable(corrected))
            showFileWarning("IDS_MSGBOX_ERRORWRITE", corrected);
        return false;
    }
    *path = corrected;
    return true;
}

// True means refused and already explained; callers just stop.
bool CVDMainWindow::refuseFolderTarget(const QString &path)
{
    if (!QFileInfo(path).isDir())
        return false;
    // cleanPath drops a slash at the end and doubled separators, so the message shows a tidy
    // folder name.
    const QString text = translated("IDS_SAVE_TARGET_IS_FOLDER",
                                    "\"%1\" is a folder, so nothing was saved. Choose a file name in it, or another name.")
                             .arg(QDir::cleanPath(path));
    CVDMsgBoxQueue::instance()->ask({translated("IDS_MSGBOX_WARN_TITLE"), text, CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
    return true;
}

// Two facts decide the wording: whether the target exists and whether the type typed had to be
// replaced. When neither holds there is nothing to ask and the answer is yes.
bool CVDMainWindow::confirmReplacing(const QString &chosen, const QString &target)
{
    const bool exists = QFileInfo::exists(target);
    const bool otherType = SaveFileRules::typeReplaced(chosen, target);
    if (!exists && !otherType)
        return true;
    const QString name = QFileInfo(target).fileName();
    QString text;
    // The name stands as it was typed, so the plain question about replacing is enough.
    if (target == chosen)
        text = translated("IDS_SAVE_NAME_EXISTS", "\"%1\" already exists. Do you want to replace it?").arg(name);
    else if (!otherType)
        text = translated("IDS_SAVE_CHANGED_NAME_EXISTS",
                          "This is saved as \"%1\", which already exists. Do you want to replace it?")
                   .arg(name);
    else if (!exists)
        text = translated("IDS_SAVE_TYPE_NOT_OFFERED", "\"%1\" is not a type this can write. Save it as \"%2\"?")
                   .arg(QFileInfo(chosen).fileName(), name);
    else
        text = translated("IDS_SAVE_TYPE_NOT_OFFERED_EXISTS",
                          "\"%1\" is not a type this can write. It is saved as \"%2\", which already exists. "
                          "Do you want to replace it?")
                   .arg(QFileInfo(chosen).fileName(), name);
    // Part of choosing the name, which the file dialog does where its caller stands.
    return CVDMsgBoxQueue::instance()->askAndWait(
               {translated("IDS_SETUP_MSG_TITLE", "Message"), text, CVDMsgBox::ButtonsYesNo, CVDMsgBox::IconQuestion})
           == CVDMsgBox::ResultYes;
}

bool CVDMainWindow::confirmOnePageOfMany(IDocument *document, const QString &path)
{
    // No question for a document whose pages all fit the file, nor when there is no document; the
    // lines below may therefore use the pointer.
    if (!leavesPagesOut(document, path))
        return true;
    // The index counts from 0 and the message from 1: index 2 of 5 pages reads "page 3 of 5".
    const QString page = QString::number(document->getCurrentPageIndex() + 1);
    const QString pages = QString::number(document->getPageCount());
    const QString name = QFileInfo(path).fileName();
    // A PSD file keeps the page's layers; the other kinds are one flat picture.
    const bool layered = isPsdFile(path);
    // The three values go into one arg() call, which fills the places in one pass; a "%2" inside a
    // file name is not mistaken for a placeholder.
    const QString holds = layered
        ? translated("IDS_SAVE_ONE_PAGE_LAYERED", "\"%1\" will hold only page %2 of %3.").arg(name, page, pages)
        : translated("IDS_SAVE_ONE_PAGE_FLAT", "\"%1\" will hold only page %2 of %3, flattened.").arg(name, page, pages);
    // The savers keep this promise: for such a file they leave docName and the file path alone and
    // report the document as not saved.
    const QString text = holds + QLatin1Char(' ')
        + (layered ? translated("IDS_SAVE_ONE_PAGE_UNSAVED_LAYERED",
                                "The document keeps its name and stays unsaved until it is saved with every page. "
                                "Write this page with its layers?")
                   : translated("IDS_SAVE_ONE_PAGE_UNSAVED",
                                "The document keeps its name and stays unsaved until it is saved with every page. "
                                "Write the picture?"));
    return CVDMsgBoxQueue::instance()->askAndWait({translated("IDS_SETUP_MSG_TITLE", "Message"), text,
                                                   CVDMsgBox::ButtonsYesNo, CVDMsgBox::IconQuestion})
        == CVDMsgBox::ResultYes;
}

// textId opens the message unless the folder is what refused; that case has its own words. The
// cause is the one recorded for this very path, so the path must be the one that was tried.
void CVDMainWindow::showFileWarning(const char *textId, const QString &path)
{
    const WriteFailure::Kind failure = WriteFailure::lastFor(path);
    QString text;
    if (failure == WriteFailure::FolderRefused) {
        // The folder is what refuses: checking the file would not help. One that is gone is
        // named so, as nothing about its rights would help either.
        const QString folder = QFileInfo(path).absolutePath();
        text = (QFileInfo::exists(folder) ? translated("IDS_FOLDER_NOT_WRITABLE", "This folder cannot be written to:")
                                          : translated("IDS_FOLDER_MISSING", "This folder does not exist:"))
            + QStringLiteral(" %1\n%2").arg(folder,
                                            translated("IDS_SAVE_ELSEWHERE", "Save %1 in another folder.")
                                                .arg(QFileInfo(path).fileName()));
    } else {
        // A full disk needs room made, not the file checked.
        const QString advice = failure == WriteFailure::DiskFull
            ? translated("IDS_DISK_FULL", "The disk is full: make room on it or save somewhere else.")
            : translated("IDS_FILE_OPERATE_ERROR");
        // The path follows the text on the same line and the advice comes on the next. arg() fills
        // both at once, so a percent sign in the path does no harm.
        text = translated(textId) + QStringLiteral(" %1\n%2").arg(path, advice);
    }
    showMessageDialog(translated("IDS_MSGBOX_WARN_TITLE"), text, QStringLiteral("warning"));
}

// True means that the page closed with "confirm"; it says nothing about whether a file was
// written, see runJpgOptionsDialog.
bool CVDMainWindow::showJpgOptionsDialog(const QString &pageData)
{
    // Without an open page there is nothing to wait for, so a failure to show ends here.
    if (!showDialog(JpgOptionsPage, pageData, true, 0, 0, width(), height(), true))
        return false;
    return waitModalResult(JpgOptionsPage) == QLatin1String("confirm");
}

bool CVDMainWindow::runJpgOptionsDialog(const QString &path)
{
    // Cleared first, because a value left by an earlier save would pass for this one.
    // saveToJpgFile sets it while the dialog is open.
    d->m_jpegDialogWritten = false;
    const bool confirmed = showJpgOptionsDialog(encodePageString({{QStringLiteral("filePath"), path}}));
    // Both are needed: saveToJpgFile lets the dialog close even when the write failed, so a
    // confirmed dialog may have produced no file.
    return confirmed && d->m_jpegDialogWritten;
}

// ---- Writers ------------------------------------------------------------------------------

bool CVDMainWindow::doMenuSaveAsFile(bool, bool isSave, bool isSingleLayer, bool saveTitle)
{
    // The missing document is dealt with after the dialog, so each use before that point tests the
    // pointer.
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    QString name = document ? SaveFileRules::proposedName(document->getValue(QStringLiteral("docName")).toString())
                            : QString();
    if (name.isEmpty())
        name = getDefaultFileName();
    const bool cmyk = document && document->getColorSpace() == ColorSpaceCmyk;
    // isSave and isSingleLayer pick the filters shown, while the list of writable types stays the
    // same for each caller. saveTitle changes just the title.
    const QString filters = SaveFileRules::documentFilters(isSave, isSingleLayer, cmyk);
    const QString title = saveTitle ? translated("IDS_FILE_SAVE", "Save") : translated("IDS_FILE_SAVE_AS", "Save as");
    QString selected;
    QString path;
    // The question about a single page comes second because it depends on the type of the file
    // that was finally settled on.
    if (!chooseSavePath(title, getAppSaveDir() + name, filters, SaveFileRules::documentFilters(false, true, cmyk),
                        &selected, &path)
        || !confirmOnePageOfMany(document, path))
        return false;
    // Decided by the filter that chooseSavePath left selected. The JPEG road ends in
    // writeAndReport, which remembers the folder and the recent file itself, so nothing below is
    // needed for it.
    const QStringList extensions = SaveFileRules::filterExtensions(selected);
    if (extensions.contains(QStringLiteral(".jpg")) || extensions.contains(QStringLiteral(".jpeg")))
        return runJpgOptionsDialog(path);

    // Remembered before the write, so the next dialog opens in this folder even if the write
    // fails.
    setAppSaveDir(path);
    if (!document) {
        showFileWarning("IDS_MSGBOX_ERRORWRITE", path);
        return false;
    }
    // The page may be missing, hence the test. The selection is dropped before the writers run.
    if (IVdPage *page = document->getPage(document->getCurrentPageIndex()))
        page->clearSelection();

    // The file keeps the name it is written under, when it is the document's file.
    const bool onePage = leavesPagesOut(document, path);
    if (!onePage)
        document->setValue(QStringLiteral("docName"), QFileInfo(path).fileName());
    bool done = false;
    {
        // Held across the write and the refresh, and released at the end of this block, before the
        // failure warning is shown.
        SaveInputGuard busy;
        if (isPsdFile(path)) {
            CPsdSaveHelper helper(this);
            done = helper.savePsd(path);
            // The PSD road clears the mark by hand; after saveToFile the code takes over whatever
            // state the document reports. A PSD of one page out of several clears nothing.
            if (done && !onePage)
                document->setModified(false);
            // Told whether or not the write succeeded; an empty list shows nothing.
            tellPsdLosses(helper.losses());
        } else {
            // Only a positive result means bytes on disk; -1 is a kind the engine cannot write.
            const int result = document->saveToFile(path, 0, 0, false, false);
            // The notice about the scaled-down picture does not decide success; that rests on the
            // sign of the result below.
            if (result == SaveFileRules::WrittenScaledDown)
                CVDMsgBoxQueue::instance()->ask(
                    {translated("IDS_SETUP_MSG_TITLE", "Message"),
                     translated("IDS_IMAGE_RESOLUTION_TOO_BIG", "Image resolution is too big!")});
            done = result > 0;
        }
        if (done)
            finishDocumentWrite(document, path, false);
    }
    // Failure is told once here, after the input guard is gone. A one-page picture is not put
    // among the recent files, as reopening it would not bring back the document.
    if (!done)
        showFileWarning("IDS_MSGBOX_ERRORWRITE", path);
    else if (!onePage)
        saveRecentlyUsedItems(path);
    // A picture of one page leaves the document unsaved.
    return done && !onePage;
}

void CVDMainWindow::tellPsdLosses(const QStringList &losses)
{
    // One message for the whole list, one loss on each line.
    if (!losses.isEmpty())
        CVDMsgBoxQueue::instance()->ask(
            {translated("IDS_SETUP_MSG_TITLE", "Message"),
             translated("IDS_PSD_NOT_KEPT", "The PSD file could not keep everything as it was read:") + QLatin1Char('\n')
                 + losses.join(QLatin1Char('\n'))});
}

// Called after a successful write. The new path is set first, so that the refresh already finds
// it; for a one-page picture the document keeps its old path.
void CVDMainWindow::finishDocumentWrite(IDocument *document, const QString &path, bool exitPainter)
{
    if (!leavesPagesOut(document, path))
        document->setFilePath(path);
    refreshAfterDocumentChange(exitPainter, false);
    // Read again after the refresh and passed on to the current document, so the mark shown
    // follows the document's real state.
    setFileModified(document->isModified());
}

bool CVDMainWindow::executeSaveDocument(const QString &path, bool exitPainter)
{
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    if (path.isEmpty() || !document)
        return false;
    // Taken before the write, which may change the flag; a portrait edit puts this value back.
    const bool wasModified = document->isModified();
    const bool onePage = leavesPagesOut(document, path);
    // Has to come before either writer runs, as both write the document after this step.
    applyProfileBeforeWrite(document);
    // Renamed unless a portrait is being edited or pages are left out; in both of those cases the
    // file is not the document's own.
    if (!d->m_isVPEditing && !onePage)
        document->setValue(QStringLiteral("docName"), QFileInfo(path).fileName());
    // Lowered again at the end. There is no return in between, so a failed write does not leave
    // the framework busy.
    d->m_framework->setBusy(true);
    bool done = false;
    {
        SaveInputGuard busy;
        if (isPsdFile(path)) {
            CPsdSaveHelper helper(this);
            done = helper.savePsd(path);
            if (done && !onePage)
                document->setModified(false);
            tellPsdLosses(helper.losses());
        } else {
            const bool jpeg = isJpegFile(path);
            // Quality and the two JPEG switches come from the members that saveToJpgFile filled
            // just before. Other kinds get 0 and false, so an earlier JPEG choice does not reach
            // them.
            const int result = jpeg ? document->saveToFile(path, 0, d->m_saveQuality, d->m_saveJpegOptions[0],
                                                           d->m_saveJpegOptions[1])
                                    : document->saveToFile(path, 0, 0, false, false);
            if (result == SaveFileRules::WrittenScaledDown)
                CVDMsgBoxQueue::instance()->ask(
                    {translated("IDS_SETUP_MSG_TITLE", "Message"),
                     translated("IDS_IMAGE_RESOLUTION_TOO_BIG", "Image resolution is too big!")});
            done = result > 0;
        }
        if (done) {
            // The document's path is left alone here, so a later ordinary save still goes to its
            // own file.
            if (d->m_isVPEditing) {
                // A portrait edit keeps its document's path; only its state is put back.
                document->setModified(wasModified);
                setFileModified(wasModified);
            } else {
                finishDocumentWrite(document, path, exitPainter);
            }
        }
    }
    d->m_framework->setBusy(false);
    return done;
}

void CVDMainWindow::afterSaveDocument(const QString &path, bool written, bool saveRecently)
{
    // After a failure neither the folder nor the recent files are touched.
    if (!written) {
        showFileWarning("IDS_MSGBOX_ERRORWRITE", path);
        return;
    }
    // Done for a one-page picture as well, since its folder is still a good place to offer next
    // time.
    setAppSaveDir(path);
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    // A picture of one page of several is no file of the document's, to reopen it by.
    if (leavesPagesOut(document, path))
        return;
    if (saveRecently) {
        saveRecentlyUsedItems(path);
        emit refreshIconCache();
    }
    // The document now has a file of its own. With the flag left on, checkSaveFileType would ask
    // for a new name at each save.
    if (document)
        document->setValue(QStringLiteral("isOnline"), false);
}

// Writes, then reports: a failure has already been shown when this returns false, and callers add
// no message of their own.
bool CVDMainWindow::doSaveDocumentForAsynImp(const QString &strFilePath, bool saveRecently, bool exitPainter)
{
    const bool written = executeSaveDocument(strFilePath, exitPainter);
    afterSaveDocument(strFilePath, written, saveRecently);
    return written;
}

// ---- Save commands ------------------------------------------------------------------------

bool CVDMainWindow::doSaveDocument()
{
    if (!d->m_framework)
        return false;
    IDocument *document = d->m_framework->getCurrentDocument();
    // Nothing is written in a portrait edit: saving refreshes the thumbnail, clears the mark and
    // counts as done.
    if (d->m_isVPEditing) {
        if (!document)
            return false;
        updateAnimatedPortraitThumbnail(document, true);
        document->setModified(false);
        setFileModified(false);
        return true;
    }
    // With no document checkSaveFileType yields NoDocument, and the save ends as false without a
    // dialog.
    if (!document)
        return saveDocumentImpl();
    // True for a document that is CMYK now but was loaded in another colour space; one loaded as
    // CMYK does not count.
    const bool converted = document->getColorSpace() == ColorSpaceCmyk
        && document->getColorSpace() != document->getLoadedColorSpace();
    // Example: an RGB .png turned into CMYK goes to Save As, while a .tif in the same state goes
    // on to saveDocumentImpl.
    if (converted && !isSaveInPlaceFormat(document->getFilePath()))
        return saveAsDocumentImpl();
    return saveDocumentImpl();
}

bool CVDMainWindow::doSaveAsDocument()
{
    return saveAsDocumentImpl();
}

bool CVDMainWindow::writeAndReport(const QString &path)
{
    // A save leaves the tool, and with it the panel the person looks at, as they were.
    const bool written = doSaveDocumentForAsynImp(path, true, false);
    // Saved means the document is in the file: a picture of one of its pages is not.
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    // A one-page picture gives false although the file was written, so the callers show no success
    // message and a closing document stays open.
    return written && !leavesPagesOut(document, path);
}

void CVDMainWindow::showSaveSuccess()
{
    // Raised by askToSaveBeforeClose, so that saving on the way out does not add a success message
    // to its question.
    if (d->m_savingToClose)
        return;
    CVDMsgBoxQueue::instance()->ask(
        {translated("IDS_SETUP_MSG_TITLE", "Message"), translated("IDS_SAVE_FILE_SUCCESS")});
}

bool CVDMainWindow::saveDocumentImpl()
{
    QString path;
    // Fills path only where the document has a usable file; an empty path skips the test that
    // follows.
    const int code = checkSaveFileType(path);
    // Tested before the dialogs and before writing, so a read-only file is named at once and left
    // as it is.
    if (!path.isEmpty() && QFileInfo::exists(path) && !QFileInfo(path).isWritable()) {
        // A place that takes no files, such as a read-only mount, is named as Save As names
        // it: the file's properties are not what refuses.
        if (!tellFileNotWritable(path)) {
            // Records why the path refuses, since nothing has been written yet; showFileWarning
            // looks that record up by the same path.
            WriteFailure::note(path);
            showFileWarning("IDS_MSGBOX_ERRORWRITE", path);
        }
        return false;
    }
    switch (code) {
    case SaveFileRules::NeedsNewFile: {
        // The chosen name replaces path, which was empty for this code.
        if (!getSaveAsFileName(true, false, path))
            return false;
        // Native files end with a success message; pictures are written without one.
        if (isPvdOrPvtFile(path)) {
            const bool written = writeAndReport(path);
            if (written)
                showSaveSuccess();
            return written;
        }
        // The dialog writes the file itself through saveToJpgFile, so there must be no second
        // write here.
        if (isJpegFile(path))
            return runJpgOptionsDialog(path);
        return writeAndReport(path);
    }
    case SaveFileRules::SingleLayerJpeg:
        return runJpgOptionsDialog(path);
    case SaveFileRules::NativeFile: {
        const bool written = writeAndReport(path);
        if (written)
            showSaveSuccess();
        return written;
    }
    case SaveFileRules::SpecialFormat:
    case SaveFileRules::LayeredOtherFormat:
        // Offers the other filter list, as the file's own kind is not written over. A writable
        // extension typed by hand is still accepted.
        if (!getSaveAsFileName(false, false, path))
            return false;
        // A JPEG typed here is written with the options the person picks, as from Save As.
        if (isJpegFile(path))
            return runJpgOptionsDialog(path);
        return writeAndReport(path);
    case SaveFileRules::SingleLayerOtherFormat:
        return writeAndReport(path);
    default:
        return false;
    }
}

// Differs from a plain save in that the filter used is remembered for next time; both end in the
// same writers.
bool CVDMainWindow::saveAsDocumentImpl()
{
    QString path;
    if (!getSaveAsFileName(true, true, path))
        return false;
    if (isJpegFile(path))
        return runJpgOptionsDialog(path);
    return writeAndReport(path);
}

// Sorts the document by its path and whether that file exists: "work.pvd" that exists is
// NativeFile, "photo.psd" is SpecialFormat, and "photo.tif" is NeedsNewFile with path emptied.
int CVDMainWindow::checkSaveFileType(QString &path)
{
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    if (!document)
        return SaveFileRules::NoDocument;
    // Comes first because an online document needs a new file even if it carries a path; path is
    // left as the caller passed it.
    if (document->getValue(QStringLiteral("isOnline")).toBool())
        return SaveFileRules::NeedsNewFile;
    path = document->getFilePath();
    if (path.isEmpty())
        return SaveFileRules::NeedsNewFile;
    if (isSpecialFormatFile(path))
        return SaveFileRules::SpecialFormat;
    // A native name with no file behind it (a PDF's pages) has never been saved anywhere.
    if (!isPvdOrPvtFile(path) || !QFileInfo::exists(path)) {
        // Emptied so that the caller neither tests nor writes the old name.
        path.clear();
        return SaveFileRules::NeedsNewFile;
    }
    return SaveFileRules::NativeFile;
}

void CVDMainWindow::saveDocument(bool)
{
    if (!d->m_framework)
        return;
    IDocument *document = d->m_framework->getCurrentDocument();
    if (!document) {
        saveCurrentDocument(true);
        return;
    }
    const QString path = document->getFilePath();
    const bool converted = document->getColorSpace() == ColorSpaceCmyk
        && document->getColorSpace() != document->getLoadedColorSpace();
    // A JPEG of one layer keeps its path and goes to the options page. The write follows when that
    // page calls saveToJpgFile; this method does not wait for it.
    if (isJpegFile(path)) {
        // Several layers would be lost in a JPEG. saveCurrentDocument drops such a path and asks
        // for a new name.
        if (d->m_layerController->getCount() > 1)
            saveCurrentDocument(true);
        else if (confirmOnePageOfMany(document, path))
            showDialog(JpgOptionsPage, encodePageString({{QStringLiteral("filePath"), path}}), true, 0, 0, width(),
                       height(), true);
        return;
    }
    if (!converted || isSaveInPlaceFormat(path))
        saveCurrentDocument(true);
    else
        saveCurrentDocumentAs(true);
}

void CVDMainWindow::saveAsDocument()
{
    saveCurrentDocumentAs(true);
}

// Wraps the savers below: it raises the busy state, runs save on the current document and does the
// bookkeeping on success. The callable is not run without a document.
bool CVDMainWindow::runBusySave(const std::function<bool(IDocument *)> &save)
{
    if (!d->m_framework)
        return false;
    d->m_framework->setBusy(true);
    IDocument *document = d->m_framework->getCurrentDocument();
    const bool saved = document && save(document);
    d->m_framework->setBusy(false);
    if (saved) {
        document->setValue(QStringLiteral("isOnline"), false);
        // The path is read after the save, so a new name given in the dialog is the one
        // remembered.
        saveRecentlyUsedItems(document->getFilePath());
    }
    return saved;
}

bool CVDMainWindow::saveCurrentDocument(bool)
{
    return runBusySave([this](IDocument *document) {
        const bool online = document->getValue(QStringLiteral("isOnline")).toBool();
        QString path = document->getFilePath();
        const int layers = d->m_layerController->getCount();
        // No usable file yet, so the dialog runs straight away under the title "Save".
        if (online || path.isEmpty()) {
            WaitCursor wait(layers <= 1);
            return doMenuSaveAsFile(false, false, true, true);
        }
        // Layered work is written in place only into native files, and only into one that
        // exists: a PDF's page names were never saved.
        if (layers > 1 ? !isPvdOrPvtFile(path) : isPndOrPntFile(path))
            path.clear();
        if (isPvdOrPvtFile(path) && !QFileInfo::exists(path))
            path.clear();
        // Tells apart two reasons for an empty path: a name dropped above, and a type that cannot
        // be written. They lead to different filters and titles.
        QString unsupported;
        if (!path.isEmpty() && !isSupportedSaveFormat(path)) {
            unsupported = path;
            path.clear();
        }
        // A dropped name gets the filters of a save; an unsupported type, such as one layer in
        // "a.gif", goes to the single-layer list under the title "Save as".
        if (path.isEmpty() && unsupported.isEmpty())
            return doMenuSaveAsFile(false, true, false, true);
        if (path.isEmpty())
            return doMenuSaveAsFile(false, false, true, false);
        // This write does not go through the dialog roads, so it has to ask about left-out pages
        // itself.
        if (!confirmOnePageOfMany(document, path))
            return false;
        int result = 0;
        {
            SaveInputGuard busy;
            // The stored JPEG settings are passed for whatever kind path is. The guard covers the
            // write alone and is gone before a warning appears.
            result = document->saveToFile(path, 0, d->m_saveQuality, d->m_saveJpegOptions[0], d->m_saveJpegOptions[1]);
        }
        if (result <= 0) {
            showFileWarning("IDS_MSGBOX_ERRORWRITE", path);
            return false;
        }
        setFileModified(document->isModified());
        // False for a one-page picture keeps runBusySave from listing the document as saved.
        return !leavesPagesOut(document, path);
    });
}

bool CVDMainWindow::saveCurrentDocumentAs(bool)
{
    return runBusySave([this](IDocument *document) {
        const bool online = document->getValue(QStringLiteral("isOnline")).toBool();
        // The first argument is true for at most one layer when the document is online or has a
        // file.
        WaitCursor wait(d->m_layerController->getCount() <= 1 && (online || !document->getFilePath().isEmpty()));
        return doMenuSaveAsFile(false, false, true, online);
    });
}

// ---- JPEG options -------------------------------------------------------------------------

bool CVDMainWindow::saveToJpgFile(const QString &strFilePath, int quality, bool bBaseLineOptimized, bool bProgressive,
                                  bool bFileSizeOnly)
{
    // Two jobs in one: without bFileSizeOnly the file is written for good, with it the page is
    // encoded just to learn its size.
    if (!bFileSizeOnly) {
        if (!strFilePath.isEmpty()) {
            // Kept in members because writeAndReport takes only a path; executeSaveDocument reads
            // them there. They stay for later saves as well.
            d->m_saveQuality = quality;
            d->m_saveJpegOptions[0] = bBaseLineOptimized;
            d->m_saveJpegOptions[1] = bProgressive;
            // This is how runJpgOptionsDialog learns whether the file was really written, as the
            // return value below just closes the dialog.
            d->m_jpegDialogWritten = writeAndReport(strFilePath);
        }
        // The writer reports its own failure; the dialog only closes.
        return true;
    }
    IVdPage *page = GetCurrentPage();
    if (strFilePath.isEmpty() || !page)
        return false;
    // The page is rendered over a fully transparent white, alpha 0, rather than an opaque ground.
    QImageEx image(page->renderAreaToImage(page->getPageRect(), QColor(255, 255, 255, 0)));
    if (image.isNull())
        return false;
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    // The settings travel to the encoder as text entries of the image, so keys and values must be
    // spelled exactly as it reads them.
    image.setText(QStringLiteral("JpegOptions"), QStringLiteral("yes"));
    image.setText(QStringLiteral("quality"), QString::number(quality));
    image.setText(QStringLiteral("progressive"), flag(bProgressive));
    // Progressive wins: with both switches on, "progressive" is "true" and "optimize" is "false".
    image.setText(QStringLiteral("optimize"), flag(!bProgressive && bBaseLineOptimized));
    image.setText(QStringLiteral("filesizeonly"), QStringLiteral("true"));
    image.setText(QStringLiteral("cmyk"), flag(document && document->getColorSpace() == ColorSpaceCmyk));
    // Emptied before the save, so that the size read afterwards does not come from earlier data.
    image.setPsdLayerData(PsdLayerData());
    image.save(strFilePath, nullptr, -1, false);
    // Must follow save(), which is where the encoded size is expected; it is turned into kilobytes
    // for display.
    emit updateJpegFileSize(SaveFileRules::kilobytesShown(image.psdLayerData().encodedSize));
    return true;
}

// ---- Closing ------------------------------------------------------------------------------

void CVDMainWindow::askToSaveBeforeClose(IDocument *document, std::function<void(bool)> answer)
{
    // The callback receives whether the document may close; false keeps it open. It is called at
    // once here, and later from the message box otherwise.
    if (!document || !d->m_framework) {
        answer(false);
        return;
    }
    // Searched from the end; index becomes -1 when no view shows the document, and the view
    // pointer below is then null.
    int index = int(d->m_viewList.size()) - 1;
    while (index >= 0 && d->m_viewList.at(index)->getDocument() != document)
        --index;
    // Named: on quitting, one question follows another.
    const QString text = translated("IDS_MSG_SAVE_NAMED_BEFORE_CLOSE",
                             "\"%1\" has changes that are not saved. Save them before closing?")
                             .arg(documentTitle(index));
    // The view holds the document while it is open: a document closed meanwhile is not saved.
    const QPointer<CVDGraphicsView> view = index >= 0 ? d->m_viewList.at(index) : nullptr;
    // The box is queued and the answer comes later, so the lambda keeps copies and checks again
    // that the document is still there.
    CVDMsgBoxQueue::instance()->ask(
        {translated("IDS_SETUP_MSG_TITLE", "Message"), text, CVDMsgBox::ButtonsYesNoCancel, CVDMsgBox::IconQuestion},
        this, [this, view, document, answer](int result) {
            // Closing without saving needs no living view, so it is settled before the checks
            // below.
            if (result == CVDMsgBox::ResultNo) {
                answer(true);
                return;
            }
            // The order guards the raw document pointer: the view is tested for null first, then
            // asked whether it still shows this document, and only then is the document used.
            if (result != CVDMsgBox::ResultYes || !view || view->getDocument() != document || !d->m_framework) {
                answer(false);
                return;
            }
            // The savers write whatever is current.
            IDocument *current = d->m_framework->getCurrentDocument();
            // The former document is put back afterwards, so the question does not change which
            // one the person was working on.
            d->m_framework->setCurrentDocument(document);
            bool saved = false;
            {
                // Silences showSaveSuccess for this save and restores the old value when the block
                // ends, however the save goes.
                const QScopedValueRollback<bool> closing(d->m_savingToClose, true);
                // A document without a path goes directly to the Save As dialog; the others take
                // the ordinary save.
                saved = document->getFilePath().isEmpty() ? saveAsDocumentImpl() : doSaveDocument();
            }
            if (current && current != document)
                d->m_framework->setCurrentDocument(current);
            // Only a document that is all in its file may close.
            answer(saved && !document->isModified());
        });
}

// Each entry starts with ";;", so the string needs a first entry before it. EPS has to stay last:
// getFileNameOrDirForQml cuts off the final entry to be rid of it.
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

QString CVDMainWindow::getFileNameOrDirForQml(const QString &type, const QString &saveDir)
{
    if (!d->m_framework)
        return QString();
    // The default folder ends in a slash, so a save dialog opens in it with no file name proposed.
    const QString folder = saveDir.isEmpty() ? getAppSaveDir() : saveDir;
    const QString openTitle = translated("IDS_FILE_OPEN", "Open");
    const QString saveTitle = translated("IDS_FILE_SAVE", "Save");
    const QString jsonFilter = QStringLiteral("%1(*.json)").arg(translated("IDS_JSON_FILE", "Json File"));
    QString filters;
    QString selected;
    QString path;
    bool saving = false;
    if (type == QLatin1String("puzzle")) {
        filters = QStringLiteral("%1(*.jpg *.jpeg *.jfif)").arg(translated("IDS_JPEG_FILE", "JPEG File"))
            + QStringLiteral(";;%1(*.png)").arg(translated("IDS_PNG_FILE", "PNG File"))
            + QStringLiteral(";;%1(*.bmp)").arg(translated("IDS_BMP_FILE", "BMP File"));
        // The saving kinds just set their filter and this flag; the dialog runs once, near the
        // end.
        saving = true;
    } else if (type == QLatin1String("water")) {
        filters = QStringLiteral("%1 (*.jpg *.jpeg *.jfif *.bmp *.dib *.dds *.svg *.tga *.pcx *.tif *.tiff *.psd "
                                 "*.gif *.png *%2 *.pvd *%3 *.pvt *.webp)")
                      .arg(translated("IDS_IMAGE_FILE", "Image Files"), NativeSuffix, TemplateSuffix)
            + nativeFilters();
        QString images;
        appendImageFileFilters(images);
        // The EPS entry is the open dialogs' own; the picture list ends with WEBP, then GIF.
        images.truncate(images.lastIndexOf(QStringLiteral(";;")));
        // lastIndexOf finds the separator of the EPS entry, so the truncated list ends with WEBP
        // before GIF is added.
        filters += images + gifFilter();
        path = FileDialogs::getOpenFileName(this, openTitle, folder, filters, &selected);
    } else if (type == QLatin1String("batch_load_present")) {
        filters = jsonFilter;
        path = FileDialogs::getOpenFileName(this, openTitle, folder, filters, &selected);
    } else if (type == QLatin1String("batch_save_present")) {
        filters = jsonFilter;
        saving = true;
    } else if (type == QLatin1String("pdf")) {
        filters = QStringLiteral("%1(*.pdf)").arg(translated("IDS_PDF_FILE", "PDF File"));
        saving = true;
    } else if (type == QLatin1String("icc")) {
        filters = QStringLiteral("%1(*.icc *.icm)").arg(translated("IDS_ICC_FILE", "ICC Profile"));
        // Returned exactly as picked, without the extension step that the other open kinds go
        // through.
        return FileDialogs::getOpenFileName(this, openTitle, folder, filters, &selected);
    } else if (type == QLatin1String("music")) {
        filters = QStringLiteral("%1(*.mp3)").arg(translated("IDS_MP3_FILE", "MP3 File"));
        path = FileDialogs::getOpenFileName(this, openTitle, folder, filters, &selected);
    } else if (type == QLatin1String("more")) {
        // A folder names no extension: its name stays as chosen, dots and all.
        return FileDialogs::getExistingDirectory(this, saveTitle, folder);
    } else {
        // An unknown type becomes a save dialog with no filter at all, so the extension rule is
        // given an empty list.
        saving = true;
    }
    // The same list serves as shown and as writable, so a typed extension is judged by the filters
    // of this kind alone.
    if (saving)
        return chooseSavePath(saveTitle, folder, filters, filters, &selected, &path) ? path : QString();
    // Reached by the open kinds that did not return earlier.
    return SaveFileRules::applyFilterExtension(path, selected);
}

QString CVDMainWindow::getOpenDocumentName()
{
    if (!d->m_framework)
        return QString();
    // Comes before the dialog is opened, as in getOpenDocumentNameSeal.
    d->m_framework->prepareForFileDialog();
    // The first entry gathers the patterns into one, so that the dialog starts by showing the
    // supported files together; single kinds follow.
    QString filters = QStringLiteral("%1 (*.jpg *.jpeg *.jfif *.bmp *.dib *.dds *.svg *.tga *.pcx *.tif *.tiff *.psd "
                                     "*.gif *.png *%2 *.pvd *%3 *.pvt *.webp *.eps *.epsi *.epsf %4)")
                          .arg(translated("IDS_IMAGE_FILE", "Image Files"), NativeSuffix, TemplateSuffix, RawPatterns)
        + nativeFilters();
    appendImageFileFilters(filters);
    filters += rawFilter() + gifFilter();
    return FileDialogs::getOpenFileName(this, translated("IDS_FILE_OPEN", "Open"), getAppSaveDir(), filters);
}

QString CVDMainWindow::getOpenDocumentNameSeal()
{
    if (!d->m_framework)
        return QString();
    d->m_framework->prepareForFileDialog();
    // A narrower list than for opening documents: native files, PSD, GIF, EPS and RAW are not
    // offered.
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

QString CVDMainWindow::getOpenFileForAddName()
{
    if (!d->m_framework)
        return QString();
    // Native documents are not offered here, as nativeFilters is left out.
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
    // Unlike the other open dialogs here, this one remembers the folder of the picked file. A
    // cancelled dialog must not overwrite it, hence the test.
    if (!path.isEmpty())
        setAppSaveDir(path);
    return path;
}

QString CVDMainWindow::getNoFeatureFile()
{
    if (!d->m_framework)
        return QString();
    return FileDialogs::getOpenFileName(this, translated("IDS_FILE_OPEN", "Open"), getAppSaveDir(),
                                        QStringLiteral("%1 (*.icc *.icm)")
                                            .arg(translated("IDS_OPEN_FILE_ICC", "ICC color properties file")));
}

// The given path is where the dialog starts; the remembered save folder is neither used nor
// changed.
QString CVDMainWindow::getExistingDirectory(const QString &path)
{
    return FileDialogs::getExistingDirectory(this, translated("IDS_EDIT_BROWSE", "Browse"), path);
}

// Stores the type rather than returning one, and resets the batch list when the page enters or
// leaves "transform".
void CVDMainWindow::getPageMoreType(const QString &type)
{
    const QString transform = QStringLiteral("transform");
    const bool wasTransform = d->m_pageMoreType == transform;
    const bool isTransform = type == transform;
    // Moving between two other types changes nothing but the stored name. From "transform" to
    // "pdf2png" the folder is listed again as "pdf"; going back lists it as "all_supported".
    if (wasTransform != isTransform) {
        batchProcessImageClear();
        const QString kind = !isTransform && type == QLatin1String("pdf2png") ? QStringLiteral("pdf")
                                                                               : QStringLiteral("all_supported");
        notifyFolderChanged(d->m_curDirectory, true, kind);
    }
    // Set last, so the clearing and the folder notice above still run under the old type.
    d->m_pageMoreType = type;
}
