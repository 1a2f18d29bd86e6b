#include "DISPLAY/CTweenQueue.h"

#include "NavarelAssert.h"

namespace navarel {

void CTweenQueue::Append(std::unique_ptr<ITween> tween)
{
    NAVAREL_ASSERT(tween != nullptr);
    m_tweens.push_back(std::move(tween));
}

bool CTweenQueue::Update(std::uint32_t now)
{
    while (!m_ended && !m_tweens.empty()) {
        if (!m_tweens.front()->Update(now)) {
            return false;
        }
        if (m_ended) {
            break;
        }
        m_tweens.pop_front();
    }
    return true;
}

void CTweenQueue::Stop()
{
    if (m_ended) {
        return;
    }
    m_ended = true;
    // By index: a completion may append to the queue.
    for (std::size_t i = 0; i < m_tweens.size(); ++i) {
        m_tweens[i]->Stop();
    }
}

void CTweenQueue::Finish()
{
    if (m_ended) {
        return;
    }
    m_ended = true;
    // By index: a completion may append to the queue.
    for (std::size_t i = 0; i < m_tweens.size(); ++i) {
        m_tweens[i]->Finish();
    }
}

}  // namespace navarel
