// The start-up, event loop and shutdown that StartUp.h declares: they build the main window.
#include "StartUp.h"

#include "CAITaskScheduler.h"
#include "CBezierPanel.h"
#include "CDrawPanel.h"
#include "CEvaluateController.h"
#include "CMaterialController.h"
#include "CPadController.h"
#include "CPageThumbnailView.h"
#include "CPeMaterialManage.h"
#include "CShapeToolController.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDTranslator.h"
#include "FileContent.h"
#include "FileNameCodec.h"
#include "FirstFrameGate.h"
#include "FirstFrameProbe.h"
#include "FontConfigWarmUp.h"
#include "ForeignWindowErrors.h"
#include "Framework.h"
#include "Log.h"
#include "MainViewEngine.h"
#include "PlatformPaths.h"
#include "PlatformScreen.h"
#include "PlatformSignals.h"
#include "PlatformSingleInstance.h"
#include "PnImage.h"
#include "PuzzleCellItem.h"
#include "StartUpPrefetch.h"
#include "VdQrcode.h"
#include "native/CRecoveryManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QQmlEngine>
#include <QStyleFactory>

#include <future>

void registerQmlTypes()
{
    qmlRegisterType<CVDMainWindow>("com.lumaroo.mainwindow", 1, 0, "CVDMainWindow");
    qmlRegisterType<FileContent>("protocol.filecontent", 1, 0, "FileContentItem");
    qmlRegisterType<CPageThumbnailView>("com.lumaroo.PageThumbView", 1, 0, "PageThumbView");
    qmlRegisterType<CBezierPanel>("com.lumaroo.CBezierPanel", 1, 0, "CBezierPanel");
    qmlRegisterType<CDrawPanel>("com.lumaroo.CDrawPanel", 1, 0, "CDrawPanel");
    qmlRegisterType<CShapeToolController>("com.lumaroo.CShapeToolController", 1, 0, "CShapeToolController");
    qmlRegisterType<VdQrcode>("com.lumaroo.VdQrcode", 1, 0, "VdQrcode");
    qmlRegisterType<PnImage>("com.lumaroo.PnImage", 1, 0, "PnImage");
    qmlRegisterType<CEvaluateController>("com.lumaroo.CEvaluateController", 1, 0, "CEvaluateController");
    qmlRegisterType<CAITaskScheduler>("com.lumaroo.CAITaskScheduler", 1, 0, "CAITaskScheduler");
    qmlRegisterType<CAITaskSchedulerSetting>("com.lumaroo.CAITaskSchedulerSetting", 1, 0, "CAITaskSchedulerSetting");
    qmlRegisterType<PuzzleCellItem>("com.lumaroo.PuzzleCell", 1, 0, "PuzzleCell");
    // The canvas cut answers QML with its view.
    qRegisterMetaType<CVDGraphicsView *>("CVDGraphicsView*");
}

namespace {

void placeMainWindow(CVDMainWindow &window)
{
    QRect geometry;
    if (PlatformScreen::placeWindowNormally(PlatformScreen::workArea(), PlatformScreen::screenHeight(), &geometry)) {
        window.setGeometry(geometry);
        window.show();
    } else {
        // The work area first: a session without a window manager maximises nothing.
        window.setGeometry(PlatformScreen::availableGeometry());
        window.showMaximized();
    }
}

// The material worker and the AI scheduler, stopped before the release would stop them.
void stopWorkers(CVDAppInstance &instance)
{
    if (CMaterialController *materials = instance.getMaterialController())
        if (CPeMaterialManage *manager = materials->manager())
            manager->stopManage();
    CPadController *pad = instance.getPadController();
    if (CAITaskScheduler *scheduler = pad ? pad->aiTaskScheduler() : nullptr)
        if (scheduler->isActive())
            scheduler->stopScheduler();
}

} // namespace

int runApplication(int argc, char **argv)
{
    // First of all: a quit signal during start-up waits until the application can act on it.
    PlatformSignals::holdQuitSignals();
    // Before any name is decoded: a name that is not valid UTF-8 still opens and saves.
    FileNameCodec::install();
    MainViewEngine::configureProcess();
    FontConfigWarmUp fontConfig;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QCoreApplication::setOrganizationName(QStringLiteral("tallbrook"));
    QApplication app(argc, argv);
    installRedactingMessageHandler();
    ForeignWindowErrors::install();
    // A signal asks nobody about the open documents: their changes wait for the next start.
    PlatformSignals::installQuitHandler([] { CRecoveryManager::instance()->keepUnsavedWork(); });
    FirstFrameProbe::installIfAsked();

    // Before the log: only the first start may cut it, never one that hands over to it.
    PlatformSingleInstance instance;
    const bool first = instance.acquire();
    openLog(applicationLogPath(), first);
    // Work the window's first frame need not wait for is held until that frame is out.
    FirstFrameGate::instance()->arm();
    keepDebugOutputInLog(true);
    QCoreApplication::addLibraryPath(PlatformPaths::applicationDir() + QStringLiteral("/plugins"));
    writeLog(QStringLiteral("CApplication start,argc =") + QString::number(argc));

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    writeLog(QStringLiteral("CApplication checkProcessRunning Ret=") + QStringLiteral("0") + QStringLiteral(",count=") + QStringLiteral("0"));

    if (!first) {
        bool handOver = false;
        for (const QString &argument : qAsConst(arguments))
            handOver = setting->supportFileFormat(argument) || handOver;
        if (!instance.handOver(arguments, handOver)) {
            writeLog(QStringLiteral("CApplication the running application did not answer the hand-over"));
            QMessageBox::warning(nullptr, QStringLiteral("Pelloryn Image"),
                                 QStringLiteral("Pelloryn Image is already running but does not answer, so the "
                                                "files were not opened. Wait until its window shows, or close it, "
                                                "and try again."));
        }
        closeLog();
        return 0;
    }

    StartUpPrefetch prefetch;
    registerQmlTypes();
    // The first widget (a controller below) asks for the application font, which builds
    // fontconfig's configuration: the worker's must be done by then.
    fontConfig.wait();
    initializeCustomFonts();
    const std::future<void> firstPageFonts = prepareFirstPageFonts();

    CVDAppInstance *appInstance = CVDAppInstance::GetInstance();
    appInstance->init();
    appInstance->setArguments(arguments);

    const int savedLanguage = setting->getLanguageIndex();
    CVDTranslator *translator = CVDTranslator::GetInstance();
    translator->InitialTranslator(&app, setting->getLangPath(false), CVDTranslator::GetOSLanguage());
    if (savedLanguage != translator->GetLanguage())
        setting->setLanguageIndex(translator->GetLanguage());
    QCoreApplication::setApplicationName(
        translator->getString(QStringLiteral("IDS_LUMAROO_NAME"), QStringLiteral("Pelloryn Image")));
    // From here the main view's files compile on the QML loader's thread, beside the rest
    // of start-up and the window's constructor.
    MainViewEngine::prepare();

    initCrashHandler();
    if (setting->getEmbeddedApp())
        setting->setThemePath(QStringLiteral("dark"));
    QDir::setCurrent(PlatformPaths::applicationDir());
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(prefetch.takeWindowIcon())));
    if (QStyle *style = QStyleFactory::create(QStringLiteral("Cleanlooks")))
        QApplication::setStyle(style);

    const QSizeF dpi = PlatformScreen::physicalDpi();
    setting->SetDpi(dpi.width(), dpi.height());
    const QRect available = PlatformScreen::availableGeometry();
    configureFramework(available.width(), available.height(), dpi);

    // A hand-over may arrive while the window is still being built (anything that
    // spins the event loop there): keep it for the window.
    QPointer<CVDMainWindow> window;
    bool handoverPending = false;
    QObject::connect(&instance, &PlatformSingleInstance::messageReceived, &instance,
                     [&window, &handoverPending](int wParam, int lParam) {
                         if (window)
                             window->onHandoverMessage(wParam, lParam);
                         else
                             handoverPending = true;
                     });
    auto *mainWindow = new CVDMainWindow;
    window = mainWindow;
    if (handoverPending)
        mainWindow->onHandoverMessage(2000, 2001);
    placeMainWindow(*mainWindow);
    // Keys work from the first moment, with or without a window manager to hand them over.
    mainWindow->takeKeyboard();
    app.installEventFilter(mainWindow);

    const bool openNow = !mainWindow->isStandardVer()
        || (setting->getAutoLogin() == QLatin1String("y") && setting->getUserLogon());
    // Always scheduled: the pass also offers the documents an earlier run left unsaved.
    mainWindow->processArguments(openNow ? arguments : QStringList());
    mainWindow->setStartUpComplete(true);
    QApplication::setFont(QFont(setting->getFontFamily()));
    if (setting->getEmbeddedApp()) {
        mainWindow->newDocument();
        mainWindow->notifyUserOpenNewDocument();
        mainWindow->adjustToolBarDialogPos();
    }

    // A signal acted on in an event loop of the start-up ends the run here: exec would not see it.
    const int exitCode = PlatformSignals::quitRequested() ? 0 : app.exec();

    // The workers stop with the event loop, so that the release below is quiet: between the
    // two closing lines only the window's own lines stand.
    stopWorkers(*CVDAppInstance::GetInstance());
    setting->removeDocDataPath();
    writeLog(QStringLiteral("CApplication exit"));
    CVDAppInstance::ReleaseInstance();
    // The window before the documents: its canvas views, previews and painter work on
    // their pages, and its own last lines still reach the log.
    app.removeEventFilter(mainWindow);
    delete mainWindow;
    ReleaseFramework();
    writeLog(QStringLiteral("CApplication finish"));
    closeLog();
    instance.release();
    return exitCode;
}
