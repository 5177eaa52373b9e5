/*
 * Moves a group of objects between two stored sets of positions. The positions reach the command
 * through each object's data buffer: writeRecord packs the pair there, the constructor unpacks it
 * at once, and redo and undo then work from the command's own copy. The object list and the
 * position list run in parallel, one entry per object passed in.
 */
#include "CObjectAlignCommand.h"

#include "CBaseObject.h"

#include <QDataStream>
#include <QIODevice>

CObjectAlignCommand::CObjectAlignCommand(ICanvasHost *host, const QList<CVDRootObject *> &objects,
                                         QUndoCommand *parent, const QString &mode)
    : CWbUndoCmd(parent), m_host(host)
{
    setText(QStringLiteral("IDS_OBJECT_ALIGN_") + mode);
    for (CVDRootObject *object : objects) {
        // Both lists get an entry even for a null object, so index i means the same object in
        // each.
        m_objects.append(CBaseObject::fromRoot(object));
        QPointF oldPos;
        QPointF newPos;
        if (object) {
            // The buffer is the object's own; a short one reads as zero points.
            QDataStream stream(object->getDataPtr());
            stream >> oldPos >> newPos;
            if (stream.status() != QDataStream::Ok) {
                oldPos = QPointF();
                newPos = QPointF();
            }
        }
        m_positions.append(qMakePair(oldPos, newPos));
    }
}

CObjectAlignCommand::~CObjectAlignCommand() = default;

void CObjectAlignCommand::writeRecord(CVDRootObject *object, const QPointF &oldPos, const QPointF &newPos)
{
    if (!object)
        return;
    QByteArray &buffer = object->getDataPtr();
    // A byte array opened for writing is overwritten from its start but not shortened, so a longer
    // old record would keep its tail.
    buffer.clear();
    QDataStream stream(&buffer, QIODevice::WriteOnly);
    stream << oldPos << newPos;
}

void CObjectAlignCommand::redo()
{
    if (!m_host)
        return;
    for (int i = 0; i < m_objects.size(); ++i) {
        CBaseObject *object = m_objects.at(i);
        // The guarded pointer reads null once its object is deleted; the remaining objects still
        // move.
        if (!object)
            continue;
        object->setPos(m_positions.at(i).second, false);
        object->doSelected(true, false);
        object->clearLayerEffectCache(0);
    }
}

void CObjectAlignCommand::undo()
{
    if (!m_host)
        return;
    for (int i = 0; i < m_objects.size(); ++i) {
        CBaseObject *object = m_objects.at(i);
        if (!object)
            continue;
        object->setPos(m_positions.at(i).first, false);
        object->clearLayerEffectCache(0);
    }
}
