/*
 * Calls load() with the stored path, or does nothing for a null wrapper.
 */
#include "Runnable.h"

#include "ImageWrapper.h"

Runnable::Runnable(ImageWrapper *wrapper, const QString &path)
    : wrapper(wrapper), path(path)
{
}

void Runnable::run()
{
    if (wrapper)
        wrapper->load(path);
}
