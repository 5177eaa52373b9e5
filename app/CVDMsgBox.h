#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>

class QLabel;
class QPushButton;

// The application's own message box: a frameless panel in the skin's dialog colours with a
// title, a text and one fixed button row. It answers 0 OK/Yes/Complete, 1 No, 2 Cancel
// (also Escape and closing), 4 Open save path. Boxes are asked through CVDMsgBoxQueue.
class CVDMsgBox : public QDialog
{
    Q_OBJECT
public:
    // ButtonsNone: a notice that closes itself.
    enum Buttons {
        ButtonsNone = 0,
        ButtonsOk = 1,
        ButtonsOkCancel = 2,
        ButtonsYesNo = 4,
        ButtonsYesNoCancel = 8,
        ButtonsCompleteOpen = 16
    };
    enum Icon { IconError = 1, IconQuestion = 2, IconWarning = 4, IconInfo = 8 };
    enum Result { ResultYes = 0, ResultNo = 1, ResultCancel = 2, ResultOpen = 4 };

    // Scale factors and font of the layout; by default those of the settings object.
    struct Metrics
    {
        double widthRatio = 1.0;
        double fontRatio = 1.0;
        QString fontFamily;
        QString accentColour = QStringLiteral("#0297D7");
        QString warningColour = QStringLiteral("#FF0000");
        QString defaultColour = QStringLiteral("#555555");
        QString hoverColour = QStringLiteral("#797979");
        QString buttonTextColour = QStringLiteral("#FFFFFF");
        QString panelColour = QStringLiteral("#F3F3F3");
        QString borderColour = QStringLiteral("#C5C5C5");
        QString titleColour = QStringLiteral("#3A3A3A");
        QString textColour = QStringLiteral("#000000");
        static Metrics fromSettings();
    };

    // parent is not used: the box is a top-level window. The icon kind draws no icon; an
    // information box's Confirm takes the accent colour, every other primary button the
    // warning colour.
    CVDMsgBox(QWidget *parent, int buttons, int icon, bool scrollable);
    CVDMsgBox(QWidget *parent, int buttons, int icon, bool scrollable, const Metrics &metrics);

    void setTitle(const QString &title);
    void setText(const QString &text);
    QString title() const;
    QString text() const;

    // Button set and icon values by the names the pages use: "OK", "YESNO", … with "INFO",
    // "WARNING", …, or one kind for both ("yes_no", "warning", "info", "toast"). Unknown
    // names give "OK" and "INFO".
    static int buttonsByName(const QString &name);
    static int iconByName(const QString &name);

    // A box of 560 x 290 design pixels centred on the stored desktop.
    static QRect centredGeometry(const Metrics &metrics);

    // A notice closes itself ms after it first shows on the screen: a window still busy
    // when the box came up takes none of the time it is there to be read. One that the
    // screen never shows closes ms later than that at most.
    void closeAfterShown(int ms);

public slots:
    void OnButtonOK();
    void OnButtonYes();
    void OnButtonNo();
    void OnButtonCancel();
    void OnButtonOpen();
    void reject() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Shapes the window to the panel's rounded outline: without a compositor a translucent
    // window's clear corners would show black.
    void updateShape();
    void buildLayout(int buttons, int icon);
    void finish(int result);
    void startClosing();

    Metrics m_metrics;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_textLabel = nullptr;
    QPushButton *m_primaryButton = nullptr;
    QPushButton *m_secondaryButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    bool m_dragging = false;
    QPoint m_pressPosition;
    QPoint m_frameOrigin;
    bool m_scrollable = false;
    int m_contentWidth = 0;
    int m_closeAfterMs = 0;
    bool m_closing = false;
};
