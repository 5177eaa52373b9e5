// Text objects as text layers.
#include "CPsdSaveHelper.h"

void CPsdSaveHelper::exportTextLayer(CVDRootObject *obj, IVdPage *, int)
{
    // Until the layer record carries text data, the text is kept as its pixels.
    exportPixelLayer(obj);
}
