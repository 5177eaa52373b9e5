#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Frees a test held in a blocking call: once the test has waited longer than any step
// should take, the rescue runs on its own thread, again every retry until it answers
// that it is done, so the test fails instead of hanging. rescued() tells whether it ran.
class Rescue
{
public:
    using Step = std::function<bool()>; // true: it freed the test and need not run again

    explicit Rescue(Step step, std::chrono::milliseconds after = std::chrono::seconds(10),
                    std::chrono::milliseconds retry = std::chrono::milliseconds(50))
        : m_thread([this, step = std::move(step), after, retry] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_done.wait_for(lock, after, [this] { return m_stop; }))
                return;
            while (!m_stop) {
                if (step()) {
                    m_rescued = true;
                    return;
                }
                m_done.wait_for(lock, retry, [this] { return m_stop; });
            }
        })
    {
    }
    ~Rescue()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    Rescue(const Rescue &) = delete;
    Rescue &operator=(const Rescue &) = delete;

    bool rescued() const { return m_rescued; }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_stop = false;
    std::atomic<bool> m_rescued{false};
    std::thread m_thread;
};
