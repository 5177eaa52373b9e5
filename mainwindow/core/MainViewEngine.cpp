#include "MainViewEngine.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>

namespace {

const char JitThresholdVariable[] = "QV4_JIT_CALL_THRESHOLD";
// A page's bindings and handlers mostly run a handful of times when it is built: compiling
// them to machine code costs more than it saves, and each compiled function changes page
// protections, which stalls every thread of the process. Functions called more often than
// this are still compiled.
const char JitThreshold[] = "64";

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

void MainViewEngine::configureProcess()
{
    if (!qEnvironmentVariableIsSet(JitThresholdVariable))
        qputenv(JitThresholdVariable, JitThreshold);
}

void MainViewEngine::prepare()
{
    if (preparedEngine())
        return;
    auto *engine = new QQmlEngine;
    engine->setParent(QCoreApplication::instance());
    preparedEngine() = engine;
    // The compiled types stay in the engine's cache while the component lives; the view's
    // own load then finds them there, or waits for the loader to finish them. The loader
    // reads, links and registers the modules alone, then needs this thread once, for the
    // modules' engine set-up, which it gets when the view's load waits.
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
