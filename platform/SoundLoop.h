#pragma once

#include <QString>

#include <memory>

// A sound file played over and over until stopped (through the media plug-in).
class SoundLoop
{
public:
    using Entry = SoundLoop *(*)(const QString &file);

    virtual ~SoundLoop() = default;
    virtual void play() = 0;
    virtual void stop() = 0;

    // The loop of file, or null (with a warning) when the plug-in is missing.
    static std::unique_ptr<SoundLoop> create(const QString &file);
};
