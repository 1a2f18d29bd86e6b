#pragma once

#include <cstdint>

namespace navarel {

// A time-based animation advanced by the tween registry once a frame with the
// frame clock in milliseconds. The registry owns every tween and deletes it
// after the advance in which it answered that it has ended.
class ITween {
public:
    virtual ~ITween() = default;

    // Advances to time now; true when the tween has ended and may be deleted.
    virtual bool Update(std::uint32_t now) = 0;
    // Ends the tween where it is: no final value, no completion.
    virtual void Stop() = 0;
    // Jumps to the final value and ends the tween, with its completion.
    virtual void Finish() = 0;
};

}  // namespace navarel
