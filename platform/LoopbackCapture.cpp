/*
 * Asks the media plug-in for a capture that the caller then owns; on failure the error text is the
 * plug-in's own reason or says that the plug-in is missing.
 */
#include "LoopbackCapture.h"

#include "MediaPlugin.h"

std::unique_ptr<LoopbackCapture> LoopbackCapture::openDefaultMonitor(QString *error)
{
    QString reason;
    if (const auto open = MediaPlugin::entry<Entry>(MediaPlugin::LoopbackEntry)) {
        if (LoopbackCapture *capture = open(&reason))
            return std::unique_ptr<LoopbackCapture>(capture);
    } else {
        reason = QStringLiteral("the sound plug-in is missing");
    }
    if (error)
        *error = reason;
    return nullptr;
}
