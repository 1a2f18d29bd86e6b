/*
 * Plays a video file into a surface. Play wraps the file as decoder input, opens a decoder from
 * the factory and creates a black 24-bit surface of the video's size. It starts a CVideoStream
 * only after all of these succeed, so IsPlaying holds only then. Each Update starts the clock on
 * the first frame the stream is ready, copies the newest due picture into the surface, and stops
 * once the stream is drained and the last picture's time has passed.
 */
#include "GRAPHICS/CVideoPlayer.h"

#include "FILE/CFile.h"
#include "GRAPHICS/CSurfaceLock.h"
#include "GRAPHICS/ISurface.h"
#include "GRAPHICS/ISurfaceFactory.h"

#include <cstring>
#include <utility>

namespace navarel {

namespace {

// A game file as the decoder reads it.
class CFileVideoInput final : public platform::IVideoInput {
public:
    explicit CFileVideoInput(std::shared_ptr<CFile> file) : m_file(std::move(file)) { }

    std::int64_t Read(std::uint8_t* buffer, std::int64_t size) override
    {
        // A non-positive size returns 0 before the cast, which would turn a negative size into a
        // huge unsigned one.
        if (size <= 0)
            return 0;
        return static_cast<std::int64_t>(m_file->Read(buffer, static_cast<std::size_t>(size)));
    }
    bool Seek(std::int64_t position) override { return m_file->Seek(position, SeekOrigin::Begin) != 0; }
    std::int64_t GetSize() const override { return m_file->Size(); }

private:
    std::shared_ptr<CFile> m_file;
};

}  // namespace

CVideoPlayer::CVideoPlayer(ISurfaceFactory& surfaces, DecoderFactory decoders, const CSettings& settings)
    : m_surfaces(surfaces), m_decoders(std::move(decoders)), m_settings(settings)
{
}

CVideoPlayer::~CVideoPlayer() = default;

bool CVideoPlayer::Play(std::shared_ptr<CFile> file, std::string& error)
{
    // Stopping first leaves the player stopped whenever a later step fails.
    Stop();
    std::unique_ptr<platform::IVideoDecoder> decoder = m_decoders();
    // Open, like Init below, answers true on failure.
    if (decoder->Open(std::make_unique<CFileVideoInput>(std::move(file)), m_settings.soundRate, error))
        return true;
    const platform::CVideoInfo& info = decoder->GetInfo();
    std::shared_ptr<ISurface> picture = m_surfaces.Create();
    if (picture->Init(info.width, info.height, ISurface::PIXEL_BITS_24, 0)) {
        error = "no surface for pictures of " + std::to_string(info.width) + "x" + std::to_string(info.height);
        return true;
    }
    {
        CSurfaceLock lock(*picture);
        picture->Fill(0xFF000000u);
    }
    m_picture = std::move(picture);
    m_stream = std::make_unique<CVideoStream>(std::move(decoder), m_settings.timing, m_settings.limits);
    return false;
}

void CVideoPlayer::Stop()
{
    m_stream.reset();
    m_picture.reset();
    m_started = false;
}

bool CVideoPlayer::Update(std::uint32_t now)
{
    if (!m_stream)
        return false;
    if (!m_started) {
        if (!m_stream->IsReady())
            return false;
        m_started = true;
        m_start = now;
    }
    // The unsigned subtraction keeps elapsed right across a wrap of the millisecond clock: start
    // 0xFFFFFF00 and now 0x100 give 512.
    const std::int64_t elapsed = static_cast<std::uint32_t>(now - m_start);
    const bool shown = m_stream->TakePicture(elapsed, m_decoded);
    if (shown)
        ShowPicture(m_decoded);
    // The last picture stays shown for its frame duration before Stop clears the surface.
    if (m_stream->IsDrained() && elapsed >= m_stream->GetPicturesEndMs())
        Stop();
    return shown;
}

int CVideoPlayer::TakeSound(float* out, int count)
{
    // Sound waits for the clock, so it starts together with the first picture.
    if (!m_stream || !m_started)
        return 0;
    return m_stream->TakeSound(out, count);
}

void CVideoPlayer::ShowPicture(const platform::CVideoPicture& picture)
{
    // A picture of a new size re-inits the surface; if that fails, the old picture stays.
    if ((picture.width != m_picture->GetWidth() || picture.height != m_picture->GetHeight()) &&
        m_picture->Init(picture.width, picture.height, ISurface::PIXEL_BITS_24, 0))
        return;
    CSurfaceLock lock(*m_picture);
    // Source rows are packed at four bytes per pixel and each is copied whole into the surface
    // row; rows the surface does not give are skipped.
    const std::size_t pitch = static_cast<std::size_t>(picture.width) * 4;
    for (int y = 0; y < picture.height; ++y) {
        if (std::uint8_t* row = m_picture->GetRow(y))
            std::memcpy(row, picture.pixels.data() + pitch * static_cast<std::size_t>(y), pitch);
    }
}

}  // namespace navarel
