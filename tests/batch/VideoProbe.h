/*
 * Reads a video back through the FFmpeg libraries, so that a test can compare a written file with
 * what it asked for. One function takes size, rate, length and the presence of sound from the
 * stream parameters, without decoding the file to its end; another decodes the video stream and
 * samples one pixel per picture. Both return an empty result if the file cannot be opened. The
 * sampled colours are meant to be compared with a tolerance.
 */
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <QColor>
#include <QFile>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// What a written video holds, read back through libavformat.
struct VideoInfo
{
    QSize size;
    double fps = 0;
    double seconds = 0;
    bool audio = false;
};

inline VideoInfo probe(const QString &path)
{
    VideoInfo info;
    AVFormatContext *context = nullptr;
    // A failed open leaves no context to close, so the defaults go back: an invalid size, zero
    // rate and length, no audio.
    if (avformat_open_input(&context, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return info;
    avformat_find_stream_info(context, nullptr);
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream *s = context->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            info.size = QSize(s->codecpar->width, s->codecpar->height);
            info.fps = av_q2d(s->r_frame_rate);
            // Stream durations count time base units: 25600 units of 1/12800 second make 2
            // seconds.
            info.seconds = s->duration * av_q2d(s->time_base);
        } else if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            info.audio = true;
        }
    }
    avformat_close_input(&context);
    return info;
}

// The colour at the centre of every decoded picture, in order.
inline QList<QColor> centreColours(const QString &path)
{
    QList<QColor> colours;
    AVFormatContext *context = nullptr;
    if (avformat_open_input(&context, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return colours;
    avformat_find_stream_info(context, nullptr);
    const AVCodec *codec = nullptr;
    const int index = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext *decoder = index >= 0 ? avcodec_alloc_context3(codec) : nullptr;
    if (decoder) {
        avcodec_parameters_to_context(decoder, context->streams[index]->codecpar);
        if (avcodec_open2(decoder, codec, nullptr) >= 0) {
            AVPacket *packet = av_packet_alloc();
            AVFrame *frame = av_frame_alloc();
            // One packet may yield no picture or several, so this takes pictures until the decoder
            // has none ready.
            auto drain = [&] {
                while (avcodec_receive_frame(decoder, frame) == 0) {
                    QImage image(frame->width, frame->height, QImage::Format_RGB32);
                    // BGRA is the byte order of Format_RGB32 on little-endian machines. Source and
                    // target sizes are equal, so only the pixel format changes.
                    SwsContext *sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format),
                                                     frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr,
                                                     nullptr, nullptr);
                    uint8_t *planes[1] = {image.bits()};
                    const int strides[1] = {int(image.bytesPerLine())};
                    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
                    sws_freeContext(sws);
                    colours << image.pixelColor(frame->width / 2, frame->height / 2);
                }
            };
            while (av_read_frame(context, packet) >= 0) {
                // Packets of other streams are not decoded, but each one read must still be
                // unreferenced.
                if (packet->stream_index == index)
                    avcodec_send_packet(decoder, packet);
                av_packet_unref(packet);
                drain();
            }
            // A null packet tells the decoder that the input has ended, and it then releases
            // pictures it was holding back. Without it the last colours could be missing.
            avcodec_send_packet(decoder, nullptr);
            drain();
            av_frame_free(&frame);
            av_packet_free(&packet);
        }
        avcodec_free_context(&decoder);
    }
    avformat_close_input(&context);
    return colours;
}

// Near enough after lossy coding.
inline bool sameColour(const QColor &a, const QColor &b, int tolerance = 24)
{
    // Each channel is judged alone: at 24, red 200 matches 224 but not 225.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}
