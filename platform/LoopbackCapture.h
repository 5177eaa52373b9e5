#pragma once

#include "AudioFormat.h"

#include <QString>

#include <memory>

// What the computer plays (the monitor of the default output), read as blocks of samples.
// One thread reads; another may destroy the capture only after that thread has ended.
class LoopbackCapture
{
public:
    virtual ~LoopbackCapture() = default;

    virtual AudioFormat format() const = 0;
    // Bytes the server keeps for this capture; reads should ask for at most half.
    virtual int bufferBytes() const = 0;
    // Drops what arrived before the recording starts.
    virtual bool discardPending() = 0;
    // Blocks until size bytes came; false when the server failed (see errorString).
    virtual bool read(char *data, int size) = 0;
    virtual QString errorString() const = 0;

    // The sound server's capture (through the media plug-in), or null with *error set when
    // no server answers; the caller then stays idle.
    static std::unique_ptr<LoopbackCapture> openDefaultMonitor(QString *error);

    using Entry = LoopbackCapture *(*)(QString *error);
};
