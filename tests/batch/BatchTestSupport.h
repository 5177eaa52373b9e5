/*
 * Stands in for the window while batch tests run, and writes the picture files they work on.
 * Constructing a host attaches it to the single CBatchProcess instance; boxes, progress reports
 * and messages are then appended to one list of prefixed strings that tests compare afterwards.
 * Questions are answered from a list filled before the request. The free functions create still
 * pictures and animations, and end the program if a file cannot be written, so a test never
 * continues with a missing fixture.
 */
#pragma once

#include "CBatchProcess.h"
#include "IBatchHost.h"
#include "MessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>

#include <functional>

// A stand-in window: records boxes, progress and messages in one ordered log.
class RecordingHost : public IBatchHost
{
public:
    RecordingHost()
    {
        CBatchProcess *batch = CBatchProcess::GetInstance();
        batch->setHost(this);
        // A direct connection runs the lambda in the emitting thread at the moment of the signal,
        // so messages keep their true place among the other events and need no event loop.
        m_connection = QObject::connect(batch, &CBatchProcess::notifyShowMessage, batch,
                         [this](const QString &text) { record(QStringLiteral("message ") + text); },
                         Qt::DirectConnection);
    }
    ~RecordingHost() override
    {
        CBatchProcess *batch = CBatchProcess::GetInstance();
        // The thread must end while this host is still attached and its members still exist,
        // because a running batch calls back into them.
        batch->stopThread();
        QObject::disconnect(m_connection);
        batch->setHost(nullptr);
    }

    MessageBoxes::Answerer answerer{[this](const CVDMsgBoxQueue::Request &box) {
        record(QStringLiteral("box ") + box.text);
        // With no answers left the box gets 0, which the overwrite and clear questions take as
        // yes.
        return answers.isEmpty() ? 0 : answers.takeFirst();
    }};
    void batchProgress(float value, int total) override
    {
        // The event is logged before the hook runs, so it is already in the list while a hook
        // blocks.
        record(QStringLiteral("progress %1 %2").arg(double(value)).arg(total));
        if (onProgress)
            onProgress(value, total);
    }
    QStringList batchImageList() const override { return images; }
    int batchCurrentIndex() const override { return currentIndex; }
    bool isCropPreviewOpen() const override { return cropPreviewOpen; }
    bool isLargePreviewOpen() const override { return largePreviewOpen; }
    void setBatchPreviewImage(BatchPreviewTarget target, const QImage &image) override
    {
        previews[int(target)] = image;
    }
    void refreshBatchPreview() override { record(QStringLiteral("refresh")); }
    bool clearFocusPage() override
    {
        record(QStringLiteral("clear"));
        return true;
    }

    void record(const QString &event)
    {
        // Reports arrive on the batch thread while the test reads on its own, so both sides take
        // the lock.
        QMutexLocker lock(&m_mutex);
        m_events << event;
    }
    QStringList events() const
    {
        QMutexLocker lock(&m_mutex);
        return m_events;
    }
    QStringList messages() const { return events().filter(QRegularExpression(QStringLiteral("^message "))); }
    QStringList progressEvents() const { return events().filter(QRegularExpression(QStringLiteral("^progress "))); }

    // Starts a batch and waits for its end.
    bool run(const QVariantMap &parameters)
    {
        // False means nothing is running yet, either because the request was refused or because
        // its question is still open; only a started run is waited for.
        const bool started = CBatchProcess::GetInstance()->batchProcess(parameters);
        if (started)
            waitIdle();
        return started;
    }
    static void waitIdle()
    {
        // The macro keeps processing events while it polls. On timeout it returns from this
        // function only, so the caller carries on.
        QTRY_VERIFY_WITH_TIMEOUT(!CBatchProcess::GetInstance()->isRunning(), 15000);
    }

    QStringList images;
    QList<int> answers;
    int currentIndex = 0;
    bool cropPreviewOpen = false;
    bool largePreviewOpen = false;
    QMap<int, QImage> previews;
    std::function<void(float, int)> onProgress;

private:
    QMetaObject::Connection m_connection;
    mutable QMutex m_mutex;
    QStringList m_events;
};

inline QString writePicture(const QString &path, int width, int height, QColor colour = Qt::darkCyan,
                            QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(colour);
    QDir().mkpath(QFileInfo(path).path());
    if (!image.save(path))
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

inline QSize pictureSize(const QString &path)
{
    return QImage(path).size();
}

#include "GifAnimation.h"

// An animation of frames solid frames, each covering the whole screen.
inline QString writeAnimation(const QString &path, int width, int height, int frames = 2)
{
    GifAnimation animation;
    animation.width = width;
    animation.height = height;
    animation.colorResolution = 8;
    for (int i = 0; i < frames; ++i) {
        GifFrame frame;
        frame.width = width;
        frame.height = height;
        frame.delayMs = 100;
        frame.image = QImage(width, height, QImage::Format_ARGB32);
        // The hue moves 30 degrees a frame: frames 0, 1 and 2 get 0, 30 and 60, and frame 12 is
        // back at 0.
        frame.image.fill(QColor::fromHsv(i * 30 % 360, 200, 200));
        animation.frames.append(frame);
    }
    if (!writeGif(path, animation, 0, GifProgressCallback()))
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}
