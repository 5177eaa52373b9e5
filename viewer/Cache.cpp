/*
 * Keeps picture wrappers in a list ordered by use and recycles old ones once the limit is reached.
 * getWrapper() puts the requested picture at the front, preRead() puts the expected one right
 * behind it, and both pass a picture not yet in the list to start(), which queues its load. A
 * wrapper may be recycled or deleted only when its ready flag is set, because a pool thread may
 * still be working on it.
 */
#include "Cache.h"

#include "Config.h"
#include "ImageWrapper.h"
#include "Runnable.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <QThreadPool>

QList<ImageWrapper *> Cache::cacheList;
int Cache::cacheNumber = 0;
int Cache::taskCount = 0;

namespace {
quint32 seconds(const QDateTime &time)
{
    // File systems without a birth time give an invalid time: it counts as 0.
    return time.isValid() ? quint32(time.toSecsSinceEpoch()) : 0u;
}
} // namespace

quint32 Cache::cacheKey(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return 0;
    const quint64 size = quint64(info.size());
    // Folds the high bits into 32, so that large sizes still differ: 4294967296 bytes has low bits
    // of 0 but gives 2.
    const quint32 sizeHash = quint32((size >> 31) ^ size);
    // The times and the size take part so that a file changed on disk gets a new key and is loaded
    // again. The sum wraps at 32 bits.
    return seconds(info.birthTime()) + seconds(info.lastModified()) + sizeHash + quint32(qHash(path, 0));
}

int Cache::limit() { return cacheNumber + 1 + (Config::instance()->preReading ? 1 : 0); }

void Cache::waitReady(ImageWrapper *wrapper)
{
    // Blocks the calling thread in steps of 200 microseconds. The acquire pairs with a release
    // store such as the one in start(), which makes the loaded data visible here.
    while (!wrapper->ready.load(std::memory_order_acquire))
        QThread::usleep(200);
}

ImageWrapper *Cache::takeWrapper(quint32 key)
{
    for (int i = 0; i < cacheList.size(); ++i) {
        if (cacheList.at(i)->key == key)
            return cacheList.takeAt(i);
    }
    return nullptr;
}

ImageWrapper *Cache::newWrapper()
{
    const int max = limit();
    if (cacheList.size() < max)
        return new ImageWrapper;
    // Takes the last permitted place: with cacheNumber 2 and pre-reading on, the limit is 4 and
    // index 3 is recycled.
    ImageWrapper *wrapper = cacheList.at(max - 1);
    waitReady(wrapper);
    cacheList.removeAt(max - 1);
    wrapper->ready.store(false, std::memory_order_relaxed);
    wrapper->key = 0;
    return wrapper;
}

void Cache::start(ImageWrapper *wrapper, const QString &path)
{
    wrapper->setRequestedPath(path);
    wrapper->setAutoRotate(Config::instance()->autoRotate);
    // Key 0 means there is no file to load. Without the flag set here, waitReady() would never
    // return for this wrapper.
    if (wrapper->key == 0) {
        wrapper->ready.store(true, std::memory_order_release);
        return;
    }
    ++taskCount;
    QThreadPool::globalInstance()->start(new Runnable(wrapper, path), 0);
}

ImageWrapper *Cache::getWrapper(const QString &path)
{
    const quint32 key = path.isEmpty() ? 0 : cacheKey(path);
    if (ImageWrapper *found = takeWrapper(key)) {
        cacheList.prepend(found);
        return found;
    }
    ImageWrapper *wrapper = newWrapper();
    wrapper->key = key;
    cacheList.prepend(wrapper);
    start(wrapper, path);
    return wrapper;
}

void Cache::preRead(const QString &path)
{
    if (!Config::instance()->preReading)
        return;
    const quint32 key = cacheKey(path);
    auto place = [](ImageWrapper *w) {
        // Index 1 leaves the current picture at the front.
        if (cacheList.isEmpty())
            cacheList.append(w);
        else
            cacheList.insert(1, w);
    };
    if (ImageWrapper *found = takeWrapper(key)) {
        place(found);
        return;
    }
    ImageWrapper *wrapper = newWrapper();
    wrapper->key = key;
    place(wrapper);
    start(wrapper, path);
}

void Cache::trimCache()
{
    const int max = limit();
    while (cacheList.size() > max) {
        ImageWrapper *wrapper = cacheList.last();
        waitReady(wrapper);
        cacheList.removeLast();
        delete wrapper;
    }
}

void Cache::setCacheNumber(int n)
{
    if (n < 0 || n == cacheNumber)
        return;
    cacheNumber = n;
    trimCache();
}

// The argument is not needed because limit() reads the mode from Config, which must already hold
// the new value.
void Cache::setPreReading(bool) { trimCache(); }

void Cache::clear()
{
    while (!cacheList.isEmpty()) {
        ImageWrapper *wrapper = cacheList.takeLast();
        waitReady(wrapper);
        delete wrapper;
    }
}
