#pragma once

namespace navarel {

// What a layer node needs from the tween registry to manage the tweens
// attached to it by id: whether one still runs, and ending one where it is
// or at its final value. The registry registers itself with
// SetTweenControl when it is created; until one is registered, attached ids
// are only remembered, nothing counts as running and stopping or finishing
// them just forgets them.
class ITweenControl {
public:
    virtual ~ITweenControl() = default;

    // Whether the registry still holds the tween, ended or not.
    virtual bool IsTweenRunning(int id) const = 0;
    // Ends the tween where it is, without its final value or completion.
    virtual void StopTween(int id) = 0;
    // Jumps the tween to its final value and ends it, with its completion.
    virtual void FinishTween(int id) = 0;
};

// The process's tween registry, or null. Not owned; whoever registers one
// unregisters it (with null) before it goes away.
ITweenControl* GetTweenControl();
void SetTweenControl(ITweenControl* control);

}  // namespace navarel
