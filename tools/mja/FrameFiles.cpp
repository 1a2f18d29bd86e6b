/*
 * Sorts image files into frames by the last number in their names, pairs each frame with a mask
 * file whose stem adds "_mask", and turns each frame into the JPEG bytes an .mja file stores.
 * OrderFrameFiles runs first over the whole list. EncodeFrame then takes one CFrameFile at a time
 * and loads each file through LoadImage. LoadImage picks the loader from the file's first bytes
 * and keeps those bytes, so JPEGs can be passed through unchanged. Grey frames are widened by
 * ToColour before encoding, and masks must be grey and the frame's size. Every function returns
 * true on failure and leaves the reason in error.
 */
#include "mja/FrameFiles.h"

#include "FILE/CFile.h"
#include "GRAPHICS/CJpg.h"
#include "GRAPHICS/CPng.h"
#include "GRAPHICS/CSurface.h"
#include "mja/JpegEncoder.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>

namespace navarel {

namespace {

// The suffix is tested against the stem with its folder, so a mask only pairs with a frame in the
// same folder.
constexpr std::string_view kMaskSuffix = "_mask";

// The last run of decimal digits in the text, when there is one that fits.
std::optional<std::uint64_t> LastNumber(const std::string& text)
{
    // Scans backwards for the last digit. For "walk10", end stops at '0' and begin at 'k'; a name
    // with no digit, such as "walk", returns nullopt.
    const auto end = std::find_if(text.rbegin(), text.rend(), [](unsigned char c) { return std::isdigit(c); });
    if (end == text.rend()) {
        return std::nullopt;
    }
    const auto begin = std::find_if(end, text.rend(), [](unsigned char c) { return !std::isdigit(c); });
    // Turns the reverse iterators into forward pointers. For "walk10" (size 6), begin is 2 steps
    // from rbegin, so first is data+4 ('1'), and last is data+6. When the digits reach the start
    // of the text, begin is rend and first is data.
    const char* first = text.data() + (text.rend() - begin);
    const char* last = text.data() + (text.rend() - end);
    std::uint64_t number = 0;
    // from_chars fails on a run too large for 64 bits, so such a name counts as having no number.
    if (std::from_chars(first, last, number).ec != std::errc()) {
        return std::nullopt;
    }
    return number;
}

// A decoded image file with the bytes it was read from.
struct CImageFile {
    // Filled by the PNG or JPEG loader, so for a grey file it is 8-bit.
    CSurface surface;
    // The whole file, kept so a JPEG can be stored without re-encoding.
    std::vector<std::uint8_t> bytes;
    // Set from the file's leading bytes, not from its extension.
    bool jpeg = false;
};

bool LoadImage(const std::filesystem::path& path, CImageFile& image, std::string& error)
{
    CFile file;
    // CFile::Open reports failure as true, like the other calls here.
    if (file.Open(path.string())) {
        error = "cannot open " + path.string();
        return true;
    }
    const std::int64_t size = file.Size();
    // Rejects a negative size or one above CSurface::kMaxByteSize before the buffer is sized from
    // it.
    if (size < 0 || static_cast<std::uint64_t>(size) > CSurface::kMaxByteSize) {
        error = "cannot read " + path.string();
        return true;
    }
    image.bytes.resize(static_cast<std::size_t>(size));
    // The file is read once into bytes, then rewound so the loader reads it again from its start.
    // A short read or a failed seek both count as unreadable.
    if (file.Read(image.bytes.data(), image.bytes.size()) != image.bytes.size() || file.Seek(0, SeekOrigin::Begin)) {
        error = "cannot read " + path.string();
        return true;
    }
    // FF D8 is the JPEG start-of-image marker. Anything else, including an empty file, goes to the
    // PNG loader and fails there if it is not a PNG.
    image.jpeg = image.bytes.size() >= 2 && image.bytes[0] == 0xFF && image.bytes[1] == 0xD8;
    CPng png;
    CJpg jpg;
    // The cast gives both branches of the conditional one common type.
    IGraphicLoader& loader = image.jpeg ? static_cast<IGraphicLoader&>(jpg) : png;
    if (loader.Load(&image.surface, file)) {
        error = path.string() + " is neither a PNG nor a JPEG image this tool can read";
        return true;
    }
    return false;
}

// A colour copy of a grey surface, for frames given as grey images.
bool ToColour(CSurface& grey, CSurface& colour)
{
    // Fills the rows 4 bytes per pixel, the BGRX layout EncodeJpeg reads for surfaces that are not
    // 8-bit.
    if (colour.Init(grey.GetWidth(), grey.GetHeight(), ISurface::PIXEL_BITS_24, 0)) {
        return true;
    }
    for (int y = 0; y < grey.GetHeight(); ++y) {
        const std::uint8_t* in = grey.GetRow(y);
        std::uint8_t* out = colour.GetRow(y);
        for (int x = 0; x < grey.GetWidth(); ++x, out += 4) {
            // Copies the grey value into the three colour bytes and sets the fourth to 255.
            out[0] = out[1] = out[2] = in[x];
            out[3] = 255;
        }
    }
    return false;
}

}  // namespace

bool OrderFrameFiles(
    const std::vector<std::filesystem::path>& files, std::vector<CFrameFile>& frames, std::string& error)
{
    // Keyed by frame number, so walking the map gives the ascending frame order.
    std::map<std::uint64_t, CFrameFile> byNumber;
    // Keyed by the frame stem the mask belongs to. A second mask for the same stem replaces the
    // first.
    std::map<std::string, std::filesystem::path> masks;
    // Links each frame's folder-and-stem to its number, so masks can find their frames.
    std::map<std::string, std::uint64_t> numberOfStem;
    for (const auto& path : files) {
        // The extension is dropped, so "a_mask.jpg" can pair with "a.png".
        const std::string stem = (path.parent_path() / path.stem()).string();
        // Masks are set aside before any number is read, so they never take a frame number of
        // their own.
        if (stem.ends_with(kMaskSuffix)) {
            masks[stem.substr(0, stem.size() - kMaskSuffix.size())] = path;
            continue;
        }
        // The number comes from the file name only, never from its folders, so "walk9.png" gives
        // 9.
        const auto number = LastNumber(path.stem().string());
        if (!number) {
            error = path.string() + " has no frame number in its name";
            return true;
        }
        // A second file with an existing number fails; "a01.png" and "b1.png" both give 1.
        if (!byNumber.emplace(*number, CFrameFile {path, {}}).second) {
            // The number is already in the map, so operator[] only looks it up here.
            error = path.string() + " has the same frame number as " + byNumber[*number].image.string();
            return true;
        }
        numberOfStem[stem] = *number;
    }
    // Masks are paired only after every frame is known, so the input order of masks and frames
    // does not matter.
    for (const auto& [stem, mask] : masks) {
        const auto frame = numberOfStem.find(stem);
        if (frame == numberOfStem.end()) {
            error = "the mask " + mask.string() + " has no frame";
            return true;
        }
        // Frames with no mask keep an empty mask path.
        byNumber[frame->second].mask = mask;
    }
    // frames is cleared only once every check has passed, so on failure it keeps whatever it held
    // before.
    frames.clear();
    for (auto& [number, frame] : byNumber) {
        frames.push_back(std::move(frame));
    }
    return false;
}

bool EncodeFrame(const CFrameFile& frame, int quality, std::vector<std::uint8_t>& jpeg, std::vector<std::uint8_t>& mask,
    std::string& error)
{
    CImageFile image;
    if (LoadImage(frame.image, image, error)) {
        return true;
    }
    // An 8-bit surface is treated as a grey image.
    const bool grey = image.surface.GetPixelBits() == ISurface::PIXEL_BITS_8;
    if (image.jpeg && !grey) {
        // A colour JPEG is stored byte for byte, and quality is ignored. The surface stays loaded
        // for the mask size check below.
        jpeg = std::move(image.bytes);
    } else {
        CSurface colour;
        // A grey frame, whether PNG or JPEG, is widened to colour and re-encoded.
        if (grey && ToColour(image.surface, colour)) {
            error = "cannot convert " + frame.image.string() + " to colour";
            return true;
        }
        if (EncodeJpeg(grey ? colour : image.surface, quality, jpeg)) {
            error = "cannot encode " + frame.image.string();
            return true;
        }
    }
    // Cleared first, so a frame without a mask returns an empty mask.
    mask.clear();
    if (frame.mask.empty()) {
        return false;
    }
    CImageFile maskImage;
    if (LoadImage(frame.mask, maskImage, error)) {
        return true;
    }
    if (maskImage.surface.GetPixelBits() != ISurface::PIXEL_BITS_8) {
        error = "the mask " + frame.mask.string() + " is not a grey image";
        return true;
    }
    // Compares against the loaded frame surface. A grey frame's colour copy has the same size.
    if (maskImage.surface.GetWidth() != image.surface.GetWidth() ||
        maskImage.surface.GetHeight() != image.surface.GetHeight()) {
        error = "the mask " + frame.mask.string() + " is not the size of " + frame.image.string();
        return true;
    }
    // A grey JPEG mask is passed through. A grey PNG mask is encoded at the frame's quality.
    if (maskImage.jpeg) {
        mask = std::move(maskImage.bytes);
    } else if (EncodeJpeg(maskImage.surface, quality, mask)) {
        error = "cannot encode " + frame.mask.string();
        return true;
    }
    return false;
}

}  // namespace navarel
