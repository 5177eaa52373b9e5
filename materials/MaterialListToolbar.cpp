/*
 * Builds a single bar for the process and fills it with a QML view that gets the application's
 * objects as context properties. getInstance() creates the bar on the first call with a parent,
 * and the destructor clears the shared pointer so that a later call can create another. The mouse
 * handlers keep the press state, the press point and the bar's last rectangle for the accessors to
 * read, while key presses are handed to the main window.
 */
#include "MaterialListToolbar.h"

#include "CPlatformAPI.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "Framework.h"
#include "IconImageProvider.h"
#include "IFramework.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {
MaterialListToolbar *g_toolbar = nullptr;
constexpr int ToolbarWidth = 36;
constexpr int ToolbarHeight = 200;
constexpr int ViewStartSide = 50;
} // namespace

MaterialListToolbar *MaterialListToolbar::getInstance(QWidget *parent)
{
    if (!g_toolbar && parent)
        g_toolbar = new MaterialListToolbar(parent);
    return g_toolbar;
}

MaterialListToolbar::~MaterialListToolbar()
{
    // A window made after this one's end makes a bar of its own.
    if (g_toolbar == this)
        g_toolbar = nullptr;
}

float MaterialListToolbar::roundedScale(float factor)
{
    // Gives whole factors only: 1.25 becomes 1 and 1.5 becomes 2.
    return float(std::round(factor));
}

MaterialListToolbar::MaterialListToolbar(QWidget *parent)
    : QWidget(parent)
    , m_recordedRect(rect())
{
    const IFramework *framework = GetFramework();
    m_scale = roundedScale(framework ? framework->getScaleFactor() : 1.0f);
    setWindowFlags(Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    setLayout(layout);

    CVDAppInstance *appInstance = CVDAppInstance::GetInstance();
    m_view = new QQuickWidget;
    QQmlContext *context = m_view->rootContext();
    // The context properties are set before setSource(), because the QML is evaluated as it loads
    // and would find the names undefined.
    context->setContextProperty(QStringLiteral("appTranslator"), CVDTranslator::GetInstance());
    context->setContextProperty(QStringLiteral("appInstance"), appInstance);
    context->setContextProperty(QStringLiteral("appSetting"), CVDAppSetting::GetInstance());
    context->setContextProperty(QStringLiteral("appMainWindow"), appInstance->getMainWindow());
    context->setContextProperty(QStringLiteral("platformAPI"),
                                QVariant::fromValue(static_cast<QObject *>(appInstance->getPlatformAPI())));
    // The engine takes ownership of the provider.
    m_view->engine()->addImageProvider(QStringLiteral("icon"), new IconImageProvider);
    m_view->setSource(QUrl(QStringLiteral("qrc:///qml/VdRightAddObjectMaterialListToolbar.qml")));
    m_view->setGeometry(0, 0, ViewStartSide, ViewStartSide);
    m_view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_view->setAttribute(Qt::WA_AcceptTouchEvents);
    m_view->setAttribute(Qt::WA_AlwaysStackOnTop);
    m_view->setClearColor(Qt::transparent);
    layout->addWidget(m_view);
    // At a scale of 2 the bar is 72 by 400; the layout stretches the view from its 50 by 50 start
    // to fill it.
    setFixedSize(int(m_scale * ToolbarWidth), int(m_scale * ToolbarHeight));
}

QRect MaterialListToolbar::getToolbarRect()
{
    // In the parent's coordinates, whereas the press position is in global ones.
    m_recordedRect = QRect(geometry().topLeft(), size());
    return m_recordedRect;
}

void MaterialListToolbar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        getToolbarRect();
        m_pressPosition = event->globalPos();
        m_pressed = true;
    }
    QWidget::mousePressEvent(event);
}

void MaterialListToolbar::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    getToolbarRect();
    QWidget::mouseReleaseEvent(event);
}

// The base handler is not called: it would pass the event to mousePressEvent() and set the pressed
// state.
void MaterialListToolbar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressPosition = event->globalPos();
}

void MaterialListToolbar::keyPressEvent(QKeyEvent *event)
{
    // The application's shortcuts work while the bar has the focus.
    if (QWidget *window = CVDAppInstance::GetInstance()->getMainWindow())
        QCoreApplication::sendEvent(window, event);
}

void MaterialListToolbar::paintEvent(QPaintEvent *)
{
}

void MaterialListToolbar::closeEvent(QCloseEvent *event)
{
    // Deferred deletion lets QML code of the view that is still running return first; view() gives
    // null from here on.
    if (m_view)
        m_view->deleteLater();
    m_view = nullptr;
    event->accept();
}
