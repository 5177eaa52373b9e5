/*
 * Supplies the default microphone as a proxy for a provider made by the media plug-in. Asking for
 * a device or starting a capture triggers the lookup.
 */
#include "AudioInputProvider.h"

#include "MediaPlugin.h"

namespace {

// Asks the plug-in for the microphone when it is first needed, not when dictation is set up.
class DeferredAudioInput : public AudioInputProvider
{
public:
    bool hasInputDevice() const override { return input() && input()->hasInputDevice(); }
    bool start(QIODevice *sink, const AudioFormat &format) override { return input() && input()->start(sink, format); }
    void stop() override
    {
        // Goes past input(), so stopping a capture that never began does not load the plug-in.
        if (m_input)
            m_input->stop();
    }

private:
    AudioInputProvider *input() const
    {
        // Marked before the lookup, so a missing plug-in is asked for once and later calls get
        // null.
        if (!m_looked) {
            m_looked = true;
            if (const auto make = MediaPlugin::entry<Entry>(MediaPlugin::AudioInputEntry))
                m_input.reset(make());
        }
        return m_input.get();
    }

    mutable bool m_looked = false;
    mutable std::unique_ptr<AudioInputProvider> m_input;
};

} // namespace

std::unique_ptr<AudioInputProvider> AudioInputProvider::createDefault()
{
    return std::make_unique<DeferredAudioInput>();
}
