#include "SvgRenderer.h"

#include "PluginLibrary.h"

std::unique_ptr<SvgRenderer> SvgRenderer::create()
{
    static const Entry entry = reinterpret_cast<Entry>(PluginLibrary::resolve(PluginFile, EntryName));
    return std::unique_ptr<SvgRenderer>(entry ? entry() : nullptr);
}
