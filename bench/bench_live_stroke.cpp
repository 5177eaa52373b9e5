// The cost of one move of a live pen stroke (the move and the repaint of the area it
// exposes) after 6,000 moves, against the same after 500 moves, in the same run.
#include "BenchSupport.h"

#include "CVdScribbleObj.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace {

constexpr int kShort = 500;
constexpr int kLong = 6000;
constexpr int kMeasured = 300;

// Handwriting-like: waves along lines 80 px apart, left to right, line after line.
QPointF pathPoint(int i)
{
    const double travel = i * 1.5;
    const int line = int(travel / 1400);
    return QPointF(100 + std::fmod(travel, 1400), 60 + 80 * line + 12 * std::sin(i * 0.3));
}

void move(CVdScribbleObj &obj, QEvent::Type type, QPointF at)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    event.setButton(Qt::LeftButton);
    event.setButtons(Qt::LeftButton);
    if (type == QEvent::GraphicsSceneMousePress)
        obj.mousePressEvent_root(&event);
    else
        obj.mouseMoveEvent_root(&event);
}

// Microseconds per move once `moves` moves are drawn.
double perMoveUs(int moves)
{
    CVdScribbleObj obj(0, false, nullptr, nullptr);
    move(obj, QEvent::GraphicsSceneMousePress, pathPoint(0));
    for (int i = 1; i <= moves; ++i)
        move(obj, QEvent::GraphicsSceneMouseMove, pathPoint(i));
    QImage canvas(1600, 1200, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    const double ms = bench::timeMs([&] {
        for (int i = moves + 1; i <= moves + kMeasured; ++i) {
            move(obj, QEvent::GraphicsSceneMouseMove, pathPoint(i));
            // What the view repaints: the newest segment with the pen's margin.
            const QPointF a = obj.mapFromScene(pathPoint(i - 1)), b = obj.mapFromScene(pathPoint(i));
            const double margin = obj.getMyPen().widthF() / 2 + 10;
            const QRectF exposed = QRectF(a, b).normalized().adjusted(-margin, -margin, margin, margin);
            QPainter painter(&canvas);
            painter.translate(obj.pos());
            painter.setClipRect(exposed);
            QStyleOptionGraphicsItem option;
            option.exposedRect = exposed;
            obj.paint(&painter, &option, nullptr);
        }
    });
    return ms * 1000.0 / kMeasured;
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    const bench::Pairs pairs = bench::alternate([] { return perMoveUs(kLong); }, [] { return perMoveUs(kShort); });
    bench::report("live stroke, per move at 6000", "us", pairs, "the same at 500 moves");
    return 0;
}
