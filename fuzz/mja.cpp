// Plays arbitrary bytes as an .mja file: opens it, decodes every frame of
// the table (at most a few) and advances the player over a second of a
// virtual clock, looping.
#include "APPLICATION/CTimer.h"
#include "APPLICATION/CVirtualTimeSource.h"
#include "GRAPHICS/CMja.h"
#include "ImageLoaderFuzz.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace navarel;
    auto source = std::make_unique<CVirtualTimeSource>();
    CVirtualTimeSource* clock = source.get();
    CTimer timer(std::move(source));
    auto file = std::make_shared<fuzz::CMemoryFile>("fuzz.mja", data, size);
    if (file->Open("fuzz.mja")) {
        return 0;
    }
    CSurface target;
    CMja player(timer);
    if (player.Open(&target, file, true)) {
        return 0;
    }
    const int frames = static_cast<int>(std::min<std::size_t>(player.GetFrames().size(), 8));
    for (int i = 0; i < frames; ++i) {
        static_cast<void>(player.ShowFrame(i));
    }
    for (int step = 0; step < 4; ++step) {
        player.Update();
        clock->Advance(300 << 10);
    }
    return 0;
}
