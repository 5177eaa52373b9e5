/*
 * Builds a frameless hover tip with a main line, an optional note and an optional picture area,
 * all laid out in one framed widget. The constructor makes the labels once; setTexts then fills
 * them and picks one of two shapes: a fixed-size picture tip with a shadow margin, or a plain tip
 * shrunk to its text that lets input through. The scale given at construction drives the geometry
 * and the drag strip alike. The mouse handlers share the drag state, and losing window activation
 * hides the tip.
 */
#include "CVDTooltip.h"

#include "CVDAppSetting.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// Sizes at scale 1. Products are cut to whole pixels: at scale 1.5 the margin is 13 (from 13.5)
// and the frame is 362 by 272, with the 2 extra pixels added after scaling.
constexpr int FrameMargin = 9;
constexpr int FrameWidth = 240;
constexpr int FrameHeight = 180;
constexpr float DragStripWidth = 560.0f;
constexpr float DragStripHeight = 58.0f;
constexpr int TitleFontSize = 16;
constexpr int NoteFontSize = 12;

const char FrameStyle[] =
    "QWidget{background-color:#cccccc;border-radius:3px;border-width:1px;border-color:#797979;}";
const char ImageLabelStyle[] = "QLabel{background-color:#ffffff;color:black;border-top-left-radius:3px;"
                               "border-top-right-radius:3px;height:120px;font-size:%1px;font: bold;font-family:%2;}";
const char MainLabelStyle[] = "QLabel{background-color:#cccccc;color:black;font-size:%1px;font: bold;font-family:%2;}";
const char NoteLabelStyle[] =
    "QLabel{background-color:#cccccc;color:#797979;font-size:%1px;font: bold;font-family:%2;}";

// Each arg() fills the lowest marker left, so the size must come before the family. Font sizes go
// through the application settings, not through the tip's scale.
QString labelStyle(const char *pattern, int designSize)
{
    const CVDAppSetting *setting = CVDAppSetting::GetInstance();
    return QString::fromLatin1(pattern).arg(setting->getFontSize(designSize)).arg(setting->getFontFamily());
}

} // namespace

CVDTooltip::CVDTooltip(double scale)
    : QDialog(nullptr)
    , m_scale(scale)
{
    // A tooltip window: the window manager neither places it nor gives it the keyboard,
    // so it shows beside the button it explains.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    // The dialog has no parent to free it, so closing it does. A holder's pointer is dead after a
    // close, but not after a hide.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    // A hover tip must not take the keyboard from the window the pointer rests on.
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto *frame = new QWidget(this);
    m_frame = frame;
    frame->setGeometry(int(scale * FrameMargin), int(scale * FrameMargin), int(scale * FrameWidth) + 2,
                       int(scale * FrameHeight) + 2);
    frame->setStyleSheet(QString::fromLatin1(FrameStyle));
    auto *shadow = new QGraphicsDropShadowEffect(frame);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 120));
    shadow->setBlurRadius(8);
    frame->setGraphicsEffect(shadow);

    m_imageLabel = new QLabel(frame);
    m_imageLabel->setObjectName(QStringLiteral("tooltipImage"));
    m_imageLabel->setStyleSheet(labelStyle(ImageLabelStyle, TitleFontSize));
    m_mainLabel = new QLabel(frame);
    m_mainLabel->setObjectName(QStringLiteral("tooltipMain"));
    m_mainLabel->setStyleSheet(labelStyle(MainLabelStyle, TitleFontSize));
    m_additionalLabel = new QLabel(frame);
    m_additionalLabel->setObjectName(QStringLiteral("tooltipNote"));
    m_additionalLabel->setStyleSheet(labelStyle(NoteLabelStyle, NoteFontSize));

    auto *layout = new QVBoxLayout(frame);
    // The picture label alone has a stretch factor, so it takes the spare height of the fixed
    // frame.
    layout->addWidget(m_imageLabel, 3);
    layout->addWidget(m_mainLabel, 0);
    layout->addWidget(m_additionalLabel, 0);

    fitToFrame();
    installEventFilter(this);
}

void CVDTooltip::fitToFrame()
{
    // Just room for the frame and its shadow around it.
    const int margin = int(m_scale * FrameMargin);
    // QRect::right() is left + width - 1, hence the + 1. At scale 1 the frame spans 9 to 250,
    // which gives a width of 260 with the right margin.
    resize(m_frame->geometry().right() + 1 + margin, m_frame->geometry().bottom() + 1 + margin);
}

CVDTooltip::~CVDTooltip() = default;

void CVDTooltip::setTexts(const QString &mainText, const QString &additionText, const QString &imgPath)
{
    m_mainLabel->setText(mainText);
    m_additionalLabel->setText(additionText);
    m_imageLabel->setText(imgPath);
    const bool picture = !imgPath.isEmpty();
    // A plain tip sits over the controls beside its button: clicks go through it. A picture
    // tip keeps its drag strip.
    setAttribute(Qt::WA_TransparentForMouseEvents, !picture);
    // Input must pass through exactly when there is no picture, so equality means the flag is out
    // of date. Changing a window flag hides the window, so it is touched only when needed, and the
    // tip has to be shown again afterwards.
    if (windowFlags().testFlag(Qt::WindowTransparentForInput) == picture)
        setWindowFlag(Qt::WindowTransparentForInput, !picture);
    m_imageLabel->setVisible(picture);
    m_additionalLabel->setVisible(picture || !additionText.isEmpty());
    if (picture) {
        const int margin = int(m_scale * FrameMargin);
        // A plain tip may have shrunk the frame before, so the constructor's geometry is set
        // again.
        m_frame->setGeometry(margin, margin, int(m_scale * FrameWidth) + 2, int(m_scale * FrameHeight) + 2);
        fitToFrame();
    } else {
        // No room for a shadow: without a compositor the see-through margin shows black.
        m_frame->layout()->activate();
        // Hidden labels don't count in the size hint: without a note the frame shrinks to the main
        // line.
        m_frame->setGeometry(QRect(QPoint(0, 0), m_frame->layout()->sizeHint()));
        resize(m_frame->size());
    }
}

bool CVDTooltip::eventFilter(QObject *watched, QEvent *event)
{
    // The dialog filters its own events. Hiding instead of closing keeps the object alive for
    // another show.
    if (watched == this && event->type() == QEvent::WindowDeactivate) {
        hide();
        event->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CVDTooltip::mousePressEvent(QMouseEvent *event)
{
    const float s = float(m_scale);
    const QPointF local = event->localPos();
    // The bounds are exclusive and scaled. At scale 1 a picture tip is 260 wide, so the 560 strip
    // spans it all and only the height of 58 limits where a drag can start.
    if (event->button() == Qt::LeftButton && local.x() > 0 && local.y() > 0 && local.x() < DragStripWidth * s
        && local.y() < DragStripHeight * s) {
        m_dragging = true;
        // Global positions are kept because local ones shift as the window moves. With the window
        // at (250, 180), a press at (300, 200) and a move to (310, 205) put it at (260, 185).
        m_pressPosition = event->globalPos();
        m_pressOrigin = frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(event);
}

void CVDTooltip::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        move(m_pressOrigin + (event->globalPos() - m_pressPosition));
    QDialog::mouseMoveEvent(event);
}

void CVDTooltip::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing another button doesn't end a drag.
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}
