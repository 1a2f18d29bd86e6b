#pragma once

#include "TEXT/ITextTweenStarter.h"

namespace navarel {

class CTweenRegistry;

// Starts the tweens of text (characters appearing, pulsing links) in the
// process's tween registry, which advances them with every other tween.
class CRegistryTextTweenStarter : public ITextTweenStarter {
public:
    // The registry outlives the starter.
    explicit CRegistryTextTweenStarter(CTweenRegistry& registry) : m_registry(registry) { }

    int StartIntegerTween(
        std::function<void(int)> setter, int from, int to, int msec, int delay, int ease, int pingpong) override;
    void RunOutPingPong(int id) override;

private:
    CTweenRegistry& m_registry;
};

}  // namespace navarel
