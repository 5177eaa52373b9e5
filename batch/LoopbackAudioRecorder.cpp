/*
 * Copies sound blocks from a capture to a PCM file on a worker thread. init opens the capture and
 * fixes the block size, start opens the file and launches the loop, and stop raises a flag, joins
 * the thread and closes the file. The flag is tested between reads.
 */
#include "LoopbackAudioRecorder.h"

#include "Log.h"
#include "LoopbackCapture.h"
#include "PcmFileWriter.h"

#include <QByteArray>

namespace {

// Reads of a tenth of a second keep stop prompt; never more than half the buffer.
constexpr int kBlocksPerSecond = 10;

} // namespace

LoopbackAudioRecorder::LoopbackAudioRecorder() = default;

LoopbackAudioRecorder::~LoopbackAudioRecorder()
{
    stop();
}

int LoopbackAudioRecorder::init()
{
    QString error;
    m_capture = LoopbackCapture::openDefaultMonitor(&error);
    if (!m_capture) {
        writeLog(QStringLiteral("LoopbackAudioRecorder: system sound recording not available (%1); the video will "
                                "have no sound")
                     .arg(error));
        return NotAvailable;
    }
    const AudioFormat format = m_capture->format();
    m_sampleRate = format.sampleRate;
    m_writer = std::make_unique<PcmFileWriter>(format.frameBytes(), format.floatSamples && format.bitsPerSample == 32);
    const int frames = qMax(1, format.sampleRate / kBlocksPerSecond);
    // At 48000 Hz with 8-byte frames a block is 38400 bytes; a 30004-byte buffer caps it at 15002,
    // which the next line trims to 15000 so that no frame is split.
    m_blockBytes = qMin(frames * format.frameBytes(), m_capture->bufferBytes() / 2);
    m_blockBytes -= m_blockBytes % format.frameBytes();
    return Ok;
}

int LoopbackAudioRecorder::start(const QString &path)
{
    if (!m_capture || !m_writer || m_blockBytes <= 0)
        return NotAvailable;
    // A loop that ended by itself still leaves a joinable thread until stop is called, and
    // assigning over a joinable std::thread would terminate the program.
    if (m_thread.joinable())
        return NotStarted;
    m_stopRequested = false;
    if (!m_writer->open(path))
        writeLog(QStringLiteral("LoopbackAudioRecorder: cannot write %1; the video will have no sound").arg(path));
    if (!m_capture->discardPending())
        writeLog(QStringLiteral("LoopbackAudioRecorder: flush failed: %1").arg(m_capture->errorString()));
    m_thread = std::thread([this] { captureLoop(); });
    return Ok;
}

int LoopbackAudioRecorder::stop()
{
    m_stopRequested = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_writer)
        m_writer->close();
    return Ok;
}

void LoopbackAudioRecorder::captureLoop()
{
    QByteArray block(m_blockBytes, Qt::Uninitialized);
    const int frameBytes = m_writer->frameSize();
    while (!m_stopRequested) {
        if (!m_capture->read(block.data(), block.size())) {
            writeLog(QStringLiteral("LoopbackAudioRecorder: capture ended: %1").arg(m_capture->errorString()));
            return;
        }
        // After a failed write the loop goes on reading and drops the blocks until stop is called.
        if (m_writer->isOpen() && !m_writer->write(block.constData(), block.size() / frameBytes)) {
            writeLog(QStringLiteral("LoopbackAudioRecorder: the recording could not be written on; it ends here"));
            m_writer->close();
        }
    }
}
