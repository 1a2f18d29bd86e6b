// Parses arbitrary bytes as an input script and checks what it accepts.
#include "APPLICATION/CInputScript.h"

#include "PLATFORM/VirtualKeys.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

// Parse returns true on failure, and then it must leave an error text and no events.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy, so a read one byte past the text is caught.
    const auto copy = std::make_unique<char[]>(size);
    std::copy(data, data + size, copy.get());
    navarel::CInputScript script;
    std::string error;
    if (script.Parse(std::string_view(copy.get(), size), "fuzz", error)) {
        if (error.empty() || !script.IsEmpty())
            std::abort();
        return 0;
    }
    // Starts at 1, so an event at frame 0 aborts. Equal frames in a row pass, but a frame lower
    // than the one before aborts.
    std::uint32_t previousFrame = 1;
    for (const navarel::CScriptedInput& input : script.GetEvents()) {
        const navarel::platform::CInputEvent& event = input.m_event;
        const bool keyEvent = event.m_type == navarel::platform::InputEventType::KeyDown ||
            event.m_type == navarel::platform::InputEventType::KeyUp;
        // Key events must name a key from 1 to 255, and the wheel codes are refused as keys.
        const bool badKey = keyEvent &&
            (event.m_key < 1 || event.m_key > 255 || event.m_key == navarel::platform::vk::WheelUp ||
                event.m_key == navarel::platform::vk::WheelDown);
        const bool badText = event.m_type == navarel::platform::InputEventType::Text && event.m_text.empty();
        if (input.m_frame < previousFrame || badKey || badText)
            std::abort();
        previousFrame = input.m_frame;
        // Every frame that appears in the event list must also be found through the per-frame
        // lookup.
        if (script.GetEventsOfFrame(input.m_frame).empty())
            std::abort();
    }
    return 0;
}
