/*
 * Plays music and sound effects for the script's sound tags, fading volumes through tweens in the
 * shared CTweenRegistry. Music uses one manager with a current key and, during a crossfade, a
 * previous key. Effects use a second manager and a map from script id to manager key. Fade handles
 * are kept per music track and per effect id, with 0 meaning none. Looping music and looping
 * effects go into the save data's sound records unless a block is being restored, and
 * RestoreSounds replays them after a load. Update runs each frame, advancing the clock, the
 * managers and the volume rules.
 */
#include "ENGINE/CSoundTags.h"

#include "DISPLAY/CTweenRegistry.h"
#include "ENGINE/CNavarel.h"
#include "ENGINE/CTagTable.h"
#include "ENGINE/Parameters.h"
#include "FILE/CPackFile.h"
#include "PLATFORM/AudioOutput.h"
#include "SAVE/CSaveData.h"
#include "SOUND/CSoundLoaders.h"
#include "SOUND/CSoundManager.h"
#include "SOUND/CSoundOutput.h"
#include "VARIABLE/CNavarelVariables.h"

namespace navarel {

namespace {

// Fades ease in along a sine; a crossfade eases out, so the leaving track
// drops and the arriving one rises early.
constexpr int FadeEase = 19;
constexpr int CrossFadeEase = 20;
// A fade starts from, or ends at, 1 rather than 0 per mille.
constexpr std::int32_t FadeFloor = 1;
// Volumes are per mille, so 1000 is full level; it is also the default gain.
constexpr std::int32_t FullVolume = 1000;
// The rate of the topic's own silent output; no one hears it.
constexpr int SilentSampleRate = 48000;
// An effect with id "rain" takes its level from the variable "s.segain.rain".
constexpr std::string_view ChannelGainPrefix = "s.segain.";

// Present and not "0".
bool IsFlag(const CScriptBlock& block, std::string_view key)
{
    const std::string* value = block.FindParam(key);
    return value && *value != "0";
}

// Music loops unless told "0".
bool MusicLoops(const CScriptBlock& block)
{
    const std::string* value = block.FindParam("loop");
    return !value || *value != "0";
}

}  // namespace

// With no output given, the topic makes its own silent device. That device's clock reads m_now,
// which Update sets, and m_output then refers to the owned output.
CSoundTags::CSoundTags(CNavarel& engine, CNavarelVariables& variables, CSaveData& saveData, CSoundOutput* output)
    : m_engine(engine), m_variables(variables), m_saveData(saveData),
      m_ownOutput(output ? nullptr
                         : std::make_unique<CSoundOutput>(
                               platform::CreateSilentAudioDevice(SilentSampleRate, [this] { return m_now; }))),
      m_output(output ? *output : *m_ownOutput),
      m_loaders(CreateStandardSoundLoaders(std::make_shared<CNavarelPackFileFactory>()))
{
    MakeManagers();
}

CSoundTags::~CSoundTags()
{
    // Fade tweens capture this, so none may outlive the topic.
    StopAllFades();
}

void CSoundTags::RegisterTags(CTagTable& table)
{
    // The fade-in and fade-out tags share the plain play and stop handlers; only "time" decides
    // whether there is a fade.
    table.Register("splay", *this, &CSoundTags::TagPlayMusic, {"file", "loop", "time", "gain"});
    table.Register("sfadein", *this, &CSoundTags::TagPlayMusic, {"file", "loop", "time", "gain"});
    table.Register("sstop", *this, &CSoundTags::TagStopMusic, {"time"});
    table.Register("sfadeout", *this, &CSoundTags::TagStopMusic, {"time"});
    table.Register("sfade", *this, &CSoundTags::TagFadeMusic, {"time", "gain"});
    table.Register("sxfade", *this, &CSoundTags::TagCrossFadeMusic, {"file", "loop", "time", "gain"});
    table.Register("seplay", *this, &CSoundTags::TagPlayEffect, {"id", "file", "loop", "time", "skippable"});
    table.Register("sefadein", *this, &CSoundTags::TagPlayEffect, {"id", "file", "loop", "time", "skippable"});
    // "voice" is an effect tag too; its handler also records the block in the page.
    table.Register("voice", *this, &CSoundTags::TagPlayEffect, {"id", "file", "loop", "time", "skippable"});
    table.Register("sestop", *this, &CSoundTags::TagStopEffect, {"id", "time"});
    table.Register("sefadeout", *this, &CSoundTags::TagStopEffect, {"id", "time"});
    table.Register("/voice", *this, &CSoundTags::TagEndVoice, {});
    table.Register("setonsoundfinish", *this, &CSoundTags::TagSetOnFinish, CTagParameters::WithEventAction({"id"}));
    table.Register("delonsoundfinish", *this, &CSoundTags::TagDeleteOnFinish, {"id"});
}

bool CSoundTags::IsMusicPlaying() const
{
    return m_music->IsPlaying(m_musicKey);
}

bool CSoundTags::FindEffect(std::string_view id, CEffectState& state) const
{
    const auto channel = m_effectChannels.find(id);
    if (channel == m_effectChannels.end())
        return false;
    // The state holds the id, whether the sound is playing, and its volume.
    state = {channel->first, m_effects->IsPlaying(channel->second), m_effects->GetVolume(channel->second)};
    return true;
}

std::vector<CSoundTags::CEffectState> CSoundTags::GetEffects() const
{
    std::vector<CEffectState> effects;
    for (const auto& [id, key] : m_effectChannels)
        effects.push_back({id, m_effects->IsPlaying(key), m_effects->GetVolume(key)});
    return effects;
}

std::int32_t CSoundTags::GetEffectKey(std::string_view id) const
{
    const auto channel = m_effectChannels.find(id);
    // An unknown id gives key 0, the same value Play returns for a sound that could not start.
    return channel == m_effectChannels.end() ? 0 : channel->second;
}

bool CSoundTags::IsAwaitedEffectPlaying() const
{
    return m_effects->IsPlaying(m_awaitedEffect);
}

void CSoundTags::Update(std::uint32_t now)
{
    // m_now is set first because the owned silent device reads it as its clock.
    m_now = now;
    if (m_ownOutput)
        m_ownOutput->Update();
    m_music->Update();
    m_effects->Update();
    // Volumes are applied after the managers update, so channels that finished this frame drop out
    // now.
    ApplyVolumes();
}

void CSoundTags::ApplyVolumes()
{
    // Master levels are read from s.bgmvol and s.sevol each frame and set only when they differ.
    const std::int32_t musicMaster = m_variables.GetInt("s.bgmvol");
    if (m_music->GetMasterVolume() != musicMaster)
        m_music->SetMasterVolume(musicMaster);
    const std::int32_t effectMaster = m_variables.GetInt("s.sevol");
    if (m_effects->GetMasterVolume() != effectMaster)
        m_effects->SetMasterVolume(effectMaster);

    // A running fade owns its channel's volume; the channel's gain variable
    // takes over once the fade has ended.
    const CTweenRegistry& tweens = CTweenRegistry::GetInstance();
    // Drops effect ids whose sound has ended, together with their fade entries. A channel under a
    // running fade is kept and left untouched.
    std::erase_if(m_effectChannels, [&](const auto& channel) {
        const auto& [id, key] = channel;
        const auto fade = m_effectFades.find(id);
        if (fade != m_effectFades.end() && tweens.IsTweenRunning(fade->second))
            return false;
        if (!m_effects->IsPlaying(key)) {
            if (fade != m_effectFades.end())
                m_effectFades.erase(fade);
            return true;
        }
        // The member string is refilled for each channel rather than built anew.
        m_gainName.assign(ChannelGainPrefix).append(id);
        if (const CVariant* gain = m_variables.Find(m_gainName)) {
            // E.g. s.segain.rain at 500 with the channel at 1000 sets it to 500; without the
            // variable the level stays.
            if (gain->GetInt() != m_effects->GetVolume(key))
                m_effects->SetVolume(key, gain->GetInt());
        }
        return false;
    });
}

void CSoundTags::Reset()
{
    // Unlike Silence, this also clears the sound records, so nothing is replayed for the new game.
    Silence();
    m_saveData.GetSoundRecords().Clear();
}

void CSoundTags::Silence()
{
    // Fades stop before MakeManagers replaces the managers their setters use.
    StopAllFades();
    m_musicKey = 0;
    m_previousMusicKey = 0;
    m_effectChannels.clear();
    m_effectFades.clear();
    m_awaitedEffect = 0;
    MakeManagers();
}

void CSoundTags::MakeManagers()
{
    // The old players go before the new ones start.
    m_music.reset();
    m_effects.reset();
    m_music = std::make_unique<CSoundManager>(m_output, *m_loaders);
    m_effects = std::make_unique<CSoundManager>(m_output, *m_loaders);
}

void CSoundTags::AwaitEffect(std::string_view id)
{
    // An id with no channel awaits key 0.
    m_awaitedEffect = GetEffectKey(id);
}

void CSoundTags::StopEffect(std::string_view id)
{
    const auto channel = m_effectChannels.find(id);
    if (channel == m_effectChannels.end())
        return;
    // Only the sound and its channel go; any fade entry under the id is left as it is.
    m_effects->Remove(channel->second);
    m_effectChannels.erase(channel);
}

void CSoundTags::RestoreSounds()
{
    // Copies: the replayed handlers may change the records they come from.
    const CSoundRecords records = m_saveData.GetSoundRecords();
    // Music first, then each looping effect, each through the engine as if the script ran it.
    if (records.HasMusic())
        (void)m_engine.ReplayRecordedBlock(records.GetMusicBlock());
    for (const auto& [id, block] : records.GetLoopingEffects())
        (void)m_engine.ReplayRecordedBlock(block);
}

CSoundManager& CSoundTags::ManagerOf(Channel channel) const
{
    switch (channel) {
    case Channel::Music: return *m_music;
    case Channel::Effects: return *m_effects;
    }
    // Reached only for a value outside the two enumerators.
    return *m_music;
}

int CSoundTags::StartFade(Channel channel, std::int32_t key, std::int32_t from, std::int32_t to, std::int32_t time,
    int ease, std::function<void()> completion)
{
    // Every fade is stopped before the managers are made anew, so the
    // manager reached here is the one that holds the key.
    auto tween = std::make_unique<TTween<int>>(
        [this, channel, key](int volume) { ManagerOf(channel).SetVolume(key, volume); }, from, to, time, 0);
    tween->SetEase(ease);
    if (completion)
        tween->SetCompletion(std::move(completion));
    // Callers keep the registry's handle, which StopFade later takes.
    return CTweenRegistry::GetInstance().RegisterTween(std::move(tween));
}

void CSoundTags::StopFade(int& fade)
{
    // 0 means no fade. The handle is zeroed, so a second call does nothing.
    if (fade != 0)
        CTweenRegistry::GetInstance().StopTween(fade);
    fade = 0;
}

void CSoundTags::StopAllFades()
{
    StopFade(m_musicFade);
    StopFade(m_previousMusicFade);
    for (auto& [id, fade] : m_effectFades)
        StopFade(fade);
}

void CSoundTags::LogFileNotFound(const CScriptBlock& block)
{
    m_engine.LogAt(CNavarel::LogError, block, "[%s file=\"%s\"] 指定されたファイルは見つからないか、非対応形式です。",
        block.GetName().c_str(), GetTextParam(block, "file").c_str());
}

bool CSoundTags::TagPlayMusic(const CScriptBlock& block, Restoring restoring)
{
    // Both the current track and one still leaving a crossfade are removed, with their fades, so
    // only the new track plays.
    m_music->Remove(m_musicKey);
    m_music->Remove(m_previousMusicKey);
    StopFade(m_musicFade);
    StopFade(m_previousMusicFade);

    const bool loop = MusicLoops(block);
    const std::int32_t time = GetIntParam(block, "time", 0);
    const std::int32_t gain = GetIntParam(block, "gain", FullVolume);
    // With a fade, the track starts at FadeFloor and rises to gain. E.g. time 500 and gain 800:
    // volume 1 at the start, 800 when the fade ends.
    m_musicKey = m_music->Play(GetTextParam(block, "file"), false, loop, time < 1 ? gain : FadeFloor);
    m_previousMusicKey = 0;
    if (m_musicKey == 0) {
        LogFileNotFound(block);
        return false;
    }
    if (time > 0)
        m_musicFade = StartFade(Channel::Music, m_musicKey, FadeFloor, gain, time, FadeEase);
    // Only a looping track is recorded for reload; a one-shot track clears the record, so a loaded
    // game plays no music.
    if (restoring == Restoring::No) {
        CSoundRecords& records = m_saveData.GetSoundRecords();
        if (loop)
            records.SetMusic(block);
        else
            records.ClearMusic();
    }
    return false;
}

bool CSoundTags::TagStopMusic(const CScriptBlock& block, Restoring restoring)
{
    StopFade(m_musicFade);
    const std::int32_t time = GetIntParam(block, "time", 0);
    // A time below 1 removes the track at once.
    if (time < 1) {
        m_music->Remove(m_musicKey);
        m_musicKey = 0;
    } else {
        // The key stays the current track until a later music tag; the
        // fade's end removes the sound.
        const std::int32_t key = m_musicKey;
        // Fades from the track's current level down to FadeFloor.
        m_musicFade = StartFade(Channel::Music, key, m_music->GetVolume(key), FadeFloor, time, FadeEase,
            [this, key] { m_music->Remove(key); });
    }
    if (restoring == Restoring::No)
        m_saveData.GetSoundRecords().ClearMusic();
    return false;
}

bool CSoundTags::TagFadeMusic(const CScriptBlock& block, Restoring restoring)
{
    StopFade(m_musicFade);
    const std::int32_t time = GetIntParam(block, "time", 0);
    // gain defaults to 0, so a fade without gain takes the track to level 0 but keeps it.
    const std::int32_t gain = GetIntParam(block, "gain", 0);
    if (time < 1)
        m_music->SetVolume(m_musicKey, gain);
    else
        m_musicFade = StartFade(Channel::Music, m_musicKey, m_music->GetVolume(m_musicKey), gain, time, FadeEase);
    // A loaded game resumes the track at the new level.
    if (restoring == Restoring::No)
        m_saveData.GetSoundRecords().SetMusicGain(gain);
    return false;
}

bool CSoundTags::TagCrossFadeMusic(const CScriptBlock& block, Restoring restoring)
{
    // Only a track still leaving an earlier crossfade is removed here; the current track becomes
    // the leaving one.
    m_music->Remove(m_previousMusicKey);
    StopFade(m_musicFade);
    StopFade(m_previousMusicFade);

    const bool loop = MusicLoops(block);
    const std::int32_t time = GetIntParam(block, "time", 0);
    const std::int32_t gain = GetIntParam(block, "gain", FullVolume);
    m_previousMusicKey = m_musicKey;
    m_musicKey = m_music->Play(GetTextParam(block, "file"), false, loop, time < 1 ? gain : FadeFloor);
    if (time < 1) {
        // Without a time, the old track is cut at once.
        m_music->Remove(m_previousMusicKey);
    } else {
        const std::int32_t previous = m_previousMusicKey;
        // The leaving track fades from its level to FadeFloor and is removed when that fade ends.
        m_previousMusicFade = StartFade(Channel::Music, previous, m_music->GetVolume(previous), FadeFloor, time,
            CrossFadeEase, [this, previous] { m_music->Remove(previous); });
    }
    // A track that did not start leaves the previous one leaving.
    if (m_musicKey == 0) {
        LogFileNotFound(block);
        return false;
    }
    if (time > 0)
        m_musicFade = StartFade(Channel::Music, m_musicKey, FadeFloor, gain, time, CrossFadeEase);
    // Only a looping arrival is recorded; otherwise the record stays as it was.
    if (loop && restoring == Restoring::No)
        m_saveData.GetSoundRecords().SetMusic(block);
    return false;
}

bool CSoundTags::TagPlayEffect(const CScriptBlock& block, Restoring restoring)
{
    // The recorder, when set, runs before anything else, so even a skipped voice is recorded in
    // the page.
    if (block.GetName() == "voice" && restoring == Restoring::No && m_pageRecorder)
        m_pageRecorder(block);

    const std::string& id = GetTextParam(block, "id");
    // Any effect already on this id stops, together with its fade, before the new one starts.
    StopEffect(id);
    if (const auto fade = m_effectFades.find(id); fade != m_effectFades.end()) {
        StopFade(fade->second);
        m_effectFades.erase(fade);
    }
    // A skippable effect plays nothing while skipping, but the earlier sound on the id has already
    // stopped.
    if (GetIntParam(block, "skippable", 0) != 0 && m_engine.IsSkipping())
        return false;

    // Effects loop only when "loop" is given and is not "0", unlike music.
    const bool loop = IsFlag(block, "loop");
    const std::int32_t time = GetIntParam(block, "time", 0);
    const CVariant* channelGain = m_variables.Find(std::string(ChannelGainPrefix) + id);
    const std::int32_t gain = channelGain ? channelGain->GetInt() : FullVolume;
    const std::int32_t key = m_effects->Play(GetTextParam(block, "file"), true, loop, time > 0 ? FadeFloor : gain);
    if (key == 0) {
        LogFileNotFound(block);
        return false;
    }
    // The id now names the new key.
    m_effectChannels.insert_or_assign(id, key);
    if (time > 0)
        m_effectFades.insert_or_assign(id, StartFade(Channel::Effects, key, FadeFloor, gain, time, FadeEase));
    if (loop && restoring == Restoring::No)
        m_saveData.GetSoundRecords().SetLoopingEffect(id, block);
    return false;
}

bool CSoundTags::TagStopEffect(const CScriptBlock& block, Restoring restoring)
{
    const std::string& id = GetTextParam(block, "id");
    const std::int32_t time = GetIntParam(block, "time", 0);
    const auto fade = m_effectFades.find(id);
    if (time < 1) {
        if (fade != m_effectFades.end()) {
            StopFade(fade->second);
            m_effectFades.erase(fade);
        }
        StopEffect(id);
    } else {
        const std::int32_t key = GetEffectKey(id);
        if (key == 0)
            return false;
        // operator[] creates the fade entry if the id had none; a fade already there is stopped
        // first.
        int& channelFade = m_effectFades[id];
        StopFade(channelFade);
        // When the fade ends, StopEffect removes the sound and its channel.
        channelFade = StartFade(Channel::Effects, key, m_effects->GetVolume(key), FadeFloor, time, FadeEase,
            [this, id] { StopEffect(id); });
    }
    if (restoring == Restoring::No)
        m_saveData.GetSoundRecords().EraseLoopingEffect(id);
    return false;
}

bool CSoundTags::TagEndVoice(const CScriptBlock& block, Restoring restoring)
{
    // "/voice" adds its block to the page as "voice" does, but plays nothing.
    if (restoring == Restoring::No && m_pageRecorder)
        m_pageRecorder(block);
    return false;
}

std::int32_t CSoundTags::FindEventSound(const CScriptBlock& block, Channel& channel) const
{
    const std::string* id = block.FindParam("id");
    // With an "id", this is the effect channel's key (0 for an unknown id); otherwise it is the
    // current music key.
    channel = id ? Channel::Effects : Channel::Music;
    return id ? GetEffectKey(*id) : m_musicKey;
}

bool CSoundTags::TagSetOnFinish(const CScriptBlock& block, Restoring)
{
    Channel channel = Channel::Music;
    const std::int32_t key = FindEventSound(block, channel);
    // An effect that is not playing gets no action; the music key is not checked.
    if (channel == Channel::Effects && !m_effects->IsPlaying(key))
        return false;
    // The copy lives in the callback, with the registering file filled in below when only a label
    // is given.
    CScriptBlock action = block;
    // A label without a file is one of the file that registered the action.
    if (action.FindParam("label") && !action.FindParam("file"))
        action.SetParam("file", m_engine.GetCaret().m_file);
    // When the sound finishes, the engine runs the action or defers it.
    ManagerOf(channel).SetOnFinish(key, [this, action] { m_engine.RunOrDeferEventAction(action); });
    return false;
}

bool CSoundTags::TagDeleteOnFinish(const CScriptBlock& block, Restoring)
{
    Channel channel = Channel::Music;
    const std::int32_t key = FindEventSound(block, channel);
    ManagerOf(channel).ClearOnFinish(key);
    return false;
}

}  // namespace navarel
