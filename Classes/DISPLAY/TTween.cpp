#include "DISPLAY/TTween.h"

#include "DISPLAY/Easing.h"
#include "NavarelAssert.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace navarel {

template <typename T>
TTween<T>::TTween(Setter setter, T from, T to, int duration, int delay)
    : m_from(static_cast<double>(from)), m_to(static_cast<double>(to)),
      m_duration(static_cast<std::uint32_t>(std::max(duration, 0))),
      m_delay(static_cast<std::uint32_t>(std::max(delay, 0))), m_setter(std::move(setter))
{
    NAVAREL_ASSERT(m_setter);
}

template <typename T> bool TTween<T>::Update(std::uint32_t now)
{
    if (m_ended) {
        return true;
    }
    if (!m_started) {
        m_started = true;
        m_start = now + m_delay;
        m_end = m_start + m_duration;
    }
    double value = 0;
    if (now <= m_start) {
        value = m_from;
    } else if (now >= m_end) {
        value = m_to;
    } else {
        value = Ease(
            m_ease, static_cast<double>(now - m_start), m_from, m_to - m_from, static_cast<double>(m_end - m_start));
    }
    Set(value);
    // The setter may have stopped or finished this tween itself.
    if (m_ended) {
        return true;
    }
    if (value != m_to) {
        return false;
    }
    if (m_loopCount != 0) {
        m_start = m_end;
        m_end = m_start + m_duration;
        if (m_loopCount > 0) {
            --m_loopCount;
        }
        return false;
    }
    if (m_backAndForthCount != 0) {
        std::swap(m_from, m_to);
        m_start = m_end;
        m_end = m_start + m_duration;
        m_direction = !m_direction;
        if (m_backAndForthCount > 0) {
            --m_backAndForthCount;
        }
        return false;
    }
    End();
    return true;
}

template <typename T> void TTween<T>::Stop()
{
    m_ended = true;
}

template <typename T> void TTween<T>::Finish()
{
    if (m_ended) {
        return;
    }
    const bool restsAtFrom = m_backAndForthCount > 0 && m_backAndForthCount % 2 == 1;
    // Marked first, so that a setter that finishes the tween again ends the
    // recursion.
    m_ended = true;
    Set(restsAtFrom ? m_from : m_to);
    End();
}

template <typename T> void TTween<T>::Set(double value)
{
    // Overshooting curves can leave the range of T near its limits; the value
    // is held at the limit there instead of converting out of range.
    constexpr double lowest = static_cast<double>(std::numeric_limits<T>::lowest());
    constexpr double highest = static_cast<double>(std::numeric_limits<T>::max());
    m_setter(static_cast<T>(std::clamp(value, lowest, highest)));
}

template <typename T> void TTween<T>::End()
{
    m_ended = true;
    if (m_completion) {
        m_completion();
    }
}

template class TTween<int>;

}  // namespace navarel
