// The G'MIC interpreter behind the engine's whitelist, loaded at run time from the
// application's plug-in folder: libgmic pulls in some two hundred libraries that start-up
// would otherwise load and link.
#include "GmicPlugin.h"

#include <gmic.h>

#include <QtConcurrent>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <new>
#include <thread>

namespace {

using Progress = std::function<void(int percent)>;

// A null flag means that the run cannot be cancelled. Relaxed order is enough because no other
// data is handed over through the flag.
bool stopped(const std::atomic<bool> *stop) { return stop && stop->load(std::memory_order_relaxed); }

// G'MIC reads its abort flag as a plain bool; a helper thread copies the stop flag into
// it and reports the progress while the line runs.
class RunWatch
{
public:
    // The thread starts in the body, once the members that watch() reads are initialised. The sink
    // is called on that helper thread, not on the caller's.
    RunWatch(const std::atomic<bool> *stop, Progress sink) : m_stop(stop), m_sink(std::move(sink))
    {
        m_thread = std::thread([this] { watch(); });
    }
    // Also runs when the interpreter throws. After the join neither the flags nor the sink are
    // touched again; the wait is about one poll, plus any sink call in progress.
    ~RunWatch()
    {
        m_done.store(true);
        m_thread.join();
    }
    bool *abortFlag() { return &m_abort; }
    float *progress() { return &m_progress; }
    bool aborted() const { return m_abort; }

private:
    void watch()
    {
        constexpr auto kPoll = std::chrono::milliseconds(5);
        int reported = -1;
        while (!m_done.load()) {
            if (stopped(m_stop))
                m_abort = true;
            const int percent = int(m_progress);
            // Progress starts at -1, so nothing is reported until the interpreter sets it. A whole
            // percent is not repeated: 37.2 followed by 37.9 gives one call with 37.
            if (m_sink && percent >= 0 && percent != reported) {
                reported = percent;
                m_sink(std::min(percent, 100));
            }
            std::this_thread::sleep_for(kPoll);
        }
    }

    const std::atomic<bool> *m_stop;
    Progress m_sink;
    std::atomic<bool> m_done{false};
    bool m_abort = false;
    float m_progress = -1;
    std::thread m_thread;

};

// Rows in bands over the pool's threads: the copies in and out are a fair share of a run.
void forRows(int height, const std::function<void(int from, int to)> &work)
{
    // A height of 150 gives the starts 0, 64 and 128, and the last band ends at 150 rather than
    // 192. Bands run at the same time, so work may write only to its own rows. The call returns
    // after the last band, which keeps the callers' captured references valid.
    constexpr int kBand = 64;
    QVector<int> starts;
    for (int y = 0; y < height; y += kBand)
        starts.append(y);
    QtConcurrent::blockingMap(starts, [&](int from) { work(from, std::min(height, from + kBand)); });
}

// G'MIC keeps each channel as a whole plane, one after the other. In a picture 10 wide and 5 high
// a plane is 50 values, so the pixel at x 3, y 2 has red at 23, green at 73 and blue at 123. The
// picture must hold 32-bit QRgb pixels, and channels must be at least 3, since three planes are
// written regardless.
void toPlanes(const QImage &argb, gmic_image<float> &out, int channels)
{
    const int w = argb.width(), h = argb.height();
    out.assign(unsigned(w), unsigned(h), 1, unsigned(channels));
    const qint64 plane = qint64(w) * h;
    float *data = out._data;
    forRows(h, [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const qint64 at = qint64(y) * w + x;
                data[at] = float(qRed(row[x]));
                data[at + plane] = float(qGreen(row[x]));
                data[at + 2 * plane] = float(qBlue(row[x]));
                if (channels > 3)
                    data[at + 3 * plane] = float(qAlpha(row[x]));
            }
        }
    });
}

// Rounds to the nearest level: 127.6 gives 128 and 300 gives 255. NaN and infinities become 0, as
// converting them to int is undefined.
int clamped(float v) { return std::isfinite(v) ? int(std::clamp(v, 0.0f, 255.0f) + 0.5f) : 0; }

// One interpreter per thread: reading the standard library costs more than most filters on
// a preview. Dropped after a failure, so no half-run state is kept.
std::unique_ptr<gmic> &threadInterpreter()
{
    thread_local std::unique_ptr<gmic> interpreter;
    return interpreter;
}

// The result back into a picture of the source's size.
QImage fromPlanes(const gmic_image<float> &img, const QImage &source)
{
    const int w = int(img._width), h = int(img._height), s = int(img._spectrum);
    // Only a flat picture can be turned back; an empty result or a volume with several slices
    // gives a null image, which the caller reports as a failure.
    if (w <= 0 || h <= 0 || s <= 0 || img._depth != 1)
        return QImage();
    // Supplies the alpha when the result has none. It is scaled to the result's size so that both
    // can be read at the same x and y.
    QImage alphaSource = source;
    if (QSize(w, h) != source.size())
        alphaSource = source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage out(w, h, QImage::Format_ARGB32);
    if (out.isNull())
        return QImage();
    const qint64 plane = qint64(w) * h;
    const float *data = img._data;
    forRows(h, [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            // The pixels of out have no second owner, so scanLine() does not detach while several
            // threads call it.
            QRgb *row = reinterpret_cast<QRgb *>(out.scanLine(y));
            const QRgb *src = reinterpret_cast<const QRgb *>(alphaSource.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const qint64 at = qint64(y) * w + x;
                const int r = clamped(data[at]);
                // One channel is grey, two are grey and alpha, three are RGB, and from four on the
                // fourth is alpha and the rest are ignored. With two channels the second plane is
                // therefore alpha, not green.
                const int g = s >= 3 ? clamped(data[at + plane]) : r;
                const int b = s >= 3 ? clamped(data[at + 2 * plane]) : r;
                const int a = s == 2 ? clamped(data[at + plane]) : s >= 4 ? clamped(data[at + 3 * plane]) : qAlpha(src[x]);
                row[x] = qRgba(r, g, b, a);
            }
        }
    });
    // A filter may change the size, but the caller gets the source's size back. Smooth scaling can
    // return another pixel format, hence the conversion.
    if (out.size() != source.size())
        out = out.scaled(source.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_ARGB32);
    return out;
}

} // namespace

// The picture becomes image 0 of the list and the inputs follow from 1. argb is replaced only when
// Done is returned; error is filled only for a G'MIC exception.
extern "C" Q_DECL_EXPORT int inkvaneGmicExecute(QImage &argb, const QList<QImage> &inputs, const QByteArray &line,
                                                const std::atomic<bool> *stop, int channels, const Progress &progress,
                                                QByteArray *error)
{
    gmic_list<float> images;
    gmic_list<char> names;
    bool aborted = false;
    try {
        images.assign(unsigned(1 + inputs.size()));
        toPlanes(argb, images[0], channels);
        // Inputs go in as RGB without their alpha; channels applies to the main picture alone.
        for (int i = 0; i < inputs.size(); ++i)
            toPlanes(inputs[i].convertToFormat(QImage::Format_ARGB32), images[unsigned(i + 1)], 3);
        std::unique_ptr<gmic> &interpreter = threadInterpreter();
        if (!interpreter)
            interpreter = std::make_unique<gmic>();
        RunWatch watch(stop, progress);
        interpreter->run(line.constData(), images, names, watch.progress(), watch.abortFlag());
        // Copied out because watch ends with this block.
        aborted = watch.aborted();
    } catch (const gmic_exception &e) {
        threadInterpreter().reset();
        if (error)
            *error = e.what();
        return GmicPlugin::Failed;
    } catch (const std::bad_alloc &) {
        threadInterpreter().reset();
        return GmicPlugin::OutOfMemory;
    } catch (...) {
        threadInterpreter().reset();
        return GmicPlugin::Failed;
    }
    // An interrupted interpreter is dropped, and the next run on this thread builds a new one. A
    // stop that came too late to interrupt the line discards the result but keeps the interpreter.
    if (aborted)
        threadInterpreter().reset();
    if (aborted || stopped(stop))
        return GmicPlugin::Aborted;
    // A line may leave an empty list, which has no image 0 to read.
    if (images._width < 1)
        return GmicPlugin::Failed;
    const QImage result = fromPlanes(images[0], argb);
    if (result.isNull())
        return GmicPlugin::Failed;
    argb = result;
    return GmicPlugin::Done;
}
