#include "GRAPHICS/CJpg.h"

#include "FILE/CFile.h"
#include "GRAPHICS/CSurface.h"
#include "GRAPHICS/JpegError.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include <jpeglib.h>

// libjpeg's error exit would end the process; it is replaced by a longjmp
// back into the decoding function. Every function below that calls libjpeg
// after a setjmp keeps only plain data on its frame, so the jump skips no
// destructor.

namespace navarel {

namespace {

// A progressive image may have any number of scans, each of which costs a
// pass over the blocks it covers. Encoders write at most a few dozen; more
// marks a hostile file.
constexpr int kMaxScans = 64;
// The blocks all scans together may visit while the image is read: every
// allowed scan over a 4096x4096 image. A hostile file of many scans over a
// large image fails within about a second instead of running for many.
constexpr std::uint64_t kMaxScanBlocks = std::uint64_t {kMaxScans} * (4096 / 8) * (4096 / 8);
constexpr long kMaxDecoderMemory = 256L * 1024 * 1024;

// Counts the work of reading scans: the progress monitor is called at least
// once for each row of blocks a scan completes.
struct CJpegProgress {
    jpeg_progress_mgr manager = {};
    int scan = 0;
    JDIMENSION row = 0;
    std::uint64_t blocks = 0;
};

void OnJpegProgress(j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    auto* progress = reinterpret_cast<CJpegProgress*>(info->progress);
    if (decompress->input_scan_number > kMaxScans) {
        OnJpegError(info);
    }
    if (decompress->input_scan_number == progress->scan && decompress->input_iMCU_row == progress->row) {
        return;
    }
    progress->scan = decompress->input_scan_number;
    progress->row = decompress->input_iMCU_row;
    // A scan of one component has a row of blocks per vertical sampling
    // step in each row of MCUs.
    const int rowsPerMcuRow = decompress->comps_in_scan == 1 && decompress->cur_comp_info[0]
        ? decompress->cur_comp_info[0]->v_samp_factor
        : 1;
    progress->blocks += std::uint64_t {decompress->MCUs_per_row} *
        static_cast<std::uint64_t>(decompress->blocks_in_MCU) * static_cast<std::uint64_t>(rowsPerMcuRow);
    if (progress->blocks > kMaxScanBlocks) {
        OnJpegError(info);
    }
}

// Huffman-coded data spends at least one bit on every block of the first
// component (its DC code), so a file shorter than that cannot hold the image
// its header claims: it is truncated or hostile, and decoding it would only
// produce grey at the full cost of the claimed size. Arithmetic coding can
// spend less than a bit on a block and is not judged.
bool CouldHoldImage(const jpeg_decompress_struct& info, std::size_t length)
{
    if (info.arith_code || info.num_components < 1 || info.comp_info == nullptr) {
        return true;
    }
    const jpeg_component_info& first = info.comp_info[0];
    const std::uint64_t blocks = std::uint64_t {first.width_in_blocks} * first.height_in_blocks;
    return blocks / 8 <= length;
}

// A decompressor with the replaced error handling and limits, destroyed with
// the object.
struct CJpegDecoder {
    CJpegDecoder()
    {
        info.err = jpeg_std_error(&error.manager);
        error.manager.error_exit = OnJpegError;
        error.manager.output_message = OnJpegMessage;
        jpeg_create_decompress(&info);
        // Progressive images keep every coefficient of the image in memory
        // (about 3 bytes per pixel); this covers images far beyond any game
        // screen while a hostile header of a few bytes cannot claim more.
        info.mem->max_memory_to_use = kMaxDecoderMemory;
        progress.manager.progress_monitor = OnJpegProgress;
        info.progress = &progress.manager;
    }
    CJpegDecoder(const CJpegDecoder&) = delete;
    CJpegDecoder& operator=(const CJpegDecoder&) = delete;
    ~CJpegDecoder() { jpeg_destroy_decompress(&info); }

    jpeg_decompress_struct info = {};
    CJpegError error = {};
    CJpegProgress progress;
};

// Reads the header and starts decompression into the given colour space
// when the component count is one of those accepted. True on failure.
bool StartDecode(CJpegDecoder* decoder, const std::uint8_t* data, std::size_t length, int wantedComponents)
{
    jpeg_decompress_struct* info = &decoder->info;
    if (setjmp(decoder->error.jump)) {
        return true;
    }
    jpeg_mem_src(info, data, static_cast<unsigned long>(length));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK || !CouldHoldImage(*info, length)) {
        return true;
    }
    if (info->num_components != wantedComponents) {
        return true;
    }
    if (wantedComponents == 1) {
        info->out_color_space = JCS_GRAYSCALE;
    } else if (info->jpeg_color_space == JCS_YCbCr || info->jpeg_color_space == JCS_RGB) {
        info->out_color_space = JCS_EXT_BGRX;
    } else {
        return true;
    }
    // The size is checked before the decoder allocates anything of it.
    const ISurface::PIXEL_BITS bits = wantedComponents == 1 ? ISurface::PIXEL_BITS_8 : ISurface::PIXEL_BITS_32;
    if (info->image_width > static_cast<JDIMENSION>(std::numeric_limits<int>::max()) ||
        info->image_height > static_cast<JDIMENSION>(std::numeric_limits<int>::max()) ||
        !CSurface::IsAcceptableSize(static_cast<int>(info->image_width), static_cast<int>(info->image_height), bits)) {
        return true;
    }
    jpeg_start_decompress(info);
    return false;
}

// What an image's header says about it.
struct CJpegHeader {
    int components = 0;
    JDIMENSION width = 0;
    JDIMENSION height = 0;
};

// Reads an image's header without decoding anything; true when it is
// unreadable.
bool ReadHeader(CJpegDecoder* decoder, const std::uint8_t* data, std::size_t length, CJpegHeader& header)
{
    jpeg_decompress_struct* info = &decoder->info;
    if (setjmp(decoder->error.jump)) {
        return true;
    }
    jpeg_mem_src(info, data, static_cast<unsigned long>(length));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK || !CouldHoldImage(*info, length)) {
        return true;
    }
    header.components = info->num_components;
    header.width = info->image_width;
    header.height = info->image_height;
    return false;
}

// Decodes every scanline into rows[y]. True on failure.
bool ReadScanlines(CJpegDecoder* decoder, std::uint8_t** rows)
{
    jpeg_decompress_struct* info = &decoder->info;
    if (setjmp(decoder->error.jump)) {
        return true;
    }
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = rows[info->output_scanline];
        if (jpeg_read_scanlines(info, &row, 1) != 1) {
            return true;
        }
    }
    jpeg_finish_decompress(info);
    return false;
}

bool HasStartOfImage(const std::uint8_t* data, std::size_t length)
{
    return data != nullptr && length >= 2 && data[0] == 0xFF && data[1] == 0xD8;
}

}  // namespace

void CJpg::GetExtensions(std::vector<std::string>& extensions) const
{
    extensions = {"jpg", "jpeg", "JPG", "JPEG"};
}

bool CJpg::Load(ISurface* surface, CFile& file)
{
    const std::int64_t position = file.Tell();
    const std::int64_t size = file.Size();
    if (position < 0 || size < position || size - position > static_cast<std::int64_t>(CSurface::kMaxByteSize)) {
        return true;
    }
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size - position));
    if (file.Read(data.data(), data.size()) != data.size()) {
        return true;
    }
    return DecodeJpeg(surface, data.data(), data.size(), nullptr, 0);
}

bool CJpg::DecodeMask(const std::uint8_t* mask, std::size_t maskLength, int& width, int& height)
{
    if (!HasStartOfImage(mask, maskLength)) {
        return true;
    }
    CJpegDecoder decoder;
    if (StartDecode(&decoder, mask, maskLength, 1)) {
        return true;
    }
    width = static_cast<int>(decoder.info.output_width);
    height = static_cast<int>(decoder.info.output_height);
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (bytes > m_maskCapacity) {
        m_maskBuffer.reset();
        m_maskBuffer = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
        m_maskCapacity = bytes;
    }
    std::vector<std::uint8_t*> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        rows[static_cast<std::size_t>(y)] =
            m_maskBuffer.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    }
    return ReadScanlines(&decoder, rows.data());
}

bool CJpg::DecodeJpeg(
    ISurface* surface, const std::uint8_t* data, std::size_t length, const std::uint8_t* mask, std::size_t maskLength)
{
    if (surface == nullptr || !HasStartOfImage(data, length)) {
        return true;
    }
    const bool masked = mask != nullptr && maskLength > 0;
    // Both headers are read before anything is decoded, so a mask that
    // claims another (perhaps huge) size costs nothing.
    CJpegHeader image;
    CJpegHeader maskHeader;
    {
        CJpegDecoder imageProbe;
        CJpegDecoder maskProbe;
        if (ReadHeader(&imageProbe, data, length, image) ||
            (masked && ReadHeader(&maskProbe, mask, maskLength, maskHeader))) {
            return true;
        }
    }
    const int components = image.components;
    if (components != 3 && !(components == 1 && !masked)) {
        return true;
    }
    if (masked && (maskHeader.width != image.width || maskHeader.height != image.height)) {
        return true;
    }
    int maskWidth = 0;
    int maskHeight = 0;
    if (masked && DecodeMask(mask, maskLength, maskWidth, maskHeight)) {
        return true;
    }
    CJpegDecoder decoder;
    if (StartDecode(&decoder, data, length, components)) {
        return true;
    }
    const int width = static_cast<int>(decoder.info.output_width);
    const int height = static_cast<int>(decoder.info.output_height);
    // The mask is read one byte per image pixel, so it must match exactly.
    if (masked && (maskWidth != width || maskHeight != height)) {
        return true;
    }
    const ISurface::PIXEL_BITS bits =
        components == 1 ? ISurface::PIXEL_BITS_8 : (masked ? ISurface::PIXEL_BITS_32 : ISurface::PIXEL_BITS_24);
    if (surface->Init(width, height, bits, 0)) {
        return true;
    }
    surface->Lock();
    std::vector<std::uint8_t*> rows(static_cast<std::size_t>(height));
    bool failed = false;
    for (int y = 0; y < height && !failed; ++y) {
        rows[static_cast<std::size_t>(y)] = surface->GetRow(y);
        failed = rows[static_cast<std::size_t>(y)] == nullptr;
    }
    if (!failed) {
        failed = ReadScanlines(&decoder, rows.data());
    }
    if (!failed && masked) {
        const std::uint8_t* alpha = m_maskBuffer.get();
        for (int y = 0; y < height; ++y) {
            std::uint8_t* pixel = rows[static_cast<std::size_t>(y)];
            for (int x = 0; x < width; ++x, pixel += 4) {
                pixel[3] = *alpha++;
            }
        }
    }
    surface->Unlock();
    return failed;
}

}  // namespace navarel
