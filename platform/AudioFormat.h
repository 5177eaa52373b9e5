#pragma once

// A sample layout: interleaved channels, little-endian, signed integers or floats.
struct AudioFormat
{
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    bool floatSamples = false;

    int frameBytes() const { return channels * bitsPerSample / 8; }
};
