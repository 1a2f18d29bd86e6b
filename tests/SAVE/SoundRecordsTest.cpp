/*
 * Round-trips the sound state kept in a save slot, the current music and the looping effects by
 * name, through a serializer, and checks which keys the archive holds. Records read back from the
 * written bytes must match what was set, apart from what the gain adds to the music block.
 */
#include "FILE/CSerializer.h"
#include "SAVE/CSoundRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace navarel::test {
namespace {

CScriptBlock Tag(std::string name, CScriptBlock::CParams params)
{
    return CScriptBlock(CScriptBlock::Type::Tag, 3, std::move(name), std::move(params));
}

// The records after a trip through the archive of a save slot.
CSoundRecords RoundTrip(const CSoundRecords& records, CSerializer& written)
{
    records.Write(written);
    const std::vector<std::uint8_t> bytes = written.GetBytes();
    CSerializer reader;
    // Attach returns false on success.
    EXPECT_FALSE(reader.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    CSoundRecords read;
    read.Read(reader);
    return read;
}

TEST(SoundRecords, MusicAndLoopingEffectsGoThroughTheSlotArchiveUnderTheirKeys)
{
    CSoundRecords records;
    records.SetMusic(Tag("splay", {{"file", "theme"}}));
    records.SetMusicGain(400);
    records.SetLoopingEffect("rain", Tag("seplay", {{"id", "rain"}, {"file", "rain"}, {"loop", "1"}}));
    records.SetLoopingEffect("wind", Tag("voice", {{"id", "wind"}, {"file", "w"}, {"loop", "1"}}));
    records.EraseLoopingEffect("wind");
    // Erasing a name that was never set leaves the records as they were.
    records.EraseLoopingEffect("never there");

    CSerializer written;
    const CSoundRecords read = RoundTrip(records, written);
    EXPECT_TRUE(written.HasKey(28));
    EXPECT_TRUE(written.HasKey(29));
    EXPECT_TRUE(written.HasKey(53));
    ASSERT_TRUE(read.HasMusic());
    // The gain set by SetMusicGain comes back as a gain parameter of the music block.
    EXPECT_EQ(read.GetMusicBlock(), Tag("splay", {{"file", "theme"}, {"gain", "400"}}));
    ASSERT_EQ(read.GetLoopingEffects().size(), 1u);
    EXPECT_EQ(read.GetLoopingEffects().at("rain"), records.GetLoopingEffects().at("rain"));
}

TEST(SoundRecords, TheMusicBlockIsWrittenOnlyWhileMusicIsSaved)
{
    CSoundRecords records;
    records.SetMusic(Tag("splay", {{"file", "theme"}}));
    records.ClearMusic();
    CSerializer written;
    const CSoundRecords read = RoundTrip(records, written);
    EXPECT_TRUE(written.HasKey(28));
    // Key 28 is written even without music, while key 29 appears only while music is saved.
    EXPECT_FALSE(written.HasKey(29));
    EXPECT_FALSE(read.HasMusic());

    records.SetLoopingEffect("rain", Tag("seplay", {{"id", "rain"}}));
    records.Clear();
    EXPECT_FALSE(records.HasMusic());
    EXPECT_TRUE(records.GetLoopingEffects().empty());
}

}  // namespace
}  // namespace navarel::test
