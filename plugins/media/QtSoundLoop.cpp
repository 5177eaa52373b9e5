// Looped sounds and the camera list over Qt Multimedia.
#include "SoundLoop.h"

#include <QCameraInfo>
#include <QSound>
#include <QtGlobal>

namespace {

// Repeats a sound file until it is stopped, through a QSound held by value, and counts the
// cameras; a loop handed out by the exported function belongs to the caller.
class QtSoundLoop : public SoundLoop
{
public:
    explicit QtSoundLoop(const QString &file) : m_sound(file) { m_sound.setLoops(QSound::Infinite); }

    void play() override { m_sound.play(); }
    void stop() override { m_sound.stop(); }

private:
    QSound m_sound;
};

} // namespace

extern "C" Q_DECL_EXPORT SoundLoop *inkvaneCreateSoundLoop(const QString &file)
{
    return new QtSoundLoop(file);
}

extern "C" Q_DECL_EXPORT int inkvaneCameraCount()
{
    return QCameraInfo::availableCameras().size();
}
