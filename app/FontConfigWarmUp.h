#pragma once

#include <thread>

// fontconfig's first initialisation (reading its configuration files and caches) costs
// several milliseconds; it starts on a worker before the application object so that it
// overlaps the rest of the start. fontconfig builds that configuration once per process, but
// a second caller arriving while the first is still building builds its own: wait() joins
// the worker before anything on this thread touches fonts.
class FontConfigWarmUp
{
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp &) = delete;
    FontConfigWarmUp &operator=(const FontConfigWarmUp &) = delete;

    // Returns once the configuration is built; later calls return at once.
    void wait();

private:
    std::thread m_worker;
};
