/*
 * Hands the object loader the makers of the animated picture, portrait and sound kinds, then
 * creates and installs the framework. The makers ignore the integer argument and pass the page on.
 */
#include "CFramework.h"
#include "CAnimatedImageObject.h"
#include "CAnimatedPortraitObject.h"
#include "CObjectLoader.h"
#include "CPictureObjects.h"
#include "CSoundObject.h"
#include "Framework.h"

namespace {

CVDRootObject *makeAnimatedImage(int, IVdPage *page) { return new CAnimatedImageObject(page); }
CVDRootObject *makeSound(int, IVdPage *page) { return new CSoundObject(page); }
CVDRootObject *makePortrait(int, IVdPage *page) { return new CAnimatedPortraitObject(page); }

} // namespace

IFramework *CreateFramework(int)
{
    // Returning early keeps a second call from registering the makers again and replacing the
    // installed framework.
    if (IFramework *existing = GetFramework())
        return existing;
    CObjectLoader::registerEngineKind(CPictureObjects::kAnimatedCreateType, makeAnimatedImage);
    CObjectLoader::registerEngineKind(CSoundObject::kType, makeSound);
    CObjectLoader::registerEngineKind(CAnimatedPortraitObject::kType, makePortrait);
    auto *framework = new CFramework;
    installFramework(framework);
    return framework;
}
