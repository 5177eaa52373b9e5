#pragma once

#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class CVDMainWindow;

// One picture job on its own thread: a picture larger than the limit is decoded straight
// to the reduced size and written to the temporary folder. The result reaches the window's
// simpleImageProcessEnd on the GUI thread, once: either the job's report or a cancel's.
class CSimpleImageProcessThread : public QThread
{
public:
    static constexpr int MaxSide = 4000;

    explicit CSimpleImageProcessThread(CVDMainWindow *window);
    ~CSimpleImageProcessThread() override;

    bool startProcess(const QString &sourceId, const QString &filePath);
    void cancelProcess();

    QString sourceId() const { return m_sourceId; }

    // The reduced copy of filePath under tmpFolder, or "" when the picture fits the limit
    // (or its reduced read failed, which leaves the picture to show unscaled).
    static QString scaleForPuzzle(const QString &filePath, const QString &tmpFolder, const QString &sourceId);

protected:
    void run() override;

private:
    // Shared with the queued report, which may run after the job has finished.
    struct State
    {
        std::atomic<bool> cancelled{false};
        // The one report (result or cancel) has gone out.
        std::atomic<bool> reported{false};
    };

    CVDMainWindow *m_window = nullptr;
    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::atomic<bool> m_busy{false};
    QString m_sourceId;
    QString m_filePath;
    QString m_processType;
    QString m_tmpFolder;
};
