#pragma once

#include "COperGuideController.h"
#include "CStartUpThread.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "CVDRootObject.h"
#include "CVoiceToTextController.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "MainViewEngine.h"
#include "MessageBoxes.h"
#include "PlayedMicrophone.h"
#include "PlatformPaths.h"
#include "StartUp.h"
#include "TestHelpers.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickWidget>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <memory>

// Qt 5.15 files a control's deferred parts (a combo box's indicator, a spin box's buttons) under
// the sum of two hashes while the page is built. When the parts of two controls meet under one
// sum, one of them is never completed, and the engine counts it as still being created until it
// goes: a matter of where the allocator put the two controls. With no view still building, the
// warning the engine then gives names only that count, and a teardown drops it.
namespace StaleCreationCount {
inline QtMessageHandler &previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}
inline void dropWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Qt writes it through QDebug, which quotes the text.
    static const QRegularExpression stale(QStringLiteral(
        "^\"?There are still \\\\?\"\\d+\\\\?\" items in the process of being created at engine destruction\\.\"?$"));
    if (type == QtWarningMsg && stale.match(message).hasMatch())
        return;
    previousHandler()(type, context, message);
}
inline bool anyViewBuilding()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *view = qobject_cast<QQuickWidget *>(widget);
        QQmlIncubationController *incubation =
            view && view->engine() ? view->engine()->incubationController() : nullptr;
        if (incubation && incubation->incubatingObjectCount() > 0)
            return true;
    }
    return false;
}
// Runs teardown with that warning dropped, unless a view is still building items: that warning
// would be a real one, and goes on.
template<class Teardown>
void tearDown(Teardown &&teardown)
{
    if (anyViewBuilding()) {
        teardown();
        return;
    }
    previousHandler() = qInstallMessageHandler(dropWarning);
    teardown();
    qInstallMessageHandler(previousHandler());
}
} // namespace StaleCreationCount

// The dialog pages the window shows messages and progress on.
inline const QString ProgressPage = QStringLiteral("VdProgressDialog.qml");

// The shipped run-time data as the application folder, an empty user data folder.
inline void prepareApplicationFolders()
{
    QStandardPaths::setTestModeEnabled(true);
    PlatformPaths::setApplicationDirForTesting(TestHelpers::runtimeDir());
    COperGuideController::setAutoShowSuppressedForTesting(true);
}

// A picture of one colour as an image object on the page at pos, or null.
inline CVDRootObject *placePicture(IVdPage *page, const QImage &picture, QPointF pos, bool select = false,
                                   int subtype = 0)
{
    CVDRootObject *object = GetFramework()->createObjectFromImage(3, picture, subtype, true, page);
    if (object && !page->addObject(object, pos, select, false))
        return nullptr;
    return object;
}

inline QImage solidPicture(const QSize &size, const QColor &colour)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(colour);
    return picture;
}

// Names in stacking order, bottom first, a group's members in brackets.
inline QString treeOf(const QList<CVDRootObject *> &objects)
{
    QStringList parts;
    for (CVDRootObject *object : objects) {
        QString part = object->getOtherParams(QStringLiteral("object_name")).toString();
        if (object->isGroup())
            part += QLatin1Char('[') + treeOf(object->getChildObjects(1)) + QLatin1Char(']');
        parts << part;
    }
    return parts.join(QLatin1Char(';'));
}

inline CVDRootObject *named(const QList<CVDRootObject *> &objects, const QString &name)
{
    for (CVDRootObject *object : objects) {
        if (object->getOtherParams(QStringLiteral("object_name")).toString() == name)
            return object;
    }
    return nullptr;
}

inline QString userDataPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/inkvane/");
}

inline QString tmpFolder()
{
    return userDataPath() + QStringLiteral("tmp/");
}

inline QString dataFolder()
{
    return CVDAppSetting::GetInstance()->getAppDataPath(false);
}

inline QString documentDataPath(int)
{
    return CVDAppSetting::GetInstance()->getDocDataPath();
}

// Reads the window's protected state.
class InspectableWindow : public CVDMainWindow
{
public:
    using CVDMainWindow::forgetObject;
    using CVDMainWindow::d;
    using CVDMainWindow::State;
    using CVDMainWindow::releaseQmlViews;
    using CVDMainWindow::showFileWarning;
};

// Without a saved login the start-up check asks for the login page; a window built for
// other tests waits for that answer and closes the page, as a person who skips it.
template<class Window>
void dismissStartUpLogin(Window &window)
{
    constexpr unsigned long StartUpCheckMs = 30000;
    if (window.d->m_startUpThread)
        window.d->m_startUpThread->wait(StartUpCheckMs);
    QCoreApplication::processEvents();
    const QString login = window.getLoginQmlName();
    if (window.checkQmlDialogExists(login))
        window.closeDialog(login, QVariantMap{{QStringLiteral("modal_result"), QStringLiteral("cancel")}});
}

// Closes every document unasked, down to the window's one empty view: a window that
// served one row serves the next, its building being most of a row's time.
template<class Window>
void closeEveryDocument(Window &window)
{
    QList<CVDGraphicsView *> &views = window.d->m_viewList;
    while (views.size() > 1 || views.first()->getDocument()) {
        for (IDocument *document : GetFramework()->getDocuments())
            document->setModified(false);
        if (!window.closeDocument(0, false))
            break;
    }
    for (IDocument *document : GetFramework()->getDocuments())
        GetFramework()->closeDocument(document);
}

// Builds the window the way start-up does and tears it down in start-up's order.
template<class Window = InspectableWindow>
struct BasicWindowSession {
    std::unique_ptr<Window> window;

    bool withFramework = false;

    explicit BasicWindowSession(bool framework = false)
        : withFramework(framework)
    {
        if (withFramework)
            CreateFramework(0);
        CVDAppInstance::GetInstance()->init();
        // No sound system is asked: the AI bar's speech button finds no microphone.
        CVDAppInstance::GetInstance()->getVoiceToTextController()->setAudioInputProvider(
            std::make_unique<PlayedMicrophone>(false));
        // The main view's pages use the registered types, as at start-up.
        registerQmlTypes();
        // Its engine starts compiling the main view before the window is built.
        MainViewEngine::prepare();
        // The offscreen platform cannot pass on the window's minimum size.
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support propagateSizeHints()");
        MessageBoxes::listen();
        window = std::make_unique<Window>();
        dismissStartUpLogin(*window);
        // As once the home page's first frame is out.
        window->buildEditPages();
    }
    ~BasicWindowSession()
    {
        // As the application's quit does: the QML views go before the services they read.
        StaleCreationCount::tearDown([this] { window->releaseQmlViews(); });
        CVDAppInstance::ReleaseInstance();
        if (withFramework)
            ReleaseFramework();
        window.reset(); // releases the settings object
    }
};

using WindowSession = BasicWindowSession<>;

// A shown window with the engine, as the dialog tests use it.
inline std::unique_ptr<WindowSession> shownWindowSession(const QSize &size)
{
    prepareApplicationFolders();
    registerQmlTypes();
    auto session = std::make_unique<WindowSession>(true);
    session->window->resize(size);
    session->window->show();
    return session;
}
