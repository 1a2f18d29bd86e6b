#pragma once

#include "GRAPHICS/CVideoStream.h"
#include "PLATFORM/IVideoDecoder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace navarel {

class CFile;
class ISurface;
class ISurfaceFactory;

// The full-window video player: decodes a video file into a surface of the
// video's size, one picture per frame as the frame clock reaches it, and
// hands its sound to whoever plays it. The clock starts at the first frame
// at which the first picture and the start of the sound are decoded, so a
// slow start delays the video instead of dropping its beginning.
class CVideoPlayer {
public:
    using DecoderFactory = std::function<std::unique_ptr<platform::IVideoDecoder>()>;

    struct CSettings {
        CVideoStream::Timing timing = CVideoStream::Timing::RealTime;
        // The rate of the sound handed out; 0 leaves the sound out.
        int soundRate = 0;
        CVideoStream::CLimits limits;
    };

    CVideoPlayer(ISurfaceFactory& surfaces, DecoderFactory decoders, const CSettings& settings);
    CVideoPlayer(const CVideoPlayer&) = delete;
    CVideoPlayer& operator=(const CVideoPlayer&) = delete;
    ~CVideoPlayer();

    bool IsPlaying() const { return m_stream != nullptr; }
    // The clock runs: pictures are shown and the sound can be taken.
    bool HasStarted() const { return m_started; }
    // The surface showing the current picture, black until the first one;
    // null while nothing plays.
    const std::shared_ptr<ISurface>& GetPicture() const { return m_picture; }

    // Stops what plays and starts the file. True on failure with the reason
    // in error (the file is no video this player can decode); the player is
    // then stopped.
    [[nodiscard]] bool Play(std::shared_ptr<CFile> file, std::string& error);
    void Stop();
    // Once per frame at frame time now (milliseconds): starts the clock when
    // the stream is ready, shows the picture due, and stops at the end of
    // the file. True when the picture changed.
    bool Update(std::uint32_t now);
    // Copies up to count stereo frames of the sound that follows; 0 before
    // the clock starts.
    int TakeSound(float* out, int count);

private:
    void ShowPicture(const platform::CVideoPicture& picture);

    ISurfaceFactory& m_surfaces;
    DecoderFactory m_decoders;
    CSettings m_settings;
    std::unique_ptr<CVideoStream> m_stream;
    std::shared_ptr<ISurface> m_picture;
    // The decoded picture last taken, kept for its buffer.
    platform::CVideoPicture m_decoded;
    bool m_started = false;
    std::uint32_t m_start = 0;
};

}  // namespace navarel
