#pragma once

#include "PLATFORM/InputEvent.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

// One input event and the frame before whose input poll it arrives.
struct CScriptedInput {
    std::uint32_t m_frame = 0;
    platform::CInputEvent m_event;
};

// Scripted input: a text of one event per line, "FRAME EVENT ARGS", fields
// separated by spaces or tabs. Frames count from 1. The events:
//   down KEY, up KEY   a virtual-key code 1 to 255 (1, 2 and 4 are the mouse
//                      buttons; the wheel codes 136 and 137 are not keys)
//   press KEY          down in this frame, up in the next
//   move X Y           the cursor to client pixel X, Y (-100000 to 100000)
//   wheel N            N notches, positive away from the user (-100 to 100,
//                      not 0)
//   text TEXT          the rest of the line, UTF-8, typed into a text field
//   edit TEXT START LENGTH
//                      the input method composes TEXT (UTF-8, may be empty
//                      to end the composition) with its cursor at character
//                      START and LENGTH characters selected (0 to 1000)
//   close              the user closes the window
// Blank lines and lines whose first non-blank character is "#" are
// comments. Events keep the order of their lines within a frame; lines need
// not be in frame order.
class CInputScript {
public:
    // The events in frame order.
    const std::vector<CScriptedInput>& GetEvents() const { return m_events; }
    bool IsEmpty() const { return m_events.empty(); }
    std::span<const CScriptedInput> GetEventsOfFrame(std::uint32_t frame) const;

    // Replaces the events with the text's. True on failure, with the message
    // "SOURCE:LINE: what is wrong" in error; the events are then empty.
    bool Parse(std::string_view text, std::string_view sourceName, std::string& error);
    // Parse of a file's content; a file larger than 16 MiB is refused.
    bool Load(const std::filesystem::path& file, std::string& error);

private:
    std::vector<CScriptedInput> m_events;
};

}  // namespace navarel
