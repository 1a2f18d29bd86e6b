#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace navarel::platform {

// Where a video decoder reads the bytes of a file from: a game file, or
// memory in tests and fuzzing.
class IVideoInput {
public:
    virtual ~IVideoInput() = default;
    // Copies up to size bytes from the current position; answers the count,
    // 0 at the end, -1 on a read error.
    virtual std::int64_t Read(std::uint8_t* buffer, std::int64_t size) = 0;
    // Moves to an absolute position within the size; true on failure.
    [[nodiscard]] virtual bool Seek(std::int64_t position) = 0;
    virtual std::int64_t GetSize() const = 0;
};

// What Open found in a file.
struct CVideoInfo {
    int width = 0;
    int height = 0;
    // The time one picture is shown when the file says nothing better.
    std::int64_t frameDurationMs = 0;
    bool hasSound = false;
};

// One decoded picture: rows of 4-byte pixels (blue, green, red, 255) top to
// bottom without padding, shown from timeMs after the video's start.
struct CVideoPicture {
    std::int64_t timeMs = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Decodes one video file: its first video stream into pictures and its first
// sound stream, when it has one, into interleaved stereo 32-bit float frames
// at the rate asked for. Used by one thread at a time.
class IVideoDecoder {
public:
    // What one DecodeNext call gave.
    enum class Output { Picture, Sound, Nothing, End, Error };

    // Pictures beyond these are refused as broken files: no game ships
    // them, and they would take absurd amounts of memory.
    static constexpr int kMaxDimension = 8192;
    static constexpr std::int64_t kMaxPixels = std::int64_t {4096} * 4096;

    virtual ~IVideoDecoder() = default;

    // Reads the file's header and opens its decoders. True on failure with
    // the reason in error: no container recognised, no video stream, a
    // picture size beyond the limits, no decoder for the video codec. A
    // sound stream that cannot be decoded is left out.
    [[nodiscard]] virtual bool Open(std::unique_ptr<IVideoInput> input, int soundRate, std::string& error) = 0;
    virtual const CVideoInfo& GetInfo() const = 0;
    // Decodes the next piece of the file: a picture (into picture), sound
    // frames (appended to sound), nothing this time (a packet that gave no
    // output yet), the end, or an error that ends the file (the reason in
    // error).
    virtual Output DecodeNext(CVideoPicture& picture, std::vector<float>& sound, std::string& error) = 0;
};

// The system's video decoder.
std::unique_ptr<IVideoDecoder> CreateVideoDecoder();

}  // namespace navarel::platform
