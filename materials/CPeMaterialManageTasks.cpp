// Pending task keys: which positions of which pages have been asked for.
#include "CPeMaterialManage.h"

#include "CPeMaterialTaskGenerator.h"
#include "CPeMaterialTaskItem.h"

#include <QMutexLocker>

// Adds at most one key per call and returns false when it did; true means the whole page was
// already pending, or reqCount was below 1. For class 3, key cup, start 0 and count 2, the first
// call adds 3-cup-0, the second adds 3-cup-1 and the third returns true.
bool CPeMaterialManage::registerSearchTasks(int classId, const QString &key, int startSeq, int reqCount)
{
    const QStringList keys = CPeMaterialTaskGenerator(classId, key, startSeq, reqCount).taskKeys();
    QMutexLocker lock(&taskMutex);
    for (const QString &taskKey : keys) {
        if (pendingTasks.contains(taskKey))
            continue;
        // One key per call: the first position of the page not yet pending.
        auto *task = new CPeMaterialTaskItem;
        task->classId = classId;
        task->searchKey = key;
        task->isSearch = true;
        pendingTasks.insert(taskKey, task);
        return false;
    }
    return true;
}

// Returns true only when each key of the page is pending and answered. New keys are added, and
// keys still waiting get a fresh request time, which puts off their removal by removeExpiredTasks.
// Answered keys keep their old time, so they do age out.
bool CPeMaterialManage::registerCatagoryTasks(int classId, int catagoryId, int startSeq, int reqCount)
{
    const qint64 time = now();
    const QStringList keys = CPeMaterialTaskGenerator(classId, catagoryId, startSeq, reqCount).taskKeys();
    bool allAnswered = true;
    QMutexLocker lock(&taskMutex);
    for (const QString &taskKey : keys) {
        CPeMaterialTaskItem *task = pendingTasks.value(taskKey);
        if (task) {
            if (!task->answered) {
                task->requestTime = time;
                allAnswered = false;
            }
            continue;
        }
        task = new CPeMaterialTaskItem;
        task->classId = classId;
        task->catagoryId = catagoryId;
        // The position is the third part of the key: 3-7-12 gives 12. This relies on class and
        // category ids that carry no minus sign.
        task->index = taskKey.section(QLatin1Char('-'), 2, 2).toInt();
        task->requestTime = time;
        pendingTasks.insert(taskKey, task);
        allAnswered = false;
    }
    return allAnswered;
}

void CPeMaterialManage::removeTasksContaining(const QString &text)
{
    QMutexLocker lock(&taskMutex);
    for (auto it = pendingTasks.begin(); it != pendingTasks.end();) {
        if (it.key().contains(text)) {
            // The map holds plain pointers, so the item is deleted before its entry goes. erase
            // returns the next entry, which is why only the other branch advances.
            delete it.value();
            it = pendingTasks.erase(it);
        } else {
            ++it;
        }
    }
}

void CPeMaterialManage::clearSearchTasks()
{
    // The text is built from searchKey, so the tasks have to go before the key is cleared.
    if (!searchKey.isEmpty())
        removeTasksContaining(QStringLiteral("%1-%2-").arg(currentClassId).arg(searchKey));
    searchKey.clear();
    searchMode = false;
}

void CPeMaterialManage::removeClassTasks(int classId)
{
    // The closing dash keeps class 1 from matching the keys of class 12.
    const QString prefix = QStringLiteral("%1-").arg(classId);
    QMutexLocker lock(&taskMutex);
    for (auto it = pendingTasks.begin(); it != pendingTasks.end();) {
        if (it.key().startsWith(prefix)) {
            delete it.value();
            it = pendingTasks.erase(it);
        } else {
            ++it;
        }
    }
}

void CPeMaterialManage::removeExpiredTasks()
{
    const qint64 time = now();
    QMutexLocker lock(&taskMutex);
    for (auto it = pendingTasks.begin(); it != pendingTasks.end();) {
        // A task exactly RenewAfterMs old stays; only older ones go.
        if (time - it.value()->requestTime > RenewAfterMs) {
            delete it.value();
            it = pendingTasks.erase(it);
        } else {
            ++it;
        }
    }
}

// Rebuilds the keys from the page's own fields, so these must equal the values used when
// registering. A missing pagesize reads as 0, which yields no keys and releases nothing.
void CPeMaterialManage::releasePageTasks(const QJsonObject &page)
{
    const int startSeq = page.value(QLatin1String("currentpage")).toInt();
    const int reqCount = page.value(QLatin1String("pagesize")).toInt();
    const int classId = page.value(QLatin1String("cid")).toInt();
    const QString key = page.value(QLatin1String("searchkey")).toString();
    const QStringList keys =
        key.isEmpty()
            ? CPeMaterialTaskGenerator(classId, page.value(QLatin1String("catagoryid")).toInt(), startSeq, reqCount)
                  .taskKeys()
            : CPeMaterialTaskGenerator(classId, key, startSeq, reqCount).taskKeys();
    QMutexLocker lock(&taskMutex);
    for (const QString &taskKey : keys)
        delete pendingTasks.take(taskKey);
}

QStringList CPeMaterialManage::pendingTaskKeys() const
{
    QMutexLocker lock(&taskMutex);
    return pendingTasks.keys();
}

// An unknown key and an unanswered one both give false.
bool CPeMaterialManage::isTaskAnswered(const QString &key) const
{
    QMutexLocker lock(&taskMutex);
    const CPeMaterialTaskItem *task = pendingTasks.value(key);
    return task && task->answered;
}

// -1 stands for an unknown key, since 0 is a real value for search tasks.
qint64 CPeMaterialManage::taskRequestTime(const QString &key) const
{
    QMutexLocker lock(&taskMutex);
    const CPeMaterialTaskItem *task = pendingTasks.value(key);
    return task ? task->requestTime : -1;
}

// The task stays in the map once answered, because registerCatagoryTasks counts it there. An
// unknown key is ignored.
void CPeMaterialManage::markTaskAnswered(const QString &key)
{
    QMutexLocker lock(&taskMutex);
    if (CPeMaterialTaskItem *task = pendingTasks.value(key))
        task->answered = true;
}
