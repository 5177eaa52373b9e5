// Opens a layered file through the window, as a person opening it does (text kept as
// text), and saves the document as PSD through the window's Save As:
//   inkvane-psd-resave <in.psd> <out.psd>
// Exit 0 when saved; what the save could not keep is printed, one "told: " line each.
// Exit 1 with "cannot read <file>: <why>" when the window refused the file, 3 when the
// save failed. Runs offscreen with its own empty home folder.
#include "CPsdSaveHelper.h"
#include "CStartUpThread.h"
#include "CVDAppInstance.h"
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBox.h"
#include "CVDMsgBoxQueue.h"
#include "Framework.h"
#include "IFramework.h"
#include "MainViewEngine.h"
#include "PlatformPaths.h"
#include "StartUp.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr unsigned long StartUpCheckMs = 30000;
constexpr int WindowWidth = 1280;
constexpr int WindowHeight = 800;
constexpr double ScreenDpi = 96.0;

struct ResaveWindow : CVDMainWindow {
    using CVDMainWindow::d;
    using CVDMainWindow::releaseQmlViews;
};

void say(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: inkvane-psd-resave <in.psd> <out.psd>\n");
        return 2;
    }
    // Nothing of a person's settings is read or written.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);
    const QString in = QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath();
    const QString out = QFileInfo(QFile::decodeName(argv[2])).absoluteFilePath();
    QStandardPaths::setTestModeEnabled(true);
    PlatformPaths::setApplicationDirForTesting(QStringLiteral(INKVANE_RUNTIME_DIR));

    // The text question is answered "keep as text"; every other box is read out and closed.
    QStringList boxes;
    QObject::connect(CVDMsgBoxQueue::instance(), &CVDMsgBoxQueue::shown, [&boxes](CVDMsgBox *box) {
        boxes << box->text();
        box->done(CVDMsgBox::ResultNo);
    });

    CVDAppInstance::GetInstance()->init();
    // As start-up sets the engine up, on a screen of the window's size.
    configureFramework(WindowWidth, WindowHeight, QSizeF(ScreenDpi, ScreenDpi));
    registerQmlTypes();
    MainViewEngine::prepare();
    auto window = std::make_unique<ResaveWindow>();
    if (window->d->m_startUpThread)
        window->d->m_startUpThread->wait(StartUpCheckMs);
    QCoreApplication::processEvents();
    const QString login = window->getLoginQmlName();
    if (window->checkQmlDialogExists(login))
        window->closeDialog(login, QVariantMap{{QStringLiteral("modal_result"), QStringLiteral("cancel")}});
    window->buildEditPages();
    window->resize(WindowWidth, WindowHeight);
    window->d->m_pageIndex = 0;

    int status = 0;
    const int before = window->framework()->getDocuments().size();
    window->openDocument(in, false, true, false, 0, QString());
    if (window->framework()->getDocuments().size() != before + 1) {
        say(QStringLiteral("cannot read %1: %2").arg(in, boxes.isEmpty() ? QStringLiteral("not opened") : boxes.last().simplified()));
        status = 1;
    } else {
        CPsdSaveHelper helper(window.get());
        if (!helper.savePsd(out)) {
            say(QStringLiteral("cannot write %1").arg(out));
            status = 3;
        }
        for (const QString &loss : helper.losses())
            say(QStringLiteral("told: ") + loss.simplified());
    }
    // As the application's quit does: the QML views go before the services they read.
    window->releaseQmlViews();
    CVDAppInstance::ReleaseInstance();
    ReleaseFramework();
    window.reset();
    return status;
}
