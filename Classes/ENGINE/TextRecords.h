#pragma once

#include "DISPLAY/CPoint.h"
#include "FILE/CSerializer.h"
#include "SCRIPT/CScriptBlock.h"
#include "TEXT/CFontProperty.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace navarel {

// The click-wait glyph settings of one message layer. The line glyph is
// shown at a click wait in the middle of a page, the page glyph at a click
// wait before the page ends. A homing glyph follows the end of the text,
// its position an offset from there; otherwise it stays where the script
// put its layer.
struct CGlyphInfo : public ISerializable {
    bool homing = false;
    bool hasLineGlyph = false;
    bool hasPageGlyph = false;
    std::string lineGlyphId;
    std::string pageGlyphId;
    CPoint linePosition;
    CPoint pagePosition;

    void Serialize(CSerializer& archive) const override;
    void Deserialize(CSerializer& archive) override;
};

// A layer shown while a mode is on (the backlog's layer of a message layer,
// the automode indicator).
struct CIconInfo : public ISerializable {
    bool show = false;
    std::string layerId;

    void Serialize(CSerializer& archive) const override;
    void Deserialize(CSerializer& archive) override;
};

// What a saved game needs to rebuild the text of every message layer, by
// message layer id: select the layer, give it the last of its page fonts,
// run its page layout block, then replay its page record.
struct CTextRecords {
    template <class T> using CById = std::map<std::string, T, std::less<>>;

    // The text blocks and recorded tags run on the layer since its last
    // "rp", in order.
    CById<std::vector<CScriptBlock>> pageRecords;
    // The layer's font stack as it was when the page began.
    CById<std::deque<CFontProperty>> pageFonts;
    // The last "prohibit" or "indent" run on the layer since its last "rp".
    CById<CScriptBlock> pendingLayoutBlocks;
    // The pending layout block as it stood at the last "rp".
    CById<CScriptBlock> pageLayoutBlocks;
};

}  // namespace navarel
