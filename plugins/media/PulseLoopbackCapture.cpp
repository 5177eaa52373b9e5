/*
 * Records what the default sink plays through PulseAudio's simple API, whose calls block the
 * calling thread. The exported function creates the object, connects it and hands it over only on
 * success; otherwise the caller gets null and the error text. open() must have succeeded before
 * discardPending() or read(), since both work on its stream.
 */
#include "PulseLoopbackCapture.h"

#include <QFileInfo>
#include <QtGlobal>

#include <memory>

#include <pulse/error.h>
#include <pulse/simple.h>

namespace {

constexpr const char *kDefaultMonitor = "@DEFAULT_MONITOR@";
// One second of sound kept by the server, as the original capture buffer.
constexpr int kBufferSeconds = 1;
// Two channels of 4 bytes make a frame of 8 bytes, so one second at 48000 Hz is 384000 bytes and a
// fragment is 38400.
constexpr int kFrameBytes = PulseLoopbackCapture::kChannels * int(sizeof(float));
constexpr int kBufferBytes = PulseLoopbackCapture::kSampleRate * kFrameBytes * kBufferSeconds;
// The server hands over a tenth of a second at a time.
constexpr int kFragmentBytes = kBufferBytes / 10;

} // namespace

PulseLoopbackCapture::~PulseLoopbackCapture()
{
    if (m_stream)
        pa_simple_free(m_stream);
}

bool PulseLoopbackCapture::open()
{
    // Only a server that runs already is asked: recording starts none.
    const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/pulse/native");
    // When PULSE_SERVER names a server the local socket is not looked for, as the server may
    // listen elsewhere.
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER") && !QFileInfo::exists(socket)) {
        m_error = QStringLiteral("no sound server runs");
        return false;
    }
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = kSampleRate;
    spec.channels = kChannels;
    pa_buffer_attr attributes{};
    attributes.maxlength = kBufferBytes;
    attributes.fragsize = kFragmentBytes;
    // The value -1 leaves a field to the server; these three matter for playback only.
    attributes.tlength = attributes.prebuf = attributes.minreq = uint32_t(-1);
    int error = 0;
    m_stream = pa_simple_new(nullptr, "InkVane", PA_STREAM_RECORD, kDefaultMonitor, "presentation recording", &spec,
                             nullptr, &attributes, &error);
    if (!m_stream)
        m_error = QString::fromUtf8(pa_strerror(error));
    return m_stream != nullptr;
}

AudioFormat PulseLoopbackCapture::format() const
{
    AudioFormat f;
    f.sampleRate = kSampleRate;
    f.channels = kChannels;
    f.bitsPerSample = 32;
    f.floatSamples = true;
    return f;
}

int PulseLoopbackCapture::bufferBytes() const { return kBufferBytes; }

// Drops the sound the server has buffered so far, so that the next read() starts with newer sound.
bool PulseLoopbackCapture::discardPending()
{
    int error = 0;
    if (pa_simple_flush(m_stream, &error) < 0) {
        m_error = QString::fromUtf8(pa_strerror(error));
        return false;
    }
    return true;
}

// Waits until size bytes have arrived; there are no short reads. The size must be a multiple of
// the 8-byte frame.
bool PulseLoopbackCapture::read(char *data, int size)
{
    int error = 0;
    if (pa_simple_read(m_stream, data, size_t(size), &error) < 0) {
        m_error = QString::fromUtf8(pa_strerror(error));
        return false;
    }
    return true;
}

extern "C" Q_DECL_EXPORT LoopbackCapture *inkvaneOpenLoopbackCapture(QString *error)
{
    auto pulse = std::make_unique<PulseLoopbackCapture>();
    // From here the caller owns the capture and has to delete it.
    if (pulse->open())
        return pulse.release();
    // The text is copied before the failed capture is destroyed on return.
    if (error)
        *error = pulse->errorString();
    return nullptr;
}
