#include "KeyboardFocusKeeper.h"

#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "IVdPage.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTimer>
#include <QWindow>

namespace {

bool isTextField(const QQuickItem *item)
{
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        && !item->property("readOnly").toBool();
}

// A popup (a list opened from a button) takes keys of its own while it is open.
bool isInPopup(const QQuickItem *item)
{
    for (; item; item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem"))
            return true;
    }
    return false;
}

// A view of the window's own that is not a page covering it: those take the keys they need.
QQuickWidget *panelView(QObject *watched, CVDMainWindow *window)
{
    auto *view = qobject_cast<QQuickWidget *>(watched);
    if (!view || view->window() != window || window->isModalPageUp())
        return nullptr;
    // A page laid over the whole window (My page) is no panel: it keeps the keys it has.
    if (view != window->quickWidget() && view->width() >= window->width() && view->height() >= window->height())
        return nullptr;
    return view;
}

} // namespace

KeyboardFocusKeeper::KeyboardFocusKeeper(CVDMainWindow *window)
    : QObject(window)
    , m_window(window)
{
    qApp->installEventFilter(this);
}

bool KeyboardFocusKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_window || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    const QEvent::Type type = event->type();
    // A modal window (a message box) held the keys while it was up, whether or not it was
    // still the active window as it hid.
    if (type == QEvent::Hide && widget->isWindow() && widget != m_window
        && (widget->isActiveWindow() || widget->isModal())) {
        // After the hide has run its course: another window of ours may take over.
        QTimer::singleShot(0, this, &KeyboardFocusKeeper::giveBackKeyboard);
    } else if (type == QEvent::MouseButtonPress && widget->window() == m_window && !m_window->isActiveWindow()
               && !QApplication::activeModalWidget()) {
        m_window->activateWindow();
    }
    if (type == QEvent::MouseButtonRelease) {
        if (QQuickWidget *view = panelView(watched, m_window)) {
            const QPoint click = static_cast<QMouseEvent *>(event)->pos();
            QPointer<QQuickWidget> guarded(view);
            // Once the click has done its work: it may open a page or give a field the keys.
            QTimer::singleShot(0, this, [this, guarded, click] {
                if (guarded)
                    settleViewKeyboard(guarded, false, click);
            });
        }
    } else if ((type == QEvent::KeyPress || type == QEvent::KeyRelease)
               && sendToEditedText(widget, static_cast<QKeyEvent *>(event))) {
        return true;
    }
    if (type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool ends = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
        QQuickWidget *view = ends ? panelView(watched, m_window) : nullptr;
        QQuickItem *focused = view ? view->quickWindow()->activeFocusItem() : nullptr;
        // A one-line field ends its edit with these keys; a text of several lines takes Enter.
        if (focused && focused->inherits("QQuickTextInput")) {
            QPointer<QQuickWidget> guarded(view);
            QTimer::singleShot(0, this, [this, guarded] {
                if (guarded)
                    settleViewKeyboard(guarded, true, QPoint());
            });
        }
    }
    return false;
}

void KeyboardFocusKeeper::settleViewKeyboard(QQuickWidget *view, bool editingEnds, const QPoint &click)
{
    if (!m_window || !view->hasFocus() || !panelView(view, m_window) || QApplication::activeModalWidget()
        || QApplication::activePopupWidget())
        return;
    QQuickItem *focused = view->quickWindow()->activeFocusItem();
    if (isInPopup(focused))
        return;
    // A field clicked into, or a control that records keys (a shortcut's field), keeps them.
    const bool takesKeys = isTextField(focused) || (focused && focused->activeFocusOnTab());
    if (!editingEnds && takesKeys && focused->contains(focused->mapFromScene(QPointF(click))))
        return;
    // The field a click left keeps no claim on the keys for when the view is clicked again.
    if (isTextField(focused)) {
        if (QQuickItem *root = view->rootObject())
            root->forceActiveFocus(Qt::OtherFocusReason);
    }
    m_window->takeKeyboard();
}

CVDRootObject *KeyboardFocusKeeper::editedText(CVDMainWindow *window)
{
    IVdPage *page = window ? window->GetCurrentPage() : nullptr;
    CVDRootObject *edited = page ? page->getEditingObject() : nullptr;
    if (!edited || (edited->GetType() != ObjectType::Text && edited->GetType() != ObjectType::ArtText))
        return nullptr;
    return edited;
}

KeyboardFocusKeeper::Typing KeyboardFocusKeeper::typingInto(CVDMainWindow *window)
{
    if (auto *view = qobject_cast<QQuickWidget *>(QApplication::focusWidget())) {
        if (isTextField(view->quickWindow()->activeFocusItem()))
            return Typing::Field;
    }
    return editedText(window) ? Typing::PageText : Typing::Nothing;
}

bool KeyboardFocusKeeper::sendToEditedText(QWidget *receiver, QKeyEvent *event)
{
    // Only the key's first receiver: keys the text leaves go on to the window from the canvas.
    if (!m_window || receiver != QApplication::focusWidget() || receiver->window() != m_window
        || m_window->isModalPageUp() || QApplication::activePopupWidget())
        return false;
    CVDGraphicsView *canvas = m_window->getCurrentCanvasView();
    if (!canvas || !canvas->isVisible() || receiver == canvas || canvas->isAncestorOf(receiver)
        || typingInto(m_window) != Typing::PageText)
        return false;
    canvas->setFocus(Qt::OtherFocusReason);
    QApplication::sendEvent(canvas, event);
    return true;
}

void KeyboardFocusKeeper::giveBackKeyboard()
{
    if (!m_window || !m_window->isVisible() || m_window->isMinimized())
        return;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    const QWindow *focus = QGuiApplication::focusWindow();
    if (focus && focus->isVisible())
        return;
    m_window->takeKeyboard();
}
