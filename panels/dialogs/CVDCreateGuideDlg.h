#pragma once

#include <QDialog>
#include <QPoint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Frameless modal dialog that asks for a new guide line: direction, position and unit.
// It only collects the values; the caller checks them against the page.
class CVDCreateGuideDlg : public QDialog
{
    Q_OBJECT

public:
    enum ButtonSet { ConfirmOnly = 1, ConfirmCancel = 2, YesNo = 4, YesNoCancel = 8 };
    enum Unit { Millimetre = 0, Pixel = 1, Percentage = 2 };

    CVDCreateGuideDlg(QWidget *owner, int buttonSet);

    // 1 only when the vertical button is checked and the horizontal one is not.
    int getDirection() const;
    // The typed integer; 0 when the field holds no number.
    int getPosition() const;
    int getUnitIndex() const;
    void setTitleText(const QString &text);

    // The answers a user would give, for scripted runs.
    void setDirection(int direction);
    void setPositionText(const QString &text);
    void setUnitIndex(int unit);
    QLineEdit *positionField() const { return m_positionEdit; }

public slots:
    void OnButtonOK();
    void OnButtonYes();
    void OnButtonNo();
    void OnButtonCancel();
    void OnButtonClose();
    void reject() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPushButton *addButton(int x, const char *id, const char *fallback, void (CVDCreateGuideDlg::*slot)());

    QWidget *m_owner = nullptr;
    QLabel *m_titleLabel = nullptr;
    QPushButton *m_buttons[3] = {nullptr, nullptr, nullptr};
    int m_buttonCount = 0;
    bool m_dragging = false;
    QPoint m_dragStart;
    QPoint m_windowStart;
    QLineEdit *m_positionEdit = nullptr;
    QRadioButton *m_horizontal = nullptr;
    QRadioButton *m_vertical = nullptr;
    QComboBox *m_unitBox = nullptr;
};
