/*
 * Stores two attribute records of one object as serialized bytes and hands one back to the object
 * on undo, the other on redo. The undo record is either passed in or read from the object. A step
 * that changes nothing is marked obsolete: with both records given, by comparing them up front,
 * otherwise by comparing the object after the first redo.
 */
#include "CAttributeCommand.h"

#include "CBaseObject.h"

#include <QDataStream>
#include <QIODevice>

namespace {

QByteArray mapRecord(const QVariantMap &map)
{
    // The map is sorted by key, so the order of insertion does not affect the bytes.
    QByteArray record;
    QDataStream stream(&record, QIODevice::WriteOnly);
    stream << map;
    return record;
}

} // namespace

CAttributeCommand::CAttributeCommand(CVDRootObject *object, const QVariantMap &redoAttributes,
                                     const QVariantMap &undoAttributes, QUndoCommand *parent)
    : CWbUndoCmd(parent), m_object(CBaseObject::fromRoot(object))
{
    setText(QStringLiteral("IDS_IMAGE_ADJUST_ATTRIBUTE"));
    if (!m_object)
        return;
    m_undoRecord = mapRecord(undoAttributes);
    m_redoRecord = mapRecord(redoAttributes);
    // A change to what already was is no step.
    setObsolete(m_undoRecord == m_redoRecord);
}

CAttributeCommand::CAttributeCommand(CVDRootObject *object, const QVariantMap &redoAttributes, QUndoCommand *parent)
    : CWbUndoCmd(parent), m_object(CBaseObject::fromRoot(object))
{
    setText(QStringLiteral("IDS_IMAGE_ADJUST_ATTRIBUTE"));
    if (!m_object)
        return;
    m_before = m_object->getAllAttributes();
    m_undoRecord = mapRecord(m_before);
    m_redoRecord = mapRecord(redoAttributes);
}

CAttributeCommand::~CAttributeCommand() = default;

void CAttributeCommand::apply(const QByteArray &record)
{
    if (!m_object)
        return;
    QDataStream stream(record);
    QVariantMap map;
    stream >> map;
    // A record that does not read back whole is applied as an empty map, not as half of one.
    if (stream.status() != QDataStream::Ok)
        map.clear();
    m_object->setAllAttributes(map, false);
}

void CAttributeCommand::undo() { apply(m_undoRecord); }
void CAttributeCommand::redo()
{
    apply(m_redoRecord);
    // Pushed, it is no step when the object's record came out as it was.
    if (!m_before.isEmpty() && m_object && m_object->getAllAttributes() == m_before)
        setObsolete(true);
    // Cleared so that only the first redo compares.
    m_before.clear();
}
