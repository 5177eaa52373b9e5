#include "FileDialogs.h"

#include <QFileDialog>

namespace {

FileDialogs::Answerer &answerer()
{
    static FileDialogs::Answerer instance;
    return instance;
}

FileDialogs::Answer showDialog(const FileDialogs::Request &request)
{
    FileDialogs::Answer answer;
    answer.selectedFilter = request.selectedFilter;
    QString *filter = &answer.selectedFilter;
    switch (request.kind) {
    case FileDialogs::Kind::OpenFile: {
        const QString path = QFileDialog::getOpenFileName(request.parent, request.title, request.folder,
                                                          request.filters, filter);
        if (!path.isEmpty())
            answer.paths << path;
        break;
    }
    case FileDialogs::Kind::OpenFiles:
        answer.paths = QFileDialog::getOpenFileNames(request.parent, request.title, request.folder,
                                                     request.filters, filter);
        break;
    case FileDialogs::Kind::SaveFile: {
        const QString path = QFileDialog::getSaveFileName(request.parent, request.title, request.folder,
                                                          request.filters, filter);
        if (!path.isEmpty())
            answer.paths << path;
        break;
    }
    case FileDialogs::Kind::Folder: {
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

QString firstPath(const FileDialogs::Answer &answer, QString *selectedFilter)
{
    if (selectedFilter && !answer.paths.isEmpty())
        *selectedFilter = answer.selectedFilter;
    return answer.paths.value(0);
}

} // namespace

FileDialogs::Answer FileDialogs::ask(const Request &request)
{
    if (answerer())
        return answerer()(request);
    return showDialog(request);
}

QString FileDialogs::getOpenFileName(QWidget *parent, const QString &title, const QString &folder,
                                     const QString &filters, QString *selectedFilter)
{
    return firstPath(ask({Kind::OpenFile, parent, title, folder, filters,
                          selectedFilter ? *selectedFilter : QString()}),
                     selectedFilter);
}

QStringList FileDialogs::getOpenFileNames(QWidget *parent, const QString &title, const QString &folder,
                                          const QString &filters, QString *selectedFilter)
{
    const Answer answer = ask({Kind::OpenFiles, parent, title, folder, filters,
                               selectedFilter ? *selectedFilter : QString()});
    if (selectedFilter && !answer.paths.isEmpty())
        *selectedFilter = answer.selectedFilter;
    return answer.paths;
}

QString FileDialogs::getSaveFileName(QWidget *parent, const QString &title, const QString &folder,
                                     const QString &filters, QString *selectedFilter)
{
    return firstPath(ask({Kind::SaveFile, parent, title, folder, filters,
                          selectedFilter ? *selectedFilter : QString()}),
                     selectedFilter);
}

QString FileDialogs::getExistingDirectory(QWidget *parent, const QString &title, const QString &folder)
{
    return firstPath(ask({Kind::Folder, parent, title, folder, QString(), QString()}), nullptr);
}

void FileDialogs::setAnswerer(Answerer answerer_)
{
    answerer() = std::move(answerer_);
}

bool FileDialogs::hasAnswerer()
{
    return static_cast<bool>(answerer());
}
