/*
 * Declares a widget that keeps one picture together with the state of its view: modes, scale,
 * turn, mirror flags and shift. Callers hand in a picture with loadImage() and then change the
 * view through the slots, to which buttons can be connected directly. The getters only report that
 * state, and the layout helpers stay private. Turn, mirroring and shift are kept in fields apart
 * from the scale, so each can be read back on its own.
 */
#pragma once

#include <QColor>
#include <QPoint>
#include <QWidget>

#include <memory>

class QImageEx;
class QLabel;
class VelocityTracker;

// Shows one picture: scaled by one of six modes, placed by one of nine alignments,
// zoomed in additive steps, dragged, turned by quarter turns and mirrored.
class ImageViewer : public QWidget
{
    Q_OBJECT
public:
    explicit ImageViewer(QWidget *parent = nullptr);
    // Must be defined where QImageEx is a complete type, because destroying the unique_ptr member
    // deletes it; a default written here would not compile against the forward declaration.
    ~ImageViewer() override;

    void loadImage(const QImageEx &image, const QString &text, const QString &title, double fileSize);
    void updatePixmap(const QImage &frame);
    void rotate(int degrees);
    void mirror(int mode);
    void showTip(const QString &text);

    // The reference points into the object owned by `image`, so the pointer must not be null, and
    // the reference dies with that object.
    const QImageEx &shownImage() const { return *image; }
    QString imageText() const { return text; }
    double scale() const { return scaleFactor; }
    double minimumScale() const { return minScale; }
    int rotation() const { return rotationDegrees; }
    bool isMirroredHorizontally() const { return mirrorH; }
    bool isMirroredVertically() const { return mirrorV; }
    QPointF shift() const { return QPointF(shiftX, shiftY); }
    QRectF imageRect() const;
    bool scaledImageLarger() const;
    int scaleMode() const { return scaleModeValue; }
    int alignMode() const { return alignModeValue; }
    int antialiasMode() const { return antialiasModeValue; }
    QColor bgColor() const { return bgColorValue; }
    QString titleText() const;
    QString tipText() const;
    bool isTipShowing() const { return tipShowing; }

public slots:
    void changeScaleMode(int mode);
    void changeAlignMode(int mode);
    void changeAntialiasMode(int mode);
    void changeBgColor(const QColor &color);
    void scrollContent(int deltaX, int deltaY);
    void scrollContent(const QPoint &delta);
    void zoomIn(double factor);
    void zoomIn(double factor, const QPoint &pivot);
    void rotateLeft();
    void rotateRight();
    void mirrorHorizontal();
    void mirrorVertical();
    void copyToClipboard();
    void timerOut();
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void calcScaleRatio();
    void calcTopLeft();
    void layoutImage();
    void updateShift();
    void updateImageArea();
    void updateCursor();
    void changeCursor(Qt::CursorShape shape);
    void startTip();
    bool smoothScaling() const;

    // The label pointers have no initialiser, so the constructor has to set them before anything
    // reads them.
    QLabel *tipLabel;
    QLabel *titleLabel;
    bool tipShowing = false;
    // Held by pointer so that this moc-compiled header needs no image-library header.
    std::unique_ptr<QImageEx> image;
    QString text;
    int scaleModeValue = 0;
    int alignModeValue = 4;
    int antialiasModeValue = 0;
    QColor bgColorValue;
    double originX = 0;
    double originY = 0;
    double scaleFactor = 1.0;
    double minScale = 0.1;
    int rotationDegrees = 0;
    bool mirrorH = false;
    bool mirrorV = false;
    // Kept as doubles, so a fraction of a pixel can survive here although scrollContent() takes
    // whole pixels.
    double shiftX = 0;
    double shiftY = 0;
    bool userZoomed = false;
    bool mousePressed = false;
    VelocityTracker *velocityTracker;
    QPoint lastMousePos;
};
