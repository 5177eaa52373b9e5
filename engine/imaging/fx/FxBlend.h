#pragma once

#include <QImage>
#include <QPainter>
#include <QString>

namespace Fx {

// The composition mode of a blend-mode name ("Multiply", "Screen", ...); SourceOver for
// an empty or unknown name.
QPainter::CompositionMode compositionModeByName(const QString &name);

// result = original + (result − original) · mask / 255, per channel and alpha. Both
// pictures Format_ARGB32 of one size; mask Grayscale8 of the same size.
bool mixByMask(QImage &result, const QImage &original, const QImage &mask);

} // namespace Fx
