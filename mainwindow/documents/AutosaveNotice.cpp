/*
 * Puts two kinds of storage trouble into warning boxes through the shared message box queue. The
 * recovery manager's autosaveFailed signal leads to show, which has text build the message. A
 * single-shot timer leads to tellUnwritableFolder, which probes the folders through
 * unwritableFolder and picks one of two messages. The probe's findings stay in m_unwritable and
 * m_refused, and an unwritable folder takes precedence over a refused one.
 */
#include "AutosaveNotice.h"

#include "CVDAppSetting.h"
#include "CVDMainWindow.h"
#include "CVDMsgBoxQueue.h"
#include "CVDTranslator.h"
#include "PlatformPaths.h"
#include "WriteFailure.h"
#include "native/CRecoveryManager.h"

#include <QDir>
#include <QTimer>

AutosaveNotice::AutosaveNotice(CVDMainWindow *window)
    : QObject(window)
    , m_window(window)
{
    connect(CRecoveryManager::instance(), &CRecoveryManager::autosaveFailed, this, &AutosaveNotice::show);
    // Once the window stands: a read-only data folder would otherwise lose the first
    // change without a word.
    QTimer::singleShot(0, this, &AutosaveNotice::tellUnwritableFolder);
}

QString AutosaveNotice::unwritableFolder(const QStringList &folders)
{
    // The order of the list decides which folder is named, since the search ends at the first that
    // fails.
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        // The folder is made before it is tested, because a missing folder that can be created is
        // no failure; mkpath also succeeds when the folder is already there.
        if (!QDir().mkpath(folder) || !WriteFailure::folderTakesFiles(folder))
            return QDir::cleanPath(folder);
    }
    return QString();
}

void AutosaveNotice::tellUnwritableFolder()
{
    // A folder found earlier is kept and not probed again.
    if (m_unwritable.isEmpty()) {
        m_unwritable = unwritableFolder({PlatformPaths::dataFolder(), CVDAppSetting::GetInstance()->getDocDataPath()});
        m_refused = CVDAppSetting::GetInstance()->refusedDataFolder();
        if (m_unwritable.isEmpty() && m_refused.isEmpty())
            return;
        if (!m_unwritable.isEmpty())
            qWarning().noquote() << "recovery: the folder" << m_unwritable << "cannot be written";
    }
    const QString folder = m_unwritable;
    // With no unwritable folder, only a refused one can have led here. Each arg call fills its own
    // piece of the text, so a percent sign in the first path is not taken for a marker of the
    // advice.
    if (folder.isEmpty()) {
        CVDMsgBoxQueue::instance()->ask(
            {translated(QStringLiteral("IDS_MSGBOX_WARN_TITLE")),
             translated(QStringLiteral("IDS_DATA_FOLDER_FOREIGN"),
                        QStringLiteral("The data folder belongs to another user, so nothing of yours is put there:"))
                 + QStringLiteral(" %1\n").arg(QDir::cleanPath(m_refused))
                 + translated(
                       QStringLiteral("IDS_DATA_FOLDER_FOREIGN_ADVICE"),
                       QStringLiteral("Settings and unsaved work are kept in a temporary folder of yours instead, "
                                      "which the system may clear: %1. Have the data folder removed or given to you."))
                       .arg(QDir::cleanPath(PlatformPaths::dataFolder())),
             CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
        return;
    }
    CVDMsgBoxQueue::instance()->ask(
        {translated(QStringLiteral("IDS_MSGBOX_WARN_TITLE")),
         translated(QStringLiteral("IDS_DATA_FOLDER_UNWRITABLE"),
                    QStringLiteral("The data folder cannot be written, so unsaved work cannot be kept for recovery "
                                   "and settings are not saved:"))
             + QStringLiteral(" %1\n").arg(folder)
             + translated(QStringLiteral("IDS_DATA_FOLDER_UNWRITABLE_ADVICE"),
                          QStringLiteral("Make room on its disk or make it writable, and save your work as you go.")),
         CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
}

QString AutosaveNotice::text(const QString &recoveryPath, const QString &documentName)
{
    // A full disk needs room made, not the file checked.
    const QString advice = WriteFailure::lastFor(recoveryPath) == WriteFailure::DiskFull
        ? translated(QStringLiteral("IDS_DISK_FULL"), QStringLiteral("The disk is full: make room on it or save somewhere else."))
        : translated(QStringLiteral("IDS_FILE_OPERATE_ERROR"));
    // Both values go into one arg call, which fills the markers in a single pass: a document named
    // "%2" stays as it is instead of being replaced by the advice.
    return translated(QStringLiteral("IDS_AUTOSAVE_FAILED"), QStringLiteral("The recovery copy of this document was not written:"))
        + QStringLiteral(" %1\n%2").arg(documentName, advice);
}

void AutosaveNotice::show(const QString &recoveryPath, const QString &documentName)
{
    CVDMsgBoxQueue::instance()->ask({translated(QStringLiteral("IDS_MSGBOX_WARN_TITLE")),
                                     text(recoveryPath, documentName), CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
}
