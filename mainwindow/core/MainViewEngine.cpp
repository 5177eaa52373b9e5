#include "MainViewEngine.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>

namespace {

QPointer<QQmlEngine> &preparedEngine()
{
    static QPointer<QQmlEngine> engine;
    return engine;
}

} // namespace

QUrl MainViewEngine::mainViewUrl()
{
    return QUrl(QStringLiteral("qrc:///qml/VdMain.qml"));
}

void MainViewEngine::prepare()
{
    if (preparedEngine())
        return;
    auto *engine = new QQmlEngine;
    engine->setParent(QCoreApplication::instance());
    preparedEngine() = engine;
    // The compiled types stay in the engine's cache while the component lives; the view's
    // own load then finds them there, or waits for the loader to finish them.
    new QQmlComponent(engine, mainViewUrl(), QQmlComponent::Asynchronous, engine);
}

QQmlEngine *MainViewEngine::take()
{
    QQmlEngine *engine = preparedEngine();
    preparedEngine().clear();
    if (!engine)
        return new QQmlEngine;
    engine->setParent(nullptr);
    return engine;
}
