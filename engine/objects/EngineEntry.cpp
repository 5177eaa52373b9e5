#include "CFramework.h"
#include "CImageObject.h"
#include "CObjectLoader.h"
#include "CPictureObjects.h"
#include "Framework.h"

namespace {

CVDRootObject *makeAnimatedImage(int, IVdPage *page)
{
    auto *obj = new CImageObject(-1, true, page);
    obj->setOtherParams(QStringLiteral("image_type"), QStringLiteral("animated"));
    return obj;
}

} // namespace

IFramework *CreateFramework(int)
{
    if (IFramework *existing = GetFramework())
        return existing;
    CObjectLoader::registerEngineKind(CPictureObjects::kAnimatedCreateType, makeAnimatedImage);
    auto *framework = new CFramework;
    installFramework(framework);
    return framework;
}
