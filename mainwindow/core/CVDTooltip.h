#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;

// The rich tooltip of the tool buttons: an image line, a title and an explanation in a
// frameless window that hides when it loses the activation and can be dragged by its
// top strip. Without an image it is just its text. It deletes itself when closed.
class CVDTooltip : public QDialog
{
    Q_OBJECT
public:
    explicit CVDTooltip(double scale);
    ~CVDTooltip() override;

    void setTexts(const QString &mainText, const QString &additionText, const QString &imgPath);
    QLabel *imageLabel() const { return m_imageLabel; }
    QLabel *mainLabel() const { return m_mainLabel; }
    QLabel *additionalLabel() const { return m_additionalLabel; }
    bool isDragging() const { return m_dragging; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void fitToFrame();

    double m_scale = 1.0;
    QWidget *m_frame = nullptr;
    QLabel *m_imageLabel = nullptr;
    QLabel *m_mainLabel = nullptr;
    QLabel *m_additionalLabel = nullptr;
    bool m_dragging = false;
    QPoint m_pressPosition;
    QPoint m_pressOrigin;
};
