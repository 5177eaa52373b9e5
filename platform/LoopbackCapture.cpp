#include "LoopbackCapture.h"

#include "PulseLoopbackCapture.h"

std::unique_ptr<LoopbackCapture> LoopbackCapture::openDefaultMonitor(QString *error)
{
    auto pulse = std::make_unique<PulseLoopbackCapture>();
    if (pulse->open())
        return pulse;
    if (error)
        *error = pulse->errorString();
    return nullptr;
}
