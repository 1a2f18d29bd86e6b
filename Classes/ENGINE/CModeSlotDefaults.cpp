/*
 * Writes the save-slot fields of the automode-indicator, right-click, automode, hide-mode and
 * key-event sections with the values a new game has, and reads nothing back. The field numbers and
 * the values' types are the same as CModeTags writes for the sections both cover.
 */
#include "ENGINE/CModeSlotDefaults.h"

#include "ENGINE/TextRecords.h"
#include "FILE/CSerializer.h"
#include "NavarelAssert.h"
#include "SCRIPT/CScriptBlock.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace navarel {

namespace {

// Field numbers inside a slot. Each section below writes its fields in a fixed order, e.g.
// RightClick writes 6, 51, 7, then 8.
enum : std::uint32_t {
    AutomodeAllowedKey = 1,
    AutomodeIndicatorsKey = 19,
    RightClickEnabledKey = 6,
    RightClickFileKey = 51,
    InRightClickMenuKey = 7,
    RightClickDepthKey = 8,
    StopAutomodeByClickKey = 57,
    StopAutomodeAtStopKey = 58,
    AutomodeSoundSyncKey = 35,
    SkipUnreadKey = 68,
    HideAllowedKey = 15,
    HideListKey = 16,
    KeyEventsKey = 56,
};

}  // namespace

void CModeSlotDefaults::WriteSlotFields(SlotSection section, CSerializer& archive) const
{
    switch (section) {
    case SlotSection::AutomodeIndicators:
        archive.Write(AutomodeAllowedKey, false);
        archive.Write(AutomodeIndicatorsKey, std::map<std::string, CIconInfo>());
        return;
    case SlotSection::RightClick:
        archive.Write(RightClickEnabledKey, false);
        archive.Write(RightClickFileKey, std::string("rclick.iet"));
        archive.Write(InRightClickMenuKey, false);
        archive.Write(RightClickDepthKey, std::int32_t {0});
        return;
    case SlotSection::Automode:
        archive.Write(StopAutomodeByClickKey, true);
        archive.Write(StopAutomodeAtStopKey, true);
        archive.Write(AutomodeSoundSyncKey, std::vector<std::string>());
        archive.Write(SkipUnreadKey, false);
        return;
    case SlotSection::HideMode:
        archive.Write(HideAllowedKey, false);
        archive.Write(HideListKey, std::set<std::string>());
        return;
    case SlotSection::KeyEvents: archive.Write(KeyEventsKey, std::map<std::int32_t, CScriptBlock>()); return;
    // SkipAllowed, EventBlocks and any other section have no defaults here and only trip the
    // assertion.
    default: NAVAREL_ASSERT(!"not a run of the modes");
    }
}

// Empty, so the archive's fields for these sections are left unread and nothing here changes.
void CModeSlotDefaults::ReadSlotFields(SlotSection, CSerializer&)
{
}

}  // namespace navarel
