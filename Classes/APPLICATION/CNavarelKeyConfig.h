#pragma once

#include "APPLICATION/CKeyConfig.h"

#include "FILE/CSerializer.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace navarel {

// The engine's key roles, bound to their defaults at construction:
//   0 OK (left button, wheel down, Enter)      1 cancel (right button, Escape)
//   2, 6 (right button, Escape, Backspace)     3 (Space, Backspace)
//   4, 10, 13 any key                          5, 7 (wheel up, Up)
//   8 (wheel down, Down)                       9 (A)
//   11 (most keys but the OK ones)             12 (Shift)   14 (Ctrl, held skip)
// Alt+Enter toggles full screen and never counts as a press of a role
// that holds Enter.
class CNavarelKeyConfig : public CKeyConfig, public ISerializable {
public:
    // A role and its keys, written as the "keyconfig" tag takes them.
    struct CDefaultBinding {
        std::int32_t m_role;
        std::string_view m_keys;
    };
    static std::span<const CDefaultBinding> GetDefaultBindings();

    explicit CNavarelKeyConfig(CInput& input);

    bool IsPressed(std::int32_t role) override;

    // Field 1: the roles with their key sets (the wheel flags are not kept).
    void Serialize(CSerializer& archive) const override;
    void Deserialize(CSerializer& archive) override;
};

}  // namespace navarel
