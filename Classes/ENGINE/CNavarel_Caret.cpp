#include "ENGINE/CNavarel.h"

namespace navarel {

namespace {

enum : std::uint32_t {
    StateKey = 1,
    PreviousStateKey = 2,
    FileKey = 3,
    IndexKey = 4,
    DeadlineKey = 5,
    PendingBlocksKey = 6,
    GlyphSuppressedKey = 7,
};

bool IsWaitState(std::int32_t value)
{
    return (value >= 0 && value <= 9) || value == 11 || value == 12;
}

// Reads a state field; a value that names no state leaves the state as it
// is, so a damaged file cannot put the position into a state nothing ends.
void ReadState(CSerializer& archive, std::uint32_t key, CNavarel::WaitState& state)
{
    std::int32_t value = 0;
    if (!archive.Read(key, value) && IsWaitState(value))
        state = static_cast<CNavarel::WaitState>(value);
}

}  // namespace

void CNavarel::CCaret::Serialize(CSerializer& archive) const
{
    if (m_deadline != 0 || m_waitText || m_waitDisplay) {
        archive.Write(StateKey, static_cast<std::int32_t>(WaitState::Running));
        archive.Write(PreviousStateKey, static_cast<std::int32_t>(m_state));
    } else {
        archive.Write(StateKey, static_cast<std::int32_t>(m_state));
        archive.Write(PreviousStateKey, static_cast<std::int32_t>(m_previousState));
    }
    archive.Write(FileKey, m_file);
    archive.Write(IndexKey, m_index);
    archive.Write(PendingBlocksKey, m_pendingBlocks);
    archive.Write(GlyphSuppressedKey, m_glyphSuppressed);
}

void CNavarel::CCaret::Deserialize(CSerializer& archive)
{
    ReadState(archive, StateKey, m_state);
    ReadState(archive, PreviousStateKey, m_previousState);
    archive.Read(FileKey, m_file);
    archive.Read(IndexKey, m_index);
    archive.Read(DeadlineKey, m_deadline);
    archive.Read(PendingBlocksKey, m_pendingBlocks);
    archive.Read(GlyphSuppressedKey, m_glyphSuppressed);
}

}  // namespace navarel
