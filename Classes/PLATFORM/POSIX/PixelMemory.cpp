#include "PLATFORM/PixelMemory.h"

#include <cstdlib>
#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

namespace navarel::platform {

namespace {

constexpr std::size_t kHugePageBytes = std::size_t {2} << 20;
constexpr std::size_t kHugeBlockMinimum = std::size_t {1} << 20;

}  // namespace

void CPixelMemoryRelease::operator()(std::uint8_t* pixels) const
{
    std::free(pixels);
}

CPixelMemory AllocatePixelMemory(std::size_t bytes)
{
    if (bytes < kHugeBlockMinimum) {
        return CPixelMemory(static_cast<std::uint8_t*>(std::malloc(bytes == 0 ? 1 : bytes)));
    }
    if (bytes > SIZE_MAX - kHugePageBytes) {
        return nullptr;
    }
    const std::size_t rounded = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    void* block = std::aligned_alloc(kHugePageBytes, rounded);
    if (block == nullptr)
        return nullptr;
    // Only advice: without it the block is ordinary memory.
    (void)madvise(block, rounded, MADV_HUGEPAGE);
    // The rounding is no room to use: the address sanitizer still reports a
    // write past the bytes asked for.
    ASAN_POISON_MEMORY_REGION(static_cast<std::uint8_t*>(block) + bytes, rounded - bytes);
    return CPixelMemory(static_cast<std::uint8_t*>(block));
}

}  // namespace navarel::platform
