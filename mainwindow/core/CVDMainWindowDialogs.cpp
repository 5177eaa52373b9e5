// Core family: the QML dialog host (each page in a Qt Quick view of its own over the
// main view, kept by its QML name) and the tool bar dialogs that float over the canvas.
#include "CVDMainWindow.h"

#include "CBatchProcess.h"
#include "CLayerController.h"
#include "CObjectListModel.h"
#include "CPlatformAPI.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "IconImageProvider.h"
#include "ImageProvider.h"
#include "Log.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWidget>

namespace {

const QString LeftToolBarPage = QStringLiteral("./pad/toolbar/VdMeLeftToolBarDialog.qml");
const QString TopToolBarPage = QStringLiteral("./pad/toolbar/VdMeTopToolBarPC.qml");
const QString SliderPage = QStringLiteral("./pad/VdMeTopToolBarSlider.qml");
const char ContainerStyle[] = "QWidget { background:#00000000;}";
constexpr int AigcStatusAttached = 1;
constexpr int AigcStatusClosed = 2;
constexpr float NarrowRightPanel = 680.0f;
constexpr float WideRightPanel = 400.0f;

// Pages that a close of every dialog (an empty name) leaves alone.
const QStringList LongLivedPages{
    QStringLiteral("VdProgressDialog.qml"),
    QStringLiteral("./pad/aigc/VdAIGCBottomToolBarPC.qml"),
    QStringLiteral("./pad/aigc/VdAIGCBottomToolBarPad.qml"),
    QStringLiteral("./pad/aigc/VdAIGCPreviewDialog.qml"),
    QStringLiteral("./pad/aigc/VdAIGCPreviewListDialog.qml"),
    LeftToolBarPage,
    TopToolBarPage,
    QStringLiteral("./pad/aigc/VdAIGCTopToolBarPad.qml"),
    QStringLiteral("./pad/aigc/VdAIGCTopParamToolBarPad.qml"),
    QStringLiteral("./pad/aigc/VdAIGCTopRetentionFeatureToolBarPad.qml"),
    QStringLiteral("./pad/aigc/VdAIGCSaveGeneratedFeatureToolBar.qml"),
};

const QStringList ToolBarPages{
    LeftToolBarPage,
    TopToolBarPage,
    QStringLiteral("./pad/aigc/VdAIGCTopToolBarPad.qml"),
    QStringLiteral("./pad/aigc/VdAIGCTopParamToolBarPad.qml"),
    QStringLiteral("./pad/aigc/VdAIGCTopRetentionFeatureToolBarPad.qml"),
    QStringLiteral("./pad/aigc/VdAIGCWindowStatusSetting.qml"),
    QStringLiteral("./pad/aigc/VdAIGCConductBtnPC.qml"),
};

} // namespace

bool CVDMainWindow::showDialog(const QString &qmlName, const QString &pageData, bool modal, int x, int y, int width,
                               int height, bool bTop)
{
    const QString pageString = QStringLiteral("pageName=") + qmlName + QLatin1Char('&') + pageData;
    QWidget *container = m_dialogMap.value(qmlName);
    if (!container) {
        container = new QWidget(this);
        container->setStyleSheet(QString::fromLatin1(ContainerStyle));
        m_dialogMap.insert(qmlName, container);
        auto *view = new QQuickWidget(container);
        m_quickDialogMap.insert(qmlName, view);

        CVDAppInstance *appInstance = CVDAppInstance::GetInstance();
        QQmlContext *context = view->rootContext();
        const QList<QPair<QString, QObject *>> properties{
            {QStringLiteral("appTranslator"), CVDTranslator::GetInstance()},
            {QStringLiteral("appInstance"), appInstance},
            {QStringLiteral("appSetting"), CVDAppSetting::GetInstance()},
            {QStringLiteral("funcParamController"), nullptr},
            {QStringLiteral("platformAPI"), static_cast<QObject *>(appInstance->getPlatformAPI())},
            {QStringLiteral("packageDownload"), nullptr},
            {QStringLiteral("AIGCController"), nullptr},
            {QStringLiteral("objectListModel"), m_layerController->getModel()},
            {QStringLiteral("layerSelectedModel"), m_layerSelectedController->getModel()},
            {QStringLiteral("padController"), nullptr},
            {QStringLiteral("colorController"), nullptr},
            {QStringLiteral("shapeToolController"), nullptr},
            {QStringLiteral("fileSystemModel"), nullptr},
            {QStringLiteral("appMainWindow"), static_cast<QObject *>(this)},
            {QStringLiteral("mtoolTip"), nullptr},
        };
        for (const auto &property : properties)
            context->setContextProperty(property.first, QVariant::fromValue(property.second));

        if (bTop)
            view->setAttribute(Qt::WA_AlwaysStackOnTop);
        view->setClearColor(Qt::transparent);
        view->setResizeMode(QQuickWidget::SizeRootObjectToView);
        view->setAttribute(Qt::WA_AcceptTouchEvents);
        if (qmlName != SliderPage)
            view->setFocus(Qt::OtherFocusReason);
        addDialogImageProviders(view->engine());
        view->setSource(QUrl(QStringLiteral("qrc:///qml/") + qmlName));
        // A page that fails is logged and still hosted, as every page is.
        for (const QQmlError &error : view->errors())
            writeLog(QStringLiteral("showDialog ") + qmlName + QStringLiteral(": ") + error.toString());
        emit settingPageChanged(pageString);
        if (modal) {
            view->setGeometry(x, y, width, height);
            container->setGeometry(0, 0, this->width(), this->height());
        } else {
            container->setGeometry(x, y, width, height);
            view->setGeometry(0, 0, width, height);
        }
    } else {
        emit settingPageChanged(pageString);
    }
    container->show();
    return true;
}

bool CVDMainWindow::doShowDialog(const QString &qmlName, const QString &pageData, bool modal, int x, int y, int,
                                 int, bool bTop)
{
    return showDialog(qmlName, pageData, modal, x, y, width(), height(), bTop);
}

void CVDMainWindow::closeDialog(const QString &qmlName, const QVariantMap &results)
{
    if (qmlName == QLatin1String("VdPageMoreMain.qml"))
        CBatchProcess::GetInstance()->stopRunning();
    if (m_awaitedDialogMap.remove(qmlName) > 0) {
        m_modalResults = results;
        emit dialogClosed();
    }
    if (qmlName.isEmpty()) {
        const QStringList names = m_dialogMap.keys();
        for (const QString &name : names) {
            if (!LongLivedPages.contains(name))
                closeDialog(name);
        }
        return;
    }
    QWidget *container = m_dialogMap.value(qmlName);
    if (!container)
        return;
    if (m_keptDialogMap.contains(qmlName)) {
        container->hide();
        return;
    }
    m_dialogMap.remove(qmlName);
    m_quickDialogMap.remove(qmlName);
    container->close();
    container->setParent(nullptr);
    container->deleteLater();
}

bool CVDMainWindow::checkQmlDialogExists(const QString &qmlName)
{
    return !qmlName.isEmpty() && m_dialogMap.contains(qmlName);
}

void CVDMainWindow::raiseDialog(const QString &qmlName)
{
    if (QWidget *container = m_dialogMap.value(qmlName))
        container->raise();
}

int CVDMainWindow::updateTopToolbarWidth()
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const float scale = setting->getObjectWidthRatio();
    switch (setting->getRightAIGCWindowStatus()) {
    case AigcStatusClosed:
        return width();
    case AigcStatusAttached:
        return int(float(width()) - scale * NarrowRightPanel);
    default:
        return int(float(width()) - scale * WideRightPanel);
    }
}

void CVDMainWindow::changeTopToolbarWidth()
{
    QWidget *container = m_dialogMap.value(TopToolBarPage);
    QQuickWidget *view = m_quickDialogMap.value(TopToolBarPage);
    if (!container || !view)
        return;
    const QSize size(updateTopToolbarWidth(), container->height());
    container->resize(size);
    view->resize(size);
}

void CVDMainWindow::showToolBarDialogs()
{
    if (QWidget *left = m_dialogMap.value(LeftToolBarPage)) {
        left->raise();
        left->show();
    }
    if (QWidget *top = m_dialogMap.value(TopToolBarPage)) {
        changeTopToolbarWidth();
        top->raise();
        top->show();
    }
    // The AI generation bars join here when their pages are built.
    emit notifyToolBarWidgetShow();
}

void CVDMainWindow::hideToolBarDialogs()
{
    for (const QString &name : ToolBarPages) {
        if (QWidget *container = m_dialogMap.value(name))
            container->hide();
    }
    emit notifyToolBarWidgetHidden();
}

void CVDMainWindow::addDialogImageProviders(QQmlEngine *engine)
{
    engine->addImageProvider(QStringLiteral("CodeImg"), new ImageProvider(this));
    engine->addImageProvider(QStringLiteral("icon"), new IconImageProvider);
}

bool CVDMainWindow::isAnyDialogVisible()
{
    // Comes with the dialog host's modal results; until then no dialog counts as open.
    return false;
}

void CVDMainWindow::closeCachedDialog()
{
    // Comes with the dialog host's modal results.
}
