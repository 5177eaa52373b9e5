/*
 * Records from the system's default input device with QAudioInput, which pushes its data into the
 * caller's sink. Each start builds a new QAudioInput, and stop or the destructor destroys it.
 */
#include "QtAudioInputProvider.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QDebug>

std::unique_ptr<AudioInputProvider> AudioInputProvider::createDefault()
{
    return std::make_unique<QtAudioInputProvider>();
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

bool QtAudioInputProvider::start(QIODevice *sink, const QAudioFormat &format)
{
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultInputDevice();
    if (device.isNull())
        return false;
    QAudioFormat used = format;
    if (!device.isFormatSupported(used)) {
        qWarning() << "Default format not supported - trying to use nearest";
        used = device.nearestFormat(used);
    }
    // Reached only once a device is found, so a start without one leaves a running capture alone.
    stop();
    m_input = std::make_unique<QAudioInput>(device, used);
    m_input->start(sink);
    // Starting into a sink returns nothing, so success is read from the error state.
    return m_input->error() == QAudio::NoError;
}

void QtAudioInputProvider::stop()
{
    if (m_input) {
        m_input->stop();
        m_input.reset();
    }
}
