#include "CPageThumbnailView.h"

#include "CPagePreview.h"
#include "CVDAppSetting.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IPanelHost.h"
#include "IVdPage.h"
#include "PanelItemHost.h"
#include "ShellImageUtil.h"

#include <QDebug>
#include <QPainter>
#include <QPainterPath>

namespace {

// Corner radius of the thumbnail in design pixels.
constexpr double ThumbnailCornerRadius = 7.0;

} // namespace

CPageThumbnailView::CPageThumbnailView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    if (IPanelHost *host = PanelItemHost::get())
        host->onPageSceneUpdated(this, [this](int page) { onNotifyUpdatePageScene(page); });
}

void CPageThumbnailView::setPageno(int pageno)
{
    if (pageno == m_pageno)
        return;
    m_pageno = pageno;
    emit pageNoChanged();
    update();
}

void CPageThumbnailView::setPageGuid(const QString &guid)
{
    if (guid == m_pageGuid)
        return;
    m_pageGuid = guid;
    emit pageGuidChanged();
    update();
}

void CPageThumbnailView::geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChanged(newGeometry, oldGeometry);
    // A picture made for the old box would be stretched into the new one.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void CPageThumbnailView::onNotifyUpdatePageScene(int)
{
    update();
}

void CPageThumbnailView::paint(QPainter *painter)
{
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QRect bounds = boundingRect().toRect();
    const QSize size(int(boundingRect().width()), int(boundingRect().height()));
    if (size.isEmpty())
        return;

    IFramework *framework = GetFramework();
    IDocument *document = framework ? framework->getCurrentDocument() : nullptr;
    IVdPage *page = document ? document->getPage(m_pageno) : nullptr;
    // A row of another document's page draws nothing rather than this one's.
    if (!m_pageGuid.isEmpty())
        page = CPagePreview::pageInFront(m_pageGuid);
    if (!page)
        return;
    const QImage image = page->renderPageImage(size, true);
    if (image.isNull())
        return;

    const CVDAppSetting *setting = CVDAppSetting::GetInstance();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, image.width(), image.height()), ThumbnailCornerRadius * setting->getObjectWidthRatio(),
                        ThumbnailCornerRadius * setting->getObjectHeightRatio());
    painter->setClipPath(clip);
    painter->setBackground(Qt::transparent);
    paintTransparencyChecker(painter, QRectF(image.rect()));
    painter->drawImage(QPointF(0, 0), image, bounds);
}
