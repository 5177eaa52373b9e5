/*
 * Runs picture jobs in parallel on a private pool while the calling thread walks them in list
 * order, publishes progress, puts each finished output in place and reports it. Each job moves the
 * share in its own BatchItemProgress and the calling thread polls it, so the owner's progress
 * method is called from that one thread. One stop flag is shared by the jobs of a run, and the
 * ways out on a stop wait for the pool before returning.
 */
#include "BatchImageRun.h"

#include "BatchText.h"
#include "CBatchProcess.h"
#include "WriteFailure.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <memory>
#include <vector>

namespace {
constexpr int kPollMs = 10;
}

bool batchImageProgressCallback(void *user, int percent)
{
    auto *item = static_cast<BatchItemProgress *>(user);
    if (!item)
        return false;
    const bool goOn = !(item->stop && item->stop->load());
    if (percent == item->lastPercent)
        return goOn;
    item->lastPercent = percent;
    const float f = percent * 0.01f;
    float p = f;
    switch (item->stage.load()) {
    case 0:
        // Without transform the stages take 0.1, 0.6 and 0.3 of the item, so stage 1 at 50 percent
        // gives 0.1 + 0.6 * 0.5 = 0.4. With transform stages 0 and 2 share it as 0.35 and 0.65,
        // and stage 1 alone spans the whole item.
        p = item->transform ? 0.35f * f : 0.1f * f;
        break;
    case 1:
        p = item->transform ? f : 0.1f + 0.6f * f;
        break;
    case 2:
        p = item->transform ? 0.35f + 0.65f * f : 0.7f + 0.3f * f;
        break;
    default:
        break;
    }
    // Never backwards, and never the whole item before it is reported in order.
    float old = item->share.load();
    const float next = qBound(0.f, p, 0.999f);
    // A failed exchange reloads old, so the loop ends once the stored share is already at least
    // next.
    while (next > old && !item->share.compare_exchange_weak(old, next)) {
    }
    return goOn;
}

QString batchWriteFailure(const QString &path)
{
    switch (WriteFailure::lastFor(path)) {
    case WriteFailure::DiskFull:
        return batchText("IDS_DISK_FULL", "The disk is full: make room on it or save somewhere else.");
    case WriteFailure::FolderRefused:
        return (QFileInfo::exists(QFileInfo(path).absolutePath())
                    ? batchText("IDS_FOLDER_NOT_WRITABLE", "This folder cannot be written to:")
                    : batchText("IDS_FOLDER_MISSING", "This folder does not exist:"))
            + QLatin1Char(' ') + QFileInfo(path).absolutePath();
    default:
        return batchText("IDS_FILE_OPERATE_ERROR", "Please check the file and its folder, then try again.");
    }
}

QString batchFailureMessage(const QString &failedText, const QString &source, const BatchItemResult &result)
{
    return result.reason.isEmpty() ? failedText + source : failedText + source + QLatin1Char('\n') + result.reason;
}

BatchImageRun::BatchImageRun(CBatchProcess *owner, int total, bool transform)
    : m_owner(owner), m_total(total), m_transform(transform)
{
}

bool BatchImageRun::run(const QVector<Item> &items, const Report &report)
{
    std::atomic<bool> stop{false};
    const int n = items.size();
    std::vector<std::unique_ptr<BatchItemProgress>> states(static_cast<size_t>(n));
    QThreadPool pool;
    pool.setMaxThreadCount(QThread::idealThreadCount());
    QVector<QFuture<BatchItemResult>> futures(n);
    for (int k = 0; k < n; ++k) {
        if (!items[k].job)
            continue;
        states[size_t(k)] = std::make_unique<BatchItemProgress>();
        BatchItemProgress *state = states[size_t(k)].get();
        state->transform = m_transform;
        state->stop = &stop;
        state->reporter = QThread::currentThread();
        const Job job = items[k].job;
        // The job is copied, but state is a raw pointer. It stays valid because stop and states
        // are declared before pool, whose destructor waits for its threads before they are
        // destroyed.
        futures[k] = QtConcurrent::run(&pool, [job, state] {
            // Items still queued when a stop comes are not started.
            if (state->stop->load()) {
                BatchItemResult skipped;
                skipped.kind = BatchItemResult::Failed;
                return skipped;
            }
            return job(*state);
        });
    }

    auto abort = [&] {
        stop = true;
        pool.waitForDone();
        m_owner->showAbortMessage();
        m_owner->progress(m_total, m_total);
        return false;
    };

    float reported = 0.f;
    for (int k = 0; k < n; ++k) {
        if (!items[k].job)
            continue;
        const int index = items[k].index;
        while (!futures[k].isFinished()) {
            if (m_owner->stopRequested())
                stop = true;
            // Item 3 at share 0.4 shows as 3.4; the cap of 0.999 keeps it below 4 until it is
            // reported.
            const float value = index + states[size_t(k)]->share.load();
            if (value > reported) {
                reported = value;
                m_owner->progress(value, m_total);
            }
            QThread::msleep(kPollMs);
        }
        BatchItemResult result = futures[k].result();
        // Tested before the commit, so after a stop the finished output is dropped instead of
        // replacing its target.
        if (m_owner->stopRequested())
            return abort();
        if (result.pending) {
            // Committed on this thread, where batchWriteFailure then looks up the cause.
            if (!WriteFailure::commit(*result.pending)) {
                result.kind = BatchItemResult::Failed;
                result.reason = batchWriteFailure(result.pending->fileName());
            }
            result.pending.reset();
        }
        reported = float(index + 1);
        m_owner->progress(reported, m_total);
        if (result.kind != BatchItemResult::Done)
            ++m_failures;
        report(index, result);
        // The later items' outputs are never committed, and no abort message is sent;
        // endedByItem() tells this false from a stop.
        if (result.kind == BatchItemResult::EndRun) {
            m_endedByItem = true;
            stop = true;
            pool.waitForDone();
            return false;
        }
    }
    return true;
}
