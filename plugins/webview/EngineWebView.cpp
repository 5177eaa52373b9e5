// The web engine's view behind the application's WebView.
#include "WebView.h"

#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

class EngineWebView : public WebView
{
public:
    explicit EngineWebView(QWidget *parent) : WebView(parent), m_view(new QWebEngineView(this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        connect(m_view, &QWebEngineView::loadFinished, this, &WebView::loadFinished);
    }

    void load(const QUrl &url) override { m_view->load(url); }
    QUrl url() const override { return m_view->url(); }
    void runJavaScript(const QString &script) override { m_view->page()->runJavaScript(script); }
    void setErrorPageEnabled(bool enabled) override
    {
        m_view->page()->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, enabled);
    }

private:
    QWebEngineView *m_view;
};

} // namespace

extern "C" Q_DECL_EXPORT WebView *inkvaneCreateWebView(QWidget *parent)
{
    return new EngineWebView(parent);
}
