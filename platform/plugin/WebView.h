#pragma once

#include "PluginLibrary.h"

#include <QUrl>
#include <QWidget>

// A web page view. The web engine and its forty-odd libraries live in a plug-in that is
// loaded when the first page is shown, so that start-up neither loads nor links them. Both
// sides are built from this tree with one compiler, so the plug-in hands out this class.
class WebView : public QWidget
{
    Q_OBJECT

public:
    static constexpr char PluginFile[] = "libwebview.so";
    static constexpr char EntryName[] = "inkvaneCreateWebView";
    using Entry = WebView *(*)(QWidget *parent);

    using QWidget::QWidget;

    // A view owned by parent, or null (with a warning) when the plug-in is missing.
    static WebView *create(QWidget *parent)
    {
        const auto entry = PluginLibrary::entry<Entry>(PluginFile, EntryName);
        return entry ? entry(parent) : nullptr;
    }

    virtual void load(const QUrl &url) = 0;
    virtual QUrl url() const = 0;
    virtual void runJavaScript(const QString &script) = 0;
    // Off: a failed load shows an empty page rather than the engine's error page.
    virtual void setErrorPageEnabled(bool enabled) = 0;
    // Publishes bridge to the page as "bridge", only while the page is one of the
    // service's own (WebOrigins). Links, new windows and scripts that leave those pages
    // open in the system browser instead; the application's own loads are not held back.
    virtual void setBridge(QObject *bridge) = 0;
    // On: files dropped on the page open as documents (WebViewDrops). Off, the default,
    // they are swallowed all the same, so a page never turns into a dropped file.
    virtual void setDropsEnabled(bool enabled) = 0;

signals:
    void loadFinished(bool ok);
};
