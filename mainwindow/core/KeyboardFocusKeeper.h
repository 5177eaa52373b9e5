#pragma once

#include <QObject>
#include <QPointer>

class CVDMainWindow;
class CVDRootObject;
class QKeyEvent;
class QQuickWidget;
class QWidget;

// Keeps the keyboard with the main window when the X server would leave it nowhere: a
// dialog or box of ours that had the keyboard hides (without a window manager nothing
// hands it back; the box queue leaves this to it), or a person clicks into the window while it is not active (no window
// manager activates on click). A view of the window's own (a panel, a bar) keeps the
// keyboard only while a text field in it is being edited: a click elsewhere in it, or
// Enter or Escape in a one-line field, hands the keys back to the canvas. While a text of
// the page is being edited, keys that reach another part of the window (a bar clicked
// meanwhile, the tabs) go to that text. Installed on the application by the window.
class KeyboardFocusKeeper : public QObject
{
    Q_OBJECT
public:
    explicit KeyboardFocusKeeper(CVDMainWindow *window);

    // What the person types into: a field of one of the window's views that has the keys, or
    // a text of the page being edited. Keys then belong there and never act as shortcuts.
    enum class Typing { Nothing, Field, PageText };
    static Typing typingInto(CVDMainWindow *window);
    // The text or art text of the current page being edited, or null.
    static CVDRootObject *editedText(CVDMainWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void giveBackKeyboard();
    // A key bound for another part of the window while a page text is edited goes to the
    // canvas, which hands it to the text; true when it went there.
    bool sendToEditedText(QWidget *receiver, QKeyEvent *event);
    // After a click or a key in view: the keys go back to the canvas unless a field of the
    // view is being edited (the click went into it).
    void settleViewKeyboard(QQuickWidget *view, bool editingEnds, const QPoint &click);

    QPointer<CVDMainWindow> m_window;
};
