/*
 * Switches the page between two sizes by calling the host with one parameter block, read in the
 * constructor. Redo goes from the B size to the A size; undo makes the same calls with the pairs
 * swapped or the offsets negated. Cutting takes two host calls, whose order matters.
 */
#include "CPageAdjustCommand.h"

#include "ICanvasHost.h"

namespace {

QString textForMode(int mode)
{
    switch (mode) {
    case CPageAdjustCommand::ImageSize: return QStringLiteral("IDS_IMAGE_ADJUST_IMAGE_SIZE");
    case CPageAdjustCommand::CanvasSize: return QStringLiteral("IDS_IMAGE_ADJUST_CANVAS_SIZE");
    case CPageAdjustCommand::CutCanvas: return QStringLiteral("IDS_IMAGE_CUT_CANVAS");
    default: return QString();
    }
}

} // namespace

CPageAdjustCommand::CPageAdjustCommand(ICanvasHost *host, int mode, const QByteArray &params, QUndoCommand *parent)
    : CWbUndoCmd(parent), m_host(host), m_mode(mode)
{
    // The const parameter is copied so that the block handed to serialize is the command's own;
    // passing false fills m_params from it.
    QByteArray block = params;
    PageAdjustParams::serialize(m_params, block, false);
    setText(textForMode(mode));
}

CPageAdjustCommand::~CPageAdjustCommand() = default;

void CPageAdjustCommand::redo()
{
    if (!m_host)
        return;
    const PageAdjustParams &p = m_params;
    switch (m_mode) {
    case ImageSize:
        m_host->adjustImageSizeImpl(p.widthB, p.heightB, p.widthA, p.heightA, p.valueD, p.valueC);
        break;
    case CanvasSize:
        m_host->adjustCanvasPosAndSizeImpl(p.offsetX, p.offsetY, p.scaleX, p.scaleY, p.widthA, p.heightA);
        break;
    case CutCanvas:
        // Scaling comes before the cut. Undo has to run in reverse, cut first and then scaling,
        // because each step starts from the size the other left.
        m_host->doCutCanvasScale(p.valueE, p.valueF, p.widthB, p.heightB);
        m_host->doCutCanvasImpl(p.offsetX, p.offsetY, p.scaleX, p.scaleY, p.widthA, p.heightA);
        break;
    default:
        break;
    }
}

void CPageAdjustCommand::undo()
{
    if (!m_host)
        return;
    const PageAdjustParams &p = m_params;
    switch (m_mode) {
    case ImageSize:
        m_host->adjustImageSizeImpl(p.widthA, p.heightA, p.widthB, p.heightB, p.valueC, p.valueD);
        break;
    case CanvasSize:
        // Undo negates the shift, so an offset of 40 comes back as -40, and passes the B size as
        // the target.
        m_host->adjustCanvasPosAndSizeImpl(-p.offsetX, -p.offsetY, p.scaleX, p.scaleY, p.widthB, p.heightB);
        break;
    case CutCanvas:
        m_host->doCutCanvasImpl(-p.offsetX, -p.offsetY, p.scaleX, p.scaleY, p.widthB, p.heightB);
        m_host->doCutCanvasScale(p.widthB, p.heightB, p.valueE, p.valueF);
        break;
    default:
        break;
    }
}
