#include "E2ERealInput.h"

#include "CVDMainWindow.h"
#include "E2EDriver.h"
#include "TestHelpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickItem>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Before Xlib, whose macros take some of QEvent's names.
constexpr QEvent::Type NoEvent = QEvent::None;
constexpr QEvent::Type KeyReleaseEvent = QEvent::KeyRelease;

// Notes the last mouse and key events the application takes, while input waits for them.
class DeliveryWatch : public QObject
{
public:
    DeliveryWatch() { QCoreApplication::instance()->installEventFilter(this); }

    QEvent::Type lastType = NoEvent;
    QPoint lastGlobal;
    // Double-click events delivered: one gesture counts once for each receiver on its road
    // (the window, its widget, a view's scene).
    int doubleClicks = 0;
    quint32 lastScanCode = 0;
    // A modal window was up at some event since this was last cleared.
    bool modalSeen = false;
    // Where the application last saw the pointer, by any mouse event (the driver's own
    // in-process ones too): Qt drops a move to where it already has the pointer.
    QPoint pointer{-1, -1};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        modalSeen = modalSeen || QGuiApplication::modalWindow();
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            lastType = event->type();
            lastGlobal = static_cast<QMouseEvent *>(event)->globalPos();
            pointer = lastGlobal;
            break;
        case QEvent::MouseButtonDblClick:
            ++doubleClicks;
            break;
        case QEvent::KeyRelease:
            lastType = event->type();
            lastScanCode = static_cast<QKeyEvent *>(event)->nativeScanCode();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

std::unique_ptr<DeliveryWatch> &deliveryWatch()
{
    static std::unique_ptr<DeliveryWatch> watch;
    return watch;
}

bool g_awaitingDelivery = false;

// Awaited input that never came: each cost its whole time-out. The run lists them at its end.
QStringList &missedInput()
{
    static QStringList missed;
    return missed;
}

QString windowName(const QWindow *window)
{
    if (!window)
        return QStringLiteral("none");
    return window->title().isEmpty() ? window->objectName() : window->title();
}

void noteMissed(const QString &what, int waitedMs)
{
    const QString line = QStringLiteral("%1 never arrived (%2 ms); the keyboard was with \"%3\"")
                             .arg(what)
                             .arg(waitedMs)
                             .arg(windowName(QGuiApplication::focusWindow()));
    qInfo("end-to-end: %s", qPrintable(line));
    missedInput() << QStringLiteral("%1(%2): %3")
                         .arg(QString::fromLatin1(QTest::currentTestFunction()),
                              QString::fromLatin1(QTest::currentDataTag()), line);
}

} // namespace

// Xlib's macros (None, Bool, KeyPress…) clash with Qt's names: it comes last and stays
// in this file.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr int SettleMs = 40;
constexpr int HoverMs = 30;
constexpr int DragSteps = 8;
constexpr int DragStepMs = 15;
constexpr unsigned WheelUpButton = 4;
constexpr unsigned WheelDownButton = 5;
// An event that never comes (a window blocked by a modal one drops it) costs this much.
constexpr int DeliveryTimeoutMs = 2000;
// A typed key that no window of ours takes (the keyboard is elsewhere) costs this much.
constexpr int TypedKeyTimeoutMs = 500;

// One connection of our own, apart from Qt's, for the whole run.
Display *display()
{
    static Display *connection = XOpenDisplay(nullptr);
    if (!connection)
        qFatal("end-to-end: no X display for real input");
    return connection;
}


bool keyReleased(const DeliveryWatch &watch, quint32 code)
{
    return watch.lastType == KeyReleaseEvent && watch.lastScanCode == code;
}

// Runs the application's events until it has taken the one awaited, then once more for
// what that event posted. A modal window drops input meant for the others: once one has
// been up, the application has the fixed time instead.
void awaitDelivery(const std::function<bool(const DeliveryWatch &)> &arrived, int fallbackMs, const QString &what)
{
    const QDeadlineTimer deadline(DeliveryTimeoutMs);
    XSync(display(), False);
    DeliveryWatch &watch = *deliveryWatch();
    // Input sent from inside another wait (a click in a loop that the other's event began)
    // leaves the watch as it found it: the other then ends as soon as that loop does.
    const auto restore = qScopeGuard([&watch, type = watch.lastType, global = watch.lastGlobal,
                                      code = watch.lastScanCode, modal = watch.modalSeen] {
        watch.lastType = type;
        watch.lastGlobal = global;
        watch.lastScanCode = code;
        watch.modalSeen = modal;
    });
    // Nothing of ours ran since the input went out: what the watch holds is older, and the
    // same key or click twice in a row must not take the first one's for its own.
    watch.lastType = NoEvent;
    watch.modalSeen = QGuiApplication::modalWindow();
    TestHelpers::waitWithoutPause([&arrived, &watch] { return arrived(watch) || watch.modalSeen; }, DeliveryTimeoutMs);
    if (!arrived(watch) && watch.modalSeen) {
        QTest::qWait(fallbackMs);
        return;
    }
    if (!arrived(watch))
        noteMissed(what, int(DeliveryTimeoutMs - deadline.remainingTime()));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Where the server puts the pointer sent there: it stays on the screen.
QPoint onScreen(const QPoint &global)
{
    const int screen = DefaultScreen(display());
    return QPoint(qBound(0, global.x(), DisplayWidth(display(), screen) - 1),
                  qBound(0, global.y(), DisplayHeight(display(), screen) - 1));
}

// The server has every event once this returns; the application then takes them: all of
// them, when input awaits delivery, else for a fixed time.
void flushAndSettle(int ms = SettleMs, QEvent::Type awaited = NoEvent, const QPoint &global = QPoint())
{
    if (g_awaitingDelivery && awaited != NoEvent) {
        const QPoint at = onScreen(global);
        awaitDelivery([awaited, at](const DeliveryWatch &watch) {
            return watch.lastType == awaited && watch.lastGlobal == at;
        }, ms, QStringLiteral("a %1 at %2,%3 (under it: \"%4\")")
                   .arg(awaited == QEvent::MouseMove ? QStringLiteral("move")
                        : awaited == QEvent::MouseButtonPress ? QStringLiteral("press") : QStringLiteral("release"))
                   .arg(at.x()).arg(at.y()).arg(windowName(QGuiApplication::topLevelAt(at))));
        return;
    }
    XSync(display(), False);
    QTest::qWait(ms);
}

// Where the server has the pointer: a move there makes no event to wait for.
QPoint pointerNow()
{
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned mask = 0;
    XQueryPointer(display(), DefaultRootWindow(display()), &root, &child, &rootX, &rootY, &x, &y, &mask);
    return QPoint(rootX, rootY);
}

QPoint toGlobal(const QPoint &windowPos)
{
    return E2E::window()->mapToGlobal(windowPos);
}

void moveGlobal(const QPoint &global)
{
    XTestFakeMotionEvent(display(), -1, global.x(), global.y(), CurrentTime);
}

unsigned xButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton:
        return 3;
    case Qt::MiddleButton:
        return 2;
    default:
        return 1;
    }
}

// Moves the pointer and gives the application a moment to take the move.
void hoverGlobal(const QPoint &global, int ms = HoverMs)
{
    const QPoint target = onScreen(global);
    const bool moves = !g_awaitingDelivery || (pointerNow() != target && deliveryWatch()->pointer != target);
    moveGlobal(global);
    flushAndSettle(ms, moves ? QEvent::MouseMove : NoEvent, global);
}

void clickGlobal(const QPoint &global, Qt::MouseButton button)
{
    hoverGlobal(global);
    XTestFakeButtonEvent(display(), xButton(button), True, CurrentTime);
    XTestFakeButtonEvent(display(), xButton(button), False, CurrentTime);
    flushAndSettle(SettleMs, QEvent::MouseButtonRelease, global);
}

KeySym keySymOf(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return XK_a + (qtKey - Qt::Key_A);
    // The printable ASCII keys have their character as key symbol.
    if (qtKey >= Qt::Key_Space && qtKey <= Qt::Key_AsciiTilde)
        return KeySym(qtKey);
    switch (qtKey) {
    case Qt::Key_Return:
        return XK_Return;
    case Qt::Key_Enter:
        return XK_KP_Enter;
    case Qt::Key_Escape:
        return XK_Escape;
    case Qt::Key_Delete:
        return XK_Delete;
    case Qt::Key_Backspace:
        return XK_BackSpace;
    case Qt::Key_Tab:
        return XK_Tab;
    case Qt::Key_Left:
        return XK_Left;
    case Qt::Key_Right:
        return XK_Right;
    case Qt::Key_Up:
        return XK_Up;
    case Qt::Key_Down:
        return XK_Down;
    case Qt::Key_Home:
        return XK_Home;
    case Qt::Key_End:
        return XK_End;
    case Qt::Key_Shift:
        return XK_Shift_L;
    case Qt::Key_Control:
        return XK_Control_L;
    case Qt::Key_Alt:
        return XK_Alt_L;
    default:
        break;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return XK_F1 + (qtKey - Qt::Key_F1);
    return NoSymbol;
}

struct KeyStroke
{
    KeyCode code = 0;
    bool needsShift = false;
};

// The key that makes the symbol, and whether Shift must be held for it.
KeyStroke strokeOf(KeySym symbol)
{
    KeyStroke stroke;
    stroke.code = XKeysymToKeycode(display(), symbol);
    if (stroke.code != 0)
        stroke.needsShift = XkbKeycodeToKeysym(display(), stroke.code, 0, 0) != symbol
            && XkbKeycodeToKeysym(display(), stroke.code, 0, 1) == symbol;
    return stroke;
}

void sendKey(KeyCode code, bool press)
{
    XTestFakeKeyEvent(display(), code, press ? True : False, CurrentTime);
}

QList<KeyCode> modifierCodes(Qt::KeyboardModifiers modifiers, bool shift)
{
    QList<KeyCode> codes;
    if (modifiers & Qt::AltModifier)
        codes << XKeysymToKeycode(display(), XK_Alt_L);
    if ((modifiers & Qt::ShiftModifier) || shift)
        codes << XKeysymToKeycode(display(), XK_Shift_L);
    if (modifiers & Qt::ControlModifier)
        codes << XKeysymToKeycode(display(), XK_Control_L);
    return codes;
}

// Gives the key let go last, whose release says the application has taken the stroke: a
// modifier held around the key, else the key (0 when no key makes the symbol).
quint32 strike(KeySym symbol, Qt::KeyboardModifiers modifiers)
{
    const KeyStroke stroke = strokeOf(symbol);
    if (stroke.code == 0) {
        qWarning("end-to-end: no key on the keyboard makes the symbol 0x%lx", symbol);
        return 0;
    }
    const QList<KeyCode> held = modifierCodes(modifiers, stroke.needsShift);
    for (KeyCode code : held)
        sendKey(code, true);
    sendKey(stroke.code, true);
    sendKey(stroke.code, false);
    for (auto it = held.crbegin(); it != held.crend(); ++it)
        sendKey(*it, false);
    return held.isEmpty() ? stroke.code : held.first();
}

bool hasWindowManager(Display *connection)
{
    const Atom check = XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0)
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(connection, DefaultRootWindow(connection), check, 0, 1, False,
                                          AnyPropertyType, &type, &format, &count, &remaining, &data);
    const bool found = status == Success && data && count > 0;
    if (data)
        XFree(data);
    return found;
}

} // namespace

namespace E2E::real {

void click(const QPoint &windowPos, Qt::MouseButton button)
{
    clickGlobal(toGlobal(windowPos), button);
}

void clickQueued(const QPoint &windowPos)
{
    moveGlobal(toGlobal(windowPos));
    XTestFakeButtonEvent(display(), 1, True, CurrentTime);
    XTestFakeButtonEvent(display(), 1, False, CurrentTime);
    XSync(display(), False);
}

bool click(const QString &objectName)
{
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        const int left = int(E2E::StepTimeoutMs - elapsed.elapsed());
        QPointer<QQuickItem> target = E2E::waitForClickableItem(objectName, qMax(0, left));
        if (!target)
            return false;
        const QPoint centre = E2E::windowRect(target).center();
        const QPoint global = toGlobal(centre);
        hoverGlobal(global);
        // The pointer's arrival may raise a tip or start a move: the press goes only where
        // the item still takes it.
        if (target && E2E::windowRect(target).center() == centre && E2E::takesPressAt(target, centre)) {
            XTestFakeButtonEvent(display(), 1, True, CurrentTime);
            XTestFakeButtonEvent(display(), 1, False, CurrentTime);
            flushAndSettle(SettleMs, QEvent::MouseButtonRelease, global);
            return true;
        }
        if (elapsed.elapsed() > E2E::StepTimeoutMs)
            return false;
    }
}

bool chooseInOpenMenu(const QString &entry)
{
    QMenu *menu = nullptr;
    if (!QTest::qWaitFor([&menu] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        }, E2E::StepTimeoutMs))
        return false;
    for (QAction *action : menu->actions()) {
        if (action->isVisible() && action->text() == entry) {
            click(E2E::window()->mapFromGlobal(menu->mapToGlobal(menu->actionGeometry(action).center())));
            return QTest::qWaitFor([menu] { return !menu->isVisible(); }, E2E::StepTimeoutMs);
        }
    }
    menu->close();
    return false;
}

void click(QWidget *widget)
{
    if (!widget)
        return;
    // Another window's widget: its click may come while the main window waits for its own.
    const bool awaiting = g_awaitingDelivery;
    g_awaitingDelivery = false;
    clickGlobal(widget->mapToGlobal(widget->rect().center()), Qt::LeftButton);
    g_awaitingDelivery = awaiting;
}

bool doubleClick(const QPoint &windowPos)
{
    const QPoint global = toGlobal(windowPos);
    hoverGlobal(global);
    std::unique_ptr<DeliveryWatch> ownWatch;
    if (!deliveryWatch())
        ownWatch = std::make_unique<DeliveryWatch>();
    DeliveryWatch &watch = deliveryWatch() ? *deliveryWatch() : *ownWatch;
    const int before = watch.doubleClicks;
    // Qt pairs two presses by the X server's time stamps, not by when it reads them: sent in
    // one burst, the second press is stamped within the double-click time of the first
    // however busy the machine is.
    for (int press = 0; press < 2; ++press) {
        XTestFakeButtonEvent(display(), 1, True, CurrentTime);
        XTestFakeButtonEvent(display(), 1, False, CurrentTime);
    }
    XSync(display(), False);
    const QPoint at = onScreen(global);
    watch.lastType = NoEvent;
    const auto taken = [&watch, before, at] {
        return watch.doubleClicks > before && watch.lastType == QEvent::MouseButtonRelease && watch.lastGlobal == at;
    };
    if (!TestHelpers::waitWithoutPause(taken, E2E::StepTimeoutMs)) {
        noteMissed(QStringLiteral("a double click at %1,%2").arg(at.x()).arg(at.y()), E2E::StepTimeoutMs);
        return false;
    }
    QCoreApplication::processEvents();
    return true;
}

void moveTo(const QPoint &windowPos)
{
    hoverGlobal(toGlobal(windowPos));
}

void drag(const QPoint &from, const QPoint &to)
{
    moveTo(from);
    XTestFakeButtonEvent(display(), 1, True, CurrentTime);
    flushAndSettle(HoverMs, QEvent::MouseButtonPress, toGlobal(from));
    for (int step = 1; step <= DragSteps; ++step) {
        hoverGlobal(toGlobal(from + (to - from) * step / DragSteps), DragStepMs);
    }
    XTestFakeButtonEvent(display(), 1, False, CurrentTime);
    flushAndSettle(SettleMs, QEvent::MouseButtonRelease, toGlobal(to));
}

void press(const QPoint &windowPos)
{
    moveTo(windowPos);
    XTestFakeButtonEvent(display(), 1, True, CurrentTime);
    flushAndSettle();
}

void release()
{
    XTestFakeButtonEvent(display(), 1, False, CurrentTime);
    flushAndSettle();
}

void wheel(const QPoint &windowPos, int notches, Qt::KeyboardModifiers modifiers)
{
    moveTo(windowPos);
    const QList<KeyCode> held = modifierCodes(modifiers, false);
    for (const KeyCode code : held)
        sendKey(code, true);
    const unsigned button = notches > 0 ? WheelUpButton : WheelDownButton;
    for (int i = 0; i < qAbs(notches); ++i) {
        XTestFakeButtonEvent(display(), button, True, CurrentTime);
        XTestFakeButtonEvent(display(), button, False, CurrentTime);
    }
    for (auto it = held.crbegin(); it != held.crend(); ++it)
        sendKey(*it, false);
    flushAndSettle();
}

void key(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const KeySym symbol = keySymOf(qtKey);
    if (symbol == NoSymbol) {
        qWarning("end-to-end: no key symbol for Qt key 0x%x", qtKey);
        return;
    }
    const quint32 code = strike(symbol, modifiers);
    if (!g_awaitingDelivery) {
        flushAndSettle();
        return;
    }
    awaitDelivery([code](const DeliveryWatch &watch) { return keyReleased(watch, code); }, SettleMs,
                  QStringLiteral("the key 0x%1 (modifiers 0x%2)").arg(qtKey, 0, 16).arg(int(modifiers), 0, 16));
}

void type(const QString &text)
{
    // Typing goes to whichever of our windows holds the keyboard, modal or not: each key
    // waits until the application has taken it. Keys sent in one burst can miss the line
    // they were meant for while a file dialog's completer opens and closes.
    std::unique_ptr<DeliveryWatch> ownWatch;
    if (!deliveryWatch())
        ownWatch = std::make_unique<DeliveryWatch>();
    DeliveryWatch &watch = deliveryWatch() ? *deliveryWatch() : *ownWatch;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) {
            qWarning("end-to-end: typing only knows plain ASCII");
            continue;
        }
        const KeySym symbol = KeySym(c.unicode());
        const quint32 code = strike(symbol, Qt::NoModifier);
        XSync(display(), False);
        watch.lastType = NoEvent;
        TestHelpers::waitWithoutPause([&watch, code] { return keyReleased(watch, code); }, TypedKeyTimeoutMs);
        if (!keyReleased(watch, code))
            noteMissed(QStringLiteral("the typed \"%1\"").arg(c), TypedKeyTimeoutMs);
        QCoreApplication::processEvents();
    }
}

AwaitDelivery::AwaitDelivery()
{
    deliveryWatch() = std::make_unique<DeliveryWatch>();
    g_awaitingDelivery = true;
}

AwaitDelivery::~AwaitDelivery()
{
    g_awaitingDelivery = false;
    deliveryWatch().reset();
}

QStringList undelivered()
{
    return missedInput();
}

bool windowManagerRunning()
{
    return hasWindowManager(display());
}

bool waitForWindowManager(int timeoutMs)
{
    Display *connection = XOpenDisplay(nullptr);
    if (!connection)
        return false;
    bool found = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!(found = hasWindowManager(connection)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XCloseDisplay(connection);
    return found;
}

} // namespace E2E::real
