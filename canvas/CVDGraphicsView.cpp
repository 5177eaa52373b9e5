#include "CVDGraphicsView.h"

#include "CVDAppSetting.h"
#include "CVDMainWindow.h"
#include "IDocument.h"
#include "IVdPage.h"

#include <QDebug>
#include <QGraphicsScene>
#include <QScrollBar>
#include <QTime>

namespace {
int g_nextViewIndex = 1;
constexpr int SelectToolCode = 91;
} // namespace

CVDGraphicsView::CVDGraphicsView(CVDMainWindow *mainWindow)
    : QGraphicsView(mainWindow),
      m_mainWindow(mainWindow),
      m_savedToolType(SelectToolCode)
{
    setObjectName(QStringLiteral("mainGraphicsView"));
    setAcceptDrops(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    m_viewIndex = g_nextViewIndex++;
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
}

// The engine may have released the document already (shutdown releases it before the
// window), so the view does not reach back into it here.
CVDGraphicsView::~CVDGraphicsView() = default;

void CVDGraphicsView::setDocument(IDocument *document)
{
    if (m_document && m_document != document)
        m_document->unregisterView(this);
    m_document = document;
    if (m_document)
        m_document->registerView(this);
}

void CVDGraphicsView::setPage(IVdPage *page)
{
    if (!page)
        return;
    m_page = page;
    if (QGraphicsScene *scene = page->getScene()) {
        setScene(scene);
        centerOnPage();
    }
}

void CVDGraphicsView::setPageAndScale(IVdPage *page, double sx, double sy)
{
    if (!page)
        return;
    m_page = page;
    if (QGraphicsScene *scene = page->getScene())
        setScene(scene);
    const QTransform old = transform();
    qDebug().noquote() << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"))
                       << "CVDGraphicsView::resetMatrix()";
    resetTransform();
    translate(old.dx(), old.dy());
    scale(sx, sy);
    centerOn(QPointF(page->centerPoint()));
}

void CVDGraphicsView::clearPage()
{
    setScene(nullptr);
    m_page = nullptr;
}

void CVDGraphicsView::centerOnPage()
{
    if (m_page)
        centerOn(QPointF(m_page->centerPoint()));
}

void CVDGraphicsView::centerScrollBars(bool connectSignals)
{
    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()}) {
        if (!bar)
            continue;
        if (connectSignals)
            connect(bar, &QScrollBar::valueChanged, this, &CVDGraphicsView::scrollValueChanged);
        bar->setValue((bar->minimum() + bar->maximum()) / 2);
    }
    // The pad controller's image position follows with the AI window (status 1); it
    // comes with the AI panels.
}

void CVDGraphicsView::notifyViewCenter()
{
    if (!m_page)
        return;
    int width = 0;
    int height = 0;
    CVDAppSetting::GetInstance()->GetSceneSize(width, height);
    const QPoint centre = QRectF(0, 0, width, height).center().toPoint();
    m_page->setViewCenter(mapToScene(centre).toPoint());
}

void CVDGraphicsView::finishPainterObject(bool)
{
}

void CVDGraphicsView::requestPainterUpdate()
{
}

void CVDGraphicsView::simulateMouseRelease()
{
}

void CVDGraphicsView::saveViewStatus(int mainWindowTool)
{
    m_savedMainWindowTool = mainWindowTool;
    m_savedCursor = cursor();
}

void CVDGraphicsView::paintOpengl(QPainter *painter)
{
    if (!painter)
        return;
    const QRectF visible = mapToScene(QRect(QPoint(0, 0), viewport()->size())).boundingRect();
    painter->setWorldTransform(viewportTransform(), false);
    if (IVdPage *page = m_document ? m_document->getCurrentPage() : nullptr)
        page->paint(painter, visible);
}
