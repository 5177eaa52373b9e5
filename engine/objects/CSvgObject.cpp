/*
 * Keeps an SVG document as bytes and a renderer built from those same bytes, with one member
 * object for each drawable element at the top level. Loading, restyling and setting attributes go
 * through takeBytes, which checks a new document completely before it replaces the old one.
 * Members hold only an element id and bounds, so they are laid out again whenever the document or
 * the geometry changes. A restyle edits the bytes rather than the drawing, which is why saving and
 * undo need nothing but the bytes.
 */
#include "CSvgObject.h"

#include "CSvgMemberObject.h"
#include "CUndoRedo.h"
#include "ElementRecord.h"
#include "QImageEx.h"
#include "SvgElements.h"
#include "SvgRenderer.h"
#include "commands/CAttrCmd.h"

#include <QDataStream>
#include <QFile>
#include <QJsonObject>
#include <QPainter>

namespace {
constexpr quint32 kSvgMagic = 0x53564731;
const QString kSvgKey = QStringLiteral("svg_data");
} // namespace

CSvgObject::CSvgObject(int createArg, IVdPage *page) : CBaseObject(kType, true, nullptr, page)
{
    m_subType = createArg;
    setCreateInfo(kType, createArg);
}

CSvgObject::~CSvgObject() = default;

// Works on local copies until each check has passed, so a refused document leaves the old bytes,
// renderer and members in place. Pass rebuildMembers as false when the element ids stay the same,
// as in a restyle: the member objects then survive, and with them pointers held elsewhere.
bool CSvgObject::takeBytes(const QByteArray &bytes, bool rebuildMembers)
{
    if (bytes.isEmpty() || bytes.size() > kMaxBytes)
        return false;
    QByteArray doc = bytes;
    QStringList ids;
    // Well-formed first: the renderer only ever sees documents that parse.
    if (!SvgElements::topLevelElements(doc, ids))
        return false;
    // Null when the plug-in is missing: the document then reads as unreadable.
    std::unique_ptr<SvgRenderer> renderer = SvgRenderer::create();
    if (!renderer || !renderer->load(doc) || !renderer->isValid())
        return false;
    // The viewBox gives the natural size, with the renderer's default size as fallback. A document
    // with no area by either measure is refused, since it could not be scaled to a rectangle.
    const QSizeF natural = renderer->viewBox().isEmpty() ? QSizeF(renderer->defaultSize()) : renderer->viewBox().size();
    if (natural.isEmpty())
        return false;
    prepareGeometryChange();
    m_renderer = std::move(renderer);
    m_bytes = doc;
    if (rebuildMembers) {
        // The list is emptied before the members are deleted, so code that runs during their
        // destruction and walks m_members finds no dangling pointers.
        const QList<CSvgMemberObject *> old = m_members;
        m_members.clear();
        qDeleteAll(old);
        for (const QString &id : qAsConst(ids))
            if (m_renderer->elementExists(id)) {
                m_members.append(new CSvgMemberObject(this, id));
                m_members.last()->setBelongPage(m_page);
            }
    }
    layoutMembers();
    update();
    return true;
}

bool CSvgObject::setSvgBytes(const QByteArray &bytes)
{
    if (!takeBytes(bytes, true))
        return false;
    const QSizeF natural = m_renderer->viewBox().isEmpty() ? QSizeF(m_renderer->defaultSize())
                                                            : m_renderer->viewBox().size();
    // takeBytes has laid the members out against the previous rectangle; applyGeometry lays them
    // out again for the new one. Loading skips this step and so keeps the saved size.
    setClientRect(QRectF(QPointF(0, 0), natural));
    m_size = natural;
    applyGeometry();
    return true;
}

bool CSvgObject::loadFromFile(const QString &path)
{
    QFile file(path);
    if (file.size() > kMaxBytes || !file.open(QIODevice::ReadOnly))
        return false;
    // Asks for one byte more than the limit, so a file that grew after the size check still comes
    // out too large and takeBytes refuses it instead of parsing a cut-off document.
    return setSvgBytes(file.read(kMaxBytes + 1));
}

QRectF CSvgObject::elementBounds(const QString &id) const
{
    if (!m_renderer || !m_renderer->elementExists(id))
        return QRectF();
    const QRectF box = m_renderer->viewBox();
    const QRectF inDocument = m_renderer->elementBounds(id);
    // Scales from viewBox units to the client rectangle, separately for each axis. With a viewBox
    // of 100x50 at the origin and a client rectangle of 200x200, sx is 2 and sy is 4, so an
    // element at (10, 10) sized 20x10 lands at (20, 40) sized 40x40.
    const double sx = box.width() > 0 ? m_clientRect.width() / box.width() : 1.0;
    const double sy = box.height() > 0 ? m_clientRect.height() / box.height() : 1.0;
    return QRectF(m_clientRect.left() + (inDocument.left() - box.left()) * sx,
                  m_clientRect.top() + (inDocument.top() - box.top()) * sy, inDocument.width() * sx,
                  inDocument.height() * sy);
}

void CSvgObject::layoutMembers()
{
    for (CSvgMemberObject *member : qAsConst(m_members))
        member->setBounds(elementBounds(member->elementId()));
}

void CSvgObject::applyGeometry()
{
    CBaseObject::applyGeometry();
    layoutMembers();
}

void CSvgObject::renderElement(QPainter *painter, const QString &id, const QRectF &target) const
{
    if (m_renderer)
        m_renderer->render(painter, id, target);
}

void CSvgObject::drawContent(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    renderElement(painter, QString(), m_clientRect);
}

QList<CVDRootObject *> CSvgObject::getChildObjects(int) const
{
    QList<CVDRootObject *> out;
    for (CSvgMemberObject *member : m_members)
        out.append(member);
    return out;
}

void CSvgObject::setBelongPage(IVdPage *page)
{
    CBaseObject::setBelongPage(page);
    for (CSvgMemberObject *member : qAsConst(m_members))
        member->setBelongPage(page);
}

QImageEx CSvgObject::imageOf(const QString &id, const QSizeF &size) const
{
    // Rounding can turn a thin element into zero pixels, for example a height of 0.4; the result
    // is then a null image.
    const QSize pixels = size.toSize();
    if (!m_renderer || pixels.isEmpty() || !QImageEx::sizeAllowed(pixels))
        return QImageEx();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderElement(&painter, id, QRectF(QPointF(0, 0), size));
    painter.end();
    return QImageEx(image);
}

QImageEx CSvgObject::getImage() { return imageOf(QString(), m_size); }

void CSvgObject::restyle(const QStringList &ids, const QVariantMap &record, int code, bool withUndo)
{
    const QString declarations = ElementRecord::styleOf(record, code);
    if (declarations.isEmpty() || m_bytes.isEmpty())
        return;
    QStringList targets = ids;
    if (targets.isEmpty())
        for (CSvgMemberObject *member : qAsConst(m_members))
            targets.append(member->elementId());
    // Previews restyle the document as it was before them, so they never pile up.
    const QByteArray before = m_beforePreview.isEmpty() ? m_bytes : m_beforePreview;
    // The style is added to the document from before the previews, so a drag through ten colours
    // leaves one added style, not ten.
    const QByteArray after = SvgElements::appendStyle(before, targets, declarations);
    if (!ElementRecord::isFinal(record)) {
        // Only the first preview stores the starting document; later ones must not overwrite it
        // with an already restyled one.
        if (m_beforePreview.isEmpty())
            m_beforePreview = m_bytes;
        takeBytes(after, false);
        return;
    }
    m_beforePreview.clear();
    if (!withUndo) {
        takeBytes(after, false);
        return;
    }
    // Takes the preview off the page first, so the undo step starts from the document it records
    // as its old state. Both states use the key that setAllAttributes reads.
    takeBytes(before, false);
    undoStack()->push(new CAttrCmd(this, CAttrCmd::Attributes, {{kSvgKey, before}}, {{kSvgKey, after}}));
}

bool CSvgObject::getAllAttributes(QVariantMap &attributes)
{
    attributes.insert(kSvgKey, m_bytes);
    return true;
}

QVariantMap CSvgObject::getAllAttributes() { return {{kSvgKey, m_bytes}}; }

// Members are kept because a restyle leaves the element ids alone; takeBytes still updates their
// bounds.
bool CSvgObject::setAllAttributes(const QVariantMap &attributes, bool)
{
    return attributes.contains(kSvgKey) && takeBytes(attributes.value(kSvgKey).toByteArray(), false);
}

bool CSvgObject::SetAttribute(int code, QDataStream &stream, bool withUndo)
{
    if (code != ElementRecord::kStrokeCode && code != ElementRecord::kFillCode)
        return CBaseObject::SetAttribute(code, stream, withUndo);
    QVariantMap record;
    if (!ElementRecord::read(stream, record))
        return false;
    restyle({}, record, code, withUndo);
    return true;
}

bool CSvgObject::save(QDataStream &stream)
{
    SaveBaseData(stream);
    stream << kSvgMagic << m_bytes;
    return stream.status() == QDataStream::Ok;
}

bool CSvgObject::load(QDataStream &stream)
{
    if (!LoadBaseData(stream))
        return false;
    quint32 magic = 0;
    QByteArray bytes;
    stream >> magic >> bytes;
    if (stream.status() != QDataStream::Ok || magic != kSvgMagic || !takeBytes(bytes, true)) {
        // Bytes can be read without a stream error and still be refused, so the stream is marked
        // corrupt for whoever checks its status next.
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    m_createFinished = true;
    return true;
}

bool CSvgObject::saveJson(QJsonObject &json)
{
    SaveJsonBaseData(json, this);
    json.insert(QStringLiteral("svg"), QString::fromLatin1(m_bytes.toBase64()));
    return true;
}

bool CSvgObject::loadJson(QJsonObject &json)
{
    if (!LoadJsonBaseData(json, this))
        return false;
    m_createFinished = true;
    return takeBytes(QByteArray::fromBase64(json.value(QStringLiteral("svg")).toString().toLatin1()), true);
}
