/*
 * Loads a QML page bound to the settings object and requires that building, using and destroying
 * it logs no warning. A message handler gathers warnings while the test compares the page's
 * properties with expected values, first as loaded, then after the page's own changeSome() and
 * after user changes made from C++. The handler must be installed before the engine exists and is
 * put back once the engine is gone.
 */
#include "CVDAppSetting.h"
#include "SettingsFixture.h"
#include "TestHelpers.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

namespace {
// A Qt message handler is a plain function and cannot capture state, so the handler and the test
// share this list.
QStringList &warnings()
{
    static QStringList all;
    return all;
}

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Debug and info messages are dropped; warnings and anything more severe are kept. Nothing is
    // passed on to the previous handler.
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings() << message;
}
} // namespace

// The settings object as the QML pages see it, through the context property "appSetting".
class TestAppSettingQml : public QObject
{
    Q_OBJECT
private slots:
    void bindEveryPropertyWithoutWarning();
};

void TestAppSettingQml::bindEveryPropertyWithoutWarning()
{
    SettingsFixture fixture;
    PlatformPaths::setApplicationDirForTesting(TestHelpers::runtimeDir());
    CVDAppSetting *setting = CVDAppSetting::GetInstance();

    warnings().clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    {
        // The inner block destroys page and engine while the handler is still active, so warnings
        // raised during teardown count as well.
        QQmlEngine engine;
        // Set before the page is created, since its bindings look up "appSetting" as soon as they
        // are evaluated.
        engine.rootContext()->setContextProperty("appSetting", setting);
        QQmlComponent component(&engine, QUrl::fromLocalFile(SETTINGS_QML_DIR "/AppSettingBindings.qml"));
        // create() hands ownership to the caller. Declared after the engine, the page is destroyed
        // before it.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));

        // Every property of the object's meta-object is bound by the page.
        const QMetaObject *meta = setting->metaObject();
        // propertyCount() includes inherited properties, so subtracting the offset leaves the
        // class's own 20. Adding a property fails here until the count, and with it the page, is
        // brought up to date.
        QCOMPARE(meta->propertyCount() - meta->propertyOffset(), 20);
        QCOMPARE(root->property("theme").toString(), QString("dark"));
        QCOMPARE(root->property("mainText").value<QColor>(), QColor("#FFFFFF"));
        QCOMPARE(root->property("families").toInt(), 14);
        QCOMPARE(root->property("rightPanelWidth").toInt(), 407);
        QVERIFY(root->property("fullSkin").toString().endsWith("/skin/dark/"));

        // The page changes the settings from QML; the checks below read some results through its
        // bindings and others straight from the object.
        QMetaObject::invokeMethod(root.get(), "changeSome");
        QCOMPARE(root->property("mode").toInt(), 1);
        QCOMPARE(root->property("seconds").toInt(), 9);
        QCOMPARE(root->property("autoplay").toInt(), 2);
        QCOMPARE(root->property("aigcStatus").toInt(), 2);
        QCOMPARE(root->property("foreground").value<QColor>(), QColor(Qt::red));
        QCOMPARE(setting->getBackgroundColor(), QColor(Qt::blue));
        QCOMPARE(root->property("rightPanelWidth").toInt(), 480);
        QCOMPARE(root->property("theme").toString(), QString("light"));
        QVERIFY(root->property("fullSkin").toString().endsWith("/skin/light/"));
        // The expected colour is taken from the theme now active, so this checks that the binding
        // followed the switch from dark to light.
        QCOMPARE(root->property("mainText").value<QColor>(), QColor(setting->themeColor().value("mainText").toString()));
        QCOMPARE(root->property("fontPlus").toInt(), 1);
        QCOMPARE(root->property("resetRegion").toBool(), true);
        QCOMPARE(root->property("loginCount").toInt(), 1);
        QCOMPARE(root->property("topMenuText").toBool(), false);
        QCOMPARE(root->property("toolBarShown").toBool(), true);
        QCOMPARE(setting->getShapeTypeAttributes(2).value("strokeWidth").toInt(), 4);
        QCOMPARE(setting->get_painter_current_param(false).value("item").toInt(), 3);
        QCOMPARE(setting->get_painter_advance_param("Pencil-2B", false).value("radius").toInt(), 33);
        QCOMPARE(setting->value("transfer/auto_open", false), QVariant(true));
        QVERIFY(setting->getSavePassWord());

        QCOMPARE(root->property("userType").toString(), QString("none"));
        // New user data must reach the page by notification alone: the type changes from "none" to
        // "vip" and the login count rises from 1 to 2. Logging off brings "none" back.
        setting->setUserInfo(R"({"nickName":"Ann","usertype":"vip"})");
        QCOMPARE(root->property("userType").toString(), QString("vip"));
        QCOMPARE(root->property("loginCount").toInt(), 2);
        setting->setUserLogon(false);
        QCOMPARE(root->property("userType").toString(), QString("none"));
    }
    qInstallMessageHandler(previous);
    QVERIFY2(warnings().isEmpty(), qPrintable(warnings().join('\n')));
}

QTEST_MAIN(TestAppSettingQml)
#include "tst_appsettingqml.moc"
