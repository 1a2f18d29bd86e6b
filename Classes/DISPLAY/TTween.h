#pragma once

#include "DISPLAY/ITween.h"

#include <cstdint>
#include <functional>

namespace navarel {

// A tween of one value of type T (the engine uses int) from a start value to
// an end value along an easing curve. Every Update hands the current value
// to the setter: the start value while the delay runs, then the eased value,
// then the end value. At the end value it plays again from the start while
// loops remain, else back the other way while back-and-forth legs remain,
// else it ends and calls its completion. A count of -1 repeats for ever.
template <typename T> class TTween : public ITween {
public:
    using Setter = std::function<void(T)>;
    using Completion = std::function<void()>;

    // A negative duration or delay counts as 0.
    TTween(Setter setter, T from, T to, int duration, int delay);

    int GetEase() const { return m_ease; }
    // The start and end values of the current leg: a back-and-forth leg
    // exchanges them.
    double GetFrom() const { return m_from; }
    double GetTo() const { return m_to; }
    int GetLoopCount() const { return m_loopCount; }
    int GetBackAndForthCount() const { return m_backAndForthCount; }
    // False on the way out, true on the way back.
    bool GetDirection() const { return m_direction; }
    bool IsEnded() const { return m_ended; }

    void SetEase(int index) { m_ease = index; }
    void SetLoopCount(int count) { m_loopCount = count; }
    void SetBackAndForthCount(int count) { m_backAndForthCount = count; }
    void SetCompletion(Completion completion) { m_completion = std::move(completion); }

    bool Update(std::uint32_t now) override;
    void Stop() override;
    // The final value is the one a full play would rest at: the start value
    // when an odd number of back-and-forth legs remains, else the end value.
    void Finish() override;

private:
    void Set(double value);
    void End();

    int m_ease = 0;
    double m_from = 0;
    double m_to = 0;
    std::uint32_t m_duration = 0;
    std::uint32_t m_delay = 0;
    // The first Update fixes the times, whatever the clock reads then.
    bool m_started = false;
    std::uint32_t m_start = 0;
    std::uint32_t m_end = 0;
    int m_loopCount = 0;
    int m_backAndForthCount = 0;
    bool m_direction = false;
    Setter m_setter;
    Completion m_completion;
    bool m_ended = false;
};

extern template class TTween<int>;

}  // namespace navarel
