/*
 * Paints a page in two steps around the scene's items. The background step records the device and
 * has the compositor draw the picture; the foreground step clears that record, then strokes the
 * guides. paintsPictureOn can match only between the two.
 */
#include "CVdPageScene.h"

#include "CPageCompositor.h"
#include "Framework.h"
#include "GuideManager.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QPainter>

namespace {
const QColor GuideColour(Qt::cyan);
} // namespace

CVdPageScene::CVdPageScene(IVdPage *page, QObject *parent)
    : QGraphicsScene(parent),
      m_page(page),
      m_compositor(new CPageCompositor(page, this))
{
}

CVdPageScene::~CVdPageScene() = default;

void CVdPageScene::drawBackground(QPainter *painter, const QRectF &rect)
{
    QGraphicsScene::drawBackground(painter, rect);
    if (!painter)
        return;
    // Until the foreground, the items painted onto this device are the page's overlays.
    m_pictureDevice = painter->device();
    m_compositor->drawView(painter, rect);
}

void CVdPageScene::drawForeground(QPainter *painter, const QRectF &rect)
{
    // Cleared before the early return below, so a pass without guides leaves no device recorded.
    m_pictureDevice = nullptr;
    QGraphicsScene::drawForeground(painter, rect);
    IDocument *document = m_page ? m_page->getDocument() : nullptr;
    GuideManager *guides = document ? document->getGuideManager() : nullptr;
    IFramework *framework = GetFramework();
    // A missing framework does not hide the guides; a cleared flag does.
    if (!guides || (framework && !framework->frameworkFlag()))
        return;
    QPen pen(GuideColour, 1);
    pen.setCosmetic(true);
    painter->save();
    painter->setPen(pen);
    for (const GuideManager::Guide &guide : guides->guides()) {
        if (guide.hidden)
            continue;
        // With dir 0, pos is a y: 50 gives (left, 50) to (right, 50).
        if (guide.dir == 0)
            painter->drawLine(QPointF(rect.left(), guide.pos), QPointF(rect.right(), guide.pos));
        else
            painter->drawLine(QPointF(guide.pos, rect.top()), QPointF(guide.pos, rect.bottom()));
    }
    painter->restore();
}
