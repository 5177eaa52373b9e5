#pragma once

#include <QTransform>

#include <functional>

class CVDRootObject;
class QImage;
class QPainter;
class QPoint;
class QRect;

// Layer masks of the kinds that do not mask their own pixels (all but pictures): the
// object is drawn into a buffer of its own, then the mask takes the alpha away. A linked
// mask lies in the object's own coordinates and follows it; another lies in page
// coordinates and stays. Outside the mask's rectangle the object stays visible.
namespace CLayerMask {

// Whether obj has an enabled mask that the compositing must apply.
bool needsCompositing(CVDRootObject *obj);
// Multiplies layer's alpha by obj's mask; sceneToLayer maps page pixels to the layer.
void apply(CVDRootObject *obj, QImage &layer, const QTransform &sceneToLayer);
// Rows of part of source (32 bits a pixel), as many at a time as asked and from any thread,
// masked as apply() masks them; sceneToPart maps page pixels to the part. The mask is laid
// out here, on the object's thread. Empty when part leaves source.
std::function<QImage(const QRect &)> maskedRows(CVDRootObject *obj, const QImage &source, const QRect &part,
                                                const QTransform &sceneToPart);
// Draws source, placed at at on the page, masked as maskedRows() masks it, through painter
// when it scales the page down to a quarter of its area or less with no turn; false, with
// nothing drawn, otherwise. The masked layer is kept at the painter's scale for as long as
// source, the mask and that scale stay the same: the next tiles of a view copy it.
bool drawScaledDown(CVDRootObject *obj, QPainter *painter, const QImage &source, const QPoint &at);

} // namespace CLayerMask
