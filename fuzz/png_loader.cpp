// Decodes arbitrary bytes as the image file "fuzz.png", the way the surface
// cache loads game images: the PNG loader by extension, then every loader on
// the same open file, then the completed names (which do not exist here).
#include "ImageLoaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    navarel::fuzz::FuzzImageLoad("fuzz.png", data, size);
    return 0;
}
