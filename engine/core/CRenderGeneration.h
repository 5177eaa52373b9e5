#pragma once

#include <QtGlobal>

// A process-wide counter raised by every change that can alter what a page shows
// (pixels, geometry, visibility, opacity, parameters). Caches of composited pictures
// keep the value they were made at and rebuild when it moved on.
class CRenderGeneration
{
public:
    static quint64 current();
    static void bump();
};
