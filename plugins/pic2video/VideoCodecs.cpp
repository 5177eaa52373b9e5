// The video and sound codecs over ffmpeg's libraries, loaded at run time from the
// application's plug-in folder.
#include "VideoCodecs.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtConcurrent>
#include <QtEndian>

#include <cstdio>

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
#include <vector>

namespace {

// Encodes pictures into an MP4 with optional AAC music, turns raw PCM into MP3, and joins a
// finished video with a music file without encoding either again. A new video follows a fixed
// order: streams are set up, the header is written, the music packets go in, then the caller feeds
// pictures and finishes. Both encoding paths push frames through one shared routine that writes
// the packets coming out. FFmpeg's objects sit in unique_ptrs with matching deleters, so early
// returns release them, and failures are reported as false or null.
struct CodecFree { void operator()(AVCodecContext *c) const { avcodec_free_context(&c); } };
struct FrameFree { void operator()(AVFrame *f) const { av_frame_free(&f); } };
struct PacketFree { void operator()(AVPacket *p) const { av_packet_free(&p); } };
struct SwsFree { void operator()(SwsContext *s) const { sws_freeContext(s); } };
struct SwrFree { void operator()(SwrContext *s) const { swr_free(&s); } };
struct InputFree { void operator()(AVFormatContext *f) const { avformat_close_input(&f); } };
struct FifoFree { void operator()(AVAudioFifo *f) const { av_audio_fifo_free(f); } };
// The file is closed first, because the pointer to it lives in the context being freed.
// avio_closep accepts a null pb, so a context whose file was not opened yet can be released as
// well.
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
    // A null frame puts the codec into draining mode, after which it takes no further frames.
    if (avcodec_send_frame(codec, frame) < 0)
        return false;
    Packet packet(av_packet_alloc());
    // One frame in can give no packet or several, since a video encoder holds pictures back to
    // reorder them. EAGAIN means that it wants more input and EOF that it is drained; both are
    // normal ends.
    for (;;) {
        const int r = avcodec_receive_packet(codec, packet.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return false;
        // Without a duration the last picture falls outside the file's edit list.
        if (packet->duration == 0 && codec->codec_type == AVMEDIA_TYPE_VIDEO)
            packet->duration = 1;
        // The muxer may replace the stream's time base when it writes the header, so codec ticks
        // are converted here. From 1/25 to 1/12800, for example, pts 3 becomes 1536.
        av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // This call takes over the packet's data and leaves the packet blank, ready for the next
        // round.
        if (av_interleaved_write_frame(out, packet.get()) < 0)
            return false;
    }
}

// The music as AAC, cut at the video's length. Its stream is added before the header;
// its packets are written first, the interleaver holds the small audio until video comes.
class MusicTrack
{
public:
    // Must run before the header is written, since it adds a stream to out. That happens after
    // decoder and encoder have opened, so a file without usable audio leaves out unchanged.
    bool open(AVFormatContext *out, const QString &musicPath)
    {
        AVFormatContext *rawInput = nullptr;
        if (avformat_open_input(&rawInput, QFile::encodeName(musicPath).constData(), nullptr, nullptr) < 0)
            return false;
        // On failure avformat_open_input frees the context itself, so ownership is taken only
        // after it succeeds.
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
        // The encoder's side is fixed: 44.1 kHz, stereo, planar float, the sample format of
        // FFmpeg's own AAC encoder. The resampler set up below brings the decoder's rate, layout
        // and format to it.
        m_encoder->sample_rate = 44100;
        av_channel_layout_default(&m_encoder->ch_layout, 2);
        m_encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
        m_encoder->bit_rate = 128000;
        // One tick per sample, so a frame's pts is the number of samples before it.
        m_encoder->time_base = AVRational{1, m_encoder->sample_rate};
        // MP4 keeps the codec's set-up data in the file header instead of the packets. The encoder
        // has to know this before it is opened.
        if (out->oformat->flags & AVFMT_GLOBALHEADER)
            m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(m_encoder.get(), aac, nullptr) < 0)
            return false;
        m_stream = avformat_new_stream(out, nullptr);
        if (!m_stream)
            return false;
        // Copied after avcodec_open2, because opening fills in the set-up data and frame size that
        // the container needs.
        avcodec_parameters_from_context(m_stream->codecpar, m_encoder.get());
        m_stream->time_base = m_encoder->time_base;
        SwrContext *rawSwr = nullptr;
        if (swr_alloc_set_opts2(&rawSwr, &m_encoder->ch_layout, m_encoder->sample_fmt, m_encoder->sample_rate,
                                &m_decoder->ch_layout, m_decoder->sample_fmt, m_decoder->sample_rate, 0, nullptr) < 0)
            return false;
        m_swr.reset(rawSwr);
        return swr_init(m_swr.get()) >= 0;
    }

    // Decodes, resamples, regroups into encoder-sized frames and encodes, until the music ends or
    // the wanted length is reached. It needs a successful open() and a header already written.
    bool write(AVFormatContext *out, double seconds)
    {
        AVCodecContext *encoder = m_encoder.get();
        // Decoded frames seldom have the size the encoder asks for, so samples gather here in
        // between. The fifo grows by itself when more is written than it was allocated for.
        std::unique_ptr<AVAudioFifo, FifoFree> fifo(av_audio_fifo_alloc(encoder->sample_fmt, 2, encoder->frame_size));
        // The length in samples, reached in whole frames. For 2.5 seconds it is 110250; with
        // frames of 1024 samples the loop stops after 108 of them, at 110592.
        const qint64 wanted = qint64(seconds * encoder->sample_rate);
        qint64 produced = 0;
        Packet packet(av_packet_alloc());
        Frame decoded(av_frame_alloc());
        bool ended = false;
        while (!ended && produced < wanted) {
            if (av_read_frame(m_input.get(), packet.get()) < 0) {
                ended = true;
                // A null packet starts draining, so that frames still inside the decoder come out
                // in the loop below.
                avcodec_send_packet(m_decoder.get(), nullptr);
            } else {
                // Packets of other streams, such as cover art, are dropped.
                if (packet->stream_index == m_index)
                    avcodec_send_packet(m_decoder.get(), packet.get());
                av_packet_unref(packet.get());
            }
            while (avcodec_receive_frame(m_decoder.get(), decoded.get()) == 0) {
                // An upper bound that includes samples the resampler kept from earlier calls; the
                // real number is what swr_convert returns.
                const int room = swr_get_out_samples(m_swr.get(), decoded->nb_samples);
                uint8_t **buffers = nullptr;
                if (room <= 0 || av_samples_alloc_array_and_samples(&buffers, nullptr, 2, room, encoder->sample_fmt, 0) < 0)
                    return false;
                const int converted = swr_convert(m_swr.get(), buffers, room,
                                                  const_cast<const uint8_t **>(decoded->extended_data), decoded->nb_samples);
                if (converted > 0)
                    av_audio_fifo_write(fifo.get(), reinterpret_cast<void **>(buffers), converted);
                // All channels share one block that starts at buffers[0]. The array of pointers is
                // a separate allocation, so both are freed, the block first.
                av_freep(&buffers[0]);
                av_freep(&buffers);
                // The length is tested here as well, since one decoded frame can complete several
                // encoder frames.
                while (av_audio_fifo_size(fifo.get()) >= encoder->frame_size && produced < wanted) {
                    // A new frame each time, because the encoder may still hold a reference to the
                    // one before.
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
        // Flushes the encoder, which holds back some frames. Only the sound is complete after
        // this; the trailer is left to the video's side.
        return encode(out, encoder, m_stream, nullptr);
    }

private:
    std::unique_ptr<AVFormatContext, InputFree> m_input;
    Codec m_decoder;
    Codec m_encoder;
    std::unique_ptr<SwrContext, SwrFree> m_swr;
    // Owned by the output context, not by this object.
    AVStream *m_stream = nullptr;
    int m_index = -1;
};

// The picture stream of an MP4: opened, optionally given more streams, begun, fed and
// finished. A writer that was not finished removes its file.
class VideoWriter : public VideoStream
{
public:
    // m_out is still set here only when finish() was not reached. It is released first, so the
    // file is closed before it is removed.
    ~VideoWriter() override
    {
        if (m_out) {
            m_out.reset();
            QFile::remove(m_path);
        }
    }

    // bitRate 0 keeps the encoder's own quality-based rate.
    bool open(const QString &path, const QSize &size, int bitRate, int fps)
    {
        m_path = path;
        m_size = size;
        const QByteArray name = QFile::encodeName(path);
        AVFormatContext *rawOut = nullptr;
        if (avformat_alloc_output_context2(&rawOut, nullptr, "mp4", name.constData()) < 0)
            return false;
        m_out.reset(rawOut);
        // x264 when the FFmpeg build carries it, otherwise the built-in MPEG-4 encoder.
        const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
        if (!codec)
            codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        if (!codec)
            return false;
        m_codec.reset(avcodec_alloc_context3(codec));
        m_codec->width = size.width();
        m_codec->height = size.height();
        m_codec->pix_fmt = AV_PIX_FMT_YUV420P;
        // One tick per picture: at 25 frames a second, picture 50 is shown at 2 seconds.
        m_codec->time_base = AVRational{1, fps};
        m_codec->framerate = AVRational{fps, 1};
        // Puts at most one second between key frames, which bounds how far a player must decode
        // after a seek.
        m_codec->gop_size = fps;
        // As many encoder threads as the machine has, as the command-line tool does.
        m_codec->thread_count = 0;
        if (bitRate > 0)
            m_codec->bit_rate = bitRate;
        if (m_out->oformat->flags & AVFMT_GLOBALHEADER)
            m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary *options = nullptr;
        // The preset is an x264 option that the MPEG-4 encoder does not know. Entries the encoder
        // did not use stay in the dictionary, so it is freed whether or not opening worked.
        if (codec->id == AV_CODEC_ID_H264)
            av_dict_set(&options, "preset", kX264Preset, 0);
        const int opened = avcodec_open2(m_codec.get(), codec, &options);
        av_dict_free(&options);
        if (opened < 0)
            return false;
        m_stream = avformat_new_stream(m_out.get(), nullptr);
        if (!m_stream)
            return false;
        avcodec_parameters_from_context(m_stream->codecpar, m_codec.get());
        m_stream->time_base = m_codec->time_base;
        // Bands of even height convert on their own, side by side.
        const int bands = size.height() >= kBandCount * kMinBandHeight ? kBandCount : 1;
        // Rounded down to an even number, because one chroma row covers two picture rows and a
        // band must not start between them. The last band takes the rest: 270 rows give bands of
        // 66 at 0, 66 and 132, and one of 72 at 198.
        const int bandHeight = (size.height() / bands) & ~1;
        for (int band = 0, top = 0; band < bands; ++band, top += bandHeight) {
            const int height = band == bands - 1 ? size.height() - top : bandHeight;
            // Input and output have the same size, so just the pixel format changes. Each band
            // gets a context of its own, since a context keeps state and cannot serve two threads
            // at once.
            SwsContext *context = sws_getContext(size.width(), height, AV_PIX_FMT_BGRA, size.width(), height,
                                                 AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!context)
                return false;
            m_bands.push_back({std::unique_ptr<SwsContext, SwsFree>(context), top, height});
        }
        m_frame.reset(av_frame_alloc());
        m_frame->format = AV_PIX_FMT_YUV420P;
        m_frame->width = size.width();
        m_frame->height = size.height();
        if (av_frame_get_buffer(m_frame.get(), 0) < 0)
            return false;
        // Opens the file but writes no header, which leaves the caller free to add streams through
        // output() before begin().
        return avio_open(&m_out->pb, name.constData(), AVIO_FLAG_WRITE) >= 0;
    }

    // Lent so that the music can add its stream and packets; the writer stays the owner, and the
    // pointer is null after finish().
    AVFormatContext *output() const { return m_out.get(); }
    // m_pts goes up by one with each picture, so it doubles as their count.
    int frameCount() const override { return int(m_pts); }

    // Call it once, after the last stream has been added and before the first packet is written.
    bool begin() { return avformat_write_header(m_out.get(), nullptr) >= 0; }

    bool write(const QImage &picture) override
    {
        // A picture of another size is stretched to fit, without keeping its proportions.
        QImage shown = picture.size() == m_size ? picture
                                                : picture.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // On little-endian machines both accepted formats store blue, green, red and a fourth
        // byte, the BGRA order the scaler was set up for. The fourth byte has no counterpart in
        // YUV420P.
        if (shown.format() != QImage::Format_RGB32 && shown.format() != QImage::Format_ARGB32)
            shown = shown.convertToFormat(QImage::Format_RGB32);
        // The encoder may still refer to the previous picture's buffers. In that case the frame
        // gets new ones here, so that a queued picture is not painted over.
        if (av_frame_make_writable(m_frame.get()) < 0)
            return false;
        const AVFrame *frame = m_frame.get();
        auto convert = [&shown, frame](const Band &band) {
            // The scaler reads four planes of each side, whatever the formats use.
            const uint8_t *source[kScalerPlanes] = {shown.constScanLine(band.top)};
            const int stride[kScalerPlanes] = {int(shown.bytesPerLine())};
            // The chroma planes have half as many rows as the luma plane: a band starting at
            // picture row 270 starts at chroma row 135.
            uint8_t *planes[kScalerPlanes] = {frame->data[0] + band.top * frame->linesize[0],
                                              frame->data[1] + band.top / 2 * frame->linesize[1],
                                              frame->data[2] + band.top / 2 * frame->linesize[2]};
            // Each band is handed over as a whole picture starting at row 0; its place in the
            // frame is already in the pointers.
            sws_scale(band.sws.get(), source, stride, 0, band.height, planes, frame->linesize);
        };
        // One band is converted on this thread. blockingMap returns after the last band is done,
        // so the frame is complete before it is encoded.
        if (m_bands.size() == 1)
            convert(m_bands.front());
        else
            QtConcurrent::blockingMap(m_bands, convert);
        m_frame->pts = m_pts++;
        return encode(m_out.get(), m_codec.get(), m_stream, m_frame.get());
    }

    bool finish() override
    {
        // Pictures still queued in the encoder must be written before the trailer, where the MP4
        // muxer completes its index.
        const bool written = encode(m_out.get(), m_codec.get(), m_stream, nullptr) && av_write_trailer(m_out.get()) >= 0;
        // Closes the file, and tells the destructor that nothing is left to remove. No write() may
        // follow.
        m_out.reset();
        if (!written)
            QFile::remove(m_path);
        return written;
    }

private:
    static constexpr const char *kX264Preset = "veryfast";
    QString m_path;
    QSize m_size;
    std::unique_ptr<AVFormatContext, OutputFree> m_out;
    Codec m_codec;
    AVStream *m_stream = nullptr;
    // A horizontal strip of the picture with its own converter. The strips do not overlap, so
    // threads can fill the same frame without locking.
    struct Band
    {
        std::unique_ptr<SwsContext, SwsFree> sws;
        int top = 0;
        int height = 0;
    };
    static constexpr int kBandCount = 4;
    static constexpr int kScalerPlanes = 4;
    // Pictures with fewer than 4 * 64 = 256 rows stay in one band.
    static constexpr int kMinBandHeight = 64;
    std::vector<Band> m_bands;
    Frame m_frame;
    int64_t m_pts = 0;
};

// Opens a media file and reads enough of it to know its streams. Null means that either step
// failed; the pointer already owns the context when the second one does.
std::unique_ptr<AVFormatContext, InputFree> openInput(const QString &path)
{
    AVFormatContext *raw = nullptr;
    if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return nullptr;
    std::unique_ptr<AVFormatContext, InputFree> input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return nullptr;
    return input;
}


// Reads headerless 16-bit little-endian stereo samples, one encoder frame at a time. Once the
// output is being created, a failure removes it.
bool pcmToMP3(const QString &pcmPath, const QString &mp3Path, int sampleRate)
{
    constexpr int kChannels = 2;
    constexpr int kBytesPerFrame = kChannels * 2;
    constexpr int kBitRate = 128000;
    QFile pcm(pcmPath);
    if (sampleRate <= 0 || !pcm.open(QIODevice::ReadOnly) || pcm.size() < kBytesPerFrame)
        return false;
    const AVCodec *mp3 = avcodec_find_encoder(AV_CODEC_ID_MP3);
    if (!mp3)
        return false;
    const QByteArray name = QFile::encodeName(mp3Path);
    AVFormatContext *rawOut = nullptr;
    if (avformat_alloc_output_context2(&rawOut, nullptr, "mp3", name.constData()) < 0)
        return false;
    std::unique_ptr<AVFormatContext, OutputFree> out(rawOut);
    Codec encoder(avcodec_alloc_context3(mp3));
    encoder->sample_rate = sampleRate;
    av_channel_layout_default(&encoder->ch_layout, kChannels);
    encoder->sample_fmt = AV_SAMPLE_FMT_S16P;
    encoder->bit_rate = kBitRate;
    encoder->time_base = AVRational{1, sampleRate};
    AVStream *stream = avformat_new_stream(out.get(), nullptr);
    if (!stream || avcodec_open2(encoder.get(), mp3, nullptr) < 0)
        return false;
    avcodec_parameters_from_context(stream->codecpar, encoder.get());
    stream->time_base = encoder->time_base;
    // Closes the output before removing it; the steps that follow the attempt to create the file
    // leave through here.
    auto fail = [&] {
        out.reset();
        QFile::remove(mp3Path);
        return false;
    };
    if (avio_open(&out->pb, name.constData(), AVIO_FLAG_WRITE) < 0)
        return fail();
    if (avformat_write_header(out.get(), nullptr) < 0)
        return fail();
    // An MPEG-1 Layer III frame holds 1152 samples, which serves when the encoder names no size.
    const int samplesPerFrame = encoder->frame_size > 0 ? encoder->frame_size : 1152;
    Frame frame(av_frame_alloc());
    frame->nb_samples = samplesPerFrame;
    frame->format = encoder->sample_fmt;
    frame->sample_rate = sampleRate;
    av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return fail();
    int64_t pts = 0;
    // One block fills one frame: 1152 samples of 4 bytes make 4608 bytes.
    QByteArray block(samplesPerFrame * kBytesPerFrame, Qt::Uninitialized);
    for (;;) {
        const qint64 got = pcm.read(block.data(), block.size());
        if (got < 0)
            return fail();
        // Bytes at the end that do not make a full pair of samples are ignored: 10 bytes count as
        // 2 samples. Zero samples end the loop.
        const int samples = int(got / kBytesPerFrame);
        if (samples == 0)
            break;
        if (av_frame_make_writable(frame.get()) < 0)
            return fail();
        // Interleaved to planar; the tail of the last frame is silence.
        auto *left = reinterpret_cast<int16_t *>(frame->data[0]);
        auto *right = reinterpret_cast<int16_t *>(frame->data[1]);
        const uchar *bytes = reinterpret_cast<const uchar *>(block.constData());
        for (int i = 0; i < samplesPerFrame; ++i) {
            left[i] = i < samples ? qFromLittleEndian<qint16>(bytes + i * kBytesPerFrame) : 0;
            // The right channel's sample follows the left one by two bytes.
            right[i] = i < samples ? qFromLittleEndian<qint16>(bytes + i * kBytesPerFrame + 2) : 0;
        }
        frame->pts = pts;
        // Advances by the full frame even when its tail is padding, which keeps the timestamps
        // evenly spaced.
        pts += samplesPerFrame;
        if (!encode(out.get(), encoder.get(), stream, frame.get()))
            return fail();
    }
    if (!encode(out.get(), encoder.get(), stream, nullptr) || av_write_trailer(out.get()) < 0)
        return fail();
    out.reset();
    return true;
}

// Copies compressed packets of the best video and the best audio stream into a new MP4. The work
// goes to a part file that is renamed at the end, so until then an existing outputPath stays as it
// was.
bool addMusic(const QString &videoPath, const QString &musicPath, const QString &outputPath)
{
    auto video = openInput(videoPath);
    auto music = openInput(musicPath);
    if (!video || !music)
        return false;
    const int videoIndex = av_find_best_stream(video.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int musicIndex = av_find_best_stream(music.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (videoIndex < 0 || musicIndex < 0)
        return false;
    const QFileInfo target(outputPath);
    // For /videos/a.mp4 this is /videos/.a.mp4.part. Being in the same folder keeps it on the same
    // file system, which rename needs.
    const QString temporary = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    const QByteArray name = QFile::encodeName(temporary);
    AVFormatContext *rawOut = nullptr;
    // The format is given by name, since it cannot be told from the .part ending.
    if (avformat_alloc_output_context2(&rawOut, nullptr, "mp4", name.constData()) < 0)
        return false;
    std::unique_ptr<AVFormatContext, OutputFree> out(rawOut);
    // Slot 0 is the video and slot 1 the music, in these arrays and the ones below.
    AVFormatContext *inputs[2] = {video.get(), music.get()};
    const int indexes[2] = {videoIndex, musicIndex};
    AVStream *streams[2] = {};
    for (int i = 0; i < 2; ++i) {
        streams[i] = avformat_new_stream(out.get(), nullptr);
        if (!streams[i] || avcodec_parameters_copy(streams[i]->codecpar, inputs[i]->streams[indexes[i]]->codecpar) < 0)
            return false;
        // The tag comes from the source container and may not be valid in MP4; zero lets the muxer
        // choose its own.
        streams[i]->codecpar->codec_tag = 0;
        // A hint to the muxer, which may settle on another base in the header; the loop below
        // therefore converts timestamps packet by packet.
        streams[i]->time_base = inputs[i]->streams[indexes[i]]->time_base;
    }
    auto fail = [&] {
        out.reset();
        QFile::remove(temporary);
        return false;
    };
    if (avio_open(&out->pb, name.constData(), AVIO_FLAG_WRITE) < 0)
        return fail();
    if (avformat_write_header(out.get(), nullptr) < 0)
        return fail();
    const AVStream *videoIn = video->streams[videoIndex];
    // Seconds from the stream's own duration, for example 250 ticks of 1/25 make 10. Where the
    // stream does not state one, the whole file's duration serves, counted in microseconds.
    const double videoSeconds = videoIn->duration > 0 ? videoIn->duration * av_q2d(videoIn->time_base)
                                                      : video->duration / double(AV_TIME_BASE);
    // Merges the two inputs by time, the music only while it is inside the video.
    Packet pending[2] = {Packet(av_packet_alloc()), Packet(av_packet_alloc())};
    bool has[2] = {false, false};
    int written[2] = {0, 0};
    // Loads the next packet of the chosen stream into pending[i]. False means the end of that
    // input, a read error, or music that has reached the video's end.
    auto next = [&](int i) {
        for (;;) {
            if (av_read_frame(inputs[i], pending[i].get()) < 0)
                return false;
            if (pending[i]->stream_index == indexes[i])
                break;
            av_packet_unref(pending[i].get());
        }
        if (i == 1) {
            const AVStream *in = inputs[1]->streams[indexes[1]];
            // The decoding time stands in for a missing presentation time, and a packet with
            // neither is let through. For a 10-second video, music starting at 9.99 seconds is
            // kept whole and music starting at 10 is not.
            const int64_t start = pending[1]->pts != AV_NOPTS_VALUE ? pending[1]->pts : pending[1]->dts;
            if (start != AV_NOPTS_VALUE && start * av_q2d(in->time_base) >= videoSeconds) {
                av_packet_unref(pending[1].get());
                return false;
            }
        }
        return true;
    };
    has[0] = next(0);
    has[1] = next(1);
    while (has[0] || has[1]) {
        int pick = has[0] ? 0 : 1;
        // The earlier decoding time goes first, and the video wins a tie. av_compare_ts compares
        // values in different time bases directly.
        if (has[0] && has[1]) {
            const AVStream *v = inputs[0]->streams[indexes[0]];
            const AVStream *m = inputs[1]->streams[indexes[1]];
            if (av_compare_ts(pending[1]->dts, m->time_base, pending[0]->dts, v->time_base) < 0)
                pick = 1;
        }
        AVPacket *packet = pending[pick].get();
        av_packet_rescale_ts(packet, inputs[pick]->streams[indexes[pick]]->time_base, streams[pick]->time_base);
        packet->stream_index = streams[pick]->index;
        // The byte position refers to the source file; -1 marks it as unknown.
        packet->pos = -1;
        // Writing takes over the packet's data, so the slot is empty when next() fills it again.
        if (av_interleaved_write_frame(out.get(), packet) < 0)
            return fail();
        ++written[pick];
        has[pick] = next(pick);
    }
    // A result that lacks packets from either input counts as a failure.
    if (av_write_trailer(out.get()) < 0 || written[0] == 0 || written[1] == 0)
        return fail();
    out.reset();
    // The output has been closed by now, so its data is written out before the name changes. On
    // POSIX systems rename replaces an existing file in one step.
    if (::rename(name.constData(), QFile::encodeName(outputPath).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

// Offers the routines above through the VideoCodecs interface. It keeps no state of its own; the
// log level it sets holds for the whole process.
class FfmpegCodecs : public VideoCodecs
{
public:
    FfmpegCodecs()
    {
        // The encoders' statistics are not for the log.
        av_log_set_level(AV_LOG_WARNING);
    }

    std::unique_ptr<VideoStream> open(const QString &path, const QSize &size, int bitRate, int fps,
                                      const QString &musicPath, double musicSeconds) override
    {
        auto writer = std::make_unique<VideoWriter>();
        // On this and the later failures the writer's destructor cleans up, so the caller gets
        // null and no half-made video.
        if (!writer->open(path, size, bitRate, fps))
            return nullptr;
        // Needed during this call only: its stream belongs to the output, and write() has flushed
        // its encoder.
        MusicTrack music;
        // An empty path or a missing file is no error; the video is then made without sound.
        const bool withMusic = !musicPath.isEmpty() && QFileInfo::exists(musicPath) && music.open(writer->output(), musicPath);
        if (!writer->begin())
            return nullptr;
        if (withMusic && !music.write(writer->output(), musicSeconds))
            return nullptr;
        return writer;
    }

    bool pcmToMP3(const QString &pcmPath, const QString &mp3Path, int sampleRate) override
    {
        // The leading :: picks the free function. The bare name would call this method again
        // without end.
        return ::pcmToMP3(pcmPath, mp3Path, sampleRate);
    }

    bool addMusic(const QString &videoPath, const QString &musicPath, const QString &outputPath) override
    {
        return ::addMusic(videoPath, musicPath, outputPath);
    }
};

} // namespace

extern "C" Q_DECL_EXPORT VideoCodecs *inkvaneVideoCodecs()
{
    // Built on the first call and shared by later ones. The caller must not delete it.
    static FfmpegCodecs codecs;
    return &codecs;
}
