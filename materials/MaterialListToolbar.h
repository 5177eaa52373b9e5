#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

class QQuickWidget;

// The narrow vertical bar of add-object buttons at the right of the main window: one per
// process, a QML view over its whole surface.
class MaterialListToolbar : public QWidget
{
    Q_OBJECT

public:
    // The bar; made with parent on the first call that has one. Null while none exists.
    static MaterialListToolbar *getInstance(QWidget *parent);
    ~MaterialListToolbar() override;
    // Records the bar's position and size, and returns them.
    QRect getToolbarRect();

    bool isPressed() const { return m_pressed; }
    QPoint pressPosition() const { return m_pressPosition; }
    QRect recordedRect() const { return m_recordedRect; }
    float scale() const { return m_scale; }
    QQuickWidget *view() const { return m_view; }
    // The interface scale as the bar uses it: the engine's, rounded half away from zero.
    static float roundedScale(float factor);

signals:
    void closeBtnVisableChanged(bool bVisible);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    explicit MaterialListToolbar(QWidget *parent);

    bool m_pressed = false;
    QPoint m_pressPosition;
    QRect m_recordedRect;
    float m_scale = 1.0f;
    QQuickWidget *m_view = nullptr;
};
