// The master volume through ALSA's simple mixer.
#include "PlatformAudioVolume.h"

#include <QtGlobal>

#include <alsa/asoundlib.h>

namespace {

// The "Master" element of the default card, closed when it goes out of scope.
class MasterMixer
{
public:
    // Any failed step leaves m_element null, so range() is the one test callers need. The handle
    // stays set after a later failure, for the destructor to close.
    MasterMixer()
    {
        if (snd_mixer_open(&m_handle, 0) < 0) {
            m_handle = nullptr;
            return;
        }
        if (snd_mixer_attach(m_handle, "default") < 0 || snd_mixer_selem_register(m_handle, nullptr, nullptr) < 0
            || snd_mixer_load(m_handle) < 0)
            return;
        snd_mixer_selem_id_t *id = nullptr;
        // Allocated on the stack of this constructor, so it needs no free and must not be kept.
        snd_mixer_selem_id_alloca(&id);
        snd_mixer_selem_id_set_index(id, 0);
        snd_mixer_selem_id_set_name(id, "Master");
        snd_mixer_elem_t *element = snd_mixer_find_selem(m_handle, id);
        if (element && snd_mixer_selem_has_playback_volume(element))
            m_element = element;
    }
    ~MasterMixer()
    {
        if (m_handle)
            snd_mixer_close(m_handle);
    }
    // A copy would close the same handle a second time.
    MasterMixer(const MasterMixer &) = delete;
    MasterMixer &operator=(const MasterMixer &) = delete;

    snd_mixer_elem_t *element() const { return m_element; }

    bool range(long *minimum, long *maximum) const
    {
        return m_element && snd_mixer_selem_get_playback_volume_range(m_element, minimum, maximum) == 0;
    }

private:
    snd_mixer_t *m_handle = nullptr;
    snd_mixer_elem_t *m_element = nullptr;
};

} // namespace

using namespace PlatformAudioVolume;

extern "C" Q_DECL_EXPORT int inkvaneMasterVolume()
{
    MasterMixer mixer;
    long minimum = 0;
    long maximum = 0;
    long value = 0;
    // range() comes first because it is false without an element, which keeps a null element out
    // of the second call. The front left channel stands for the whole volume.
    if (!mixer.range(&minimum, &maximum)
        || snd_mixer_selem_get_playback_volume(mixer.element(), SND_MIXER_SCHN_FRONT_LEFT, &value) < 0)
        return -1;
    int percent = -1;
    return percentFromRaw(value, minimum, maximum, &percent) ? percent : -1;
}

extern "C" Q_DECL_EXPORT bool inkvaneSetMasterVolume(int percent)
{
    MasterMixer mixer;
    long minimum = 0;
    long maximum = 0;
    // With equal limits there is no span to scale the percentage over.
    if (!mixer.range(&minimum, &maximum) || maximum == minimum)
        return false;
    // All channels get the same value, so a difference between left and right is not kept.
    return snd_mixer_selem_set_playback_volume_all(mixer.element(), rawFromPercent(percent, minimum, maximum)) == 0;
}
