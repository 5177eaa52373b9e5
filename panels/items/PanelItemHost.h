#pragma once

class IPanelHost;

// The host of the panels' QML items, which QML builds without one: the window's while it
// lives, null otherwise.
namespace PanelItemHost {

IPanelHost *get();
void set(IPanelHost *host);

} // namespace PanelItemHost
