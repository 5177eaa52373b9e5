#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// One door to the platform's file dialogs, so that tests can answer them without
// a window system and every caller asks in the same shape.
class FileDialogs
{
public:
    enum class Kind { OpenFile, OpenFiles, SaveFile, Folder };

    struct Request
    {
        Kind kind = Kind::OpenFile;
        QWidget *parent = nullptr;
        QString title;
        QString folder;
        QString filters;
        QString selectedFilter;
        // A save dialog asks itself before an existing file is named; false leaves the
        // question to the caller, who may still change the name.
        bool confirmOverwrite = true;
    };

    struct Answer
    {
        QStringList paths; // empty: cancelled
        QString selectedFilter;
    };

    using Answerer = std::function<Answer(const Request &)>;

    static QString getOpenFileName(QWidget *parent, const QString &title, const QString &folder,
                                   const QString &filters, QString *selectedFilter = nullptr);
    static QStringList getOpenFileNames(QWidget *parent, const QString &title, const QString &folder,
                                        const QString &filters, QString *selectedFilter = nullptr);
    static QString getSaveFileName(QWidget *parent, const QString &title, const QString &folder,
                                   const QString &filters, QString *selectedFilter = nullptr,
                                   bool confirmOverwrite = true);
    static QString getExistingDirectory(QWidget *parent, const QString &title, const QString &folder);

    // Where a dialog opens when the caller names no existing folder: the folder used last,
    // else the user's Pictures folder, else home; never the working folder.
    static QString lastFolder();
    // The caller's folder (or folder and file name) when its folder exists, else the same
    // file name in lastFolder().
    static QString startFolder(const QString &requested);
    static void forgetLastFolder();

    // Tests install an answerer; every dialog then goes to it instead of the screen.
    // An empty function restores the real dialogs.
    static void setAnswerer(Answerer answerer);
    static bool hasAnswerer();

private:
    static Answer ask(const Request &request);
};
