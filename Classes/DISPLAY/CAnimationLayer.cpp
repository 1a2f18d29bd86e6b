#include "DISPLAY/CAnimationLayer.h"

#include "APPLICATION/CTimer.h"

namespace navarel {

std::shared_ptr<IDisplayObject> CAnimationLayer::Clone(bool copyValues) const
{
    return copyValues ? std::make_shared<CAnimationLayer>(*this) : std::make_shared<CAnimationLayer>(*m_timer);
}

void CAnimationLayer::Start(std::shared_ptr<IDisplayObject> object)
{
    m_start = m_timer->GetMilliseconds();
    m_timeline.clear();
    m_timeline[0] = std::move(object);
    CSceneChanges::Mark();
}

void CAnimationLayer::AddFrame(std::shared_ptr<IDisplayObject> object, std::uint32_t time)
{
    m_timeline[time] = std::move(object);
    CSceneChanges::Mark();
}

void CAnimationLayer::OnUpdate(const CMatrix2D&, float, int)
{
    if (FindFrame(m_timer->GetMilliseconds()) != m_shownFrame) {
        CSceneChanges::Mark();
    }
}

void CAnimationLayer::OnRender(const CMatrix2D& world, float alpha, int)
{
    IDisplayObject* frame = FindFrame(m_timer->GetMilliseconds());
    m_shownFrame = frame;
    if (frame != nullptr) {
        frame->Render(world, alpha);
    }
}

IDisplayObject* CAnimationLayer::FindFrame(std::uint32_t now)
{
    const std::uint32_t elapsed = now - m_start;
    IDisplayObject* previous = nullptr;
    for (const auto& [time, object] : m_timeline) {
        if (time > elapsed) {
            return previous;
        }
        if (object == nullptr) {
            // A marker at time 0 would restart for ever; it ends the
            // animation like a timeline without marker.
            if (time == 0) {
                return nullptr;
            }
            // However long the animation was not drawn, one step lands in the
            // current period.
            m_start += elapsed - elapsed % time;
            return FindFrame(now);
        }
        previous = object.get();
    }
    return nullptr;
}

}  // namespace navarel
