#include "CPagePreview.h"

#include "Framework.h"
#include "IDocument.h"
#include "IVdPage.h"
#include "ShellImageUtil.h"

#include <QGraphicsScene>
#include <QPainter>

namespace {

// A burst of changes is over once the scene has been quiet this long.
constexpr int SettleMs = 120;

} // namespace

CPagePreview::CPagePreview(QWidget *parent)
    : QWidget(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, &CPagePreview::drawAgain);
}

IVdPage *CPagePreview::pageInFront(const QString &guid)
{
    IDocument *document = GetCurrentDocument();
    if (!document || guid.isEmpty())
        return nullptr;
    for (IVdPage *page : document->getPages())
        if (page && page->getPageGuid() == guid)
            return page;
    return nullptr;
}

void CPagePreview::showPage(IVdPage *page)
{
    if (m_scene)
        disconnect(m_scene, nullptr, this, nullptr);
    m_guid = page ? page->getPageGuid() : QString();
    m_scene = page ? page->getScene() : nullptr;
    if (m_scene)
        connect(m_scene, &QGraphicsScene::changed, this, [this] { m_settle.start(); });
    drawAgain();
}

QImage CPagePreview::picture()
{
    if (m_stale) {
        m_stale = false;
        IVdPage *page = pageInFront(m_guid);
        m_picture = page && !size().isEmpty() ? page->renderPageImage(size(), true) : QImage();
    }
    return m_picture;
}

void CPagePreview::drawAgain()
{
    m_stale = true;
    update();
}

void CPagePreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    drawAgain();
}

void CPagePreview::paintEvent(QPaintEvent *)
{
    const QImage shown = picture();
    if (shown.isNull())
        return;
    QPainter painter(this);
    const QRectF at(QPointF((width() - shown.width()) / 2.0, (height() - shown.height()) / 2.0), QSizeF(shown.size()));
    paintTransparencyChecker(&painter, at);
    painter.drawImage(at.topLeft(), shown);
}
