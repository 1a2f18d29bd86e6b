#pragma once

#include <functional>

namespace navarel {

// What text needs from the tween registry besides ending tweens by id
// (ITweenControl): starting integer tweens on character and block
// properties, and letting a pulsing tween run out. The registry registers
// itself with SetTextTweenStarter; until one is registered no text tween
// is started and text simply appears at its final state.
class ITextTweenStarter {
public:
    virtual ~ITextTweenStarter() = default;

    // Registers a tween that calls setter with values from `from` to `to`
    // over msec milliseconds, starting after delay milliseconds, eased by
    // the easing index, running back and forth pingpong times (-1: for
    // ever). Answers its id, 0 when none was made.
    virtual int StartIntegerTween(
        std::function<void(int)> setter, int from, int to, int msec, int delay, int ease, int pingpong) = 0;
    // Makes a back-and-forth tween end at its start value: its count
    // becomes 1 while it runs forward and 0 while it runs back.
    virtual void RunOutPingPong(int id) = 0;
};

// The process's text tween starter, or null. Not owned; whoever registers
// one unregisters it (with null) before it goes away.
ITextTweenStarter* GetTextTweenStarter();
void SetTextTweenStarter(ITextTweenStarter* starter);

}  // namespace navarel
