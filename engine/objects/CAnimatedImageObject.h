#pragma once

#include "CImageObject.h"

#include <QByteArray>

// An image object that plays the frames of a GIF or WEBP file. It keeps the file's bytes
// (saved with the object) and shows one frame at a time.
class CAnimatedImageObject : public CImageObject
{
    Q_OBJECT

public:
    // The engine's private creation id of this kind.
    static constexpr int kCreateType = 30001;

    explicit CAnimatedImageObject(IVdPage *page);

    bool loadFromFile(const QString &path) override;
    bool loadAnimation(const QByteArray &bytes);
    int frameCount() const { return m_frameCount; }
    int currentFrame() const { return m_frame; }
    // Shows frame `index` (wrapping); false without frames.
    bool showFrame(int index);
    // Delay of a frame in milliseconds.
    int frameDelay(int index) const;

    bool save(QDataStream &stream) override;
    bool load(QDataStream &stream) override;
    bool saveJson(QJsonObject &json) override;
    bool loadJson(QJsonObject &json) override;

private:
    QByteArray m_bytes;
    QList<int> m_delays;
    int m_frameCount = 0;
    int m_frame = 0;
};
