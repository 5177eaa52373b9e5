// Image adjustments, effects and AI image services family: what is not built yet.
#include "CVDMainWindow.h"

#include "CEffectLayerParams.h"
#include "CVDRootObject.h"

int CVDMainWindow::getEffectLayerType(CVDRootObject *object)
{
    if (!object)
        return 0;
    CEffectLayerParams params;
    params.fromJson(object->getOtherParams(QStringLiteral("effectlayer_params")).toString());
    return params.getEffectType();
}
