#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace navarel {

class CInput;

// Key roles: each role (an integer) is bound to a set of virtual-key codes
// and to the wheel notches; a role is pressed or down when any of its keys
// is. Binding the wheel codes 136 and 137 sets the role's wheel flags.
class CKeyConfig {
public:
    explicit CKeyConfig(CInput& input) : m_input(input) { }
    virtual ~CKeyConfig() = default;

    // The role's keys in ascending order, the wheel codes included.
    std::vector<int> GetKeys(std::int32_t role) const;

    void Bind(std::int32_t role, int key);
    // The role has no keys and no wheel afterwards.
    void Unbind(std::int32_t role);
    // What the "keyconfig" tag does: unbinds the role, then, when keys is
    // given, binds each comma-separated decimal code in it (text that is not
    // a number reads as 0, a code no key has).
    void Rebind(std::int32_t role, std::optional<std::string_view> keys);

    // Asks the input state, so a wheel notch bound to the role is consumed.
    virtual bool IsPressed(std::int32_t role);
    bool IsDown(std::int32_t role);

protected:
    CInput& GetInput() const { return m_input; }
    const std::map<std::int32_t, std::set<std::int32_t>>& GetKeyMap() const { return m_keys; }
    void SetKeyMap(std::map<std::int32_t, std::set<std::int32_t>> keys) { m_keys = std::move(keys); }

private:
    // IsPressed or IsDown of the input state over the role's wheel and keys.
    bool Ask(std::int32_t role, bool (CInput::*query)(int));

    CInput& m_input;
    std::map<std::int32_t, std::set<std::int32_t>> m_keys;
    std::map<std::int32_t, bool> m_wheelUp;
    std::map<std::int32_t, bool> m_wheelDown;
};

}  // namespace navarel
