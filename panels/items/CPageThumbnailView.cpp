#include "CPageThumbnailView.h"

#include "CPageCompositor.h"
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
// A burst of changes of the page's picture is over once it has been quiet this long.
constexpr int ThumbnailSettleMs = 120;

// The page the item shows: by its guid while it belongs to the document in front, else the
// front document's page at that place.
IVdPage *shownPage(int pageno, const QString &guid)
{
    if (!guid.isEmpty())
        return CPagePreview::pageInFront(guid);
    IFramework *framework = GetFramework();
    IDocument *document = framework ? framework->getCurrentDocument() : nullptr;
    return document ? document->getPage(pageno) : nullptr;
}

} // namespace

CPageThumbnailView::CPageThumbnailView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    if (IPanelHost *host = PanelItemHost::get())
        host->onPageSceneUpdated(this, [this](int page) { onNotifyUpdatePageScene(page); });
    m_settle.setSingleShot(true);
    m_settle.setInterval(ThumbnailSettleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] { update(); });
}

void CPageThumbnailView::followPage()
{
    CPagePreview::followCompositor(shownPage(m_pageno, m_pageGuid), m_compositor, this,
                                   [this](const PageChange &) { m_settle.start(); });
}

void CPageThumbnailView::setPageno(int pageno)
{
    if (pageno == m_pageno)
        return;
    m_pageno = pageno;
    emit pageNoChanged();
    followPage();
    update();
}

void CPageThumbnailView::setPageGuid(const QString &guid)
{
    if (guid == m_pageGuid)
        return;
    m_pageGuid = guid;
    emit pageGuidChanged();
    followPage();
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
    followPage();
    update();
}

void CPageThumbnailView::paint(QPainter *painter)
{
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QRect bounds = boundingRect().toRect();
    const QSize size(int(boundingRect().width()), int(boundingRect().height()));
    if (size.isEmpty())
        return;

    // A row of another document's page draws nothing rather than this one's.
    IVdPage *page = shownPage(m_pageno, m_pageGuid);
    if (!page)
        return;
    const QImage image = CPagePreview::pagePicture(page, size);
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
