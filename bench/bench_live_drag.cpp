// What live feedback costs on a 6000 × 4000 photograph-like page, against another build of
// this same program (the previous commit's, named by INKVANE_BENCH_PREVIOUS): a shape
// dragged out under the shape tool, one move and the repaint of a 1600 × 1000 view at 100 %
// each; and the CPU time the page bar's open list spends per change of the page (a small
// picture moved a pixel, the list then left to settle). Runs of the two builds alternate;
// the other build is this file compiled and linked against that commit's build tree.
#include "BenchEngine.h"
#include "BenchSupport.h"
#include "BenchView.h"

#include "CMultiPageNavigationBar.h"
#include "CPageInteraction.h"
#include "CVdCallback.h"
#include "EngineCodes.h"
#include "ListBuddy.h"
#include "MultiPageListWidget.h"

#include <QApplication>
#include <QGraphicsView>
#include <QTest>

#include <sys/resource.h>

namespace {

const QSize kPage(6000, 4000);
const QSize kView(1600, 1000);
constexpr int kMoves = 60;
constexpr int kChanges = 12;
// Long enough for the list's pictures to follow a change.
constexpr int kSettleMs = 200;

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct Page
{
    bench::Engine engine{kPage};
    CVdCallback kinds;

    Page()
    {
        engine.framework->setCallback(&kinds);
        engine.addImage(bench::photoLike(kPage.width(), kPage.height(), 3));
        CVDRootObject *layer = engine.addImage(bench::photoLike(3000, 2000, 8), QPointF(1500, 1000));
        layer->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("Multiply"));
    }
};

// Milliseconds per move of a shape being dragged out, the view repainted after each.
double dragMove()
{
    Page page;
    QGraphicsView view(page.engine.page->getScene());
    bench::frameView(view, kView, QSizeF(kPage));
    view.viewport()->repaint();
    page.engine.framework->setCurrentTool(ToolCode::Shape, false);
    CPageInteraction *interaction = CPageInteraction::forPage(page.engine.page);
    const QPointF from = view.mapToScene(QPoint(200, 150));
    interaction->press(from);
    bench::settle();
    const double ms = bench::timeMs([&] {
        for (int i = 1; i <= kMoves; ++i) {
            interaction->move(from + QPointF(i * 15.0, i * 10.0));
            bench::settle();
            view.viewport()->repaint();
        }
    });
    interaction->cancel();
    return ms / kMoves;
}

// CPU milliseconds the page bar's open list spends on one change of its page.
double barChange()
{
    Page page;
    CVDRootObject *moved = page.engine.addImage(bench::photoLike(200, 200, 5), QPointF(400, 400));
    CMultiPageNavigationBar bar(1, 0, false, nullptr);
    bar.show();
    bar.slot_ShowHide();
    auto *row = qobject_cast<ListBuddy *>(bar.pageList()->itemWidget(bar.pageList()->item(0)));
    if (!row)
        qFatal("the bar shows no row");
    // Without a window around it the bar leaves its list no room: given some, as a canvas would.
    bar.setFixedSize(400, 400);
    bar.pageList()->setGeometry(0, 0, 300, 300);
    QWidget *preview = row->preview();
    QTest::qWait(kSettleMs);
    if (!preview->isVisible() || preview->width() < 2)
        qFatal("the row's picture is not shown");
    const double before = cpuMs();
    for (int i = 0; i < kChanges; ++i) {
        moved->setPos(QPointF(400 + i + 1, 400), false);
        QTest::qWait(kSettleMs);
    }
    return (cpuMs() - before) / kChanges;
}

// The other build's figure for a side, -1 when there is none.
double previousFigure(const QString &side)
{
    const QString program = qEnvironmentVariable("INKVANE_BENCH_PREVIOUS");
    if (program.isEmpty())
        return -1;
    QProcess child;
    child.start(program, {QStringLiteral("--side"), side});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().toDouble();
}

void row(const QString &side, const char *name, const char *unit)
{
    const bench::Pairs pairs = bench::alternate(
        [&] { return bench::childFigures({QStringLiteral("--side"), side}).value(0); },
        [&] { return previousFigure(side); });
    if (pairs.ours.isEmpty())
        std::fprintf(stderr, "%s: INKVANE_BENCH_PREVIOUS names no build of this program to compare with\n", name);
    else
        bench::report(name, unit, pairs, "the previous commit");
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int side = args.indexOf(QStringLiteral("--side"));
    if (side > 0 && side + 1 < args.size()) {
        const double figure = args.at(side + 1) == QLatin1String("drag") ? dragMove() : barChange();
        std::printf("%.4f\n", figure);
        return 0;
    }
    row(QStringLiteral("drag"), "shape drag move, view 1600x1000 at 100 %", "ms");
    row(QStringLiteral("bar"), "page bar list, CPU per page change", "ms");
    return 0;
}
