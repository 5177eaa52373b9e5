/*
 * Displays one picture with zooming, dragging, turning and mirroring. The drawn rectangle is a
 * centred origin plus a shift: calcScaleRatio and calcTopLeft set scale and origin, layoutImage
 * starts the shift from the alignment, and updateShift keeps later movement within bounds. Changes
 * of picture, mode or turn go through layoutImage, while zooming and scrolling adjust the present
 * state. Dragging feeds both scrollContent and the velocity tracker, whose own deltas come back to
 * scrollContent through a signal. imageRect must therefore be read after scale and origin agree.
 */
#include "ImageViewer.h"

#include "Config.h"
#include "QImageEx.h"
#include "VelocityTracker.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

namespace {
constexpr double kMaxViewerScale = 20.0;
constexpr double kMinScaleCap = 0.1;
constexpr int kTipTimeMs = 1000;
constexpr int kHeightTolerance = 1;
// Past this zoom the pixels themselves are what the user wants to see.
constexpr double kPixelZoom = 4.0;
constexpr int kLabelMargin = 8;

bool alignedLeft(int mode)
{
    return mode == Config::AlignLeftTop || mode == Config::AlignLeftCenter || mode == Config::AlignLeftBottom;
}
bool alignedRight(int mode)
{
    return mode == Config::AlignRightTop || mode == Config::AlignRightCenter || mode == Config::AlignRightBottom;
}
// Relies on the order of the Config constants, with the top alignments lowest and the bottom ones
// highest.
bool alignedTop(int mode) { return mode <= Config::AlignRightTop; }
bool alignedBottom(int mode) { return mode >= Config::AlignLeftBottom; }
} // namespace

ImageViewer::ImageViewer(QWidget *parent)
    : QWidget(parent)
    , tipLabel(new QLabel(this))
    , titleLabel(new QLabel(this))
    , image(std::make_unique<QImageEx>())
    , velocityTracker(new VelocityTracker(this))
{
    setMinimumSize(64, 64);
    setFocusPolicy(Qt::StrongFocus);
    const QString labelStyle = QStringLiteral(
        "QLabel { background-color: rgba(0, 0, 0, 160); color: white; border-radius: 4px; padding: 4px 8px; }");
    tipLabel->setStyleSheet(labelStyle);
    tipLabel->setAlignment(Qt::AlignCenter);
    QFont big = tipLabel->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    tipLabel->setFont(big);
    tipLabel->hide();
    titleLabel->setStyleSheet(labelStyle);
    titleLabel->move(kLabelMargin, kLabelMargin);
    titleLabel->hide();
    connect(velocityTracker, &VelocityTracker::changedDelta, this,
            QOverload<const QPoint &>::of(&ImageViewer::scrollContent));
}

ImageViewer::~ImageViewer() = default;

QRectF ImageViewer::imageRect() const
{
    return QRectF(QPointF(originX + shiftX, originY + shiftY),
                  QSizeF(qRound(image->width() * scaleFactor), qRound(image->height() * scaleFactor)));
}

QString ImageViewer::titleText() const { return titleLabel->text(); }
QString ImageViewer::tipText() const { return tipLabel->text(); }

void ImageViewer::calcScaleRatio()
{
    const int w = image->width();
    const int h = image->height();
    if (image->isNull() || w == 0 || h == 0) {
        scaleFactor = 1.0;
        minScale = kMinScaleCap;
        return;
    }
    const int W = width();
    const int H = height();
    switch (scaleModeValue) {
    case Config::ScaleLargeImageToFitWidget:
        if (W - w >= 0 && H - h >= 0) {
            scaleFactor = 1.0;
        } else {
            // Pictures are only ever shrunk in this mode. 2000 x 1000 in an 800 x 600 widget is
            // fitted to 800 x 400, a scale of 0.4.
            const QSize fitted = QSize(w, h).scaled(W, H + kHeightTolerance, Qt::KeepAspectRatio);
            scaleFactor = double(fitted.width()) / w;
        }
        break;
    case Config::KeepImageSize: scaleFactor = 1.0; break;
    case Config::FitWidgetWidth: scaleFactor = double(W) / w; break;
    case Config::FitWidgetHeight: scaleFactor = double(H) / h; break;
    case Config::ScaleToFitWidget: scaleFactor = qMin(double(W) / w, double(H) / h); break;
    case Config::ScaleToExpandWidget: scaleFactor = qMax(double(W) / w, double(H) / h); break;
    default: break;
    }
    // The zoom floor is normally 0.1 but drops with a smaller fitted scale, so a picture shown at
    // 0.04 is not forced up by the first zoom step.
    minScale = qMin(scaleFactor, kMinScaleCap);
}

void ImageViewer::calcTopLeft()
{
    // Negative on an axis where the scaled picture exceeds the widget.
    originX = (width() - image->width() * scaleFactor) * 0.5;
    originY = (height() - image->height() * scaleFactor) * 0.5;
}

bool ImageViewer::scaledImageLarger() const
{
    // Allows the same extra pixel of height as the fitting in calcScaleRatio, so a fitted picture
    // does not count as draggable.
    return image->width() * scaleFactor > width() || image->height() * scaleFactor > height() + kHeightTolerance;
}

// Discards zoom and pan and places the picture by mode and alignment. It does not request a
// repaint, so callers that need one do so themselves.
void ImageViewer::layoutImage()
{
    if (!image->isNull()) {
        calcScaleRatio();
        calcTopLeft();
        shiftX = shiftY = 0;
        if (scaledImageLarger()) {
            // With a width of 800 and a scaled picture of 1000, originX is -100. A shift of 100
            // puts the left edge at 0, a shift of -100 puts the right edge at 800, and centred
            // modes keep 0.
            if (originX < 0) {
                if (alignedLeft(alignModeValue))
                    shiftX = -originX;
                else if (alignedRight(alignModeValue))
                    shiftX = originX;
            }
            if (originY < 0) {
                if (alignedTop(alignModeValue))
                    shiftY = -originY;
                else if (alignedBottom(alignModeValue))
                    shiftY = originY;
            }
        }
    }
    updateCursor();
}

void ImageViewer::changeCursor(Qt::CursorShape shape)
{
    if (cursor().shape() != shape)
        setCursor(shape);
}

void ImageViewer::updateCursor()
{
    if (!image->isNull() && scaledImageLarger())
        changeCursor(mousePressed ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    else
        changeCursor(Qt::ArrowCursor);
}

void ImageViewer::updateShift()
{
    const QRectF r = rect();
    const QRectF p = imageRect();
    if (p.width() <= r.width() && p.height() <= r.height()) {
        shiftX = shiftY = 0;
    } else {
        // Each axis is handled by itself. One that fits is centred; otherwise a gap at one edge is
        // closed, so a left edge at 30 takes 30 off the shift.
        if (p.width() <= r.width())
            shiftX = 0;
        else if (p.left() > 0 && p.right() > r.width())
            shiftX -= p.left();
        else if (p.left() < 0 && p.right() < r.width())
            shiftX += r.width() - p.right();
        if (p.height() <= r.height())
            shiftY = 0;
        else if (p.top() > 0 && p.bottom() > r.height())
            shiftY -= p.top();
        else if (p.top() < 0 && p.bottom() < r.height())
            shiftY += r.height() - p.bottom();
    }
    update();
}

void ImageViewer::startTip()
{
    tipShowing = true;
    // Both callers test tipShowing first, so they do not start a second timer that would hide a
    // newer tip early.
    QTimer::singleShot(kTipTimeMs, this, &ImageViewer::timerOut);
}

void ImageViewer::zoomIn(double factor)
{
    if (image->isNull())
        return;
    const double oldScale = scaleFactor;
    // The factor is added, not multiplied: 0.1 takes 0.5 to 0.6, and a negative value zooms out.
    const double newScale = qMax(qMin(oldScale + factor, kMaxViewerScale), minScale);
    if (newScale == oldScale)
        return;
    scaleFactor = newScale;
    if (!tipShowing) {
        startTip();
        tipLabel->show();
    }
    calcTopLeft();
    // Scaling the shift with the picture keeps the point at the widget's centre in place. The new
    // origin must be set before updateShift, which measures the picture through imageRect.
    shiftX *= newScale / oldScale;
    shiftY *= newScale / oldScale;
    updateShift();
    updateCursor();
    userZoomed = true;
    // The text is renewed at each step even when the tip is already up, but its timer is not
    // restarted.
    tipLabel->setText(QStringLiteral("%1%").arg(scaleFactor * 100, 0, 'f', 2));
    tipLabel->adjustSize();
    tipLabel->move((width() - tipLabel->width()) / 2, (height() - tipLabel->height()) / 2);
}

void ImageViewer::zoomIn(double factor, const QPoint &pivot)
{
    if (image->isNull() || !rect().contains(pivot))
        return;
    const double oldScale = scaleFactor;
    zoomIn(factor);
    // The plain zoom holds the centre, so this moves the pivot point back under the cursor. For a
    // pivot 100 to the right and a scale going from 1 to 2, d.x() is -100 and the shift changes by
    // -100. The following updateShift may limit this at the edges.
    const QPointF d = QRectF(rect()).center() - QPointF(pivot);
    shiftX += d.x() / oldScale * scaleFactor - d.x();
    shiftY += d.y() / oldScale * scaleFactor - d.y();
    updateShift();
}

void ImageViewer::scrollContent(int deltaX, int deltaY)
{
    if (image->isNull() || !scaledImageLarger())
        return;
    shiftX += deltaX;
    shiftY += deltaY;
    updateShift();
}

void ImageViewer::scrollContent(const QPoint &delta) { scrollContent(delta.x(), delta.y()); }

void ImageViewer::rotate(int degrees)
{
    if (image->isNull())
        return;
    // The running total is kept so that updatePixmap can turn later frames too; the current
    // picture is turned by the new step alone.
    rotationDegrees = (rotationDegrees + degrees) % 360;
    *image = image->rotated(degrees, 0);
    layoutImage();
    update();
}

void ImageViewer::rotateLeft() { rotate(-90); }
void ImageViewer::rotateRight() { rotate(90); }

void ImageViewer::mirror(int mode)
{
    if (image->isNull() || (mode != 0 && mode != 1))
        return;
    if (mode == 0)
        mirrorH = !mirrorH;
    else
        mirrorV = !mirrorV;
    *image = image->mirrored(mode == 0, mode == 1);
    layoutImage();
    update();
}

void ImageViewer::mirrorHorizontal() { mirror(0); }
void ImageViewer::mirrorVertical() { mirror(1); }

void ImageViewer::loadImage(const QImageEx &newImage, const QString &newText, const QString &title, double fileSize)
{
    // Stops leftover motion, whose deltas would otherwise scroll the new picture.
    if (velocityTracker->isMoving())
        velocityTracker->stop();
    *image = newImage;
    text = newText;
    rotationDegrees = 0;
    mirrorH = mirrorV = false;
    userZoomed = false;
    layoutImage();
    repaint();

    QString size;
    // The limits are strict: 1536 bytes give "1.50K", while exactly 1024 still gives "1024B".
    if (fileSize > 1048576)
        size = QStringLiteral("%1M").arg(fileSize / 1048576, 0, 'f', 2);
    else if (fileSize > 1024)
        size = QStringLiteral("%1K").arg(fileSize / 1024, 0, 'f', 2);
    else
        size = QStringLiteral("%1B").arg(fileSize, 0, 'f', 0);
    titleLabel->setText(QStringLiteral("%1  [w: %2px , h: %3px]  [size: %4]")
                            .arg(title)
                            .arg(image->width())
                            .arg(image->height())
                            .arg(size));
    titleLabel->adjustSize();
    titleLabel->setVisible(!title.isEmpty());
}

// Takes an unturned frame and applies the collected rotation, then the mirror flags. Scale, origin
// and shift are left alone, so zoom and pan survive, and the frame should have the size of the one
// it replaces.
void ImageViewer::updatePixmap(const QImage &frame)
{
    QImage next = frame;
    if (rotationDegrees != 0)
        next = next.transformed(QTransform().rotate(rotationDegrees), Qt::SmoothTransformation);
    if (mirrorH || mirrorV)
        next = next.mirrored(mirrorH, mirrorV);
    *image = next;
    updateImageArea();
}

void ImageViewer::updateImageArea()
{
    const QRectF r = imageRect();
    update(QRect(r.topLeft().toPoint(), r.size().toSize()));
}

void ImageViewer::showTip(const QString &tip)
{
    // A tip still on show is not replaced; the new one is dropped.
    if (tipShowing)
        return;
    startTip();
    tipLabel->setText(tip);
    tipLabel->adjustSize();
    tipLabel->move((width() - tipLabel->width()) / 2, (height() - tipLabel->height()) / 2);
    tipLabel->setVisible(!tip.isEmpty());
}

void ImageViewer::timerOut()
{
    tipShowing = false;
    tipLabel->hide();
}

void ImageViewer::changeScaleMode(int mode)
{
    if (mode < 0 || mode > Config::ScaleToExpandWidget || mode == scaleModeValue)
        return;
    scaleModeValue = mode;
    layoutImage();
    update();
}

void ImageViewer::changeAlignMode(int mode)
{
    if (mode < 0 || mode > Config::AlignRightBottom || mode == alignModeValue)
        return;
    alignModeValue = mode;
    layoutImage();
    update();
}

void ImageViewer::changeAntialiasMode(int mode)
{
    if (mode < 0 || mode > Config::NoAntialias || mode == antialiasModeValue)
        return;
    antialiasModeValue = mode;
    updateImageArea();
}

void ImageViewer::changeBgColor(const QColor &color)
{
    if (color == bgColorValue)
        return;
    bgColorValue = color;
    update();
}

void ImageViewer::copyToClipboard()
{
    if (!image->isNull())
        QApplication::clipboard()->setImage(*image);
}

bool ImageViewer::smoothScaling() const
{
    switch (antialiasModeValue) {
    case Config::AlwaysAntialias: return true;
    case Config::NoAntialias: return false;
    // Automatic mode smooths 0.5 or 2.0, but not 1.0, where pixels map one to one, nor 4.0 and
    // above.
    default: return scaleFactor != 1.0 && scaleFactor < kPixelZoom;
    }
}

void ImageViewer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), bgColorValue.isValid() ? bgColorValue : palette().color(QPalette::Window));
    if (image->isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smoothScaling());
    painter.drawImage(imageRect(), *image);
}

void ImageViewer::resizeEvent(QResizeEvent *)
{
    // A picture the user has zoomed keeps its scale; otherwise the mode's rule decides anew.
    if (userZoomed && !image->isNull()) {
        // The origin depends on the widget's size, so it is renewed before the kept shift is
        // checked against the new bounds.
        calcTopLeft();
        updateShift();
        updateCursor();
    } else {
        layoutImage();
    }
    if (tipLabel->isVisible())
        tipLabel->move((width() - tipLabel->width()) / 2, (height() - tipLabel->height()) / 2);
}

void ImageViewer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    mousePressed = true;
    lastMousePos = event->pos();
    velocityTracker->press(event->pos());
    updateCursor();
}

void ImageViewer::mouseMoveEvent(QMouseEvent *event)
{
    if (!mousePressed)
        return;
    const QPoint delta = event->pos() - lastMousePos;
    lastMousePos = event->pos();
    velocityTracker->move(event->pos());
    scrollContent(delta);
}

void ImageViewer::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !mousePressed)
        return;
    mousePressed = false;
    // The tracker is released only for a picture that can scroll; otherwise it is stopped.
    if (!image->isNull() && scaledImageLarger())
        velocityTracker->release();
    else
        velocityTracker->stop();
    updateCursor();
}
