// The canvas's view beside the same program built from an earlier commit (tools/bench.sh
// vs-base builds it there and names it in INKVANE_BENCH_BASE): a 1600 × 1000 view of a
// 6000 × 4000 page. Whole repaints of a plain page, of a page under a full-page Multiply
// picture and of a page under a page-wide colour fill in Multiply (and in Normal), at 100 %
// and 25 %; the first repaint back at 100 % after fit; brush dabs; peak and steady memory of a
// page panned at 100 %, shown at fit and at 100 % again, and of a masked fill page. Beside them
// the floor: the page's picture copied into the view's picture by one QPainter::drawImage.
// Each road runs in a process of its own, the two programs alternately, and each prints its
// figures on one line; the table gives both medians, ours/base and the range of the pairs'
// ratios. --pixels first compares what both programs show on every road (--pixels-only does
// that alone). Only interfaces both commits have are used.
#include "BenchEngine.h"
#include "BenchSupport.h"
#include "BenchView.h"

#include "CBaseObject.h"
#include "CPainterEngine.h"
#include "EngineCodes.h"
#include "PainterEngine.h"
#include "effectlayer/CELPureColorParams.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QProcess>

#include <unistd.h>

#include <memory>

namespace {

const QSize kPage(6000, 4000);
const QSize kView(1600, 1000);
const QSize kMaskedPage(4000, 3000);
constexpr int kDabs = 60;
constexpr int kDab = 40;
constexpr int kStrokes = 3;
constexpr int kRepaints = 5;
constexpr double kMiB = 1024.0 * 1024.0;

// Where --pixels puts each road's picture; empty when timing.
QString g_pixels;

// A photograph-like picture, made once for all runs of both programs: both draw the same pixels.
QImage photo(QSize size, int seed)
{
    const QString path =
        bench::scratchDir() + QStringLiteral("/vs-base-%1x%2-%3.raw").arg(size.width()).arg(size.height()).arg(seed);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const qsizetype bytes = image.sizeInBytes();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.read(reinterpret_cast<char *>(image.bits()), bytes) == bytes)
        return image;
    image = bench::photoLike(size.width(), size.height(), seed);
    QFile out(path + QStringLiteral(".part"));
    if (out.open(QIODevice::WriteOnly) && out.write(reinterpret_cast<const char *>(image.constBits()), bytes) == bytes
        && out.flush()) {
        out.close();
        QFile::remove(path);
        out.rename(path);
    }
    return image;
}

double fitScale(QSize page)
{
    return std::min(double(kView.width()) / page.width(), double(kView.height()) / page.height());
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// A page of one picture, below a second one in Multiply or a page-wide colour fill when asked,
// in a view.
struct Page
{
    enum Over { Nothing, MultiplyPicture, Fill };

    bench::Engine engine{kPage};
    CVDRootObject *base = nullptr;
    CVDRootObject *over = nullptr;
    QGraphicsView view;

    explicit Page(Over what)
        : view(engine.page->getScene())
    {
        base = engine.addImage(photo(kPage, 3));
        if (what == MultiplyPicture) {
            over = engine.addImage(photo(kPage, 8));
        } else if (what == Fill) {
            over = engine.framework->createObject(ObjectType::EffectLayer, -1, true, nullptr);
            CELPureColorParams params;
            params.color = QColor(200, 160, 60);
            over->setOtherParams(QStringLiteral("effectlayer_params"), params.toJson());
            engine.page->addObject(over, QPointF(0, 0), false, false);
        }
        if (over)
            setMode(QStringLiteral("Multiply"));
        show(1.0);
    }

    void setMode(const QString &mode)
    {
        over->setOtherParams(QStringLiteral("org_blendmode"), mode);
        bench::settle();
    }

    void show(double scale) { bench::frameView(view, kView, QSizeF(kPage), scale); }

    // Every item reported changed (which drops whatever either commit keeps of its picture),
    // then the view repainted whole: milliseconds.
    double wholeRepaintMs(bool changed = true)
    {
        bench::settle();
        const double ms = bench::timeMs([&] {
            if (changed)
                for (QGraphicsItem *item : engine.page->getScene()->items())
                    item->update();
            view.viewport()->repaint();
        });
        bench::settle();
        return ms;
    }

    double medianRepaintMs(bool changed = true)
    {
        QVector<double> repaints;
        for (int i = 0; i < kRepaints; ++i)
            repaints << wholeRepaintMs(changed);
        return bench::median(repaints);
    }

    // What the view shows now, kept for --pixels.
    void keep(const char *name)
    {
        if (!g_pixels.isEmpty())
            view.viewport()->grab().toImage().save(g_pixels + QLatin1Char('/') + QLatin1String(name) + ".png");
    }
};

// The floor of a whole repaint at 100 %: the view's share of the page's picture copied into
// a picture of the view's size by one drawImage; the median of a few.
double floorMs()
{
    const QImage page = photo(kPage, 3);
    QImage shown(kView, QImage::Format_ARGB32_Premultiplied);
    const QRect middle(QPoint((kPage.width() - kView.width()) / 2, (kPage.height() - kView.height()) / 2), kView);
    QVector<double> copies;
    for (int i = 0; i < kRepaints; ++i)
        copies << bench::timeMs([&] {
            QPainter painter(&shown);
            painter.drawImage(QPoint(0, 0), page, middle);
        });
    return bench::median(copies);
}

QList<double> plainRoad()
{
    Page page(Page::Nothing);
    const double floor = floorMs();
    const double whole = page.medianRepaintMs();
    page.keep("plain-100");
    const double unchanged = page.medianRepaintMs(false);
    page.show(0.25);
    const double quarter = page.medianRepaintMs();
    page.keep("plain-25");
    return {floor, whole, unchanged, quarter};
}

QList<double> multiplyRoad()
{
    Page page(Page::MultiplyPicture);
    const double whole = page.medianRepaintMs();
    page.keep("multiply-100");
    page.show(0.25);
    const double quarter = page.medianRepaintMs();
    page.keep("multiply-25");
    // The first pass back at 100 % after fit: whatever either keeps of the first pass.
    page.show(1.0);
    page.wholeRepaintMs();
    page.show(fitScale(kPage));
    page.view.viewport()->repaint();
    bench::settle();
    page.view.setTransform(QTransform());
    page.view.centerOn(QPointF(kPage.width() / 2.0, kPage.height() / 2.0));
    bench::settle();
    const double back = bench::timeMs([&] { page.view.viewport()->repaint(); });
    page.keep("multiply-back");
    return {whole, quarter, back};
}

QList<double> fillRoad()
{
    Page page(Page::Fill);
    QVector<double> multiply, normal;
    for (int i = 0; i < kRepaints; ++i) {
        page.setMode(QStringLiteral("Multiply"));
        multiply << page.wholeRepaintMs();
        page.setMode(QString());
        normal << page.wholeRepaintMs();
    }
    page.setMode(QStringLiteral("Multiply"));
    page.wholeRepaintMs();
    page.keep("fill-multiply-100");
    return {bench::median(multiply), bench::median(normal)};
}

// Peak and steady memory (MiB) of a plain page panned across at 100 %, shown at fit and at
// 100 % again.
QList<double> panRoad()
{
    Page page(Page::Nothing);
    const double startMiB = residentBytes() / kMiB;
    for (int y = kView.height() / 2; y < kPage.height(); y += kView.height())
        for (int x = kView.width() / 2; x < kPage.width(); x += kView.width() / 2) {
            page.view.centerOn(QPointF(x, y));
            page.view.viewport()->repaint();
            bench::settle();
        }
    page.show(fitScale(kPage));
    page.view.viewport()->repaint();
    page.show(1.0);
    page.view.viewport()->repaint();
    bench::settle();
    page.keep("pan-100");
    return {bench::peakRssBytes() / kMiB, residentBytes() / kMiB, startMiB};
}

// Peak memory (MiB) of a photograph under a page-wide fill masked by a soft gradient, as each
// shape layer of a PSD file is, its view repainted whole at 100 % and at 25 %; then at 66 %
// (masked tile by tile, as at 100 %, over more of the page), after the peak is read.
QList<double> maskedRoad()
{
    bench::Engine engine(kMaskedPage);
    engine.addImage(photo(kMaskedPage, 5));
    CVDRootObject *fill = engine.framework->createObject(ObjectType::EffectLayer, -1, true, nullptr);
    CELPureColorParams params;
    params.color = QColor(200, 60, 40);
    fill->setOtherParams(QStringLiteral("effectlayer_params"), params.toJson());
    engine.page->addObject(fill, QPointF(0, 0), false, false);
    QImage mask(kMaskedPage, QImage::Format_Grayscale8);
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            mask.scanLine(y)[x] = uchar((x * 255 / mask.width() + y * 255 / mask.height()) / 2);
    if (!CBaseObject::fromRoot(fill)->addMaskImage(mask, true, false, QRectF(QPointF(0, 0), QSizeF(kMaskedPage)), 0,
                                                   true, false))
        qFatal("no mask");
    mask = QImage();
    QGraphicsView view(engine.page->getScene());
    QVector<double> repaints;
    double peakMiB = 0;
    for (const double scale : {1.0, 0.25, 0.66}) {
        if (scale == 0.66)
            peakMiB = bench::peakRssBytes() / kMiB;
        bench::frameView(view, kView, QSizeF(kMaskedPage), scale);
        repaints << bench::timeMs([&] {
            for (QGraphicsItem *item : engine.page->getScene()->items())
                item->update();
            view.viewport()->repaint();
        });
        bench::settle();
        if (!g_pixels.isEmpty())
            view.viewport()->grab().toImage().save(g_pixels + QStringLiteral("/masked-%1.png").arg(qRound(scale * 100)));
    }
    return {peakMiB, repaints.at(0), repaints.at(1), repaints.at(2)};
}

// Milliseconds per dab on a page of one picture (below a Multiply one when asked), the
// view at scale; the median of a few strokes.
double dabMs(bool belowMultiply, double scale)
{
    bench::Engine page(kPage);
    CVDRootObject *base = page.addImage(photo(kPage, 3));
    if (belowMultiply)
        page.addImage(photo(kPage, 8))->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("Multiply"));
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

QList<double> dabRoad()
{
    return {dabMs(false, 1.0), dabMs(false, fitScale(kPage)), dabMs(true, 1.0), dabMs(true, fitScale(kPage))};
}

// One row of the table: what a figure of a road measures, and in what.
struct Row
{
    const char *title;
    const char *unit;
};

struct Road
{
    const char *name;
    QList<double> (*run)();
    // One row for each figure the road prints.
    QVector<Row> rows;
};

const QList<Road> &roads()
{
    static const QList<Road> all{
        {"plain",
         plainRoad,
         {{"floor: one drawImage 1600x1000 of the page", "ms"},
          {"view repaint at 100 %, plain page, whole", "ms"},
          {"view repaint at 100 %, plain page, nothing changed", "ms"},
          {"view repaint at 25 %, plain page, whole", "ms"}}},
        {"multiply",
         multiplyRoad,
         {{"view repaint at 100 %, Multiply picture", "ms"},
          {"view repaint at 25 %, Multiply picture", "ms"},
          {"first repaint back at 100 % after fit, Multiply", "ms"}}},
        {"fill",
         fillRoad,
         {{"view repaint at 100 %, fill in Multiply", "ms"}, {"view repaint at 100 %, fill in Normal", "ms"}}},
        {"pan",
         panRoad,
         {{"memory: page panned at 100 %, fit, 100 %: peak", "MiB"},
          {"memory: the same, steady", "MiB"},
          {"memory: the page alone", "MiB"}}},
        {"masked",
         maskedRoad,
         {{"memory: masked fill page, peak", "MiB"},
          {"view repaint at 100 %, masked fill", "ms"},
          {"view repaint at 25 %, masked fill", "ms"},
          {"view repaint at 66 %, masked fill", "ms"}}},
        {"dabs",
         dabRoad,
         {{"dab 40 on a plain page at 100 %", "ms"},
          {"dab 40 on a plain page at fit", "ms"},
          {"dab 40 below Multiply at 100 %", "ms"},
          {"dab 40 below Multiply at fit", "ms"}}},
    };
    return all;
}

QList<double> figuresOf(const QString &program, const QStringList &args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, args);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qFatal("%s %s failed", qPrintable(program), qPrintable(args.join(' ')));
    QList<double> figures;
    for (const QByteArray &word : child.readAllStandardOutput().trimmed().split(' '))
        figures.append(word.toDouble());
    return figures;
}

// Pixels that differ between two pictures of one size; -1 when the sizes differ or one is missing.
qint64 differingPixels(const QImage &a, const QImage &b)
{
    if (a.isNull() || a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    qint64 n = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            n += p[col] != q[col];
    }
    return n;
}

// Both programs draw every road; false when any picture differs.
bool samePixels(const QString &base, const QStringList &only)
{
    const QString dir = bench::scratchDir();
    const QString mine = dir + QStringLiteral("/pixels-ours"), theirs = dir + QStringLiteral("/pixels-base");
    for (const QString &folder : {mine, theirs}) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
    for (const Road &road : roads()) {
        if (!only.isEmpty() && !only.contains(QLatin1String(road.name)))
            continue;
        if (QLatin1String(road.name) == QLatin1String("dabs"))
            continue;
        figuresOf(QCoreApplication::applicationFilePath(), {QStringLiteral("--road"), road.name, QStringLiteral("--pixels"), mine});
        figuresOf(base, {QStringLiteral("--road"), road.name, QStringLiteral("--pixels"), theirs});
    }
    bool same = true;
    for (const QString &name : QDir(mine).entryList({QStringLiteral("*.png")})) {
        const qint64 n = differingPixels(QImage(mine + '/' + name), QImage(theirs + '/' + name));
        std::printf("pixels %-28s %lld differ\n", qPrintable(name), static_cast<long long>(n));
        same = same && n == 0;
    }
    std::fflush(stdout);
    return same;
}

void reportRow(const QString &row, const char *unit, const QVector<double> &ours, const QVector<double> &base)
{
    QVector<double> ratios;
    for (int i = 0; i < std::min(ours.size(), base.size()); ++i)
        if (base.at(i) > 0)
            ratios << ours.at(i) / base.at(i);
    std::printf("| %-50s | %10.2f %-3s | %10.2f %-3s | %6.2f | %5.2f–%-5.2f | %2d |\n", qPrintable(row),
                bench::median(ours), unit, bench::median(base), unit,
                bench::median(base) > 0 ? bench::median(ours) / bench::median(base) : 0.0, bench::quantile(ratios, 0.0),
                bench::quantile(ratios, 1.0), int(ratios.size()));
}

// A figure of ours against another of ours: median and range over the runs.
void reportWithin(const char *what, const QVector<double> &a, const QVector<double> &b, double limit)
{
    QVector<double> ratios;
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
        if (b.at(i) > 0)
            ratios << a.at(i) / b.at(i);
    std::printf("within: %-58s %5.2f× (%.2f–%.2f), limit %.2f×: %s\n", what, bench::median(ratios),
                bench::quantile(ratios, 0.0), bench::quantile(ratios, 1.0), limit,
                bench::median(ratios) <= limit ? "held" : "NOT held");
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int roadAt = args.indexOf(QStringLiteral("--road"));
    if (roadAt > 0) {
        const int pixelsAt = args.indexOf(QStringLiteral("--pixels"));
        if (pixelsAt > 0)
            g_pixels = args.value(pixelsAt + 1);
        for (const Road &road : roads())
            if (args.value(roadAt + 1) == QLatin1String(road.name)) {
                QStringList words;
                for (const double figure : road.run())
                    words << QString::number(figure, 'f', 4);
                std::printf("%s\n", qPrintable(words.join(' ')));
                return 0;
            }
        return 1;
    }
    const QString base = qEnvironmentVariable("INKVANE_BENCH_BASE");
    if (base.isEmpty()) {
        std::fprintf(stderr, "INKVANE_BENCH_BASE names the same benchmark built from the earlier commit "
                             "(tools/bench.sh vs-base builds it)\n");
        return 1;
    }
    // Roads named on the command line run alone.
    QStringList only;
    for (const QString &arg : args.mid(1))
        if (!arg.startsWith(QLatin1Char('-')))
            only << arg;
    bool same = true;
    if (args.contains(QStringLiteral("--pixels")) || args.contains(QStringLiteral("--pixels-only")))
        same = samePixels(base, only);
    if (args.contains(QStringLiteral("--pixels-only")))
        return same ? 0 : 1;
    std::printf("| %-50s | %14s | %14s | %6s | %11s | %2s |\n", "row", "ours", "base", "ratio", "pair range", "n");
    QHash<QString, QVector<double>> ours, theirs;
    for (const Road &road : roads()) {
        if (!only.isEmpty() && !only.contains(QLatin1String(road.name)))
            continue;
        QVector<QVector<double>> a(road.rows.size()), b(road.rows.size());
        for (int i = 0; i < bench::pairCount(); ++i) {
            const QList<double> x = figuresOf(QCoreApplication::applicationFilePath(), {QStringLiteral("--road"), road.name});
            const QList<double> y = figuresOf(base, {QStringLiteral("--road"), road.name});
            for (int r = 0; r < road.rows.size() && r < x.size() && r < y.size(); ++r) {
                a[r] << x.at(r);
                b[r] << y.at(r);
            }
        }
        for (int r = 0; r < road.rows.size(); ++r) {
            const Row &row = road.rows.at(r);
            reportRow(row.title, row.unit, a.at(r), b.at(r));
            ours.insert(row.title, a.at(r));
            theirs.insert(row.title, b.at(r));
        }
        std::fflush(stdout);
    }
    const auto title = [](int road, int row) { return QString::fromUtf8(roads().at(road).rows.at(row).title); };
    if (ours.contains(title(0, 1)))
        reportWithin("whole repaint at 100 %, plain page, against the floor", ours.value(title(0, 1)),
                     ours.value(title(0, 0)), 2.5);
    if (ours.contains(title(2, 0)))
        reportWithin("fill in Multiply against the same fill in Normal", ours.value(title(2, 0)),
                     ours.value(title(2, 1)), 1.5);
    if (ours.contains(title(3, 0)))
        reportWithin("peak memory, panned page, against the earlier commit", ours.value(title(3, 0)),
                     theirs.value(title(3, 0)), 1.05);
    if (!same) {
        std::printf("the two programs draw different pixels\n");
        return 1;
    }
    return 0;
}
