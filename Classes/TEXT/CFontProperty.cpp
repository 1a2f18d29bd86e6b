/*
 * Converts a CFontProperty to and from three forms: a tagged archive record, a comma-separated
 * text listing, and script tag parameters. Small name-to-number tables cover layer mode, alignment
 * and style; FindByName reads them when parsing and FindByValue when listing. Parse works through
 * tables of member pointers, so each group of fields (integers, 16.16 scales, hex colours, flags)
 * is handled by one loop. ToString writes scales as percentages, colours in hex, flags as 0 or 1,
 * and enumerations and style bits by name.
 */
#include "TEXT/CFontProperty.h"

#include "DISPLAY/VisualProperties.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace navarel {

namespace {

// Links a name to its number. The tables below are searched in order, and the first match wins in
// either direction.
struct CNamedValue {
    std::string_view name;
    std::int32_t value;
};

constexpr CNamedValue kLayerModes[] = {{"normal", 0}, {"add", 1}, {"multiply", 2}, {"screen", 4}};
constexpr CNamedValue kAligns[] = {{"left", 0}, {"center", 1}, {"right", 2}, {"equalize", 3}};
// outline_shadow exists for parsing: it sets two bits at once. ToString skips it and lists the two
// bits separately.
constexpr CNamedValue kStyles[] = {{"single", TEXT_STYLE_SINGLE}, {"shadow", TEXT_STYLE_SHADOW},
    {"outline", TEXT_STYLE_OUTLINE}, {"bold", TEXT_STYLE_BOLD}, {"italic", TEXT_STYLE_ITALIC},
    {"underline", TEXT_STYLE_UNDERLINE}, {"strikeout", TEXT_STYLE_STRIKEOUT},
    {"outline_shadow", TEXT_STYLE_OUTLINE | TEXT_STYLE_SHADOW}};

// Linear search with exact, case-sensitive comparison. It answers null when nothing matches, and
// Parse then leaves the field unchanged.
template <std::size_t N> const CNamedValue* FindByName(const CNamedValue (&table)[N], std::string_view name)
{
    for (const CNamedValue& entry : table) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

// Returns the first entry holding the value. Null means the value has no name, and ToString then
// writes an empty value for that field.
template <std::size_t N> const CNamedValue* FindByValue(const CNamedValue (&table)[N], std::int32_t value)
{
    for (const CNamedValue& entry : table) {
        if (entry.value == value)
            return &entry;
    }
    return nullptr;
}

// 16.16 fixed point as a whole percentage, truncated.
std::int32_t FixedToPercent(std::int32_t value)
{
    // The whole part times 100, plus the fraction scaled to hundredths: 0x18000 (1.5) gives 1 *
    // 100 + 32768 * 100 / 65536 = 150.
    return (value >> 16) * 100 + (value & 0xFFFF) * 100 / 65536;
}

std::uint32_t ParseHex(const std::string& text)
{
    // strtoul with base 16 accepts an optional 0x prefix and stops at the first character that is
    // not hex; text with no hex digits gives 0.
    return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
}

void AppendField(std::string& out, std::string_view name, std::string_view value)
{
    // Every field is written as ",name,value", so after the leading "font" the string alternates
    // names and values.
    out += ',';
    out += name;
    out += ',';
    out += value;
}

void AppendField(std::string& out, std::string_view name, long long value)
{
    // Integer fields, including the one-byte sizes, go through this overload and print in decimal.
    AppendField(out, name, std::to_string(value));
}

void AppendHex(std::string& out, std::string_view name, std::uint32_t value)
{
    // 16 bytes hold "0x", at most eight upper-case hex digits for a 32-bit value, and the
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "0x%lX", static_cast<unsigned long>(value));
    AppendField(out, name, text);
}

}  // namespace

void CFontProperty::Serialize(CSerializer& archive) const
{
    // Each field has a fixed tag, and Deserialize must use the same one. The call order does not
    // follow tag order: face is 1 and kerning is 33, so a field is matched by its tag, not its
    // place.
    archive.Write(3, left);
    archive.Write(4, top);
    archive.Write(5, width);
    archive.Write(6, height);
    archive.Write(10, entirealpha);
    archive.Write(7, entireanchorx);
    archive.Write(8, entireanchory);
    archive.Write(9, anchorcenter);
    archive.Write(11, entirexscale);
    archive.Write(12, entireyscale);
    archive.Write(13, entirerotate);
    archive.Write(14, layermode);
    archive.Write(15, visible);
    archive.Write(16, alpha);
    archive.Write(17, xscale);
    archive.Write(18, yscale);
    archive.Write(19, rotate);
    archive.Write(1, face);
    archive.Write(2, rubyface);
    archive.Write(20, size);
    archive.Write(21, rubysize);
    archive.Write(22, spacetop);
    archive.Write(23, spacemiddle);
    archive.Write(24, spacebottom);
    archive.Write(33, kerning);
    archive.Write(34, rubykerning);
    archive.Write(25, color);
    archive.Write(26, shadowcolor);
    archive.Write(27, outlinecolor);
    archive.Write(28, align);
    archive.Write(29, style);
    archive.Write(30, vertical);
    archive.Write(31, hung);
}

void CFontProperty::Deserialize(CSerializer& archive)
{
    // Reads the same tag for each field that Serialize writes; changing a tag in one method alone
    // would pair fields wrongly.
    archive.Read(3, left);
    archive.Read(4, top);
    archive.Read(5, width);
    archive.Read(6, height);
    archive.Read(10, entirealpha);
    archive.Read(7, entireanchorx);
    archive.Read(8, entireanchory);
    archive.Read(9, anchorcenter);
    archive.Read(11, entirexscale);
    archive.Read(12, entireyscale);
    archive.Read(13, entirerotate);
    archive.Read(14, layermode);
    archive.Read(15, visible);
    archive.Read(16, alpha);
    archive.Read(17, xscale);
    archive.Read(18, yscale);
    archive.Read(19, rotate);
    archive.Read(1, face);
    archive.Read(2, rubyface);
    archive.Read(20, size);
    archive.Read(21, rubysize);
    archive.Read(22, spacetop);
    archive.Read(23, spacemiddle);
    archive.Read(24, spacebottom);
    archive.Read(33, kerning);
    archive.Read(34, rubykerning);
    archive.Read(25, color);
    archive.Read(26, shadowcolor);
    archive.Read(27, outlinecolor);
    archive.Read(28, align);
    archive.Read(29, style);
    archive.Read(30, vertical);
    archive.Read(31, hung);
}

std::string CFontProperty::ToString() const
{
    std::string out = "font";
    AppendField(out, "left", left);
    AppendField(out, "top", top);
    AppendField(out, "width", width);
    AppendField(out, "height", height);
    AppendField(out, "entirealpha", entirealpha);
    AppendField(out, "entireanchorx", entireanchorx);
    AppendField(out, "entireanchory", entireanchory);
    AppendField(out, "entirerotate", entirerotate);
    AppendField(out, "alpha", alpha);
    AppendField(out, "rotate", rotate);
    AppendField(out, "size", size);
    AppendField(out, "rubysize", rubysize);
    AppendField(out, "spacetop", spacetop);
    AppendField(out, "spacemiddle", spacemiddle);
    AppendField(out, "spacebottom", spacebottom);
    AppendField(out, "kerning", kerning);
    AppendField(out, "rubykerning", rubykerning);
    // Scales are held in 16.16 fixed point and printed as whole percentages, truncated. Parse
    // converts them back with PercentToFixed, so a listing read back may lose the fraction of a
    // percent.
    AppendField(out, "entirexscale", FixedToPercent(entirexscale));
    AppendField(out, "entireyscale", FixedToPercent(entireyscale));
    AppendField(out, "xscale", FixedToPercent(xscale));
    AppendField(out, "yscale", FixedToPercent(yscale));
    AppendHex(out, "color", color);
    AppendHex(out, "shadowcolor", shadowcolor);
    AppendHex(out, "outlinecolor", outlinecolor);
    AppendField(out, "face", face);
    AppendField(out, "rubyface", rubyface);
    // Flags print as "1" or "0", which Parse reads back because it treats any nonzero number as
    // true.
    AppendField(out, "anchorcenter", anchorcenter ? "1" : "0");
    AppendField(out, "visible", visible ? "1" : "0");
    AppendField(out, "vertical", vertical ? "1" : "0");
    AppendField(out, "hung", hung ? "1" : "0");
    out += ",layermode,";
    // A layer mode or alignment missing from its table prints an empty value, which Parse would
    // ignore.
    if (const CNamedValue* mode = FindByValue(kLayerModes, layermode))
        out += mode->name;
    out += ",align,";
    if (const CNamedValue* mode = FindByValue(kAligns, align))
        out += mode->name;
    out += ",style,";
    bool first = true;
    for (const CNamedValue& bit : kStyles) {
        // outline_shadow is skipped so that its bits are not printed twice. Set bits print in
        // table order; a style with shadow and outline gives "shadow\,outline".
        if (bit.name == "outline_shadow" || !HasStyle(bit.value))
            continue;
        // Style names are joined by a backslash-escaped comma, since a bare comma would be read as
        // the boundary of the listing's next name-value pair.
        if (!first)
            out += "\\,";
        out += bit.name;
        first = false;
    }
    return out;
}

std::span<const std::string_view> CFontProperty::GetParameterNames()
{
    // These 33 names are exactly the ones Parse looks up across its tables and single fields, so a
    // name added to Parse belongs here too.
    static constexpr std::string_view names[] = {"left", "top", "width", "height", "entireanchorx", "entireanchory",
        "anchorcenter", "entirealpha", "entirexscale", "entireyscale", "entirerotate", "layermode", "visible", "alpha",
        "xscale", "yscale", "rotate", "face", "rubyface", "size", "rubysize", "spacetop", "spacemiddle", "spacebottom",
        "kerning", "rubykerning", "color", "shadowcolor", "outlinecolor", "align", "style", "vertical", "hung"};
    return names;
}

void CFontProperty::Parse(const CScriptParams& params)
{
    // A member pointer into CTextProperty lets one loop set any int field by name; the colour and
    // flag structs below do the same for their field types.
    struct CIntField {
        std::string_view name;
        std::int32_t CTextProperty::*field;
    };
    static constexpr CIntField kIntegers[] = {{"left", &CTextProperty::left}, {"top", &CTextProperty::top},
        {"width", &CTextProperty::width}, {"height", &CTextProperty::height},
        {"entirealpha", &CTextProperty::entirealpha}, {"entireanchorx", &CTextProperty::entireanchorx},
        {"entireanchory", &CTextProperty::entireanchory}, {"entirerotate", &CTextProperty::entirerotate},
        {"alpha", &CTextProperty::alpha}, {"rotate", &CTextProperty::rotate}, {"spacetop", &CTextProperty::spacetop},
        {"spacemiddle", &CTextProperty::spacemiddle}, {"spacebottom", &CTextProperty::spacebottom},
        {"kerning", &CTextProperty::kerning}, {"rubykerning", &CTextProperty::rubykerning}};
    static constexpr CIntField kScales[] = {{"entirexscale", &CTextProperty::entirexscale},
        {"entireyscale", &CTextProperty::entireyscale}, {"xscale", &CTextProperty::xscale},
        {"yscale", &CTextProperty::yscale}};
    struct CColorField {
        std::string_view name;
        std::uint32_t CTextProperty::*field;
    };
    static constexpr CColorField kColors[] = {{"color", &CTextProperty::color},
        {"shadowcolor", &CTextProperty::shadowcolor}, {"outlinecolor", &CTextProperty::outlinecolor}};
    struct CFlagField {
        std::string_view name;
        bool CTextProperty::*field;
    };
    static constexpr CFlagField kFlags[] = {{"anchorcenter", &CTextProperty::anchorcenter},
        {"visible", &CTextProperty::visible}, {"vertical", &CTextProperty::vertical}, {"hung", &CTextProperty::hung}};

    // Only parameters that are present change a field, so empty params leave the property exactly
    // as it was copied.
    for (const CIntField& entry : kIntegers) {
        if (const auto found = params.find(entry.name); found != params.end())
            this->*entry.field = ParseDecimal(found->second);
    }
    for (const CIntField& entry : kScales) {
        // Scale parameters arrive as percentages and are stored as 16.16 fixed point.
        if (const auto found = params.find(entry.name); found != params.end())
            this->*entry.field = PercentToFixed(ParseDecimal(found->second));
    }
    for (const CColorField& entry : kColors) {
        if (const auto found = params.find(entry.name); found != params.end())
            this->*entry.field = ParseHex(found->second);
    }
    for (const CFlagField& entry : kFlags) {
        if (const auto found = params.find(entry.name); found != params.end())
            this->*entry.field = ParseDecimal(found->second) != 0;
    }
    // size is cast to one byte, so a parsed 300 becomes 44 (300 minus 256).
    if (const auto found = params.find("size"); found != params.end())
        size = static_cast<std::uint8_t>(ParseDecimal(found->second));
    if (const auto found = params.find("rubysize"); found != params.end())
        rubysize = static_cast<std::uint8_t>(ParseDecimal(found->second));
    if (const auto found = params.find("face"); found != params.end())
        face = found->second;
    if (const auto found = params.find("rubyface"); found != params.end())
        rubyface = found->second;
    // An unknown layer mode or alignment name leaves the current value in place.
    if (const auto found = params.find("layermode"); found != params.end()) {
        if (const CNamedValue* mode = FindByName(kLayerModes, found->second))
            layermode = mode->value;
    }
    if (const auto found = params.find("align"); found != params.end()) {
        if (const CNamedValue* mode = FindByName(kAligns, found->second))
            align = mode->value;
    }
    if (const auto found = params.find("style"); found != params.end()) {
        // Splits on commas and ORs in the bit of every recognised name while skipping unknown
        // ones. "bold,xyz,italic" adds bold and italic, and no bit is ever cleared.
        std::string_view rest = found->second;
        while (true) {
            const std::size_t comma = rest.find(',');
            if (const CNamedValue* bit = FindByName(kStyles, rest.substr(0, comma)))
                style |= bit->value;
            // The last piece has no comma after it; substr(0, npos) has already taken it whole, so
            // the loop ends. An empty value gives one empty piece, which matches nothing.
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
    }
}

}  // namespace navarel
