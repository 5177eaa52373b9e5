#include "CPagePreview.h"

#include "CDocRenderer.h"
#include "CPageCompositor.h"
#include "CVdPageScene.h"
#include "Framework.h"
#include "IDocument.h"
#include "IVdPage.h"
#include "ShellImageUtil.h"

#include <QEvent>
#include <QPainter>

namespace {

// A burst of changes is over once the page has been quiet this long.
constexpr int SettleMs = 120;
// After this long at rest the row is repainted once: what a stroke composed from the reduced
// copies at hand is composed again from those made once it is over.
constexpr int RestMs = 1000;
CPageCompositor *compositorOf(IVdPage *page)
{
    auto *scene = page ? qobject_cast<CVdPageScene *>(page->getScene()) : nullptr;
    return scene ? scene->compositor() : nullptr;
}

} // namespace

CPagePreview::CPagePreview(QWidget *parent)
    : QWidget(parent),
      m_shown(new QWidget(this))
{
    m_shown->setAttribute(Qt::WA_OpaquePaintEvent);
    m_shown->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_shown->hide();
    m_shown->installEventFilter(this);
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, &CPagePreview::showChanges);
    m_rest.setSingleShot(true);
    m_rest.setInterval(RestMs);
    connect(&m_rest, &QTimer::timeout, this, &CPagePreview::drawAgain);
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

QImage CPagePreview::pagePicture(IVdPage *page, const QSize &box)
{
    if (!page || box.isEmpty())
        return QImage();
    if (CPageCompositor *compositor = compositorOf(page))
        return compositor->picture(CDocRenderer::scaledPageSize(page->getPageRect(), box));
    return page->renderPageImage(box, true);
}

void CPagePreview::showPage(IVdPage *page)
{
    m_guid = page ? page->getPageGuid() : QString();
    follow(page);
    drawAgain();
}

void CPagePreview::followCompositor(IVdPage *page, QPointer<CPageCompositor> &followed, QObject *receiver,
                                    const std::function<void(const PageChange &)> &onChange)
{
    CPageCompositor *compositor = compositorOf(page);
    if (compositor == followed)
        return;
    if (followed)
        disconnect(followed, nullptr, receiver, nullptr);
    followed = compositor;
    if (followed)
        connect(followed, &CPageCompositor::changed, receiver, onChange);
}

void CPagePreview::follow(IVdPage *page)
{
    followCompositor(page, m_compositor, this, [this](const PageChange &change) { pageChanged(change); });
}

QImage CPagePreview::picture()
{
    IVdPage *page = pageInFront(m_guid);
    if (!page || size().isEmpty())
        return QImage();
    follow(page);
    return pagePicture(page, size());
}

void CPagePreview::pageChanged(const PageChange &change)
{
    if (change.page != m_guid)
        return;
    for (const QRectF &area : change.areas)
        m_unshown |= area & m_placedFor;
    // A row not placed yet is placed once the burst is over: the page may have come to the front.
    if (!m_unshown.isEmpty() || m_shown->isHidden()) {
        m_settle.start();
        m_rest.start();
    }
}

void CPagePreview::showChanges()
{
    const QRectF changed = m_unshown;
    m_unshown = QRectF();
    IVdPage *page = pageInFront(m_guid);
    if (!page || m_shown->isHidden() || page->getPageRect() != m_placedFor
        || m_shown->size() != CDocRenderer::scaledPageSize(m_placedFor, size())) {
        drawAgain();
        return;
    }
    if (changed.isEmpty())
        return;
    m_shown->update(CPageCompositor::changedPixels(changed.translated(-m_placedFor.topLeft()),
                                                   m_shown->width() / m_placedFor.width(),
                                                   m_shown->height() / m_placedFor.height()));
}

void CPagePreview::drawAgain()
{
    m_rest.stop();
    m_unshown = QRectF();
    place();
    m_shown->update();
}

void CPagePreview::place()
{
    IVdPage *page = pageInFront(m_guid);
    if (!page || size().isEmpty()) {
        m_placedFor = QRectF();
        m_shown->hide();
        return;
    }
    m_placedFor = page->getPageRect();
    const QSize shown = CDocRenderer::scaledPageSize(m_placedFor, size());
    m_shown->setGeometry(QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown));
    m_shown->show();
}

void CPagePreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    drawAgain();
}

void CPagePreview::paintEvent(QPaintEvent *)
{
    // A page that came to the front since the row was last placed shows from its next repaint.
    if (m_shown->isHidden() && pageInFront(m_guid))
        QMetaObject::invokeMethod(this, &CPagePreview::drawAgain, Qt::QueuedConnection);
}

bool CPagePreview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_shown || event->type() != QEvent::Paint)
        return QWidget::eventFilter(watched, event);
    paintShown();
    return true;
}

void CPagePreview::paintShown()
{
    const QImage shown = picture();
    QPainter painter(m_shown);
    paintTransparencyChecker(&painter, QRectF(m_shown->rect()));
    painter.drawImage(0, 0, shown);
    // The page went from the front, or its picture changed shape since it was placed.
    if (shown.isNull() ? !pageInFront(m_guid) : shown.size() != m_shown->size())
        m_settle.start();
}
