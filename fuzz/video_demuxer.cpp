// Feeds arbitrary bytes to the video decoder from memory, as a game file
// would reach it: the container is probed and read, and the pictures and
// sound are decoded to the end (at most a few hundred pieces).
#include "PLATFORM/CMemoryVideoInput.h"
#include "PLATFORM/IVideoDecoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace navarel::platform;
    std::unique_ptr<IVideoDecoder> decoder = CreateVideoDecoder();
    std::string error;
    if (decoder->Open(std::make_unique<CMemoryVideoInput>(std::span(data, size)), 48000, error)) {
        return 0;
    }
    CVideoPicture picture;
    std::vector<float> sound;
    for (int step = 0; step < 500; ++step) {
        sound.clear();
        const IVideoDecoder::Output output = decoder->DecodeNext(picture, sound, error);
        if (output == IVideoDecoder::Output::End || output == IVideoDecoder::Output::Error) {
            break;
        }
    }
    return 0;
}
