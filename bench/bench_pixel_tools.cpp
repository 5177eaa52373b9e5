// The pixel tools' cost does not grow with the picture: one move of the erase pen (size
// 50) on a 4000 × 3000 picture against the same move on a 1000 × 750 one, in the same run.
// And liquefy's full-resolution apply on release over the whole of a 4000 × 3000 picture
// against `gm convert -wave` on the same picture (both processes reading and writing raw
// files, PPM).
#include "BenchSupport.h"

#include "CImageObject.h"
#include "fx/LiquefyMesh.h"

#include <QApplication>
#include <QDataStream>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>

namespace {

constexpr int kBrush = 50;
constexpr int kMoves = 200;
const QSize Large(4000, 3000);
const QSize Small(1000, 750);

void send(QGraphicsScene &scene, CImageObject &obj, QEvent::Type type, QPointF at)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    scene.sendEvent(&obj, &event);
}

// Microseconds per move of one drag across the middle of a picture of this size.
double perMoveUs(const QSize &size)
{
    QGraphicsScene scene;
    auto *obj = new CImageObject(0, false, nullptr);
    scene.addItem(obj);
    const QImage picture = bench::photoLike(size.width(), size.height(), 7);
    obj->loadFromImage(&picture);
    QByteArray record;
    QDataStream out(&record, QIODevice::WriteOnly);
    out << QVariantMap{{"type", "erase"}, {"erase_type", "erase"}, {"erase_pen_size", kBrush},
                       {"erase_pen_intensity", 50}};
    obj->SetSpecialProperty(203, record, false);
    const QPointF start(100, size.height() / 2.0);
    send(scene, *obj, QEvent::GraphicsSceneMousePress, start);
    // The first write of a drag takes the picture for itself; the moves after it are what counts.
    send(scene, *obj, QEvent::GraphicsSceneMouseMove, start + QPointF(1, 0));
    const double ms = bench::timeMs([&] {
        for (int i = 1; i <= kMoves; ++i)
            send(scene, *obj, QEvent::GraphicsSceneMouseMove, start + QPointF(1 + i * 3, (i % 7) * 2));
    });
    send(scene, *obj, QEvent::GraphicsSceneMouseRelease, start + QPointF(1 + kMoves * 3, 0));
    return ms * 1000.0 / kMoves;
}

// In the child: reads the picture, bends it all over with push dabs and writes the result.
int liquefyOnce(const QString &in, const QString &out)
{
    QImage source(in);
    if (source.isNull())
        return 1;
    source = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Fx::LiquefyMesh mesh;
    mesh.reset(source.size());
    for (int y = 0; y < source.height(); y += 200)
        for (int x = 0; x < source.width(); x += 200)
            mesh.dab(Fx::LiquefyMesh::Push, QPointF(x, y), 150, 1.0, QPointF(10, 5), false);
    QImage target = source.copy();
    mesh.warp(source, target, target.rect(), false);
    return target.save(out, "ppm") ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--liquefy-once")
        return liquefyOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    const bench::Pairs moves = bench::alternate([] { return perMoveUs(Large); }, [] { return perMoveUs(Small); });
    bench::report("erase pen size 50, per move, 4000 x 3000", "us", moves, "the same on 1000 x 750");

    const QString dir = bench::scratchDir();
    const QString in = dir + QStringLiteral("/liquefy-in.ppm");
    if (!bench::photoLike(Large.width(), Large.height(), 11).convertToFormat(QImage::Format_RGB32).save(in, "ppm"))
        qFatal("could not write the input");
    const bench::Pairs apply = bench::alternate(
        [&] { return bench::selfMs({QStringLiteral("--liquefy-once"), in, dir + QStringLiteral("/liquefy-ours.ppm")}); },
        [&] {
            return bench::processMs(QStringLiteral("gm"), {QStringLiteral("convert"), in, QStringLiteral("-wave"),
                                                           QStringLiteral("10x200"),
                                                           dir + QStringLiteral("/liquefy-gm.ppm")});
        });
    bench::report("liquefy apply 12 MPix, ppm to ppm", "ms", apply, "gm convert -wave");
    return 0;
}
