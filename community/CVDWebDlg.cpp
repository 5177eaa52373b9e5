/*
 * Shows a web page in the plain dialog frame and can run a script in it after a load. loadUrl
 * keeps the script, has the frame supply the view and starts the load; onLoadFinished then runs
 * the script and reports the business id.
 */
#include "CVDWebDlg.h"

#include "WebView.h"

#include <QUrl>

namespace {

CVDWebDlg::Factory &webDialogFactory()
{
    static CVDWebDlg::Factory instance;
    return instance;
}

} // namespace

CVDWebDlg::CVDWebDlg(int width, int height, const QString &businessId, bool dragEnabled)
    : WebDialogFrame(Kind::Plain, width, height, businessId, dragEnabled)
{
    setAttribute(Qt::WA_AlwaysStackOnTop);
}

CVDWebDlg *CVDWebDlg::create(int width, int height, const QString &businessId, bool dragEnabled)
{
    if (webDialogFactory())
        return webDialogFactory()(width, height, businessId, dragEnabled);
    return new CVDWebDlg(width, height, businessId, dragEnabled);
}

void CVDWebDlg::setFactory(Factory factory_)
{
    webDialogFactory() = std::move(factory_);
}

void CVDWebDlg::loadUrl(const QString &url, const QString &javaScript)
{
    m_script = javaScript;
    WebView *view = ensureWebView();
    if (!view)
        return;
    // With no script nothing is connected here, so a dialog that never had one does not emit
    // webLoadFinished after a load. The unique connection keeps repeated calls from running the
    // script twice per load.
    if (!m_script.isEmpty())
        connect(view, &WebView::loadFinished, this, &CVDWebDlg::onLoadFinished, Qt::UniqueConnection);
    view->load(QUrl(url, QUrl::TolerantMode));
}

QUrl CVDWebDlg::url() const
{
    return webView() ? webView()->url() : QUrl();
}

void CVDWebDlg::onButtonClose()
{
    done(kDialogResultClosed);
}

void CVDWebDlg::onLoadFinished(bool)
{
    if (!m_script.isEmpty() && webView())
        webView()->runJavaScript(m_script);
    emit webLoadFinished(businessId());
}

QRect CVDWebDlg::viewGeometry(int innerWidth, int innerHeight, double s) const
{
    // At scale 1 an inner area of 795 by 595 gives a view of 791 by 545 at (2, 48), leaving 2
    // pixels at the left, right and bottom.
    return QRect(int(2 * s), int(48 * s), int(innerWidth - 4 * s), int(innerHeight - 50 * s));
}
