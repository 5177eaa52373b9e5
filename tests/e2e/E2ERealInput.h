#pragma once

#include "E2EWaits.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <Qt>

class QWidget;

// A person's input: events sent through the X server (XTest) to positions on the screen,
// so that the X server, the window manager and Qt route them (focus, activation,
// modality) as they route a user's. Each call returns once the server has the events
// and the application has had a moment to take them; an event that opens a modal box
// returns only when the box has closed, so arm whatever answers the box first.
namespace E2E::real {

// Mouse, at positions in the main window's coordinates.
void click(const QPoint &windowPos, Qt::MouseButton button = Qt::LeftButton);
// A click that reaches the X server and the application's connection, but not its event
// loop: for input made while the window is busy, the caller then keeps it busy.
void clickQueued(const QPoint &windowPos);
// The centre of the item of that objectName once it shows, is enabled, stands still and
// would take the press there; false when it never does.
bool click(const QString &objectName);
// The centre of a widget of any window (a message box's button).
void click(QWidget *widget);
// Picks the shown entry of that text in the menu that opens next, with a click; false when
// no menu opens or it holds no such entry (the menu is then closed).
bool chooseInOpenMenu(const QString &entry);
// Two clicks within the double-click time, at one place; false when the application did not
// take them as a double click.
bool doubleClick(const QPoint &windowPos);
void drag(const QPoint &from, const QPoint &to);
// The left button held down at the position, and let go where the pointer then is (moveTo
// in between drags): a held button.
void press(const QPoint &windowPos);
void release();
// Wheel notches at the position: positive away from the user (up), negative towards; the
// modifiers are held around them.
void wheel(const QPoint &windowPos, int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Moves the pointer only.
void moveTo(const QPoint &windowPos);

// While one lives, the calls above and key() return once the application has taken the
// last event they sent (and run what it posted in answer) instead of after fixed pauses:
// for much input to a window that is ready for it. Each drag step still waits for its own
// move, so the application sees every point. The click on a widget of another window (a
// message box's button) keeps its pauses.
class AwaitDelivery
{
public:
    AwaitDelivery();
    ~AwaitDelivery();
    AwaitDelivery(const AwaitDelivery &) = delete;
    AwaitDelivery &operator=(const AwaitDelivery &) = delete;
};

// Keyboard: one press and release of the key with the modifiers held around it. Letters,
// digits, the punctuation of a US keyboard and the named keys that shortcuts use.
void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types plain ASCII text, holding Shift where the US keyboard needs it.
void type(const QString &text);

// The awaited input of this run that never came, one line each with its test function: each
// cost its whole time-out (input dropped for a modal window is not counted).
QStringList undelivered();

// True when a window manager runs on the display (the runner starts one unless a test
// asks for none).
bool windowManagerRunning();
// Waits up to timeoutMs for the window manager to come up; the driver calls it before
// the application starts.
bool waitForWindowManager(int timeoutMs);

} // namespace E2E::real
