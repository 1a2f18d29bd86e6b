#pragma once

#include <cstdint>

namespace navarel {

class CSerializer;

// The runs of fields a save slot's record is made of, in the order they are
// written. Each run belongs to one owner (the interpreter or a topic), which
// writes and reads its fields; the record is the runs in this order, so an
// owner adds a field to its own run and nothing else changes.
enum class SlotSection : std::uint8_t {
    AutomodeIndicators,  // 1 automode allowed, 19 indicators per message layer
    SkipAllowed,  // 2
    KeyConfig,  // 65
    ScriptPosition,  // 36 macro files, 3 position, 4 call stack
    RightClick,  // 6 enabled, 51 file, 7 in the menu, 8 call depth
    Autosave,  // 5 autosave mode
    Debug,  // 9 debug mode, 39 debug level
    Automode,  // 57, 58 stop by click and at "stop", 35 sound sync list, 68 skip unread
    MessageLayers,  // 11 current id, 12 stack, 63 default font, 13 14 59 60 text tweens
    HideMode,  // 15 hide allowed, 16 hide list
    BacklogSettings,  // 17 52 61 62 37 20 backlog settings, 18 glyph definitions
    KeyEvents,  // 56 key-press events
    EventBlocks,  // 40 to 49, 33 the mode and screen event blocks
    LuaHandlers,  // 34 frame, 38 click-wait-in, 50 click-wait-out handler names
    TextRecords,  // 24 page records, 25 page fonts, 66 page layout, 67 pending layout
    LayerRecipes,  // 26
    Sound,  // 53 looping effects, 28 music saved, 29 music block
    Variables,  // 30
    MessageLayerIds,  // 64
    Backlog,  // 31, only when the save asks for it
    Count,
};

// The owner of one or more runs of a save slot's record.
class ISlotFields {
public:
    virtual ~ISlotFields() = default;
    // Writes the run's fields in their order.
    virtual void WriteSlotFields(SlotSection section, CSerializer& archive) const = 0;
    // Reads the run's fields the record holds; a field it lacks leaves its
    // value as it is. Nothing is replayed here: the restore does that once
    // every field is read.
    virtual void ReadSlotFields(SlotSection section, CSerializer& archive) = 0;
};

}  // namespace navarel
