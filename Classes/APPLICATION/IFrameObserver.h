#pragma once

#include <cstdint>

namespace navarel {

// Watches the application's frame loop from outside: scripted input, a
// virtual clock, screenshots and a frame limit hang here. Frames are
// numbered from 1.
class IFrameObserver {
public:
    virtual ~IFrameObserver() = default;

    // Before the messages that precede the frame are pumped, so that input
    // given here is seen by the frame's input poll.
    virtual void BeforeFrame(std::uint32_t frame) = 0;
    // After the frame's Update and Render (also when a late frame was not
    // rendered).
    virtual void AfterFrame(std::uint32_t frame) = 0;
    // Whether the observer counts on every frame being run (frame numbers,
    // a virtual clock), so that the loop never leaves out idle ones.
    virtual bool NeedsEveryFrame() const = 0;
};

}  // namespace navarel
