#pragma once

#include "FILE/CSerializer.h"

#include <cstdint>
#include <string>

namespace navarel {

// The default face of message text, "ＭＳ ゴシック" in Shift_JIS: the face a
// game gets when it names none. The system font source maps it to an
// installed Japanese gothic face.
inline constexpr const char* kDefaultTextFace = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

// Style bits of a text property.
enum TextStyle : std::int32_t {
    TEXT_STYLE_SINGLE = 1,
    TEXT_STYLE_SHADOW = 2,
    TEXT_STYLE_OUTLINE = 4,
    TEXT_STYLE_BOLD = 8,
    TEXT_STYLE_ITALIC = 16,
    TEXT_STYLE_UNDERLINE = 32,
    TEXT_STYLE_STRIKEOUT = 64,
};

enum TextAlign : std::int32_t {
    TEXT_ALIGN_LEFT = 0,
    TEXT_ALIGN_CENTER = 1,
    TEXT_ALIGN_RIGHT = 2,
    TEXT_ALIGN_EQUALIZE = 3,
};

// Settings of a text area and of the text style in force. "entire" values
// act on whole blocks about one common anchor, the others on each character
// about its own centre. Scales are 16.16 fixed point.
struct CTextProperty {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 640;
    std::int32_t height = 480;
    std::int32_t entireanchorx = 0;
    std::int32_t entireanchory = 0;
    bool anchorcenter = true;
    std::int32_t entirealpha = 255;
    std::int32_t entirexscale = 65536;
    std::int32_t entireyscale = 65536;
    std::int32_t entirerotate = 0;
    std::int32_t layermode = 0;
    bool visible = true;
    std::int32_t alpha = 255;
    std::int32_t xscale = 65536;
    std::int32_t yscale = 65536;
    std::int32_t rotate = 0;
    std::string face = kDefaultTextFace;
    std::string rubyface = kDefaultTextFace;
    std::uint8_t size = 24;
    std::uint8_t rubysize = 8;
    std::int32_t spacetop = 0;
    std::int32_t spacemiddle = 0;
    std::int32_t spacebottom = 0;
    std::int32_t kerning = 0;
    std::int32_t rubykerning = 0;
    std::uint32_t color = 0xFFFFFF;
    std::uint32_t shadowcolor = 0;
    std::uint32_t outlinecolor = 0;
    std::int32_t align = TEXT_ALIGN_LEFT;
    std::int32_t style = 0;
    bool vertical = false;
    bool hung = true;

    bool HasStyle(std::int32_t bit) const { return (style & bit) != 0; }
    // Height of one block (ruby row, base row and their spaces, plus the
    // room of shadow and outline).
    std::int32_t BlockHeight() const;
    // Offset of the base row inside a block.
    std::int32_t BaseRowTop() const;
};

// One text tween definition: which property of the characters (or of whole
// blocks) moves, how far, how fast and in what order.
struct CTextTweenInfo : public ISerializable {
    enum Param : std::int32_t { PARAM_LEFT = 0, PARAM_TOP, PARAM_ALPHA, PARAM_XSCALE, PARAM_YSCALE, PARAM_ROTATE };

    std::int32_t param = 6;
    bool entire = false;
    std::int32_t ease = 31;
    std::int32_t diff = 0;
    std::int32_t msec = 0;
    std::int32_t delay = 0;
    bool randomdelay = false;
    std::int32_t pingpong = 0;
    bool out = false;

    void Serialize(CSerializer& archive) const override;
    void Deserialize(CSerializer& archive) override;
};

}  // namespace navarel
