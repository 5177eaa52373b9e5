#pragma once

#include <QWidget>

// Borderless preview beside the canvas of the circle a brush or eraser of the chosen size
// paints, with a cross at its centre. One per process, a child of the main window.
class CPenSizer : public QWidget {
    Q_OBJECT

public:
    // The preview, made on the first call with a parent; null before that.
    static CPenSizer *getInstance(QWidget *parent);

    void setPenSize(int size);
    int penSize() const { return m_penSize; }
    int side() const { return m_side; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    virtual void retranslate() { }

private:
    explicit CPenSizer(QWidget *parent);

    static constexpr int kStartSize = 16;
    int m_penSize = kStartSize;
    int m_side = kStartSize;
};
