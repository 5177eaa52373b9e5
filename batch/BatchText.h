#pragma once

#include "CVDTranslator.h"

// A translated batch text with its English default.
inline QString batchText(const char *id, const char *english)
{
    return CVDTranslator::GetInstance()->getString(QLatin1String(id), QString::fromUtf8(english));
}
