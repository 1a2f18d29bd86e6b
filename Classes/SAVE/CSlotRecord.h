#pragma once

#include "SAVE/ISlotFields.h"

#include <array>
#include <cstddef>

namespace navarel {

class CSerializer;

// The layout of a save slot's record: which owner writes and reads each run
// of fields. Owners register themselves at start-up; a run nobody owns is
// neither written nor read.
class CSlotRecord {
public:
    enum class Backlog { Without, With };

    bool IsOwned(SlotSection section) const { return Owner(section) != nullptr; }

    // A later registration of a run replaces the earlier owner. The owner
    // must outlive the record.
    void Register(SlotSection section, ISlotFields& owner);
    // Every run in order; the backlog's only when asked for.
    void Write(CSerializer& archive, Backlog backlog) const;
    // Reads the runs from first up to and including last, in order.
    void Read(CSerializer& archive, SlotSection first, SlotSection last) const;

private:
    ISlotFields* Owner(SlotSection section) const { return m_owners[static_cast<std::size_t>(section)]; }

    std::array<ISlotFields*, static_cast<std::size_t>(SlotSection::Count)> m_owners {};
};

}  // namespace navarel
