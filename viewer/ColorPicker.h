#pragma once

#include <QColor>
#include <QWidget>

// A small palette of swatches; choosing one reports the colour for an operation key.
class ColorPicker : public QWidget
{
    Q_OBJECT
public:
    explicit ColorPicker(const QString &opkey = QString(), QWidget *parent = nullptr);

    void setOperationKey(const QString &opkey) { m_opkey = opkey; }

signals:
    void colorSelect(const QString &opkey, const QColor &c);
    void closePicker();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_opkey;
};
