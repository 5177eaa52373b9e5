#include "IconImageProvider.h"

#include "CVDAppSetting.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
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

} // namespace

IconImageProvider::IconImageProvider()
    : QQuickImageProvider(QQmlImageProviderBase::Pixmap)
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
    // The skin may change while the application runs; follow it at the next request.
    const QString theme = themeForSkin(CVDAppSetting::GetInstance()->getThemePath());
    if (QIcon::themeName() != theme)
        QIcon::setThemeName(theme);

    // Sources may carry a query (cache breakers) or an encoded name.
    QString name = QUrl::fromPercentEncoding(id.toUtf8()).section(QLatin1Char('?'), 0, 0);
    if (!QIcon::hasThemeIcon(name)) {
        if (!m_reportedMissing.contains(name)) {
            m_reportedMissing.insert(name);
            qDebug().noquote() << "IconImageProvider: no theme icon" << name;
        }
        name = MissingIconName;
    }
    const QSize target = iconSize(requestedSize);
    QPixmap pixmap = QIcon::fromTheme(name).pixmap(target);
    if (pixmap.isNull()) {
        // No icon theme installed at all: an empty picture keeps the page quiet.
        pixmap = QPixmap(target);
        pixmap.fill(Qt::transparent);
    }
    if (size)
        *size = pixmap.size();
    return pixmap;
}
