#pragma once

#include "RawDecoder.h"

#include <QImage>
#include <QMutex>
#include <QThread>
#include <QVariantMap>

#include <memory>

// Develops one camera RAW file on its own thread with the settings the RAW dialog sends,
// keeping the last picture and its histogram for the dialog's preview. The decoder comes from
// its plug-in on first use; without it every file fails as an unreadable one does.
class CAdvanceRawReader : public QThread
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap cameraInfo READ cameraInfo)

public:
    explicit CAdvanceRawReader(QObject *parent = nullptr);
    ~CAdvanceRawReader() override;

    Q_INVOKABLE void readWithThread(const QString &filePath, const QVariantMap &rawSetting, bool bGetHistoGram = true);
    Q_INVOKABLE void initForNewRawFile();
    Q_INVOKABLE bool getCameraInfoForQml(const QString &rawFile);

    QVariantMap cameraInfo() const;
    // Copies taken under the reader's lock, for the image providers and the open road.
    void getImage(QImage &out) const;
    void waitForImage(QImage &out);
    void getHistogramImage(QImage &out, const QVariantMap &size) const;

    static RawSettings settingsFromMap(const QVariantMap &map);

signals:
    void readedPercent(int percent);
    void openRawFileFailed();
    void notifyFailedMessage(const QString &info);

protected:
    void run() override;

private:
    // Guards everything below that both threads touch.
    mutable QMutex m_mutex;
    RawSettings m_lastSettings;
    RawSettings m_pendingSettings;
    QString m_filePath;
    bool m_wantHistogram = true;
    QImage m_image;
    int m_histogram[4][256] = {};
    QVariantMap m_cameraInfo;
    bool m_newFileFlag = true;
    bool m_restartFlag = false;
    bool m_passesRunning = false;
    // Made on first use under the lock; null when the plug-in is missing.
    std::unique_ptr<RawDecoder> m_decoder;
    bool m_decoderTried = false;

    RawDecoder *decoder();
};
