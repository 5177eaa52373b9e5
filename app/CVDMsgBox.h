#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QPushButton;

// The application's own modal message box: a frameless dark panel with a title, a
// text and one fixed button row. exec() answers 0 OK/Yes/Complete, 1 No, 2 Cancel
// (also Escape and closing), 4 Open save path.
class CVDMsgBox : public QDialog
{
    Q_OBJECT
public:
    enum Buttons { ButtonsOk = 1, ButtonsOkCancel = 2, ButtonsYesNo = 4, ButtonsYesNoCancel = 8, ButtonsCompleteOpen = 16 };
    enum Icon { IconError = 1, IconQuestion = 2, IconWarning = 4, IconInfo = 8 };
    enum Result { ResultYes = 0, ResultNo = 1, ResultCancel = 2, ResultOpen = 4 };

    // Scale factors and font of the layout; by default those of the settings object.
    struct Metrics
    {
        double widthRatio = 1.0;
        double fontRatio = 1.0;
        QString fontFamily;
        QString accentColour = QStringLiteral("#0297D7");
        static Metrics fromSettings();
    };

    // parent is not used: the box is a top-level window. The icon kind draws no icon; an
    // information box's Confirm takes the accent colour, every other primary button is red.
    CVDMsgBox(QWidget *parent, int buttons, int icon, bool scrollable);
    CVDMsgBox(QWidget *parent, int buttons, int icon, bool scrollable, const Metrics &metrics);

    void setTitle(const QString &title);
    void setText(const QString &text);

    // The process-wide flag that holds back notification boxes while a box is up.
    static void setMessageBoxOpen(bool open);
    static bool isMessageBoxOpen();

    // Button set and icon values by the names QML uses; unknown names give "OK" and "INFO".
    static int buttonsByName(const QString &name);
    static int iconByName(const QString &name);

    // Runs a box of 560 x 290 design pixels centred on the screen.
    static int runCentred(const QString &title, const QString &text, int buttons, int icon, bool scrollable);
    // Sets the flag, then runs the centred box.
    static int showCentred(const QString &title, const QString &text, int buttons, int icon, bool scrollable);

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

private:
    void buildLayout(int buttons, int icon);
    void finish(int result);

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
};
