// Decodes arbitrary bytes as the image file "fuzz.jpg": the JPEG loader by
// extension first, then every loader on the same open file.
#include "ImageLoaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    navarel::fuzz::FuzzImageLoad("fuzz.jpg", data, size);
    return 0;
}
