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
};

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

private:
    CBatchProcess *m_owner;
    int m_total;
    bool m_transform;
    bool m_endedByItem = false;
};
