/*
 * Checks that size and ratio queries fall back to 1920 x 1080 and a ratio of 1, so that font sizes
 * stay unscaled.
 */
#include "CVDAppSetting.h"
#include "SettingsFixture.h"

#include <QtTest>

// Without a GUI application there is no screen: the design size stands in.
class TestAppSettingNoScreen : public QObject
{
    Q_OBJECT
private slots:
    void designSizeWithoutScreen();
};

void TestAppSettingNoScreen::designSizeWithoutScreen()
{
    SettingsFixture fixture;
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QCOMPARE(s->getScreenWidth(), 1920);
    QCOMPARE(s->getScreenHeight(), 1080);
    QCOMPARE(s->getFontSizeRatio(), 1.0);
    QCOMPARE(s->getObjectWidthRatio(), 1.0f);
    QVERIFY(!s->isVerticalTablet());
    QCOMPARE(s->fontSizes().value("font12").toInt(), 12);
    int width = 0;
    int height = 0;
    s->GetSceneSize(width, height);
    QCOMPARE(QSize(width, height), QSize(1920, 1080));
}

// The guiless main creates only a QCoreApplication; QTEST_MAIN would bring in a GUI application
// and with it a screen to measure.
QTEST_GUILESS_MAIN(TestAppSettingNoScreen)
#include "tst_appsettingnoscreen.moc"
