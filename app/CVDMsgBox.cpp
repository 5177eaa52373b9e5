#include "CVDMsgBox.h"

#include <QMap>

#include "CVDAppSetting.h"
#include "CVDTranslator.h"

#include <QColor>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QMap>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>

namespace {
bool messageBoxOpen = false;

const char *const PanelStyle =
    "QWidget{background-color:#1D1D1D;border-radius:15px;border-width:4px;border-style:solid;border-color:#1D1D1D;}";
const char *const TitleStyle =
    "QLabel{background-color:transparent;color:#C2C2C2;font-size:%1px;font: bold;font-family:%2;}";
const char *const TextStyle =
    "QLabel{background-color:transparent;color:#C2C2C2;font-size:%1px;font: normal;font-family:%2;}";
const char *const ScrollStyle = "QScrollArea{background-color:transparent}";
const char *const RedButtonStyle =
    "QPushButton{background-color:#F44336;border-radius: 15px;color:white;font-size:%1px;font: bold;font-family:%2;} "
    "QPushButton:hover{background-color:#515151;}";
// A box that only informs is acknowledged, not warned about: its one button is not red.
const char *const AccentButtonStyle =
    "QPushButton{background-color:%3;border-radius: 15px;color:white;font-size:%1px;font: bold;font-family:%2;} "
    "QPushButton:hover{background-color:#515151;}";
const char *const GreyButtonStyle =
    "QPushButton{background-color:#484848;border-radius: 15px;color:white;font-size:%1px;font: bold;font-family:%2;} "
    "QPushButton:hover{background-color:#515151;}";

// x + width - 1, as the button row places each button after the one before it.
int rightEdge(const QWidget *widget)
{
    return widget->x() + widget->width() - 1;
}
} // namespace

CVDMsgBox::Metrics CVDMsgBox::Metrics::fromSettings()
{
    Metrics metrics;
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const double widthRatio = setting->getObjectWidthRatio();
    const double fontRatio = setting->getFontSizeRatio();
    // Before the screen is known the ratios may still be 0: lay out at design size then.
    metrics.widthRatio = widthRatio > 0 ? widthRatio : 1.0;
    metrics.fontRatio = fontRatio > 0 ? fontRatio : 1.0;
    metrics.fontFamily = setting->getFontFamily();
    const QString accent = setting->getThemeColor().value(QStringLiteral("btnPrimaryNormal")).toString();
    if (QColor::isValidColor(accent))
        metrics.accentColour = accent;
    return metrics;
}

CVDMsgBox::CVDMsgBox(QWidget *parent, int buttons, int icon, bool scrollable)
    : CVDMsgBox(parent, buttons, icon, scrollable, Metrics::fromSettings())
{
}

CVDMsgBox::CVDMsgBox(QWidget *parent, int buttons, int icon, bool scrollable, const Metrics &metrics)
    : QDialog(nullptr)
    , m_metrics(metrics)
    , m_scrollable(scrollable)
{
    Q_UNUSED(parent)
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_AlwaysStackOnTop);
    buildLayout(buttons, icon);
}

void CVDMsgBox::buildLayout(int buttons, int icon)
{
    const double s = m_metrics.widthRatio;
    const int width = int(s * 560);
    const int height = int(s * 280);
    const int margin = int(s * 24);
    const int row = int(s * 50);
    const int titleSize = int(m_metrics.fontRatio * 28);
    const int bodySize = int(m_metrics.fontRatio * 20);
    const QString family = m_metrics.fontFamily;

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setGeometry(0, 0, width, height);
    panel->setStyleSheet(QLatin1String(PanelStyle));

    m_contentWidth = width - 2 * margin;
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setGeometry(margin, row, m_contentWidth, int(s * 48));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setStyleSheet(QString::fromLatin1(TitleStyle).arg(titleSize).arg(family));
    const int titleBottom = row + int(s * 48) - 1;

    const QRect textArea(margin, titleBottom, m_contentWidth, height - 2 * margin - row - titleBottom);
    m_textLabel = new QLabel;
    m_textLabel->setObjectName(QStringLiteral("textLabel"));
    m_textLabel->setStyleSheet(QString::fromLatin1(TextStyle).arg(bodySize).arg(family));
    m_textLabel->setWordWrap(true);
    m_textLabel->setOpenExternalLinks(true);
    if (m_scrollable) {
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("textArea"));
        scroll->setGeometry(textArea);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setStyleSheet(QLatin1String(ScrollStyle));
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_textLabel->setFixedWidth(m_contentWidth);
        m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
        scroll->setWidget(m_textLabel);
    } else {
        m_textLabel->setParent(this);
        m_textLabel->setGeometry(textArea);
        m_textLabel->setAlignment(Qt::AlignCenter);
    }

    const int buttonY = height - row - margin;
    const QString redStyle = QString::fromLatin1(RedButtonStyle).arg(bodySize).arg(family);
    const QString greyStyle = QString::fromLatin1(GreyButtonStyle).arg(bodySize).arg(family);
    auto makeButton = [this](const char *name, const QString &text, const QString &style) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        button->setStyleSheet(style);
        return button;
    };

    switch (buttons) {
    case ButtonsOk:
        m_primaryButton = makeButton("primaryButton", translated("IDS_BTN_CONFIRM", "Confirm"),
                                     icon == IconInfo
                                         ? QString::fromLatin1(AccentButtonStyle).arg(bodySize).arg(family, m_metrics.accentColour)
                                         : redStyle);
        m_primaryButton->setGeometry(margin, buttonY, m_contentWidth, row);
        connect(m_primaryButton, &QPushButton::clicked, this, &CVDMsgBox::OnButtonYes);
        break;
    case ButtonsYesNo:
    case ButtonsCompleteOpen: {
        const int w = (m_contentWidth - margin) / 2;
        const bool open = buttons == ButtonsCompleteOpen;
        m_secondaryButton = open ? makeButton("secondaryButton", translated("IDS_LABEL_COMPLETE", "Complete"), greyStyle)
                                 : makeButton("secondaryButton", translated("IDS_BTN_NO", "No"), greyStyle);
        m_secondaryButton->setGeometry(margin, buttonY, w, row);
        m_primaryButton = open ? makeButton("primaryButton", translated("IDS_OPEN_SAVE_PATH", "Open save path"), redStyle)
                               : makeButton("primaryButton", translated("IDS_BTN_YES", "Yes"), redStyle);
        m_primaryButton->setGeometry(margin + rightEdge(m_secondaryButton), buttonY, w, row);
        m_primaryButton->setDefault(true);
        if (open) {
            connect(m_secondaryButton, &QPushButton::clicked, this, &CVDMsgBox::OnButtonYes);
            connect(m_primaryButton, &QPushButton::clicked, this, &CVDMsgBox::OnButtonOpen);
        } else {
            connect(m_secondaryButton, &QPushButton::clicked, this, &CVDMsgBox::OnButtonNo);
            connect(m_primaryButton, &QPushButton::clicked, this, &CVDMsgBox::OnButtonYes);
        }
        break;
    }
    case ButtonsYesNoCancel: {
        const int w = (m_contentWidth - 2 * margin) / 3;
        m_cancelButton = makeButton("cancelButton", translated("IDS_BTN_CANCEL", "Cancel"), greyStyle);
        m_cancelButton->setGeometry(margin, buttonY, w, row);
        m_secondaryButton = makeButton("secondaryButton", translated("IDS_BTN_NO", "No"), greyStyle);
        m_secondaryButton->setGeometry(margin + rightEdge(m_cancelButton), buttonY, w, row);
        m_primaryButton = makeButton("primaryButton", translated("IDS_BTN_YES", "Yes"), redStyle);
        m_primaryButton->setGeometry(margin + rightEdge(m_secondaryButton), buttonY, w, row);
        m_primaryButton->setDefault(true);
        connect(m_cancelButton, &QPushButton::clicked, this, &CVDMsgBox::OnButtonCancel);
        connect(m_secondaryButton, &QPushButton::clicked, this, &CVDMsgBox::OnButtonNo);
        connect(m_primaryButton, &QPushButton::clicked, this, &CVDMsgBox::OnButtonYes);
        break;
    }
    default:
        break;
    }
}

void CVDMsgBox::setTitle(const QString &title)
{
    m_titleLabel->setText(title);
}

void CVDMsgBox::setText(const QString &text)
{
    m_textLabel->setText(text);
    if (m_scrollable) {
        const int wrapped = m_textLabel->heightForWidth(m_contentWidth);
        m_textLabel->setFixedHeight(qMax(wrapped, m_textLabel->sizeHint().height()));
        return;
    }
    // A long message (a path, a reason under it) makes the box taller rather than losing
    // its last lines: the buttons move down, and the box stays on the screen.
    const int needed = m_textLabel->heightForWidth(m_contentWidth);
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect();
    const int room = screen.isValid() ? qMax(0, screen.height() - height()) : 0;
    const int grow = qMin(needed - m_textLabel->height(), room);
    if (grow <= 0)
        return;
    m_textLabel->resize(m_textLabel->width(), m_textLabel->height() + grow);
    if (auto *panel = findChild<QWidget *>(QStringLiteral("panel")))
        panel->resize(panel->width(), panel->height() + grow);
    for (QPushButton *button : findChildren<QPushButton *>())
        button->move(button->x(), button->y() + grow);
    setGeometry(x(), qMax(screen.top(), y() - grow / 2), width(), height() + grow);
}

void CVDMsgBox::setMessageBoxOpen(bool open)
{
    messageBoxOpen = open;
}

bool CVDMsgBox::isMessageBoxOpen()
{
    return messageBoxOpen;
}

int CVDMsgBox::buttonsByName(const QString &name)
{
    static const QMap<QString, int> buttonSets{{QStringLiteral("OK"), ButtonsOk},
                                               {QStringLiteral("OKCANCEL"), ButtonsOkCancel},
                                               {QStringLiteral("YESNO"), ButtonsYesNo},
                                               {QStringLiteral("YESNOCANCEL"), ButtonsYesNoCancel},
                                               {QStringLiteral("SMB_YESOPEN"), ButtonsCompleteOpen}};
    return buttonSets.value(name, ButtonsOk);
}

int CVDMsgBox::iconByName(const QString &name)
{
    static const QMap<QString, int> icons{{QStringLiteral("ERROR"), IconError},
                                          {QStringLiteral("QUESTION"), IconQuestion},
                                          {QStringLiteral("WARNING"), IconWarning},
                                          {QStringLiteral("INFO"), IconInfo}};
    return icons.value(name, IconInfo);
}

int CVDMsgBox::runCentred(const QString &title, const QString &text, int buttons, int icon, bool scrollable)
{
    const Metrics metrics = Metrics::fromSettings();
    const CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const QSize screen(setting->getScreenWidth(), setting->getScreenHeight());
    const int w = int(metrics.widthRatio * 560);
    const int h = int(metrics.widthRatio * 290);
    CVDMsgBox box(nullptr, buttons, icon, scrollable, metrics);
    box.setGeometry((screen.width() - w) / 2, (screen.height() - h) / 2, w, h);
    box.setTitle(title);
    box.setText(text);
    return box.exec();
}

int CVDMsgBox::showCentred(const QString &title, const QString &text, int buttons, int icon, bool scrollable)
{
    setMessageBoxOpen(true);
    return runCentred(title, text, buttons, icon, scrollable);
}

void CVDMsgBox::finish(int result)
{
    setMessageBoxOpen(false);
    done(result);
}

void CVDMsgBox::OnButtonOK()
{
    finish(ResultYes);
}

void CVDMsgBox::OnButtonYes()
{
    finish(ResultYes);
}

void CVDMsgBox::OnButtonNo()
{
    finish(ResultNo);
}

void CVDMsgBox::OnButtonCancel()
{
    reject();
}

void CVDMsgBox::OnButtonOpen()
{
    finish(ResultOpen);
}

void CVDMsgBox::reject()
{
    finish(ResultCancel);
}

void CVDMsgBox::mousePressEvent(QMouseEvent *event)
{
    const double s = m_metrics.widthRatio;
    const QPointF local = event->localPos();
    if (event->button() == Qt::LeftButton && local.x() > 0 && local.x() < s * 560 && local.y() > 0
        && local.y() < s * 58) {
        m_dragging = true;
        m_pressPosition = event->globalPos();
        m_frameOrigin = frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(event);
}

void CVDMsgBox::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        move(m_frameOrigin + event->globalPos() - m_pressPosition);
    QDialog::mouseMoveEvent(event);
}

void CVDMsgBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}
