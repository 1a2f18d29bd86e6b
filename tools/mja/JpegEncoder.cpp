/*
 * Compresses an ISurface into an in-memory JPEG with libjpeg. EncodeJpeg checks the size and the
 * quality, then builds a CJpegEncoder that owns the compress struct and the buffer libjpeg fills.
 * It hands that encoder to EncodeRows, which sets the destination and parameters and feeds the
 * surface one row at a time. A libjpeg error lands back at the setjmp in EncodeRows, which returns
 * true, and the encoder's destructor then releases the struct and the buffer.
 */
#include "mja/JpegEncoder.h"

#include "GRAPHICS/ISurface.h"
#include "GRAPHICS/JpegError.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

// libjpeg's error exit is replaced by a longjmp back into EncodeRows, whose
// frame holds only plain data, so the jump skips no destructor.

namespace navarel {

namespace {

struct CJpegEncoder {
    CJpegEncoder()
    {
        // libjpeg needs the error manager in place before jpeg_create_compress, because creation
        // itself can report errors.
        info.err = jpeg_std_error(&error.manager);
        error.manager.error_exit = OnJpegError;
        error.manager.output_message = OnJpegMessage;
        jpeg_create_compress(&info);
    }
    // Copying is deleted because the destructor destroys the struct and frees the buffer, so a
    // copy would release them twice.
    CJpegEncoder(const CJpegEncoder&) = delete;
    CJpegEncoder& operator=(const CJpegEncoder&) = delete;
    ~CJpegEncoder()
    {
        jpeg_destroy_compress(&info);
        // jpeg_mem_dest allocates the buffer with malloc when it starts null, so it is released
        // with free.
        std::free(buffer);
    }

    jpeg_compress_struct info = {};
    CJpegError error = {};
    // Set by jpeg_mem_dest's destination as compression finishes; size is its byte count.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

bool EncodeRows(CJpegEncoder* encoder, ISurface* surface, int quality)
{
    jpeg_compress_struct* info = &encoder->info;
    // setjmp returns nonzero only when OnJpegError jumps back, and that is reported as failure.
    if (setjmp(encoder->error.jump)) {
        return true;
    }
    // 8-bit surfaces are one grey component. Any other surface is read as 4 bytes per pixel in
    // BGRX order, and the fourth byte is ignored.
    const bool grey = surface->GetPixelBits() == ISurface::PIXEL_BITS_8;
    jpeg_mem_dest(info, &encoder->buffer, &encoder->size);
    info->image_width = static_cast<JDIMENSION>(surface->GetWidth());
    info->image_height = static_cast<JDIMENSION>(surface->GetHeight());
    info->input_components = grey ? 1 : 4;
    info->in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    // jpeg_set_defaults reads in_color_space to choose the stored colour space, so it must come
    // after the lines above.
    jpeg_set_defaults(info);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(info, quality, TRUE);
    jpeg_start_compress(info, TRUE);
    surface->Lock();
    while (info->next_scanline < info->image_height) {
        JSAMPROW row = surface->GetRow(static_cast<int>(info->next_scanline));
        // A missing row stops encoding with compression unfinished. jpeg_destroy_compress in the
        // destructor discards that state.
        if (row == nullptr) {
            surface->Unlock();
            return true;
        }
        // Each call consumes one row and advances next_scanline, which ends the loop.
        jpeg_write_scanlines(info, &row, 1);
    }
    surface->Unlock();
    // Flushes the last data into buffer and sets size.
    jpeg_finish_compress(info);
    return false;
}

}  // namespace

bool EncodeJpeg(ISurface& surface, int quality, std::vector<std::uint8_t>& out)
{
    // Cleared first, so every failure leaves out empty.
    out.clear();
    // Empty surfaces and qualities outside 1 to 100 are rejected before libjpeg is touched.
    if (surface.GetWidth() <= 0 || surface.GetHeight() <= 0 || quality < 1 || quality > 100) {
        return true;
    }
    CJpegEncoder encoder;
    if (EncodeRows(&encoder, &surface, quality)) {
        return true;
    }
    // Copied out while the buffer still exists; the encoder's destructor frees it on return.
    out.assign(encoder.buffer, encoder.buffer + encoder.size);
    return false;
}

}  // namespace navarel
