#pragma once

#include "DISPLAY/IDisplayObject.h"
#include "DISPLAY/TTween.h"

#include <memory>
#include <optional>
#include <string_view>

namespace navarel {

// The properties of a display object that a tween can drive.
enum class TweenProperty { Left, Top, Alpha, XScale, YScale, Rotate };

// The property of a script name ("left", "top", "alpha", "xscale", "yscale",
// "rotate"), or none.
std::optional<TweenProperty> FindTweenProperty(std::string_view name);

// A script value of the property as a tween value: decimal, and for the
// scales a percentage turned into 16.16 fixed point.
int TweenValueFromScript(TweenProperty property, std::string_view text);

// A setter that writes the property of the target while the target exists.
// It holds the target weakly, so a running tween never keeps a removed layer
// alive (a layer node stops its tweens when it goes).
TTween<int>::Setter MakeTweenSetter(std::weak_ptr<IDisplayObject> target, TweenProperty property);

}  // namespace navarel
