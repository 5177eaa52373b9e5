/*
 * Packs the saved z values and the two row numbers into one byte record when built, and decodes it
 * again on each redo or undo. Redo hands the two rows to the host, undo hands it the saved z list.
 * The host pointer is not owned, and with a null host no record is written and both calls return
 * at once.
 */
#include "CZorderAdjustCommand.h"

#include "ICanvasHost.h"

#include <QDataStream>
#include <QIODevice>

CZorderAdjustCommand::CZorderAdjustCommand(ICanvasHost *host, const QVariantList &savedZorders, int fromRow,
                                           int toRow, QUndoCommand *parent)
    : CWbUndoCmd(parent), m_host(host)
{
    setText(QStringLiteral("IDS_IMAGE_ADJUST_ZORDER"));
    if (!host)
        return;
    QDataStream stream(&m_record, QIODevice::WriteOnly);
    stream << savedZorders << qint32(fromRow) << qint32(toRow);
}

CZorderAdjustCommand::~CZorderAdjustCommand() = default;

bool CZorderAdjustCommand::read(QVariantList &saved, int &fromRow, int &toRow) const
{
    QDataStream stream(m_record);
    qint32 from = 0;
    qint32 to = 0;
    // Must mirror the constructor's stream order and its qint32 widths, otherwise the rows decode
    // to wrong numbers.
    stream >> saved >> from >> to;
    if (stream.status() != QDataStream::Ok) {
        saved.clear();
        fromRow = 0;
        toRow = 0;
        return false;
    }
    fromRow = from;
    toRow = to;
    return true;
}

void CZorderAdjustCommand::redo()
{
    if (!m_host)
        return;
    QVariantList saved;
    int from = 0;
    int to = 0;
    read(saved, from, to);
    m_host->moveObjectItemRedo(from, to);
}

void CZorderAdjustCommand::undo()
{
    if (!m_host)
        return;
    QVariantList saved;
    int from = 0;
    int to = 0;
    read(saved, from, to);
    m_host->moveObjectItemUndo(saved);
}
