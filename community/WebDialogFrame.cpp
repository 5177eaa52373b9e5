#include "WebDialogFrame.h"

#include "WebView.h"

#include "CVDAppSetting.h"

#include <QGraphicsDropShadowEffect>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace {

// Design pixels of the frame, scaled by the desktop's width ratio.
constexpr int kShadowMargin = 5;
constexpr int kTitleHeight = 48;
constexpr int kCloseSize = 24;
constexpr int kCloseRight = 36;
constexpr int kCloseTop = 12;
constexpr int kDefaultOwnerWidth = 1920;
constexpr int kDefaultOwnerHeight = 1080;

double uiScale()
{
    const double scale = CVDAppSetting::GetInstance()->getObjectWidthRatio();
    return scale > 0 ? scale : 1.0;
}

} // namespace

WebDialogFrame::WebDialogFrame(int width, int height, const QString &businessId, bool dragEnabled)
    : QDialog(nullptr),
      m_ownerRect(0, 0, kDefaultOwnerWidth, kDefaultOwnerHeight),
      m_businessId(businessId),
      m_dragEnabled(dragEnabled),
      m_width(width),
      m_height(height)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(width, height);

    const double s = uiScale();
    const int w = int(width - kShadowMargin * s);
    const int h = int(height - kShadowMargin * s);

    auto *background = new QWidget(this);
    background->setObjectName(QStringLiteral("webDialogBackground"));
    background->setStyleSheet(QStringLiteral("QWidget{background-color:#333333;border-radius:6px;"
                                             "border-width:1px;border-color:#797979;}"));
    background->setGeometry(0, 0, w, h);
    auto *shadow = new QGraphicsDropShadowEffect(background);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 120));
    shadow->setBlurRadius(8);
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
    m_closeButton->setIcon(QIcon::fromTheme(QStringLiteral("window-close")));
    m_closeButton->setStyleSheet(QStringLiteral("QPushButton{background-color:#1b1b1b;border-radius: 6px;}"
                                                "QPushButton:hover{background-color:#797979;}"));
    m_closeButton->setGeometry(int(w - kCloseRight * s), int(kCloseTop * s), int(kCloseSize * s),
                               int(kCloseSize * s));
    connect(m_closeButton, &QPushButton::clicked, this, &WebDialogFrame::onButtonClose);
    Q_UNUSED(m_dragEnabled)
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
        const double s = uiScale();
        m_webView = WebView::create(this);
        if (!m_webView)
            return nullptr;
        m_webView->setObjectName(QStringLiteral("webDialogView"));
        m_webView->setGeometry(viewGeometry(int(m_width - kShadowMargin * s), int(m_height - kShadowMargin * s), s));
        m_webView->show();
    }
    return m_webView;
}
