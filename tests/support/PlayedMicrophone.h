#pragma once

#include "AudioInputProvider.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>

// A microphone for tests, present or not: a started capture plays its chunks into the sink,
// all at once, or one every intervalMs so that a person can hold the speech button meanwhile.
class PlayedMicrophone : public AudioInputProvider
{
public:
    explicit PlayedMicrophone(bool present, const QList<QByteArray> &chunks = {}, int intervalMs = 0)
        : m_present(present)
        , m_chunks(chunks)
    {
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { playNext(); });
    }

    // A PCM file cut into chunks of chunkBytes (the last one may be shorter).
    static QList<QByteArray> chunksOf(const QString &pcmPath, int chunkBytes)
    {
        QList<QByteArray> chunks;
        QFile file(pcmPath);
        if (chunkBytes <= 0 || !file.open(QIODevice::ReadOnly))
            return chunks;
        while (!file.atEnd())
            chunks.append(file.read(chunkBytes));
        return chunks;
    }

    bool hasInputDevice() const override { return m_present; }
    bool start(QIODevice *sink, const AudioFormat &) override
    {
        m_sink = sink;
        m_next = 0;
        ++starts;
        if (m_timer.interval() > 0) {
            m_timer.start();
        } else {
            while (m_sink && m_next < m_chunks.size())
                playNext();
        }
        return true;
    }
    void stop() override
    {
        m_timer.stop();
        if (m_sink)
            ++stops;
        m_sink = nullptr;
    }
    bool capturing() const { return m_sink != nullptr; }
    int played() const { return m_next; }

    int starts = 0;
    int stops = 0;

private:
    void playNext()
    {
        if (!m_sink || m_next >= m_chunks.size()) {
            m_timer.stop();
            return;
        }
        m_sink->write(m_chunks.at(m_next++));
    }

    bool m_present;
    QList<QByteArray> m_chunks;
    QPointer<QIODevice> m_sink;
    QTimer m_timer;
    int m_next = 0;
};
