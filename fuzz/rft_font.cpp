// Reads arbitrary bytes as a pre-rendered font file through the font source:
// selection (header or probe glyph) and a handful of glyphs from each range
// table, touching every pixel a glyph claims to have.
#include "ImageLoaderFuzz.h"

#include "TEXT/CRenderedFont.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace navarel;
    auto files = std::make_shared<fuzz::CMemoryFileFactory>("Fuzz_16.rft", data, size);
    CRenderedFont font(std::make_shared<CPng>(), files);
    if (font.Select("Fuzz", 128, 16, false, false))
        return 0;
    const std::uint16_t codes[] = {0x20, 'A', 0x7E, 0xA1, 0x8140, 0x82A0, 0x3000, 0x3042, 0xE040, 0xFFFF};
    for (const std::int32_t charset : {0, 2}) {
        font.SetCharset(charset);
        for (const std::uint16_t code : codes) {
            CGlyph glyph;
            if (font.GetGlyph(code, glyph) || !glyph.pixels)
                continue;
            std::uint32_t sum = 0;
            for (int y = 0; y < glyph.pixelHeight; ++y) {
                for (int x = 0; x < glyph.pixelWidth * glyph.bytesPerPixel; ++x)
                    sum += glyph.pixels[y * glyph.pitch + x];
            }
            static_cast<void>(sum);
        }
    }
    return 0;
}
