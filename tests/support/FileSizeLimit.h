#pragma once

#include <QtGlobal>

#include <csignal>
#include <sys/resource.h>

// While it lives, a write that would make any file of this process larger than the limit
// fails part way ("File too large"), as on a disk that fills up during the write; no
// privileges needed. Hold it only around the write under test.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &m_before) != 0)
            return;
        m_previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = m_before;
        small.rlim_cur = rlim_t(bytes);
        m_active = setrlimit(RLIMIT_FSIZE, &small) == 0;
        if (!m_active)
            std::signal(SIGXFSZ, m_previous);
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isActive() const { return m_active; }
    void lift()
    {
        if (!m_active)
            return;
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_previous);
        m_active = false;
    }

private:
    struct rlimit m_before {};
    void (*m_previous)(int) = SIG_DFL;
    bool m_active = false;
};
