#include "StartUpPrefetch.h"

#include "PlatformSysInfo.h"

#include <QImageReader>
#include <QString>

StartUpPrefetch::StartUpPrefetch()
    : m_icon(std::async(std::launch::async, [] {
        // Kept by the platform for its later callers (the crash handler comes first).
        PlatformSysInfo::cpuName();
        PlatformSysInfo::osDescription();
        // The format is named: guessing it would load every image plug-in.
        QImageReader logo(QStringLiteral(":/images/logo.png"), "png");
        logo.setAutoDetectImageFormat(false);
        return logo.read();
    }))
{
}

StartUpPrefetch::~StartUpPrefetch()
{
    if (m_icon.valid())
        m_icon.wait();
}

QImage StartUpPrefetch::takeWindowIcon()
{
    return m_icon.valid() ? m_icon.get() : QImage();
}
