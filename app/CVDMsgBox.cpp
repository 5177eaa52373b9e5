/*
 * Builds and runs a single message box: widgets are placed by absolute geometry, scaled from
 * design pixels by the ratios in Metrics, and styled from the theme's colour map. The constructor
 * fixes the button row; setTitle() and setText() fill the labels, and setText() may enlarge the
 * finished layout. Buttons, Escape and the self-closing timer all lead to finish(), whose result
 * code leaves through QDialog's finished signal. A caller sets the geometry before the text and
 * the closing time before show(), since each later step works from what the earlier one left.
 */
#include "CVDMsgBox.h"

#include "CVDAppSetting.h"
#include "CVDTranslator.h"

#include <QColor>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QMap>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

namespace {
// Design pixels: the real width is this times widthRatio, for example 840 at a ratio of 1.5.
constexpr int BoxDesignWidth = 560;
// Not scaled by the ratios. The style sheet and the window mask both use it, so the drawn corner
// and the cut corner match.
constexpr int PanelRadius = 15;
// Height of the window in centredGeometry(). The panel inside has its own height in buildLayout(),
// and the mask follows the panel.
constexpr int BoxDesignHeight = 290;

// The two colours go in with one arg() call and the radius with the next, which fills the lowest
// placeholder left, %3.
const char *const PanelStyle =
    "QWidget{background-color:%1;border-radius:%3px;border-width:2px;border-style:solid;border-color:%2;}";
// The numeric size is filled first as %1, then family and colour together as %2 and %3.
// Renumbering the placeholders means changing the arg() chain in buildLayout() too.
const char *const TitleStyle =
    "QLabel{background-color:transparent;border:none;color:%3;font-size:%1px;font: bold;font-family:%2;}";
const char *const TextStyle =
    "QLabel{background-color:transparent;border:none;color:%3;font-size:%1px;font: normal;font-family:%2;}";
const char *const ScrollStyle = "QScrollArea{background-color:transparent;border:none}";
// %3 the button's colour, %4 its text's, %5 under the pointer.
const char *const ButtonStyle =
    "QPushButton{background-color:%3;border-radius: 15px;color:%4;font-size:%1px;font: bold;font-family:%2;} "
    "QPushButton:hover{background-color:%5;}";

// The skin's colour of that key, or fallback when the skin has none that parses.
QString skinColour(const QVariantMap &skin, const char *key, const QString &fallback)
{
    // A missing key gives an empty string, which is no valid colour, so it takes the fallback just
    // like a malformed value.
    const QString colour = skin.value(QLatin1String(key)).toString();
    return QColor::isValidColor(colour) ? colour : fallback;
}

// x + width - 1, as the button row places each button after the one before it.
int rightEdge(const QWidget *widget)
{
    // A button at x 24 with width 244 gives 267.
    return widget->x() + widget->width() - 1;
}
} // namespace

// Each colour passes its own initial value as the fallback, so the defaults in the struct survive
// wherever the theme has no usable entry, even when the whole map is empty.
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
    // The first call may load the colour file. The reference is only read within this function.
    const QVariantMap &skin = setting->getThemeColor();
    metrics.accentColour = skinColour(skin, "btnPrimaryNormal", metrics.accentColour);
    metrics.warningColour = skinColour(skin, "btnWarningNormal", metrics.warningColour);
    metrics.defaultColour = skinColour(skin, "btnDefaultNormal", metrics.defaultColour);
    metrics.hoverColour = skinColour(skin, "btnDefaultHover", metrics.hoverColour);
    metrics.buttonTextColour = skinColour(skin, "btnPrimaryText", metrics.buttonTextColour);
    metrics.panelColour = skinColour(skin, "dialogBg", metrics.panelColour);
    metrics.borderColour = skinColour(skin, "dialogBd", metrics.borderColour);
    metrics.titleColour = skinColour(skin, "dialogTitle", metrics.titleColour);
    metrics.textColour = skinColour(skin, "dialogText", metrics.textColour);
    return metrics;
}

// Settings are read once, here, and copied into the box; a theme change does not restyle a box
// that already exists.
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
    // Leaves the area outside the rounded panel undrawn instead of filling it with the window
    // background.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_AlwaysStackOnTop);
    buildLayout(buttons, icon);
}

// Lays everything out by hand, without a QLayout, so whatever changes the height later has to move
// the widgets itself, as setText() does. Products are cut to whole pixels. The worked numbers
// below are for a widthRatio of 1: width 560, height 280, margin 24, row 50.
void CVDMsgBox::buildLayout(int buttons, int icon)
{
    const double s = m_metrics.widthRatio;
    const int width = int(s * BoxDesignWidth);
    const int height = int(s * 280);
    const int margin = int(s * 24);
    const int row = int(s * 50);
    const int titleSize = int(m_metrics.fontRatio * 28);
    const int bodySize = int(m_metrics.fontRatio * 20);
    const QString family = m_metrics.fontFamily;

    // Created first so that it lies beneath its siblings, since later children stack on top. The
    // object name matters: setText() and updateShape() find the panel by it.
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setGeometry(0, 0, width, height);
    panel->setStyleSheet(
        QString::fromLatin1(PanelStyle).arg(m_metrics.panelColour, m_metrics.borderColour).arg(PanelRadius));

    // 560 - 2 * 24 = 512. Kept in a member because setText() measures the wrapped text against the
    // same width.
    m_contentWidth = width - 2 * margin;
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setGeometry(margin, row, m_contentWidth, int(s * 48));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setStyleSheet(QString::fromLatin1(TitleStyle).arg(titleSize).arg(family, m_metrics.titleColour));
    // 50 + 48 - 1 = 97, the last pixel row of the title.
    const int titleBottom = row + int(s * 48) - 1;

    // The height is 280 - 48 - 50 - 97 = 85, so the text ends at 182 and leaves one margin of 24
    // above the buttons at 206.
    const QRect textArea(margin, titleBottom, m_contentWidth, height - 2 * margin - row - titleBottom);
    // Has no parent yet; the branches below hand it either to the scroll area or to the box, which
    // then owns and deletes it.
    m_textLabel = new QLabel;
    m_textLabel->setObjectName(QStringLiteral("textLabel"));
    m_textLabel->setStyleSheet(QString::fromLatin1(TextStyle).arg(bodySize).arg(family, m_metrics.textColour));
    m_textLabel->setWordWrap(true);
    m_textLabel->setOpenExternalLinks(true);
    if (m_scrollable) {
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("textArea"));
        scroll->setGeometry(textArea);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setStyleSheet(QLatin1String(ScrollStyle));
        // Lets the panel colour show through behind the text.
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The scroll area does not resize its widget by default, so the width is fixed here and
        // the height in setText().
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
    // Captures by reference, so it may only be called while this function runs. The size fills %1
    // first, then family and the three colours fill %2 to %5.
    const auto buttonStyle = [&](const QString &colour) {
        return QString::fromLatin1(ButtonStyle)
            .arg(bodySize)
            .arg(family, colour, m_metrics.buttonTextColour, m_metrics.hoverColour);
    };
    // A box that only informs is acknowledged, not warned about: its one button takes the accent.
    const QString redStyle = buttonStyle(m_metrics.warningColour);
    const QString greyStyle = buttonStyle(m_metrics.defaultColour);
    auto makeButton = [this](const char *name, const QString &text, const QString &style) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        button->setStyleSheet(style);
        return button;
    };

    switch (buttons) {
    case ButtonsOk:
        m_primaryButton = makeButton("primaryButton", translated("IDS_BTN_CONFIRM", "Confirm"),
                                     icon == IconInfo ? buttonStyle(m_metrics.accentColour) : redStyle);
        m_primaryButton->setGeometry(margin, buttonY, m_contentWidth, row);
        connect(m_primaryButton, &QPushButton::clicked, this, &CVDMsgBox::OnButtonYes);
        break;
    case ButtonsYesNo:
    case ButtonsCompleteOpen: {
        // (512 - 24) / 2 = 244 for each of the two buttons.
        const int w = (m_contentWidth - margin) / 2;
        const bool open = buttons == ButtonsCompleteOpen;
        m_secondaryButton = open ? makeButton("secondaryButton", translated("IDS_LABEL_COMPLETE", "Complete"), greyStyle)
                                 : makeButton("secondaryButton", translated("IDS_BTN_NO", "No"), greyStyle);
        m_secondaryButton->setGeometry(margin, buttonY, w, row);
        m_primaryButton = open ? makeButton("primaryButton", translated("IDS_OPEN_SAVE_PATH", "Open save path"), redStyle)
                               : makeButton("primaryButton", translated("IDS_BTN_YES", "Yes"), redStyle);
        // The left button ends at 24 + 244 - 1 = 267, so this one starts at 24 + 267 = 291 and
        // ends at 534, within the content's right edge.
        m_primaryButton->setGeometry(margin + rightEdge(m_secondaryButton), buttonY, w, row);
        // Enter presses this button unless another one has the focus.
        m_primaryButton->setDefault(true);
        // In the open variant the left button, Complete, answers ResultYes and the right one
        // ResultOpen; in the plain one they answer No and Yes.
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
        // (512 - 48) / 3 = 154 after integer division, which puts the buttons at x 24, 201 and
        // 378.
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

// Call this after the box has its geometry: growth is measured from the current height and
// position, and a later setGeometry() would undo it. The box only grows; a shorter text afterwards
// does not shrink it.
void CVDMsgBox::setText(const QString &text)
{
    m_textLabel->setText(text);
    if (m_scrollable) {
        const int wrapped = m_textLabel->heightForWidth(m_contentWidth);
        // The label takes its full wrapped height and the scroll area clips it, so the box keeps
        // its size.
        m_textLabel->setFixedHeight(qMax(wrapped, m_textLabel->sizeHint().height()));
        return;
    }
    // A long message (a path, a reason under it) makes the box taller rather than losing
    // its last lines: the buttons move down, and the box stays on the screen.
    const int needed = m_textLabel->heightForWidth(m_contentWidth);
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect();
    // With no screen there is no room, so the box keeps its height.
    const int room = screen.isValid() ? qMax(0, screen.height() - height()) : 0;
    // A text needing 185 in a label of 85 asks for 100 more, cut to what the screen has left. Zero
    // or less means that the text fits or that the box cannot grow.
    const int grow = qMin(needed - m_textLabel->height(), room);
    if (grow <= 0)
        return;
    m_textLabel->resize(m_textLabel->width(), m_textLabel->height() + grow);
    if (auto *panel = findChild<QWidget *>(QStringLiteral("panel")))
        panel->resize(panel->width(), panel->height() + grow);
    for (QPushButton *button : findChildren<QPushButton *>())
        button->move(button->x(), button->y() + grow);
    // Moving up by half the growth keeps the box centred: 100 more pixels raise it by 50, but not
    // above the top of the available area.
    setGeometry(x(), qMax(screen.top(), y() - grow / 2), width(), height() + grow);
    // A hidden window may get its resize event only when shown, so the mask is renewed here, after
    // the panel has its new height.
    updateShape();
}

void CVDMsgBox::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    updateShape();
}

void CVDMsgBox::updateShape()
{
    // Headless platforms draw no windows to shape (and would say so for every box).
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    const auto *panel = findChild<QWidget *>(QStringLiteral("panel"));
    if (!panel)
        return;
    QPainterPath outline;
    // Uses the panel's rectangle, not the window's: at ratio 1 the panel is 280 high in a window
    // of 290, and the strip below it is cut away.
    outline.addRoundedRect(QRectF(panel->geometry()), PanelRadius, PanelRadius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

QString CVDMsgBox::title() const
{
    return m_titleLabel->text();
}

QString CVDMsgBox::text() const
{
    return m_textLabel->text();
}

// Names are case-sensitive. "warning" and "info" are not in the table and get the single OK button
// through the fallback.
int CVDMsgBox::buttonsByName(const QString &name)
{
    static const QMap<QString, int> buttonSets{{QStringLiteral("OK"), ButtonsOk},
                                               {QStringLiteral("OKCANCEL"), ButtonsOkCancel},
                                               {QStringLiteral("YESNO"), ButtonsYesNo},
                                               {QStringLiteral("YESNOCANCEL"), ButtonsYesNoCancel},
                                               {QStringLiteral("SMB_YESOPEN"), ButtonsCompleteOpen},
                                               {QStringLiteral("yes_no"), ButtonsYesNo},
                                               {QStringLiteral("toast"), ButtonsNone}};
    return buttonSets.value(name, ButtonsOk);
}

// "info" and "toast" reach IconInfo through the fallback.
int CVDMsgBox::iconByName(const QString &name)
{
    static const QMap<QString, int> icons{
        {QStringLiteral("ERROR"), IconError},     {QStringLiteral("QUESTION"), IconQuestion},
        {QStringLiteral("WARNING"), IconWarning}, {QStringLiteral("INFO"), IconInfo},
        {QStringLiteral("yes_no"), IconQuestion}, {QStringLiteral("warning"), IconWarning}};
    return icons.value(name, IconInfo);
}

// On a stored desktop of 1920 x 1080 at ratio 1 this gives x 680, y 395, 560 wide and 290 high.
QRect CVDMsgBox::centredGeometry(const Metrics &metrics)
{
    const CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const QSize screen(setting->getScreenWidth(), setting->getScreenHeight());
    const int w = int(metrics.widthRatio * BoxDesignWidth);
    const int h = int(metrics.widthRatio * BoxDesignHeight);
    return QRect((screen.width() - w) / 2, (screen.height() - h) / 2, w, h);
}

// Only stores the time; showEvent() acts on it, so it has to be set before show(). Zero or less
// means the box stays until answered.
void CVDMsgBox::closeAfterShown(int ms)
{
    m_closeAfterMs = ms;
}

void CVDMsgBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_closeAfterMs <= 0 || m_closing)
        return;
    QWindow *window = windowHandle();
    // Already visible, or no native window to wait for: the countdown starts now.
    if (!window || window->isExposed()) {
        startClosing();
        return;
    }
    // Otherwise the countdown waits for the first expose event. With 2000 ms and an expose after
    // 500, the box closes at about 2500; never exposed, the timer below starts the countdown at
    // 2000 and the box closes at about 4000.
    window->installEventFilter(this);
    // Never drawn (no screen answers): it still goes.
    QTimer::singleShot(m_closeAfterMs, this, &CVDMsgBox::startClosing);
}

bool CVDMsgBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
        // One expose is enough; later ones need no watching.
        watched->removeEventFilter(this);
        startClosing();
    }
    return QDialog::eventFilter(watched, event);
}

void CVDMsgBox::startClosing()
{
    // Both the expose event and the fallback timer can arrive here; the flag lets only the first
    // start the countdown.
    if (m_closing)
        return;
    m_closing = true;
    QTimer::singleShot(m_closeAfterMs, this, &CVDMsgBox::reject);
}

// Every answer passes through here. done() hides the dialog and emits finished(result), which
// CVDMsgBoxQueue::answered() is connected to.
void CVDMsgBox::finish(int result)
{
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

// The override is needed because QDialog's own reject() finishes with 0, which is ResultYes here.
// Escape, closing the window and the timed close all call reject(), and so answer ResultCancel.
void CVDMsgBox::reject()
{
    finish(ResultCancel);
}

void CVDMsgBox::mousePressEvent(QMouseEvent *event)
{
    const double s = m_metrics.widthRatio;
    const QPointF local = event->localPos();
    // Only a strip of 58 design pixels along the top starts a drag.
    if (event->button() == Qt::LeftButton && local.x() > 0 && local.x() < s * BoxDesignWidth && local.y() > 0
        && local.y() < s * 58) {
        m_dragging = true;
        m_pressPosition = event->globalPos();
        // Moves are computed from this fixed origin rather than step by step, so no error builds
        // up: origin (680, 395), pressed at (700, 410) and moved to (730, 400) gives (710, 385).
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
