/*
 * Checks CFontProperty in three forms: the comma-separated text that ToString builds for scripts,
 * the field updates that Parse applies from named script parameters, and the record that
 * CSerializer writes and reads back. CTextTweenInfo's record form is checked the same way. Scales
 * are held in units of 1/65536 and shown as whole percents. Unknown words for layer mode and align
 * leave the field alone, and style words only add bits. A saved record with missing keys leaves
 * those fields at their old values.
 */
#include "TEXT/CFontProperty.h"

#include <gtest/gtest.h>

namespace navarel {
namespace {

TEST(FontProperty, DefaultTextFormBeginsAndEndsAsScriptsExpect)
{
    // Only the start, two inner runs and the end are pinned, so fields outside them may move
    // without breaking this test.
    const std::string text = CFontProperty().ToString();
    // rfind from position 0 can only match at index 0, so a result of 0 means the text begins with
    // this run.
    EXPECT_EQ(text.rfind("font,left,0,top,0,width,640,height,480,entirealpha,255,", 0), 0u) << text;
    // An empty style prints as nothing after the final comma; the default layer mode reads normal
    // and align reads left.
    EXPECT_TRUE(text.ends_with(",layermode,normal,align,left,style,")) << text;
    // Colours print in hex without zero padding, so a zero shadow colour reads 0x0.
    EXPECT_NE(text.find(",entirexscale,100,entireyscale,100,xscale,100,yscale,100,color,0xFFFFFF,shadowcolor,0x0,"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find(",anchorcenter,1,visible,1,vertical,0,hung,1,"), std::string::npos) << text;
}

TEST(FontProperty, TextFormOfScalesStylesAndUnknownModes)
{
    CFontProperty property;
    property.xscale = 98304 + 1;  // 150 % and a little
    // Half of 65536, which the text form shows as 50.
    property.entireyscale = 32768;
    // 3 has no mode name, so the text form leaves its value empty, as the last check expects.
    property.layermode = 3;
    property.align = TEXT_ALIGN_EQUALIZE;
    property.style = TEXT_STYLE_SINGLE | TEXT_STYLE_OUTLINE | TEXT_STYLE_STRIKEOUT;
    property.outlinecolor = 0xAB12;
    const std::string text = property.ToString();
    // The extra 1/65536 is dropped: 98305 * 100 / 65536 is 150.0015, printed as 150.
    EXPECT_NE(text.find(",xscale,150,"), std::string::npos) << text;
    EXPECT_NE(text.find(",entireyscale,50,"), std::string::npos) << text;
    EXPECT_NE(text.find(",outlinecolor,0xAB12,"), std::string::npos) << text;
    // Style words are joined by backslash-escaped commas, so the whole list stays one value in the
    // comma-separated form.
    EXPECT_TRUE(text.ends_with(",layermode,,align,equalize,style,single\\,outline\\,strikeout")) << text;
}

TEST(FontProperty, ParseConvertsEachKindOfParameter)
{
    CFontProperty property;
    // Each value is converted by its field's kind. Integers come from the leading digits, so "-3x"
    // gives -3. Colours are hex with or without 0x. Size keeps only its low byte, so 300 becomes
    // 300 & 0xFF, which is 44. Scales turn a percent into units of 1/65536, so 150 becomes 98304.
    // The unknown key is ignored.
    property.Parse(CScriptParams {{"left", "12"}, {"top", "-3x"}, {"size", "300"}, {"rubysize", "10"},
        {"xscale", "150"}, {"color", "0xFF8000"}, {"shadowcolor", "12ab"}, {"face", "Goth"}, {"vertical", "2"},
        {"hung", "0"}, {"layermode", "screen"}, {"align", "right"}, {"kerning", "2"}, {"unknown", "1"}});
    EXPECT_EQ(property.left, 12);
    EXPECT_EQ(property.top, -3);
    EXPECT_EQ(property.size, 300 & 0xFF);
    EXPECT_EQ(property.rubysize, 10);
    EXPECT_EQ(property.xscale, 98304);
    EXPECT_EQ(property.color, 0xFF8000u);
    EXPECT_EQ(property.shadowcolor, 0x12ABu);
    EXPECT_EQ(property.face, "Goth");
    // Any nonzero number, here 2, sets a flag.
    EXPECT_TRUE(property.vertical);
    EXPECT_FALSE(property.hung);
    // The word screen maps to mode number 4.
    EXPECT_EQ(property.layermode, 4);
    EXPECT_EQ(property.align, TEXT_ALIGN_RIGHT);
    EXPECT_EQ(property.kerning, 2);
    EXPECT_EQ(property.width, 640);  // not named, unchanged
}

TEST(FontProperty, ParseIgnoresUnknownWordsAndStylesOnlyAdd)
{
    struct CCase {
        std::int32_t before;
        const char* style;
        std::int32_t after;
    };
    // The parsed style is ORed into what the field held, so an earlier bit survives.
    // outline_shadow sets both bits, unknown words are dropped and an empty value adds nothing.
    const CCase cases[] = {
        {TEXT_STYLE_SHADOW, "bold", TEXT_STYLE_SHADOW | TEXT_STYLE_BOLD},
        {0, "outline_shadow", TEXT_STYLE_OUTLINE | TEXT_STYLE_SHADOW},
        {0, "italic,underline,nonsense", TEXT_STYLE_ITALIC | TEXT_STYLE_UNDERLINE},
        {TEXT_STYLE_SINGLE, "", TEXT_STYLE_SINGLE},
    };
    for (const CCase& c : cases) {
        CFontProperty property;
        property.style = c.before;
        property.layermode = 2;
        property.align = 1;
        // layermode and align get words they do not know, so the values set just before must
        // survive every case.
        property.Parse(CScriptParams {{"style", c.style}, {"layermode", "bogus"}, {"align", "middle"}});
        EXPECT_EQ(property.style, c.after) << c.style;
        EXPECT_EQ(property.layermode, 2);
        EXPECT_EQ(property.align, 1);
    }
}

TEST(FontProperty, SavedFormKeepsEveryFieldAndMissingKeysLeaveFields)
{
    CFontProperty original;
    original.left = 5;
    original.entirealpha = 100;
    original.anchorcenter = false;
    // Raw non-ASCII bytes check that the saved face keeps its bytes as they are.
    original.face = "\x82\xa0";
    original.size = 31;
    original.rubykerning = -2;
    original.outlinecolor = 0x123456;
    original.style = TEXT_STYLE_BOLD;
    original.hung = false;
    CSerializer writer;
    writer.Write(1, original);
    const std::vector<std::uint8_t> bytes = writer.GetBytes();

    CSerializer reader;
    // Attach and Read return false on success, as every ASSERT_FALSE here relies on.
    ASSERT_FALSE(reader.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    CFontProperty restored;
    ASSERT_FALSE(reader.Read(1, restored));
    // Comparing the text forms checks every field ToString prints in one step.
    EXPECT_EQ(restored.ToString(), original.ToString());
    EXPECT_EQ(restored.anchorcenter, false);

    // A record with only the face changes nothing else.
    struct COnlyFace : ISerializable {
        // A record whose only member is a string under key 1, the key the property's face is read
        // from.
        void Serialize(CSerializer& archive) const override { archive.Write(1, std::string("Mincho")); }
        void Deserialize(CSerializer&) override { }
    };
    CSerializer partialWriter;
    partialWriter.Write(1, COnlyFace {});
    const std::vector<std::uint8_t> partial = partialWriter.GetBytes();
    CSerializer partialReader;
    ASSERT_FALSE(partialReader.Attach(partial.data(), static_cast<std::uint32_t>(partial.size())));
    CFontProperty edited = original;
    // Reading into a copy of original: fields whose keys the record lacks keep their copied
    // values.
    ASSERT_FALSE(partialReader.Read(1, edited));
    EXPECT_EQ(edited.face, "Mincho");
    EXPECT_EQ(edited.left, 5);
    EXPECT_EQ(edited.size, 31);
}

TEST(TextTweenInfo, SavedFormRoundTripsAndDefaults)
{
    const CTextTweenInfo defaults;
    // The default param and ease are pinned as plain numbers.
    EXPECT_EQ(defaults.param, 6);
    EXPECT_EQ(defaults.ease, 31);
    CTextTweenInfo info;
    info.param = 2;
    info.entire = true;
    info.ease = 5;
    info.diff = -255;
    info.msec = 300;
    info.delay = 20;
    info.randomdelay = true;
    // Negative pingpong and diff check that signed values survive the record.
    info.pingpong = -1;
    info.out = true;
    CSerializer writer;
    // The vector is written as one record under key 1 and read back with its length.
    writer.Write(1, std::vector<CTextTweenInfo> {info, defaults});
    const std::vector<std::uint8_t> bytes = writer.GetBytes();
    CSerializer reader;
    ASSERT_FALSE(reader.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    std::vector<CTextTweenInfo> restored;
    ASSERT_FALSE(reader.Read(1, restored));
    ASSERT_EQ(restored.size(), 2u);
    const CTextTweenInfo& r = restored[0];
    EXPECT_EQ(std::tie(r.param, r.entire, r.ease, r.diff, r.msec, r.delay, r.randomdelay, r.pingpong, r.out),
        std::tie(info.param, info.entire, info.ease, info.diff, info.msec, info.delay, info.randomdelay, info.pingpong,
            info.out));
    // Checking param on the second element shows it holds its own defaults and is not a copy of
    // the first.
    EXPECT_EQ(restored[1].param, 6);
}

}  // namespace
}  // namespace navarel
