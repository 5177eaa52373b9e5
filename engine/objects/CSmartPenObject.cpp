/*
 * Draws a free stroke and, when the drag ends, asks the framework to recognise it, taking over the
 * recognised points if there are any. Only the recognised kind is written in this class's own
 * body.
 */
#include "CSmartPenObject.h"

#include "PenStyles.h"
#include "Framework.h"
#include "IFramework.h"
#include "CNotifyDispatcher.h"
#include "ShapeOutlines.h"
#include "VectorStreams.h"

#include <QDataStream>
#include <QPainter>

CSmartPenObject::CSmartPenObject(int createArg, IVdPage *page) : CVectorObject(kType, createArg, page)
{
    setCreateInfo(kType, createArg);
    int style = 0;
    if (VectorStreams::defaultInt(kStyleDefaultType, kStyleDefaultCode, style))
        m_pen.setStyle(penStyleOf(style));
}

QPainterPath CSmartPenObject::outline() const { return ShapeOutlines::polygon(m_points, false); }

void CSmartPenObject::drawShape(QPainter *painter, bool)
{
    const QPen pen = sanePen(m_pen);
    if (pen.widthF() > 0.0 && !m_points.isEmpty())
        painter->strokePath(mapped(outline()), pen);
}

void CSmartPenObject::dragFinished()
{
    IFramework *framework = GetFramework();
    if (!framework)
        return;
    QVector<QPointF> stroke;
    stroke.reserve(m_points.size());
    // The left transform applies first: design to client, then client to page.
    const QTransform toPage = designToClient() * sceneTransform();
    for (const QPointF &p : qAsConst(m_points))
        stroke.append(toPage.map(p));
    int kind = 0;
    double score = 0.0;
    QVector<QPointF> shape;
    // A success without points counts as not recognised, so the stroke stays as drawn.
    if (framework->recognizeObject(m_page, kind, shape, score, stroke) && !shape.isEmpty()) {
        m_recognized = kind;
        setPagePoints(shape);
    }
    // Sent whether or not a shape was found, with the drawn stroke: it is a separate list that
    // setPagePoints() does not touch.
    CNotifyDispatcher::strokeRecognized(m_page, this, 0, stroke);
}

void CSmartPenObject::saveBody(QDataStream &stream) const { stream << qint32(m_recognized); }

bool CSmartPenObject::loadBody(QDataStream &stream)
{
    qint32 kind = 0;
    stream >> kind;
    if (stream.status() != QDataStream::Ok)
        return false;
    m_recognized = kind;
    return true;
}
