#include "CVDMainWindow.h"

#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "Log.h"
#include "PlatformSingleInstance.h"

#include <QDebug>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int ArgumentDelayMs = 100;
}

CVDMainWindow::CVDMainWindow(QWidget *parent)
    : QWidget(parent)
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    m_isEnglish = setting->isEnglish();
    CVDAppInstance::GetInstance()->setMainWindow(this);

    m_mainView = new QQuickWidget(this);
    m_mainView->setResizeMode(QQuickWidget::SizeRootObjectToView);
    QQmlContext *context = m_mainView->rootContext();
    context->setContextProperty(QStringLiteral("appMainWindow"), this);
    context->setContextProperty(QStringLiteral("appSetting"), setting);
    context->setContextProperty(QStringLiteral("appInstance"), CVDAppInstance::GetInstance());
    context->setContextProperty(QStringLiteral("appTranslator"), CVDTranslator::GetInstance());
    m_mainView->setSource(QUrl(QStringLiteral("qrc:/qml/VdMain.qml")));
    if (m_mainView->status() == QQuickWidget::Error) {
        for (const QQmlError &error : m_mainView->errors())
            writeLog(QStringLiteral("VdMain.qml error: ") + error.toString());
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_mainView);
}

CVDMainWindow::~CVDMainWindow()
{
    CVDAppSetting::ReleaseInstance();
}

bool CVDMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}

void CVDMainWindow::onHandoverMessage(int wParam, int)
{
    if (wParam == 2000 || wParam == 2001)
        processSharedMemoryFiles();
}

void CVDMainWindow::processArguments(const QStringList &paths)
{
    const QStringList copy = paths;
    QTimer::singleShot(ArgumentDelayMs, this, [this, copy] { openArgumentFiles(copy); });
}

void CVDMainWindow::processSharedMemoryFiles()
{
    const QStringList paths = PlatformSingleInstance::takeHandover();
    if (paths.isEmpty())
        return;
    QTimer::singleShot(ArgumentDelayMs, this, [this, paths] { openArgumentFiles(paths); });
    activateWindow();
    raise();
}

void CVDMainWindow::openArgumentFiles(const QStringList &paths)
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    for (const QString &path : paths) {
        writeLog(QStringLiteral("processArgument strArgument:") + path);
        if (!setting->supportFileFormat(path))
            continue;
        emit menuFileOpenDocumet(path);
    }
}

void CVDMainWindow::newDocument()
{
    emit mainPageChanged(1);
    emit mainLayoutChanged(QStringLiteral("newDocument"));
}

void CVDMainWindow::notifyUserOpenNewDocument()
{
    emit notifyUserOpenNewDocumentSignal();
}

void CVDMainWindow::adjustToolBarDialogPos()
{
}
