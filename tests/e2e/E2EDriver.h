#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

#include "E2EWaits.h"

// Where the shipped settings point the cloud, so where a fake cloud listens.
inline constexpr quint16 CloudPort = 8610;

class CVDMainWindow;
class CVDTooltip;
class QQuickItem;
class QQuickWidget;

// Drives the real application from inside it: the test class runs once the main window
// is shown, finds QML items by objectName in the main view and every hosted view, sends
// mouse and key events to the window as a user would, and keeps screenshots.
namespace E2E {

// How long a wait of the driver's may last, unless the caller says otherwise.
using TestHelpers::StepTimeoutMs;

// main() of an end-to-end test: starts the application through its real start-up and
// returns the test result. The command line goes to Qt Test, not to the application.
int run(int argc, char **argv, const std::function<QObject *()> &makeTest);
// The same, with a command line for the application (files to open at start-up).
int run(int argc, char **argv, const std::function<QObject *()> &makeTest, const QStringList &appArguments);
// Several test classes in one start, one after the other: each finds the application as
// the one before left it.
int runInOrder(int argc, char **argv, const QList<std::function<QObject *()>> &makeTests,
               const QStringList &appArguments = {});

// Several test classes may share one program, so that it is linked once; each run still
// starts a fresh application. A class registered here (INKVANE_E2E_CLASS below) runs in
// place of the program's own when the environment variable INKVANE_E2E_CLASS names it;
// appArguments, when given, makes the application's command line just before start.
bool registerTest(const char *name, const std::function<QObject *()> &makeTest,
                  const std::function<QStringList()> &appArguments = {});

// How a start of this program in a phase ended.
struct PhaseEnd
{
    bool finished = false; // false: it did not end in time and was killed
    bool crashed = false; // ended by a signal
    int exitCode = -1;
    bool succeeded() const { return finished && !crashed && exitCode == 0; }
};
// Runs this program again with variable set to phase in environment (by default this
// process's), its output passed on, and waits for it (timeoutMs -1: without a limit).
PhaseEnd runInPhase(const char *variable, const QString &phase, int timeoutMs,
                    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

// The login page the application shows at start without a saved login is closed by the
// driver whenever it shows, unless a run keeps it (call before run() or from a test).
void keepLoginPage(bool keep);

// The recovery copies that the ending signal keeps are removed after the run, so that a
// later start in this home is not offered them, unless a run keeps them (call before run()
// or from a test).
void keepRecoveryCopies(bool keep);

CVDMainWindow *window();
// The tip shown now, or null.
CVDTooltip* shownTooltip();
// The item of that objectName in the main view or any hosted view, or null.
QQuickItem *item(const QString &objectName);
// The entry of a combo box's open list (the list lives in the window's overlay): the one named
// "<comboName>_<entry>", or one that shows entry as its text.
QQuickItem *comboEntry(const QString &comboName, const QString &entry);
// The view that shows the item.
QQuickWidget *viewOf(QQuickItem *item);
// The item's rectangle in window coordinates.
QRect windowRect(QQuickItem *item);
// The "text" of the item of that objectName; empty when there is no such item.
QString itemText(const QString &objectName);
// A point of the canvas's scene (page units) in window coordinates.
QPoint toWindow(QPointF scenePos);

// Waits (polling, up to timeoutMs) until the item exists and is visible.
QQuickItem *waitForItem(const QString &objectName, int timeoutMs = StepTimeoutMs);
// Waits until the item is visible and has kept its place over a few polls: a bar that lays
// itself out again as its rows show moves its buttons after they first show. Gives the
// item as it is when it never stands still, null when it never showed.
QQuickItem *waitForSteadyItem(const QString &objectName, int timeoutMs = StepTimeoutMs);
// Whether a person's left press at the window position would come to the item: its view is
// the window there (no other window or widget over it) and nothing over it in the view
// takes the press first.
bool takesPressAt(QQuickItem *item, const QPoint &windowPos);
// Waits until the item shows, is enabled, has kept its place over a few polls and would take
// a press at its centre; null when it never does (why is logged).
QQuickItem *waitForClickableItem(const QString &objectName, int timeoutMs = StepTimeoutMs);
// The visible item of that objectName below root, depth first, or null: the main view keeps
// hidden copies of some panels (one right panel per open document).
QQuickItem *shownIn(QQuickItem *root, const QString &objectName);
// Waits (polling, up to timeoutMs) for a visible item of that objectName in the main view.
QQuickItem *waitForShown(const QString &objectName, int timeoutMs = StepTimeoutMs);
// Mouse and key events through the window, routed by position like a user's. (No wait for
// the item to stand still, as real::click has: the click lands in the same turn its place
// is read, so the item cannot move in between.)
bool click(const QString &objectName);
void clickAt(const QPoint &windowPos);
void drag(const QPoint &from, const QPoint &to);
void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types plain ASCII text, key by key, into the item that has the keyboard.
void typeText(const QString &text);
// Opens the menu of the button with that objectName and picks the entry with that text,
// both with a person's clicks through the X server; false when either never showed.
bool chooseMenuEntry(const QString &buttonObjectName, const QString &entry);

// The application log so far.
QString logText();
// The X server's picture of the screen.
QImage grabScreen();
// Waits until that picture is still, then saves it as <artifacts>/<name>.png.
QImage shot(const QString &name);
// Saves the picture as it is at once, for a moment that never stands still (a load that
// is under way).
QImage shotNow(const QString &name);
// A pixel of the screen's picture, at a position in window coordinates.
QColor pixelAt(const QImage &screen, const QPoint &windowPos);
// Waits until the screen shows the colour at the window position (the picture is taken
// again until it does); the last picture is saved under name.
bool waitForPixel(const QString &name, const QPoint &windowPos, const QColor &expected, int timeoutMs = StepTimeoutMs);

// QML warnings of every engine since the last call, which clears them, and the errors
// of every view whose page failed to load.
QStringList takeQmlWarnings();

} // namespace E2E

// Registers a test class that runs in a program shared with other areas.
#define INKVANE_E2E_CLASS(name, Class, ...)                                                      \
    static const bool inkvaneE2ERegistered_##Class =                                             \
        E2E::registerTest(#name, [] { return static_cast<QObject *>(new Class); }, ##__VA_ARGS__);
