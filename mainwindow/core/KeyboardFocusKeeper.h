#pragma once

#include <QObject>
#include <QPointer>

class CVDMainWindow;

// Keeps the keyboard with the main window when the X server would leave it nowhere: a
// dialog or box of ours that had the keyboard hides (without a window manager nothing
// hands it back), or a person clicks into the window while it is not active (no window
// manager activates on click). Installed on the application by the window.
class KeyboardFocusKeeper : public QObject
{
    Q_OBJECT
public:
    explicit KeyboardFocusKeeper(CVDMainWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void giveBackKeyboard();

    QPointer<CVDMainWindow> m_window;
};
