#pragma once

#include <QObject>
#include <QPointer>

class CVDMainWindow;
class QQuickWidget;

// Keeps the keyboard with the main window when the X server would leave it nowhere: a
// dialog or box of ours that had the keyboard hides (without a window manager nothing
// hands it back; the box queue leaves this to it), or a person clicks into the window while it is not active (no window
// manager activates on click). A view of the window's own (a panel, a bar) keeps the
// keyboard only while a text field in it is being edited: a click elsewhere in it, or
// Enter or Escape in a one-line field, hands the keys back to the canvas. Installed on
// the application by the window.
class KeyboardFocusKeeper : public QObject
{
    Q_OBJECT
public:
    explicit KeyboardFocusKeeper(CVDMainWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void giveBackKeyboard();
    // After a click or a key in view: the keys go back to the canvas unless a field of the
    // view is being edited (the click went into it).
    void settleViewKeyboard(QQuickWidget *view, bool editingEnds, const QPoint &click);

    QPointer<CVDMainWindow> m_window;
};
