#pragma once

#include "SAVE/ISlotFields.h"

namespace navarel {

// The runs of a save slot that belong to the player's modes and the
// key-press events (automode, right-click menu, hide mode), for a build
// without them: every field is written with the value a new game has, so a
// slot always carries the whole record, and nothing is read back, as there
// is nothing to hold it. The topic that keeps these settings registers
// itself for the runs instead.
class CModeSlotDefaults final : public ISlotFields {
public:
    void WriteSlotFields(SlotSection section, CSerializer& archive) const override;
    void ReadSlotFields(SlotSection section, CSerializer& archive) override;
};

}  // namespace navarel
