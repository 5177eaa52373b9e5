#include "CRenderGeneration.h"

#include "CBaseObject.h"
#include "IDocument.h"
#include "IVdPage.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>

#include <atomic>

namespace {

std::atomic<quint64> generation{1};

// The last change of each document, by address while the document lives: a closed
// document's entry is dropped, never taken for a new document at the same address.
struct LastChange {
    QPointer<QObject> document;
    quint64 at = 0;
};
QMutex changesLock;
QHash<const QObject *, LastChange> documentChanges;
quint64 changeOfAll = 0;

const QObject *holderOf(const IDocument *document)
{
    return dynamic_cast<const QObject *>(document);
}

} // namespace

quint64 CRenderGeneration::current() { return generation.load(); }

void CRenderGeneration::bump()
{
    const quint64 now = ++generation;
    QMutexLocker lock(&changesLock);
    changeOfAll = qMax(changeOfAll, now);
}

void CRenderGeneration::bump(const IDocument *document)
{
    const quint64 now = ++generation;
    if (!document)
        return;
    const QObject *holder = holderOf(document);
    QMutexLocker lock(&changesLock);
    if (!holder) {
        changeOfAll = qMax(changeOfAll, now);
        return;
    }
    auto it = documentChanges.find(holder);
    if (it == documentChanges.end() || it->document != holder) {
        for (auto dead = documentChanges.begin(); dead != documentChanges.end();)
            dead = dead->document ? std::next(dead) : documentChanges.erase(dead);
        it = documentChanges.insert(holder, {QPointer<QObject>(const_cast<QObject *>(holder)), now});
    }
    it->at = qMax(it->at, now);
}

void CRenderGeneration::bump(const CBaseObject *object)
{
    const IVdPage *page = object ? (object->GetPage() ? object->GetPage() : object->treePage()) : nullptr;
    bump(page ? page->getDocument() : nullptr);
}

quint64 CRenderGeneration::changedAt(const IDocument *document)
{
    const QObject *holder = holderOf(document);
    if (!holder)
        return current();
    QMutexLocker lock(&changesLock);
    const auto it = documentChanges.constFind(holder);
    const quint64 own = it != documentChanges.cend() && it->document == holder ? it->at : 0;
    return qMax(own, changeOfAll);
}
