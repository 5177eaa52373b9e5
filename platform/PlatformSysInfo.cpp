#include "PlatformSysInfo.h"

#include <QFile>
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
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(4096);
        if (line.startsWith("model name")) {
            const int colon = line.indexOf(':');
            return colon < 0 ? QString() : QString::fromUtf8(line.mid(colon + 1)).trimmed();
        }
    }
    return QString();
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
