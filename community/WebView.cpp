#include "WebView.h"

#include "PluginLibrary.h"

WebView *WebView::create(QWidget *parent)
{
    const auto entry = reinterpret_cast<Entry>(PluginLibrary::resolve(PluginFile, EntryName));
    return entry ? entry(parent) : nullptr;
}
