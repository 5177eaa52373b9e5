#pragma once

#include "CBaseObject.h"
#include "EngineCodes.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <memory>

class MediaPlayer;

// A sound kept in the document (type 11400). The file's bytes are saved with the
// object; it plays from its file, or from a working copy once the file is gone. Its
// settings are id/value pairs that the sound panel edits as JSON text.
class CSoundObject : public CBaseObject
{
    Q_OBJECT

public:
    static constexpr int kType = ObjectType::Sound;
    static constexpr qint64 kMaxSoundBytes = qint64(64) << 20;
    // Attribute that starts (true) or stops (false) the sound.
    static constexpr int kPlayAttribute = 101;
    // "idStartCondition": the sound starts when its page is entered in a show.
    static constexpr int kStartWithPage = 1;

    explicit CSoundObject(IVdPage *page);
    ~CSoundObject() override;

    bool loadFromFile(const QString &path) override;
    bool loadSound(const QByteArray &bytes, const QString &path);
    QByteArray soundBytes() const { return m_bytes; }
    QVariant setting(const QString &id) const;
    // Length in milliseconds of a RIFF/WAVE sound from its header; -1 when it is not one.
    static qint64 wavDurationMs(const QByteArray &bytes);
    // True when an audio output can be reached (checked without opening one).
    static bool audioOutputPresent();

    bool GetSettingJson(QString &json) override;
    bool SetSettingJson(const QString &json, bool b1, bool b2) override;
    bool SetAttribute(int code, QDataStream &stream, bool withUndo) override;

    void drawContent(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    QImageEx getImage() override;
    void showStart() override;
    void showStop() override;

    bool save(QDataStream &stream) override;
    bool load(QDataStream &stream) override;
    bool saveJson(QJsonObject &json) override;
    bool loadJson(QJsonObject &json) override;

private:
    void play();
    void stop();
    void setPlaying(bool playing);
    QString playablePath();
    void draw(QPainter *painter) const;

    QByteArray m_bytes;
    std::unique_ptr<QTemporaryDir> m_workFolder;
    MediaPlayer *m_player = nullptr;
};
