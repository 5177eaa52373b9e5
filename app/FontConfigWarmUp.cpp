/*
 * Runs FcInit() on a worker thread, which the destructor joins because destroying a joinable
 * std::thread ends the process.
 */
#include "FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

FontConfigWarmUp::FontConfigWarmUp()
    : m_worker([] { FcInit(); })
{
}

FontConfigWarmUp::~FontConfigWarmUp()
{
    wait();
}

void FontConfigWarmUp::wait()
{
    if (m_worker.joinable())
        m_worker.join();
}
