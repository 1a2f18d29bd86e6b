#include "CSpngLoader.h"

#include "FILE/CFile.h"
#include "GRAPHICS/CSurface.h"
#include "GRAPHICS/CSurfaceLock.h"

#include <spng.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace navarel {

namespace {

// The same per-chunk limit as libpng's default.
constexpr std::size_t kChunkLimit = 8000000;

int ReadFromFile(spng_ctx*, void* user, void* data, std::size_t length)
{
    auto* file = static_cast<CFile*>(user);
    return file->Read(data, length) == length ? 0 : SPNG_IO_EOF;
}

struct CContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

void SwapRedAndBlue(std::uint8_t* row, std::uint32_t pixels)
{
    for (std::uint32_t i = 0; i < pixels; ++i, row += 4) {
        std::swap(row[0], row[2]);
    }
}

// The output libspng is asked for and the surface it becomes.
struct CSpngLayout {
    ISurface::PIXEL_BITS bits = ISurface::PIXEL_BITS_32;
    int format = SPNG_FMT_RGBA8;
    int flags = 0;
};

// False when the colour type is unknown.
bool ChooseLayout(spng_ctx* context, const spng_ihdr& header, CSpngLayout& layout)
{
    switch (header.color_type) {
    case SPNG_COLOR_TYPE_GRAYSCALE:
        layout.bits = ISurface::PIXEL_BITS_8;
        // 16-bit grey comes as native 16-bit samples whose high byte is kept.
        layout.format = header.bit_depth == 16 ? SPNG_FMT_PNG : SPNG_FMT_G8;
        return true;
    case SPNG_COLOR_TYPE_TRUECOLOR: layout.bits = ISurface::PIXEL_BITS_24; return true;
    case SPNG_COLOR_TYPE_INDEXED: {
        spng_trns transparency = {};
        const bool transparent = spng_get_trns(context, &transparency) == 0 && transparency.n_type3_entries > 0;
        layout.bits = transparent ? ISurface::PIXEL_BITS_32 : ISurface::PIXEL_BITS_24;
        layout.flags = transparent ? SPNG_DECODE_TRNS : 0;
        return true;
    }
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: layout.bits = ISurface::PIXEL_BITS_32; return true;
    }
    return false;
}

// 16-bit grey is decoded whole (interlaced rows arrive in pieces) and
// reduced to its high bytes. True on failure.
bool DecodeGrey16(spng_ctx* context, ISurface& surface, std::size_t imageBytes)
{
    std::vector<std::uint16_t> samples(imageBytes / 2);
    if (spng_decode_image(context, samples.data(), imageBytes, SPNG_FMT_PNG, 0) != 0) {
        return true;
    }
    const int width = surface.GetWidth();
    for (int y = 0; y < surface.GetHeight(); ++y) {
        std::uint8_t* row = surface.GetRow(y);
        const std::uint16_t* source = samples.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            row[x] = static_cast<std::uint8_t>(source[x] >> 8);
        }
    }
    return false;
}

// Decodes row by row into the surface. True on failure.
bool DecodeRows(spng_ctx* context, const spng_ihdr& header, const CSpngLayout& layout, ISurface& surface)
{
    const std::size_t rowBytes = static_cast<std::size_t>(surface.GetPitch());
    if (spng_decode_image(context, nullptr, 0, layout.format, layout.flags | SPNG_DECODE_PROGRESSIVE) != 0) {
        return true;
    }
    const bool colour = layout.format == SPNG_FMT_RGBA8;
    const bool interlaced = header.interlace_method != SPNG_INTERLACE_NONE;
    int error = 0;
    do {
        spng_row_info info = {};
        error = spng_get_row_info(context, &info);
        if (error != 0) {
            break;
        }
        std::uint8_t* row = surface.GetRow(static_cast<int>(info.row_num));
        error = spng_decode_row(context, row, rowBytes);
        // Interlaced rows are visited once per pass; they are swapped once
        // the image is complete.
        if (colour && !interlaced && (error == 0 || error == SPNG_EOI)) {
            SwapRedAndBlue(row, header.width);
        }
    } while (error == 0);
    if (error != SPNG_EOI) {
        return true;
    }
    if (colour && interlaced) {
        for (int y = 0; y < surface.GetHeight(); ++y) {
            SwapRedAndBlue(surface.GetRow(y), header.width);
        }
    }
    return false;
}

}  // namespace

bool CSpngLoader::Load(ISurface* surface, CFile& file)
{
    if (surface == nullptr) {
        return true;
    }
    const std::unique_ptr<spng_ctx, CContextDeleter> owner(spng_ctx_new(0));
    spng_ctx* context = owner.get();
    if (context == nullptr || spng_set_png_stream(context, ReadFromFile, &file) != 0 ||
        spng_set_chunk_limits(context, kChunkLimit, kChunkLimit) != 0) {
        return true;
    }
    spng_ihdr header = {};
    CSpngLayout layout;
    if (spng_get_ihdr(context, &header) != 0 || !ChooseLayout(context, header, layout)) {
        return true;
    }
    std::size_t imageBytes = 0;
    if (header.width > static_cast<std::uint32_t>(std::numeric_limits<int>::max()) ||
        header.height > static_cast<std::uint32_t>(std::numeric_limits<int>::max()) ||
        !CSurface::IsAcceptableSize(static_cast<int>(header.width), static_cast<int>(header.height), layout.bits) ||
        spng_decoded_image_size(context, layout.format, &imageBytes) != 0 ||
        imageBytes / header.height !=
            static_cast<std::size_t>(header.width) * (layout.format == SPNG_FMT_PNG ? 2 : BytesPerPixel(layout.bits))) {
        return true;
    }
    if (surface->Init(static_cast<int>(header.width), static_cast<int>(header.height), layout.bits, 0)) {
        return true;
    }
    const CSurfaceLock lock(*surface);
    if (layout.format == SPNG_FMT_PNG ? DecodeGrey16(context, *surface, imageBytes)
                                      : DecodeRows(context, header, layout, *surface)) {
        return true;
    }
    // The chunks after the image data: this checks the last data chunk's
    // CRC, as libpng does, while a file that ends there is still accepted.
    const int error = spng_decode_chunks(context);
    return error != 0 && error != SPNG_IO_EOF;
}

}  // namespace navarel
