// Brush latency against the picture's size: an offscreen 1280 × 800 view on pages of
// 8000 × 8000 and 1000 × 1000, each painting on an opaque image of its size with a dab of
// 40. Per 3-pixel move, the time from sending the move to the end of the paint that shows
// the dab, at fit and at 100 %; the median, 95th and 99th percentile and maximum of 300
// moves, the large page beside the small one, runs alternated.
#include "BenchSupport.h"

#include "CImageKindsCallback.h"
#include "CPainterEngine.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "PainterEngine.h"

#include <QApplication>
#include <QGraphicsView>

namespace {

constexpr int kViewWidth = 1280;
constexpr int kViewHeight = 800;
constexpr double kStep = 3.0;
constexpr int kDab = 40;
constexpr int kMoves = 300;
constexpr int kSmall = 1000;
constexpr int kLarge = 8000;

// Per-move times in ms of one stroke of kMoves moves.
QVector<double> strokeMs(int side, bool fit)
{
    CImageKindsCallback callback;
    IFramework *framework = CreateFramework(0);
    framework->setCallback(&callback);
    framework->setScreenSize(side, side);
    IDocument *document = framework->createDocument(1, QString(), true);
    IVdPage *page = document->getCurrentPage();
    QImage pixels(side, side, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(QColor(230, 220, 200));
    CVDRootObject *layer = framework->createObjectFromImage(3, pixels, 400, true, page);
    pixels = QImage();
    page->addObject(layer, QPointF(0, 0), false, false);
    auto *engine = static_cast<CPainterEngine *>(create_vdcontroller_ex(QString(), QString()));
    framework->setPainterEngine(engine);
    framework->setCurrentTool(ToolCode::Brush, false);
    document->setPainterObject(layer);
    engine->setParams({{"radius", kDab}, {"color", "#FF2040C0"}, {"spacing", 0.1}}, 0, QString());

    QVector<double> times;
    {
        QGraphicsView view(page->getScene());
        view.resize(kViewWidth, kViewHeight);
        view.setSceneRect(0, 0, side, side);
        if (fit)
            view.fitInView(QRectF(0, 0, side, side), Qt::KeepAspectRatio);
        view.show();
        const QRectF visible
            = view.mapToScene(view.viewport()->rect()).boundingRect().intersected(QRectF(0, 0, side, side));
        QPointF at = visible.topLeft() + QPointF(kDab, kDab);
        QImage screen(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
        engine->beginStroke(at, 1.0);
        for (int i = 0; i < kMoves; ++i) {
            at.rx() += kStep;
            if (at.x() > visible.right() - kDab) {
                at.setX(visible.left() + kDab);
                at.ry() += kDab;
                if (at.y() > visible.bottom() - kDab)
                    at.setY(visible.top() + kDab);
            }
            times.append(bench::timeMs([&] {
                engine->strokeTo(at, 1.0);
                // The paint that shows the dab: the view repaints what the dab exposed.
                const QRect exposed = view.mapFromScene(QRectF(at, at).adjusted(-kDab, -kDab, kDab, kDab))
                                          .boundingRect()
                                          .adjusted(-2, -2, 2, 2)
                                          .intersected(view.viewport()->rect());
                QPainter painter(&screen);
                view.render(&painter, exposed, exposed);
                // What the view's own turn runs after a move (its queued updates).
                QCoreApplication::processEvents();
            }));
        }
        engine->endStroke();
        QCoreApplication::processEvents();
    }
    framework->setPainterEngine(nullptr);
    engine->release();
    ReleaseFramework();
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    for (const bool fit : {true, false}) {
        struct Figure {
            const char *name;
            double q;
            QVector<double> large, small;
        } figures[] = {{"median", 0.5, {}, {}}, {"95th percentile", 0.95, {}, {}},
                       {"99th percentile", 0.99, {}, {}}, {"maximum", 1.0, {}, {}}};
        for (int pair = 0; pair < bench::pairCount(); ++pair) {
            const QVector<double> large = strokeMs(kLarge, fit);
            const QVector<double> small = strokeMs(kSmall, fit);
            for (Figure &f : figures) {
                f.large.append(bench::quantile(large, f.q));
                f.small.append(bench::quantile(small, f.q));
            }
        }
        for (const Figure &f : figures) {
            const QByteArray row = QStringLiteral("brush, 8000 px page, %1, %2").arg(fit ? "fit" : "100%", f.name).toUtf8();
            bench::report(row.constData(), "ms", f.large, f.small, "the same on a 1000 px page");
        }
    }
    return 0;
}
