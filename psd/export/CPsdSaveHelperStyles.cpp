// Layer styles as layer effects.
#include "CPsdSaveHelper.h"

void CPsdSaveHelper::addLayerStyles(CVDRootObject *, PSDLayerRecord *)
{
    // The basic layer record carries no effects block yet: a style is shown in the
    // composite only.
}
