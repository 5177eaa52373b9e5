#pragma once

#include "CBaseObject.h"

// The picture of an object's layer mask as an object of its own, for those who read a
// mask the way they read pictures (its place on the page, size, angle and pixels). It
// belongs to the masked object and is never on a page.
class CMaskObject : public CBaseObject
{
    Q_OBJECT

public:
    CMaskObject();

    // grey: 8-bit grey; rect in page pixels.
    void setMask(const QImage &grey, const QRectF &rect, double rotate);
    QImageEx getImage() override;

private:
    QImage m_grey;
};
