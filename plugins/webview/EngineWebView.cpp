// The web engine's view behind the application's WebView.
#include "WebView.h"

#include "BridgeJS.h"
#include "CVDTranslator.h"
#include "Log.h"
#include "WebOrigins.h"
#include "WebViewDrops.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <unistd.h>

namespace {

constexpr char ChromiumFlags[] = "QTWEBENGINE_CHROMIUM_FLAGS";
constexpr char NoSandbox[] = "--no-sandbox";

// The engine's sandbox refuses to start for root (a container, a live system), and the
// engine then ends the whole process. There it runs without one, the engine's own way,
// set before its first page starts it.
void allowRunningAsRoot()
{
    static bool done = false;
    if (done || ::geteuid() != 0)
        return;
    done = true;
    QByteArray flags = qgetenv(ChromiumFlags);
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") || flags.contains(NoSandbox)
        || QCoreApplication::arguments().contains(QLatin1String(NoSandbox)))
        return;
    qputenv(ChromiumFlags, flags.isEmpty() ? QByteArray(NoSandbox) : flags + ' ' + NoSandbox);
    writeLog(QStringLiteral("web pages run without the web engine's sandbox: the application runs as root"));
}

// Keeps the pages on the service's own addresses: what leaves them goes to the browser.
class GuardedPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

    // A link that leaves the service's pages, or a new window: the system browser, or
    // this page when it stays on them.
    static bool handOff(const QUrl &url)
    {
        if (WebOrigins::isAllowed(url))
            return false;
        if (WebOrigins::isBrowsable(url))
            QDesktopServices::openUrl(url);
        return true;
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        // The application's own loads (typed) go where it asks; the bridge follows the origin.
        if (!isMainFrame || type == NavigationTypeTyped || type == NavigationTypeReload)
            return true;
        return !handOff(url);
    }

    QWebEnginePage *createWindow(WebWindowType) override
    {
        // The engine asks for a window before it knows the address: a throw-away page
        // catches the address and is dropped once it has it.
        auto *catcher = new QWebEnginePage(this);
        connect(catcher, &QWebEnginePage::urlChanged, this, [this, catcher](const QUrl &url) {
            if (!handOff(url))
                load(url);
            catcher->deleteLater();
        });
        return catcher;
    }
};

// The engine's view with file drops taken away from the page.
class DropTakingView : public QWebEngineView
{
public:
    using QWebEngineView::QWebEngineView;

    bool dropsEnabled = false;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (event->mimeData()->hasUrls() && WebViewDrops::carriesFile(event->mimeData()->urls()))
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent *event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent *event) override
    {
        if (dropsEnabled) {
            const QStringList files = WebViewDrops::droppedFiles(event->mimeData()->urls());
            // Opened once the drop has ended: an opener's own boxes must not run inside it.
            if (!files.isEmpty()) {
                QTimer::singleShot(0, this, [files] { WebViewDrops::open(files, BridgeJS::GetInstance()->host()); });
            }
        }
        event->acceptProposedAction();
    }
};

class EngineWebView : public WebView
{
public:
    explicit EngineWebView(QWidget *parent) : WebView(parent), m_view(new DropTakingView(this))
    {
        m_view->setPage(new GuardedPage(m_view));
        m_view->setContextMenuPolicy(Qt::NoContextMenu);
        m_view->page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        connect(m_view, &QWebEngineView::loadFinished, this, &WebView::loadFinished);
        connect(m_view, &QWebEngineView::urlChanged, this, &EngineWebView::updateChannel);
        connect(m_view, &QWebEngineView::renderProcessTerminated, this, &EngineWebView::onPageEnded);
    }

    void load(const QUrl &url) override
    {
        if (m_unavailable)
            m_unavailable->hide();
        updateChannel(url);
        m_view->load(url);
    }
    QUrl url() const override { return m_view->url(); }
    void runJavaScript(const QString &script) override { m_view->page()->runJavaScript(script); }
    void setErrorPageEnabled(bool enabled) override
    {
        m_view->page()->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, enabled);
    }
    void setDropsEnabled(bool enabled) override { m_view->dropsEnabled = enabled; }
    void setBridge(QObject *bridge) override
    {
        if (!m_channel)
            m_channel = new QWebChannel(this);
        m_channel->registerObject(QStringLiteral("bridge"), bridge);
        updateChannel(m_view->url());
    }

private:
    // A page whose process ended says so in place of a blank or frozen page.
    void onPageEnded(QWebEnginePage::RenderProcessTerminationStatus status, int code)
    {
        if (status == QWebEnginePage::NormalTerminationStatus)
            return;
        writeLog(QStringLiteral("web page process ended, status %1, code %2").arg(int(status)).arg(code));
        if (!m_unavailable) {
            m_unavailable = new QLabel(this);
            m_unavailable->setObjectName(QStringLiteral("webViewUnavailable"));
            m_unavailable->setAlignment(Qt::AlignCenter);
            m_unavailable->setWordWrap(true);
            m_unavailable->setAutoFillBackground(true);
        }
        m_unavailable->setText(translated(QStringLiteral("IDS_WEB_PAGE_UNAVAILABLE"),
                                             QStringLiteral("The web page cannot be shown.")));
        m_unavailable->setGeometry(rect());
        m_unavailable->show();
        m_unavailable->raise();
    }

    void updateChannel(const QUrl &url)
    {
        if (!m_channel)
            return;
        QWebChannel *wanted = WebOrigins::isAllowed(url) ? m_channel : nullptr;
        if (m_view->page()->webChannel() != wanted)
            m_view->page()->setWebChannel(wanted);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        WebView::resizeEvent(event);
        if (m_unavailable)
            m_unavailable->setGeometry(rect());
    }

    DropTakingView *m_view;
    QWebChannel *m_channel = nullptr;
    QLabel *m_unavailable = nullptr;
};

} // namespace

extern "C" Q_DECL_EXPORT WebView *inkvaneCreateWebView(QWidget *parent)
{
    allowRunningAsRoot();
    return new EngineWebView(parent);
}
