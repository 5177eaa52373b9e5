#include "PlatformSysInfo.h"

#include <QFile>
#include <QList>
#include <QSysInfo>

#include <sys/sysinfo.h>

namespace PlatformSysInfo {

QString appFileVersion()
{
    return QStringLiteral(INKVANE_VERSION);
}

bool arch64()
{
    return QSysInfo::currentCpuArchitecture().contains(QLatin1String("64"));
}

QString cpuName()
{
    // The kernel builds the table anew on every read: kept for the process.
    static const QString name = [] {
        QFile file(QStringLiteral("/proc/cpuinfo"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return QString();
        // The kernel reports size 0, so read to the end rather than test atEnd().
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("model name")) {
                const int colon = line.indexOf(':');
                return colon < 0 ? QString() : QString::fromUtf8(line.mid(colon + 1)).trimmed();
            }
        }
        return QString();
    }();
    return name;
}

QString osDescription()
{
    // Each of the three reads the release file again.
    static const QString description = QStringLiteral("%1-%2-%3").arg(
        QSysInfo::prettyProductName(), QSysInfo::productType(), QSysInfo::productVersion());
    return description;
}

bool isWin7Or8()
{
    return false;
}

quint64 totalPhysicalMemory()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return 0;
    return quint64(info.totalram) * info.mem_unit;
}

} // namespace PlatformSysInfo
