/*
 * Checks AllocatePixelMemory for sizes from zero to 4 MiB: every call gives a non-null block whose
 * bytes can all be written, and blocks of 1 MiB or more start on a 2 MiB boundary.
 */
#include "PLATFORM/PixelMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace navarel::platform {
namespace {

TEST(PixelMemory, ScreenSizedBlocksStartOnAHugePageAndEveryByteIsUsable)
{
    // 2 MiB, that is 1 << 21.
    constexpr std::uintptr_t HugePage = std::uintptr_t {2} << 20;
    const struct {
        std::size_t bytes;
        // The alignment is checked only from 1 MiB upwards; (1 << 20) - 1 is the largest size not
        // checked.
        bool onHugePage;
    } cases[] = {
        {0, false},
        {640 * 480, false},
        {(std::size_t {1} << 20) - 1, false},
        {std::size_t {1} << 20, true},
        {600 * 720 * 4, true},
        {1280 * 720 * 4, true},
        {std::size_t {4} << 20, true},
    };
    for (const auto& c : cases) {
        // A size of zero must still give a non-null block.
        const CPixelMemory memory = AllocatePixelMemory(c.bytes);
        ASSERT_NE(memory, nullptr) << c.bytes;
        if (c.onHugePage) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory.get()) % HugePage, 0u) << c.bytes;
        }
        // The sanitizer reports any byte outside the block.
        std::memset(memory.get(), 0xA5, c.bytes);
        // With zero bytes, c.bytes - 1 would wrap to the largest size_t.
        if (c.bytes > 0) {
            EXPECT_EQ(memory[c.bytes - 1], 0xA5) << c.bytes;
        }
    }
}

}  // namespace
}  // namespace navarel::platform
