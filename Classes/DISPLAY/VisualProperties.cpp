/*
 * Turns the text values of a script tag's visual parameters into calls on a display object's
 * setters. ApplyVisualProperties walks every parameter and hands each one to ApplyVisualProperty.
 * That function picks the setter by name and converts the text with ParseDecimal, PercentToFixed,
 * ParseFlag, SplitFour or ParseLayerMode. It answers true for any name or value it did not use.
 */
#include "DISPLAY/VisualProperties.h"

#include "DISPLAY/CRect.h"

#include <array>
#include <cstdint>
#include <limits>

namespace navarel {

namespace {

// Clamps a 64-bit result to the int range, so a huge percentage ends at the int limit instead of
// wrapping.
int Saturate(std::int64_t value)
{
    if (value > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (value < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

// Splits at commas; false unless there are exactly four fields.
bool SplitFour(std::string_view text, std::array<std::string_view, 4>& fields)
{
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // Reached only when a further comma follows four fields, so "1,2,3,4,5" fails here.
        // "1,2,3,4" returns true below at its last field, and "1,2,3" returns false there.
        if (count == fields.size()) {
            return false;
        }
        fields[count++] = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (comma == std::string_view::npos) {
            return count == fields.size();
        }
        start = comma + 1;
    }
}

}  // namespace

int PercentToFixed(int percent)
{
    const std::int64_t p = percent;
    // The arithmetic is 64-bit, so p / 100 * 65536 cannot overflow before Saturate. For example,
    // 33 gives 0 + 2162688 / 100 = 21626, and -150 gives -65536 - 32768 = -98304.
    return Saturate(p / 100 * 65536 + p % 100 * 65536 / 100);
}

bool ParseFlag(std::string_view text)
{
    return text != "0";
}

bool ParseLayerMode(std::string_view text, int& mode)
{
    if (text == "normal") {
        mode = LAYER_MODE_NORMAL;
    } else if (text == "add") {
        mode = LAYER_MODE_ADD;
    } else if (text == "multiply") {
        mode = LAYER_MODE_MULTIPLY;
    } else if (text == "screen") {
        mode = LAYER_MODE_SCREEN;
    } else {
        return true;
    }
    return false;
}

bool ApplyVisualProperty(IDisplayObject& object, std::string_view name, std::string_view value)
{
    if (name == "left") {
        object.SetLeft(ParseDecimal(value));
    } else if (name == "top") {
        object.SetTop(ParseDecimal(value));
    } else if (name == "alpha") {
        object.SetAlpha(ParseDecimal(value));
    } else if (name == "anchorx") {
        object.SetAnchorX(ParseDecimal(value));
    } else if (name == "anchory") {
        object.SetAnchorY(ParseDecimal(value));
    } else if (name == "xscale") {
        object.SetXScale(PercentToFixed(ParseDecimal(value)));
    } else if (name == "yscale") {
        object.SetYScale(PercentToFixed(ParseDecimal(value)));
    } else if (name == "rotate") {
        object.SetRotate(ParseDecimal(value));
    } else if (name == "reversex") {
        object.SetReverseX(ParseFlag(value));
    } else if (name == "reversey") {
        object.SetReverseY(ParseFlag(value));
    } else if (name == "visible") {
        object.SetVisible(ParseFlag(value));
    } else if (name == "clip") {
        std::array<std::string_view, 4> fields;
        if (!SplitFour(value, fields)) {
            return true;
        }
        // The four fields are left, top, width and height, in that order.
        object.SetClip(CRect(ParseDecimal(fields[0]), ParseDecimal(fields[1]), ParseDecimal(fields[2]),
            ParseDecimal(fields[3]), RectForm::LeftTopWidthHeight));
    } else if (name == "layermode") {
        int mode = object.GetLayerMode();
        if (ParseLayerMode(value, mode)) {
            return true;
        }
        object.SetLayerMode(mode);
    } else {
        return true;
    }
    return false;
}

void ApplyVisualProperties(IDisplayObject& object, const CScriptParams& params)
{
    for (const auto& [name, value] : params) {
        // The result is ignored, so names such as "id" and unusable values pass without effect.
        ApplyVisualProperty(object, name, value);
    }
}

}  // namespace navarel
