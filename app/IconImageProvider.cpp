#include "IconImageProvider.h"

#include "CVDAppSetting.h"
#include "WriteFailure.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

const QString IconImageProvider::MissingIconName = QStringLiteral("image-missing");

namespace {

constexpr int DefaultIconSize = 32;

QSize iconSize(const QSize &requested)
{
    const int w = requested.width() > 0 ? requested.width() : requested.height();
    const int h = requested.height() > 0 ? requested.height() : requested.width();
    if (w <= 0 || h <= 0)
        return QSize(DefaultIconSize, DefaultIconSize);
    return QSize(w, h);
}

// Where a rendered icon is kept between runs: rendering the theme's vector icons is much of
// what the first frame waits for. The folder names the theme installation it came from, so
// an updated theme renders again.
QString cachedIconPath(const QString &theme, const QString &name, const QSize &size)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')))
        return QString();
    static QHash<QString, QString> folders;
    auto folder = folders.find(theme);
    if (folder == folders.end()) {
        qint64 newest = 0;
        for (const QString &path : QIcon::themeSearchPaths()) {
            const QFileInfo index(QDir(path).filePath(theme + QStringLiteral("/index.theme")));
            if (index.exists())
                newest = qMax(newest, index.lastModified().toSecsSinceEpoch());
        }
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        folder = folders.insert(theme, newest == 0 || cache.isEmpty()
                                           ? QString()
                                           : QStringLiteral("%1/icons/%2-%3").arg(cache, theme).arg(newest));
    }
    if (folder->isEmpty())
        return QString();
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    return QStringLiteral("%1/%2x%3@%4/%5.png").arg(*folder).arg(size.width()).arg(size.height()).arg(ratio).arg(name);
}

QPixmap readCachedIcon(const QString &path)
{
    // The format is named: guessing it would load every image plug-in.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

void keepCachedIcon(const QString &path, const QPixmap &pixmap)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && pixmap.save(&file, "png"))
        WriteFailure::commit(file);
}

} // namespace

IconImageProvider::IconImageProvider()
    : QQuickImageProvider(QQmlImageProviderBase::Pixmap)
    , m_setting(CVDAppSetting::GetInstance())
    , m_theme(themeForSkin(m_setting->getThemePath()))
{
    // Platform plugins without a desktop theme (offscreen, minimal) know no icon folders.
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString &dir : dataDirs) {
        const QString icons = QDir(dir).filePath(QStringLiteral("icons"));
        if (!paths.contains(icons) && QFileInfo(icons).isDir())
            paths.append(icons);
    }
    if (paths != QIcon::themeSearchPaths())
        QIcon::setThemeSearchPaths(paths);
}

QString IconImageProvider::themeForSkin(const QString &skin)
{
    return skin == QLatin1String("dark") ? QStringLiteral("breeze-dark") : QStringLiteral("breeze");
}

QPixmap IconImageProvider::requestPixmap(const QString &id, QSize *size, const QSize &requestedSize)
{
    // The skin may change while the application runs; follow it at the next request. A
    // page torn down after the settings keeps the last skin and never makes them anew.
    if (m_setting)
        m_theme = themeForSkin(m_setting->getThemePath());
    const QString theme = m_theme;
    if (QIcon::themeName() != theme)
        QIcon::setThemeName(theme);

    // Sources may carry a query (cache breakers) or an encoded name.
    QString name = QUrl::fromPercentEncoding(id.toUtf8()).section(QLatin1Char('?'), 0, 0);
    const QSize target = iconSize(requestedSize);
    const QString cached = cachedIconPath(theme, name, target);
    if (!cached.isEmpty() && QFileInfo::exists(cached)) {
        const QPixmap pixmap = readCachedIcon(cached);
        if (!pixmap.isNull()) {
            if (size)
                *size = pixmap.size();
            return pixmap;
        }
    }
    if (!QIcon::hasThemeIcon(name)) {
        if (!m_reportedMissing.contains(name)) {
            m_reportedMissing.insert(name);
            qDebug().noquote() << "IconImageProvider: no theme icon" << name;
        }
        name = MissingIconName;
    }
    QPixmap pixmap = QIcon::fromTheme(name).pixmap(target);
    if (pixmap.isNull()) {
        // No icon theme installed at all: an empty picture keeps the page quiet.
        pixmap = QPixmap(target);
        pixmap.fill(Qt::transparent);
    } else if (!cached.isEmpty() && name != MissingIconName) {
        keepCachedIcon(cached, pixmap);
    }
    if (size)
        *size = pixmap.size();
    return pixmap;
}
