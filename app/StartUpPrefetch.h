#pragma once

#include <QImage>

#include <future>

// Reads on a worker what later start-up steps need while the main thread builds the rest:
// the window icon's picture (its reader first scans every image plug-in) and the machine's
// description that crash reports carry. Whoever needs either first waits for it.
class StartUpPrefetch
{
public:
    StartUpPrefetch();
    ~StartUpPrefetch();
    StartUpPrefetch(const StartUpPrefetch &) = delete;
    StartUpPrefetch &operator=(const StartUpPrefetch &) = delete;

    // The picture of ":/images/logo.png"; only the first call has it.
    QImage takeWindowIcon();

private:
    std::future<QImage> m_icon;
};
