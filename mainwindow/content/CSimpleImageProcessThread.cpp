/*
 * Scales one oversized picture down to a temporary PNG on a worker thread and hands the window the
 * path to show. startProcess stores the job's inputs before starting the thread, run does the
 * decoding and writing, and a queued call carries the result to the GUI thread. That call and
 * cancelProcess share one State object, where whichever sets the reported flag first sends the
 * job's single end signal.
 */
#include "CSimpleImageProcessThread.h"

#include "CVDAppSetting.h"
#include "CVDMainWindow.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QMetaObject>

namespace {
const QString ScaleForPuzzle = QStringLiteral("scaleImageForPuzzle");
constexpr int BusyPollMs = 10;
constexpr qint64 BusyGiveUpSeconds = 10;
} // namespace

CSimpleImageProcessThread::CSimpleImageProcessThread(CVDMainWindow *window)
    : QThread(window)
    , m_window(window)
{
}

CSimpleImageProcessThread::~CSimpleImageProcessThread()
{
    // A QThread must not be destroyed while it runs, so wait() holds the destructor until run()
    // has returned.
    if (isRunning()) {
        requestInterruption();
        quit();
        wait();
    }
}

bool CSimpleImageProcessThread::startProcess(const QString &sourceId, const QString &filePath)
{
    // Both times are cut to whole seconds, so the wait can end early: begun at 5.9 s it gives up
    // at 15.0 s, after 9.1 s. The calling thread sleeps meanwhile.
    const qint64 startSeconds = QDateTime::currentMSecsSinceEpoch() / 1000;
    while (m_busy) {
        QThread::msleep(BusyPollMs);
        if (QDateTime::currentMSecsSinceEpoch() / 1000 - startSeconds >= BusyGiveUpSeconds)
            return false;
    }
    // run() reads these fields without a lock, so they are filled before start().
    m_sourceId = sourceId;
    m_filePath = filePath;
    m_processType = ScaleForPuzzle;
    m_state->cancelled = false;
    // Read here: the settings belong to the GUI thread.
    m_tmpFolder = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp");
    start(QThread::InheritPriority);
    return true;
}

void CSimpleImageProcessThread::cancelProcess()
{
    // exchange returns the old value: true means that a report has already gone out and there is
    // nothing left to cancel.
    if (m_state->reported.exchange(true))
        return;
    m_state->cancelled = true;
    emit m_window->simpleImageProcessEnd(QString(), m_processType, m_sourceId);
    m_busy = false;
}

QString CSimpleImageProcessThread::scaleForPuzzle(const QString &filePath, const QString &tmpFolder,
                                                  const QString &sourceId)
{
    QImageReader reader(filePath);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    QImage whole;
    // Some formats give no size without decoding; the picture is then read in full and kept, so
    // that it is not decoded twice.
    if (size.width() < 1 || size.height() < 1) {
        whole = reader.read();
        size = whole.size();
    }
    if (size.width() <= MaxSide && size.height() <= MaxSide)
        return QString();
    // The longer side becomes 4000 and the other follows: 8000 x 6000 gives 4000 x 3000, and 4000
    // x 5000 gives 3200 x 4000.
    const QSize reduced = size.scaled(MaxSide, MaxSide, Qt::KeepAspectRatio);
    QImage picture;
    if (whole.isNull()) {
        reader.setScaledSize(reduced);
        picture = reader.read();
    } else {
        picture = whole.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (picture.isNull() || !QDir().mkpath(tmpFolder))
        return QString();
    const QString output = tmpFolder + QLatin1Char('/') + sourceId + QStringLiteral(".png");
    if (!picture.save(output, "PNG"))
        return QString();
    return output;
}

void CSimpleImageProcessThread::run()
{
    m_busy = true;
    QString written;
    if (m_processType == ScaleForPuzzle)
        written = scaleForPuzzle(m_filePath, m_tmpFolder, m_sourceId);
    // A failed reduced read reports the original: the cell then shows it unscaled.
    if (!written.isEmpty())
        m_filePath = written;
    m_busy = false;
    // The report goes through the GUI thread, where a cancel is decided too.
    CVDMainWindow *window = m_window;
    // The queued call captures copies and the shared state, not this, because the thread object
    // may be gone when it runs.
    const std::shared_ptr<State> state = m_state;
    const QString path = m_filePath;
    const QString type = m_processType;
    const QString id = m_sourceId;
    QMetaObject::invokeMethod(
        window,
        [window, state, written, path, type, id] {
            // The file is registered before the cancel check, so a cancelled job's output is
            // recorded as temporary too.
            if (!written.isEmpty())
                window->insertNewTmpFile(written);
            if (state->cancelled || state->reported.exchange(true))
                return;
            emit window->simpleImageProcessEnd(path, type, id);
        },
        Qt::QueuedConnection);
}
