#include "CDocument.h"

#include "ObjectImageIo.h"

#include "native/CDocFileSaver.h"
#include "native/CNativeDocReader.h"
#include "native/CRecoveryManager.h"

#include "CBaseObject.h"
#include "CEngineCallLog.h"
#include "CNotifyDispatcher.h"
#include "CObjectLoader.h"
#include "CRenderGeneration.h"
#include "CUndoRedo.h"
#include "CVdPage.h"
#include "Framework.h"
#include "GuideManager.h"
#include "IFramework.h"
#include "commands/CPageCmd.h"
#include "commands/CPageOrderCmd.h"

#include <QDataStream>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUuid>

#include <algorithm>

namespace {

const char kDocumentIface[] = "IDocument";
constexpr int kMaxCopyObjects = 1 << 20;


} // namespace

CDocument::CDocument(const QSize &size, int dpi, QObject *parent)
    : QObject(parent),
      m_undo(std::make_unique<CUndoRedo>(this)),
      m_guides(std::make_unique<GuideManager>(this, m_undo.get())),
      m_sessionId(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_size(size)
{
    m_identity.resize(16);
    for (int i = 0; i < 16; ++i)
        m_identity[i] = char(QRandomGenerator::global()->bounded(256));
    CRenderGeneration::documentTook(getDocGuid());
    m_values.insert(QStringLiteral("docDpi"), dpi);
    if (IFramework *framework = GetFramework())
        m_undo->applyUndoLimit(framework->getUndoLimit());
}

CDocument::~CDocument()
{
    // Commands may hold objects and pages: they go before the pages they name.
    if (m_undo)
        m_undo->clear();
    m_undo.reset();
    m_pending.clear();
    m_pages.clear();
    // Last: objects that go with the pages count their going against the document.
    CRenderGeneration::documentClosed(getDocGuid());
}

// Pages

bool CDocument::setCurrentPageIndex(int index)
{
    CEngineCallLog::record(kDocumentIface, "setCurrentPageIndex", index);
    if (index < 0 || index >= getPageCount())
        return false;
    m_current = index;
    CNotifyDispatcher::pageSwitched();
    CNotifyDispatcher::documentChanged(this, DocumentChange::PageShown);
    return true;
}

IVdPage *CDocument::getPage(int index) const
{
    return index >= 0 && index < getPageCount() ? m_pages[size_t(index)].get() : nullptr;
}

QList<IVdPage *> CDocument::getPages() const
{
    QList<IVdPage *> pages;
    for (const auto &page : m_pages)
        pages.append(page.get());
    return pages;
}

IVdPage *CDocument::createPage(int)
{
    CEngineCallLog::record(kDocumentIface, "createPage");
    m_pending.push_back(std::make_unique<CVdPage>(this, QSizeF(m_size), getDpi()));
    return m_pending.back().get();
}

CVdPage *CDocument::takePending(IVdPage *page)
{
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->get() == page) {
            CVdPage *raw = it->release();
            m_pending.erase(it);
            return raw;
        }
    }
    return nullptr;
}

void CDocument::discardPage(IVdPage *page)
{
    std::unique_ptr<CVdPage> dropped(takePending(page));
}

bool CDocument::insertPage(int index, IVdPage *page)
{
    CEngineCallLog::record(kDocumentIface, "insertPage", index);
    std::unique_ptr<CVdPage> owned(takePending(page));
    if (!owned)
        return false;
    if (index < 0 || index > getPageCount())
        index = getPageCount();
    if (m_pages.empty()) {
        // The first page is the document itself, not an edit.
        attachPage(index, std::move(owned));
        return true;
    }
    m_undo->push(new CPageCmd(this, std::move(owned), index));
    return true;
}

void CDocument::attachPage(int index, std::unique_ptr<CVdPage> page)
{
    if (!page)
        return;
    index = qBound(0, index, getPageCount());
    page->bindDocument(this);
    m_pages.insert(m_pages.begin() + index, std::move(page));
    m_current = index;
    CNotifyDispatcher::pageListChanged();
    CNotifyDispatcher::pageSwitched();
}

std::unique_ptr<CVdPage> CDocument::detachPage(int index, int shownAfter)
{
    if (index < 0 || index >= getPageCount())
        return nullptr;
    std::unique_ptr<CVdPage> page = std::move(m_pages[size_t(index)]);
    m_pages.erase(m_pages.begin() + index);
    // The page on show stays on show when an earlier one goes.
    if (index < m_current)
        --m_current;
    else if (index == m_current && shownAfter >= 0)
        m_current = shownAfter;
    if (m_current >= getPageCount())
        m_current = qMax(0, getPageCount() - 1);
    CNotifyDispatcher::pageListChanged();
    CNotifyDispatcher::pageSwitched();
    return page;
}

bool CDocument::removePage(int index, bool withUndo)
{
    CEngineCallLog::record(kDocumentIface, "removePage", index, withUndo);
    if (index < 0 || index >= getPageCount() || getPageCount() <= 1)
        return false;
    if (withUndo)
        m_undo->push(new CPageCmd(this, index));
    else
        detachPage(index).reset();
    return true;
}

bool CDocument::movePages(const QList<int> &pages, int slot)
{
    CEngineCallLog::record(kDocumentIface, "movePages", pages, slot);
    const int count = getPageCount();
    if (pages.isEmpty() || slot < 0 || slot > count)
        return false;
    QList<int> moved = pages;
    std::sort(moved.begin(), moved.end());
    if (std::adjacent_find(moved.begin(), moved.end()) != moved.end() || moved.first() < 0 || moved.last() >= count)
        return false;
    // The slot counts the pages as they stand; those taken out before it no longer do.
    int at = slot;
    for (int index : qAsConst(moved))
        if (index < slot)
            --at;
    QVector<int> order;
    for (int i = 0; i < count; ++i)
        if (!moved.contains(i))
            order.append(i);
    for (int i = 0; i < moved.size(); ++i)
        order.insert(at + i, moved.at(i));
    bool same = true;
    for (int i = 0; i < count && same; ++i)
        same = order.at(i) == i;
    if (!same)
        m_undo->push(new CPageOrderCmd(this, order));
    return true;
}

bool CDocument::reorderPages(const QVector<int> &order)
{
    const int count = getPageCount();
    if (order.size() != count)
        return false;
    QVector<bool> seen(count, false);
    for (int index : order) {
        if (index < 0 || index >= count || seen.at(index))
            return false;
        seen[index] = true;
    }
    std::vector<std::unique_ptr<CVdPage>> pages(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        pages[size_t(i)] = std::move(m_pages[size_t(order.at(i))]);
    m_pages = std::move(pages);
    // The page on show stays on show, wherever it now stands.
    m_current = int(order.indexOf(m_current));
    CNotifyDispatcher::pageListChanged();
    CNotifyDispatcher::pageSwitched();
    return true;
}

IVdPage *CDocument::copyPage(IVdPage *source)
{
    CEngineCallLog::record(kDocumentIface, "copyPage");
    auto *from = dynamic_cast<CVdPage *>(source);
    if (!from)
        return nullptr;
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        const QList<CVDRootObject *> objs = from->getObjects();
        out << qint32(objs.size());
        for (CVDRootObject *obj : objs)
            CObjectLoader::writeEnvelope(out, obj);
    }
    auto *copy = static_cast<CVdPage *>(createPage(0));
    copy->setPageSize(from->getPageSize());
    copy->setBackground(from->getBackground(), false);
    QDataStream in(bytes);
    qint32 count = 0;
    in >> count;
    for (qint32 i = 0; i < qBound(0, count, kMaxCopyObjects); ++i) {
        bool framed = false;
        CVDRootObject *obj = CObjectLoader::readEnvelope(in, copy, &framed);
        if (!framed)
            break;
        if (!obj)
            continue;
        if (CBaseObject *base = CBaseObject::fromRoot(obj))
            base->renewIdentity();
        copy->insertObject(nullptr, nullptr, obj, false, false, false);
    }
    return copy;
}

// Values

QVariant CDocument::getValue(const QString &key) const
{
    if (key == QLatin1String("docWidth"))
        return m_size.width();
    if (key == QLatin1String("docHeight"))
        return m_size.height();
    return m_values.value(key);
}

void CDocument::setValue(const QString &key, const QVariant &value)
{
    CEngineCallLog::record(kDocumentIface, "setValue", key);
    if (key == QLatin1String("docDpi")) {
        setDpi(value.toInt());
        return;
    }
    if (key == QLatin1String("docWidth")) {
        setDocumentSize(value.toInt(), m_size.height());
        return;
    }
    if (key == QLatin1String("docHeight")) {
        setDocumentSize(m_size.width(), value.toInt());
        return;
    }
    m_values.insert(key, value);
}

void CDocument::setModified(bool modified)
{
    if (!modified && m_undo)
        m_undo->setClean();
    if (modified)
        CRecoveryManager::instance()->noteChange();
    if (modified == m_modified)
        return;
    m_modified = modified;
    CNotifyDispatcher::fileModifiedChanged(modified);
}

void CDocument::setIdentity(const QByteArray &identity)
{
    if (identity.isEmpty())
        return;
    const QString was = getDocGuid();
    m_identity = identity;
    CRenderGeneration::documentRenamed(was, getDocGuid());
}

bool CDocument::loadFile(const QString &path, bool isRegular, int *status, QImage *preview)
{
    CEngineCallLog::record(kDocumentIface, "loadFile", path);
    CNativeDocReader reader;
    const bool ok = reader.read(this, path, status, preview);
    m_loadErrorString = reader.errorString();
    // A regular file is the document's place from now on; a recovery copy is not, and its
    // work is saved nowhere else: closing it must ask. The work still belongs to the file it
    // was recovered from, which saving writes and whose name it shows; the copy stays until
    // then (setFilePath would let it go).
    if (ok && isRegular) {
        setFilePath(path);
    } else if (ok) {
        m_recoveredFrom = path;
        m_filePath = reader.originalPath();
        setModified(true);
    }
    return ok;
}

void CDocument::setFilePath(const QString &path)
{
    m_filePath = path;
    // Saved in a place of its own: the copy it was recovered from is no longer needed.
    if (!path.isEmpty())
        CRecoveryManager::forgetRecoveredSession(this);
}

int CDocument::saveToFile(const QString &path, int, int jpegQuality, bool baseline, bool progressive)
{
    CEngineCallLog::record(kDocumentIface, "saveToFile", path);
    const int result = CDocFileSaver::save(this, path, m_current, jpegQuality, baseline, progressive);
    // A file that leaves pages out is a picture of one page, not the document saved.
    if ((result == 1 || result == 2) && CDocFileSaver::keepsEveryPage(this, path))
        setModified(false);
    return result;
}

int CDocument::exportToFile(const QString &path, int page, int quality, int, bool, bool)
{
    CEngineCallLog::record(kDocumentIface, "exportToFile", path);
    return CDocFileSaver::save(this, path, page, quality, true, false);
}

void CDocument::setDocumentSize(int width, int height)
{
    CEngineCallLog::record(kDocumentIface, "setDocumentSize", width, height);
    if (width <= 0 || height <= 0)
        return;
    m_size = QSize(width, height);
    for (auto &page : m_pages)
        page->setPageSize(QSizeF(m_size));
    CNotifyDispatcher::documentResized();
    CNotifyDispatcher::documentChanged(this, DocumentChange::PageShown);
}

void CDocument::setDocumentSize(QSizeF size) { setDocumentSize(qRound(size.width()), qRound(size.height())); }

int CDocument::getDpi() const
{
    const int dpi = m_values.value(QStringLiteral("docDpi")).toInt();
    return dpi > 0 ? dpi : 300;
}

void CDocument::setDpi(int dpi)
{
    if (dpi > 0)
        m_values.insert(QStringLiteral("docDpi"), dpi);
}

void CDocument::registerView(QGraphicsView *view)
{
    if (view && !m_views.contains(view))
        m_views.append(view);
}

void CDocument::unregisterView(QGraphicsView *view) { m_views.removeAll(view); }

void CDocument::finishPainting(bool commit)
{
    CEngineCallLog::record(kDocumentIface, "finishPainting", commit);
    setPainterObject(nullptr);
}

CVDRootObject *CDocument::getPainterObject() const
{
    // The object may have been destroyed since it was set (a cleared history, a closed page).
    return m_painterGuarded && !m_painterGuard ? nullptr : m_painterObject;
}

void CDocument::setPainterObject(CVDRootObject *obj)
{
    m_painterObject = obj;
    m_painterGuard = dynamic_cast<QObject *>(obj);
    m_painterGuarded = !m_painterGuard.isNull();
}

void CDocument::beginUndoGroup(const QString &nameId) { m_undo->beginUndoGroup(nameId); }
void CDocument::endUndoGroup() { m_undo->endUndoGroup(); }
void CDocument::clearUndo()
{
    m_undo->clear();
    if (IFramework *framework = GetFramework())
        m_undo->applyUndoLimit(framework->getUndoLimit());
}

void CDocument::prepareShow()
{
    CEngineCallLog::record(kDocumentIface, "prepareShow");
    for (auto &page : m_pages)
        page->preparePage();
}

void CDocument::startShow()
{
    CEngineCallLog::record(kDocumentIface, "startShow");
    m_showing = true;
}

void CDocument::leavePage(int index) { CEngineCallLog::record(kDocumentIface, "leavePage", index); }

void CDocument::endShow()
{
    CEngineCallLog::record(kDocumentIface, "endShow");
    m_showing = false;
    for (const auto &page : m_pages)
        CBaseObject::forEachInTree(page->getObjects(), [](CBaseObject *obj) { obj->showStop(); });
}

// Pictures inside objects' own data

bool CDocument::saveImage(QDataStream &stream, const QImage &image, const QString &extra)
{
    return ObjectImageIo::saveImage(stream, image, extra);
}

bool CDocument::loadImage(QDataStream &stream, QImage &image, QString *extra)
{
    return ObjectImageIo::loadImage(stream, image, extra);
}

bool CDocument::saveImageJson(QJsonObject &json, const QString &key, const QImage &image, const QString &extra)
{
    return ObjectImageIo::saveImageJson(json, key, image, extra);
}

bool CDocument::loadImageJson(const QJsonObject &json, const QString &key, QImage &image)
{
    return ObjectImageIo::loadImageJson(json, key, image);
}

bool CDocument::saveImageListJson(QJsonObject &json, const QString &key, const QList<QImage> &images)
{
    return ObjectImageIo::saveImageListJson(json, key, images);
}

bool CDocument::loadImageListJson(const QJsonObject &json, const QString &key, QList<QImage> &images)
{
    return ObjectImageIo::loadImageListJson(json, key, images);
}
