// What a brush dab costs the canvas, beside the same program built from an earlier commit
// (bench/view_vs_base.sh builds it there and names it in INKVANE_BENCH_BASE): a 1600 × 1000
// view of a 6000 × 4000 page holding one picture, dabs of 40 at 100 % and at fit, on a plain
// page and on the picture below a full-page Multiply picture, each dab shown before the
// next; and the view repainted whole at 100 % after the page reports a change everywhere, and with
// nothing changed. The two programs run alternately, each in a process of its own, and print their
// figures on one line. Only interfaces both commits have are used.
#include "BenchEngine.h"
#include "BenchSupport.h"
#include "BenchView.h"

#include "CPainterEngine.h"
#include "EngineCodes.h"
#include "PainterEngine.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QProcess>

#include <memory>

namespace {

const QSize kPage(6000, 4000);
const QSize kView(1600, 1000);
constexpr int kDabs = 60;
constexpr int kDab = 40;
constexpr int kStrokes = 3;
constexpr int kRepaints = 5;

// Milliseconds per dab on a page of one picture (below a Multiply one when asked), the
// view at scale; the median of a few strokes.
double dabMs(bool belowMultiply, double scale)
{
    bench::Engine page(kPage);
    CVDRootObject *base = page.addImage(bench::photoLike(kPage.width(), kPage.height(), 3));
    if (belowMultiply)
        page.addImage(bench::photoLike(kPage.width(), kPage.height(), 8))
            ->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("Multiply"));
    QGraphicsView view(page.page->getScene());
    bench::frameView(view, kView, QSizeF(kPage), scale);
    auto *engine = static_cast<CPainterEngine *>(create_vdcontroller_ex(QString(), QString()));
    page.framework->setPainterEngine(engine);
    page.framework->setCurrentTool(ToolCode::Brush, false);
    page.document->setPainterObject(base);
    engine->setParams({{"radius", kDab}, {"color", "#FF2040C0"}, {"spacing", 0.1}}, 0, QString());
    const QRectF visible = view.mapToScene(view.viewport()->rect()).boundingRect();
    QVector<double> strokes;
    for (int s = 0; s < kStrokes; ++s)
        strokes << bench::dabStrokeMs(engine, visible.topLeft() + QPointF(2 * kDab, (2 + 3 * s) * kDab), kDabs, kDab);
    page.framework->setPainterEngine(nullptr);
    engine->release();
    return bench::median(strokes);
}

// Milliseconds per whole repaint of the view at 100 % over a page of one picture, every item
// reported changed first when changed (which drops whatever either commit keeps of its
// picture), else nothing changed since the last; the median of a few.
double wholeRepaintMs(bool changed)
{
    bench::Engine page(kPage);
    page.addImage(bench::photoLike(kPage.width(), kPage.height(), 3));
    QGraphicsView view(page.page->getScene());
    bench::frameView(view, kView, QSizeF(kPage));
    QVector<double> repaints;
    for (int i = 0; i < kRepaints; ++i) {
        repaints << bench::timeMs([&] {
            if (changed)
                for (QGraphicsItem *item : page.page->getScene()->items())
                    item->update();
            view.viewport()->repaint();
        });
        bench::settle();
    }
    return bench::median(repaints);
}

// The fit of the page in the view.
double fitScale() { return std::min(double(kView.width()) / kPage.width(), double(kView.height()) / kPage.height()); }

// The figures of one run of program, in the order of the rows.
QList<double> figuresOf(const QString &program)
{
    QProcess child;
    child.start(program, {QStringLiteral("--one")});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), child.readAllStandardError().constData());
    QList<double> figures;
    for (const QByteArray &word : child.readAllStandardOutput().trimmed().split(' '))
        figures.append(word.toDouble());
    return figures;
}

const char *const kRows[] = {"dab 40 on a plain page at 100 %", "dab 40 on a plain page at fit",
                             "dab 40 below Multiply at 100 %", "dab 40 below Multiply at fit",
                             "view repaint 1600x1000 at 100 %, plain page, whole",
                             "view repaint 1600x1000 at 100 %, plain page, nothing changed"};

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--repaint"))) {
        std::printf("%.4f %.4f\n", wholeRepaintMs(true), wholeRepaintMs(false));
        return 0;
    }
    if (app.arguments().contains(QStringLiteral("--one"))) {
        std::printf("%.4f %.4f %.4f %.4f %.4f %.4f\n", dabMs(false, 1.0), dabMs(false, fitScale()), dabMs(true, 1.0),
                    dabMs(true, fitScale()), wholeRepaintMs(true), wholeRepaintMs(false));
        return 0;
    }
    const QString base = qEnvironmentVariable("INKVANE_BENCH_BASE");
    if (base.isEmpty()) {
        std::fprintf(stderr, "INKVANE_BENCH_BASE names the same benchmark built from the earlier commit "
                             "(bench/view_vs_base.sh builds it)\n");
        return 1;
    }
    const int rows = int(sizeof kRows / sizeof *kRows);
    QVector<QVector<double>> ours(rows), peer(rows);
    for (int i = 0; i < bench::pairCount(); ++i) {
        const QList<double> a = figuresOf(QCoreApplication::applicationFilePath());
        const QList<double> b = figuresOf(base);
        for (int r = 0; r < rows && r < a.size() && r < b.size(); ++r) {
            ours[r] << a.at(r);
            peer[r] << b.at(r);
        }
    }
    for (int r = 0; r < rows; ++r)
        bench::report(kRows[r], "ms", bench::Pairs{ours[r], peer[r]}, "the same, earlier commit");
    return 0;
}
