#include "CRenderGeneration.h"

#include "IDocument.h"
#include "PageChange.h"

#include <QHash>
#include <QMutex>

#include <atomic>

namespace {

std::atomic<quint64> generation{1};

// Each document named as change messages name it, by guid (which no other document takes
// while it is open and which holds no pointer into it): its last change, and how many open
// documents hold it (a copied file opens under its original's).
struct Marks
{
    quint64 changedAt = 0;
    int holders = 0;
};
QMutex marksLock;
QHash<QString, Marks> marks;

void releaseLocked(const QString &document)
{
    auto held = marks.find(document);
    if (held == marks.end() || held->holders == 0 || --held->holders > 0)
        return;
    marks.erase(held);
}

} // namespace

quint64 CRenderGeneration::current() { return generation.load(); }

quint64 CRenderGeneration::bump(const PageChange &change)
{
    const quint64 now = ++generation;
    if (change.document.isEmpty())
        return now;
    QMutexLocker lock(&marksLock);
    quint64 &at = marks[change.document].changedAt;
    at = qMax(at, now);
    return now;
}

quint64 CRenderGeneration::changedAt(const IDocument *document)
{
    return document ? changedAt(document->getDocGuid()) : current();
}

quint64 CRenderGeneration::changedAt(const QString &document)
{
    if (document.isEmpty())
        return current();
    QMutexLocker lock(&marksLock);
    return marks.value(document).changedAt;
}

void CRenderGeneration::documentTook(const QString &document)
{
    if (document.isEmpty())
        return;
    QMutexLocker lock(&marksLock);
    ++marks[document].holders;
}

void CRenderGeneration::documentRenamed(const QString &from, const QString &to)
{
    if (from == to)
        return;
    QMutexLocker lock(&marksLock);
    // The changes made under the old guid still count for the document under its new one.
    const quint64 before = marks.value(from).changedAt;
    if (!to.isEmpty()) {
        Marks &now = marks[to];
        ++now.holders;
        now.changedAt = qMax(now.changedAt, before);
    }
    releaseLocked(from);
}

void CRenderGeneration::documentClosed(const QString &document)
{
    QMutexLocker lock(&marksLock);
    releaseLocked(document);
}
