#pragma once

// Helpers of the runs that set a document written by the engine alone beside the canvas
// of the running application: writing it in another process, rendering it with the
// engine's command line, handing a file to the running application as a second start
// does, and comparing the canvas at 100 % with the engine's picture.
#include "E2EDriver.h"

#include "CImageKindsCallback.h"
#include "CPageBgProp.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "IDocument.h"
#include "IFramework.h"
#include "Framework.h"
#include "IVdPage.h"
#include "StartUp.h"

#include <QApplication>

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <functional>

namespace PageMatch {

const QString HandOverSwitch = QStringLiteral("--hand-over");
constexpr int ProcessTimeoutMs = 60000;

// In main(), before the test: a start with the hand-over switch is the second start of
// the application with one file, which hands the file to the first and ends.
inline bool isHandOverStart(int argc, char **argv)
{
    return argc == 3 && QString::fromLocal8Bit(argv[1]) == HandOverSwitch;
}
inline int handOverStart(char **argv)
{
    char *arguments[] = {argv[0], argv[2], nullptr};
    return runApplication(2, arguments);
}

// Runs this program again with the writer's switch and folder, so that another process
// than the application writes the documents; true when it succeeded. Called before any
// application object exists.
inline bool runWriter(const char *program, const QString &writerSwitch, const QString &folder)
{
    const QByteArray command = QByteArray("'") + program + "' " + writerSwitch.toLocal8Bit() + " '"
        + folder.toLocal8Bit() + "'";
    return std::system(command.constData()) == 0;
}

inline void fillWhite(IVdPage *page)
{
    CPageBgProp background;
    background.setFillType(CPageBgProp::FillColor);
    background.setFillEnable(true);
    background.setColor(Qt::white);
    page->setBackground(&background, true);
}

// The writers' engine: its own factory and one document of the size, on a white page.
struct EngineDocument {
    CImageKindsCallback callback;
    IFramework *framework = nullptr;
    IDocument *document = nullptr;
    IVdPage *page = nullptr;

    explicit EngineDocument(const QSize &size)
    {
        framework = CreateFramework(0);
        framework->setCallback(&callback);
        framework->setScreenSize(size.width(), size.height());
        document = framework->createDocument(1, QString(), true);
        page = document->getCurrentPage();
        fillWhite(page);
    }
    ~EngineDocument() { ReleaseFramework(); }
};

// main() of these runs. A start with the writer's switch writes the documents into the
// folder it names (0 when it succeeded); a second start hands its file over; any other
// start has a writer's start fill a new folder, then runs the application with the file
// openName there and the test, and answers the test's result.
inline int main(int argc, char **argv, const QString &writerSwitch, const std::function<int(const QString &)> &write,
                QString &folder, const std::function<QObject *()> &makeTest, const QString &openName)
{
    if (isHandOverStart(argc, argv))
        return handOverStart(argv);
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == writerSwitch) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        int one = 1;
        QApplication app(one, argv);
        folder = QString::fromLocal8Bit(argv[2]);
        return write(folder);
    }
    QTemporaryDir temporary;
    if (!temporary.isValid())
        return 1;
    folder = temporary.path();
    if (!runWriter(argv[0], writerSwitch, folder))
        return 1;
    return E2E::run(argc, argv, makeTest, {folder + QLatin1Char('/') + openName});
}

// The engine's command line renders the document's page (from a process with an application).
inline bool renderWithEngine(const QString &document, const QString &picture)
{
    QProcess engine;
    engine.setProcessChannelMode(QProcess::ForwardedChannels);
    engine.start(QCoreApplication::applicationDirPath() + QStringLiteral("/inkvane-engine"),
                 {QStringLiteral("render"), document, picture});
    return engine.waitForFinished(ProcessTimeoutMs) && engine.exitCode() == 0;
}

// Starts the second start of the application with the file; the running one opens it
// once its event loop runs again. Modal boxes the open raises come inside the caller's
// waits: keep a BoxCloser alive meanwhile, or nothing could answer them.
inline void handOver(QProcess &second, const QString &path)
{
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QCoreApplication::applicationFilePath(), {HandOverSwitch, path});
}

inline IVdPage *currentPage()
{
    IDocument *document = E2E::window()->framework()->getCurrentDocument();
    return document ? document->getCurrentPage() : nullptr;
}

// Waits until the canvas shows the document of that path with its objects, at 100 % and
// with nothing selected (handles would cover the picture).
inline bool showsAtActualSize(const QString &path, int objects)
{
    const bool shown = QTest::qWaitFor([&] {
        CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
        IDocument *document = E2E::window()->framework()->getCurrentDocument();
        return view && view->isVisible() && document && QFileInfo(document->getFilePath()) == QFileInfo(path)
            && document->getCurrentPage()->getObjects().size() == objects;
    });
    if (!shown || !E2E::click(QStringLiteral("topZoomNormal")))
        return false;
    if (!QTest::qWaitFor([] { return E2E::itemText(QStringLiteral("statusZoom")) == QLatin1String("100.0%"); }))
        return false;
    currentPage()->clearSelection();
    if (!QTest::qWaitFor([] { return currentPage()->getSelectedObjects().isEmpty(); }))
        return false;
    // Handles painted before the clear stay on screen until the view repaints.
    E2E::window()->getCurrentCanvasView()->viewport()->update();
    return true;
}

inline QPoint windowPosOf(const QPointF &pagePos)
{
    CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
    const QPointF scenePos = currentPage()->getPageRect().topLeft() + pagePos;
    return view->viewport()->mapTo(E2E::window(), view->mapFromScene(scenePos));
}

// The page's pixels as the screen shows them.
inline QImage canvasPixels(const QImage &screen, const QSize &size)
{
    QImage crop(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            crop.setPixelColor(x, y, E2E::pixelAt(screen, windowPosOf(QPointF(x, y))));
    return crop;
}

struct Difference {
    int worst = 0;
    QPoint at;
    // Pixels off by more than the tolerance.
    int count = 0;
};

inline Difference difference(const QImage &shown, const QImage &drawn, int tolerance)
{
    Difference d;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor a = shown.pixelColor(x, y);
            const QColor b = drawn.pixelColor(x, y);
            const int off = qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())));
            if (off > tolerance)
                ++d.count;
            if (off > d.worst) {
                d.worst = off;
                d.at = QPoint(x, y);
            }
        }
    return d;
}

// Keeps both pictures beside the screenshots when they differ.
inline void keepPictures(const QString &name, const QImage &shown, const QImage &drawn)
{
    const QString folder = qEnvironmentVariable("INKVANE_E2E_ARTIFACTS");
    shown.save(folder + QStringLiteral("/%1-canvas.png").arg(name));
    drawn.save(folder + QStringLiteral("/%1-engine.png").arg(name));
}

} // namespace PageMatch
