#pragma once

#include <QString>

struct CPeCrashSettingInfo {
    QString cacheFolder;
    QString uploadUrl;
    QString productCode;
    QString productVersion;
    QString cpuInfo;
    QString sysInfo;
};

// Writes a local crash report on a fatal signal; nothing is uploaded.
class CPeCrashHandler
{
public:
    static void init(CPeCrashSettingInfo info);
};
