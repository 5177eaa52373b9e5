#pragma once

#include "CImageObject.h"

#include <QByteArray>
#include <memory>

class QBuffer;
class QImageReader;

// An image object that plays the frames of a GIF or WEBP file. It keeps the file's bytes
// (saved with the object) and shows one frame at a time.
class CAnimatedImageObject : public CImageObject
{
    Q_OBJECT

public:
    // The engine's private creation id of this kind.
    static constexpr int kCreateType = 30001;

    explicit CAnimatedImageObject(IVdPage *page);
    ~CAnimatedImageObject() override;

    bool loadFromFile(const QString &path) override;
    bool loadAnimation(const QByteArray &bytes);
    int frameCount() const { return m_frameCount; }
    int currentFrame() const { return m_frame; }
    // Shows frame `index` (wrapping); false without frames.
    bool showFrame(int index);
    // Delay of a frame in milliseconds.
    int frameDelay(int index) const;

    // The frame a running show displays (-1 outside shows).
    int shownFrame() const { return m_showing ? m_shownFrame : -1; }
    void showStart() override;
    void showStep(int milliseconds) override;
    void showStop() override;
    void drawContent(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void drawOverPicture(QPainter *painter, QWidget *widget) override;

    bool save(QDataStream &stream) override;
    bool load(QDataStream &stream) override;
    bool saveJson(QJsonObject &json) override;
    bool loadJson(QJsonObject &json) override;

private:
    // Frame index of the file, decoded in order from where the last one stopped.
    QImage decodeFrame(int index);

    QByteArray m_bytes;
    std::unique_ptr<QBuffer> m_readerBuffer;
    std::unique_ptr<QImageReader> m_reader;
    int m_readerNext = 0;
    bool m_showing = false;
    int m_shownFrame = 0;
    int m_showElapsed = 0;
    QImage m_showImage;
    QList<int> m_delays;
    int m_frameCount = 0;
    int m_frame = 0;
};
