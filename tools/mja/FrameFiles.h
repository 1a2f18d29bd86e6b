#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace navarel {

// One frame of an animation being made: its image file and, optionally, its
// grey mask file.
struct CFrameFile {
    std::filesystem::path image;
    std::filesystem::path mask;
};

// Puts image files in frame order: by the last number in each name (so
// "walk9" comes before "walk10"). A file whose name without extension ends
// in "_mask" is the mask of the frame of the same name without it. True on
// failure, with the reason: a name without a number, two frames with one
// number, a mask without its frame.
[[nodiscard]] bool OrderFrameFiles(
    const std::vector<std::filesystem::path>& files, std::vector<CFrameFile>& frames, std::string& error);

// The JPEG data of a frame as an .mja file keeps it: a colour JPEG of the
// image (a colour JPEG file is kept as it is, anything else is encoded at
// the quality) and, when there is a mask, a grey JPEG of it of the image's
// size (a grey JPEG file as it is, a grey PNG encoded). True on failure,
// with the reason.
[[nodiscard]] bool EncodeFrame(const CFrameFile& frame, int quality, std::vector<std::uint8_t>& jpeg,
    std::vector<std::uint8_t>& mask, std::string& error);

}  // namespace navarel
