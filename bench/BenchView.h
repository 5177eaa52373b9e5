#pragma once

// A canvas view over a benchmark's page, and brush dabs timed on it.
#include "BenchSupport.h"

#include "CPainterEngine.h"
#if __has_include("CPageViews.h")
#include "CPageViews.h"
#define INKVANE_BENCH_PAGE_VIEWS 1
#endif

#include <QCoreApplication>
#include <QGraphicsView>

namespace bench {

// Events a change left (the scene's report of it, the view's repaint) run to the end.
inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The view, viewSize large, frameless and without scroll bars, at scale, centred on a page
// of pageSize, shown and settled.
inline void frameView(QGraphicsView &view, QSize viewSize, QSizeF pageSize, double scale = 1.0)
{
#ifdef INKVANE_BENCH_PAGE_VIEWS
    // The view repaints and keeps tiles as the canvas's do.
    CPageViews::install();
#endif
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(viewSize);
    view.setSceneRect(QRectF(QPointF(0, 0), pageSize));
    view.setTransform(QTransform::fromScale(scale, scale));
    view.centerOn(QPointF(pageSize.width() / 2.0, pageSize.height() / 2.0));
    view.show();
    settle();
}

// Milliseconds per dab of one stroke of `dabs` dabs of `dab` from `at` to the right, half a
// dab apart, each shown before the next.
inline double dabStrokeMs(CPainterEngine *engine, QPointF at, int dabs, int dab)
{
    settle();
    engine->beginStroke(at, 1.0);
    settle();
    const double ms = timeMs([&] {
        for (int i = 0; i < dabs; ++i) {
            at.rx() += dab / 2.0;
            engine->strokeTo(at, 1.0);
            settle();
        }
    });
    engine->endStroke();
    settle();
    return ms / dabs;
}

} // namespace bench
