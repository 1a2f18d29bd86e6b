/*
 * Derives block geometry from text properties, and stores text tween settings under fixed numeric
 * keys.
 */
#include "TEXT/CTextProperty.h"

namespace navarel {

std::int32_t CTextProperty::BlockHeight() const
{
    return spacetop + rubysize + spacemiddle + size + spacebottom + (HasStyle(TEXT_STYLE_SHADOW) ? 2 : 0) +
        (HasStyle(TEXT_STYLE_OUTLINE) ? 4 : 0);
}

// The extra room of shadow and outline is split so half lies above the base row. With the defaults
// and both styles, a block is 8+24+2+4 = 38 high and its base row starts at 8+1+2 = 11.
std::int32_t CTextProperty::BaseRowTop() const
{
    return spacetop + rubysize + spacemiddle + (HasStyle(TEXT_STYLE_SHADOW) ? 1 : 0) +
        (HasStyle(TEXT_STYLE_OUTLINE) ? 2 : 0);
}

void CTextTweenInfo::Serialize(CSerializer& archive) const
{
    // Each field is written and read under the same key in both methods, so a key must keep its
    // field.
    archive.Write(5, param);
    archive.Write(8, entire);
    archive.Write(4, ease);
    archive.Write(3, diff);
    archive.Write(7, msec);
    archive.Write(6, delay);
    archive.Write(9, randomdelay);
    archive.Write(2, pingpong);
    archive.Write(1, out);
}

void CTextTweenInfo::Deserialize(CSerializer& archive)
{
    archive.Read(5, param);
    archive.Read(8, entire);
    archive.Read(4, ease);
    archive.Read(3, diff);
    archive.Read(7, msec);
    archive.Read(6, delay);
    archive.Read(9, randomdelay);
    archive.Read(2, pingpong);
    archive.Read(1, out);
}

}  // namespace navarel
