/*
 * Builds a frameless dialog shell with a shadowed background, a title bar, a close button and
 * dragging by its top band. The constructor places these children once from the given size and the
 * desktop scale, so a later resize does not rearrange them. The web view comes later, when
 * ensureWebView is first called, and is placed by the subclass's viewGeometry. The mouse handlers
 * share the drag flag and the positions stored at the press.
 */
#include "WebDialogFrame.h"

#include "BridgeJS.h"
#include "WebView.h"

#include "CVDAppSetting.h"
#include "CVDTranslator.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// Design pixels of the frame, scaled by the desktop's width ratio.
constexpr int kShadowMargin = 5;
constexpr int kTitleHeight = 48;
// Presses above this line move the dialog.
constexpr int kDragBandHeight = 58;
constexpr int kPartnerBackgroundGrowth = 2;
constexpr int kCloseSize = 24;
constexpr int kCloseRight = 36;
constexpr int kCloseTop = 12;
// Dragging is bounded by a rectangle of this size at (0, 0) until setParentGeometry supplies
// another.
constexpr int kDefaultOwnerWidth = 1920;
constexpr int kDefaultOwnerHeight = 1080;

double frameScale()
{
    // A ratio of zero or less would give the children empty or negative sizes, so 1.0 takes its
    // place.
    const double scale = CVDAppSetting::GetInstance()->getObjectWidthRatio();
    return scale > 0 ? scale : 1.0;
}

} // namespace

WebDialogFrame::WebDialogFrame(Kind kind, int width, int height, const QString &businessId, bool dragEnabled)
    : QDialog(nullptr),
      m_ownerRect(0, 0, kDefaultOwnerWidth, kDefaultOwnerHeight),
      m_businessId(businessId),
      m_dragEnabled(dragEnabled),
      m_width(width),
      m_height(height)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Without translucency the corners outside the rounded background and the margin holding the
    // shadow would be filled in.
    setAttribute(Qt::WA_TranslucentBackground);
    resize(width, height);

    const double s = frameScale();
    // The given width and height are taken as already scaled; only the margin is multiplied. At
    // scale 1 a dialog of 800 by 600 leaves 795 by 595 for its contents.
    const int w = int(width - kShadowMargin * s);
    const int h = int(height - kShadowMargin * s);

    auto *background = new QWidget(this);
    background->setObjectName(QStringLiteral("webDialogBackground"));
    background->setStyleSheet(QStringLiteral("QWidget{background-color:#333333;border-radius:6px;"
                                             "border-width:1px;border-color:#797979;}"));
    // The growth is added after scaling, so it stays 2 pixels at any scale.
    const int growth = kind == Kind::Partner ? kPartnerBackgroundGrowth : 0;
    background->setGeometry(0, 0, w + growth, h + growth);
    auto *shadow = new QGraphicsDropShadowEffect(background);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 120));
    shadow->setBlurRadius(8);
    // The effect is set on the background alone. The title, button and view are its siblings, not
    // its children, so they are not drawn through the effect.
    background->setGraphicsEffect(shadow);

    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("webDialogTitle"));
    m_title->setStyleSheet(QStringLiteral("QLabel{background-color:#1b1b1b;color:white;border-top-left-radius:6px;"
                                          "border-top-right-radius:6px;padding-left:10px;font-size:%1px;"
                                          "font: bold;font-family:%2;}")
                               .arg(setting->getFontSize(16) + setting->getFontPlusSize())
                               .arg(setting->getFontFamily()));
    m_title->setGeometry(0, 0, w, int(kTitleHeight * s));

    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("webDialogClose"));
    m_closeButton->setStyleSheet(QStringLiteral("QPushButton{background-color:#1b1b1b;border-image: url(%1icon/close.svg);"
                                                "border-radius: 6px;}QPushButton:hover{background-color:#797979;}")
                                     .arg(setting->getSkinPath(false)));
    // The offset runs from the right edge to the button's left side: with w at 795 and scale 1 the
    // button spans 759 to 783, and 12 to 36 vertically, centred in the 48-pixel title.
    m_closeButton->setGeometry(int(w - kCloseRight * s), int(kCloseTop * s), int(kCloseSize * s),
                               int(kCloseSize * s));
    // The slot is virtual, so a click reaches the subclass's override although the connection is
    // made in the base constructor.
    connect(m_closeButton, &QPushButton::clicked, this, &WebDialogFrame::onButtonClose);
    m_windowPosition = frameGeometry().topLeft();
}

WebDialogFrame::~WebDialogFrame() = default;

void WebDialogFrame::setTitle(const QString &text)
{
    m_title->setText(text);
    setWindowTitle(text);
}

QString WebDialogFrame::title() const
{
    return m_title->text();
}

void WebDialogFrame::setParentGeometry(int x, int y, int width, int height)
{
    m_ownerRect = QRect(x, y, width, height);
}

WebView *WebDialogFrame::ensureWebView()
{
    if (!m_webView) {
        const double s = frameScale();
        // A failed creation leaves m_webView null, so each later call tries again. The notice is
        // looked up by its object name to avoid adding a second one.
        m_webView = WebView::create(this);
        if (!m_webView) {
            // Without the web engine the dialog says so rather than stay empty.
            if (findChild<QLabel *>(QStringLiteral("webDialogUnavailable")))
                return nullptr;
            auto *unavailable = new QLabel(translated(QStringLiteral("IDS_WEB_PAGE_UNAVAILABLE"),
                                                      QStringLiteral("The web page cannot be shown.")),
                                           this);
            unavailable->setObjectName(QStringLiteral("webDialogUnavailable"));
            unavailable->setAlignment(Qt::AlignCenter);
            unavailable->setWordWrap(true);
            unavailable->setStyleSheet(QStringLiteral("QLabel{color:white;}"));
            const int innerWidth = int(m_width - kShadowMargin * s);
            const int innerHeight = int(m_height - kShadowMargin * s);
            unavailable->setGeometry(viewGeometry(innerWidth, innerHeight, s));
            // A child added to a dialog that is already visible stays hidden until it is shown
            // explicitly.
            unavailable->show();
            return nullptr;
        }
        m_webView->setObjectName(QStringLiteral("webDialogView"));
        // viewGeometry is virtual and the subclass's version cannot be reached from the base
        // constructor, one reason the view must be placed here.
        m_webView->setGeometry(viewGeometry(int(m_width - kShadowMargin * s), int(m_height - kShadowMargin * s), s));
        m_webView->setBridge(BridgeJS::GetInstance());
        m_webView->show();
    }
    return m_webView;
}

void WebDialogFrame::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->pos();
    // At scale 1 a left press with y from 1 to 57 starts a drag, which reaches a little below the
    // 48-pixel title.
    if (m_dragEnabled && event->button() == Qt::LeftButton && at.x() > 0 && at.x() < width() && at.y() > 0
        && at.y() < int(kDragBandHeight * frameScale())) {
        m_dragging = true;
        // Global coordinates are needed because the window moves under the pointer, which would
        // shift positions relative to it.
        m_pressPosition = event->globalPos();
        m_windowPosition = frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(event);
}

void WebDialogFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragEnabled && m_dragging) {
        // The window's start plus the pointer's travel: a window at x 100, pressed at 150 with the
        // pointer now at 180, goes to 130.
        const QPoint to = event->globalPos() + m_windowPosition - m_pressPosition;
        // Clamped to the owner's far edges first, so a dialog wider than it sits at its left.
        int x = to.x();
        // For an owner 1920 wide at 0 and a dialog 800 wide, an x of 1200 would end at 2000, so it
        // is pulled back to 1120.
        if (x + width() >= m_ownerRect.x() + m_ownerRect.width())
            x = m_ownerRect.x() + m_ownerRect.width() - width();
        x = qMax(x, m_ownerRect.x());
        int y = to.y();
        if (y + height() >= m_ownerRect.y() + m_ownerRect.height())
            y = m_ownerRect.y() + m_ownerRect.height() - height();
        y = qMax(y, m_ownerRect.y());
        move(x, y);
    }
    QDialog::mouseMoveEvent(event);
}

void WebDialogFrame::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragEnabled && event->button() == Qt::LeftButton)
        m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}
