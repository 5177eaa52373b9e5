// Recent family: the user's recent-projects records (writer, reader, record actions,
// migration from the shared layout, sample templates), the local JSON stores of QML and
// the clean-up of temporary files.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBoxQueue.h"
#include "WindowNames.h"

#include "CJsonUtil.h"
#include "CObjectListModel.h"
#include "CPadController.h"
#include "CPlatformAPI.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDMsgBox.h"
#include "CVDTranslator.h"
#include "FileUtil.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "JsonFile.h"
#include "PlatformPaths.h"
#include "RecentRecords.h"
#include "ShellImageUtil.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// Keeps the user's recent projects as a JSON list, oldest first, in the works folder, and mirrors
// it newest first into the model. Changes follow one path: read the list, alter it in memory,
// write it back, then let readingFileRecords rebuild the model from disk. A list that exists but
// cannot be read stops the change, so it is not overwritten. Older records come from a file shared
// by all users and are sorted by the user id in their path. The rest serves QML's local JSON
// stores and removes temporary files, partly behind a check on the folder they lie in.
constexpr int ShownRecordsCount = 8;
// Paths with this ending never enter the list through saveRecentlyUsedItems.
const QString ExcludedDocumentEnding = QStringLiteral("lumaroo.main");

QString sampleFolder()
{
    return CVDAppSetting::GetInstance()->getSkinPath(false) + QStringLiteral("file_records/");
}

// The signed-in user's works folder, "0" for nobody; created when missing.
QString productionFolder()
{
    // The pad controller's path wins when there is one. Otherwise the path is built here, for user
    // 42 as "production/42/" below the data folder. The closing slash matters, since callers
    // append file names directly.
    if (CPadController *pad = CVDAppInstance::GetInstance()->getPadController())
        return pad->getProductionPath();
    const int userId = CVDAppSetting::GetInstance()->getUserId();
    const QString path =
        CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("production/") + QString::number(userId > 0 ? userId : 0) + QLatin1Char('/');
    QDir().mkpath(path);
    return path;
}

// Uses the same "0" for nobody as the works folder, so the result can be compared with what
// productionUser finds in a path.
QString userText()
{
    const int userId = CVDAppSetting::GetInstance()->getUserId();
    return userId > 0 ? QString::number(userId) : QStringLiteral("0");
}

QString recordsFile()
{
    return productionFolder() + RecentRecords::recordsFileName();
}

// The shared list lies in the thumbnail folder of the data folder, outside the users' works
// folders.
QString oldRecordsFile()
{
    return CVDAppSetting::GetInstance()->getAppDataPath(false) + RecentRecords::thumbnailFolderName() + RecentRecords::recordsFileName();
}

// The user id inside a production path, or "" when the path names none.
QString productionUser(const QString &file)
{
    // ".../production/42/a.pvt" gives "42", while ".../production/a.pvt" gives "" because no
    // folder follows.
    static const QRegularExpression pattern(QStringLiteral("/production/(\\w+)/"));
    const QRegularExpressionMatch match = pattern.match(file);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Copies a sample template unless the target is there; the copy is the user's own file.
void copySample(const QString &source, const QString &target)
{
    if (QFileInfo::exists(target))
        return;
    // QFile::copy carries the source's permissions along, so a copy of a read-only template could
    // not be saved without this step.
    if (QFile::copy(source, target))
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The three sample records of a fresh list, their templates copied into folder.
QJsonArray sampleRecords(const QString &folder)
{
    // Names and sizes are parallel lists: each name needs a size at the same index.
    const QStringList names = RecentRecords::sampleNames();
    const QStringList sizes = RecentRecords::sampleSizes();
    QJsonArray list;
    for (int i = 0; i < names.size(); ++i) {
        copySample(sampleFolder() + names.at(i), folder + names.at(i));
        list.append(QJsonObject{{QStringLiteral("file"), folder + names.at(i)}, {QStringLiteral("size"), sizes.at(i)}});
    }
    return list;
}

// The longer side becomes the thumbnail side and the shorter one is rounded to the nearest
// pixel (QSize::scaled truncates, which makes 1244 x 1240 a square).
QSize thumbnailSize(const QSize &size)
{
    // An empty size leaves early, which also keeps the divisions below from dividing by zero. With
    // a side of 200, 1000 x 333 gives 200 x 67 (66.6 rounded), and 1000 x 1 gives 0.2, which qMax
    // raises to 1 so that a thin picture keeps one row.
    if (size.isEmpty())
        return QSize();
    if (size.width() >= size.height())
        return QSize(ThumbnailSide, qMax(1, qRound(qreal(size.height()) * ThumbnailSide / size.width())));
    return QSize(qMax(1, qRound(qreal(size.width()) * ThumbnailSide / size.height())), ThumbnailSide);
}

// Whether path lies strictly below the data folder or a temporary folder. The folders on
// the way are resolved, the last component is not: a link there is judged as a link.
bool isBelowApplicationFolder(const QString &path)
{
    if (!isSafeToRemove(path))
        return false;
    const QFileInfo info(path);
    // canonicalFilePath returns an empty string for a folder that does not exist, so a path with a
    // missing parent is refused.
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (parent.isEmpty())
        return false;
    const QString candidate = parent + QLatin1Char('/') + info.fileName();
    const CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const QStringList roots{setting->getAppDataPath(false), setting->getTempCachePath(false), QDir::tempPath()};
    for (const QString &root : roots) {
        // An empty root must be skipped: with the slash added it would be "/" and match every
        // absolute path. The slash also keeps "/data/app2/x" from passing as part of "/data/app",
        // and keeps the root itself out.
        const QString canonicalRoot = root.isEmpty() ? QString() : QFileInfo(root).canonicalFilePath();
        if (!canonicalRoot.isEmpty() && candidate.startsWith(canonicalRoot + QLatin1Char('/')))
            return true;
    }
    return false;
}

bool saveTextFile(const QString &path, const QByteArray &bytes)
{
    if (JsonFile::writeBytes(path, bytes))
        return true;
    qDebug().noquote() << "can't open error!" << path;
    return false;
}

} // namespace

// ---- Writer -------------------------------------------------------------------------------

void CVDMainWindow::saveRecentlyUsedItems(const QString &fileName)
{
    qDebug().noquote() << "---saveRecentlyUsedItems---" << fileName;
    // Only an existing regular file gets a record.
    if (!QFileInfo(fileName).isFile() || fileName.endsWith(ExcludedDocumentEnding))
        return;
    // The stored thumbnail paths keep the data folder's own separator and this one.
    const QString thumbFolder = CVDAppSetting::GetInstance()->getAppDataPath(false) + QLatin1Char('/') + RecentRecords::thumbnailFolderName();
    QDir().mkpath(thumbFolder);
    if (!QFileInfo(thumbFolder).isDir())
        return;
    // Milliseconds are included, so thumbnails saved shortly after one another get different
    // temporary names.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));

    // The record starts with the path alone; without an open document it is stored without size or
    // thumbnail.
    QJsonObject record{{QStringLiteral("file"), fileName}};
    if (IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr) {
        if (IVdPage *page = GetCurrentPage()) {
            const QImage picture = page->renderPageImage(true, true);
            record.insert(QStringLiteral("size"), QStringLiteral("%1*%2").arg(picture.width()).arg(picture.height()));
            const QString stampPath = thumbFolder + stamp + QStringLiteral(".jpg");
            const QSize fit = thumbnailSize(picture.size());
            // The scaling transform may round a side up by one pixel; the copy keeps the exact fit.
            // JPEG keeps no transparency: see-through areas keep their checkerboard, not black.
            const QImage thumbnail = flattenOverChecker(
                picture.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).copy(QRect(QPoint(0, 0), fit)));
            if (!thumbnail.isNull() && thumbnail.save(stampPath, "JPEG")) {
                // The thumbnail is first saved under the time stamp and then renamed to the MD5 of
                // its bytes, so identical pictures share one file. If the digest file is already
                // there, the new one is removed. Without a digest, or when the rename fails, the
                // time stamp name stays and is what the record stores.
                const QString digest = GetJsonUtil()->fileMd5(stampPath);
                QString thumbPath = thumbFolder + digest + QStringLiteral(".jpg");
                if (digest.isEmpty())
                    thumbPath = stampPath;
                else if (QFileInfo::exists(thumbPath))
                    QFile::remove(stampPath);
                else if (!QFile::rename(stampPath, thumbPath))
                    thumbPath = stampPath;
                record.insert(QStringLiteral("thumbFileName"), thumbPath);
            }
        } else {
            // With no current page there is nothing to render, so the size comes from the
            // document's stored canvas values and no thumbnail is made.
            record.insert(QStringLiteral("size"),
                          document->getValue(QStringLiteral("zoom_CanvasPageWidth")).toString() + QLatin1Char('*')
                              + document->getValue(QStringLiteral("zoom_CanvasPageHeight")).toString());
        }
    }
    record.insert(QStringLiteral("bSelected"), false);
    record.insert(QStringLiteral("fileName"), QString());

    const QString path = recordsFile();
    QJsonArray list;
    if (QFileInfo::exists(path)) {
        bool opened = false;
        list = RecentRecords::readList(path, &opened);
        // Going on with an unread list would replace all earlier records with this single one.
        if (!opened)
            return;
        // Older records of the same file go first, so a reopened project moves to the newest place
        // instead of appearing twice. Walking backwards keeps the indices still to come valid
        // after a removal.
        for (int i = list.size() - 1; i >= 0; --i) {
            if (list.at(i).toObject().value(QStringLiteral("file")).toString() == fileName)
                list.removeAt(i);
        }
        // The oldest record stands at the front, so that is the one to go.
        if (list.size() > RecentRecords::KeptRecords)
            list.removeFirst();
    }
    list.append(record);
    // The model is refreshed only after a successful write, so it does not show a record the file
    // lacks.
    if (RecentRecords::writeList(path, list, QStringLiteral("can't open error!")))
        readingFileRecords(ShownRecordsCount);
}

// ---- Reader and the calling order's checks ------------------------------------------------

void CVDMainWindow::readingFileRecords(int)
{
    // Without the thumbnail folder the model keeps its present rows, which is why
    // insertDefFileRecords creates that folder before it asks for a refresh.
    if (!d->m_fileRecordsModel || !QFileInfo(CVDAppSetting::GetInstance()->getAppDataPath(false) + RecentRecords::thumbnailFolderName()).isDir())
        return;
    const QString path = recordsFile();
    if (!QFileInfo::exists(path))
        return;
    bool opened = false;
    const QJsonArray list = RecentRecords::readList(path, &opened);
    if (!opened)
        return;
    // Row 0 is an empty placeholder and the records start at row 1. A file holding A, B, C gives
    // the rows empty, C, B, A, less those that isShown turns down.
    QVariantList rows{QVariantMap()};
    for (int i = list.size() - 1; i >= 0; --i) {
        const QJsonObject record = list.at(i).toObject();
        if (RecentRecords::isShown(record.value(QStringLiteral("file")).toString()))
            rows.append(RecentRecords::rowFor(record));
    }
    // Reading is done by now, so the lock is held just for the swap; others using this mutex do
    // not see the model between clear and append.
    std::lock_guard<std::mutex> lock(d->m_recentProjectsMutex);
    d->m_fileRecordsModel->clear();
    d->m_fileRecordsModel->append(rows);
}

bool CVDMainWindow::hasNewRecentProjectsFile()
{
    return QFileInfo::exists(recordsFile());
}

// True when at least one shared record lies in the current user's works folder. Records outside a
// production folder do not count here, though recentProjectsDataMigration may still move them.
bool CVDMainWindow::hasOldRecentProjectsData()
{
    const QString path = oldRecordsFile();
    if (!QFileInfo::exists(path))
        return false;
    const QString user = userText();
    bool opened = false;
    const QJsonArray list = RecentRecords::readList(path, &opened, QStringLiteral("B:can't open error! ") + path);
    for (const QJsonValue &record : list) {
        if (productionUser(record.toObject().value(QStringLiteral("file")).toString()) == user)
            return true;
    }
    return false;
}

// A missing file is reported to the user, and the list is then read again from disk so the view
// matches the stored records.
bool CVDMainWindow::checkUpdateFileRecords(const QString &fileName)
{
    if (QFileInfo::exists(fileName))
        return true;
    CVDMsgBoxQueue::instance()->ask({translated("IDS_MSGBOX_INFO_TITLE", "info"),
                                     translated("IDS_OPEN_SELECTED_PROJECT_NO",
                                                "Cannot open the selected project because the file cannot be found."),
                                     CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
    readingFileRecords(ShownRecordsCount);
    return false;
}

QString CVDMainWindow::hasFileExistsAppend(const QString &path)
{
    return RecentRecords::freeName(path);
}

// ---- Samples and migration ----------------------------------------------------------------

void CVDMainWindow::insertDefFileRecords()
{
    // Created even though the samples go elsewhere, because readingFileRecords fills nothing while
    // this folder is missing.
    const QString oldFolder = CVDAppSetting::GetInstance()->getAppDataPath(false) + RecentRecords::thumbnailFolderName();
    QDir().mkpath(oldFolder);
    if (!QFileInfo(oldFolder).isDir())
        return;
    const QString folder = productionFolder();
    const QString path = folder + RecentRecords::recordsFileName();
    // An existing list is left alone, whatever it holds.
    if (QFileInfo::exists(path))
        return;
    if (!RecentRecords::writeList(path, sampleRecords(folder), QStringLiteral("can't open error!")))
        return;
    readingFileRecords(ShownRecordsCount);
    // Reached only after the list was written, so a failed attempt does not count as done.
    CVDAppSetting::GetInstance()->setReplaceDefFileRecord(true);
}

// Splits the shared list in two: records for the current user go to the end of the user's own
// list, and the others stay in the shared file. Until the first write of the new list succeeds,
// each failure returns with the shared file untouched.
void CVDMainWindow::recentProjectsDataMigration()
{
    const QString oldPath = oldRecordsFile();
    if (!QFileInfo::exists(oldPath))
        return;
    const QString folder = productionFolder();
    const QString newPath = folder + RecentRecords::recordsFileName();
    // A missing list is first created with the samples, so the read further down finds a file and
    // the moved records land behind them.
    if (!QFileInfo::exists(newPath)
        && !RecentRecords::writeList(newPath, sampleRecords(folder), QStringLiteral("A:can't open error! ") + newPath))
        return;
    const QString user = userText();
    const bool signedIn = user != QLatin1String("0");

    bool opened = false;
    const QJsonArray oldList = RecentRecords::readList(oldPath, &opened, QStringLiteral("B:can't open error! ") + oldPath);
    if (!opened)
        return;
    QJsonArray newList = RecentRecords::readList(newPath, &opened, QStringLiteral("C:can't open error! ") + newPath);
    if (!opened)
        return;

    // Full paths of the earlier sample pictures as the shared list stores them, for an exact
    // comparison below.
    QStringList oldSamples;
    for (const QString &name : RecentRecords::oldSamplePictures())
        oldSamples << CVDAppSetting::GetInstance()->getAppDataPath(false) + RecentRecords::thumbnailFolderName() + name;
    QJsonArray kept;
    for (const QJsonValue &value : oldList) {
        const QString file = value.toObject().value(QStringLiteral("file")).toString();
        // Records whose file is gone are dropped and end up in neither list.
        if (!QFileInfo::exists(file))
            continue;
        const QString owner = productionUser(file);
        // For user 42, ".../production/42/a" moves, ".../production/7/b" stays, and a file outside
        // a production folder moves too. With nobody signed in that last one stays in the shared
        // file, so a user who signs in later can take it over. Old sample pictures are dropped in
        // both cases.
        if (owner.isEmpty()) {
            if (oldSamples.contains(file))
                continue;
            (signedIn ? newList : kept).append(value);
        } else {
            (owner == user ? newList : kept).append(value);
        }
    }
    // The user's file is written first, so a failure leaves every record in the old file.
    if (!RecentRecords::writeList(newPath, newList, QStringLiteral("E:can't open error! ") + newPath))
        return;
    // Removing the emptied file makes hasOldRecentProjectsData answer false from then on.
    if (kept.isEmpty())
        QFile::remove(oldPath);
    else
        RecentRecords::writeList(oldPath, kept, QStringLiteral("D:can't open error! ") + oldPath);
}

// Brings the samples up to date in the works folder of each user, not just the current one.
// Folders without a records file, or with one that cannot be read, are skipped.
void CVDMainWindow::replaceDefFileRecords()
{
    CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
    const QStringList folders = pad ? pad->getAllProductionSubPath() : QStringList();
    const QStringList names = RecentRecords::sampleNames();
    const QStringList sizes = RecentRecords::sampleSizes();
    for (const QString &folder : folders) {
        const QString path = folder + RecentRecords::recordsFileName();
        if (!QFileInfo::exists(path))
            continue;
        bool opened = false;
        const QJsonArray records = RecentRecords::readList(path, &opened);
        if (!opened)
            continue;
        // Holds the old and the present sample paths in this folder. Leaving both out before the
        // present ones are appended keeps a repeated run from listing a sample twice.
        QStringList replaced;
        for (const QString &name : RecentRecords::oldSamplePictures() + names)
            replaced << folder + name;
        QJsonArray list;
        for (const QJsonValue &record : records) {
            if (!replaced.contains(record.toObject().value(QStringLiteral("file")).toString()))
                list.append(record);
        }
        // Appended at the end, so the samples count as the newest records and are shown first.
        for (int i = 0; i < names.size(); ++i)
            replaceRecordItem(list, sampleFolder() + names.at(i), folder + names.at(i), sizes.at(i), names.at(i));
        if (!RecentRecords::writeList(path, list, QStringLiteral("can't open error!")))
            continue;
        readingFileRecords(ShownRecordsCount);
        CVDAppSetting::GetInstance()->setReplaceDefFileRecord(true);
    }
}

void CVDMainWindow::replaceRecordItem(QJsonArray &list, const QString &source, const QString &target,
                                      const QString &size, const QString &fileName)
{
    // copySample keeps an existing target, so a sample the user has already changed is not
    // overwritten; only its record is made anew.
    copySample(source, target);
    list.append(QJsonObject{{QStringLiteral("file"), target},
                            {QStringLiteral("size"), size},
                            {QStringLiteral("bSelected"), false},
                            {QStringLiteral("fileName"), fileName}});
}

// ---- Record actions -----------------------------------------------------------------------

void CVDMainWindow::menuTypeFileRecords(const QString &type, const QString &newName)
{
    // Applies one action to the selected rows: the selection comes from the model, the changes go
    // to the list read from disk, and the list is written once at the end, after which the model
    // is rebuilt.
    const QString folder = productionFolder();
    const QString path = folder + RecentRecords::recordsFileName();
    if (!QFileInfo::exists(path) || !d->m_fileRecordsModel)
        return;
    bool opened = false;
    QJsonArray list = RecentRecords::readList(path, &opened);
    if (!opened)
        return;
    // Paths are collected instead of row numbers, because the model is reversed, filtered and
    // starts with a placeholder, so its rows do not match the list's indices.
    QStringList selected;
    for (int row = 0; row < d->m_fileRecordsModel->length(); ++row) {
        if (d->m_fileRecordsModel->get(row, QStringLiteral("bSelected")).toBool())
            selected << d->m_fileRecordsModel->get(row, QStringLiteral("path")).toString();
    }
    for (const QString &selectedPath : selected) {
        // After a removal the walk moves on, as the records file has always been walked.
        for (int i = 0; i < list.size(); ++i) {
            const QJsonObject record = list.at(i).toObject();
            const QString file = record.value(QStringLiteral("file")).toString();
            if (file != selectedPath)
                continue;
            const QString thumb = record.value(QStringLiteral("thumbFileName")).toString();
            const QString size = record.value(QStringLiteral("size")).toString();
            // A free name in the works folder, so a copy does not land on an existing file.
            const QString target =
                hasFileExistsAppend(RecentRecords::copyTarget(folder, QFileInfo(file).fileName()));
            qDebug().noquote() << file << "---destPath-----" << target << newName;
            if (type == QLatin1String("delete")) {
                QFile::remove(file);
                if (!thumb.isEmpty())
                    QFile::remove(thumb);
                list.removeAt(i);
            } else if (type == QLatin1String("copy")) {
                QFile::copy(file, target);
                QJsonObject copy{{QStringLiteral("file"), target},
                                 {QStringLiteral("size"), size},
                                 {QStringLiteral("bSelected"), false},
                                 {QStringLiteral("fileName"), QString()}};
                // The copy gets a thumbnail file of its own, so deleting one of the two projects
                // later leaves the other's picture. If the copying fails, the record goes without
                // the key.
                if (!thumb.isEmpty()) {
                    const QString thumbTarget =
                        hasFileExistsAppend(RecentRecords::copyTarget(folder, QFileInfo(thumb).fileName()));
                    if (QFile::copy(thumb, thumbTarget))
                        copy.insert(QStringLiteral("thumbFileName"), thumbTarget);
                }
                // The loop reads the size anew on each turn and so reaches the appended copy as
                // well; its path is target and not selectedPath, so it is passed over.
                list.append(copy);
            } else if (type == QLatin1String("share")) {
                if (CPlatformAPI *platform = CVDAppInstance::GetInstance()->getPlatformAPI())
                    platform->shareFile(file);
            } else if (type == QLatin1String("reName")) {
                if (newName.isEmpty())
                    return;
                const QFileInfo info(file);
                QString name;
                const QString renamed = recordRenameTarget(file, newName, &name);
                // An empty result means recordRenameTarget refused the name and has already told
                // the user.
                if (renamed.isEmpty())
                    return;
                qDebug().noquote() << file << "----reName---" << renamed;
                // An unchanged name skips the renaming, since QFile::rename fails when the target
                // exists. When a real rename fails, the record stays as it was.
                if (renamed != file && !QFile::rename(file, renamed))
                    continue;
                QJsonObject moved{{QStringLiteral("file"), renamed},
                                  {QStringLiteral("size"), size},
                                  {QStringLiteral("bSelected"), false},
                                  {QStringLiteral("fileName"), name}};
                if (!thumb.isEmpty()) {
                    // The ending follows the old file's suffix, and the base is the new name up to
                    // its first dot: renaming a "pvt" file to "cat.pvt" gives "cat_pvt_thumb.jpg",
                    // while "cat.png" for another type gives "cat_thumb.jpg".
                    const QString ending = info.suffix().compare(QLatin1String("pvt"), Qt::CaseInsensitive) == 0
                        ? QStringLiteral("_pvt_thumb.jpg")
                        : QStringLiteral("_thumb.jpg");
                    const QString thumbTarget = QFileInfo(thumb).absolutePath() + QLatin1Char('/')
                        + name.left(name.indexOf(QLatin1Char('.'))) + ending;
                    // A thumbnail that cannot move keeps its name rather than being lost.
                    if (thumbTarget == thumb || QFile::rename(thumb, thumbTarget))
                        moved.insert(QStringLiteral("thumbFileName"), thumbTarget);
                    else if (QFileInfo::exists(thumb))
                        moved.insert(QStringLiteral("thumbFileName"), thumb);
                }
                // Appending first leaves index i pointing at the old record, which the next line
                // removes. The renamed project thereby becomes the newest.
                list.append(moved);
                list.removeAt(i);
            }
        }
    }
    RecentRecords::writeList(path, list, QStringLiteral("can't open error!"));
    readingFileRecords(ShownRecordsCount);
}

// Builds the full path for a new name in the file's own folder. For "/a/cat.png" the name "dog"
// becomes "/a/dog.png"; a name that already has a dot keeps its own ending. A refused name shows a
// message, returns "" and leaves fileName unset.
QString CVDMainWindow::recordRenameTarget(const QString &file, const QString &newName, QString *fileName)
{
    const QFileInfo info(file);
    QString name = newName;
    if (!name.contains(QLatin1Char('.')))
        name += QLatin1Char('.') + info.suffix();
    name = name.trimmed();
    const QString renamed = info.absolutePath() + QLatin1Char('/') + name;
    if (!RecentRecords::isPlainFileName(name)) {
        CVDMsgBoxQueue::instance()->ask(
            {translated("IDS_MSGBOX_INFO_TITLE", "info"),
             translated("IDS_RENAME_INVALID_NAME", "The new name cannot be used as a file name."), CVDMsgBox::ButtonsOk,
             CVDMsgBox::IconWarning});
        return QString();
    }
    // The file's own present path is let through, so confirming an unchanged name is not reported
    // as a clash.
    if (QFileInfo::exists(renamed) && renamed != file) {
        CVDMsgBoxQueue::instance()->ask({translated("IDS_MSGBOX_INFO_TITLE", "info"),
                                         translated("IDS_RENAME_FILE_EXISTS", "A file with this name already exists."),
                                         CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
        return QString();
    }
    if (fileName)
        *fileName = name;
    return renamed;
}

QString CVDMainWindow::toFileUrl(const QString &path) const
{
    return PlatformPaths::toFileUrl(path);
}

// ---- Local JSON stores --------------------------------------------------------------------

namespace {

// The store's file, or "" for an online image name that is not a plain id.
QString localJsonPath(const QString &fileType, const QString &fileName)
{
    // The name becomes part of a path, so an online image id may hold only letters, digits, "_"
    // and "-", 1 to 128 of them; "../x" is refused.
    static const QRegularExpression idPattern(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
    if (fileType == QLatin1String("online_image") && !fileName.isEmpty() && !idPattern.match(fileName).hasMatch())
        return QString();
    const QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false) + fileType;
    // mkdir makes one level only, so the data folder itself has to exist.
    QDir().mkdir(folder);
    // An empty name stands for the store's main file: "online_image" alone gives
    // online_image/online_image.json, and with the name "a1" it gives online_image/a1.json.
    return folder + QLatin1Char('/') + (fileName.isEmpty() ? fileType : fileName) + QStringLiteral(".json");
}

} // namespace

// Returns the stored text, or "" when it cannot be read. A store's main file is also checked as
// JSON and given an id if it lacks one; that change is made in the returned text, not in the file.
QString CVDMainWindow::readLocalJsonFile(const QString &fileType, const QString &fileName)
{
    const QString path = localJsonPath(fileType, fileName);
    QByteArray bytes;
    if (JsonFile::readBytes(path, bytes) != JsonFile::Read)
        return QString();
    const QString content = QString::fromUtf8(bytes);
    // Named files and empty ones go back as they are, without being parsed.
    if (!fileName.isEmpty() || content.isEmpty())
        return content;
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(content.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return QString();
    // {"a":1} comes back with "id": "1" added and newly indented. An array, or an object that
    // already has an id, is returned unchanged.
    if (document.isObject() && !document.object().contains(QStringLiteral("id"))) {
        QJsonObject object = document.object();
        object.insert(QStringLiteral("id"), QStringLiteral("1"));
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
    }
    return content;
}

void CVDMainWindow::saveLocalJsonFile(const QString &fileType, const QString &fileContent, const QString &fileName)
{
    const QString path = localJsonPath(fileType, fileName);
    if (path.isEmpty()) {
        qDebug().noquote() << "refused local store name" << fileName;
        return;
    }
    // Saving the main online list also tidies its folder: image files whose id is no longer in the
    // list are removed.
    if (fileType == QLatin1String("online_image") && fileName.isEmpty()) {
        const QJsonDocument document = QJsonDocument::fromJson(fileContent.toUtf8());
        // Text that does not parse as an array removes nothing. An empty array does count as a
        // list, and then every image file goes.
        if (document.isArray()) {
            QStringList ids;
            // The detour through QVariant is needed for numeric ids, for which
            // QJsonValue::toString gives "": a jsonId of 17 has to match 17.json.
            for (const QJsonValue &item : document.array())
                ids << item.toObject().value(QStringLiteral("jsonId")).toVariant().toString();
            const QDir folder(QFileInfo(path).absolutePath());
            const QStringList files = folder.entryList({QStringLiteral("*.json")}, QDir::Files);
            for (const QString &name : files) {
                // The main file lies in the same folder and is spared by name, as it is no image
                // id.
                if (name != QLatin1String("online_image.json") && !ids.contains(QFileInfo(name).completeBaseName()))
                    QFile::remove(folder.filePath(name));
            }
        }
    }
    saveTextFile(path, (fileContent + QLatin1Char('\n')).toUtf8());
}

void CVDMainWindow::saveImageFile(const QString &strFilePath, const QString &strFileName, const QByteArray &fileContent)
{
    // Makes the last folder only; its parent has to exist, or the write below fails.
    QDir().mkdir(strFilePath);
    saveTextFile(strFilePath + QLatin1Char('/') + strFileName, fileContent);
}

// An empty fileName keeps the stored original name and merely sends it out again.
void CVDMainWindow::upOriginalThumbnail(const QString &fileName)
{
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    if (!document)
        return;
    if (!fileName.isEmpty()) {
        // An online document is known by its docName, since its local file name need not be the
        // name the user sees; other documents take the file name without its folder.
        const bool online = document->getValue(QStringLiteral("isOnline")).toBool();
        document->setValue(QStringLiteral("OriginalDocName"),
                           online ? document->getValue(QStringLiteral("docName")).toString()
                                  : QFileInfo(fileName).fileName());
    }
    emit notifyHistoryShowThumbnail(document->getValue(QStringLiteral("OriginalDocName")).toString());
}

// ---- Deleting files -----------------------------------------------------------------------

bool CVDMainWindow::deleteDirectoryFiles(const QString &dir)
{
    if (dir.isEmpty())
        return false;
    const QFileInfo info(dir);
    // The link test comes first because isDir follows links. The folder test runs again on each
    // recursive call, so it holds for every level.
    if (info.isSymLink() || !isBelowApplicationFolder(dir))
        return false;
    // Nothing to empty there, which counts as done.
    if (!info.isDir())
        return true;
    // Hidden and system entries are asked for explicitly, as entryInfoList would leave them out
    // otherwise. Without NoDotAndDotDot the recursion would climb into the parent folder.
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        // A link is removed as a link and never followed.
        if (entry.isDir() && !entry.isSymLink())
            deleteDirectoryFiles(entry.absoluteFilePath());
        else
            QFile::remove(entry.absoluteFilePath());
    }
    return true;
}

void CVDMainWindow::deleteFile(const QString &strFileName)
{
    if (QFileInfo(strFileName).isFile())
        QFile::remove(strFileName);
}

void CVDMainWindow::deleteImageFile(const QString &strFileName, int nIndex)
{
    // When the file cannot be removed, the photo list and the shown picture stay as they are.
    if (!QFileInfo(strFileName).isFile() || !QFile::remove(strFileName))
        return;
    {
        // The block ends the lock before forwardImage runs. The index is checked under the lock,
        // as the model may have changed since the caller chose it.
        std::lock_guard<std::mutex> lock(d->m_photoListMutex);
        if (d->m_photoListModel && nIndex >= 0 && nIndex < d->m_photoListModel->length())
            d->m_photoListModel->remove(nIndex, 1);
    }
    // The next picture has moved into the freed row, so the index steps back before the step
    // forward: after deleting row 4 it goes to 3, and one step on reaches 4 again, now the
    // following picture.
    --d->m_browseIndex;
    forwardImage(1);
}

// Removes the noted temporary files, each only if it is a file or link below an application
// folder. The list is emptied afterwards, so a path that was skipped or could not be removed is
// not tried again.
void CVDMainWindow::deleteTmpFile()
{
    std::lock_guard<std::mutex> lock(d->m_tmpFileMutex);
    for (const QString &path : qAsConst(d->m_tmpFiles)) {
        const QFileInfo info(path);
        if (!path.isEmpty() && (info.isFile() || info.isSymLink()) && isBelowApplicationFolder(path))
            QFile::remove(path);
    }
    d->m_tmpFiles.clear();
}

void CVDMainWindow::doCleanTmpFile(const QVariantList &filelist)
{
    QStringList paths;
    // The document's BeautyOriginalFile goes along with the caller's files; if the value is not
    // set it is an empty string, which the loop below skips.
    if (IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr)
        paths << document->getValue(QStringLiteral("BeautyOriginalFile")).toString();
    for (const QVariant &entry : filelist)
        paths << entry.toString();
    for (const QString &path : qAsConst(paths)) {
        if (path.isEmpty())
            continue;
        QFile::remove(path);
        // Each file's PNG companion goes with it, whether or not the file itself could be removed.
        removePngCompanionFile(path);
    }
}
