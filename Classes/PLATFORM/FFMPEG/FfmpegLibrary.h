#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

namespace navarel::platform {

// Every FFmpeg function the video decoder calls, with the library it comes
// from. The engine does not link FFmpeg: its libraries and the many they
// pull in would be loaded at every start and cost the player about 90 ms
// before the window appears. They are loaded the first time a video is
// opened instead.
#define NAVAREL_FFMPEG_FUNCTIONS(X)                                                                                    \
    X(av_channel_layout_compare)                                                                                       \
    X(av_channel_layout_copy)                                                                                          \
    X(av_channel_layout_default)                                                                                       \
    X(av_channel_layout_uninit)                                                                                        \
    X(av_dict_free)                                                                                                    \
    X(av_dict_set)                                                                                                     \
    X(av_find_best_stream)                                                                                             \
    X(av_frame_alloc)                                                                                                  \
    X(av_frame_free)                                                                                                   \
    X(av_frame_unref)                                                                                                  \
    X(av_free)                                                                                                         \
    X(av_freep)                                                                                                        \
    X(av_guess_frame_rate)                                                                                             \
    X(av_log_set_level)                                                                                                \
    X(av_malloc)                                                                                                       \
    X(av_packet_alloc)                                                                                                 \
    X(av_packet_free)                                                                                                  \
    X(av_packet_unref)                                                                                                 \
    X(av_read_frame)                                                                                                   \
    X(av_rescale)                                                                                                      \
    X(av_rescale_q)                                                                                                    \
    X(av_strerror)                                                                                                     \
    X(avcodec_alloc_context3)                                                                                          \
    X(avcodec_free_context)                                                                                            \
    X(avcodec_open2)                                                                                                   \
    X(avcodec_parameters_to_context)                                                                                   \
    X(avcodec_receive_frame)                                                                                           \
    X(avcodec_send_packet)                                                                                             \
    X(avformat_alloc_context)                                                                                          \
    X(avformat_close_input)                                                                                            \
    X(avformat_find_stream_info)                                                                                       \
    X(avformat_open_input)                                                                                             \
    X(avio_alloc_context)                                                                                              \
    X(avio_context_free)                                                                                               \
    X(swr_alloc_set_opts2)                                                                                             \
    X(swr_convert)                                                                                                     \
    X(swr_free)                                                                                                        \
    X(swr_get_out_samples)                                                                                             \
    X(swr_init)                                                                                                        \
    X(sws_freeContext)                                                                                                 \
    X(sws_getCachedContext)                                                                                            \
    X(sws_scale)

// The loaded functions, each a pointer of the type its header declares.
struct CFfmpegLibrary {
#define NAVAREL_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
    NAVAREL_FFMPEG_FUNCTIONS(NAVAREL_FFMPEG_POINTER)
#undef NAVAREL_FFMPEG_POINTER
};

// Loads FFmpeg's libraries of the major versions the engine was built
// against, once per process, and keeps them loaded. Null when a library or
// one of its functions is missing, with the reason in error (the same
// reason on every later call).
const CFfmpegLibrary* LoadFfmpegLibrary(std::string& error);
// The functions LoadFfmpegLibrary loaded; only once it has succeeded.
const CFfmpegLibrary& Ffmpeg();

}  // namespace navarel::platform
