/*
 * Runs a table of file-name searches through the standard loaders. Each case writes some files
 * into a temporary game folder and asks LoadFile for one name. The decoded file is told apart by
 * its sample rate, and a rate of 0 means LoadFile must fail.
 */
#include "SoundTestSupport.h"

#include <gtest/gtest.h>

namespace navarel::test {
namespace {

// The Ogg fixture runs at 44100 Hz, the WAVE fixture at 8000 Hz, so the rate
// tells which file was decoded.
constexpr int kOggRate = 44100;
constexpr int kWaveRate = 8000;

// One search: the files to write, the name to load and the rate expected.
struct SearchCase {
    const char* what;
    std::vector<std::pair<const char*, const char*>> files;  // name, "ogg" or "wav"
    const char* name;
    int rate;  // 0 when nothing decodes
};

class SoundFileSearch : public testing::TestWithParam<SearchCase> { };

TEST_P(SoundFileSearch, FindsTheFileTheRulesName)
{
    const SearchCase& search = GetParam();
    CSoundRig rig;
    for (const auto& [name, kind] : search.files) {
        // Ogg entries get the bell fixture; WAVE entries get an 80-sample ramp at 8000 Hz.
        rig.m_folder.WriteFile(
            name, std::string(kind) == "ogg" ? ReadTestData("bell.ogg") : Wave16(Ramp(80, 1), kWaveRate, 1));
    }
    std::unique_ptr<ISound> sound;
    // LoadFile answers true on failure, and then sound must stay empty.
    const bool failed = rig.m_loaders->LoadFile(sound, search.name);
    EXPECT_EQ(failed, search.rate == 0) << search.what;
    EXPECT_EQ(sound == nullptr, failed) << search.what;
    if (sound != nullptr) {
        EXPECT_EQ(sound->GetSampleRate(), search.rate) << search.what;
    }
}

// The cases cover a backslash path, a bare name completed with .wav or with .OGG in upper case,
// Ogg winning over WAVE, and names whose extension no loader claims.
INSTANTIATE_TEST_SUITE_P(Sound, SoundFileSearch,
    testing::Values(SearchCase {"exact name", {{"se/a.wav", "wav"}}, "se\\a.wav", kWaveRate},
        SearchCase {"completed with wav", {{"a.wav", "wav"}}, "a", kWaveRate},
        SearchCase {"completed with OGG", {{"a.OGG", "ogg"}}, "a", kOggRate},
        SearchCase {"ogg before wav", {{"a.ogg", "ogg"}, {"a.wav", "wav"}}, "a", kOggRate},
        SearchCase {"unclaimed extension, Ogg inside", {{"a.snd", "ogg"}}, "a.snd", kOggRate},
        // The Vorbis attempt has read the open file to its end.
        SearchCase {"unclaimed extension, WAVE inside", {{"a.snd", "wav"}}, "a.snd", 0},
        SearchCase {"completion after a name that does not decode", {{"a.snd", "wav"}, {"a.snd.wav", "wav"}}, "a.snd",
            kWaveRate},
        SearchCase {"missing", {}, "a", 0}));

TEST(SoundLoaders, AnEmptyRegistryDecodesNothingAndTakesNoNullLoader)
{
    CSoundRig rig;
    rig.m_folder.WriteFile("a.wav", Wave16(Ramp(80, 1), kWaveRate, 1));
    CSoundLoaders empty(std::make_shared<CNavarelPackFileFactory>());
    // A null loader is refused with true, and with no loader registered even an existing WAVE file
    // fails.
    EXPECT_TRUE(empty.AddLoader(nullptr));
    std::unique_ptr<ISound> sound;
    EXPECT_TRUE(empty.LoadFile(sound, "a.wav"));
    EXPECT_EQ(sound, nullptr);
}

}  // namespace
}  // namespace navarel::test
