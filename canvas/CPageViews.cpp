#include "CPageViews.h"

#include "CPageCompositor.h"
#include "CTileBudget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

int tilesIn(const QRect &tiles) { return tiles.isEmpty() ? 0 : tiles.width() * tiles.height(); }

// Holds back the update requests of the scene's windows while the scene's pending reports are
// taken in during a paint: the scene dispatches them at once, which would paint a window
// inside its own paint. A window whose request was held is asked again afterwards.
class HeldUpdateRequests : public QObject
{
public:
    explicit HeldUpdateRequests(const QGraphicsScene *scene)
    {
        for (QGraphicsView *view : scene->views()) {
            QWidget *window = view->window();
            if (m_windows.contains(window))
                continue;
            m_windows << window;
            window->installEventFilter(this);
        }
    }
    ~HeldUpdateRequests() override
    {
        for (const QPointer<QWidget> &window : qAsConst(m_windows)) {
            if (!window)
                continue;
            window->removeEventFilter(this);
            if (m_held.contains(window.data()))
                QCoreApplication::postEvent(window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        }
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return false;
        m_held.insert(watched);
        return true;
    }

private:
    QList<QPointer<QWidget>> m_windows;
    QSet<QObject *> m_held;
};

} // namespace

CPageViews::CPageViews(QGraphicsScene *scene)
    : m_scene(scene)
{
}

void CPageViews::install()
{
    CPageCompositor::setViewsMaker([](QGraphicsScene *scene) { return std::make_unique<CPageViews>(scene); });
}

void CPageViews::takeInChanges()
{
    const HeldUpdateRequests held(m_scene);
    QCoreApplication::sendPostedEvents(m_scene, QEvent::MetaCall);
}

void CPageViews::repaint(const QList<QRectF> &areas)
{
    for (QGraphicsView *view : m_scene->views())
        view->updateScene(areas);
}

void CPageViews::painted(const QPaintDevice *device, const QRect &visibleTiles, const QRect &pageTiles)
{
    for (QGraphicsView *view : m_scene->views()) {
        QWidget *port = view->viewport();
        if (port != device)
            continue;
        // With the tiles just off each edge that a pan brings in first.
        const int shown = tilesIn(visibleTiles.adjusted(-1, -1, 1, 1));
        const QPointer<QGraphicsView> watched(view);
        CTileBudget::instance().want(
            port, CTileBudget::Wanted{std::max(tilesIn(pageTiles), CTileBudget::ScreensKept * shown), shown},
            [watched, port] { return watched && watched->viewport() == port && watched->isVisible(); });
    }
}
