#include "PLATFORM/CCubicResampler.h"

#include "NavarelAssert.h"

#include <algorithm>

namespace navarel::platform {

namespace {

// Frames the interpolation reads after the one below the output position.
constexpr std::int64_t kLookAhead = 2;

}  // namespace

CCubicResampler::CCubicResampler(int inputRate, int outputRate) : m_inputRate(inputRate), m_outputRate(outputRate)
{
    NAVAREL_ASSERT(inputRate > 0 && outputRate > 0);
    Clear();
}

std::int64_t CCubicResampler::GetStoredEnd() const
{
    return m_first + static_cast<std::int64_t>(m_input.size() / 2);
}

int CCubicResampler::GetAvailableFrames() const
{
    // Output n needs the input frames up to floor(n * in / out) + 2.
    const std::int64_t lastUsable = GetStoredEnd() - 1 - kLookAhead;
    std::int64_t end = lastUsable < 0 ? 0 : ((lastUsable + 1) * m_outputRate + m_inputRate - 1) / m_inputRate;
    if (m_flushed) {
        end = std::min(end, (m_received * m_outputRate + m_inputRate - 1) / m_inputRate);
    }
    return static_cast<int>(std::max<std::int64_t>(0, end - m_next));
}

void CCubicResampler::Put(const float* frames, int count)
{
    if (m_flushed || count <= 0) {
        return;
    }
    m_input.insert(m_input.end(), frames, frames + static_cast<std::ptrdiff_t>(count) * 2);
    m_received += count;
}

void CCubicResampler::Flush()
{
    if (!m_flushed) {
        m_input.resize(m_input.size() + kLookAhead * 2, 0.0f);
        m_flushed = true;
    }
}

int CCubicResampler::Get(float* frames, int count)
{
    const int taken = std::min(count, GetAvailableFrames());
    // The position advances by in / out input frames per output frame, kept
    // as a whole index and a remainder in units of 1 / out.
    const std::int64_t start = m_next * m_inputRate;
    std::int64_t index = start / m_outputRate;
    std::int64_t remainder = start % m_outputRate;
    const std::int64_t wholeStep = m_inputRate / m_outputRate;
    const std::int64_t remainderStep = m_inputRate % m_outputRate;
    const float scale = 1.0f / static_cast<float>(m_outputRate);
    for (int k = 0; k < taken; ++k) {
        const float t = static_cast<float>(remainder) * scale;
        // Catmull-Rom weights of the frames index-1 .. index+2.
        const float t2 = t * t;
        const float t3 = t2 * t;
        const float w0 = 0.5f * (-t3 + 2.0f * t2 - t);
        const float w1 = 0.5f * (3.0f * t3 - 5.0f * t2 + 2.0f);
        const float w2 = 0.5f * (-3.0f * t3 + 4.0f * t2 + t);
        const float w3 = 0.5f * (t3 - t2);
        const float* x = m_input.data() + (index - 1 - m_first) * 2;
        frames[k * 2] = w0 * x[0] + w1 * x[2] + w2 * x[4] + w3 * x[6];
        frames[k * 2 + 1] = w0 * x[1] + w1 * x[3] + w2 * x[5] + w3 * x[7];
        index += wholeStep;
        remainder += remainderStep;
        if (remainder >= m_outputRate) {
            remainder -= m_outputRate;
            ++index;
        }
    }
    m_next += taken;
    // Drop the input no later output reads, in large pieces so the copy
    // stays rare.
    const std::int64_t needed = m_next * m_inputRate / m_outputRate - 1;
    const std::int64_t droppable = std::min(needed, GetStoredEnd()) - m_first;
    if (droppable > 4096 && droppable * 2 > static_cast<std::int64_t>(m_input.size() / 2)) {
        m_input.erase(m_input.begin(), m_input.begin() + droppable * 2);
        m_first += droppable;
    }
    return taken;
}

void CCubicResampler::Clear()
{
    m_input.assign(2, 0.0f);
    m_first = -1;
    m_received = 0;
    m_next = 0;
    m_flushed = false;
}

}  // namespace navarel::platform
