#include "E2EDriver.h"

#include "COperGuideController.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDTooltip.h"
#include "E2ERealInput.h"
#include "Log.h"
#include "StartUp.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QUuid>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QMenu>
#include <QMutex>
#include <QPointer>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QScreen>
#include <QSet>
#include <QStyleHints>
#include <QStandardPaths>
#include <QThread>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <vector>

namespace {

constexpr int PollMs = 50;
constexpr int NotRun = 99;
constexpr int SettleTimeoutMs = 5000;

// The test classes of this start, run one after the other.
QList<std::function<QObject *()>> g_makeTests;
QStringList g_testArguments;
int g_result = NotRun;
QtMessageHandler g_previousHandler = nullptr;
QtMessageHandler g_testLogHandler = nullptr;
bool g_classRunning = false;
QMutex g_warningMutex;
QStringList g_warnings;
QSet<QQmlEngine *> g_watchedEngines;
bool g_keepLoginPage = false;
bool g_keepRecoveryCopies = false;
QString g_workingFolder;
bool g_loginPageWatched = false;
// Where the keyboard was before the login page took it: it goes back there.
QPointer<QWidget> g_focusBeforeLogin;

void noteFocusBeforeLogin(const QString &pageData)
{
    CVDMainWindow *window = E2E::window();
    if (!g_keepLoginPage && window && pageData.startsWith(QStringLiteral("pageName=") + window->getLoginQmlName()))
        g_focusBeforeLogin = QApplication::focusWidget();
}

void closeLoginPage()
{
    CVDMainWindow *window = E2E::window();
    // The page may come before the window shows: it exists, hidden with the window.
    if (g_keepLoginPage || !window || !window->checkQmlDialogExists(window->getLoginQmlName()))
        return;
    // Given back first, so that the close hands the keyboard to nobody new.
    if (g_focusBeforeLogin)
        g_focusBeforeLogin->setFocus(Qt::OtherFocusReason);
    else if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    window->closeDialog(window->getLoginQmlName(), {{QStringLiteral("modal_result"), QStringLiteral("cancel")}});
}

// The login page may come at any time of the start-up; it goes once it has been shown.
void watchLoginPage()
{
    CVDMainWindow *window = E2E::window();
    if (g_loginPageWatched || !window)
        return;
    g_loginPageWatched = true;
    QObject::connect(window, &CVDMainWindow::settingPageChanged, window, noteFocusBeforeLogin, Qt::DirectConnection);
    QObject::connect(window, &CVDMainWindow::settingPageChanged, window, closeLoginPage, Qt::QueuedConnection);
    closeLoginPage();
}

// The pages' timers and animations run on the animation clock, which warns when they leave
// it in a state it does not expect.
bool isAnimationClockWarning(const QString &message)
{
    return message.startsWith(QLatin1String("QUnifiedTimer::"));
}

void recordWarning(const QString &text)
{
    QMutexLocker lock(&g_warningMutex);
    g_warnings << text;
}

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        const QString category = QString::fromLatin1(context.category ? context.category : "");
        if (category.startsWith(QLatin1String("qml")) || category == QLatin1String("js")
            || message.contains(QLatin1String(".qml")) || isAnimationClockWarning(message))
            recordWarning(message);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Qt Test takes every message while a class runs, and hands none on. The animation clock's
// warnings come only from the event loop: a handler put over Qt Test's at the run's first
// turn of the loop counts every one of them and hands all messages on to Qt Test.
void testRunHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && isAnimationClockWarning(message))
        recordWarning(message);
    if (g_testLogHandler)
        g_testLogHandler(type, context, message);
}

QList<QQuickWidget *> allViews()
{
    QList<QQuickWidget *> views;
    CVDMainWindow *window = E2E::window();
    if (!window)
        return views;
    if (window->quickWidget())
        views << window->quickWidget();
    const auto dialogs = window->getQuickDialogMap();
    for (QQuickWidget *view : dialogs)
        views << view;
    return views;
}

// Every engine's own warnings too: some reach no message handler.
void watchEngines()
{
    for (QQuickWidget *view : allViews()) {
        QQmlEngine *engine = view->engine();
        if (!engine || g_watchedEngines.contains(engine))
            continue;
        g_watchedEngines.insert(engine);
        QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError> &warnings) {
            for (const QQmlError &warning : warnings)
                recordWarning(warning.toString());
        });
        QObject::connect(engine, &QObject::destroyed, [engine] { g_watchedEngines.remove(engine); });
    }
}

QQuickItem *findIn(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findIn(child, name))
            return found;
    }
    return nullptr;
}

bool windowShown()
{
    CVDMainWindow *window = E2E::window();
    return window && window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed()
        && window->quickWidget() && window->quickWidget()->rootObject();
}

void runTest()
{
    if (QThread::currentThread()->loopLevel() > 1) {
        QTimer::singleShot(PollMs, qApp, runTest);
        return;
    }
    watchEngines();
    closeLoginPage();
    g_result = 0;
    for (const std::function<QObject *()> &makeTest : qAsConst(g_makeTests)) {
        std::unique_ptr<QObject> test(makeTest());
        // Only while Qt Test logs: it puts back its own predecessor when the class ends.
        g_classRunning = true;
        QTimer::singleShot(0, qApp, [] {
            if (g_classRunning)
                g_testLogHandler = qInstallMessageHandler(testRunHandler);
        });
        g_result += QTest::qExec(test.get(), g_testArguments);
        g_classRunning = false;
    }
    // Passing still, but each one sat out a time-out: worth mending where it happens.
    const QStringList missed = E2E::real::undelivered();
    if (!missed.isEmpty())
        qInfo("end-to-end: %d awaited input events never arrived:\n  %s", int(missed.size()),
              qPrintable(missed.join(QLatin1String("\n  "))));
    g_workingFolder = CVDAppSetting::GetInstance()->getDocDataPath();
    // Ends the run the way a SIGTERM does, so shutdown takes its ordinary road.
    ::raise(SIGTERM);
}

void startWhenShown()
{
    auto *timer = new QTimer(qApp);
    auto *elapsed = new QElapsedTimer;
    elapsed->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, elapsed] {
        watchLoginPage();
        // Never from inside a nested loop (a modal wait of the application): the test
        // would sit on top of it and the wait could not end before the test did.
        if (windowShown() && QThread::currentThread()->loopLevel() <= 1) {
            timer->stop();
            timer->deleteLater();
            delete elapsed;
            QTimer::singleShot(0, qApp, runTest);
        } else if (elapsed->elapsed() > E2E::StepTimeoutMs) {
            timer->stop();
            qCritical("end-to-end: the main window was not shown in time");
            ::raise(SIGTERM);
        }
    });
    timer->start(PollMs);
}

void onApplicationStarted()
{
    if (g_makeTests.isEmpty())
        return;
    g_previousHandler = qInstallMessageHandler(messageHandler);
    // A blinking text cursor repaints the whole window twice a second, which a software
    // renderer pays for in full: a steady cursor keeps an idle window idle.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    QApplication::setCursorFlashTime(0);
    startWhenShown();
}

// The signal that ends a run keeps its changed documents for the next start; a later run
// in this home starts afresh unless the run keeps them. A linked folder is not entered, and
// only session folders (named by an id) go: the rest is the person's.
void forgetRecoveryCopies(const QString &workingFolder)
{
    const QFileInfo root(QDir::cleanPath(workingFolder));
    if (workingFolder.isEmpty() || root.isSymLink() || !root.isDir())
        return;
    const QFileInfoList sessions =
        QDir(root.filePath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &session : sessions)
        if (!QUuid::fromString(session.fileName()).isNull())
            QDir(session.absoluteFilePath()).removeRecursively();
}

// Shots are written beside the run: encoding a screen costs about as much as taking it.
QThreadPool &shotWriters()
{
    static QThreadPool writers;
    return writers;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(onApplicationStarted)

namespace E2E {

int run(int argc, char **argv, const std::function<QObject *()> &makeTest)
{
    return run(argc, argv, makeTest, QStringList());
}

namespace {

struct RegisteredTest {
    std::function<QObject *()> makeTest;
    std::function<QStringList()> appArguments;
};

// Filled by static initialisers, before main.
QHash<QString, RegisteredTest> &registeredTests()
{
    static QHash<QString, RegisteredTest> tests;
    return tests;
}

// The operation guide has been shown on this data folder: no run meets it unless it
// removes this record.
void recordGuideShown()
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/inkvane/");
    QDir().mkpath(folder);
    QFile record(folder + QStringLiteral("guide_record"));
    if (record.open(QIODevice::WriteOnly | QIODevice::Truncate))
        record.write("{\"" + COperGuideController::recordKey().toUtf8() + "\":false}");
}

} // namespace

bool registerTest(const char *name, const std::function<QObject *()> &makeTest,
                  const std::function<QStringList()> &appArguments)
{
    registeredTests().insert(QString::fromLatin1(name), {makeTest, appArguments});
    return true;
}

int run(int argc, char **argv, const std::function<QObject *()> &makeTest, const QStringList &programArguments)
{
    return runInOrder(argc, argv, {makeTest}, programArguments);
}

int runInOrder(int argc, char **argv, const QList<std::function<QObject *()>> &makeTests,
               const QStringList &programArguments)
{
    recordGuideShown();
    QList<std::function<QObject *()>> chosenTests = makeTests;
    QStringList appArguments = programArguments;
    const QString chosen = qEnvironmentVariable("INKVANE_E2E_CLASS");
    if (!chosen.isEmpty()) {
        const auto found = registeredTests().constFind(chosen);
        if (found == registeredTests().constEnd()) {
            qCritical("end-to-end: no test class is registered as \"%s\"", qPrintable(chosen));
            return 1;
        }
        chosenTests = {found->makeTest};
        // Before the test is armed: a maker may start services on an application object
        // of its own, which must not start the test.
        appArguments = found->appArguments ? found->appArguments() : QStringList();
    }
    g_makeTests = chosenTests;
    // The runner starts the window manager beside us: the window must meet it, as on a desktop.
    if (qEnvironmentVariableIsSet("INKVANE_E2E_WINDOW_MANAGER")
        && !E2E::real::waitForWindowManager(E2E::StepTimeoutMs)) {
        qCritical("end-to-end: the window manager did not come up");
        return 1;
    }
    for (int i = 0; i < argc; ++i)
        g_testArguments << QString::fromLocal8Bit(argv[i]);
    // Qt Test's own options for a run under CTest, which starts the program bare (for
    // example "-o times.xml,xml" to see what each function costs); "%p" becomes the process
    // id, so that each start of a run of several keeps its own log.
    g_testArguments << qEnvironmentVariable("INKVANE_E2E_TEST_ARGS")
                           .replace(QLatin1String("%p"), QString::number(QCoreApplication::applicationPid()))
                           .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<QByteArray> encoded;
    for (const QString &argument : appArguments)
        encoded.push_back(argument.toLocal8Bit());
    std::vector<char *> appArgv{argv[0]};
    for (QByteArray &argument : encoded)
        appArgv.push_back(argument.data());
    appArgv.push_back(nullptr);
    runApplication(int(appArgv.size() - 1), appArgv.data());
    shotWriters().waitForDone();
    if (!g_keepRecoveryCopies)
        forgetRecoveryCopies(g_workingFolder);
    return g_result;
}

void keepLoginPage(bool keep)
{
    g_keepLoginPage = keep;
}

void keepRecoveryCopies(bool keep)
{
    g_keepRecoveryCopies = keep;
}

CVDMainWindow *window()
{
    return g_mainWindow;
}

QString itemText(const QString &objectName)
{
    QQuickItem *found = item(objectName);
    return found ? found->property("text").toString() : QString();
}

QPoint toWindow(QPointF scenePos)
{
    CVDGraphicsView *view = window()->getCurrentCanvasView();
    return view->viewport()->mapTo(window(), view->mapFromScene(scenePos));
}

QQuickItem *item(const QString &objectName)
{
    watchEngines();
    for (QQuickWidget *view : allViews()) {
        if (QQuickItem *found = findIn(view->rootObject(), objectName))
            return found;
        // Popups live in the window's overlay, beside the root object.
        if (QQuickItem *found = findIn(view->quickWindow()->contentItem(), objectName))
            return found;
    }
    return nullptr;
}

QQuickWidget *viewOf(QQuickItem *item)
{
    if (!item)
        return nullptr;
    for (QQuickWidget *view : allViews()) {
        if (item->window() == view->quickWindow())
            return view;
    }
    return nullptr;
}

QRect windowRect(QQuickItem *item)
{
    QQuickWidget *view = viewOf(item);
    if (!view)
        return QRect();
    const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QPoint topLeft = view->mapTo(window(), scene.topLeft().toPoint());
    return QRect(topLeft, scene.size().toSize());
}

QQuickItem *waitForItem(const QString &objectName, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < timeoutMs) {
        QQuickItem *found = item(objectName);
        if (found && found->isVisible() && viewOf(found) && viewOf(found)->isVisible())
            return found;
        QTest::qWait(PollMs);
    }
    return nullptr;
}

QQuickItem *waitForSteadyItem(const QString &objectName, int timeoutMs)
{
    constexpr int SteadyPolls = 2;
    QElapsedTimer elapsed;
    elapsed.start();
    QQuickItem *found = waitForItem(objectName, timeoutMs);
    // The first place counts: the item must keep it over the next polls.
    QRect place = found ? windowRect(found) : QRect();
    int still = 0;
    while (found && still < SteadyPolls && elapsed.elapsed() < timeoutMs) {
        QTest::qWait(PollMs);
        found = item(objectName);
        const QRect now = found && found->isVisible() ? windowRect(found) : QRect();
        still = now == place && !now.isEmpty() ? still + 1 : 0;
        place = now;
    }
    return found && found->isVisible() ? found : nullptr;
}

namespace {

// Whether the item, or a pointer handler of it, takes a left press. The popups' overlay
// hands on what no popup of its own wants.
bool takesPress(const QQuickItem *item)
{
    if (item->inherits("QQuickOverlay"))
        return false;
    // A mouse area's own "enabled" hides the item's: switched off, it lets presses through.
    if (item->inherits("QQuickMouseArea") && !item->property("enabled").toBool())
        return false;
    if (item->acceptedMouseButtons() & Qt::LeftButton)
        return true;
    for (const QObject *child : item->children()) {
        if (child->inherits("QQuickPointerHandler"))
            return true;
    }
    return false;
}

// The top-most visible, enabled item at the scene point, inside every clipping ancestor,
// that is the target or takes a left press (what lies above the target and lets presses
// through does not count): the target when nothing over it takes the press first.
QQuickItem *pressTarget(QQuickItem *item, const QPointF &scenePos, const QQuickItem *target)
{
    if (!item->isVisible() || !item->isEnabled())
        return nullptr;
    const bool inside = item->contains(item->mapFromScene(scenePos));
    if (item->clip() && !inside)
        return nullptr;
    QList<QQuickItem *> children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (QQuickItem *hit = pressTarget(*it, scenePos, target))
            return hit;
    }
    return inside && (item == target || takesPress(item)) ? item : nullptr;
}

// What keeps a person's click from the item now; empty when nothing does.
QString clickBlocker(QQuickItem *item)
{
    QQuickWidget *view = E2E::viewOf(item);
    if (!item->isVisible() || !view || !view->isVisible())
        return QStringLiteral("hidden");
    if (!item->isEnabled())
        return QStringLiteral("disabled");
    const QRect place = E2E::windowRect(item);
    if (place.isEmpty())
        return QStringLiteral("empty");
    if (!E2E::takesPressAt(item, place.center()))
        return QStringLiteral("covered");
    return QString();
}

} // namespace

bool takesPressAt(QQuickItem *item, const QPoint &windowPos)
{
    QQuickWidget *view = viewOf(item);
    if (!view)
        return false;
    const QPoint global = window()->mapToGlobal(windowPos);
    QWidget *top = QApplication::widgetAt(global);
    if (!top || (top != view && !view->isAncestorOf(top)))
        return false;
    QQuickItem *hit = pressTarget(view->quickWindow()->contentItem(), QPointF(view->mapFromGlobal(global)), item);
    // The press reaches the item, something inside it, or the control the item is part of.
    return hit && (hit == item || hit->isAncestorOf(item) || item->isAncestorOf(hit));
}

QQuickItem *waitForClickableItem(const QString &objectName, int timeoutMs)
{
    constexpr int SteadyPolls = 2;
    QElapsedTimer elapsed;
    elapsed.start();
    QRect place;
    int still = 0;
    QString blocker = QStringLiteral("missing");
    for (;;) {
        QQuickItem *found = item(objectName);
        blocker = found ? clickBlocker(found) : QStringLiteral("missing");
        const QRect now = found && blocker.isEmpty() ? windowRect(found) : QRect();
        still = blocker.isEmpty() && now == place ? still + 1 : 0;
        place = now;
        if (still >= SteadyPolls)
            return found;
        if (elapsed.elapsed() > timeoutMs)
            break;
        QTest::qWait(PollMs);
    }
    qInfo("end-to-end: \"%s\" never took a click (%s)", qPrintable(objectName),
          qPrintable(blocker.isEmpty() ? QStringLiteral("moving") : blocker));
    return nullptr;
}

QQuickItem *shownIn(QQuickItem *root, const QString &objectName)
{
    if (!root || !root->isVisible())
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = shownIn(child, objectName))
            return found;
    }
    return nullptr;
}

QQuickItem *waitForShown(const QString &objectName, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < timeoutMs) {
        if (QQuickItem *found = shownIn(window()->quickWidget()->rootObject(), objectName))
            return found;
        QTest::qWait(PollMs);
    }
    return nullptr;
}

bool click(const QString &objectName)
{
    QQuickItem *target = waitForItem(objectName);
    if (!target)
        return false;
    clickAt(windowRect(target).center());
    return true;
}

void clickAt(const QPoint &windowPos)
{
    QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, windowPos);
}

void drag(const QPoint &from, const QPoint &to)
{
    QWindow *handle = window()->windowHandle();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(handle, (from + to) / 2);
    QTest::mouseMove(handle, to);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to);
}

bool chooseMenuEntry(const QString &buttonObjectName, const QString &entry)
{
    // The menu may run its own loop, so its entry is picked from a timer inside it.
    bool chosen = false;
    QTimer choose;
    QObject::connect(&choose, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        choose.stop();
        for (QAction *action : menu->actions()) {
            if (action->text() == entry) {
                chosen = true;
                const QPoint centre = menu->mapToGlobal(menu->actionGeometry(action).center());
                real::click(window()->mapFromGlobal(centre));
                return;
            }
        }
        menu->close();
    });
    choose.start(50);
    if (!real::click(buttonObjectName))
        return false;
    return QTest::qWaitFor([&] { return !choose.isActive(); }, StepTimeoutMs) && chosen;
}

void key(int keyCode, Qt::KeyboardModifiers modifiers)
{
    // Keys go to the window that has the keyboard, as a user's do: without a window
    // manager nothing gives it to the main window.
    QWindow *handle = window()->windowHandle();
    if (QGuiApplication::focusWindow() != handle) {
        window()->activateWindow();
        if (!QTest::qWaitForWindowActive(handle))
            qWarning("end-to-end: the main window did not take the keyboard");
    }
    QTest::keyClick(handle, Qt::Key(keyCode), modifiers);
}

void typeText(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window()->windowHandle(), c.toLatin1(), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
}

QString logText()
{
    QFile file(applicationLogPath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QImage grabScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0).toImage() : QImage();
}

namespace {
void keepShot(const QString &name, const QImage &image)
{
    const QString folder = qEnvironmentVariable("INKVANE_E2E_ARTIFACTS");
    if (!folder.isEmpty() && !image.isNull()) {
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        shotWriters().start([image, path] { image.save(path, "png"); });
    }
}
} // namespace

QImage shot(const QString &name)
{
    // The views render in their own time: wait until two pictures in a row agree.
    QImage image = grabScreen();
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < SettleTimeoutMs) {
        QTest::qWait(PollMs);
        const QImage next = grabScreen();
        if (next == image)
            break;
        image = next;
    }
    keepShot(name, image);
    return image;
}

QImage shotNow(const QString &name)
{
    const QImage image = grabScreen();
    keepShot(name, image);
    return image;
}

QColor pixelAt(const QImage &screen, const QPoint &windowPos)
{
    const QPoint global = window()->mapToGlobal(windowPos);
    if (!screen.rect().contains(global))
        return QColor();
    return screen.pixelColor(global);
}

bool waitForPixel(const QString &name, const QPoint &windowPos, const QColor &expected, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        if (pixelAt(grabScreen(), windowPos).rgb() == expected.rgb()) {
            shot(name);
            return true;
        }
        if (elapsed.elapsed() > timeoutMs) {
            shot(name);
            return false;
        }
        QTest::qWait(PollMs);
    }
}

CVDTooltip* shownTooltip()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* tip = qobject_cast<CVDTooltip*>(widget);
        if (tip && tip->isVisible())
            return tip;
    }
    return nullptr;
}

QStringList takeQmlWarnings()
{
    watchEngines();
    QStringList warnings;
    // A page that failed to load is still hosted; its errors count as warnings.
    for (QQuickWidget *view : allViews()) {
        if (view->status() != QQuickWidget::Error)
            continue;
        for (const QQmlError &error : view->errors())
            warnings << error.toString();
    }
    QMutexLocker lock(&g_warningMutex);
    warnings += g_warnings;
    g_warnings.clear();
    return warnings;
}

PhaseEnd runInPhase(const char *variable, const QString &phase, int timeoutMs, QProcessEnvironment environment)
{
    QProcess run;
    environment.insert(QString::fromLatin1(variable), phase);
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QCoreApplication::applicationFilePath(), QStringList());
    PhaseEnd end;
    end.finished = run.waitForFinished(timeoutMs);
    if (!end.finished) {
        run.kill();
        run.waitForFinished();
        return end;
    }
    end.crashed = run.exitStatus() == QProcess::CrashExit;
    end.exitCode = run.exitCode();
    return end;
}

} // namespace E2E

QQuickItem *E2E::comboEntry(const QString &comboName, const QString &entry)
{
    QQuickItem *box = E2E::item(comboName);
    QObject *popup = box ? box->property("popup").value<QObject *>() : nullptr;
    QQuickItem *list = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
    const QString named = comboName + QLatin1Char('_') + entry;
    QList<QQuickItem *> pending{list};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (!item)
            continue;
        if (item->objectName() == named || (item->isVisible() && item->property("text").toString() == entry))
            return item;
        pending += item->childItems();
    }
    return nullptr;
}

