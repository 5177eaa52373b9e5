/*
 * Runs the open, save and folder dialogs through one path. The public getters pack their arguments
 * into a Request; ask() settles the start folder, hands the request to the installed answerer or
 * else to showDialog, and remembers where the user chose. An empty path list means cancelled
 * throughout, and then neither the remembered folder nor the caller's filter changes. The answerer
 * and the remembered folder are static state shared by all callers.
 */
#include "FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// A local static is built on first use, so it is ready even for a call made during static
// initialization. The reference lets setAnswerer replace it.
FileDialogs::Answerer &answerer()
{
    static FileDialogs::Answerer instance;
    return instance;
}

FileDialogs::Answer showDialog(const FileDialogs::Request &request)
{
    FileDialogs::Answer answer;
    answer.selectedFilter = request.selectedFilter;
    // The filter goes both ways: it holds the caller's preselection and receives the one the user
    // ends with.
    QString *filter = &answer.selectedFilter;
    switch (request.kind) {
    case FileDialogs::Kind::OpenFile: {
        const QString path = QFileDialog::getOpenFileName(request.parent, request.title, request.folder,
                                                          request.filters, filter);
        // A cancelled dialog returns an empty string; adding it would make the list look like a
        // choice.
        if (!path.isEmpty())
            answer.paths << path;
        break;
    }
    case FileDialogs::Kind::OpenFiles:
        answer.paths = QFileDialog::getOpenFileNames(request.parent, request.title, request.folder,
                                                     request.filters, filter);
        break;
    case FileDialogs::Kind::SaveFile: {
        // Not Qt's static function: it reads the dialog's selection again after the dialog
        // has closed. Typing a path selects each folder on the way in the list; once the
        // shown folder's listing changes (a file comes or goes while the replace question
        // waits), that stale folder counts as selected and stands in for the name typed.
        // The name the dialog accepted is the one its signal carries.
        QFileDialog dialog(request.parent, request.title, request.folder, request.filters);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        if (!filter->isEmpty())
            dialog.selectNameFilter(*filter);
        QStringList accepted;
        // The signal comes while exec() runs, so the connection has to be made before it.
        QObject::connect(&dialog, &QFileDialog::filesSelected,
                         [&accepted](const QStringList &files) { accepted = files; });
        // value(0) of an empty list is an empty string, so accepting without a name counts as
        // cancelled and first() is reached only with a name.
        if (dialog.exec() == QDialog::Accepted && !accepted.value(0).isEmpty()) {
            *filter = dialog.selectedNameFilter();
            answer.paths << accepted.first();
        }
        break;
    }
    case FileDialogs::Kind::Folder: {
        // Without link resolution the user gets back the path as picked, not the link's target.
        const QString path = QFileDialog::getExistingDirectory(
            request.parent, request.title, request.folder,
            QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
        if (!path.isEmpty())
            answer.paths << path;
        break;
    }
    }
    return answer;
}

QString &rememberedFolder()
{
    static QString folder;
    return folder;
}

QString firstPath(const FileDialogs::Answer &answer, QString *selectedFilter)
{
    // After a cancel the caller's filter keeps its old value.
    if (selectedFilter && !answer.paths.isEmpty())
        *selectedFilter = answer.selectedFilter;
    return answer.paths.value(0);
}

} // namespace

FileDialogs::Answer FileDialogs::ask(const Request &request)
{
    Request placed = request;
    placed.folder = startFolder(request.folder);
    // The answerer sees the settled start folder, just as the real dialog does.
    const Answer answer = answerer() ? answerer()(placed) : showDialog(placed);
    if (!answer.paths.isEmpty()) {
        const QFileInfo chosen(answer.paths.first());
        // A chosen folder is remembered itself, a file by its parent: /a/b/c.png leaves /a/b. Of
        // several files the first one decides.
        rememberedFolder() = request.kind == Kind::Folder ? chosen.absoluteFilePath() : chosen.absolutePath();
    }
    return answer;
}

QString FileDialogs::lastFolder()
{
    // Checked on each call, since the folder may have been deleted or unmounted after it was
    // remembered.
    if (!rememberedFolder().isEmpty() && QFileInfo(rememberedFolder()).isDir())
        return rememberedFolder();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

QString FileDialogs::startFolder(const QString &requested)
{
    if (requested.isEmpty())
        return lastFolder();
    const QFileInfo info(requested);
    // A relative path is refused here because isDir() would test it against the working folder.
    if (info.isAbsolute() && info.isDir())
        return requested;
    // A folder with a suggested file name: the name stays, the folder must exist.
    const QString name = requested.endsWith(QLatin1Char('/')) ? QString() : info.fileName();
    // With /gone missing, /gone/x.png splits into /gone and x.png, and the result is x.png in
    // lastFolder(). /gone/ has no name and gives lastFolder() alone. A missing folder without its
    // final slash is read as a file name.
    const QString folder = requested.endsWith(QLatin1Char('/')) ? requested : info.path();
    if (QFileInfo(folder).isAbsolute() && QFileInfo(folder).isDir())
        return requested;
    return name.isEmpty() ? lastFolder() : QDir(lastFolder()).filePath(name);
}

void FileDialogs::forgetLastFolder()
{
    rememberedFolder().clear();
}

QString FileDialogs::getOpenFileName(QWidget *parent, const QString &title, const QString &folder,
                                     const QString &filters, QString *selectedFilter)
{
    // The braces fill Request in the order of its members, so a new member belongs at its end or
    // these calls shift.
    return firstPath(ask({Kind::OpenFile, parent, title, folder, filters,
                          selectedFilter ? *selectedFilter : QString()}),
                     selectedFilter);
}

QStringList FileDialogs::getOpenFileNames(QWidget *parent, const QString &title, const QString &folder,
                                          const QString &filters, QString *selectedFilter)
{
    const Answer answer = ask({Kind::OpenFiles, parent, title, folder, filters,
                               selectedFilter ? *selectedFilter : QString()});
    // The same filter rule as in firstPath, repeated because all the paths are returned here.
    if (selectedFilter && !answer.paths.isEmpty())
        *selectedFilter = answer.selectedFilter;
    return answer.paths;
}

QString FileDialogs::getSaveFileName(QWidget *parent, const QString &title, const QString &folder,
                                     const QString &filters, QString *selectedFilter, bool confirmOverwrite)
{
    return firstPath(ask({Kind::SaveFile, parent, title, folder, filters,
                          selectedFilter ? *selectedFilter : QString(), confirmOverwrite}),
                     selectedFilter);
}

QString FileDialogs::getExistingDirectory(QWidget *parent, const QString &title, const QString &folder)
{
    return firstPath(ask({Kind::Folder, parent, title, folder, QString(), QString()}), nullptr);
}

void FileDialogs::setAnswerer(Answerer answerer_)
{
    // The parameter's trailing underscore keeps it from hiding the function answerer() called
    // here.
    answerer() = std::move(answerer_);
}

bool FileDialogs::hasAnswerer()
{
    return static_cast<bool>(answerer());
}
