/*
 * Loads a QML object with a CPlatformAPI visible to it as platformAPI, calls its run() and reads
 * the verdict from its properties. The test passes only if done is true, failures is empty and
 * nothing but debug and info messages was logged meanwhile. The message handler is a plain
 * function, so it hands its findings over through the file-level list.
 */
#include "CPlatformAPI.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

namespace {
QStringList qmlWarnings;
QtMessageHandler previousHandler = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        qmlWarnings << message;
    previousHandler(type, context, message);
}
} // namespace

class TestPlatformQml : public QObject
{
    Q_OBJECT
private slots:
    void fixedAnswersFromQml();
};

void TestPlatformQml::fixedAnswersFromQml()
{
    CPlatformAPI api;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("platformAPI"), &api);
    // Installed before the component exists, so warnings from loading the QML count too.
    previousHandler = qInstallMessageHandler(collectWarnings);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/test/platformapi_fixed.qml")));
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QMetaObject::invokeMethod(root.get(), "run");
    qInstallMessageHandler(previousHandler);

    QVERIFY2(qmlWarnings.isEmpty(), qPrintable(qmlWarnings.join('\n')));
    QVERIFY(root->property("done").toBool());
    const QStringList failures = root->property("failures").toStringList();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

QTEST_MAIN(TestPlatformQml)
#include "tst_platformqml.moc"
