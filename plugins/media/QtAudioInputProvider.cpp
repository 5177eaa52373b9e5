/*
 * Feeds the default sound input into a caller's QIODevice through Qt Multimedia. start()
 * translates the wanted format, replaces a capture that is already running and writes to the sink
 * until stop(), which the destructor also calls. The sink must therefore outlive the capture.
 */
#include "QtAudioInputProvider.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QAudioFormat>
#include <QDebug>
#include <QtGlobal>

namespace {

QAudioFormat qtFormat(const AudioFormat &format)
{
    QAudioFormat qt;
    qt.setSampleRate(format.sampleRate);
    qt.setChannelCount(format.channels);
    qt.setSampleSize(format.bitsPerSample);
    qt.setSampleType(format.floatSamples ? QAudioFormat::Float : QAudioFormat::SignedInt);
    qt.setByteOrder(QAudioFormat::LittleEndian);
    qt.setCodec(QStringLiteral("audio/pcm"));
    return qt;
}

} // namespace

extern "C" Q_DECL_EXPORT AudioInputProvider *inkvaneCreateAudioInput()
{
    return new QtAudioInputProvider;
}

QtAudioInputProvider::QtAudioInputProvider() = default;

QtAudioInputProvider::~QtAudioInputProvider()
{
    stop();
}

bool QtAudioInputProvider::hasInputDevice() const
{
    return !QAudioDeviceInfo::availableDevices(QAudio::AudioInput).isEmpty();
}

bool QtAudioInputProvider::start(QIODevice *sink, const AudioFormat &format)
{
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultInputDevice();
    if (device.isNull())
        return false;
    QAudioFormat used = qtFormat(format);
    if (!device.isFormatSupported(used)) {
        qWarning() << "Default format not supported - trying to use nearest";
        // The sink may then receive another rate, channel count or sample type than the one asked
        // for.
        used = device.nearestFormat(used);
    }
    // Comes after the device check, so a missing device leaves a running capture as it was.
    stop();
    m_input = std::make_unique<QAudioInput>(device, used);
    m_input->start(sink);
    // Tells only whether the start itself worked; a later error is not seen here.
    return m_input->error() == QAudio::NoError;
}

void QtAudioInputProvider::stop()
{
    if (m_input) {
        m_input->stop();
        m_input.reset();
    }
}
