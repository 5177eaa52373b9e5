/*
 * Owns the open documents, tracks the current one and passes work on pages, tools, clipboard and
 * undo to the objects that do it. m_current is null or one of m_documents, and CUndoRedo's current
 * stack has to be switched along with it, because undo, redo and undo groups go through that
 * singleton. Copying turns objects into bytes, and pasting reads those bytes back as new objects.
 * The callbacks are optional, and the calls that use them have a fallback. finishConfig starts the
 * recovery manager and close stops it.
 */
#include "CFramework.h"

#include "CClipboardBridge.h"
#include "CPictureObjects.h"
#include "native/CNativeDocReader.h"
#include "native/CRecoveryManager.h"
#include "QImageEx.h"

#include "CBaseObject.h"
#include "CDocument.h"
#include "CEngineCallLog.h"
#include "CNotifyDispatcher.h"
#include "CObjectLoader.h"
#include "CPageBgProp.h"
#include "CPageInteraction.h"
#include "CSelectionObject.h"
#include "CPenSettings.h"
#include "CShapeRecognizer.h"
#include "CToolSettings.h"
#include "CUndoRedo.h"
#include "CVDLocalizeManager.h"
#include "CVdPage.h"
#include "IFrameworkNotify.h"
#include "IVdCallback.h"
#include "IVdControllerApi.h"
#include "commands/CPageBackgroundCmd.h"

#include <QClipboard>
#include <QDataStream>
#include <QGuiApplication>
#include <QIODevice>

namespace {
const char kFrameworkIface[] = "IFramework";
// Upper limit, 65536, on the object count taken from clipboard bytes, so that a damaged count
// cannot keep the paste loop running for long.
constexpr int kMaxClipboardObjects = 1 << 16;
} // namespace

CFramework::CFramework()
    : m_toolSettings(std::make_unique<CToolSettings>()), m_penSettings(std::make_unique<CPenSettings>())
{
    // Fills travel in variants (tool settings) and, through them, in streams.
    qRegisterMetaType<CPageBgProp>("CPageBgProp");
    qRegisterMetaTypeStreamOperators<CPageBgProp>("CPageBgProp");
}

CFramework::~CFramework()
{
    // Both pointers are cleared before the documents go, so that nothing reached from a document's
    // destruction finds a stack or document already destroyed through them.
    CUndoRedo::setCurrent(nullptr);
    m_current = nullptr;
    // Later documents first; each clears its own stack before its pages.
    while (!m_documents.empty())
        m_documents.pop_back();
}

// Configuration

void CFramework::setVersion(const QString &version) { m_version = version; }

void CFramework::setScreenSize(int width, int height)
{
    m_screenWidth = width;
    m_screenHeight = height;
}

void CFramework::setIntSetting(int value) { m_handleSize = value; }
void CFramework::setCallback(IVdCallback *callback) { m_callback = callback; }
void CFramework::setPathCallback(FrameworkPathCallback callback) { m_pathCallback = callback; }
void CFramework::setSettingCallback(FrameworkSettingCallback callback) { m_settingCallback = callback; }

void CFramework::setScale(float sx, float sy)
{
    m_scaleX = sx;
    m_scaleY = sy;
}

void CFramework::setHeightScale(float scale) { m_heightScale = scale; }
void CFramework::setRealSetting(double value) { m_snapDistance = value; }

void CFramework::setDefaultFont(const QString &family, int size)
{
    m_fontFamily = family;
    m_fontSize = size;
}

void CFramework::finishConfig(bool, int)
{
    // close sets this back to false and stops the recovery manager started here.
    m_running = true;
    CRecoveryManager::instance()->start();
}
void CFramework::setScreenDpi(double x, double y) { m_screenDpi = QSizeF(x, y); }

void CFramework::setUndoLimit(int limit)
{
    m_undoLimit = limit;
    // Reaches the documents already open; createDocument applies the stored limit to later ones.
    for (auto &document : m_documents)
        document->undoStack()->applyUndoLimit(limit);
}

// Without a callback the path is an empty string, and callSetting likewise gives an invalid
// QVariant.
QString CFramework::callPath(int kind) const { return m_pathCallback ? m_pathCallback(kind) : QString(); }
QVariant CFramework::callSetting(const QString &key) const
{
    return m_settingCallback ? m_settingCallback(key) : QVariant();
}

void CFramework::close()
{
    CEngineCallLog::record(kFrameworkIface, "close");
    // The window closes the framework once the person answered for every open document.
    for (auto &document : m_documents) {
        // Painting is finished before the document's working folder is removed. The documents
        // themselves stay in m_documents; closeDocument or the destructor destroys them.
        document->finishPainting(false);
        CRecoveryManager::removeWorkingFolder(document.get());
    }
    m_running = false;
    CRecoveryManager::instance()->stop();
}

// A depth and not a flag, so brackets can nest: after two mutes and one unmute the depth is 1 and
// history is still frozen. An unmute without a mute leaves it at 0.
void CFramework::muteNotify(bool mute) { m_muteDepth = qMax(0, m_muteDepth + (mute ? 1 : -1)); }

// Documents

IDocument *CFramework::getCurrentDocument() const { return m_current; }

void CFramework::setCurrentDocument(IDocument *document)
{
    CEngineCallLog::record(kFrameworkIface, "setCurrentDocument", static_cast<void *>(document));
    CDocument *target = nullptr;
    // The pointer is looked up among the owned documents and not cast, which also yields the
    // CDocument that m_current needs.
    for (auto &owned : m_documents)
        if (owned.get() == document)
            target = owned.get();
    // An unknown document changes nothing, while null is a valid request that leaves no document
    // current.
    if (document && !target)
        return;
    m_current = target;
    // Must follow m_current, or undo would act on the document that was current before. The stack
    // is switched before the notification, so listeners already see the new one.
    CUndoRedo::setCurrent(target ? target->undoStack() : nullptr);
    CNotifyDispatcher::pageSwitched();
}

IDocument *CFramework::createDocument(int kind, const QString &name, bool makeCurrent)
{
    CEngineCallLog::record(kFrameworkIface, "createDocument", kind, name, makeCurrent);
    // Full HD stands in for each side of the screen size that has not been set.
    const QSize size(m_screenWidth > 0 ? m_screenWidth : 1920, m_screenHeight > 0 ? m_screenHeight : 1080);
    auto document = std::make_unique<CDocument>(size, 300);
    document->undoStack()->applyUndoLimit(m_undoLimit);
    document->setValue(QStringLiteral("docName"), name);
    // The first page goes in before the document can become current, so a document is not
    // announced by pageSwitched while it has no pages.
    document->insertPage(0, document->createPage(0));
    // Taken before the move, which empties the local pointer but leaves the document at the same
    // address.
    CDocument *raw = document.get();
    m_documents.push_back(std::move(document));
    if (makeCurrent)
        setCurrentDocument(raw);
    return raw;
}

void CFramework::closeDocument(IDocument *document)
{
    CEngineCallLog::record(kFrameworkIface, "closeDocument", static_cast<void *>(document));
    for (auto it = m_documents.begin(); it != m_documents.end(); ++it) {
        if (it->get() != document)
            continue;
        // The painter engine is told first, while the document pointer is still valid.
        if (m_painterEngine)
            m_painterEngine->onDocumentClosed(document);
        CRecoveryManager::removeWorkingFolder(document);
        const bool wasCurrent = m_current == it->get();
        // Ownership moves out of the list so the document outlives the erase. It is destroyed only
        // after the list, m_current and the undo stack have stopped referring to it.
        std::unique_ptr<CDocument> closing = std::move(*it);
        const auto pos = m_documents.erase(it);
        if (wasCurrent) {
            CDocument *next = nullptr;
            // erase returns the position after the removed document, so the one before it becomes
            // current, or the new first one if there is none before. With A, B, C open, closing B
            // selects A, closing C selects B and closing A selects B.
            if (!m_documents.empty())
                next = (pos == m_documents.begin() ? m_documents.begin() : pos - 1)->get();
            m_current = next;
            // Switched before closing.reset(), because the old stack belongs to the document about
            // to be destroyed.
            CUndoRedo::setCurrent(next ? next->undoStack() : nullptr);
        }
        closing.reset();
        // Sent last, so listeners see the new current document and the closed one is gone. Closing
        // a document in the background sends nothing.
        if (wasCurrent)
            CNotifyDispatcher::pageSwitched();
        // The erase has invalidated the loop's iterator, so the loop must not go on.
        return;
    }
}

QList<IDocument *> CFramework::getDocuments() const
{
    QList<IDocument *> documents;
    for (const auto &document : m_documents)
        documents.append(document.get());
    return documents;
}

bool CFramework::getUnsavedDocuments(QMap<QString, QString> &restoreToRecord)
{
    return CRecoveryManager::unsavedDocuments(restoreToRecord);
}

QStringList CFramework::unsavedDocumentOrder(const QMap<QString, QString> &restoreToRecord) const
{
    return CRecoveryManager::openOrder(restoreToRecord);
}

QStringList CFramework::takeLostRecoveries() { return CRecoveryManager::takeLostChanges(); }

QString CFramework::getGuidFromDocument(const QString &path, QByteArray &identity)
{
    // The caller gets the raw bytes through identity and the same bytes as hex text; no bytes give
    // an empty string.
    identity = CNativeDocReader::readIdentity(path);
    return QString::fromLatin1(identity.toHex());
}

// Tools, values

int CFramework::getCurrentTool(int mode) const { return mode == 1 && m_roam ? 93 : m_tool; }

void CFramework::setCurrentTool(int code, bool endEditing, void *)
{
    CEngineCallLog::record(kFrameworkIface, "setCurrentTool", code, endEditing);
    // A tool change ends the Bezier pen's open path.
    if (code != m_tool && m_current)
        if (CPageInteraction *interaction = CPageInteraction::existing(m_current->getCurrentPage()))
            interaction->endOpenPath();
    // Leaving the selection tool ends an image clip and drops a shape not finished.
    if (code != ToolCode::Selection && m_current)
        if (IVdPage *page = m_current->getCurrentPage())
            if (auto *selection = dynamic_cast<CSelectionObject *>(page->getSelectionObject())) {
                // Dropping the shape happens on each such call, while the page modes are cleared
                // just when a clip mode was really left.
                selection->dropUnfinishedShape();
                if (selection->leaveClipMode())
                    CNotifyDispatcher::clearPageModes();
            }
    // Assigned after the checks above, since the open path test compares code with the tool still
    // in use.
    m_tool = code;
    if (endEditing && m_current)
        if (IVdPage *page = m_current->getCurrentPage())
            page->setEditingObject(nullptr, true);
}

QVariant CFramework::getValue(const QString &key) const
{
    // This key is backed by the tool settings, not by m_values; setValue makes the same split, and
    // the two must stay in step.
    if (key == QLatin1String("select_tool"))
        return m_toolSettings->imageSelectParams();
    return m_values.value(key);
}

void CFramework::setValue(const QString &key, const QVariant &value)
{
    // The map is merged into the tool settings and not stored as a value. A variant that cannot be
    // converted to a map arrives as an empty one.
    if (key == QLatin1String("select_tool"))
        m_toolSettings->mergeImageSelectParams(value.toMap());
    else
        m_values.insert(key, value);
}

void CFramework::setViewZoom(float rate, bool b1, bool notify)
{
    CEngineCallLog::record(kFrameworkIface, "setViewZoom", rate, b1, notify);
    // Zero, negative and NaN rates fail this test and leave the zoom as it was. The other two
    // arguments are just logged.
    if (rate > 0.0f)
        m_viewZoom = rate;
}

QString CFramework::getSkinFile(const QString &prefix, const QString &relPath) const
{
    QString folder = m_skinPath;
    // A slash is added when neither side brings one: "skins" and "a.png" give "skins/a.png". With
    // an empty skin path relPath is left as it is, so a relative path does not turn into one from
    // the root.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !relPath.startsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return prefix + folder + relPath;
}

QString CFramework::getString(const QString &id, const QString &def) const
{
    return CVDLocalizeManager::GetInstance()->tr(id, def);
}

// Counts nested calls like muteNotify and does not drop below 0.
void CFramework::setBusy(bool busy) { m_busy = qMax(0, m_busy + (busy ? 1 : -1)); }

void CFramework::getSizeInts(int &a, int &b) const
{
    a = m_screenWidth;
    b = m_screenHeight;
}

void CFramework::getDefaultTextFont(QString &family, int &pointSize) const
{
    family = m_fontFamily;
    pointSize = m_fontSize;
}

void CFramework::getScreenDpi(double &x, double &y) const
{
    x = m_screenDpi.width();
    y = m_screenDpi.height();
}

void CFramework::prepareForFileDialog()
{
    // Ends any editing on the current page with the same call as setCurrentTool uses.
    if (m_current)
        if (IVdPage *page = m_current->getCurrentPage())
            page->setEditingObject(nullptr, true);
}

// A document load (the only muted bracket) replays its objects without history.
bool CFramework::isHistoryFrozen() const { return m_muteDepth > 0 || CUndoRedo::GetInstance()->isHistoryFrozen(); }

int CFramework::notifyProgress(int, int b, int phase) { return CNotifyDispatcher::progressChanged(b, phase); }

void CFramework::refreshPreview(CVDRootObject *obj)
{
    // A root object that is not a CBaseObject sends no notification.
    if (CBaseObject *base = CBaseObject::fromRoot(obj))
        CNotifyDispatcher::objectStateChanged(base, ObjectState::Style);
}

// Objects

CVDRootObject *CFramework::createObject(int type, int subtype, bool flag, IVdPage *page)
{
    CEngineCallLog::record(kFrameworkIface, "createObject", type, subtype, flag);
    // The application's factory sees every kind it knows (it announces new objects);
    // the engine makes its own kinds, and its core kinds when no factory answers.
    CVDRootObject *obj = nullptr;
    if (CObjectLoader::isEngineOnlyKind(type))
        obj = CObjectLoader::createEngineKind(type, subtype, page);
    else if (m_callback)
        obj = m_callback->createObject(type, subtype, flag, page);
    // Reached when there is no callback or it returned null. Engine-only kinds are excluded
    // because they were already tried above.
    if (!obj && !CObjectLoader::isEngineOnlyKind(type))
        obj = CObjectLoader::createEngineKind(type, subtype, page);
    if (CBaseObject *base = CBaseObject::fromRoot(obj)) {
        // Fills in just what the maker left open: creation info or a page that is already set is
        // kept.
        if (!base->hasCreateInfo())
            base->setCreateInfo(type, subtype);
        if (page && !base->GetPage())
            base->setBelongPage(page);
    }
    return obj;
}

CVDRootObject *CFramework::createObjectFromImage(int type, const QImageEx *image, int subtype, bool flag, IVdPage *page)
{
    // The pointer form accepts null and returns null; otherwise it does the same as the QImage
    // form.
    return image ? CPictureObjects::fromImage(this, type, *image, subtype, flag, page) : nullptr;
}
CVDRootObject *CFramework::createObjectFromImage(int type, const QImage &image, int subtype, bool flag, IVdPage *page)
{
    return CPictureObjects::fromImage(this, type, image, subtype, flag, page);
}
CVDRootObject *CFramework::createObjectFromFile(int type, const QString &path, int subtype, bool flag, IVdPage *page)
{
    return CPictureObjects::fromFile(this, type, path, subtype, flag, page);
}
CVDRootObject *CFramework::createAnimatedImageObject(const QString &path) { return CPictureObjects::animated(this, path); }

QByteArray CFramework::serialise(const QList<CVDRootObject *> &objs) const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The count followed by one envelope per object is the layout pasteBytes expects, so the two
    // must change together.
    out << qint32(objs.size());
    for (CVDRootObject *obj : objs)
        CObjectLoader::writeEnvelope(out, obj);
    return bytes;
}

// Reads all objects first and adds them to the page afterwards, because the shift to centre
// depends on the bounds of the whole set.
QList<CVDRootObject *> CFramework::pasteBytes(const QByteArray &bytes, IVdPage *page, QPointF centre)
{
    QList<CVDRootObject *> created;
    if (!page || bytes.isEmpty())
        return created;
    QDataStream in(bytes);
    qint32 count = 0;
    in >> count;
    // A negative count is treated as 0, so the loop does not run.
    for (qint32 i = 0; i < qBound(0, count, kMaxClipboardObjects); ++i) {
        bool framed = false;
        CVDRootObject *obj = CObjectLoader::readEnvelope(in, page, &framed);
        // Without a complete frame the start of the next object is unknown, so reading stops and
        // the objects read so far are still pasted. A framed envelope that gives no object is
        // merely skipped.
        if (!framed)
            break;
        if (obj) {
            // The bytes carry the source's data, and the source may still be on a page, so the
            // copy is given an identity of its own.
            if (CBaseObject *base = CBaseObject::fromRoot(obj))
                base->renewIdentity();
            created.append(obj);
        }
    }
    if (created.isEmpty())
        return created;
    QRectF bounds;
    // United with the null starting rectangle, the first object gives its own rectangle, so the
    // origin does not stretch the bounds.
    for (CVDRootObject *obj : qAsConst(created))
        bounds = bounds.united(QRectF(obj->getPos(), obj->getSize()));
    // One shift for all keeps their spacing. Objects of 100 by 100 at (0, 0) and (200, 0) have
    // their centre at (150, 50); pasted at (500, 300) they shift by (350, 250), to (350, 250) and
    // (550, 250).
    const QPointF delta = centre - bounds.center();
    // The group makes the whole paste one undo step. It must be closed on the way out, so no
    // return may come between the two calls.
    beginUndoGroup(QStringLiteral("IDS_ITEM_PASTE"));
    for (CVDRootObject *obj : qAsConst(created))
        page->addObject(obj, obj->getPos() + delta, false, true);
    endUndoGroup();
    page->setSelection(created);
    return created;
}

void CFramework::copy(const QList<CVDRootObject *> &objs)
{
    CEngineCallLog::record(kFrameworkIface, "copy", objs.size());
    // Kept as bytes, so later edits to the originals do not change what is pasted.
    m_clipboard = serialise(objs);
    CClipboardBridge::publish(objs);
}

void CFramework::copyAndPaste(const QList<CVDRootObject *> &objs, IVdPage *page, QPoint target)
{
    CEngineCallLog::record(kFrameworkIface, "copyAndPaste", objs.size(), target);
    // Goes around m_clipboard, so the next ordinary paste still gives what was last copied.
    pasteBytes(serialise(objs), page, target);
}

bool CFramework::pasteObjects(IVdPage *page, QPoint centre, QList<CVDRootObject *> &out)
{
    CEngineCallLog::record(kFrameworkIface, "pasteObjects", centre);
    // The image route is taken when nothing was copied here or the bridge reports a foreign image;
    // otherwise the engine's own bytes are pasted.
    out = m_clipboard.isEmpty() || CClipboardBridge::hasForeignImage() ? CClipboardBridge::pasteImage(this, page, centre)
                                                                        : pasteBytes(m_clipboard, page, centre);
    return !out.isEmpty();
}

void CFramework::setClipboardImage(const QImage &image, const QString &)
{
    // Emptying the engine's own bytes makes the next pasteObjects take the image route and not
    // paste older objects.
    m_clipboard.clear();
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setImage(image);
}

bool CFramework::getClipbordImage(QImage &out)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // out is overwritten even on failure, with a null image.
    out = clipboard ? clipboard->image() : QImage();
    return !out.isNull();
}

void CFramework::applyPageBackground(IVdPage *page, CPageBgProp *prop, bool withUndo)
{
    CEngineCallLog::record(kFrameworkIface, "applyPageBackground", withUndo);
    // Pages of another class are ignored, since the background and undo stack are reached through
    // CVdPage.
    auto *target = dynamic_cast<CVdPage *>(page);
    if (!target || !prop)
        return;
    if (!withUndo) {
        target->setBackground(prop, true);
        return;
    }
    // Both states are copied, so the undo step does not depend on the caller's prop or on later
    // changes to the page.
    CPageBgProp before(target);
    before.CopyData(target->getBackground());
    CPageBgProp after(target);
    after.CopyData(prop);
    // This branch does not set the background itself; applying it is left to the pushed command.
    target->undoStack()->push(new CPageBackgroundCmd(target, before, after));
}

void CFramework::notifyObjectsFill(const QList<CVDRootObject *> &objs, CPageBgProp *prop)
{
    if (!prop)
        return;
    // A fill the object already confirmed made its step then; another would repeat it.
    QList<CVDRootObject *> changing;
    for (CVDRootObject *obj : objs)
        if (obj && !(obj->getFillProp() == *prop))
            changing.append(obj);
    // Returning here avoids opening an undo group with nothing in it.
    if (changing.isEmpty())
        return;
    beginUndoGroup(QStringLiteral("IDS_IMAGE_ADJUST_ATTRIBUTE"));
    for (CVDRootObject *obj : qAsConst(changing))
        obj->setFillPropEx(prop, QStringLiteral("confirm"));
    endUndoGroup();
}

void CFramework::mirrorObject(CVDRootObject *obj)
{
    if (obj)
        obj->setMirror(!obj->isMirror(), true);
}

void CFramework::flipObject(CVDRootObject *obj)
{
    if (obj)
        obj->setFlip(!obj->isFlip(), true);
}

IVdPage *CFramework::pageOf(CVDRootObject *obj) const { return obj ? obj->GetPage() : nullptr; }
CVDRootObject *CFramework::objectForItem(QGraphicsItem *item) const { return CBaseObject::rootOfItem(item); }

// Pages of the current document

bool CFramework::deletePage(int index, int)
{
    CEngineCallLog::record(kFrameworkIface, "deletePage", index);
    // With no current document the page calls return false and do nothing.
    return m_current && m_current->removePage(index, true);
}

bool CFramework::gotoPage(int index, int)
{
    CEngineCallLog::record(kFrameworkIface, "gotoPage", index);
    return m_current && m_current->setCurrentPageIndex(index);
}

bool CFramework::canNextPage(int) const
{
    // The index starts at 0, so with three pages index 1 passes (2 < 3) and index 2 does not (3 <
    // 3).
    return m_current && m_current->getCurrentPageIndex() + 1 < m_current->getPageCount();
}

bool CFramework::nextPage(int reserved)
{
    // canNextPage must come first: it also checks m_current, which the second part uses unchecked.
    return canNextPage(reserved) && m_current->setCurrentPageIndex(m_current->getCurrentPageIndex() + 1);
}

bool CFramework::canPreviousPage(int) const { return m_current && m_current->getCurrentPageIndex() > 0; }

bool CFramework::previousPage(int reserved)
{
    return canPreviousPage(reserved) && m_current->setCurrentPageIndex(m_current->getCurrentPageIndex() - 1);
}

bool CFramework::movePages(const QList<int> &pages, int slot, int)
{
    CEngineCallLog::record(kFrameworkIface, "movePages", pages, slot);
    return m_current && m_current->movePages(pages, slot);
}

// Undo

bool CFramework::canUndo() const { return CUndoRedo::GetInstance()->canUndo(); }
bool CFramework::canRedo() const { return CUndoRedo::GetInstance()->canRedo(); }
// Acts on the stack last given to CUndoRedo::setCurrent, which is why each change of m_current
// passes one on.
void CFramework::undo() { CUndoRedo::GetInstance()->undo(); }
void CFramework::redo() { CUndoRedo::GetInstance()->redo(); }
void CFramework::beginUndoGroup(const QString &nameId) { CUndoRedo::GetInstance()->beginUndoGroup(nameId); }
void CFramework::endUndoGroup() { CUndoRedo::GetInstance()->endUndoGroup(); }

// Tool settings and defaults

CToolSettings *CFramework::getToolSettings() { return m_toolSettings.get(); }
CPenSettings *CFramework::getPenSettings() { return m_penSettings.get(); }

bool CFramework::setDefaultSpecialProperty(int objType, int code, QDataStream &value, bool)
{
    CEngineCallLog::record(kFrameworkIface, "setDefaultSpecialProperty", objType, code);
    // Reading uses up the caller's stream, so the bytes are taken once, stored, and given to the
    // callback through a fresh stream. What counts is from the device's present position to its
    // end.
    QByteArray bytes = value.device() ? value.device()->readAll() : QByteArray();
    m_defaults.insert(qMakePair(objType, code), bytes);
    // The default has been stored by now; false says just that no callback took it.
    if (!m_callback)
        return false;
    QDataStream forward(bytes);
    return m_callback->setDefaultSpecialProperty(objType, code, forward);
}

bool CFramework::getDefaultSpecialProperty(int objType, int code, QByteArray &value) const
{
    const auto key = qMakePair(objType, code);
    // Tested separately from the value, so a default stored as empty bytes still returns true.
    // When there is none, value is left untouched.
    if (!m_defaults.contains(key))
        return false;
    value = m_defaults.value(key);
    return true;
}

bool CFramework::recognizeObject(IVdPage *, int &kind, QVector<QPointF> &shape, double &score,
                                 const QVector<QPointF> &stroke)
{
    CShapeRecognizer::Result result;
    const bool recognized = CShapeRecognizer::recognize(stroke, result);
    // The score is reported even when recognition fails, while kind and shape then keep the
    // caller's values.
    score = result.score;
    if (recognized) {
        kind = result.kind;
        shape = result.shape;
    }
    return recognized;
}
