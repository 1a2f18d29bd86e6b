/*
 * Maps script property names to tween properties and turns a tween's int values into calls on a
 * display object's setters. FindTweenProperty and TweenValueFromScript read a tag's name and
 * value; MakeTweenSetter then builds the tween's callback from the same table entry.
 */
#include "DISPLAY/TweenSetter.h"

#include "DISPLAY/VisualProperties.h"

#include <array>
#include <utility>

namespace navarel {

namespace {

struct CPropertyEntry {
    std::string_view name;
    TweenProperty property;
    void (IDisplayObject::*setter)(int);
};

// The rows must stay in the order of TweenProperty's enumerators, because EntryOf indexes this
// array by the enumerator's value.
constexpr std::array<CPropertyEntry, 6> kProperties = {{
    {"left", TweenProperty::Left, &IDisplayObject::SetLeft},
    {"top", TweenProperty::Top, &IDisplayObject::SetTop},
    {"alpha", TweenProperty::Alpha, &IDisplayObject::SetAlpha},
    {"xscale", TweenProperty::XScale, &IDisplayObject::SetXScale},
    {"yscale", TweenProperty::YScale, &IDisplayObject::SetYScale},
    {"rotate", TweenProperty::Rotate, &IDisplayObject::SetRotate},
}};

const CPropertyEntry& EntryOf(TweenProperty property)
{
    return kProperties[static_cast<std::size_t>(property)];
}

}  // namespace

std::optional<TweenProperty> FindTweenProperty(std::string_view name)
{
    // The comparison is exact and case-sensitive, so "Left" gives none.
    for (const CPropertyEntry& entry : kProperties) {
        if (entry.name == name) {
            return entry.property;
        }
    }
    return std::nullopt;
}

int TweenValueFromScript(TweenProperty property, std::string_view text)
{
    const int value = ParseDecimal(text);
    switch (property) {
    case TweenProperty::XScale:
    // A script scale of 50 becomes 32768.
    case TweenProperty::YScale: return PercentToFixed(value);
    case TweenProperty::Left:
    case TweenProperty::Top:
    case TweenProperty::Alpha:
    case TweenProperty::Rotate: return value;
    }
    return value;
}

TTween<int>::Setter MakeTweenSetter(std::weak_ptr<IDisplayObject> target, TweenProperty property)
{
    return [target = std::move(target), setter = EntryOf(property).setter](int value) {
        // Once the target is gone, the call does nothing, while the tween itself keeps running to
        // its end.
        if (const auto object = target.lock()) {
            ((*object).*setter)(value);
        }
    };
}

}  // namespace navarel
