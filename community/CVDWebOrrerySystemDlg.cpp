/*
 * Runs the partner dialog, either as the process-wide instance behind getInstance or as a separate
 * dialog an owner gets from create; both ways use the factory if one is set. The close button, the
 * enabled Escape shortcut and a window close event all emit onCloseDlg and end in
 * releaseIfInstance. That method gives up and deletes the shared instance but leaves other dialogs
 * to their owners.
 */
#include "CVDWebOrrerySystemDlg.h"

#include "WebView.h"

#include <QCloseEvent>
#include <QPointer>
#include <QShortcut>
#include <QUrl>

namespace {


// The QPointer turns null when the dialog is destroyed elsewhere, so getInstance then makes a new
// one instead of returning a dangling pointer.
QPointer<CVDWebOrrerySystemDlg> &instance()
{
    static QPointer<CVDWebOrrerySystemDlg> dialog;
    return dialog;
}

CVDWebOrrerySystemDlg::Factory &orreryDialogFactory()
{
    static CVDWebOrrerySystemDlg::Factory make;
    return make;
}

} // namespace

CVDWebOrrerySystemDlg::CVDWebOrrerySystemDlg(int width, int height, const QString &name, bool dragEnabled)
    : WebDialogFrame(Kind::Partner, width, height, name, dragEnabled)
{
    setModal(true);
}

CVDWebOrrerySystemDlg::~CVDWebOrrerySystemDlg() = default;

CVDWebOrrerySystemDlg *CVDWebOrrerySystemDlg::getInstance(int width, int height, const QString &name,
                                                         bool dragEnabled)
{
    // The arguments matter only when a dialog is made: an existing one is returned with the size
    // and name it already has.
    if (!instance())
        instance() = create(width, height, name, dragEnabled);
    return instance();
}

CVDWebOrrerySystemDlg *CVDWebOrrerySystemDlg::create(int width, int height, const QString &name, bool dragEnabled)
{
    return orreryDialogFactory() ? orreryDialogFactory()(width, height, name, dragEnabled)
                     : new CVDWebOrrerySystemDlg(width, height, name, dragEnabled);
}

void CVDWebOrrerySystemDlg::releaseInstance()
{
    // This deletes at once, unlike releaseIfInstance, so it must not run inside one of the
    // dialog's own handlers. Without an instance it deletes null, which does nothing.
    delete instance().data();
    instance().clear();
}

void CVDWebOrrerySystemDlg::setFactory(Factory factory_)
{
    orreryDialogFactory() = std::move(factory_);
}

void CVDWebOrrerySystemDlg::loadUrl(const QString &url, const QString &)
{
    WebView *view = ensureWebView();
    if (!view)
        return;
    connect(view, &WebView::loadFinished, this, &CVDWebOrrerySystemDlg::onLoadFinished, Qt::UniqueConnection);
    view->setErrorPageEnabled(false);
    view->load(QUrl(url, QUrl::TolerantMode));
}

void CVDWebOrrerySystemDlg::runJavaScript(const QString &script)
{
    if (webView())
        webView()->runJavaScript(script);
}

QUrl CVDWebOrrerySystemDlg::url() const
{
    return webView() ? webView()->url() : QUrl();
}

void CVDWebOrrerySystemDlg::setClosesOnEscape(bool closes)
{
    // A shortcut: the page's view has the keyboard and keeps the keys it does not use.
    if (closes && !m_escape) {
        m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(m_escape, &QShortcut::activated, this, &CVDWebOrrerySystemDlg::onButtonClose);
    }
    // The shortcut is created on the first enabling and afterwards only switched on or off, so
    // disabling before that has nothing to do.
    if (m_escape)
        m_escape->setEnabled(closes);
}

void CVDWebOrrerySystemDlg::onButtonClose()
{
    emit onCloseDlg();
    done(kDialogResultClosed);
    releaseIfInstance();
}

void CVDWebOrrerySystemDlg::onLoadFinished(bool)
{
    emit webLoadFinished();
}

void CVDWebOrrerySystemDlg::keyPressEvent(QKeyEvent *event)
{
    // Esc must not close the partner pages.
    event->ignore();
}

void CVDWebOrrerySystemDlg::closeEvent(QCloseEvent *event)
{
    emit onCloseDlg();
    QDialog::closeEvent(event);
    releaseIfInstance();
}

QRect CVDWebOrrerySystemDlg::viewGeometry(int innerWidth, int innerHeight, double s) const
{
    return QRect(int(3 * s), int(48 * s), int(innerWidth - 4 * s), int(innerHeight - 48 * s));
}

void CVDWebOrrerySystemDlg::releaseIfInstance()
{
    if (instance() != this)
        return;
    // Cleared before the deferred deletion, so that a getInstance call in between makes a new
    // dialog rather than returning the one about to go.
    instance().clear();
    // Still inside our own handler: destroy once it has returned.
    deleteLater();
}
