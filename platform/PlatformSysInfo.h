#pragma once

#include <QString>

// Facts about the program and the machine.
namespace PlatformSysInfo {

// The program's file version ("1.0.1.50728"), fixed when it is built.
QString appFileVersion();
bool arch64();
// The processor's model name; empty when unknown. Read once, from any thread.
QString cpuName();
// "<pretty name>-<product type>-<product version>" of the operating system. Read once, from
// any thread.
QString osDescription();
// The old-system checks of other platforms; never true here.
bool isWin7Or8();
// Bytes of physical memory; 0 when unknown.
quint64 totalPhysicalMemory();

} // namespace PlatformSysInfo
