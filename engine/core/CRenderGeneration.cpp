#include "CRenderGeneration.h"

#include "CBaseObject.h"
#include "IDocument.h"
#include "IVdPage.h"
#include "PageChange.h"

#include <QHash>
#include <QMutex>

#include <atomic>

namespace {

std::atomic<quint64> generation{1};

// The last change of each document, named as change messages name it: by guid, which no
// other document takes while it is open and which holds no pointer into it.
QMutex changesLock;
QHash<QString, quint64> documentChanges;
// Open documents under each guid: a copied file opens under its original's.
QHash<QString, int> documentHolders;
quint64 changeOfAll = 0;

void releaseLocked(const QString &document)
{
    auto holders = documentHolders.find(document);
    if (holders == documentHolders.end())
        return;
    if (--holders.value() > 0)
        return;
    documentHolders.erase(holders);
    documentChanges.remove(document);
}

QString guidOf(const IDocument *document) { return document ? document->getDocGuid() : QString(); }

} // namespace

quint64 CRenderGeneration::current() { return generation.load(); }

quint64 CRenderGeneration::bump(const PageChange &change)
{
    const quint64 now = ++generation;
    QMutexLocker lock(&changesLock);
    if (change.document.isEmpty()) {
        changeOfAll = qMax(changeOfAll, now);
    } else {
        quint64 &at = documentChanges[change.document];
        at = qMax(at, now);
    }
    return now;
}

void CRenderGeneration::bump() { bump(PageChange()); }

void CRenderGeneration::bump(const IDocument *document)
{
    // A change on no page yet counts for no document.
    if (!document) {
        ++generation;
        return;
    }
    const QString guid = guidOf(document);
    PageChange change;
    change.document = guid;
    bump(change);
}

void CRenderGeneration::bump(const CBaseObject *object)
{
    const IVdPage *page = object ? (object->GetPage() ? object->GetPage() : object->treePage()) : nullptr;
    bump(page ? page->getDocument() : nullptr);
}

quint64 CRenderGeneration::changedAt(const IDocument *document)
{
    return document ? changedAt(guidOf(document)) : current();
}

quint64 CRenderGeneration::changedAt(const QString &document)
{
    if (document.isEmpty())
        return current();
    QMutexLocker lock(&changesLock);
    return qMax(documentChanges.value(document), changeOfAll);
}

void CRenderGeneration::documentTook(const QString &document)
{
    if (document.isEmpty())
        return;
    QMutexLocker lock(&changesLock);
    ++documentHolders[document];
}

void CRenderGeneration::documentRenamed(const QString &from, const QString &to)
{
    if (from == to)
        return;
    QMutexLocker lock(&changesLock);
    // The changes made under the old guid still count for the document under its new one.
    const quint64 before = documentChanges.value(from);
    if (!to.isEmpty()) {
        ++documentHolders[to];
        if (before) {
            quint64 &at = documentChanges[to];
            at = qMax(at, before);
        }
    }
    releaseLocked(from);
}

void CRenderGeneration::documentClosed(const QString &document)
{
    QMutexLocker lock(&changesLock);
    releaseLocked(document);
}
