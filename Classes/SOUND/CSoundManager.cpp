/*
 * Keeps playing sounds in a map under increasing integer keys, each entry holding its decoder, its
 * player and its own unscaled volume. Play loads through the loader registry, then opens and
 * starts a player from the factory, and stores the entry only if all three steps succeed. Volume
 * changes pass the entry volume through ScaleVolume with the master volume. Update drives every
 * player once per frame, and the finish handlers it triggers may change the map.
 */
#include "SOUND/CSoundManager.h"

#include "SOUND/CSoundLoaders.h"
#include "SOUND/ISound.h"
#include "SOUND/Volume.h"

#include <vector>

namespace navarel {

CSoundManager::CSoundManager(ISoundPlayerFactory& players, CSoundLoaders& loaders)
    : m_players(players), m_loaders(loaders)
{
}

CSoundManager::~CSoundManager() = default;

bool CSoundManager::IsPlaying(std::int32_t key) const
{
    const auto entry = m_entries.find(key);
    // An entry whose player has stopped stays in the map until the next Play prunes it or Remove
    // drops it, but it no longer counts as playing.
    return entry != m_entries.end() && entry->second.m_player->GetState() != ISoundPlayer::State::Stopped;
}

std::int32_t CSoundManager::GetVolume(std::int32_t key) const
{
    const auto entry = m_entries.find(key);
    return entry != m_entries.end() ? entry->second.m_volume : -1;
}

std::int32_t CSoundManager::Play(std::string_view name, bool whole, bool loop, std::int32_t volume)
{
    // This pruning is the only place stopped entries are removed automatically; otherwise the map
    // shrinks only through Remove.
    std::erase_if(
        m_entries, [](const auto& entry) { return entry.second.m_player->GetState() == ISoundPlayer::State::Stopped; });
    std::unique_ptr<ISound> sound;
    if (m_loaders.LoadFile(sound, name)) {
        // Keys start at 1, so the 0 returned on failure never matches a real entry.
        return 0;
    }
    CEntry entry {std::move(sound), m_players.Create(), volume};
    // On any failure the local entry is destroyed, which releases the sound and the player
    // together.
    if (entry.m_player->Open(entry.m_sound.get(), whole)) {
        return 0;
    }
    // The volume is set before Play, so the sound starts at its scaled level.
    entry.m_player->SetVolume(ScaleVolume(volume, m_masterVolume));
    if (entry.m_player->Play(loop)) {
        return 0;
    }
    const std::int32_t key = m_nextKey++;
    m_entries.emplace(key, std::move(entry));
    return key;
}

void CSoundManager::Remove(std::int32_t key)
{
    m_entries.erase(key);
}

void CSoundManager::SetVolume(std::int32_t key, std::int32_t volume)
{
    const auto entry = m_entries.find(key);
    if (entry != m_entries.end()) {
        entry->second.m_volume = volume;
        entry->second.m_player->SetVolume(ScaleVolume(volume, m_masterVolume));
    }
}

void CSoundManager::SetMasterVolume(std::int32_t master)
{
    m_masterVolume = master;
    // Each entry keeps its unscaled volume, so a new master value recomputes every player's level
    // from its own volume.
    for (auto& [key, entry] : m_entries) {
        entry.m_player->SetVolume(ScaleVolume(entry.m_volume, master));
    }
}

void CSoundManager::SetOnFinish(std::int32_t key, ISoundPlayer::FinishHandler handler)
{
    const auto entry = m_entries.find(key);
    if (entry != m_entries.end()) {
        entry->second.m_player->SetOnFinish(std::move(handler));
    }
}

void CSoundManager::ClearOnFinish(std::int32_t key)
{
    const auto entry = m_entries.find(key);
    if (entry != m_entries.end()) {
        entry->second.m_player->ClearOnFinish();
    }
}

void CSoundManager::Update()
{
    // A finish handler may remove any entry or add new ones, so the walk
    // goes by the keys there were at its start and keeps each entry alive
    // while its player runs.
    std::vector<std::int32_t> keys;
    keys.reserve(m_entries.size());
    for (const auto& [key, entry] : m_entries) {
        keys.push_back(key);
    }
    // Entries added by a handler during this walk are not in keys, so they are first updated on
    // the next frame. Removed entries are skipped by the lookup.
    for (const std::int32_t key : keys) {
        const auto entry = m_entries.find(key);
        if (entry == m_entries.end()) {
            continue;
        }
        // The copy holds shared pointers to the player and the decoder, so if a handler removes
        // this entry during Update, both stay alive until the call returns.
        const CEntry alive = entry->second;
        alive.m_player->Update();
    }
}

}  // namespace navarel
