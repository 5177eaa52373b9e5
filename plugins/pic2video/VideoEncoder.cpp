// The video encoder plug-in: pictures in, an MP4 file out (VideoEncoderPlugin.h).
#include "VideoEncoderPlugin.h"

#include <QFile>
#include <QtGlobal>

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

// Encodes a series of pictures, with optional music, into one MP4 file behind a small C interface
// whose handle is an opaque pointer. Opening sets up the video stream, creates the file, adds the
// music's stream, writes the header and then the music; each write after that converts and encodes
// one picture. A handle must end in one call to finish or discard, which both delete the encoder,
// and an encoder deleted before it has finished removes its file.
struct CodecFree { void operator()(AVCodecContext *c) const { avcodec_free_context(&c); } };
struct FrameFree { void operator()(AVFrame *f) const { av_frame_free(&f); } };
struct PacketFree { void operator()(AVPacket *p) const { av_packet_free(&p); } };
struct SwsFree { void operator()(SwsContext *s) const { sws_freeContext(s); } };
struct SwrFree { void operator()(SwrContext *s) const { swr_free(&s); } };
struct InputFree { void operator()(AVFormatContext *f) const { avformat_close_input(&f); } };
struct FifoFree { void operator()(AVAudioFifo *f) const { av_audio_fifo_free(f); } };
// Closes the file while the context that points to it still exists. A context without an open file
// passes through too, as avio_closep accepts null.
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
    // After a null frame the codec only drains and accepts no more input.
    if (avcodec_send_frame(codec, frame) < 0)
        return false;
    Packet packet(av_packet_alloc());
    // Runs until the codec has nothing ready. EAGAIN asks for another frame and EOF ends a flush,
    // so neither is an error; a frame may well yield no packet yet.
    for (;;) {
        const int r = avcodec_receive_packet(codec, packet.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return false;
        // The stream's time base may differ from the codec's once the header is written. With 1/30
        // and 1/15360, picture 60 moves from tick 60 to 30720, which is 2 seconds in both.
        av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(out, packet.get()) < 0)
            return false;
    }
}

// The music as AAC, cut at the video's length. Its stream is added before the header;
// its packets are written first, the interleaver holds the small audio until video comes.
class MusicTrack
{
public:
    // Call it before the header is written, because the container's streams are fixed from then
    // on.
    bool open(AVFormatContext *out, const QString &musicPath)
    {
        AVFormatContext *rawInput = nullptr;
        if (avformat_open_input(&rawInput, QFile::encodeName(musicPath).constData(), nullptr, nullptr) < 0)
            return false;
        // Owned from here on, so that the later returns close the input.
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
        // Whatever the source has is resampled to this one form: stereo planar float at 44.1 kHz.
        m_encoder->sample_rate = 44100;
        av_channel_layout_default(&m_encoder->ch_layout, 2);
        m_encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
        m_encoder->bit_rate = 128000;
        m_encoder->time_base = AVRational{1, m_encoder->sample_rate};
        // Has to be set before the encoder opens, which then keeps its set-up data apart for the
        // MP4 header.
        if (out->oformat->flags & AVFMT_GLOBALHEADER)
            m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(m_encoder.get(), aac, nullptr) < 0)
            return false;
        m_stream = avformat_new_stream(out, nullptr);
        if (!m_stream)
            return false;
        // The encoder must be open by now, as its set-up data comes into being on opening.
        avcodec_parameters_from_context(m_stream->codecpar, m_encoder.get());
        m_stream->time_base = m_encoder->time_base;
        SwrContext *rawSwr = nullptr;
        if (swr_alloc_set_opts2(&rawSwr, &m_encoder->ch_layout, m_encoder->sample_fmt, m_encoder->sample_rate,
                                &m_decoder->ch_layout, m_decoder->sample_fmt, m_decoder->sample_rate, 0, nullptr) < 0)
            return false;
        m_swr.reset(rawSwr);
        return swr_init(m_swr.get()) >= 0;
    }

    // Runs the music through decoder, resampler, fifo and encoder up to the given length. Shorter
    // music simply ends earlier and is not repeated.
    bool write(AVFormatContext *out, double seconds)
    {
        AVCodecContext *encoder = m_encoder.get();
        // Turns the decoder's varying frame sizes into the fixed one of the encoder.
        std::unique_ptr<AVAudioFifo, FifoFree> fifo(av_audio_fifo_alloc(encoder->sample_fmt, 2, encoder->frame_size));
        // One second is 44100 samples; with 1024 samples to a frame that takes 44 frames, or 45056
        // samples.
        const qint64 wanted = qint64(seconds * encoder->sample_rate);
        qint64 produced = 0;
        Packet packet(av_packet_alloc());
        Frame decoded(av_frame_alloc());
        bool ended = false;
        while (!ended && produced < wanted) {
            if (av_read_frame(m_input.get(), packet.get()) < 0) {
                ended = true;
                // The end of the input, or a read error, starts draining the decoder, and the loop
                // below takes its last frames.
                avcodec_send_packet(m_decoder.get(), nullptr);
            } else {
                if (packet->stream_index == m_index)
                    avcodec_send_packet(m_decoder.get(), packet.get());
                av_packet_unref(packet.get());
            }
            while (avcodec_receive_frame(m_decoder.get(), decoded.get()) == 0) {
                // The most samples this call can give, counting those still held in the resampler.
                const int room = swr_get_out_samples(m_swr.get(), decoded->nb_samples);
                uint8_t **buffers = nullptr;
                if (room <= 0 || av_samples_alloc_array_and_samples(&buffers, nullptr, 2, room, encoder->sample_fmt, 0) < 0)
                    return false;
                const int converted = swr_convert(m_swr.get(), buffers, room,
                                                  const_cast<const uint8_t **>(decoded->extended_data), decoded->nb_samples);
                if (converted > 0)
                    av_audio_fifo_write(fifo.get(), reinterpret_cast<void **>(buffers), converted);
                // Two allocations: the sample block that buffers[0] points to, then the array
                // itself.
                av_freep(&buffers[0]);
                av_freep(&buffers);
                while (av_audio_fifo_size(fifo.get()) >= encoder->frame_size && produced < wanted) {
                    // Allocated anew for each round, since the encoder can keep the previous
                    // frame's data.
                    Frame frame(av_frame_alloc());
                    frame->nb_samples = encoder->frame_size;
                    av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
                    frame->format = encoder->sample_fmt;
                    frame->sample_rate = encoder->sample_rate;
                    if (av_frame_get_buffer(frame.get(), 0) < 0)
                        return false;
                    av_audio_fifo_read(fifo.get(), reinterpret_cast<void **>(frame->data), encoder->frame_size);
                    // Time in samples, taken before the counter moves on, so the first frame
                    // starts at 0.
                    frame->pts = produced;
                    produced += encoder->frame_size;
                    if (!encode(out, encoder, m_stream, frame.get()))
                        return false;
                }
            }
        }
        // Takes the last packets out of the encoder; the container's trailer comes later, from
        // Encoder::finish().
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

// One video in the making: a successful open(), then write() for each picture in order, then
// finish(). After a failure the object is fit only for deletion.
class Encoder
{
public:
    ~Encoder()
    {
        // Unfinished: the file goes with the encoder.
        if (m_out && m_created) {
            // Closed before removal, as some systems refuse to remove an open file.
            m_out.reset();
            QFile::remove(m_target);
        }
    }

    bool open(const QString &target, int width, int height, int bitRate, int fps, const QString &musicPath,
              double seconds)
    {
        m_target = target;
        AVFormatContext *rawOut = nullptr;
        const QByteArray path = QFile::encodeName(target);
        if (avformat_alloc_output_context2(&rawOut, nullptr, "mp4", path.constData()) < 0)
            return false;
        m_out.reset(rawOut);
        // Prefers x264 and falls back to FFmpeg's own MPEG-4 encoder when the library was built
        // without it.
        const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
        if (!codec)
            codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        if (!codec)
            return false;
        m_video.reset(avcodec_alloc_context3(codec));
        m_video->width = width;
        m_video->height = height;
        m_video->pix_fmt = AV_PIX_FMT_YUV420P;
        // Timestamps count pictures, so write() can use a plain index as pts.
        m_video->time_base = AVRational{1, fps};
        m_video->framerate = AVRational{fps, 1};
        m_video->bit_rate = bitRate;
        m_video->gop_size = fps;
        if (m_out->oformat->flags & AVFMT_GLOBALHEADER)
            m_video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(m_video.get(), codec, nullptr) < 0)
            return false;
        m_stream = avformat_new_stream(m_out.get(), nullptr);
        if (!m_stream)
            return false;
        avcodec_parameters_from_context(m_stream->codecpar, m_video.get());
        m_stream->time_base = m_video->time_base;
        if (avio_open(&m_out->pb, path.constData(), AVIO_FLAG_WRITE) < 0)
            return false;
        // Set as soon as the file has been created: a later failure removes it, while an earlier
        // one leaves a file that was already at the target alone.
        m_created = true;
        MusicTrack music;
        // A missing music file does not stop the video. The music's stream has to be added here,
        // between the video stream and the header.
        const bool withMusic = !musicPath.isEmpty() && QFile::exists(musicPath) && music.open(m_out.get(), musicPath);
        if (avformat_write_header(m_out.get(), nullptr) < 0)
            return false;
        // The sound is written in full before the first picture arrives, and an error in it fails
        // the opening.
        if (withMusic && !music.write(m_out.get(), seconds))
            return false;
        // Equal sizes on both sides, so this changes the pixel format and does not scale. A null
        // result is caught in the return below.
        m_sws.reset(sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                                   nullptr, nullptr, nullptr));
        m_frame.reset(av_frame_alloc());
        m_frame->format = AV_PIX_FMT_YUV420P;
        m_frame->width = width;
        m_frame->height = height;
        return m_sws && av_frame_get_buffer(m_frame.get(), 0) >= 0;
    }

    // Neither scales nor converts the picture's format: it must have the size given to open() and
    // be RGB32, or it is refused before anything is encoded.
    bool write(const QImage &picture)
    {
        if (picture.size() != QSize(m_video->width, m_video->height) || picture.format() != QImage::Format_RGB32)
            return false;
        // Gives the frame new buffers if the encoder still refers to the old ones, so that queued
        // pictures keep their content.
        if (av_frame_make_writable(m_frame.get()) < 0)
            return false;
        const uint8_t *source[1] = {picture.constBits()};
        const int stride[1] = {int(picture.bytesPerLine())};
        sws_scale(m_sws.get(), source, stride, 0, m_video->height, m_frame->data, m_frame->linesize);
        m_frame->pts = m_index++;
        return encode(m_out.get(), m_video.get(), m_stream, m_frame.get());
    }

    bool finish()
    {
        // Queued pictures first, then the trailer. If either fails, m_out stays set and the
        // destructor removes the file.
        if (!encode(m_out.get(), m_video.get(), m_stream, nullptr) || av_write_trailer(m_out.get()) < 0)
            return false;
        // Closes the finished file and keeps the destructor from deleting it.
        m_out.reset();
        return true;
    }

private:
    QString m_target;
    std::unique_ptr<AVFormatContext, OutputFree> m_out;
    Codec m_video;
    // Belongs to m_out, so it must not be used once that is reset.
    AVStream *m_stream = nullptr;
    std::unique_ptr<SwsContext, SwsFree> m_sws;
    Frame m_frame;
    qint64 m_index = 0;
    bool m_created = false;
};

} // namespace

// Returns a handle that the caller owns, or null after a failure, when nothing is left to discard.
extern "C" Q_DECL_EXPORT void *videoEncoderOpen(const QString &target, int width, int height, int bitRate, int fps,
                                                const QString &musicPath, double seconds)
{
    auto encoder = std::make_unique<Encoder>();
    // Checked before open() touches the disk. One chroma sample covers 2 by 2 pixels, and fps
    // becomes the denominator of the time base, so it cannot be zero.
    if (width < 2 || height < 2 || fps < 1 || !encoder->open(target, width, height, bitRate, fps, musicPath, seconds))
        return nullptr;
    return encoder.release();
}

// A null handle gives false. After false for a real one the encoder still exists and has to be
// finished or discarded.
extern "C" Q_DECL_EXPORT bool videoEncoderWrite(void *encoder, const QImage &frame)
{
    return encoder && static_cast<Encoder *>(encoder)->write(frame);
}

extern "C" Q_DECL_EXPORT bool videoEncoderFinish(void *encoder)
{
    // Takes the encoder over first, so the handle is gone whatever the result; if finishing fails,
    // its destructor removes the file on return.
    std::unique_ptr<Encoder> owned(static_cast<Encoder *>(encoder));
    return owned && owned->finish();
}

// Drops an unfinished video along with its file. A null handle does nothing.
extern "C" Q_DECL_EXPORT void videoEncoderDiscard(void *encoder)
{
    delete static_cast<Encoder *>(encoder);
}
