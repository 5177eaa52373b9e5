#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class IPanelHost;
class QPushButton;

// The column of variant buttons beside a left tool button (selection shapes, lasso and
// polygon kinds, adjust pens, deform kinds). One for the whole process; a click reports the
// variant and hides the popup.
class CPopupTool : public QWidget
{
    Q_OBJECT

public:
    struct PopupToolItem {
        QString name;
        QString icon;
        QString key;
        bool visible = true;
        bool enabled = true;
    };

    // The single popup, made on the first call with a parent; null before that. host: the
    // window a chosen shape applies to.
    static CPopupTool *getInstance(QWidget *parent, IPanelHost *host = nullptr);

    void setToolType(const QString &type);
    QString toolType() const { return m_toolType; }
    QList<QPushButton *> buttons() const { return m_buttons; }

signals:
    void selectionShapeChanged(const QString &tooltype, const QString &toolname, const QString &shapekey,
                               const QString &iconurl);

public slots:
    void onSelectRectangle();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    virtual void retranslate() {}

private:
    CPopupTool(QWidget *parent, IPanelHost *host);
    void rebuildItems();
    void layoutButtons(bool connectButtons);

    IPanelHost *m_host = nullptr;
    QList<QPushButton *> m_buttons;
    QList<PopupToolItem> m_items;
    int m_margin = 0;
    QString m_toolType = QStringLiteral("SELECTION");
    float m_ratioX = 1.0f;
    float m_ratioY = 1.0f;
};
