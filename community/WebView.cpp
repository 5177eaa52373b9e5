#include "WebView.h"

#include "PluginLibrary.h"

WebView *WebView::create(QWidget *parent)
{
    const auto entry = PluginLibrary::entry<Entry>(PluginFile, EntryName);
    return entry ? entry(parent) : nullptr;
}
