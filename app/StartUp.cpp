#include "StartUp.h"

#include "CPeCrashHandler.h"
#include "CVDAppSetting.h"
#include "CVdCallback.h"
#include "Framework.h"
#include "IFramework.h"
#include "RecentRecords.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

QString frameworkPathCallback(int kind)
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    if (kind == 2 || kind == 3)
        return setting->getAiPluginPath();
    if (kind == 100)
        return setting->getCommonSkinPath();
    return setting->getDocDataPath();
}

QVariant frameworkSettingCallback(const QString &key)
{
    return CVDAppSetting::GetInstance()->getSettingValue(key);
}

QStringList fontSuffixes(const QString &setting)
{
    // A pattern would cost its compilation on the start-up path.
    QString separated = setting;
    separated.replace(QLatin1Char(':'), QLatin1Char(';'));
    return separated.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

void scanFontFiles(const QString &folder, QStringList &files, const QStringList &suffixes)
{
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString suffix = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1);
        if (path.contains(QLatin1Char('.')) && suffixes.contains(suffix, Qt::CaseSensitive))
            files << it.fileInfo().absoluteFilePath();
    }
}

void initializeCustomFonts()
{
    qDebug() << "initializeCustomFonts enter";
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const QStringList folders{setting->getFontsPath()};
    const QStringList suffixes = fontSuffixes(setting->getFontSuffix());
    QStringList files;
    for (const QString &folder : folders)
        scanFontFiles(folder, files, suffixes);
    qDebug() << "font size= " << files.size();
    for (const QString &file : qAsConst(files))
        QFontDatabase::addApplicationFont(file);
    qDebug() << "GetInstance()->checkFont()";
    setting->checkFont();
    qDebug() << "initializeCustomFonts leave!";
}

void initCrashHandler()
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    CPeCrashSettingInfo info;
    info.cacheFolder = setting->getTempCachePath(false);
    info.uploadUrl = setting->getBackEndUrl() + QStringLiteral("/api/v1/log/clientlog");
    info.productCode = QStringLiteral("31");
    info.productVersion = QStringLiteral("peLloryn") + setting->getSoftWareVersion();
    info.cpuInfo = setting->getCpuInfo();
    info.sysInfo = setting->getSysInfo();
    CPeCrashHandler::init(info);
}

void configureFramework(int width, int height, const QSizeF &dpi)
{
    IFramework *framework = CreateFramework(0);
    framework->setVersion(QStringLiteral("1.0.0"));
    framework->setScreenSize(width, height);
    framework->setIntSetting(16);
    framework->setCallback(new CVdCallback); // kept by the framework for the whole run
    framework->setPathCallback(frameworkPathCallback);
    framework->setSettingCallback(frameworkSettingCallback);
    const float scale = float(width) / 1024.0f;
    framework->setScale(scale, scale);
    framework->setHeightScale(float(height) / 768.0f);
    framework->setRealSetting(10.0);
    framework->setDefaultFont(CVDAppSetting::GetInstance()->getFontFamily(), 20);
    framework->finishConfig(true, 0);
    if (IFramework *current = GetFramework())
        current->setScreenDpi(dpi.width(), dpi.height());
}

// The home page's first texts find their fonts on a worker while the window and the QML
// engine are built: the font database, then the fallback families of each script they use,
// both kept by Qt for every thread. The sample projects' names are what a first start lists.
std::future<void> prepareFirstPageFonts()
{
    const QString family = QGuiApplication::font().family();
    const QString text = RecentRecords::sampleNames().join(QLatin1Char(' '));
    return std::async(std::launch::async, [family, text] { QFontMetrics(QFont(family)).horizontalAdvance(text); });
}

