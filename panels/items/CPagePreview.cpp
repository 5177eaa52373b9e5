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
// After this long at rest a picture drawn in parts is drawn whole once: objects drawn scaled
// down may be drawn from reduced copies made only once a stroke is over.
constexpr int RestMs = 1000;
// A change reaches as far beyond its own pixels as the view's tiles take it.
constexpr int ChangeBleed = CPageCompositor::ChangeBleed;
// Pixels drawn around a changed part and left out again, so that its edges are drawn as the
// whole picture draws them.
constexpr int PartMargin = 2;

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

void CPagePreview::showPage(IVdPage *page)
{
    if (m_compositor)
        disconnect(m_compositor, nullptr, this, nullptr);
    m_guid = page ? page->getPageGuid() : QString();
    auto *scene = page ? qobject_cast<CVdPageScene *>(page->getScene()) : nullptr;
    m_compositor = scene ? scene->compositor() : nullptr;
    if (m_compositor)
        connect(m_compositor, &CPageCompositor::changed, this, &CPagePreview::pageChanged);
    drawAgain();
}

QTransform CPagePreview::pageToPicture() const
{
    QTransform t;
    if (m_pictureOf.isEmpty() || m_picture.isNull())
        return t;
    t.scale(m_picture.width() / m_pictureOf.width(), m_picture.height() / m_pictureOf.height());
    t.translate(-m_pictureOf.left(), -m_pictureOf.top());
    return t;
}

QImage CPagePreview::picture()
{
    IVdPage *page = pageInFront(m_guid);
    // A page resized is drawn whole: the picture is cut at its edge and scaled to its shape.
    if (!m_stale && (!page || page->getPageRect() != m_pictureOf || m_picture.isNull()))
        m_stale = true;
    if (m_stale) {
        m_picture = page && !size().isEmpty() ? page->renderPageImage(size(), true) : QImage();
        m_pictureOf = page ? page->getPageRect() : QRectF();
    } else if (!m_undrawn.isEmpty()) {
        drawPart(page, m_undrawn);
    }
    m_stale = false;
    m_undrawn = QRectF();
    return m_picture;
}

void CPagePreview::drawPart(IVdPage *page, const QRectF &area)
{
    const QTransform toPicture = pageToPicture();
    const QRect part = toPicture.mapRect(area).toAlignedRect().adjusted(-ChangeBleed, -ChangeBleed, ChangeBleed,
                                                                         ChangeBleed)
                       & m_picture.rect();
    if (part.isEmpty())
        return;
    const QRect drawn = part.adjusted(-PartMargin, -PartMargin, PartMargin, PartMargin);
    const QImage piece =
        CDocRenderer::renderView(page, toPicture * QTransform::fromTranslate(-drawn.left(), -drawn.top()), drawn.size(), {});
    if (piece.isNull())
        return;
    QPainter painter(&m_picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(part.topLeft(), piece, part.translated(-drawn.topLeft()));
}

void CPagePreview::pageChanged(const PageChange &change)
{
    if (change.page != m_guid)
        return;
    if (m_stale || m_picture.isNull()) {
        // Drawn whole anyway: the page may have come to the front.
        m_stale = true;
        m_settle.start();
        return;
    }
    for (const QRectF &area : change.areas) {
        const QRectF onPage = area & m_pictureOf;
        m_undrawn |= onPage;
        m_unshown |= onPage;
    }
    if (!m_unshown.isEmpty()) {
        m_settle.start();
        m_rest.start();
    }
}

void CPagePreview::showChanges()
{
    const QRectF changed = m_unshown;
    m_unshown = QRectF();
    IVdPage *page = pageInFront(m_guid);
    if (m_stale || m_picture.isNull() || !page || page->getPageRect() != m_pictureOf
        || m_picture.size() != m_shown->size()) {
        drawAgain();
        return;
    }
    if (!changed.isEmpty())
        m_shown->update(
            pageToPicture().mapRect(changed).toAlignedRect().adjusted(-ChangeBleed, -ChangeBleed, ChangeBleed, ChangeBleed));
}

void CPagePreview::drawAgain()
{
    m_rest.stop();
    m_stale = true;
    m_undrawn = QRectF();
    m_unshown = QRectF();
    place();
    m_shown->update();
}

void CPagePreview::place()
{
    IVdPage *page = pageInFront(m_guid);
    if (!page || size().isEmpty()) {
        m_shown->hide();
        return;
    }
    const QSize shown = CDocRenderer::scaledPageSize(page->getPageRect(), size());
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
