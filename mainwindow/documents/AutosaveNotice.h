#pragma once

#include <QObject>

class CVDMainWindow;

// Tells the person in the window that an autosave could not keep a document's recovery
// copy; the recovery manager sends a failure once per streak, so the window says it once.
class AutosaveNotice : public QObject
{
    Q_OBJECT

public:
    explicit AutosaveNotice(CVDMainWindow *window);

    // The message for the failed recovery file at recoveryPath of the named document.
    static QString text(const QString &recoveryPath, const QString &documentName);

private:
    void show(const QString &recoveryPath, const QString &documentName);

    CVDMainWindow *m_window;
};
