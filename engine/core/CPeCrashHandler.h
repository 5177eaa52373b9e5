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
// On SIGSEGV, SIGBUS, SIGFPE, SIGILL or SIGABRT the handler writes
// <cacheFolder>/crash-<yyMMdd-hhmmss>.txt (time in UTC) with the product,
// version, cpu, system, the signal and a backtrace, then lets the default
// action end the process.
class CPeCrashHandler
{
public:
    // Installs the handlers once; a later call only replaces the record.
    static void init(CPeCrashSettingInfo info);
};
