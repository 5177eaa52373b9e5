#pragma once

#include <QList>
#include <QString>

#include <atomic>

class ImageWrapper;

// The viewer's decoded pictures, most recently used first: the current picture,
// cacheNumber earlier ones and, with pre-reading on, the one expected next.
// All static operations belong to the GUI thread; `ready` is the only hand-over
// to the pool thread that loads a wrapper.
class Cache
{
public:
    static quint32 cacheKey(const QString &path);
    static ImageWrapper *getWrapper(const QString &path);
    static void preRead(const QString &path);
    static void setCacheNumber(int n);
    static void setPreReading(bool preReading);
    static void trimCache();

    static const QList<ImageWrapper *> &wrappers() { return cacheList; }
    static int cacheCount() { return cacheNumber; }
    // Load tasks handed to the thread pool so far.
    static int startedTasks() { return taskCount; }
    // Deletes every wrapper once its load has ended.
    static void clear();

    quint32 key = 0;
    std::atomic<bool> ready{false};

protected:
    Cache() = default;
    ~Cache() = default;

private:
    static int limit();
    static ImageWrapper *takeWrapper(quint32 key);
    static ImageWrapper *newWrapper();
    static void start(ImageWrapper *wrapper, const QString &path);
    static void waitReady(ImageWrapper *wrapper);

    static QList<ImageWrapper *> cacheList;
    static int cacheNumber;
    static int taskCount;
};
