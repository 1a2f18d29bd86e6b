#pragma once

#include "DISPLAY/IDisplayObject.h"
#include "FILE/DecimalText.h"
#include "SCRIPT/CScriptParams.h"

#include <string_view>

namespace navarel {

// Conversions from the script text of the visual properties (left, top,
// alpha, anchorx, anchory, xscale, yscale, rotate, reversex, reversey, clip,
// layermode, visible) to their stored values.

// A percentage as 16.16 fixed point: p / 100 * 65536 + p % 100 * 65536 / 100
// in integer arithmetic (150 gives 98304), saturated to 32 bits.
int PercentToFixed(int percent);

// True unless the text is exactly "0".
bool ParseFlag(std::string_view text);

// "normal" 0, "add" 1, "multiply" 2, "screen" 4; true (and mode untouched)
// for any other text.
bool ParseLayerMode(std::string_view text, int& mode);

// The names ApplyVisualProperty knows, for the tags that take them.
inline constexpr std::string_view VisualPropertyNames[] = {"left", "top", "alpha", "anchorx", "anchory", "xscale",
    "yscale", "rotate", "reversex", "reversey", "visible", "clip", "layermode"};

// Applies one script property to the object. Returns true when the name is
// not a visual property, or when a clip value does not have exactly four
// comma-separated fields, or the layer mode is unknown (the object is then
// left as it was).
bool ApplyVisualProperty(IDisplayObject& object, std::string_view name, std::string_view value);

// Applies every visual property among a tag's parameters, in the
// parameters' order; the other parameters and unusable values are skipped.
void ApplyVisualProperties(IDisplayObject& object, const CScriptParams& params);

}  // namespace navarel
