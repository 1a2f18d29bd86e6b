#include "TEXT/CRegistryTextTweenStarter.h"

#include "DISPLAY/CTweenRegistry.h"
#include "DISPLAY/TTween.h"

#include <memory>

namespace navarel {

int CRegistryTextTweenStarter::StartIntegerTween(
    std::function<void(int)> setter, int from, int to, int msec, int delay, int ease, int pingpong)
{
    auto tween = std::make_unique<TTween<int>>(std::move(setter), from, to, msec, delay);
    tween->SetEase(ease);
    tween->SetBackAndForthCount(pingpong);
    return m_registry.RegisterTween(std::move(tween));
}

void CRegistryTextTweenStarter::RunOutPingPong(int id)
{
    TTween<int>* tween = m_registry.GetIntTween(id);
    if (!tween)
        return;
    // On the way out one more leg brings it back to its start; on the way
    // back the current leg already ends there.
    tween->SetBackAndForthCount(tween->GetDirection() ? 0 : 1);
}

}  // namespace navarel
