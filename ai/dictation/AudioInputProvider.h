#pragma once

#include "AudioFormat.h"

#include <memory>

class QIODevice;

// Where the dictation's microphone comes from: whether a device exists, and a capture that
// pushes its chunks into a sink until stopped. Tests install one that plays a file.
class AudioInputProvider
{
public:
    using Entry = AudioInputProvider *(*)();

    virtual ~AudioInputProvider() = default;
    virtual bool hasInputDevice() const = 0;
    // Starts capturing in format, or the device's nearest one, into sink (already open).
    virtual bool start(QIODevice *sink, const AudioFormat &format) = 0;
    // Stops the capture; nothing more reaches the sink.
    virtual void stop() = 0;

    // The system's microphone through the media plug-in, which loads on the first question;
    // without the plug-in there is no microphone.
    static std::unique_ptr<AudioInputProvider> createDefault();
};
