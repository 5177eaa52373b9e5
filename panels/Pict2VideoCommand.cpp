/*
 * Builds the encoder's argument text for one pictures-to-video export from the request alone. The
 * frame count, folder, timing and bit rate become either a filter graph with fades or a plain
 * image-sequence slideshow, and both forms then share the size option and the output path. Times
 * go through one number formatter, so input lengths, offsets and the total are written alike.
 */
#include "Pict2VideoCommand.h"

namespace Pict2VideoCommand {

namespace {
// Added to each faded picture's input time, so 2 seconds are read as 2.5. The filter text in build
// spells out the same 0.5, so the two must change together.
constexpr double FadeSeconds = 0.5;
constexpr int SignificantDigits = 6;
const QChar Quote = QLatin1Char('"');

QString quoted(const QString &text)
{
    return Quote + text + Quote;
}
} // namespace

QString seconds(double value)
{
    return QString::number(value, 'g', SignificantDigits);
}

QString build(const Request &r)
{
    if (r.count <= 0)
        return QString();
    const QString codec = r.hardware ? QStringLiteral("h264_mediacodec") : QStringLiteral("libx264");
    const bool withMusic = !r.music.isEmpty();
    const QString musicInput = withMusic ? QStringLiteral(" -i ") + quoted(r.music) : QString();
    QString text;
    if (r.fade) {
        for (int i = 0; i < r.count; ++i)
            text += QStringLiteral(" -loop 1 -r 3  -t ") + seconds(r.seconds + FadeSeconds) + QStringLiteral(" -i ")
                + r.frameFolder + QString::number(i) + QStringLiteral(".jpg ");
        text += musicInput;
        text += QStringLiteral(" -filter_complex ");
        text += Quote + QStringLiteral("[0:v]xfade=transition=fade:duration=0.5:offset=") + seconds(r.seconds)
            + QStringLiteral("[v0];");
        // With 4 frames, v0 comes from the step above, v1 and v2 from this loop, and concat joins
        // those 3 labels.
        for (int i = 1; i < r.count - 1; ++i)
            text += QStringLiteral("[%1:v]xfade=transition=fade:duration=0.5:offset=0[v%1];").arg(i);
        for (int i = 0; i <= r.count - 2; ++i)
            text += QStringLiteral("[v%1]").arg(i);
        text += QStringLiteral("concat=n=") + QString::number(r.count - 1);
        // The music is opened after the frames, so its input number equals the count: with frames
        // 0 to 3 it is [4:a].
        if (withMusic)
            text += QStringLiteral(":v=1:a=0,format=yuv420p[v];anullsrc=r=48000:cl=stereo[a0];[a0][")
                + QString::number(r.count) + QStringLiteral(":a]amix=inputs=2:duration=first[a]") + Quote
                + QStringLiteral(" -map ") + quoted(QStringLiteral("[v]")) + QStringLiteral(" -map ")
                + quoted(QStringLiteral("[a]"));
        else
            text += QStringLiteral(":v=1:a=0,format=yuv420p[v]") + Quote + QStringLiteral(" -map ")
                + quoted(QStringLiteral("[v]"));
        text += QStringLiteral(" -b:v ") + r.bitRate + QStringLiteral(" -y -pix_fmt yuv420p -c:v ") + codec
            + QStringLiteral(" -r 3  -shortest ");
    } else {
        const QString length = seconds(r.count * r.seconds);
        text += QStringLiteral("-framerate 1/") + seconds(r.seconds) + QStringLiteral(" -f image2 -loop 1 ")
            + QStringLiteral(" -i ") + r.frameFolder + QStringLiteral("%d.jpg ");
        text += musicInput;
        text += QStringLiteral(" -ss 0 -t ") + length + QStringLiteral(" -c:a copy ") + QStringLiteral("-b:v ")
            + r.bitRate + QStringLiteral(" -y -pix_fmt yuv420p -c:v ") + codec + QStringLiteral(" -r 30 ")
            + QStringLiteral(" -t ") + length;
    }
    // "Custom" and any unknown option, even an empty one, put the requested size into the text.
    if (r.sizeOption != QLatin1String("Delay") && r.sizeOption != QLatin1String("Original"))
        text += QStringLiteral(" -s ") + r.size;
    text += QLatin1Char(' ') + quoted(r.output);
    return text;
}

} // namespace Pict2VideoCommand
