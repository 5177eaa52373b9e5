// Documents written by the engine alone, opened from the application's command line: the
// canvas at 100 % shows what the engine's own render draws.
#include "E2EDriver.h"
#include "EngineCodes.h"
#include "FilesTestSupport.h"

#include "CEffectLayerObject.h"
#include "CEffectLayerParams.h"
#include "CImageKindsCallback.h"
#include "CImageObject.h"
#include "CPageBgProp.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QApplication>
#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

namespace {

// Started with this switch and a folder, the program writes a document and its reference render
// there through the engine; started normally, it first launches itself in that role and then opens
// the document in the application. The two processes share only the folder and the file names
// below, and g_folder carries the folder to the test. The writer's exit code must be zero before
// the application starts. The test then waits for the canvas, sets it to 100 %, clears the
// selection and compares one screenshot with the reference, pixel by pixel.
const QString WriterSwitch = QStringLiteral("--write-effect-document");
const QString DocumentName = QStringLiteral("effects.pvd");
const QString ReferenceName = QStringLiteral("effects-render.png");
const QSize PageSize(240, 160);
// Largest difference allowed in one colour channel: 121 shown for 120 drawn passes, 122 fails.
constexpr int Tolerance = 1;
constexpr int LevelsCode = 202;

QString g_folder;

// Runs in a child process, through the engine alone: a levels-confirmed picture under a
// curves layer and a "Multiply" object, saved, loaded back and rendered as the reference.
int writeDocument(int argc, char **argv, const QString &folder)
{
    // Has to come before the QApplication, which picks its platform plugin while it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CImageKindsCallback callback;
    IFramework *framework = CreateFramework(0);
    framework->setCallback(&callback);
    framework->setScreenSize(PageSize.width(), PageSize.height());
    IDocument *document = framework->createDocument(1, QString(), true);
    IVdPage *page = document->getCurrentPage();
    CPageBgProp background;
    background.setFillType(CPageBgProp::FillColor);
    background.setFillEnable(true);
    background.setColor(Qt::white);
    page->setBackground(&background, true);

    auto *image = dynamic_cast<CImageObject *>(
        framework->createObjectFromImage(3, patternImage(200, 120), -1, true, page));
    auto *layer = dynamic_cast<CEffectLayerObject *>(framework->createObject(ObjectType::EffectLayer, -1, true, nullptr));
    auto *top = dynamic_cast<CImageObject *>(framework->createObjectFromImage(3, [] {
        QImage solid(90, 60, QImage::Format_ARGB32_Premultiplied);
        solid.fill(QColor(90, 200, 120));
        return solid;
    }(), -1, true, page));
    // Failure is the default. Only a document that was saved, loaded, rendered and written as an
    // image turns this to 0, and it becomes the exit code that main checks.
    int result = 1;
    if (image && layer && top) {
        page->addObject(image, QPointF(10, 10), false, false);
        image->SetSpecialProperty(LevelsCode, levelsBlock(), true);
        layer->setEffectParamsJson(curveJson());
        page->addObject(layer, QPointF(0, 0), false, false);
        page->addObject(top, QPointF(130, 80), false, false);
        top->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("Multiply"));
        const QString path = folder + QLatin1Char('/') + DocumentName;
        IDocument *loaded = nullptr;
        if (document->saveToFile(path, 0, 0, false, false) == 1) {
            // A second document makes the reference depend on what the file holds, not on the
            // objects still in memory.
            loaded = framework->createDocument(1, QString(), true);
            if (!loaded->loadFile(path, true))
                loaded = nullptr;
        }
        if (loaded && loaded->getCurrentPage()->renderPageImage(true, true).save(folder + QLatin1Char('/') + ReferenceName))
            result = 0;
    }
    ReleaseFramework();
    return result;
}

// The view's transform takes the scene point to the viewport, and mapTo then moves it into the
// main window, the frame in which the screenshot is read.
QPoint windowPosOf(CVDGraphicsView *view, const QPointF &scenePos)
{
    return view->viewport()->mapTo(E2E::window(), view->mapFromScene(scenePos));
}

} // namespace

class TestEngineFiles : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void effectDocumentShowsAsTheEngineRendersIt()
    {
        const QImage reference = QImage(g_folder + QLatin1Char('/') + ReferenceName).convertToFormat(QImage::Format_ARGB32);
        // A missing or unreadable reference loads as a null image of size 0 x 0. It has to fail
        // here, because the loops below would then compare no pixel and pass.
        QCOMPARE(reference.size(), PageSize);
        // Unlike QTRY_VERIFY, this returns its result instead of leaving the test, which leaves
        // room for a screenshot before the failure.
        const bool shown = QTest::qWaitFor([] {
            return E2E::window()->getCurrentCanvasView() && E2E::window()->getCurrentCanvasView()->isVisible();
        });
        if (!shown)
            E2E::shot(QStringLiteral("00-no-canvas"));
        QVERIFY2(shown, "the document on the canvas");
        QTRY_COMPARE(E2E::window()->framework()->getCurrentDocument()->getCurrentPage()->getObjects().size(), 3);
        QVERIFY(E2E::click(QStringLiteral("topZoomNormal")));
        QTRY_COMPARE(E2E::itemText(QStringLiteral("statusZoom")), QStringLiteral("100.0%"));
        CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
        // One scene unit must equal one pixel, or the loop would compare different places of the
        // two images.
        QCOMPARE(view->transform().m11(), 1.0);

        // The opened document selects its top object: its handles would cover the picture.
        IVdPage *page = E2E::window()->GetCurrentPage();
        page->clearSelection();
        QTRY_VERIFY(page->getSelectedObjects().isEmpty());
        // Handles painted before the clear stay on screen until the view repaints.
        view->viewport()->update();
        // Pixel (0, 0) of the reference is the page's corner, wherever the page lies in the scene.
        const QPointF origin = page->getPageRect().topLeft();
        const QImage screen = E2E::shot(QStringLiteral("00-effect-document"));
        int worst = 0;
        QPoint worstAt;
        for (int y = 0; y < reference.height(); ++y)
            for (int x = 0; x < reference.width(); ++x) {
                const QColor shown = E2E::pixelAt(screen, windowPosOf(view, origin + QPointF(x, y)));
                const QColor drawn = reference.pixelColor(x, y);
                // The worst of the three channels counts: (90, 200, 120) against (92, 199, 120)
                // gives 2, which is over the tolerance.
                const int off = qMax(qAbs(shown.red() - drawn.red()),
                                     qMax(qAbs(shown.green() - drawn.green()), qAbs(shown.blue() - drawn.blue())));
                if (off > worst) {
                    worst = off;
                    worstAt = QPoint(x, y);
                }
            }
        // Both pictures are saved before the check below, since a failed QVERIFY2 leaves the
        // function at once.
        if (worst > Tolerance) {
            QImage crop(reference.size(), QImage::Format_ARGB32);
            for (int y = 0; y < reference.height(); ++y)
                for (int x = 0; x < reference.width(); ++x)
                    crop.setPixelColor(x, y, E2E::pixelAt(screen, windowPosOf(view, origin + QPointF(x, y))));
            crop.save(qEnvironmentVariable("INKVANE_E2E_ARTIFACTS") + QStringLiteral("/01-canvas-crop.png"));
            reference.save(qEnvironmentVariable("INKVANE_E2E_ARTIFACTS") + QStringLiteral("/01-reference.png"));
        }
        QVERIFY2(worst <= Tolerance, qPrintable(QStringLiteral("off by %1 at %2,%3").arg(worst).arg(worstAt.x()).arg(worstAt.y())));
    }

};

int main(int argc, char **argv)
{
    // The writer gets an argument count of 1, so its QApplication sees neither the switch nor the
    // folder.
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == WriterSwitch)
        return writeDocument(1, argv, QString::fromLocal8Bit(argv[2]));
    // The document is written by a separate engine, as another program would leave it.
    QTemporaryDir folder;
    // The folder object lives until main returns and removes its files when destroyed, so the
    // document stays in place while the tests run.
    if (!folder.isValid())
        return 1;
    g_folder = folder.path();
    const QByteArray command = QByteArray("'") + QByteArray(argv[0]) + "' " + WriterSwitch.toLatin1() + " '"
                               + g_folder.toLocal8Bit() + "'";
    // The call returns only when the child has ended, so both files are complete by then.
    if (std::system(command.constData()) != 0)
        return 1;
    return E2E::run(argc, argv, [] { return new TestEngineFiles; }, {folder.filePath(DocumentName)});
}

#include "tst_enginefiles.moc"
