#include "SvgRenderer.h"

#include "PluginLibrary.h"

std::unique_ptr<SvgRenderer> SvgRenderer::create()
{
    static const Entry entry = PluginLibrary::entry<Entry>(PluginFile, EntryName);
    return std::unique_ptr<SvgRenderer>(entry ? entry() : nullptr);
}
