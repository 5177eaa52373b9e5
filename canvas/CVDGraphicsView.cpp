/*
 * Attaches the canvas to a document, to a page's scene and to the running framework's painter
 * engine, using all three through plain pointers. A document is set with setDocument and a page
 * with setPage or setPageAndScale; saveViewStatus and loadViewStatus carry zoom, tool, selection
 * key and cursor over a switch. Qt paints through drawBackground and drawForeground, while
 * paintOpengl draws the same layers by itself. Both take the page from the document, not from
 * m_page.
 */
#include "CVDGraphicsView.h"

#include "CPageViews.h"
#include "CVDAppSetting.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "ICanvasHost.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdControllerApi.h"
#include "IVdPage.h"
#include "Log.h"
#include "PlatformPaths.h"
#include "QImageEx.h"
#include "ShellImageUtil.h"

#include <QDebug>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTouchEvent>

#include <algorithm>

namespace {
// Counts up only, so a destroyed view's index is not given to a later one.
int g_nextViewIndex = 1;
constexpr int CurrentToolQuery = 1;
// The placeholder is laid out for a 1920 × 1080 canvas.
constexpr double PlaceholderDesignWidth = 1920.0;
constexpr double PlaceholderDesignHeight = 1080.0;
constexpr int PlaceholderImageWidth = 287;
constexpr int PlaceholderImageHeight = 300;
constexpr int PlaceholderFontWeight = 63;
const QColor PlaceholderTextColor(158, 158, 158, 255);


// Looked up anew on each call, so no stale engine is kept. The result is null when no framework is
// running, and callers have to check it.
IVdControllerApi *painterEngine()
{
    IFramework *framework = GetRunningFramework();
    return framework ? framework->getPainterEngine() : nullptr;
}
} // namespace

CVDGraphicsView::CVDGraphicsView(ICanvasHost *host, QWidget *parent)
    : QGraphicsView(parent),
      m_host(host),
      m_savedToolType(ToolCode::Select)
{
    // Pages shown in a view repaint it and keep tiles for it while it is shown.
    CPageViews::install();
    setObjectName(QStringLiteral("mainGraphicsView"));
    setAcceptDrops(true);
    // Drops and touches arrive at the viewport and the view; both must take them.
    viewport()->setAcceptDrops(true);
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Guide hover needs moves without a button.
    viewport()->setMouseTracking(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &CVDGraphicsView::showContextMenu);
    m_viewIndex = g_nextViewIndex++;
    // The view centre is the resting anchor. The input handlers switch to the mouse position for a
    // single zoom and then set this one again.
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
}

// The engine may have released the document already (shutdown releases it before the
// window), so the view reaches only the painter engine, through the running framework.
CVDGraphicsView::~CVDGraphicsView()
{
    if (IVdControllerApi *engine = painterEngine())
        engine->onViewRemoved(this);
}

// A null document only detaches the view. The old document is released before the new one is told,
// and setting the same document again keeps the saved status.
void CVDGraphicsView::setDocument(IDocument *document)
{
    if (m_document && m_document != document)
        m_document->unregisterView(this);
    // What was kept for the last document is not this one's: the next leave saves afresh.
    if (m_document != document)
        m_statusSaved = false;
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

// Here sx and sy are absolute: the transform is reset first, so they do not multiply the zoom the
// view had before.
void CVDGraphicsView::setPageAndScale(IVdPage *page, double sx, double sy)
{
    if (!page)
        return;
    m_page = page;
    if (QGraphicsScene *scene = page->getScene())
        setScene(scene);
    const QTransform old = transform();
    qDebug().noquote() << logClockTime() << "CVDGraphicsView::resetMatrix()";
    resetTransform();
    // The offset goes in before the scale so that it stays as it was. After a scale of 2, an
    // offset of 10 would become 20.
    translate(old.dx(), old.dy());
    scale(sx, sy);
    // Centring comes last because the scroll position it needs depends on the new scale.
    centerOn(QPointF(page->centerPoint()));
}

// Taking the scene out does not delete it, as a QGraphicsView does not own its scene. With m_page
// null, centerOnPage and notifyViewCenter do nothing.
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
        // Each call with connectSignals adds another connection, so pass true only once per view,
        // or scrollValueChanged is emitted several times per change. It is connected before
        // setValue, so the centring itself is already reported.
        if (connectSignals)
            connect(bar, &QScrollBar::valueChanged, this, &CVDGraphicsView::scrollValueChanged);
        // A range of -300 to 500 puts the bar at 100.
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
    // The centre is that of the configured scene size, not of the viewport: 1920 × 1080 gives the
    // view point (960, 540), which is then mapped into the scene.
    CVDAppSetting::GetInstance()->GetSceneSize(width, height);
    const QPoint centre = QRectF(0, 0, width, height).center().toPoint();
    m_page->setViewCenter(mapToScene(centre).toPoint());
}

// Falls back to Select without a framework, so callers get a usable tool code during startup or
// shutdown.
int CVDGraphicsView::currentToolType() const
{
    IFramework *framework = GetRunningFramework();
    return framework ? framework->getCurrentTool(CurrentToolQuery) : ToolCode::Select;
}

CVDRootObject *CVDGraphicsView::getPainterObject() const
{
    return m_document ? m_document->getPainterObject() : nullptr;
}

void CVDGraphicsView::setPainterObject(CVDRootObject *object)
{
    if (m_document)
        m_document->setPainterObject(object);
}

// Does nothing unless the document has a painter object, so it can be called without checking for
// one first.
void CVDGraphicsView::finishPainterObject(bool commit)
{
    if (m_document && m_document->getPainterObject())
        m_document->finishPainting(commit);
}

void CVDGraphicsView::initPainterImage()
{
    IVdControllerApi *engine = painterEngine();
    if (!engine)
        return;
    if (engine->isEmpty()) {
        m_painterImageValid = false;
        return;
    }
    QImageEx image;
    engine->renderImage(this, m_painterLayer, image, QRect(), true, true, 1.0);
}

void CVDGraphicsView::requestPainterUpdate()
{
    if (IVdControllerApi *engine = painterEngine())
        engine->refresh();
}

// Takes the snapshot that loadViewStatus puts back. Without a framework it records zoom 1.0, the
// Select tool and an empty selection key. A second save replaces the first.
void CVDGraphicsView::saveViewStatus(int mainWindowTool)
{
    IFramework *framework = GetRunningFramework();
    m_savedZoom = framework ? framework->getViewZoom() : 1.0f;
    m_savedMainWindowTool = mainWindowTool;
    m_savedToolType = framework ? framework->getCurrentTool() : ToolCode::Select;
    m_savedSelectionKey = framework ? framework->getStringValue(QStringLiteral("key_selection")) : QString();
    m_savedCursor = cursor();
    m_statusSaved = true;
    qDebug().noquote() << logClockTime() << "saveViewStatus() m_tool_type=" << m_savedToolType;
}

void CVDGraphicsView::loadViewStatus()
{
    // Cleared before the host is called, so hasSavedStatus is already false for whatever the zoom
    // and tool changes set off.
    m_statusSaved = false;
    QTransform identity;
    // The page comes back at the zoom it was left at, whatever fit its return went through.
    if (m_host)
        m_host->customViewZoom(m_savedZoom, true, false, &identity, true);
    qDebug().noquote() << "loadViewStatus() m_tool_type=" << m_savedToolType;
    if (m_host)
        m_host->setToolType(m_savedMainWindowTool, m_savedToolType, m_savedSelectionKey);
    // Set after the tool, so the saved cursor wins over one set while the tool was changing.
    setCursor(m_savedCursor);
}

// The labels are not owned and must stay alive while they are set here. A null label switches its
// text off.
void CVDGraphicsView::setInfoLabels(QLabel *positionLabel, QLabel *documentLabel)
{
    m_positionLabel = positionLabel;
    m_documentLabel = documentLabel;
}

// Fills whichever labels are set. Without an object the position text is emptied, so no values of
// an earlier selection stay on display.
void CVDGraphicsView::updateInfoLabels(CVDRootObject *object, const DocInfoMap &docInfo)
{
    CVDTranslator *tr = CVDTranslator::GetInstance();
    const auto fixed = [](double value) { return QString::number(value, 'f', 2); };
    if (m_positionLabel) {
        QString text;
        if (object) {
            const QPointF pos = object->getPos();
            const QSizeF size = object->getSize();
            // Gives, for example, "X:10.00 Y:20.50 W:300.00 H:200.00 angle:45.00", with the word
            // for the angle translated.
            text = QStringLiteral("X:%1 Y:%2 W:%3 H:%4 ").arg(fixed(pos.x()), fixed(pos.y()), fixed(size.width()),
                                                            fixed(size.height()))
                + tr->getString(QStringLiteral("IDS_LABEL_ANGLE"), QStringLiteral("angle"))
                + QStringLiteral(":%1").arg(fixed(object->getRotate()));
        }
        m_positionLabel->setText(text);
    }
    if (m_documentLabel) {
        const QString undefined = tr->getString(QStringLiteral("IDS_DIALOG_UNDEFINED"), QStringLiteral("undefined"));
        const auto value = [&](const char *key) {
            const QString k = QString::fromLatin1(key);
            // Only a missing key shows as undefined; a key that holds an empty value shows as
            // empty text.
            return docInfo.contains(k) ? docInfo.value(k).toString() : undefined;
        };
        // Gives, for example, "Poster ( 800 * 600 pixel @ 300 dpi )".
        m_documentLabel->setText(value("docName") + QStringLiteral(" ( ") + value("docWidth") + QStringLiteral(" * ")
                                 + value("docHeight") + QLatin1Char(' ')
                                 + tr->getString(QStringLiteral("IDS_LABEL_PIXEL"), QStringLiteral("pixel"))
                                 + QStringLiteral(" @ ") + value("docRatio") + QStringLiteral(" dpi )"));
    }
}

void CVDGraphicsView::drawBackground(QPainter *painter, const QRectF &rect)
{
    // A see-through page shows the checkerboard through its background.
    if (IVdPage *page = m_document ? m_document->getCurrentPage() : nullptr)
        paintTransparencyChecker(painter, page->getPageRect().intersected(rect));
    // Comes after the checkerboard, so an opaque scene background covers it and a see-through one
    // lets it show.
    QGraphicsView::drawBackground(painter, rect);
}

// Qt calls this after the items are drawn, so the placeholder lies above the page's content.
void CVDGraphicsView::drawForeground(QPainter *painter, const QRectF &rect)
{
    if (IVdPage *page = m_document ? m_document->getCurrentPage() : nullptr)
        drawEmptyPlaceholder(painter, page->getPageRect());
    QGraphicsView::drawForeground(painter, rect);
}

// Repeats the layer order of the normal Qt path: checkerboard, page, placeholder. A change to the
// order in one path needs the same change in the other.
void CVDGraphicsView::paintOpengl(QPainter *painter)
{
    if (!painter)
        return;
    const QRectF visible = mapToScene(QRect(QPoint(0, 0), viewport()->size())).boundingRect();
    // Replaces the painter's transform instead of combining with it, so all that follows is drawn
    // in scene coordinates.
    painter->setWorldTransform(viewportTransform(), false);
    if (IVdPage *page = m_document ? m_document->getCurrentPage() : nullptr) {
        paintTransparencyChecker(painter, page->getPageRect().intersected(visible));
        page->paint(painter, visible);
        drawEmptyPlaceholder(painter, page->getPageRect());
    }
}

// The pad controller that knows whether the page in focus is empty comes with the pad
// panels; until then no page asks for the placeholder.
bool CVDGraphicsView::placeholderWanted() const
{
    return false;
}

void CVDGraphicsView::drawEmptyPlaceholder(QPainter *painter, const QRectF &rect)
{
    if (painter && placeholderWanted())
        paintEmptyPlaceholder(painter, rect,
                              placeholderPicturePath(CVDAppSetting::GetInstance()->getSkinPath(false)));
}

// The file name is appended directly, so the converted skin path has to end with a separator.
QString CVDGraphicsView::placeholderPicturePath(const QString &skinPath)
{
    return PlatformPaths::toLocalPath(skinPath) + QStringLiteral("pad/draw_large_empty.png");
}

void CVDGraphicsView::paintEmptyPlaceholder(QPainter *painter, const QRectF &rect, const QString &picturePath)
{
    if (!painter)
        return;
    CVDAppSetting *settings = CVDAppSetting::GetInstance();
    const double ratio = settings->getObjectWidthRatio();
    // The scaled picture is kept until the whole-number page size changes, which saves reading the
    // file on each repaint. The stored size is updated only after a successful load, so a failed
    // one is tried again at the next paint.
    if (m_placeholderImage.isNull() || int(rect.width()) != m_placeholderWidth
        || int(rect.height()) != m_placeholderHeight) {
        QImage image;
        ++m_placeholderLoads;
        if (image.load(picturePath)) {
            // The smaller ratio makes the picture fit both ways. A 960 × 1080 page gives k 0.5,
            // and with an object ratio of 1 the picture has to fit into 143 × 150.
            const double k = std::min(rect.width() / PlaceholderDesignWidth, rect.height() / PlaceholderDesignHeight);
            m_placeholderImage = image.scaled(int(int(ratio * PlaceholderImageWidth) * k),
                                              int(int(ratio * PlaceholderImageHeight) * k), Qt::KeepAspectRatio,
                                              Qt::SmoothTransformation);
            m_placeholderScale = k;
            m_placeholderWidth = int(rect.width());
            m_placeholderHeight = int(rect.height());
        }
    }
    const double k = m_placeholderScale;
    const int x = int((rect.width() - m_placeholderImage.width()) * 0.5);
    const int y = int((rect.height() - m_placeholderImage.height()) * 0.5);
    if (!m_placeholderImage.isNull())
        painter->drawImage(QRect(x, y, m_placeholderImage.width(), m_placeholderImage.height()), m_placeholderImage);

    QFont font(settings->getFontFamily(), settings->getFontSize(int(k * 16)), PlaceholderFontWeight, false);
    // A pixel size replaces the point size given to the constructor. The lower bound of 1 is there
    // because Qt does not accept a pixel size of zero or less.
    font.setPixelSize(std::max(1, settings->getFontSize(int(k * 18))));
    const QString text = CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_DRAW_LARGE_EMPTY_PLACEHOLDER"),
                                                                 QString());
    painter->save();
    painter->setFont(font);
    painter->setPen(PlaceholderTextColor);
    const int textWidth = QFontMetrics(font).boundingRect(text).width();
    // The point is the text's baseline, not its top. With k 0.5, ratio 1 and a picture 150 high at
    // y 465, it lies at 19 + 150 + 465 = 634. Without a picture the hint is still drawn, just
    // below the middle.
    painter->drawText(QPoint(int((rect.width() - textWidth) * 0.5),
                             int(k * 38 * ratio + m_placeholderImage.height() + y)),
                      text);
    painter->restore();
}

void CVDGraphicsView::saveAsImage()
{
    if (m_host)
        m_host->doMenuSaveAsImageFile(true);
}

// The dialog gets the main window's size, so it covers the whole window.
void CVDGraphicsView::replaceImage()
{
    if (!m_host)
        return;
    const QSize size = m_host->getMainWindowSize();
    m_host->showDialog(QStringLiteral("./pad/VdMeAddPhotoImageBtoomSheetPC.qml"), QStringLiteral("opType=replace"),
                       false, 0, 0, size.width(), size.height(), true);
}
