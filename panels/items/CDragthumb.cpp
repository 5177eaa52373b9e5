/*
 * Covers the first screen with a nearly invisible topmost window that takes a mouse press and
 * answers it with closeDrag(). The ThumbCatcher made from the picture lives alongside it and is
 * deleted on close or destruction, whichever comes first.
 */
#include "CDragthumb.h"

#include "ThumbCatcher.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {

// Alpha 0 would let clicks through to the windows below.
constexpr int CatchingAlpha = 1;

} // namespace

CDragthumb::CDragthumb(const QImage &picture, QWidget *parent)
    : QWidget(parent)
    , m_catcher(new ThumbCatcher(picture, this))
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (!screens.isEmpty())
        resize(screens.first()->geometry().size());
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

CDragthumb::~CDragthumb()
{
    delete m_catcher;
    m_catcher = nullptr;
}

void CDragthumb::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    emit closeDrag();
}

void CDragthumb::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255, CatchingAlpha));
}

void CDragthumb::closeEvent(QCloseEvent *event)
{
    event->accept();
    delete m_catcher;
    // Cleared because the destructor deletes the same pointer again, which is harmless for
    // nullptr.
    m_catcher = nullptr;
}
