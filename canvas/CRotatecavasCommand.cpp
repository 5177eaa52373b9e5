/*
 * Keeps mirror, flip and angle in a small serialised record and replays it on the host. Undo sends
 * the same two flags with the angle negated, so a redo of 90 is undone by -90.
 */
#include "CRotatecavasCommand.h"

#include "ICanvasHost.h"

#include <QDataStream>
#include <QIODevice>

CRotatecavasCommand::CRotatecavasCommand(ICanvasHost *host, bool mirror, bool flip, int angle, QUndoCommand *parent,
                                         const QString &text)
    : CWbUndoCmd(parent), m_host(host)
{
    setText(text);
    if (!host)
        return;
    QDataStream stream(&m_record, QIODevice::WriteOnly);
    // The read in apply has to follow this order and these types.
    stream << mirror << flip << qint32(angle);
}

CRotatecavasCommand::~CRotatecavasCommand() = default;

void CRotatecavasCommand::apply(bool forward)
{
    if (!m_host)
        return;
    QDataStream stream(m_record);
    bool mirror = false;
    bool flip = false;
    qint32 angle = 0;
    stream >> mirror >> flip >> angle;
    // An unreadable record becomes a turn by 0 without mirror or flip.
    if (stream.status() != QDataStream::Ok) {
        mirror = false;
        flip = false;
        angle = 0;
    }
    // Mirroring and flipping undo themselves.
    m_host->rotateCanvasByCommand(mirror, flip, forward ? angle : -angle);
}

void CRotatecavasCommand::undo() { apply(false); }
void CRotatecavasCommand::redo() { apply(true); }
