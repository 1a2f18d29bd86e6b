/*
 * Checks the bookkeeping of CSoundManager: the keys Play hands out, the volume kept per entry and
 * scaled by the master, when a finished entry is dropped, and that Remove silences at once.
 * GetVolume answers -1 for key 0 and for keys it does not know.
 */
#include "SoundTestSupport.h"

#include "SOUND/Volume.h"

#include <gtest/gtest.h>

namespace navarel::test {
namespace {

TEST(SoundManager, KeysCountFromOneAndFailuresTakeNone)
{
    CSoundRig rig;
    rig.m_folder.WriteFile("a.wav", Wave16(Step(0, 48000, 100), 48000, 1));
    // A file holding only the RIFF tag cannot decode.
    rig.m_folder.WriteFile("broken.wav", "RIFF");
    EXPECT_EQ(rig.m_effects->Play("a", true, false, 1000), 1);
    EXPECT_EQ(rig.m_effects->Play("missing", true, false, 1000), 0);
    EXPECT_EQ(rig.m_effects->Play("broken", true, false, 1000), 0);
    // A failed Play takes no key, so this success gets 2. The key freed by Remove below is not
    // handed out again.
    EXPECT_EQ(rig.m_effects->Play("a", true, false, 1000), 2);
    rig.m_effects->Remove(1);
    EXPECT_EQ(rig.m_effects->Play("a", true, false, 1000), 3);
    EXPECT_EQ(rig.m_music->Play("a", false, false, 1000), 1) << "each manager counts its own keys";
}

TEST(SoundManager, VolumesAreKeptPerEntryAndScaledByTheMaster)
{
    CSoundRig rig;
    rig.m_folder.WriteFile("a.wav", Wave16(Step(0, 96000, 16384), 48000, 1));
    const std::int32_t key = rig.m_effects->Play("a", true, true, 700);
    EXPECT_EQ(rig.m_effects->GetVolume(key), 700);
    EXPECT_EQ(rig.m_effects->GetVolume(0), -1);
    EXPECT_EQ(rig.m_effects->GetVolume(key + 1), -1);
    rig.m_effects->SetVolume(key, 1000);
    rig.m_effects->SetMasterVolume(500);
    EXPECT_EQ(rig.m_effects->GetMasterVolume(), 500);
    EXPECT_EQ(rig.m_effects->GetVolume(key), 1000) << "the entry keeps its own volume";
    std::vector<float> out = rig.Run(800);
    // An entry volume of 1000 under a master of 500 plays at 500 per mille, -602 hundredths of a
    // decibel, applied to the 0.5 level of 16384.
    EXPECT_EQ(out[0], 0.5f * GainFromAttenuation(-602));
    rig.m_effects->SetVolume(key, 2000);
    out = rig.Run(800);
    EXPECT_EQ(out[0], 0.5f) << "the player clamps 2000 * 500 / 1000 to full level";
    // Calls on key 0 must be ignored; the test only needs them to return.
    rig.m_effects->SetVolume(0, 10);
    rig.m_effects->SetOnFinish(0, [] {});
    rig.m_effects->ClearOnFinish(0);
}

TEST(SoundManager, AFinishedEntryIsDroppedAtTheNextPlay)
{
    CSoundRig rig;
    rig.m_folder.WriteFile("short.wav", Wave16(Step(0, 100, 100), 48000, 1));
    rig.m_folder.WriteFile("long.wav", Wave16(Step(0, 48000, 100), 48000, 1));
    const std::int32_t shortKey = rig.m_effects->Play("short", true, false, 1000);
    const std::int32_t longKey = rig.m_effects->Play("long", true, false, 1000);
    // After 1600 frames the 100-frame sound has ended, but its entry still answers its volume.
    rig.Run(1600);
    EXPECT_FALSE(rig.m_effects->IsPlaying(shortKey));
    EXPECT_EQ(rig.m_effects->GetVolume(shortKey), 1000);
    // A new Play drops the finished entry while the running one stays.
    ASSERT_NE(rig.m_effects->Play("long", true, false, 1000), 0);
    EXPECT_EQ(rig.m_effects->GetVolume(shortKey), -1);
    EXPECT_TRUE(rig.m_effects->IsPlaying(longKey));
}

TEST(SoundManager, RemovingSilencesTheSound)
{
    CSoundRig rig;
    rig.m_folder.WriteFile("a.wav", Wave16(Step(0, 48000, 16384), 48000, 1));
    const std::int32_t key = rig.m_music->Play("a", false, true, 1000);
    EXPECT_EQ(rig.Run(800)[0], 0.5f);
    rig.m_music->Remove(key);
    EXPECT_FALSE(rig.m_music->IsPlaying(key));
    const std::vector<float> out = rig.Run(800);
    // Every sample here is non-negative, so a maximum of 0 means the whole run is silent.
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
}

}  // namespace
}  // namespace navarel::test
