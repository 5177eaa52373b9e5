#pragma once

#include "Cache.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class ExifReader;
class QMovie;
class SvgRenderer;
class QThread;

// One picture of the preload cache: decoded on a pool thread by load(), read on the
// GUI thread once `ready` is set.
class ImageWrapper : public QObject, public Cache
{
    Q_OBJECT
public:
    enum Attribute { ValidMovie = 1, AnimatedSvg = 2 };

    ImageWrapper();
    ~ImageWrapper() override;

    void load(const QString &path);
    QImage currentImage() const;
    void nextFrame();
    void setPaused(bool paused);
    void togglePaused();
    void releaseAnimation();
    QString attributeText();

    QString filePath() const { return path; }
    QString formatName() const { return format; }
    int frames() const { return frameCount; }
    int iconIndex() const { return icoIndex; }
    int attributeBits() const { return attributes; }
    // The thread of the last load, for checks that loads stay off the GUI thread.
    QThread *loadThread() const { return lastLoadThread.load(std::memory_order_acquire); }
    // The cache names the file on the GUI thread before the load starts.
    void setRequestedPath(const QString &p) { requestedPath = p; }
    // Taken from the settings on the GUI thread before a load starts.
    void setAutoRotate(bool on) { autoRotate = on; }

signals:
    void animationUpdated();
    void frameUpdated();

public slots:
    void updateSvgImage();

private:
    QString fileLines(const QString &filePath) const;
    QString exifLines() const;

    QImage image;
    QString path;
    QString format;
    int frameCount = 0;
    int icoIndex = 0;
    QString attributeCache;
    int attributes = 0;
    QMovie *movie = nullptr;
    std::unique_ptr<SvgRenderer> svgRenderer;
    std::unique_ptr<ExifReader> exif;
    QString requestedPath;
    bool autoRotate = true;
    std::atomic<QThread *> lastLoadThread{nullptr};
};
