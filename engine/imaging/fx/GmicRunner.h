#pragma once

#include "FxTone.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

// The G'MIC filters, run in process through libgmic. Lines from outside (dialogs, image
// addresses) pass the whitelist first: every command is one of the pinned commands below
// with numbers inside its pinned ranges, and no token may read or write a file or start a
// program. The picture goes in as one float RGBA image and comes back clamped; when three
// channels come back the alpha of the source is kept. G'MIC errors are logged, never thrown.
class GmicRunner
{
public:
    // Longest line accepted, in characters.
    static constexpr int kMaxLineLength = 4096;
    // Previews run on a copy whose longer side is at most this.
    static constexpr int kPreviewLongSide = 1024;

    using Progress = std::function<void(int percent)>;

    // True when every token of the line passes the whitelist.
    static bool accepts(const QString &line);
    // The line with its pixel-sized arguments multiplied by factor (for reduced copies);
    // empty when the line is refused.
    static QString scaledLine(const QString &line, double factor);

    // Runs a whitelisted line on a Format_ARGB32 picture in place; false (picture
    // unchanged) when refused, stopped or failed.
    static bool run(QImage &argb, const QString &line, const Fx::StopFlag *stop);
    // run() on a copy reduced to kPreviewLongSide with the pixel arguments scaled alike,
    // then brought back to the picture's size.
    static bool runReduced(QImage &argb, const QString &line, const Fx::StopFlag *stop);

    // Lines this engine writes itself (the stylize stand-ins); never outside input. The
    // first picture is the one changed, its colour only; the others are inputs of the line.
    static bool runOwnLine(QImage &argb, const QList<QImage> &inputs, const QByteArray &line,
                           const Fx::StopFlag *stop);

    // While a scope lives, runs on this thread report their progress to sink (from a
    // helper thread).
    class ProgressScope
    {
    public:
        explicit ProgressScope(Progress sink);
        ~ProgressScope();
        ProgressScope(const ProgressScope &) = delete;
        ProgressScope &operator=(const ProgressScope &) = delete;

    private:
        Progress m_previous;
    };
};
