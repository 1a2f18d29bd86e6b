/*
 * Decodes a video held in an IVideoInput with the FFmpeg libraries, one step per DecodeNext call,
 * into BGRA pictures and interleaved stereo float sound. Open routes FFmpeg's reads and seeks
 * through ReadInput and SeekInput and limits probing to kContainers. It opens the best video
 * stream and, when a sound rate is asked for, an audio stream related to it. DecodeNext alternates
 * between Feed, which sends one packet to its stream's decoder and marks that decoder as
 * receiving, and Receive, which takes one frame and converts it with a cached scaler or resampler.
 * At the end of the file Feed drains the video decoder, then the sound decoder, and End comes once
 * both are done.
 */
#include "PLATFORM/FFMPEG/FfmpegLibrary.h"
#include "PLATFORM/IVideoDecoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <mutex>

namespace navarel::platform {

namespace {

// Size of the buffer FFmpeg reads the input through; the AVIO context owns it after Open.
constexpr int kIoBufferSize = 32 * 1024;
// The containers games ship videos in. Demuxers of playlists and of other
// files by name are left out: a video never makes the decoder open anything
// but its own bytes.
constexpr const char* kContainers = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,ogg,mpeg,mpegts,avi,asf,flv";
// A file whose packets fail to decode this many times in a row is broken
// beyond what skipping a damaged packet can help.
constexpr int kMaxFailuresInARow = 64;
// BGRA output, so a row of a 640-pixel picture takes 2560 bytes.
constexpr int kBytesPerPixel = 4;

// Deleters for the unique_ptr members; each hands its object to the freeing function of the loaded
// FFmpeg library.
struct FormatCloser {
    void operator()(AVFormatContext* context) const { Ffmpeg().avformat_close_input(&context); }
};
struct CodecCloser {
    void operator()(AVCodecContext* context) const { Ffmpeg().avcodec_free_context(&context); }
};
struct FrameCloser {
    void operator()(AVFrame* frame) const { Ffmpeg().av_frame_free(&frame); }
};
struct PacketCloser {
    void operator()(AVPacket* packet) const { Ffmpeg().av_packet_free(&packet); }
};
struct IoCloser {
    void operator()(AVIOContext* io) const
    {
        // The buffer is freed through io->buffer, the context's current one, and only then the
        // context itself.
        Ffmpeg().av_freep(&io->buffer);
        Ffmpeg().avio_context_free(&io);
    }
};
struct ScalerCloser {
    void operator()(SwsContext* scaler) const { Ffmpeg().sws_freeContext(scaler); }
};
struct ResamplerCloser {
    void operator()(SwrContext* resampler) const { Ffmpeg().swr_free(&resampler); }
};

// Turns an FFmpeg error code into the text av_strerror gives for it, for the error messages built
// below.
std::string DescribeError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    Ffmpeg().av_strerror(code, text, sizeof text);
    return text;
}

// Checked on the stream parameters at Open and again on each decoded frame, since frames can
// differ in size from the parameters. The product is taken in 64 bits so two large int sizes
// cannot overflow before the comparison with kMaxPixels.
bool IsPictureSizeAccepted(int width, int height)
{
    return width > 0 && height > 0 && width <= IVideoDecoder::kMaxDimension && height <= IVideoDecoder::kMaxDimension &&
        std::int64_t {width} * height <= IVideoDecoder::kMaxPixels;
}

// One decoder of a stream and the stream's index.
struct CStreamDecoder {
    // -1 until OpenStream succeeds; Feed compares each packet's stream index with it.
    int index = -1;
    std::unique_ptr<AVCodecContext, CodecCloser> codec;
    // Set when the decoder has given its last frame while draining, or when it refuses the drain
    // signal.
    bool ended = false;
};

class CFfmpegVideoDecoder final : public IVideoDecoder {
public:
    CFfmpegVideoDecoder() = default;
    CFfmpegVideoDecoder(const CFfmpegVideoDecoder&) = delete;
    CFfmpegVideoDecoder& operator=(const CFfmpegVideoDecoder&) = delete;
    ~CFfmpegVideoDecoder() override
    {
        // A layout is kept only once FFmpeg is loaded.
        if (m_resamplerFormat >= 0)
            Ffmpeg().av_channel_layout_uninit(&m_resamplerLayout);
    }

    bool Open(std::unique_ptr<IVideoInput> input, int soundRate, std::string& error) override;
    const CVideoInfo& GetInfo() const override { return m_info; }
    Output DecodeNext(CVideoPicture& picture, std::vector<float>& sound, std::string& error) override;

private:
    static int ReadInput(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t SeekInput(void* opaque, std::int64_t offset, int whence);
    // Installed as io_open, so any further resource a demuxer tries to open fails with EPERM.
    static int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

    // Returns true on failure with error set; related is the stream index the pick should belong
    // with, -1 for none.
    [[nodiscard]] bool OpenStream(CStreamDecoder& stream, AVMediaType type, int related, std::string& error);
    // Takes the next decoded frame of the receiving decoder, if any.
    Output Receive(CVideoPicture& picture, std::vector<float>& sound, std::string& error);
    Output ConvertPicture(CVideoPicture& picture, std::string& error);
    Output ConvertSound(std::vector<float>& sound);
    // Reads the next packet and hands it to its decoder; at the end of the
    // file the decoders are drained one after the other.
    Output Feed(std::string& error);
    // Counts consecutive failures: the first 63 return Nothing so a damaged packet is skipped, and
    // the 64th becomes Error with the given text. Receive resets the count after each frame it
    // gets.
    Output CountFailure(std::string& error, const char* what, int code);

    std::unique_ptr<IVideoInput> m_input;
    // Byte offset in the input, kept by ReadInput and SeekInput so SEEK_CUR has a base.
    std::int64_t m_position = 0;
    // Output sound rate in samples per second; 0 or less leaves the audio stream unopened.
    int m_soundRate = 0;
    CVideoInfo m_info;
    std::unique_ptr<AVIOContext, IoCloser> m_io;
    std::unique_ptr<AVFormatContext, FormatCloser> m_format;
    CStreamDecoder m_video;
    CStreamDecoder m_sound;
    std::unique_ptr<AVFrame, FrameCloser> m_frame;
    std::unique_ptr<AVPacket, PacketCloser> m_packet;
    std::unique_ptr<SwsContext, ScalerCloser> m_scaler;
    std::unique_ptr<SwrContext, ResamplerCloser> m_resampler;
    // The sound format the resampler was made for.
    AVChannelLayout m_resamplerLayout {};
    // -1 until a resampler is made, which also tells the destructor whether m_resamplerLayout
    // holds a copied layout.
    int m_resamplerFormat = -1;
    int m_resamplerRate = 0;
    // The decoder whose frames are taken next; null when it needs a packet.
    CStreamDecoder* m_receiving = nullptr;
    bool m_fileEnded = false;
    int m_failuresInARow = 0;
    // Stream time of the first picture that had one; later picture times are measured from it.
    std::int64_t m_firstPicturePts = AV_NOPTS_VALUE;
    // Time of the last picture returned, -1 before the first.
    std::int64_t m_lastPictureMs = -1;
};

// AVIO read callback: a negative Read becomes an I/O error and zero bytes the end of file, as
// FFmpeg expects them reported.
int CFfmpegVideoDecoder::ReadInput(void* opaque, std::uint8_t* buffer, int size)
{
    auto& self = *static_cast<CFfmpegVideoDecoder*>(opaque);
    const std::int64_t got = self.m_input->Read(buffer, size);
    if (got < 0)
        return AVERROR(EIO);
    if (got == 0)
        return AVERROR_EOF;
    self.m_position += got;
    return static_cast<int>(got);
}

// AVIO seek callback. AVSEEK_SIZE asks only for the size, and the AVSEEK_FORCE bit is ignored. The
// target must lie in 0..size and a nonzero Seek result counts as failure; SEEK_CUR with offset
// -100 at position 50 gives -50 and is refused.
std::int64_t CFfmpegVideoDecoder::SeekInput(void* opaque, std::int64_t offset, int whence)
{
    auto& self = *static_cast<CFfmpegVideoDecoder*>(opaque);
    const std::int64_t size = self.m_input->GetSize();
    if ((whence & AVSEEK_SIZE) != 0)
        return size;
    std::int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = self.m_position; break;
    case SEEK_END: base = size; break;
    default: return -1;
    }
    std::int64_t target = 0;
    if (__builtin_add_overflow(base, offset, &target) || target < 0 || target > size || self.m_input->Seek(target))
        return -1;
    self.m_position = target;
    return target;
}

bool CFfmpegVideoDecoder::OpenStream(CStreamDecoder& stream, AVMediaType type, int related, std::string& error)
{
    const AVCodec* codec = nullptr;
    // Finds the best stream of the type and its decoder in one call.
    const int index = Ffmpeg().av_find_best_stream(m_format.get(), type, -1, related, &codec, 0);
    if (index < 0 || codec == nullptr) {
        error = index == AVERROR_DECODER_NOT_FOUND ? "no decoder for the stream's codec" : "no stream of that kind";
        return true;
    }
    stream.codec.reset(Ffmpeg().avcodec_alloc_context3(codec));
    if (!stream.codec) {
        error = "out of memory";
        return true;
    }
    AVStream& format = *m_format->streams[index];
    int result = Ffmpeg().avcodec_parameters_to_context(stream.codec.get(), format.codecpar);
    if (result >= 0) {
        // The player decodes on a thread of its own; one decoding thread
        // keeps the cost predictable.
        stream.codec->thread_count = 1;
        // Frame timestamps are then given in the stream's own time base.
        stream.codec->pkt_timebase = format.time_base;
        result = Ffmpeg().avcodec_open2(stream.codec.get(), codec, nullptr);
    }
    if (result < 0) {
        error = "the decoder refused the stream: " + DescribeError(result);
        stream.codec.reset();
        return true;
    }
    stream.index = index;
    // Open discards every stream first; only an opened stream has its packets read.
    format.discard = AVDISCARD_DEFAULT;
    return false;
}

bool CFfmpegVideoDecoder::Open(std::unique_ptr<IVideoInput> input, int soundRate, std::string& error)
{
    // Returns true on failure with error set; members set up before a failure stay and are freed
    // with the decoder.
    if (LoadFfmpegLibrary(error) == nullptr)
        return true;
    // The engine reports what fails itself; FFmpeg's own chatter about
    // damaged packets would only fill standard error.
    static std::once_flag quiet;
    // The log level is process-wide, so it is set once for all decoders.
    std::call_once(quiet, [] { Ffmpeg().av_log_set_level(AV_LOG_QUIET); });
    m_input = std::move(input);
    m_soundRate = soundRate;
    // The buffer comes from av_malloc because FFmpeg frees it; once the context exists IoCloser
    // does so.
    auto* buffer = static_cast<std::uint8_t*>(Ffmpeg().av_malloc(kIoBufferSize));
    if (buffer == nullptr) {
        error = "out of memory";
        return true;
    }
    // Write flag 0 makes it read-only; this object is the opaque pointer handed back to both
    // callbacks.
    m_io.reset(Ffmpeg().avio_alloc_context(buffer, kIoBufferSize, 0, this, &ReadInput, nullptr, &SeekInput));
    if (!m_io) {
        Ffmpeg().av_free(buffer);
        error = "out of memory";
        return true;
    }
    AVFormatContext* format = Ffmpeg().avformat_alloc_context();
    if (format == nullptr) {
        error = "out of memory";
        return true;
    }
    // With AVFMT_FLAG_CUSTOM_IO, closing the format context leaves the caller's AVIO context to
    // its own deleter.
    format->pb = m_io.get();
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->io_open = &RefuseOpen;
    AVDictionary* options = nullptr;
    Ffmpeg().av_dict_set(&options, "format_whitelist", kContainers, 0);
    // No URL and no forced format: the container is probed from the bytes, among kContainers only.
    const int opened = Ffmpeg().avformat_open_input(&format, nullptr, nullptr, &options);
    Ffmpeg().av_dict_free(&options);
    if (opened < 0) {
        // avformat_open_input frees the context when it fails.
        error = "not a video container: " + DescribeError(opened);
        return true;
    }
    m_format.reset(format);
    // Reads ahead as needed to fill in codec parameters such as the picture size checked below.
    const int found = Ffmpeg().avformat_find_stream_info(format, nullptr);
    if (found < 0) {
        error = "the streams cannot be read: " + DescribeError(found);
        return true;
    }
    // Every stream starts discarded; OpenStream re-enables the ones decoded, so the demuxer skips
    // the rest.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = AVDISCARD_ALL;

    if (OpenStream(m_video, AVMEDIA_TYPE_VIDEO, -1, error)) {
        error = "video: " + error;
        return true;
    }
    if (!IsPictureSizeAccepted(m_video.codec->width, m_video.codec->height)) {
        error = "the picture size " + std::to_string(m_video.codec->width) + "x" +
            std::to_string(m_video.codec->height) + " is not accepted";
        return true;
    }
    m_info.width = m_video.codec->width;
    m_info.height = m_video.codec->height;
    const AVRational rate = Ffmpeg().av_guess_frame_rate(format, format->streams[m_video.index], nullptr);
    // Example: 30000/1001 frames per second gives 1000 * 1001 / 30000, rounded to 33 ms; an
    // unknown rate leaves frameDurationMs as it was.
    if (rate.num > 0 && rate.den > 0)
        m_info.frameDurationMs = std::clamp<std::int64_t>(Ffmpeg().av_rescale(1000, rate.den, rate.num), 1, 1000);

    std::string soundError;
    // A missing or unplayable sound stream is no error: soundError is dropped and the video plays
    // without sound.
    if (m_soundRate > 0 && !OpenStream(m_sound, AVMEDIA_TYPE_AUDIO, m_video.index, soundError))
        m_info.hasSound = true;

    m_frame.reset(Ffmpeg().av_frame_alloc());
    m_packet.reset(Ffmpeg().av_packet_alloc());
    if (!m_frame || !m_packet) {
        error = "out of memory";
        return true;
    }
    return false;
}

IVideoDecoder::Output CFfmpegVideoDecoder::CountFailure(std::string& error, const char* what, int code)
{
    if (++m_failuresInARow < kMaxFailuresInARow)
        return Output::Nothing;
    error = std::string(what) + ": " + DescribeError(code);
    return Output::Error;
}

// One step per call: Nothing means call again, Picture means picture was filled, Sound means
// samples were appended to sound.
IVideoDecoder::Output CFfmpegVideoDecoder::DecodeNext(
    CVideoPicture& picture, std::vector<float>& sound, std::string& error)
{
    if (!m_format)
        return Output::Error;
    if (m_receiving != nullptr)
        return Receive(picture, sound, error);
    return Feed(error);
}

IVideoDecoder::Output CFfmpegVideoDecoder::Receive(
    CVideoPicture& picture, std::vector<float>& sound, std::string& error)
{
    CStreamDecoder& stream = *m_receiving;
    const int result = Ffmpeg().avcodec_receive_frame(stream.codec.get(), m_frame.get());
    // EAGAIN means the decoder wants another packet; after the file has ended none will come, so
    // it also ends that stream.
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
        // Once the file has ended a decoder only drains, so it is done
        // when it has nothing more.
        if (result == AVERROR_EOF || m_fileEnded)
            stream.ended = true;
        m_receiving = nullptr;
        // End only once the file is read and the video decoder and any opened sound decoder are
        // both drained.
        return m_fileEnded && stream.ended && (m_sound.codec == nullptr || m_sound.ended) && m_video.ended
            ? Output::End
            : Output::Nothing;
    }
    if (result < 0) {
        m_receiving = nullptr;
        return CountFailure(error, "decoding failed", result);
    }
    m_failuresInARow = 0;
    // The frame is released after conversion whatever the result, ready for the next receive.
    const Output output = &stream == &m_video ? ConvertPicture(picture, error) : ConvertSound(sound);
    Ffmpeg().av_frame_unref(m_frame.get());
    return output;
}

IVideoDecoder::Output CFfmpegVideoDecoder::ConvertPicture(CVideoPicture& picture, std::string& error)
{
    const AVFrame& frame = *m_frame;
    if (!IsPictureSizeAccepted(frame.width, frame.height)) {
        error = "a picture of size " + std::to_string(frame.width) + "x" + std::to_string(frame.height) +
            " is not accepted";
        return Output::Error;
    }
    // Input and output sizes match, so the scaler only converts the pixel format to BGRA.
    // sws_getCachedContext reuses the old context when nothing changed and otherwise frees it and
    // returns another, hence release then reset.
    m_scaler.reset(Ffmpeg().sws_getCachedContext(m_scaler.release(), frame.width, frame.height,
        static_cast<AVPixelFormat>(frame.format), frame.width, frame.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr,
        nullptr, nullptr));
    if (!m_scaler) {
        error = "the picture format cannot be converted";
        return Output::Error;
    }
    picture.width = frame.width;
    picture.height = frame.height;
    const int pitch = frame.width * kBytesPerPixel;
    // Rows are packed without padding: 1920 x 1080 takes 7680 x 1080 = 8294400 bytes.
    picture.pixels.resize(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(frame.height));
    std::uint8_t* const rows[4] = {picture.pixels.data(), nullptr, nullptr, nullptr};
    const int pitches[4] = {pitch, 0, 0, 0};
    // sws_scale returns the number of rows written; anything short of the whole picture is an
    // error.
    if (Ffmpeg().sws_scale(m_scaler.get(), frame.data, frame.linesize, 0, frame.height, rows, pitches) !=
        frame.height) {
        error = "the picture cannot be converted";
        return Output::Error;
    }

    // Times count from the first picture; one without a time, or one that
    // would go back, follows the picture before it.
    const std::int64_t pts = frame.best_effort_timestamp;
    // Time for a frame without a usable stamp: 0 for the first picture, else the last time plus
    // one frame's duration.
    std::int64_t timeMs = m_lastPictureMs < 0 ? 0 : m_lastPictureMs + m_info.frameDurationMs;
    if (pts != AV_NOPTS_VALUE) {
        if (m_firstPicturePts == AV_NOPTS_VALUE)
            m_firstPicturePts = pts;
        const AVRational base = m_format->streams[m_video.index]->time_base;
        std::int64_t since = 0;
        // A difference that overflows keeps that default. Example: time base 1/90000, first pts 0
        // and this pts 3003 give 3003 * 1000 / 90000, rounded to 33 ms.
        if (!__builtin_sub_overflow(pts, m_firstPicturePts, &since))
            timeMs = Ffmpeg().av_rescale_q(since, base, AVRational {1, 1000});
    }
    // Clamping to the last time keeps times from going back: a frame computed at 20 ms after one
    // at 33 ms is reported at 33 ms.
    picture.timeMs = std::max<std::int64_t>(timeMs, std::max<std::int64_t>(m_lastPictureMs, 0));
    m_lastPictureMs = picture.timeMs;
    return Output::Picture;
}

IVideoDecoder::Output CFfmpegVideoDecoder::ConvertSound(std::vector<float>& sound)
{
    const AVFrame& frame = *m_frame;
    // Empty or malformed frames give no sound.
    if (frame.nb_samples <= 0 || frame.sample_rate <= 0 || frame.ch_layout.nb_channels <= 0)
        return Output::Nothing;
    // The resampler is rebuilt whenever the frame's sample format, rate or channel layout differs
    // from what it was made for; a failed build drops this frame's sound.
    if (!m_resampler || frame.format != m_resamplerFormat || frame.sample_rate != m_resamplerRate ||
        Ffmpeg().av_channel_layout_compare(&frame.ch_layout, &m_resamplerLayout) != 0) {
        SwrContext* resampler = nullptr;
        AVChannelLayout stereo {};
        // Output is two channels of interleaved float at m_soundRate whatever the input.
        Ffmpeg().av_channel_layout_default(&stereo, 2);
        m_resampler.reset();
        // FFmpeg 5 declares the input layout without const but only reads it.
        if (Ffmpeg().swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_FLT, m_soundRate,
                const_cast<AVChannelLayout*>(&frame.ch_layout), static_cast<AVSampleFormat>(frame.format),
                frame.sample_rate, 0, nullptr) < 0 ||
            Ffmpeg().swr_init(resampler) < 0) {
            Ffmpeg().swr_free(&resampler);
            return Output::Nothing;
        }
        m_resampler.reset(resampler);
        // The previous layout is released before the new one is copied in.
        Ffmpeg().av_channel_layout_uninit(&m_resamplerLayout);
        Ffmpeg().av_channel_layout_copy(&m_resamplerLayout, &frame.ch_layout);
        m_resamplerFormat = frame.format;
        m_resamplerRate = frame.sample_rate;
    }
    // An upper bound on the frames this input can yield, including samples the resampler still
    // holds.
    const int room = Ffmpeg().swr_get_out_samples(m_resampler.get(), frame.nb_samples);
    if (room <= 0)
        return Output::Nothing;
    const std::size_t start = sound.size();
    // Sound is appended to what the caller already has, two floats per frame; the vector then
    // shrinks to the frames produced, so room 1100 and got 1024 leave 2048 new floats.
    sound.resize(start + static_cast<std::size_t>(room) * 2);
    auto* out = reinterpret_cast<std::uint8_t*>(sound.data() + start);
    const int got = Ffmpeg().swr_convert(
        m_resampler.get(), &out, room, const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples);
    sound.resize(start + static_cast<std::size_t>(std::max(got, 0)) * 2);
    return got > 0 ? Output::Sound : Output::Nothing;
}

IVideoDecoder::Output CFfmpegVideoDecoder::Feed(std::string& error)
{
    if (m_fileEnded) {
        // Drain the video decoder, then the sound decoder.
        CStreamDecoder* next = !m_video.ended ? &m_video : (m_sound.codec && !m_sound.ended ? &m_sound : nullptr);
        if (next == nullptr)
            return Output::End;
        if (Ffmpeg().avcodec_send_packet(next->codec.get(), nullptr) < 0)
            next->ended = true;
        m_receiving = next;
        return Output::Nothing;
    }
    const int read = Ffmpeg().av_read_frame(m_format.get(), m_packet.get());
    if (read < 0) {
        // The end of the file, or a read error, which ends a truncated file
        // with what it had.
        m_fileEnded = true;
        return Output::Nothing;
    }
    CStreamDecoder* target = nullptr;
    if (m_packet->stream_index == m_video.index)
        target = &m_video;
    else if (m_sound.codec && m_packet->stream_index == m_sound.index)
        target = &m_sound;
    // Packets of streams not decoded are dropped.
    if (target == nullptr) {
        Ffmpeg().av_packet_unref(m_packet.get());
        return Output::Nothing;
    }
    const int sent = Ffmpeg().avcodec_send_packet(target->codec.get(), m_packet.get());
    // The packet is released whether or not the decoder took it; the next call takes frames from
    // this decoder.
    Ffmpeg().av_packet_unref(m_packet.get());
    m_receiving = target;
    if (sent < 0 && sent != AVERROR(EAGAIN))
        return CountFailure(error, "a packet cannot be decoded", sent);
    return Output::Nothing;
}

}  // namespace

// Returns an unopened decoder; Open comes before DecodeNext.
std::unique_ptr<IVideoDecoder> CreateVideoDecoder()
{
    return std::make_unique<CFfmpegVideoDecoder>();
}

}  // namespace navarel::platform
