#pragma once

#include <Qt>

// A pen style code from a file, settings or QML; solid when it names none.
inline Qt::PenStyle penStyleOf(int code)
{
    return code >= Qt::NoPen && code <= Qt::CustomDashLine ? Qt::PenStyle(code) : Qt::SolidLine;
}
