// Vector kinds in the running application: an .svg opened from the command line is one
// layer whose elements can be picked on the canvas once it is selected; a document with
// every drawn kind, handed over by a second start, shows as the engine's command line
// renders it.
#include "BoxCloser.h"
#include "PageMatch.h"
#include "VectorTestSupport.h"

#include "CLayerController.h"
#include "CObjectListModel.h"
#include "CSvgMemberObject.h"
#include "CSvgObject.h"

#include <QFile>

namespace {

const QString WriterSwitch = QStringLiteral("--write-vector-documents");
const QString DrawingName = QStringLiteral("drawing.svg");
const QString DocumentName = QStringLiteral("vectors.pvd");
const QString ReferenceName = QStringLiteral("vectors-render.png");
// The fixture's page.
const QSize PageSize(300, 200);
constexpr int DrawnKinds = 12;
constexpr int SvgIndex = 10;
// The magic pen's region marks what to work on and is no layer.
constexpr int LayerRows = DrawnKinds - 1;
constexpr int Tolerance = 2;
const QPointF BoxCentre(50, 40);
const QPointF DotCentre(150, 60);

// 200 × 120 units: a blue box and a red dot.
const QByteArray Drawing = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"120\" viewBox=\"0 0 200 120\">"
                           "<rect id=\"box\" x=\"10\" y=\"10\" width=\"80\" height=\"60\" fill=\"#0000ff\"/>"
                           "<circle id=\"dot\" cx=\"150\" cy=\"60\" r=\"40\" fill=\"#ff0000\"/></svg>";

QString g_folder;

QString pathOf(const QString &name) { return g_folder + QLatin1Char('/') + name; }

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs in a child process, through the engine alone: the .svg, and a document of every
// drawn kind on a white page, rendered by the engine's command line as the reference.
int writeDocuments(const QString &folder)
{
    g_folder = folder;
    if (!writeFile(pathOf(DrawingName), Drawing))
        return 1;
    VectorFixture fx;
    fx.setUp();
    PageMatch::fillWhite(fx.page);
    const QList<CVDRootObject *> objs = fx.drawEveryKind(pathOf(DrawingName));
    // The drawing whole on the page.
    if (objs.size() == DrawnKinds)
        objs.at(SvgIndex)->setSize(QSizeF(100, 60), false, true);
    const bool ok = objs.size() == DrawnKinds && fx.document->saveToFile(pathOf(DocumentName), 0, 0, false, false) == 1
        && PageMatch::renderWithEngine(pathOf(DocumentName), pathOf(ReferenceName));
    fx.tearDown();
    return ok ? 0 : 1;
}

int layerRows()
{
    return E2E::window()->layerController()->getModel()->length();
}

QList<CVDRootObject *> selected()
{
    IVdPage *page = PageMatch::currentPage();
    return page ? page->getSelectedObjects() : QList<CVDRootObject *>();
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= Tolerance && qAbs(a.green() - b.green()) <= Tolerance
        && qAbs(a.blue() - b.blue()) <= Tolerance;
}

} // namespace

class TestKindsVectorE2e : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void anSvgIsOneLayerWhoseElementsArePicked()
    {
        // A box raised by a click would sit inside the waits below with nobody to answer it.
        BoxCloser closer;
        const bool shown = PageMatch::showsAtActualSize(pathOf(DrawingName), 1);
        if (!shown)
            E2E::shot(QStringLiteral("00-svg-not-shown"));
        QVERIFY2(shown, "the drawing at 100 % on the canvas");
        QTRY_COMPARE(layerRows(), 1);
        auto *svg = dynamic_cast<CSvgObject *>(PageMatch::currentPage()->getObjects().first());
        QVERIFY(svg);
        QCOMPARE(svg->members().size(), 2);
        CSvgMemberObject *dot = svg->members().at(1);
        QCOMPARE(dot->elementId(), QStringLiteral("dot"));
        const QImage plain = E2E::shot(QStringLiteral("01-svg-opened"));
        QVERIFY(near(E2E::pixelAt(plain, PageMatch::windowPosOf(BoxCentre)), Qt::blue));
        QVERIFY(near(E2E::pixelAt(plain, PageMatch::windowPosOf(DotCentre)), Qt::red));

        // An opened file starts with the brush; picking needs the select tool.
        QVERIFY(E2E::click(QStringLiteral("toolSelect")));
        // The first click picks the drawing, the next one the element under it.
        E2E::clickAt(PageMatch::windowPosOf(BoxCentre));
        QTRY_COMPARE(selected(), QList<CVDRootObject *>{svg});
        E2E::shot(QStringLiteral("02-svg-selected"));
        E2E::clickAt(PageMatch::windowPosOf(DotCentre));
        QTRY_COMPARE(selected(), QList<CVDRootObject *>{dot});
        QCOMPARE(svg->getPos(), QPointF(0, 0));
        QCOMPARE(layerRows(), 1);

        // The member's frame shows around the dot and only there: the picture is unchanged.
        const QImage picked = E2E::shot(QStringLiteral("03-member-selected"));
        const QRect frame = QRect(PageMatch::windowPosOf(QPointF(110, 20)), PageMatch::windowPosOf(QPointF(190, 100)))
                                .adjusted(-6, -6, 6, 6);
        int changed = 0;
        for (int y = frame.top(); y <= frame.bottom(); ++y)
            for (int x = frame.left(); x <= frame.right(); ++x)
                if (!near(E2E::pixelAt(picked, QPoint(x, y)), E2E::pixelAt(plain, QPoint(x, y))))
                    ++changed;
        QVERIFY2(changed > 0, "no selection frame around the element");
        QVERIFY(near(E2E::pixelAt(picked, PageMatch::windowPosOf(BoxCentre)), Qt::blue));
        QVERIFY(near(E2E::pixelAt(picked, PageMatch::windowPosOf(DotCentre)), Qt::red));
        QVERIFY(!E2E::window()->framework()->getCurrentDocument()->isModified());
        QVERIFY2(closer.texts().isEmpty(), qPrintable(closer.texts()));
    }

    void everyDrawnKindShowsAsTheEngineRendersIt()
    {
        const QImage reference = QImage(pathOf(ReferenceName)).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(reference.size(), PageSize);
        // The open closes the drawing first; a box it raised would come inside the waits
        // below, where nothing else could answer it.
        BoxCloser closer;
        QProcess second;
        PageMatch::handOver(second, pathOf(DocumentName));
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, PageMatch::ProcessTimeoutMs);
        QCOMPARE(second.exitCode(), 0);
        const bool shown = PageMatch::showsAtActualSize(pathOf(DocumentName), DrawnKinds);
        QVERIFY2(closer.texts().isEmpty(), qPrintable(closer.texts()));
        if (!shown)
            E2E::shot(QStringLiteral("04-kinds-not-shown"));
        QVERIFY2(shown, "the document at 100 % on the canvas");
        QTRY_COMPARE(layerRows(), LayerRows);

        const QImage shownPixels = PageMatch::canvasPixels(E2E::shot(QStringLiteral("05-every-kind")), PageSize);
        const PageMatch::Difference d = PageMatch::difference(shownPixels, reference, Tolerance);
        if (d.count > 0)
            PageMatch::keepPictures(QStringLiteral("05-every-kind"), shownPixels, reference);
        QVERIFY2(d.count == 0, qPrintable(QStringLiteral("%1 pixels off, the worst by %2 at %3,%4")
                                              .arg(d.count).arg(d.worst).arg(d.at.x()).arg(d.at.y())));
    }
};

int main(int argc, char **argv)
{
    return PageMatch::main(argc, argv, WriterSwitch, writeDocuments, g_folder, [] { return new TestKindsVectorE2e; },
                           DrawingName);
}

#include "tst_kinds_vector_e2e.moc"
