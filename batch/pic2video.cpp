#include "pic2video.h"
#include "ImageUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace {

constexpr int kFps = 25;
constexpr int kMaxSide = 4096;
constexpr int kFadeFrames = 12;
constexpr int kBitRates[] = {256000, 512000, 1000000, 2000000, 4000000};

struct CodecFree { void operator()(AVCodecContext *c) const { avcodec_free_context(&c); } };
struct FrameFree { void operator()(AVFrame *f) const { av_frame_free(&f); } };
struct PacketFree { void operator()(AVPacket *p) const { av_packet_free(&p); } };
struct SwsFree { void operator()(SwsContext *s) const { sws_freeContext(s); } };
struct SwrFree { void operator()(SwrContext *s) const { swr_free(&s); } };
struct InputFree { void operator()(AVFormatContext *f) const { avformat_close_input(&f); } };
struct FifoFree { void operator()(AVAudioFifo *f) const { av_audio_fifo_free(f); } };
struct OutputFree
{
    void operator()(AVFormatContext *f) const
    {
        if (!(f->oformat->flags & AVFMT_NOFILE))
            avio_closep(&f->pb);
        avformat_free_context(f);
    }
};

using Codec = std::unique_ptr<AVCodecContext, CodecFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;

// Sends frame (null flushes) and writes every packet that comes out.
bool encode(AVFormatContext *out, AVCodecContext *codec, AVStream *stream, AVFrame *frame)
{
    if (avcodec_send_frame(codec, frame) < 0)
        return false;
    Packet packet(av_packet_alloc());
    for (;;) {
        const int r = avcodec_receive_packet(codec, packet.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return false;
        av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(out, packet.get()) < 0)
            return false;
    }
}

QSize targetSize(const QString &resolution, const QString &firstFrame)
{
    if (resolution == QLatin1String("Original") || resolution == QLatin1String("Delay")) {
        QImageReader reader(firstFrame);
        reader.setAutoTransform(true);
        return reader.size();
    }
    const QStringList parts = resolution.split(QLatin1Char('*'));
    if (parts.size() != 2)
        return QSize();
    return QSize(parts[0].toInt(), parts[1].toInt());
}

// The picture letterboxed on black at size.
QImage letterboxed(const QString &path, const QSize &size)
{
    const QImage picture = readImageBounded(path);
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    if (!picture.isNull()) {
        const QImage scaled = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&canvas);
        painter.drawImage((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2, scaled);
    }
    return canvas;
}

// The music as AAC, cut at the video's length. Its stream is added before the header;
// its packets are written first, the interleaver holds the small audio until video comes.
class MusicTrack
{
public:
    bool open(AVFormatContext *out, const QString &musicPath)
    {
        AVFormatContext *rawInput = nullptr;
        if (avformat_open_input(&rawInput, QFile::encodeName(musicPath).constData(), nullptr, nullptr) < 0)
            return false;
        m_input.reset(rawInput);
        if (avformat_find_stream_info(m_input.get(), nullptr) < 0)
            return false;
        const AVCodec *decoderCodec = nullptr;
        m_index = av_find_best_stream(m_input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoderCodec, 0);
        if (m_index < 0 || !decoderCodec)
            return false;
        m_decoder.reset(avcodec_alloc_context3(decoderCodec));
        avcodec_parameters_to_context(m_decoder.get(), m_input->streams[m_index]->codecpar);
        if (avcodec_open2(m_decoder.get(), decoderCodec, nullptr) < 0)
            return false;
        const AVCodec *aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!aac)
            return false;
        m_encoder.reset(avcodec_alloc_context3(aac));
        m_encoder->sample_rate = 44100;
        av_channel_layout_default(&m_encoder->ch_layout, 2);
        m_encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
        m_encoder->bit_rate = 128000;
        m_encoder->time_base = AVRational{1, m_encoder->sample_rate};
        if (out->oformat->flags & AVFMT_GLOBALHEADER)
            m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(m_encoder.get(), aac, nullptr) < 0)
            return false;
        m_stream = avformat_new_stream(out, nullptr);
        if (!m_stream)
            return false;
        avcodec_parameters_from_context(m_stream->codecpar, m_encoder.get());
        m_stream->time_base = m_encoder->time_base;
        SwrContext *rawSwr = nullptr;
        if (swr_alloc_set_opts2(&rawSwr, &m_encoder->ch_layout, m_encoder->sample_fmt, m_encoder->sample_rate,
                                &m_decoder->ch_layout, m_decoder->sample_fmt, m_decoder->sample_rate, 0, nullptr) < 0)
            return false;
        m_swr.reset(rawSwr);
        return swr_init(m_swr.get()) >= 0;
    }

    bool write(AVFormatContext *out, double seconds)
    {
        AVCodecContext *encoder = m_encoder.get();
        std::unique_ptr<AVAudioFifo, FifoFree> fifo(av_audio_fifo_alloc(encoder->sample_fmt, 2, encoder->frame_size));
        const qint64 wanted = qint64(seconds * encoder->sample_rate);
        qint64 produced = 0;
        Packet packet(av_packet_alloc());
        Frame decoded(av_frame_alloc());
        bool ended = false;
        while (!ended && produced < wanted) {
            if (av_read_frame(m_input.get(), packet.get()) < 0) {
                ended = true;
                avcodec_send_packet(m_decoder.get(), nullptr);
            } else {
                if (packet->stream_index == m_index)
                    avcodec_send_packet(m_decoder.get(), packet.get());
                av_packet_unref(packet.get());
            }
            while (avcodec_receive_frame(m_decoder.get(), decoded.get()) == 0) {
                const int room = swr_get_out_samples(m_swr.get(), decoded->nb_samples);
                uint8_t **buffers = nullptr;
                if (room <= 0 || av_samples_alloc_array_and_samples(&buffers, nullptr, 2, room, encoder->sample_fmt, 0) < 0)
                    return false;
                const int converted = swr_convert(m_swr.get(), buffers, room,
                                                  const_cast<const uint8_t **>(decoded->extended_data), decoded->nb_samples);
                if (converted > 0)
                    av_audio_fifo_write(fifo.get(), reinterpret_cast<void **>(buffers), converted);
                av_freep(&buffers[0]);
                av_freep(&buffers);
                while (av_audio_fifo_size(fifo.get()) >= encoder->frame_size && produced < wanted) {
                    Frame frame(av_frame_alloc());
                    frame->nb_samples = encoder->frame_size;
                    av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
                    frame->format = encoder->sample_fmt;
                    frame->sample_rate = encoder->sample_rate;
                    if (av_frame_get_buffer(frame.get(), 0) < 0)
                        return false;
                    av_audio_fifo_read(fifo.get(), reinterpret_cast<void **>(frame->data), encoder->frame_size);
                    frame->pts = produced;
                    produced += encoder->frame_size;
                    if (!encode(out, encoder, m_stream, frame.get()))
                        return false;
                }
            }
        }
        return encode(out, encoder, m_stream, nullptr);
    }

private:
    std::unique_ptr<AVFormatContext, InputFree> m_input;
    Codec m_decoder;
    Codec m_encoder;
    std::unique_ptr<SwrContext, SwrFree> m_swr;
    AVStream *m_stream = nullptr;
    int m_index = -1;
};

} // namespace

pic2video::pic2video(const QString &) {}

int pic2video::process(const QVariantMap &p, QStringList &frames, ProgressCallback progress, ContinueCallback goOn,
                       void *user)
{
    if (frames.isEmpty())
        return Failed;
    QSize size = targetSize(p.value(QStringLiteral("resolution")).toString(), frames.first());
    if (size.width() > kMaxSide || size.height() > kMaxSide)
        return TooBig;
    size = QSize(size.width() & ~1, size.height() & ~1);
    if (size.width() < 2 || size.height() < 2)
        return Failed;
    QString name = p.value(QStringLiteral("filename")).toString();
    if (!name.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive))
        name += QStringLiteral(".mp4");
    const QString target = p.value(QStringLiteral("destDir")).toString() + QLatin1Char('/') + name;
    const int perPicture = qMax(1, qRound(p.value(QStringLiteral("time")).toDouble() * kFps));
    const bool fade = p.value(QStringLiteral("specialEffect")).toInt() == 1;
    const int rateIndex = qBound(0, p.value(QStringLiteral("bitRateIndex")).toInt(), 4);
    const QString musicPath = p.value(QStringLiteral("musicPath")).toString();
    const int total = perPicture * int(frames.size());

    AVFormatContext *rawOut = nullptr;
    const QByteArray path = QFile::encodeName(target);
    if (avformat_alloc_output_context2(&rawOut, nullptr, "mp4", path.constData()) < 0)
        return Failed;
    std::unique_ptr<AVFormatContext, OutputFree> out(rawOut);
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec)
        return Failed;
    Codec video(avcodec_alloc_context3(codec));
    video->width = size.width();
    video->height = size.height();
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->time_base = AVRational{1, kFps};
    video->framerate = AVRational{kFps, 1};
    video->bit_rate = kBitRates[rateIndex];
    video->gop_size = kFps;
    if (out->oformat->flags & AVFMT_GLOBALHEADER)
        video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(video.get(), codec, nullptr) < 0)
        return Failed;
    AVStream *stream = avformat_new_stream(out.get(), nullptr);
    if (!stream)
        return Failed;
    avcodec_parameters_from_context(stream->codecpar, video.get());
    stream->time_base = video->time_base;

    auto fail = [&](int result) {
        out.reset();
        QFile::remove(target);
        return result;
    };
    if (avio_open(&out->pb, path.constData(), AVIO_FLAG_WRITE) < 0)
        return Failed;
    MusicTrack music;
    const bool withMusic = !musicPath.isEmpty() && QFileInfo::exists(musicPath) && music.open(out.get(), musicPath);
    if (avformat_write_header(out.get(), nullptr) < 0)
        return fail(Failed);
    if (withMusic && !music.write(out.get(), double(total) / kFps))
        return fail(Failed);

    std::unique_ptr<SwsContext, SwsFree> sws(sws_getContext(size.width(), size.height(), AV_PIX_FMT_BGRA, size.width(),
                                                             size.height(), AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                                             nullptr, nullptr));
    Frame frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = size.width();
    frame->height = size.height();
    if (!sws || av_frame_get_buffer(frame.get(), 0) < 0)
        return fail(Failed);
    int index = 0;
    for (const QString &picture : frames) {
        const QImage canvas = letterboxed(picture, size);
        const int fadeFrames = fade ? qMin(kFadeFrames, perPicture / 2) : 0;
        for (int k = 0; k < perPicture; ++k) {
            if (goOn && !goOn(user))
                return fail(Stopped);
            QImage shown = canvas;
            const int edge = qMin(k, perPicture - 1 - k);
            if (edge < fadeFrames) {
                QPainter painter(&shown);
                painter.fillRect(shown.rect(), QColor(0, 0, 0, 255 - 255 * (edge + 1) / (fadeFrames + 1)));
            }
            if (av_frame_make_writable(frame.get()) < 0)
                return fail(Failed);
            const uint8_t *source[1] = {shown.constBits()};
            const int stride[1] = {int(shown.bytesPerLine())};
            sws_scale(sws.get(), source, stride, 0, size.height(), frame->data, frame->linesize);
            frame->pts = index++;
            if (!encode(out.get(), video.get(), stream, frame.get()))
                return fail(Failed);
            if (progress && index < total)
                progress(user, index, total);
        }
    }
    if (!encode(out.get(), video.get(), stream, nullptr))
        return fail(Failed);
    if (av_write_trailer(out.get()) < 0)
        return fail(Failed);
    out.reset();
    if (progress)
        progress(user, total, total);
    return Done;
}

int pic2video::export_video_start(const QVariantMap &) { return Failed; }
int pic2video::export_video_frame(const QImage &) { return Failed; }
int pic2video::export_video_end() { return Failed; }
int pic2video::pcmToMP3(const QString &, const QString &) { return Failed; }
int pic2video::add_music(const QString &, const QString &) { return Failed; }
