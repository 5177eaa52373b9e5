#include "CMaskObject.h"

#include "QImageEx.h"

namespace {
// No page object kind: the mask is no layer of its own.
constexpr int kMaskType = 0;
} // namespace

CMaskObject::CMaskObject() : CBaseObject(kMaskType, false) {}

void CMaskObject::setMask(const QImage &grey, const QRectF &rect, double rotate)
{
    m_grey = grey;
    m_pos = rect.topLeft();
    m_size = rect.size();
    m_clientRect = QRectF(QPointF(0, 0), rect.size());
    m_rotate = rotate;
}

QImageEx CMaskObject::getImage() { return QImageEx(m_grey); }
