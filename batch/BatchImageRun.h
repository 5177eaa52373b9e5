#pragma once

#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

class QSaveFile;
class QThread;

class CBatchProcess;

// Progress of one running item, the user pointer of the image progress hook.
struct BatchItemProgress
{
    bool transform = false;
    std::atomic<int> stage{0};
    // Share of the item done, 0 to 1.
    std::atomic<float> share{0.f};
    int lastPercent = -1;
    const std::atomic<bool> *stop = nullptr;
    // The thread that commits the item's output.
    QThread *reporter = nullptr;
};

// The image library's progress hook: moves the item's share, false once a stop is asked.
bool batchImageProgressCallback(void *user, int percent);

// How one picture of a batch ended.
struct BatchItemResult
{
    enum Kind { Done, Failed, SizeRefused, EndRun };
    Kind kind = Done;
    // Written but not yet in place: outputs appear in list order, and never after a stop.
    std::shared_ptr<QSaveFile> pending;
    // Why the output could not be written, in the person's words; empty for other failures.
    QString reason;
};

// The person's words for why writing path failed, once WriteFailure noted it on this thread.
QString batchWriteFailure(const QString &path);
// A failed item's message: the worker's failure text, the source, and why on a line of its own.
QString batchFailureMessage(const QString &failedText, const QString &source, const BatchItemResult &result);

// Runs the items of a picture batch on a pool of its own, several at once, and reports
// them in list order: progress, stop test and the caller's message per finished item.
class BatchImageRun
{
public:
    using Job = std::function<BatchItemResult(BatchItemProgress &)>;
    // A job for list index index; a null job is an item passed over.
    struct Item
    {
        int index = 0;
        Job job;
    };
    using Report = std::function<void(int index, const BatchItemResult &result)>;

    BatchImageRun(CBatchProcess *owner, int total, bool transform);
    // False when a stop ended the run (the abort message is sent) or an item ended it.
    bool run(const QVector<Item> &items, const Report &report);
    bool endedByItem() const { return m_endedByItem; }
    // Items reported as anything but done: the run's success is not announced over them.
    int failures() const { return m_failures; }

private:
    CBatchProcess *m_owner;
    int m_total;
    bool m_transform;
    bool m_endedByItem = false;
    int m_failures = 0;
};
