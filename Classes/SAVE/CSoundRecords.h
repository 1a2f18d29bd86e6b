#pragma once

#include "SCRIPT/CScriptBlock.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace navarel {

class CSerializer;

// What a save slot keeps of the sound: the block that started the looping
// music, and per effect channel the block that started a looping effect
// there. A loaded game runs these blocks again, so its music and looping
// effects play on; nothing of the players themselves is saved.
class CSoundRecords {
public:
    using CEffectBlocks = std::map<std::string, CScriptBlock, std::less<>>;

    bool HasMusic() const { return m_musicSaved; }
    // The music block; meaningful only while HasMusic.
    const CScriptBlock& GetMusicBlock() const { return m_musicBlock; }
    const CEffectBlocks& GetLoopingEffects() const { return m_loopingEffects; }

    void SetMusic(const CScriptBlock& block);
    // The music is no longer saved; the block is kept, unused, until the
    // next SetMusic.
    void ClearMusic() { m_musicSaved = false; }
    // The gain the kept music block starts its track at.
    void SetMusicGain(std::int32_t gain);
    void SetLoopingEffect(std::string_view id, const CScriptBlock& block);
    void EraseLoopingEffect(std::string_view id);
    // Forgets everything (a new run).
    void Clear();

    // The fields of a save slot's record: the looping effects, whether music
    // is saved, the music block (only when it is).
    void Write(CSerializer& archive) const;
    // Reads the fields a record holds; a field it lacks keeps its value.
    void Read(CSerializer& archive);

private:
    bool m_musicSaved = false;
    CScriptBlock m_musicBlock;
    CEffectBlocks m_loopingEffects;
};

}  // namespace navarel
