/*
 * Keeps the blocks that started the looping music and each looping effect, and writes them as the
 * Sound run of a slot. The music block is written only while music is saved, but Read asks for all
 * three keys, so a record without a music block keeps whatever block was here before.
 */
#include "SAVE/CSoundRecords.h"

#include "FILE/CSerializer.h"

namespace navarel {

namespace {

// Field keys of the sound in a save slot's record.
enum : std::uint32_t { MusicSavedKey = 28, MusicBlockKey = 29, LoopingEffectsKey = 53 };

}  // namespace

void CSoundRecords::SetMusic(const CScriptBlock& block)
{
    m_musicSaved = true;
    m_musicBlock = block;
}

void CSoundRecords::SetMusicGain(std::int32_t gain)
{
    // Edits the kept block even while no music is saved; a later SetMusic replaces it.
    m_musicBlock.SetParam("gain", std::to_string(gain));
}

void CSoundRecords::SetLoopingEffect(std::string_view id, const CScriptBlock& block)
{
    // Holds one block per effect id; a second loop on the same id replaces the first.
    m_loopingEffects.insert_or_assign(std::string(id), block);
}

void CSoundRecords::EraseLoopingEffect(std::string_view id)
{
    const auto found = m_loopingEffects.find(id);
    if (found != m_loopingEffects.end())
        m_loopingEffects.erase(found);
}

void CSoundRecords::Clear()
{
    m_musicSaved = false;
    m_musicBlock = CScriptBlock();
    m_loopingEffects.clear();
}

void CSoundRecords::Write(CSerializer& archive) const
{
    archive.Write(LoopingEffectsKey, m_loopingEffects);
    archive.Write(MusicSavedKey, m_musicSaved);
    if (m_musicSaved)
        archive.Write(MusicBlockKey, m_musicBlock);
}

void CSoundRecords::Read(CSerializer& archive)
{
    archive.Read(LoopingEffectsKey, m_loopingEffects);
    archive.Read(MusicSavedKey, m_musicSaved);
    archive.Read(MusicBlockKey, m_musicBlock);
}

}  // namespace navarel
