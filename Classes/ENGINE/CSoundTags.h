#pragma once

#include "ENGINE/TagHandler.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

class CNavarel;
class CNavarelVariables;
class CSaveData;
class CSoundLoaders;
class CSoundManager;
class CSoundOutput;
class CTagTable;

// The sound of the engine: one music track at a time with fades and
// crossfades ("splay", "sfadein", "sstop", "sfadeout", "sfade", "sxfade"),
// effects and voices in named channels ("seplay", "sefadein", "voice",
// "sestop", "sefadeout", "/voice"), event actions for the end of a sound
// ("setonsoundfinish", "delonsoundfinish"), the per-frame master and channel volumes
// from the variables "s.bgmvol", "s.sevol" and "s.segain.<channel>", and the
// save data's records of looping music and effects. Fades are tweens of the
// process's tween registry, which the frame loop advances before the engine.
class CSoundTags {
public:
    // Hands a "voice" or "/voice" block to the page record of the current
    // message layer.
    using PageRecorder = std::function<void(const CScriptBlock& block)>;

    // One effect channel as the var tag reports it.
    struct CEffectState {
        std::string m_id;
        bool m_playing = false;
        std::int32_t m_volume = 0;
    };

    // output: the process's audio output, which outlives the topic; null
    // for a silent one of the topic's own that keeps time with the frames.
    // Everything else given outlives the topic too.
    CSoundTags(CNavarel& engine, CNavarelVariables& variables, CSaveData& saveData, CSoundOutput* output);
    CSoundTags(const CSoundTags&) = delete;
    CSoundTags& operator=(const CSoundTags&) = delete;
    // Stops the fades, then silences every sound.
    ~CSoundTags();

    void RegisterTags(CTagTable& table);

    bool IsMusicPlaying() const;
    // The channel's state; false when the channel does not exist.
    bool FindEffect(std::string_view id, CEffectState& state) const;
    std::vector<CEffectState> GetEffects() const;
    // The key of the current track, of a channel's effect: 0 for none.
    std::int32_t GetMusicKey() const { return m_musicKey; }
    std::int32_t GetEffectKey(std::string_view id) const;
    CSoundManager& GetMusicManager() { return *m_music; }
    CSoundManager& GetEffectManager() { return *m_effects; }
    // The output the sounds play on.
    CSoundOutput& GetOutput() { return m_output; }
    // The awaited effect of a "wait se" is still playing.
    bool IsAwaitedEffectPlaying() const;

    // Once per frame at frame time now, before stepping: the managers'
    // Update, music first, then the volume step.
    void Update(std::uint32_t now);
    // A new run: fades stopped, managers made anew (which silences every
    // sound), channels and the save data's sound records emptied.
    void Reset();
    // Every sound stops and every channel is forgotten; the save data's
    // sound records stay.
    void Silence();
    // The "wait se" of a channel: its current effect is the awaited one.
    void AwaitEffect(std::string_view id);
    // Stops the effect of a channel and forgets the channel.
    void StopEffect(std::string_view id);
    // Starts again what the save data's sound records hold: the looping
    // music, then every looping effect, replayed without being recorded.
    void RestoreSounds();
    void SetPageRecorder(PageRecorder recorder) { m_pageRecorder = std::move(recorder); }

private:
    enum class Channel { Music, Effects };

    bool TagPlayMusic(const CScriptBlock& block, Restoring restoring);
    bool TagStopMusic(const CScriptBlock& block, Restoring restoring);
    bool TagFadeMusic(const CScriptBlock& block, Restoring restoring);
    bool TagCrossFadeMusic(const CScriptBlock& block, Restoring restoring);
    bool TagPlayEffect(const CScriptBlock& block, Restoring restoring);
    bool TagStopEffect(const CScriptBlock& block, Restoring restoring);
    bool TagEndVoice(const CScriptBlock& block, Restoring restoring);
    bool TagSetOnFinish(const CScriptBlock& block, Restoring restoring);
    bool TagDeleteOnFinish(const CScriptBlock& block, Restoring restoring);

    CSoundManager& ManagerOf(Channel channel) const;
    // The sound a finish event tag names: the current track without id, else
    // the effect of the channel id (0 when there is none).
    std::int32_t FindEventSound(const CScriptBlock& block, Channel& channel) const;
    // Registers a tween of the sound's volume from one value to another
    // over time milliseconds; answers its id.
    int StartFade(Channel channel, std::int32_t key, std::int32_t from, std::int32_t to, std::int32_t time, int ease,
        std::function<void()> completion = nullptr);
    // Stops the tween of the id when there is one; the id becomes 0.
    static void StopFade(int& fade);
    void StopAllFades();
    void MakeManagers();
    void ApplyVolumes();
    void LogFileNotFound(const CScriptBlock& block);

    CNavarel& m_engine;
    CNavarelVariables& m_variables;
    CSaveData& m_saveData;
    // The frame time, which the topic's own silent output keeps time with.
    std::uint32_t m_now = 0;
    std::unique_ptr<CSoundOutput> m_ownOutput;
    CSoundOutput& m_output;
    std::unique_ptr<CSoundLoaders> m_loaders;
    std::unique_ptr<CSoundManager> m_music;
    std::unique_ptr<CSoundManager> m_effects;
    std::int32_t m_musicKey = 0;
    // The track a crossfade is fading out.
    std::int32_t m_previousMusicKey = 0;
    int m_musicFade = 0;
    int m_previousMusicFade = 0;
    // Channel id to the key of its effect, and to the tween fading it.
    std::map<std::string, std::int32_t, std::less<>> m_effectChannels;
    std::map<std::string, int, std::less<>> m_effectFades;
    std::int32_t m_awaitedEffect = 0;
    // The name of a channel's gain variable, kept to reuse its storage.
    std::string m_gainName;
    PageRecorder m_pageRecorder;
};

}  // namespace navarel
