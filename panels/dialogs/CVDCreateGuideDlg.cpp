/*
 * Builds a frameless dialog from design coordinates scaled by the application's ratios and reports
 * the direction, position and unit chosen in it. The constructor creates the controls and the
 * button row; the getters read the widgets directly, so no second copy of the answer has to be
 * kept in step. The buttons end the dialog through done(), and the caller tells the outcomes apart
 * by that number: 0 confirm or yes, 1 no, 2 cancel, 3 close. The mouse handlers stand in for the
 * missing title bar and share the drag flag and the two start points recorded at the press.
 */
#include "CVDCreateGuideDlg.h"

#include "CVDAppSetting.h"
#include "CVDTranslator.h"

#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int PanelWidth = 380;
constexpr int PanelHeight = 280;
// The title label's lower edge in design units: it starts at 10 and is 48 high.
constexpr int TitleStripHeight = 58;
constexpr int PositionLimit = 99999;
// Room for a sign and five digits, as in "-99999".
constexpr int PositionMaxLength = 6;
constexpr int BaseFontSize = 16;
constexpr int ButtonWidth = 100;
constexpr int ButtonHeight = 36;
constexpr int ButtonY = 240;
const QString FontFamily = QStringLiteral("\"Microsoft Yahei\"");

// Truncates instead of rounding: 9 at a ratio of 1.5 gives 13, not 14.
int sx(int design)
{
    return int(design * CVDAppSetting::GetInstance()->getObjectWidthRatio());
}

int sy(int design)
{
    return int(design * CVDAppSetting::GetInstance()->getObjectHeightRatio());
}

// The four values are truncated separately, so a scaled right edge can fall a pixel short of the
// scaled sum: at 1.5, x 9 and width 9 end at 26, while 18 scales to 27.
QRect scaledRect(int x, int y, int w, int h)
{
    return QRect(sx(x), sy(y), sx(w), sy(h));
}

QString text(const char *id, const char *fallback)
{
    return CVDTranslator::GetInstance()->getString(QLatin1String(id), QLatin1String(fallback));
}

} // namespace

// The owner is not passed on to QDialog, so it does not delete this dialog. It supplies the bounds
// for dragging and has to outlive the dialog, because the pointer is kept as given.
CVDCreateGuideDlg::CVDCreateGuideDlg(QWidget *owner, int buttonSet)
    : m_owner(owner)
{
    // The flag is added to the existing ones so that the window stays a dialog. Translucency lets
    // the rounded corners and the shadow's margin show what lies behind; on Windows it also needs
    // the frameless flag.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    const int f = int(BaseFontSize * CVDAppSetting::GetInstance()->getFontSizeRatio());
    // Shared by the style sheets below, so a change of size or family here reaches the title,
    // labels, fields and buttons together.
    const QString font = QStringLiteral("font-size:%1px;font-family:%2;").arg(f).arg(FontFamily);

    // Created first so that it lies beneath its later siblings. The controls are children of the
    // dialog, not of this panel, which keeps the panel's QWidget style rule and its shadow effect
    // off them.
    auto *panel = new QWidget(this);
    // The 2 pixels are added after scaling. At a ratio of 1 the panel spans x 9 to 390 and the
    // title 10 to 389, which leaves one pixel of panel on either side.
    panel->setGeometry(sx(9), sy(9), sx(PanelWidth) + 2, sy(PanelHeight) + 2);
    auto *shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 120));
    shadow->setBlurRadius(8);
    panel->setGraphicsEffect(shadow);
    panel->setStyleSheet(QStringLiteral(
        "QWidget{background-color:#333333;border-radius:6px;border-width:1px;border-color:#797979;}"));

    m_titleLabel = new QLabel(this);
    m_titleLabel->setGeometry(scaledRect(10, 10, PanelWidth, 48));
    m_titleLabel->setStyleSheet(QStringLiteral("QLabel{background-color:#1b1b1b;color:white;"
                                               "border-top-left-radius:6px;border-top-right-radius:6px;"
                                               "padding-left:10px;font-weight:bold;")
                                + font + QStringLiteral("}"));

    // Wide enough for the labels in either language; the fields keep their places.
    const QString labelStyle =
        QStringLiteral("QLabel{background-color:transparent;color:white;padding-left:10px;") + font + QStringLiteral("}");
    auto *directionLabel = new QLabel(text("IDS_LABEL_DIRECTION", "direction:"), this);
    directionLabel->setGeometry(scaledRect(20, 80, 120, 48));
    directionLabel->setStyleSheet(labelStyle);

    const QString radioStyle =
        QStringLiteral("QRadioButton{background-color:transparent;color:white;padding-left:10px;") + font
        + QStringLiteral("}QRadioButton::indicator{width:8px;height:8px;border-radius:6px;}"
                         "QRadioButton::indicator:checked{background-color:green;border:2px solid white;}"
                         "QRadioButton::indicator:unchecked{background-color:white;border:2px solid white;}");
    // Both radio buttons have the same parent, so Qt makes them exclusive: checking one clears the
    // other, which setDirection() relies on.
    m_horizontal = new QRadioButton(text("IDS_LABEL_HORIZONTAL", "horizontal"), this);
    m_horizontal->setGeometry(scaledRect(140, 80, 120, 48));
    m_horizontal->setStyleSheet(radioStyle);
    m_horizontal->setChecked(true);
    m_vertical = new QRadioButton(text("IDS_LABEL_VERTICAL", "vertical"), this);
    m_vertical->setGeometry(scaledRect(262, 80, 120, 48));
    m_vertical->setStyleSheet(radioStyle);

    auto *positionLabel = new QLabel(text("IDS_LABEL_POSITION", "position:"), this);
    positionLabel->setGeometry(scaledRect(20, 150, 120, 48));
    positionLabel->setStyleSheet(labelStyle);

    m_positionEdit = new QLineEdit(QStringLiteral("100"), this);
    m_positionEdit->setGeometry(scaledRect(150, 159, 80, 30));
    // The validator filters typing but not setText(), which is why setPositionText() has to call
    // it itself. Unfinished input such as a lone "-" can remain in the field.
    m_positionEdit->setValidator(new QIntValidator(-PositionLimit, PositionLimit, m_positionEdit));
    m_positionEdit->setMaxLength(PositionMaxLength);
    m_positionEdit->setStyleSheet(QStringLiteral("QLineEdit{border-style:none;border:1px solid #797979;"
                                                 "border-radius:5px;color:white;background:transparent;"
                                                 "padding-left:10px;")
                                  + font + QStringLiteral("}QLineEdit:focus{border:2px solid blue;}"));

    m_unitBox = new QComboBox(this);
    m_unitBox->setGeometry(scaledRect(250, 159, 96, 30));
    // The items must stay in the order of the Unit enum, because the combo box index is handed out
    // as the unit.
    m_unitBox->addItem(text("IDS_LABEL_MILLIMETER", "millimeter"));
    m_unitBox->addItem(text("IDS_LABEL_PIXEL", "pixel"));
    m_unitBox->addItem(text("IDS_BATCH_PERCENTAGE", "percentage"));
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    // A ruler unit other than "px" preselects millimetres; percentage has to be picked by hand.
    m_unitBox->setCurrentIndex(setting->getRulerUnit() == QLatin1String("px") ? Pixel : Millimetre);
    QString skin = setting->getSkinPath(false);
    skin.remove(QStringLiteral("file:///"));
    m_unitBox->setStyleSheet(QStringLiteral("QComboBox{background:transparent;border:1px solid #797979;"
                                            "border-radius:3px;color:white;padding-left:10px;")
                             + font
                             + QStringLiteral("}QComboBox::drop-down{subcontrol-origin:padding;"
                                              "subcontrol-position:top right;width:15px;border-left-width:0px;"
                                              "border-left-color:darkgray;border-left-style:solid;"
                                              "border-top-right-radius:3px;border-bottom-right-radius:3px;}"
                                              "QComboBox::down-arrow{image:url(")
                             + skin + QStringLiteral("icon/downlist.png);}"));

    // The sets are alternatives, not flags to combine: 3 matches no case and gives a dialog
    // without buttons. The x positions leave gaps of 40 design units between buttons of width 100,
    // for instance 80 + 100 to 220.
    switch (buttonSet) {
    case ConfirmOnly:
        addButton(150, "IDS_BTN_CONFIRM", "Confirm", &CVDCreateGuideDlg::OnButtonYes);
        break;
    case ConfirmCancel:
        addButton(80, "IDS_BTN_CONFIRM", "Confirm", &CVDCreateGuideDlg::OnButtonYes);
        // This Cancel ends with 1, the same code as No, whereas the Cancel of the three-button set
        // ends with 2.
        addButton(220, "IDS_BTN_CANCEL", "Cancel", &CVDCreateGuideDlg::OnButtonNo);
        break;
    case YesNo:
        addButton(80, "IDS_BTN_YES", "Yes", &CVDCreateGuideDlg::OnButtonYes);
        addButton(220, "IDS_BTN_NO", "No", &CVDCreateGuideDlg::OnButtonNo);
        break;
    case YesNoCancel:
        addButton(10, "IDS_BTN_YES", "Yes", &CVDCreateGuideDlg::OnButtonYes);
        addButton(150, "IDS_BTN_NO", "No", &CVDCreateGuideDlg::OnButtonNo);
        addButton(290, "IDS_BTN_CANCEL", "Cancel", &CVDCreateGuideDlg::OnButtonCancel);
        break;
    default:
        break;
    }
    for (int i = 0; i < m_buttonCount; ++i) {
        m_buttons[i]->setStyleSheet(QStringLiteral("QPushButton{background-color:#797979;border-radius:6px;"
                                                   "color:white;font-weight:bold;")
                                    + font + QStringLiteral("}QPushButton:hover{background-color:#515151;}"));
    }
}

// Appends to m_buttons without a bounds check, so a button set may add at most three. The dialog
// owns the button as its parent.
QPushButton *CVDCreateGuideDlg::addButton(int x, const char *id, const char *fallback,
                                          void (CVDCreateGuideDlg::*slot)())
{
    auto *button = new QPushButton(text(id, fallback), this);
    button->setGeometry(scaledRect(x, ButtonY, ButtonWidth, ButtonHeight));
    connect(button, &QPushButton::clicked, this, slot);
    m_buttons[m_buttonCount++] = button;
    return button;
}

int CVDCreateGuideDlg::getDirection() const
{
    return m_vertical->isChecked() && !m_horizontal->isChecked() ? 1 : 0;
}

int CVDCreateGuideDlg::getPosition() const
{
    return m_positionEdit->text().toInt();
}

int CVDCreateGuideDlg::getUnitIndex() const
{
    return m_unitBox->currentIndex();
}

void CVDCreateGuideDlg::setTitleText(const QString &title)
{
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setText(title);
}

// Checks one button and leaves clearing the other to their exclusivity. Values other than 1 choose
// horizontal.
void CVDCreateGuideDlg::setDirection(int direction)
{
    (direction == 1 ? m_vertical : m_horizontal)->setChecked(true);
}

// Feeds the text in one character at a time and drops those the field would refuse: "12a3" ends as
// "123", and "123456" as "12345", because the sixth digit exceeds the limit.
void CVDCreateGuideDlg::setPositionText(const QString &value)
{
    // Typed text passes the field's own checks.
    m_positionEdit->clear();
    for (const QChar c : value) {
        // validate() takes the text and the cursor position by non-const reference, hence the two
        // local variables.
        QString next = m_positionEdit->text() + c;
        int pos = next.size();
        // Intermediate results are accepted as well as complete ones; otherwise the leading "-" of
        // a negative number would be dropped.
        if (next.size() <= PositionMaxLength
            && m_positionEdit->validator()->validate(next, pos) != QValidator::Invalid)
            m_positionEdit->setText(next);
    }
}

void CVDCreateGuideDlg::setUnitIndex(int unit)
{
    m_unitBox->setCurrentIndex(unit);
}

void CVDCreateGuideDlg::OnButtonOK()
{
    done(0);
}

// Yes is 0, which equals QDialog::Rejected, so callers must compare the number and not test for
// Accepted.
void CVDCreateGuideDlg::OnButtonYes()
{
    done(0);
}

void CVDCreateGuideDlg::OnButtonNo()
{
    done(1);
}

void CVDCreateGuideDlg::OnButtonCancel()
{
    done(2);
}

void CVDCreateGuideDlg::OnButtonClose()
{
    done(3);
}

// QDialog sends Escape and a window close here. The base version would finish with 0, which means
// yes in this dialog, so they are mapped to the cancel code.
void CVDCreateGuideDlg::reject()
{
    done(2);
}

void CVDCreateGuideDlg::mousePressEvent(QMouseEvent *event)
{
    const QPoint local = event->pos();
    if (event->button() == Qt::LeftButton && local.x() > 0 && local.x() < sx(PanelWidth) && local.y() > 0
        && local.y() < sy(TitleStripHeight)) {
        m_dragging = true;
        // Kept in global coordinates, because local ones would shift as the window moves under the
        // pointer.
        m_dragStart = event->globalPos();
        m_windowStart = frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(event);
}

void CVDCreateGuideDlg::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        // Worked out from the start of the drag, so rounding or skipped events do not add up. A
        // window at (100,100) pressed at (150,120) moves to (120,105) when the pointer reaches
        // (170,125).
        QPoint target = m_windowStart + (event->globalPos() - m_dragStart);
        if (m_owner) {
            // The edges use left + width, since QRect::right() is one less. The right and bottom
            // tests run last and win when the dialog is larger than its owner: with an owner at 0
            // of width 300 and a dialog of 400, x becomes -100.
            const QRect bounds = m_owner->geometry();
            if (target.x() <= bounds.left())
                target.setX(bounds.left());
            if (target.y() <= bounds.top())
                target.setY(bounds.top());
            if (target.x() + width() >= bounds.left() + bounds.width())
                target.setX(bounds.left() + bounds.width() - width());
            if (target.y() + height() >= bounds.top() + bounds.height())
                target.setY(bounds.top() + bounds.height() - height());
        }
        move(target);
    }
    QDialog::mouseMoveEvent(event);
}

void CVDCreateGuideDlg::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}
