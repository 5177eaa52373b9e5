// The user record, the document info property and handle restore.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CUserRecordManage.h"
#include "CVDRootObject.h"
#include "IDocument.h"
#include "IFramework.h"

#include <QDir>
#include <QMutexLocker>

// Keeps the user record, a map of maps, and a count of unsaved merges behind one mutex. Starting
// up zeroes the count, loads the record through a fresh manager and takes the start folder from
// it. A save calls userRecordForSave for the map and its count, then commitUserRecordSaved with
// that count. Document info is merged into a separate map without that lock.
void CVDMainWindow::initLeftPanelParam()
{
    {
        QMutexLocker lock(&d->m_userRecordMutex);
        d->m_userRecordDirtyCount = 0;
    }
    delete d->m_userRecordManage;
    d->m_userRecordManage = new CUserRecordManage(this);
    d->m_userRecordManage->loadUserRecord();

    QString folder = getUserOperRecord()
                         .value(QStringLiteral("localpic"))
                         .toMap()
                         .value(QStringLiteral("curdir"))
                         .toString();
    if (folder.isEmpty()) {
        const QString home = QDir::homePath();
        folder = home;
        // The first folder that exists wins; with neither present the home folder stays.
        for (const QString &candidate : {home + QStringLiteral("/Pictures"), home + QStringLiteral("/图片")}) {
            if (QDir(candidate).exists()) {
                folder = candidate;
                break;
            }
        }
    }
    setCurDirectory(folder);
}

QVariantMap CVDMainWindow::getUserOperRecord()
{
    QMutexLocker lock(&d->m_userRecordMutex);
    return d->m_userRecordMap;
}

void CVDMainWindow::setUserOperRecord(const QVariantMap &record)
{
    if (record.isEmpty())
        return;
    QMutexLocker lock(&d->m_userRecordMutex);
    // Counts calls, not keys: a record with three groups adds one.
    ++d->m_userRecordDirtyCount;
    for (auto it = record.cbegin(); it != record.cend(); ++it) {
        // Merges one level down, so {localpic: {curdir: X}} replaces curdir and leaves the other
        // localpic entries alone. A value that is not a map converts to an empty one and changes
        // nothing inside an existing group.
        QVariantMap merged = d->m_userRecordMap.value(it.key()).toMap();
        const QVariantMap changes = it.value().toMap();
        for (auto change = changes.cbegin(); change != changes.cend(); ++change)
            merged.insert(change.key(), change.value());
        d->m_userRecordMap.insert(it.key(), merged);
    }
}

int CVDMainWindow::userRecordDirtyCount()
{
    QMutexLocker lock(&d->m_userRecordMutex);
    return d->m_userRecordDirtyCount;
}

QVariantMap CVDMainWindow::userRecordForSave(int *dirtyCount)
{
    QMutexLocker lock(&d->m_userRecordMutex);
    if (dirtyCount)
        *dirtyCount = d->m_userRecordDirtyCount;
    return d->m_userRecordMap;
}

void CVDMainWindow::commitUserRecordSaved(int savedCount)
{
    // With 3 merges saved and a fourth made during the write, 4 - 3 leaves 1 unsaved. The floor at
    // zero covers a count reset by initLeftPanelParam in between.
    QMutexLocker lock(&d->m_userRecordMutex);
    // Merges made while the file was written stay counted.
    d->m_userRecordDirtyCount = qMax(0, d->m_userRecordDirtyCount - savedCount);
}

// No change signal, as for the other merged maps (see setColorInfo).
void CVDMainWindow::setDocInfo(const QVariantMap &info)
{
    for (auto it = info.cbegin(); it != info.cend(); ++it)
        d->m_docDefaultMap.insert(it.key(), it.value());
    // Read from the merged map, so a call without docRatio passes on the value kept from earlier.
    const int resolution = d->m_docDefaultMap[QStringLiteral("docRatio")].toInt();
    if (d->m_framework) {
        if (IDocument *document = d->m_framework->getCurrentDocument())
            document->setValue(QStringLiteral("docDpi"), resolution);
    }
    refreshInfoLabels();
}

void CVDMainWindow::restoreObjectHandles(CVDRootObject *object)
{
    if (!object)
        return;
    for (int handle : {21, 22, 23, 24, 25, 26, 27, 20, 2})
        object->setHandlesDisable(handle, false);
}
