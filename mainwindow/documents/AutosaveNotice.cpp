#include "AutosaveNotice.h"

#include "CVDMainWindow.h"
#include "CVDTranslator.h"
#include "WriteFailure.h"
#include "native/CRecoveryManager.h"

AutosaveNotice::AutosaveNotice(CVDMainWindow *window)
    : QObject(window)
    , m_window(window)
{
    connect(CRecoveryManager::instance(), &CRecoveryManager::autosaveFailed, this, &AutosaveNotice::show);
}

QString AutosaveNotice::text(const QString &recoveryPath, const QString &documentName)
{
    // A full disk needs room made, not the file checked.
    const QString advice = WriteFailure::lastFor(recoveryPath) == WriteFailure::DiskFull
        ? translated(QStringLiteral("IDS_DISK_FULL"), QStringLiteral("The disk is full: make room on it or save somewhere else."))
        : translated(QStringLiteral("IDS_FILE_OPERATE_ERROR"));
    return translated(QStringLiteral("IDS_AUTOSAVE_FAILED"), QStringLiteral("The recovery copy of this document was not written:"))
        + QStringLiteral(" %1\n%2").arg(documentName, advice);
}

void AutosaveNotice::show(const QString &recoveryPath, const QString &documentName)
{
    m_window->showMessageDialog(translated(QStringLiteral("IDS_MSGBOX_WARN_TITLE")), text(recoveryPath, documentName),
                                QStringLiteral("warning"), true);
}
