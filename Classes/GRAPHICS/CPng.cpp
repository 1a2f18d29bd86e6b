/*
 * Decodes PNG data from a CFile into surfaces, and encodes surfaces into a growing memory buffer,
 * both through libpng, whose error handler longjmps back into small helper functions that then
 * report failure. Load checks the signature and the IHDR tag itself and rewinds. ReadHeader then
 * picks the surface format and libpng transformations, and ReadRows decodes into the surface's row
 * pointers. Save picks the colour type from the surface's pixel bits and builds text chunks
 * pointing into the caller's map. WriteImage sends its output through WriteToBuffer into
 * CPngOutputBuffer::Append. CPngStructs owns the libpng struct pair for one call, and every
 * failure returns true.
 */
#include "GRAPHICS/CPng.h"

#include "FILE/CFile.h"
#include "GRAPHICS/CSurface.h"
#include "GRAPHICS/CSurfaceLock.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <limits>
#include <vector>

// libpng reports errors by longjmp. Every function below that calls libpng
// after a setjmp keeps only plain data on its frame, so the jump skips no
// destructor; C++ objects live in the callers.

namespace navarel {

namespace {

constexpr std::uint8_t kSignature[4] = {0x89, 'P', 'N', 'G'};

// Installed as libpng's error handler, which must not return: it jumps to the setjmp of whichever
// helper is running, and the message is dropped.
void OnPngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Warnings are ignored, so decoding and encoding carry on.
void OnPngWarning(png_structp, png_const_charp)
{
}

// Read callback that Load installs with the CFile as io pointer; a short read becomes a libpng
// error and so a failed decode.
void ReadFromFile(png_structp png, png_bytep data, png_size_t length)
{
    auto* file = static_cast<CFile*>(png_get_io_ptr(png));
    if (file->Read(data, length) != length) {
        png_error(png, "truncated image");
    }
}

// Write callback that Save installs; when the buffer refuses to grow, png_error aborts the encode.
void WriteToBuffer(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<CPngOutputBuffer*>(png_get_io_ptr(png));
    if (out->Append(data, length)) {
        png_error(png, "output buffer too large");
    }
}

// Output already lands in memory, so libpng's flush has nothing to do.
void FlushNothing(png_structp)
{
}

enum class PngDirection { Read, Write };

// The libpng struct pair of one decode or encode, destroyed with the object.
// Both structs exist, or the holder is not valid.
class CPngStructs {
public:
    // The info struct is created only when the main struct was; IsValid then tells whether both
    // exist.
    explicit CPngStructs(PngDirection direction) : m_direction(direction)
    {
        m_png = direction == PngDirection::Read
            ? png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning)
            : png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
        if (m_png != nullptr) {
            m_info = png_create_info_struct(m_png);
        }
    }
    CPngStructs(const CPngStructs&) = delete;
    CPngStructs& operator=(const CPngStructs&) = delete;
    ~CPngStructs()
    {
        if (m_png == nullptr) {
            return;
        }
        // A missing info struct is passed as null, so libpng frees only the main struct.
        png_infopp info = m_info != nullptr ? &m_info : nullptr;
        switch (m_direction) {
        case PngDirection::Read: png_destroy_read_struct(&m_png, info, nullptr); break;
        case PngDirection::Write: png_destroy_write_struct(&m_png, info); break;
        }
    }

    bool IsValid() const { return m_png != nullptr && m_info != nullptr; }
    png_structp GetPng() const { return m_png; }
    png_infop GetInfo() const { return m_info; }

private:
    PngDirection m_direction;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

// The start of every row; false when a row has no pixels.
bool CollectRows(ISurface& surface, png_uint_32 height, std::vector<png_bytep>& rows)
{
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = surface.GetRow(static_cast<int>(y));
        if (rows[y] == nullptr) {
            return false;
        }
    }
    return true;
}

// What the header says and how the rows will be stored.
struct CPngLayout {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    ISurface::PIXEL_BITS bits = ISurface::PIXEL_BITS_32;
    std::size_t rowBytes = 0;
};

// Reads the header and sets up the transformations. True on failure.
bool ReadHeader(png_structp png, png_infop info, CPngLayout* layout)
{
    // Errors raised in png_read_info or in any set-up call below land here.
    if (setjmp(png_jmpbuf(png))) {
        return true;
    }
    png_read_info(png, info);
    int depth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &layout->width, &layout->height, &depth, &colorType, nullptr, nullptr, nullptr);
    // Grey stays one byte per pixel; every colour type ends at four bytes, either with real alpha
    // or with a 0xFF filler appended.
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
        // Grey of 1, 2 or 4 bits is widened so that each pixel fills one byte.
        if (depth < 8) {
            png_set_expand_gray_1_2_4_to_8(png);
        }
        layout->bits = ISurface::PIXEL_BITS_8;
        break;
    case PNG_COLOR_TYPE_RGB:
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        layout->bits = ISurface::PIXEL_BITS_24;
        break;
    case PNG_COLOR_TYPE_PALETTE: {
        png_set_palette_to_rgb(png);
        png_bytep alphas = nullptr;
        int count = 0;
        png_color_16p grey = nullptr;
        // A tRNS chunk with at least one entry gives the palette image alpha; without one the
        // surface is 24-bit with an opaque filler.
        const bool transparent = png_get_tRNS(png, info, &alphas, &count, &grey) != 0 && count > 0;
        if (transparent) {
            png_set_tRNS_to_alpha(png);
            layout->bits = ISurface::PIXEL_BITS_32;
        } else {
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
            layout->bits = ISurface::PIXEL_BITS_24;
        }
        break;
    }
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        // Grey plus alpha is spread to grey, grey, grey, alpha to match the 32-bit layout.
        png_set_gray_to_rgb(png);
        layout->bits = ISurface::PIXEL_BITS_32;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA: layout->bits = ISurface::PIXEL_BITS_32; break;
    // Any other colour type is refused.
    default: return true;
    }
    if (depth == 16) {
        png_set_strip_16(png);
    }
    // Red and blue are swapped, so pixels come out blue, green, red, alpha.
    png_set_bgr(png);
    // png_read_image then runs every interlace pass itself; png_read_update_info comes after all
    // transformations, so the row size read below reflects them.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    layout->rowBytes = png_get_rowbytes(png, info);
    return false;
}

// Decodes every row (all interlace passes) into the given row pointers.
bool ReadRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png))) {
        return true;
    }
    png_read_image(png, rows);
    return false;
}

// Rebuilds the map from the text chunks libpng holds; a key that appears twice keeps the text of
// the later chunk.
void CollectTexts(png_structp png, png_infop info, CPng::CTextMap& texts)
{
    texts.clear();
    png_textp chunks = nullptr;
    int count = 0;
    png_get_text(png, info, &chunks, &count);
    for (int i = 0; i < count; ++i) {
        const char* text = chunks[i].text != nullptr ? chunks[i].text : "";
        texts[chunks[i].key] = std::string(text, chunks[i].text_length);
    }
}

struct CPngWrite {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colorType = 0;
    int compressionLevel = -1;
    png_textp texts = nullptr;
    int textCount = 0;
    png_bytepp rows = nullptr;
    // RGB rows are written from the 4-byte pixels with the fourth byte
    // skipped by libpng's filler stripping.
    bool stripFiller = false;
};

bool WriteImage(png_structp png, png_infop info, const CPngWrite* write)
{
    // Errors in any libpng call below, including a refused growth in WriteToBuffer, return here.
    if (setjmp(png_jmpbuf(png))) {
        return true;
    }
    png_set_IHDR(png, info, write->width, write->height, 8, write->colorType, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    // Any negative level becomes -1, zlib's default.
    png_set_compression_level(png, write->compressionLevel < 0 ? -1 : write->compressionLevel);
    if (write->textCount > 0) {
        png_set_text(png, info, write->texts, write->textCount);
    }
    png_write_info(png, info);
    // Grey rows have one byte per pixel and need no swap; colour rows are held blue first and are
    // swapped back to red first.
    if (write->colorType != PNG_COLOR_TYPE_GRAY) {
        png_set_bgr(png);
    }
    // For RGB the filler byte after each pixel is dropped, so a 4-byte surface pixel becomes a
    // 3-byte PNG pixel.
    if (write->stripFiller) {
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    }
    png_write_image(png, write->rows);
    png_write_end(png, info);
    return false;
}

}  // namespace

// With capacity 0 nothing is allocated until the first Append.
CPngOutputBuffer::CPngOutputBuffer(std::size_t initialCapacity) : capacity(initialCapacity)
{
    if (capacity > 0) {
        data = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    }
}

bool CPngOutputBuffer::Append(const std::uint8_t* bytes, std::size_t count)
{
    // Refuses a count that would wrap size around; on every failure the buffer is left as it was.
    if (count > std::numeric_limits<std::size_t>::max() - size) {
        return true;
    }
    if (size + count > capacity) {
        // Growth starts at 4096 bytes, or at the current capacity, and doubles until the bytes
        // fit: capacity 0, size 0 and count 5000 give 4096, then 8192. It fails once the candidate
        // exceeds twice the surface byte limit.
        std::size_t grown = capacity == 0 ? 4096 : capacity;
        while (grown < size + count) {
            if (grown > CSurface::kMaxByteSize * 2) {
                return true;
            }
            grown *= 2;
        }
        auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(grown);
        if (size > 0) {
            std::memcpy(larger.get(), data.get(), size);
        }
        data = std::move(larger);
        capacity = grown;
    }
    std::memcpy(data.get() + size, bytes, count);
    size += count;
    return false;
}

void CPng::GetExtensions(std::vector<std::string>& extensions) const
{
    extensions = {"png", "PNG"};
}

bool CPng::Load(ISurface* surface, CFile& file)
{
    if (surface == nullptr) {
        return true;
    }
    // The position is remembered so that libpng reads from the start of the PNG, which need not be
    // the start of the file.
    const std::int64_t start = file.Tell();
    std::uint8_t head[16] = {};
    // Sixteen bytes reach the first chunk's type: eight of signature, four of length, then the
    // tag, which must be IHDR.
    if (file.Read(head, sizeof head) != sizeof head || std::memcmp(head, kSignature, sizeof kSignature) != 0 ||
        std::memcmp(head + 12, "IHDR", 4) != 0) {
        return true;
    }
    if (file.Seek(start, SeekOrigin::Begin) != 0) {
        return true;
    }
    CPngStructs structs(PngDirection::Read);
    if (!structs.IsValid()) {
        return true;
    }
    png_set_read_fn(structs.GetPng(), &file, ReadFromFile);
    CPngLayout layout;
    if (ReadHeader(structs.GetPng(), structs.GetInfo(), &layout)) {
        return true;
    }
    // png_read_end is never called, so the map holds the text chunks read with the header; it is
    // replaced even when the load fails below.
    CollectTexts(structs.GetPng(), structs.GetInfo(), m_texts);
    // libpng's row size must equal the width times the surface's bytes per pixel, so that each
    // decoded row fills exactly one surface row.
    const std::size_t expectedRowBytes =
        static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(BytesPerPixel(layout.bits));
    // Images whose pixels would need more than the surface limit are refused
    // before anything is allocated.
    if (layout.width > static_cast<png_uint_32>(std::numeric_limits<int>::max()) ||
        layout.height > static_cast<png_uint_32>(std::numeric_limits<int>::max()) ||
        !CSurface::IsAcceptableSize(static_cast<int>(layout.width), static_cast<int>(layout.height), layout.bits) ||
        layout.rowBytes != expectedRowBytes) {
        return true;
    }
    if (surface->Init(static_cast<int>(layout.width), static_cast<int>(layout.height), layout.bits, 0)) {
        return true;
    }
    // The lock stays held while the row pointers are taken and libpng writes through them, and is
    // released when Load returns.
    const CSurfaceLock lock(*surface);
    std::vector<png_bytep> rows;
    // A row without pixels fails before any decoding; otherwise the result is that of decoding all
    // rows.
    return !CollectRows(*surface, layout.height, rows) || ReadRows(structs.GetPng(), rows.data());
}

bool CPng::Save(ISurface* surface, CPngOutputBuffer& out, int compressionLevel)
{
    return Save(surface, out, compressionLevel, CTextMap());
}

bool CPng::Save(ISurface* surface, CPngOutputBuffer& out, int compressionLevel, const CTextMap& texts)
{
    if (surface == nullptr || surface->GetWidth() <= 0 || surface->GetHeight() <= 0) {
        return true;
    }
    CPngWrite write;
    write.width = static_cast<png_uint_32>(surface->GetWidth());
    write.height = static_cast<png_uint_32>(surface->GetHeight());
    // Levels above 9 are clamped to 9.
    write.compressionLevel = compressionLevel > 9 ? 9 : compressionLevel;
    switch (surface->GetPixelBits()) {
    case ISurface::PIXEL_BITS_8: write.colorType = PNG_COLOR_TYPE_GRAY; break;
    case ISurface::PIXEL_BITS_24:
        write.colorType = PNG_COLOR_TYPE_RGB;
        write.stripFiller = true;
        break;
    case ISurface::PIXEL_BITS_32: write.colorType = PNG_COLOR_TYPE_RGB_ALPHA; break;
    default: return true;
    }
    std::vector<png_text> chunks;
    chunks.reserve(texts.size());
    // The chunks point into the map's strings, so the map must stay unchanged until WriteImage
    // returns; const_cast is needed because png_text holds non-const pointers.
    for (const auto& [key, text] : texts) {
        png_text chunk = {};
        chunk.compression = PNG_TEXT_COMPRESSION_NONE;
        chunk.key = const_cast<char*>(key.c_str());
        chunk.text = const_cast<char*>(text.c_str());
        chunk.text_length = text.size();
        chunks.push_back(chunk);
    }
    write.texts = chunks.data();
    write.textCount = static_cast<int>(chunks.size());

    CPngStructs structs(PngDirection::Write);
    if (!structs.IsValid()) {
        return true;
    }
    // Encoded bytes are appended after whatever out already holds; out is not emptied first.
    png_set_write_fn(structs.GetPng(), &out, WriteToBuffer, FlushNothing);
    const CSurfaceLock lock(*surface);
    std::vector<png_bytep> rows;
    // A row without pixels fails before any byte is written.
    if (!CollectRows(*surface, write.height, rows)) {
        return true;
    }
    write.rows = rows.data();
    return WriteImage(structs.GetPng(), structs.GetInfo(), &write);
}

}  // namespace navarel
