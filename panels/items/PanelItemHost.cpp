/*
 * Keeps one shared host pointer, not owned; setting null clears it.
 */
#include "PanelItemHost.h"

namespace {

IPanelHost *g_itemHost = nullptr;

} // namespace

IPanelHost *PanelItemHost::get()
{
    return g_itemHost;
}

void PanelItemHost::set(IPanelHost *host)
{
    g_itemHost = host;
}
