#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <thread>

class LoopbackCapture;
class PcmFileWriter;

// Records what the computer plays into a headerless PCM file while a presentation is
// recorded: init, start(path), stop, then sampleRate for the file. Without a sound server
// it stays idle (no thread, an empty recording) and says so once in the log.
class LoopbackAudioRecorder
{
public:
    enum Result { Ok = 0, NotAvailable = 1, NotStarted = 2 };

    LoopbackAudioRecorder();
    // Stops first: the thread is joined before anything it uses goes away.
    ~LoopbackAudioRecorder();

    int init();
    int start(const QString &path);
    int stop();

    int sampleRate() const { return m_sampleRate; }
    bool isCapturing() const { return m_thread.joinable(); }

private:
    void captureLoop();

    std::unique_ptr<LoopbackCapture> m_capture;
    std::unique_ptr<PcmFileWriter> m_writer;
    std::thread m_thread;
    std::atomic<bool> m_stopRequested{false};
    int m_sampleRate = 0;
    int m_blockBytes = 0;
};
