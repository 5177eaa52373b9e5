#pragma once

#include "LoopbackCapture.h"

struct pa_simple;

// The PulseAudio (or PipeWire's pulse server) monitor of the default sink, as 32-bit
// float stereo at 48000 Hz.
class PulseLoopbackCapture : public LoopbackCapture
{
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    ~PulseLoopbackCapture() override;

    // Connects to the server; false with errorString() when none answers.
    bool open();

    AudioFormat format() const override;
    int bufferBytes() const override;
    bool discardPending() override;
    bool read(char *data, int size) override;
    QString errorString() const override { return m_error; }

private:
    pa_simple *m_stream = nullptr;
    QString m_error;
};
