#pragma once

#include <QObject>

class CVDMainWindow;

// Tells the person in the window that an autosave could not keep a document's recovery
// copy; the recovery manager sends a failure once per streak, so the window says it once.
// At start it says so at once when the data folder or the working folder takes no file.
class AutosaveNotice : public QObject
{
    Q_OBJECT

public:
    explicit AutosaveNotice(CVDMainWindow *window);

    // The message for the failed recovery file at recoveryPath of the named document.
    static QString text(const QString &recoveryPath, const QString &documentName);
    // The first of the folders that cannot be made or takes no file; "" when all do.
    static QString unwritableFolder(const QStringList &folders);

private:
    void show(const QString &recoveryPath, const QString &documentName);
    void tellUnwritableFolder();

    CVDMainWindow *m_window;
    QString m_unwritable;
    QString m_refused;
};
