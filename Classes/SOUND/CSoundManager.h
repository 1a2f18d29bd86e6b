#pragma once

#include "SOUND/ISoundPlayer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

namespace navarel {

class CSoundLoaders;
class ISound;

// A set of playing sounds addressed by integer keys (0 names none), each
// with its own volume, within a master volume. Volumes are per mille; a
// player receives volume * master / 1000.
class CSoundManager {
public:
    CSoundManager(ISoundPlayerFactory& players, CSoundLoaders& loaders);
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;
    ~CSoundManager();

    // The entry exists and its player has not stopped.
    bool IsPlaying(std::int32_t key) const;
    // The entry's volume; -1 when there is no entry.
    std::int32_t GetVolume(std::int32_t key) const;
    std::int32_t GetMasterVolume() const { return m_masterVolume; }

    // Loads, opens and starts a sound; whole: played as one piece (effects,
    // voices), else streamed (music). Answers its key, 0 on any failure.
    // Entries of sounds that have stopped are dropped first.
    std::int32_t Play(std::string_view name, bool whole, bool loop, std::int32_t volume);
    // Drops the entry, which stops its sound.
    void Remove(std::int32_t key);
    void SetVolume(std::int32_t key, std::int32_t volume);
    void SetMasterVolume(std::int32_t master);
    void SetOnFinish(std::int32_t key, ISoundPlayer::FinishHandler handler);
    void ClearOnFinish(std::int32_t key);
    // Once per frame: Update of every entry's player, in key order. A finish
    // handler may remove entries or play new sounds.
    void Update();

private:
    struct CEntry {
        // The player reads the decoder, so it is declared (and destroyed)
        // after it.
        std::shared_ptr<ISound> m_sound;
        std::shared_ptr<ISoundPlayer> m_player;
        std::int32_t m_volume = 1000;
    };

    ISoundPlayerFactory& m_players;
    CSoundLoaders& m_loaders;
    std::int32_t m_nextKey = 1;
    std::int32_t m_masterVolume = 1000;
    std::map<std::int32_t, CEntry> m_entries;
};

}  // namespace navarel
