/*
 * Replays a stored value onto an object, with the kind deciding how the record's bytes are read
 * and which setter gets them. One constructor serialises two parameter maps itself; the other
 * leaves both records to be filled through undoRecord and redoRecord. Undo and redo share apply
 * and differ in the record and the flag they pass.
 */
#include "COtherParamCommand.h"

#include "CBaseObject.h"
#include "ICanvasHost.h"
#include "ILocalize.h"

#include <QDataStream>
#include <QIODevice>
#include <QRect>

namespace {

// EffectLayer has no text here; getActionName builds its wording from the object's type name.
QString textForKind(int kind)
{
    switch (kind) {
    case COtherParamCommand::Params: return QStringLiteral("IDS_IMAGE_ADJUST_ATTRIBUTE");
    case COtherParamCommand::Opacity: return QStringLiteral("IDS_IMAGE_ADJUST_OPCITY");
    case COtherParamCommand::Position: return QStringLiteral("IDS_IMAGE_ADJUST_POS");
    default: return QString();
    }
}

} // namespace

COtherParamCommand::COtherParamCommand(ICanvasHost *host, CVDRootObject *object, int kind, QUndoCommand *parent)
    : CWbUndoCmd(parent), m_host(host), m_object(CBaseObject::fromRoot(object)), m_kind(kind)
{
    setText(textForKind(kind));
}

COtherParamCommand::COtherParamCommand(CVDRootObject *object, const QVariantMap &redoParams,
                                       const QVariantMap &undoParams, QUndoCommand *parent, int kind)
    : CWbUndoCmd(parent), m_object(CBaseObject::fromRoot(object)), m_kind(kind)
{
    setText(textForKind(kind));
    // Without an object both records stay empty, and apply returns before reading them.
    if (!m_object)
        return;
    QDataStream redo(&m_redoRecord, QIODevice::WriteOnly);
    redo << redoParams;
    QDataStream undo(&m_undoRecord, QIODevice::WriteOnly);
    undo << undoParams;
}

COtherParamCommand::~COtherParamCommand() = default;

// The record has to hold what the kind expects: a variant map, a 32-bit integer or a rectangle. An
// unreadable record is applied as an empty map, 0 or a null rectangle.
void COtherParamCommand::apply(const QByteArray &record, bool fromUndo)
{
    if (!m_object)
        return;
    QDataStream stream(record);
    switch (m_kind) {
    case Params:
    case EffectLayer: {
        QVariantMap map;
        stream >> map;
        if (stream.status() != QDataStream::Ok)
            map.clear();
        m_object->setOtherParams(map, fromUndo);
        break;
    }
    case Opacity: {
        qint32 opacity = 0;
        stream >> opacity;
        if (stream.status() != QDataStream::Ok)
            opacity = 0;
        // Committed, so the layer row and the panels follow.
        m_object->setOpacityEx(opacity, true);
        break;
    }
    case Position: {
        QRect rect;
        stream >> rect;
        if (stream.status() != QDataStream::Ok)
            rect = QRect();
        // Only the first constructor takes a host, so a Position command has to be made with that
        // one to have an effect.
        if (m_host)
            m_host->setObjectRect(m_object, rect);
        break;
    }
    default:
        break;
    }
}

void COtherParamCommand::undo() { apply(m_undoRecord, true); }
void COtherParamCommand::redo()
{
    // The value is applied even when both records are equal. An undo stack drops a command that is
    // marked obsolete once its redo returns.
    apply(m_redoRecord, false);
    // A change to what already was is no step.
    if (m_object && m_undoRecord == m_redoRecord)
        setObsolete(true);
}

QString COtherParamCommand::getActionName(ILocalize *localize) const
{
    // One text with a place for the kind: the bare kind alone reads like the layer was added.
    if (localize && m_object && m_kind == EffectLayer)
        return localize->getLocalizedString(QStringLiteral("IDS_UNDO_CHANGE_LAYER"), QStringLiteral("Change %1"))
            .arg(m_object->getLocalDisplayInfo(QStringLiteral("typename"), localize));
    return CWbUndoCmd::getActionName(localize);
}
