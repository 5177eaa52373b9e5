/*
 * Takes batch requests as parameter maps, checks them, asks the person where needed, then stores
 * the settings and starts a worker thread; presets, canvas clearing and preview updates are
 * handled without one. runCommand picks the worker method from the stored command. The stored
 * settings are shared with the running thread without a lock, so batchProcess ends the older run
 * before replacing them. A question may be answered after the request has returned, and the whole
 * request is then run again with the answers gathered so far. Workers learn of a stop through the
 * thread's running flag.
 */
#include "CBatchProcess.h"

#include "BatchSource.h"
#include "BatchText.h"
#include "CBatchProcessThread.h"
#include "CVDAppSetting.h"
#include "CVDMsgBoxQueue.h"
#include "IBatchHost.h"
#include "ImageUtil.h"
#include "WriteFailure.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QScopeGuard>
#include <QtDebug>

namespace {

constexpr double kInchesPerMetre = 39.37;

// canonicalFilePath is empty for a folder that does not exist, so the cleaned path stands in and
// the comparison still has a value.
QString canonicalFolder(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

// The folder of the picture, as its canonical path when it exists.
QString pictureFolder(const QString &picture)
{
    const QFileInfo info(picture);
    const QString canonical = QFileInfo(info.absolutePath()).canonicalFilePath();
    return canonical.isEmpty() ? info.absolutePath() : canonical;
}

} // namespace

CBatchProcess *CBatchProcess::GetInstance()
{
    // Created on the first call and not deleted here, so a run is ended by stopThread or the next
    // request and not by the end of the program.
    static CBatchProcess *instance = new CBatchProcess;
    return instance;
}

CBatchProcess::CBatchProcess() = default;

CBatchProcess::~CBatchProcess()
{
    stopThread();
}

void CBatchProcess::progress(float value, int total)
{
    if (m_host)
        m_host->batchProgress(value, total);
}

bool CBatchProcess::stopRequested() const
{
    // No thread counts as a stop, so a worker method called without one gives up at its first
    // test.
    return !m_thread || !m_thread->running.load();
}

// Only asks and returns at once; stopThread also waits for the thread to end.
void CBatchProcess::stopRunning()
{
    if (m_thread)
        m_thread->running = false;
}

// Blocks the caller until the worker has noticed the flag and returned. It must not be called from
// the worker, which would wait for itself, nor while the worker waits for the caller.
void CBatchProcess::stopThread()
{
    if (!m_thread)
        return;
    m_thread->running = false;
    while (m_thread->isRunning())
        QThread::msleep(10);
    m_thread.reset();
}

bool CBatchProcess::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void CBatchProcess::showWarning(const QString &text)
{
    if (m_host)
        CVDMsgBoxQueue::instance()->ask(
            {batchText("IDS_SETUP_MSG_TITLE", "Message"), text, CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
}

void CBatchProcess::showAbortMessage()
{
    emit notifyShowMessage(batchText("IDS_BATCH_PROCESS_ABORTED", "Batch process aborted") + QLatin1Char('!'));
}

// Gives the answer to a question, or AnswerPending when it will come later. Callers must then back
// out without side effects, because the request is run again from the start. Without a host the
// answer is cancel.
int CBatchProcess::answerOf(const QString &text)
{
    if (!m_host)
        return CVDMsgBox::ResultCancel;
    // On a repeated run the earlier answers are used up in order before anything is asked. If the
    // first question was answered 0, the second run takes that 0 and goes on to ask the second
    // question. Answers are matched by position, not by text.
    if (m_answersTaken < m_answers.size())
        return m_answers.at(m_answersTaken++);
    struct Asking
    {
        bool inAsk = true;
        int answer = AnswerPending;
    };
    // Shared, because the callback can outlive this call.
    const auto asking = std::make_shared<Asking>();
    // The request and its answers are copied, as batchProcess clears m_answers when it returns,
    // which is before a late answer arrives.
    const QVariantMap request = m_request;
    const QList<int> given = m_answers;
    CVDMsgBoxQueue::instance()->ask(
        {batchText("IDS_SETUP_MSG_TITLE", "Message"), text, CVDMsgBox::ButtonsYesNo, CVDMsgBox::IconWarning}, this,
        [this, asking, request, given](int answer) {
            // An answer that arrives while ask is still running is handed back through asking, and
            // the current request simply goes on. Starting it again here would run it twice.
            if (asking->inAsk) {
                asking->answer = answer;
                return;
            }
            // A late answer restores the earlier ones, adds itself and repeats the request, whose
            // guard clears them again at the end.
            m_answers = given;
            m_answers << answer;
            batchProcess(request);
        });
    asking->inAsk = false;
    if (asking->answer != AnswerPending) {
        // Recorded and counted as taken, so that a later question of this request carries it along
        // if that one has to wait.
        m_answers << asking->answer;
        ++m_answersTaken;
    }
    return asking->answer;
}

bool CBatchProcess::confirmClearCanvas()
{
    const int answer = answerOf(batchText("IDS_CLEAR_CANVAS_ASK", "Clear Canvas?"));
    if (answer == 0)
        return true;
    // A pending answer leaves the progress alone, since the request is still open; other refusals
    // mark it finished.
    if (answer != AnswerPending)
        progress(1.0f, 1);
    return false;
}

// Answer 0 overwrites and answer 1 keeps the old files by switching to free names; both let the
// request continue. A pending answer returns false like a cancel, but without ending the progress.
bool CBatchProcess::confirmOverwrite()
{
    const int answer = answerOf(batchText("IDS_BATCH_SAME_FILENAME", "Target file existed, overwrite?"));
    if (answer == AnswerPending)
        return false;
    if (answer == 0)
        return true;
    if (answer == 1) {
        m_useUniqueNames = true;
        return true;
    }
    progress(1.0f, 1);
    return false;
}

QString CBatchProcess::getUniqueFilePath(const QString &path) const
{
    // The set starts empty, so only files on disk are avoided. Names planned for the same run but
    // not yet written are seen by plannedTarget alone.
    QSet<QString> none;
    return uniqueName(path, none);
}

// The caller keeps one taken set for the whole run. Two sources that map to the same new name then
// get different targets even though neither file exists yet. The set is used only while free names
// are asked for.
QString CBatchProcess::plannedTarget(const QFileInfo &source, const QString &folder, bool plain,
                                    const QString &label, bool gifAsJpeg, QSet<QString> &taken) const
{
    QString target = batchOutputPath(source, folder, plain, label, gifAsJpeg);
    if (m_useUniqueNames)
        target = uniqueName(target, taken);
    qDebug() << "src:" + source.filePath() + ", dest:" + target;
    return target;
}

QString CBatchProcess::uniqueName(const QString &path, QSet<QString> &taken) const
{
    // The chosen name is added to taken on both ways out, so the next call with the same set
    // cannot return it again.
    if (!QFileInfo::exists(path) && !taken.contains(path)) {
        taken.insert(path);
        return path;
    }
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    // The stem ends at the first dot and the suffix starts after the last, so a.b.png becomes
    // a(1).png, then a(2).png if that is taken.
    const int firstDot = fileName.indexOf(QLatin1Char('.'));
    const QString stem = firstDot > 0 ? fileName.left(firstDot) : fileName;
    const int lastDot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = lastDot >= 0 ? fileName.mid(lastDot + 1) : QString();
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1/%2(%3).%4").arg(info.path(), stem).arg(n).arg(suffix);
        if (!QFileInfo::exists(candidate) && !taken.contains(candidate)) {
            taken.insert(candidate);
            return candidate;
        }
    }
}

void CBatchProcess::setCommand(const QString &name, const QVariantMap &parameters)
{
    m_command = name;
    m_params = parameters;
}

// Checks the destination and works out the expected target names, to find out whether the
// overwrite question is needed. The checks that refuse outright come before it, so nobody is asked
// about a request that cannot run.
bool CBatchProcess::checkBatchParameters(const QVariantMap &parameters)
{
    // Ends the progress as well as warning, so that a refused request does not look as if it were
    // still running.
    auto refuse = [this](const QString &text) {
        progress(1.0f, 1);
        showWarning(text);
        return false;
    };
    const QString destDir = parameters.value(QStringLiteral("destDir")).toString();
    if (destDir.isEmpty())
        return refuse(batchText("IDS_NOT_SELECT_DEST_DIR", "Choose a destination folder first."));
    if (!QFileInfo(destDir).isDir())
        return refuse(batchText("IDS_INVALID_DEST_DIR", "Invalid destination directory!"));

    const QStringList images = m_host ? m_host->batchImageList() : QStringList();
    const QString cmd = parameters.value(QStringLiteral("cmdType")).toString();
    QStringList formed;
    if (cmd == QLatin1String("BatchRename") || cmd == QLatin1String("BatchPdf2Png")) {
        const QString name = parameters.value(QStringLiteral("fileName")).toString();
        // Only a rename may go without a name, and only when the original names are kept.
        const bool keep = cmd == QLatin1String("BatchRename") && parameters.value(QStringLiteral("idKeepOriName")).toBool();
        if (name.isEmpty() && !keep)
            return refuse(batchText("IDS_BATCH_NOTSET_FILENAME", "Not set target filename yet!"));
        const int first = parameters.value(QStringLiteral("serialNum")).toInt();
        // Numbers count up from serialNum: with name a and 5, the first two pictures are a_5 and
        // a_6.
        for (int i = 0; i < images.size(); ++i)
            formed << QStringLiteral("%1/%2_%3.%4").arg(destDir, name).arg(first + i).arg(QFileInfo(images[i]).suffix());
    } else if (cmd == QLatin1String("BatchGenPDF") || cmd == QLatin1String("BatchPic2Video")) {
        // These write a single file, which precheckOutputFile tests later.
        return true;
    } else {
        if (cmd == QLatin1String("BatchTransform")) {
            const QString format = parameters.value(QStringLiteral("fileFormat")).toString().toLower();
            if (format == QLatin1String("gif") || format == QLatin1String("pnd"))
                return refuse(batchText("IDS_BATCH_FORMAT_NOT_SUPPORTED", "Target format not supported yet!"));
        }
        // Canonical paths, so "/x/", "/x/." and links to the folder are the same folder.
        if (!images.isEmpty() && pictureFolder(images.first()) == canonicalFolder(destDir))
            return refuse(batchText("IDS_BATCH_SAME_DIRECTORY", "Target directory is identical to the source, abort!"));
        const QString format = parameters.value(QStringLiteral("fileFormat")).toString();
        for (const QString &image : images) {
            const QFileInfo info(image);
            // baseName stops at the first dot, so a.b.png transformed to jpg is looked for as
            // a.jpg. A GIF is looked for as a .jpg, and the remaining files keep their full names.
            if (cmd == QLatin1String("BatchTransform"))
                formed << QStringLiteral("%1/%2.%3").arg(destDir, info.baseName(), format);
            else if (info.suffix().toLower() == QLatin1String("gif"))
                formed << QStringLiteral("%1/%2.jpg").arg(destDir, info.baseName());
            else
                formed << QStringLiteral("%1/%2").arg(destDir, info.fileName());
        }
    }
    // The first existing target settles it: one question is asked for the whole list, and a No
    // gives free names to the run.
    for (QString name : formed) {
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (QFileInfo::exists(name))
            return confirmOverwrite();
    }
    return true;
}

// Returns true once a run has started or an immediate command has succeeded, and false for a
// refusal, a cancel or a question still open. The order matters: checks and questions first, then
// the end of the older run, then the new settings, then the new thread.
bool CBatchProcess::batchProcess(const QVariantMap &parameters)
{
    // The answers given to this request belong to it alone.
    const auto forget = qScopeGuard([this] {
        m_answers.clear();
        m_answersTaken = 0;
    });
    if (parameters.contains(QStringLiteral("presetType")))
        return presetRequest(parameters);
    if (!parameters.contains(QStringLiteral("cmdType")))
        return false;
    const QString subCmd = parameters.value(QStringLiteral("subCmd")).toString();
    if (subCmd == QLatin1String("loadPreset"))
        return loadPresetFile(parameters);
    if (subCmd == QLatin1String("savePreset"))
        return savePresetFile(parameters);
    if (!subCmd.isEmpty())
        return false;

    // Stored before any question below, because answerOf copies it to repeat the request.
    m_request = parameters;
    const QString cmd = parameters.value(QStringLiteral("cmdType")).toString();
    m_cmdType = cmd;
    const QStringList images = m_host ? m_host->batchImageList() : QStringList();
    const QString reference = images.value(0);
    const bool isSourceDir = parameters.value(QStringLiteral("isSourceDir")).toBool();
    const bool isOverwrite = parameters.value(QStringLiteral("isOverwrite")).toBool();

    if (cmd == QLatin1String("ClearCanvas")) {
        if (!confirmClearCanvas())
            return false;
        return m_host && m_host->clearFocusPage();
    }
    // Handled before the picture list is checked, and without stopping a run in progress.
    if (cmd == QLatin1String("UpdateImage")) {
        batchProcessWatermarkUpdateImage(parameters);
        return true;
    }

    m_previewImagePath.clear();
    if (images.isEmpty()) {
        progress(1.0f, 1);
        showWarning(batchText("IDS_NOT_SELECT_PIC", "Not select picture yet!"));
        return false;
    }
    // A No to the overwrite question belongs to this request only.
    m_useUniqueNames = false;
    // Writing beside the sources needs no destination folder, so these checks are skipped;
    // isOverwrite decides there for the scale commands.
    if (!isSourceDir && !checkBatchParameters(parameters)) {
        m_useUniqueNames = false;
        return false;
    }

    const QString folder = isSourceDir ? QFileInfo(reference).path() : parameters.value(QStringLiteral("destDir")).toString();
    const bool zoom = cmd == QLatin1String("BatchScale_0") || cmd == QLatin1String("BatchScale_1");
    const int width = parameters.value(QStringLiteral("width")).toInt();
    const int height = parameters.value(QStringLiteral("height")).toInt();
    const bool crop = cmd == QLatin1String("BatchCrop");
    const bool watermark = cmd == QLatin1String("BatchWatermark");
    const bool genPdf = cmd == QLatin1String("BatchGenPDF");
    const bool pdf2png = cmd == QLatin1String("BatchPdf2Png");
    const bool video = cmd == QLatin1String("BatchPic2Video");
    if (!zoom && !crop && !watermark && !genPdf && !pdf2png && !video && cmd != QLatin1String("BatchRename") && cmd != QLatin1String("BatchRotate")
        && cmd != QLatin1String("BatchTransform")) {
        qDebug() << "CBatchProcess: command not available" << cmd;
        progress(1.0f, 1);
        m_useUniqueNames = false;
        return false;
    }
    // Both sides must be given, even when keepRatio is set.
    if (zoom && (width == 0 || height == 0)) {
        showWarning(batchText("IDS_BATCH_NOTSET_ZERO", "Wide or height cannot be set to 0!"));
        m_useUniqueNames = false;
        return false;
    }

    // Only the check that belongs to the command runs, and each shows its own message. They all
    // come before stopThread, so a refused or waiting request leaves an older run working.
    if ((crop && !batchProcessCropPrecheck(parameters))
        || (genPdf && !precheckOutputFile(parameters, folder, QStringLiteral(".pdf")))
        || (video && !precheckOutputFile(parameters, folder, QStringLiteral(".mp4")))
        || (pdf2png && !precheckPdf2Png(parameters, folder, images))) {
        m_useUniqueNames = false;
        return false;
    }

    // The older run reads the stored fields until it has ended; the flag set by the
    // question above belongs to the new run.
    const bool unique = m_useUniqueNames;
    stopThread();
    // runCommand clears the flag as its last step, so the older run may have wiped it during the
    // wait.
    m_useUniqueNames = unique;

    if (cmd == QLatin1String("BatchRename")) {
        setCommand(QStringLiteral("Rename"), parameters);
    } else if (cmd == QLatin1String("BatchRotate")) {
        setCommand(QStringLiteral("Rotate"), parameters);
    } else if (crop) {
        setCommand(QStringLiteral("Crop"), parameters);
    } else if (genPdf) {
        // No separator is added before tmp, so the data path has to end in one.
        m_pdfTempFolder = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/pdf2png");
        setCommand(QStringLiteral("GenPDF"), parameters);
    } else if (video) {
        m_videoFramesFolder = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/video/");
        QVariantMap stored = parameters;
        if (m_useUniqueNames) {
            // The encoder writes to the free name chosen by the pre-check.
            QString name = parameters.value(QStringLiteral("filename")).toString();
            if (!name.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive))
                name += QStringLiteral(".mp4");
            const QString target = getUniqueFilePath(folder + QLatin1Char('/') + name);
            // Only the part before the first dot is stored: if clip.mp4 exists, the free name
            // clip(1).mp4 is kept as clip(1).
            stored.insert(QStringLiteral("filename"), QFileInfo(target).fileName().section(QLatin1Char('.'), 0, 0));
        }
        // Replaced by the resolved folder, so the worker also finds it when the video goes beside
        // the sources.
        stored.insert(QStringLiteral("destDir"), folder);
        setCommand(QStringLiteral("Pic2Video"), stored);
    } else if (pdf2png) {
        setCommand(QStringLiteral("Pdf2Png"), parameters);
    } else if (watermark) {
        m_watermarkPixelSize = CVDAppSetting::GetInstance()->getFontSize(parameters.value(QStringLiteral("fontSize")).toInt());
        setCommand(QStringLiteral("Watermark"), parameters);
    } else if (cmd == QLatin1String("BatchTransform")) {
        // Transform and the scale commands pass their settings in fields of their own. m_params is
        // left as the previous command set it and must not be read by them.
        m_destDir = folder;
        m_fileFormat = parameters.value(QStringLiteral("fileFormat")).toString();
        m_quality = parameters.value(QStringLiteral("quality")).toInt();
        m_command = QStringLiteral("Transform");
    } else {
        m_destDir = folder;
        // With a separate folder the overwrite question has already been settled, so this is true
        // there; a No acts through m_useUniqueNames instead.
        m_overwrite = isSourceDir ? isOverwrite : true;
        if (cmd == QLatin1String("BatchScale_1")) {
            m_scaleWidth = width;
            m_scaleHeight = height;
            m_keepRatio = parameters.value(QStringLiteral("keepRatio")).toBool();
            m_forceAmplify = parameters.value(QStringLiteral("forceAmplify")).toBool();
            m_command = QStringLiteral("Zoom_1");
        } else {
            m_zoomWidth = width;
            m_zoomHeight = height;
            m_command = QStringLiteral("Zoom_0");
        }
    }
    // The settings must be complete before start, as the new thread may read them at once.
    m_images = images;
    m_thread = std::make_unique<CBatchProcessThread>();
    // Set before start, otherwise the worker's first stop test could end the run immediately.
    m_thread->running = true;
    m_thread->start(QThread::InheritPriority);
    return true;
}

// The names compared here must match those set in batchProcess; an unknown one does no work and
// still clears the flag.
void CBatchProcess::runCommand()
{
    if (m_command == QLatin1String("Rename"))
        batchProcessRename(m_params);
    else if (m_command == QLatin1String("Transform"))
        batchProcessTransform(m_destDir, m_fileFormat, m_quality);
    else if (m_command == QLatin1String("Rotate"))
        batchProcessRotate(m_params);
    else if (m_command == QLatin1String("Crop"))
        batchProcessCrop(m_params);
    else if (m_command == QLatin1String("Watermark"))
        batchProcessWatermark(m_params);
    else if (m_command == QLatin1String("GenPDF"))
        batchProcessGenPDF(m_params);
    else if (m_command == QLatin1String("Pdf2Png"))
        batchProcessPdf2Png(m_params);
    else if (m_command == QLatin1String("Pic2Video"))
        batchProcessPic2Video(m_params);
    else if (m_command == QLatin1String("Zoom_0"))
        batchProcessZoom(m_destDir, m_zoomWidth, m_zoomHeight, m_overwrite);
    else if (m_command == QLatin1String("Zoom_1"))
        batchProcessZoom(m_destDir, m_scaleWidth, m_scaleHeight, m_keepRatio, m_forceAmplify, m_overwrite);
    // Every way out of a run clears the rename flag.
    m_useUniqueNames = false;
}

bool CBatchProcess::clearFolderFiles(const QString &folder)
{
    // An empty path would make QDir mean the current directory, whose files would then be deleted.
    if (folder.isEmpty())
        return false;
    QDir dir(folder);
    if (!dir.exists())
        return true;
    const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        // Subfolders and links are kept. A file that cannot be removed is passed over, so true
        // does not promise an empty folder.
        if (entry.isFile() && !entry.isSymLink())
            QFile::remove(entry.absoluteFilePath());
    }
    return true;
}

// Rewrites the pictures in the folder whose file name contains name. Only the resolution changes,
// but each file is decoded and encoded again. Entries that do not load as a picture, subfolders
// included, are skipped.
void CBatchProcess::setImagesDpi(const QString &folder, const QString &name, int dpi)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::DirsFirst);
    // The fraction is cut off: 96 dpi is 3779.52 dots per metre and is stored as 3779.
    const int dotsPerMetre = int(dpi * kInchesPerMetre);
    for (const QFileInfo &entry : entries) {
        if (!entry.fileName().contains(name))
            continue;
        QImage image(entry.absoluteFilePath());
        if (image.isNull())
            continue;
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        QSaveFile file(entry.absoluteFilePath());
        // The suffix names the format to encode. On failure the QSaveFile goes away uncommitted,
        // so the existing file stays as it was.
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, entry.suffix().toLatin1().constData()))
            continue;
        WriteFailure::commit(file);
    }
}

// Takes exact paths instead of a name filter, and writes PNG whatever the suffix says, so the set
// should hold PNG files only.
void CBatchProcess::setImagesDpi(const QSet<QString> &files, int dpi)
{
    const int dotsPerMetre = int(dpi * kInchesPerMetre);
    for (const QString &path : files) {
        QImageReader reader(path);
        QImage image = readImageBounded(reader, path);
        if (image.isNull())
            continue;
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && image.save(&file, "PNG"))
            WriteFailure::commit(file);
    }
}

// Checks the one output file of a PDF or video run before the older run is stopped. It returns
// false after a message, a cancel or an open question, and may leave m_useUniqueNames set for the
// new run.
bool CBatchProcess::precheckOutputFile(const QVariantMap &parameters, const QString &folder, const QString &extension)
{
    const QString name = parameters.value(QStringLiteral("filename")).toString();
    if (name.isEmpty()) {
        progress(1.0f, 1);
        showWarning(batchText("IDS_BATCH_NOTSET_FILENAME", "Not set target filename yet!"));
        return false;
    }
    // The extension is compared without regard to case, so a.PDF is not turned into a.PDF.pdf.
    QString target = name.endsWith(extension, Qt::CaseInsensitive) ? QStringLiteral("%1/%2").arg(folder, name)
                                                                     : QStringLiteral("%1/%2%3").arg(folder, name, extension);
    qDebug() << "dest:" + target;
    if (QFileInfo::exists(target) && !confirmOverwrite())
        return false;
    // After a No the free name is the one tested, since that is where the output will go.
    if (m_useUniqueNames)
        target = getUniqueFilePath(target);
    // The write test may create the file; it is removed only when this test made it.
    const bool existed = QFileInfo::exists(target);
    QFile probe(target);
    // Append keeps the content of an existing file, which WriteOnly would cut to nothing.
    if (!probe.open(existed ? QIODevice::Append : QIODevice::WriteOnly)) {
        showWarning(batchText("IDS_OPEN_FILE_FAILED", "Open file failed:") + target);
        progress(1.0f, 1);
        return false;
    }
    probe.close();
    // A leftover probe would make the later search for a free video name step past it, from
    // clip(1).mp4 to clip(2).mp4.
    if (!existed)
        probe.remove();
    return true;
}

// Refuses a list with anything but PDF files and asks about each numbered target that exists, such
// as name_5.png for the first source when serialNum is 5. A yes deletes that file here, before the
// run starts.
bool CBatchProcess::precheckPdf2Png(const QVariantMap &parameters, const QString &folder, const QStringList &images)
{
    const QString name = parameters.value(QStringLiteral("fileName")).toString();
    const int first = parameters.value(QStringLiteral("serialNum")).toInt();
    for (int i = 0; i < images.size(); ++i) {
        if (QFileInfo(images[i]).suffix().toLower() != QLatin1String("pdf")) {
            showPdf2PngFailed();
            return false;
        }
        const QString target = QStringLiteral("%1/%2_%3.png").arg(folder, name).arg(first + i);
        if (!QFileInfo::exists(target))
            continue;
        const bool wasUnique = m_useUniqueNames;
        // confirmOverwrite sets the flag on a No but never clears it, so it is cleared first to
        // show the answer to this question alone.
        m_useUniqueNames = false;
        if (!confirmOverwrite())
            return false;
        // No keeps the file: the worker numbers past taken names instead.
        if (!m_useUniqueNames)
            QFile::remove(target);
        m_useUniqueNames = wasUnique;
    }
    // Each existing file has had its own answer by now, so no run-wide choice of free names is
    // passed on.
    m_useUniqueNames = false;
    return true;
}
