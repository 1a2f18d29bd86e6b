/*
 * Keeps each role's bindings in three maps, a key set and two wheel flags, and answers role
 * queries by asking the input state about each binding. Bind and Rebind route the wheel codes to
 * the flags; GetKeys and Ask read all three maps back together.
 */
#include "APPLICATION/CKeyConfig.h"

#include "APPLICATION/CInput.h"
#include "FILE/DecimalText.h"

#include <algorithm>

namespace navarel {

namespace {

// A role absent from the map counts as unset.
bool IsSet(const std::map<std::int32_t, bool>& flags, std::int32_t role)
{
    const auto found = flags.find(role);
    return found != flags.end() && found->second;
}

}  // namespace

std::vector<int> CKeyConfig::GetKeys(std::int32_t role) const
{
    std::vector<int> keys;
    if (const auto found = m_keys.find(role); found != m_keys.end())
        keys.assign(found->second.begin(), found->second.end());
    if (IsSet(m_wheelUp, role))
        keys.push_back(platform::vk::WheelUp);
    if (IsSet(m_wheelDown, role))
        keys.push_back(platform::vk::WheelDown);
    // The wheel codes are appended after the set's keys, so the sort puts them in place: keys {1,
    // 13} with wheel down give 1, 13, 137.
    std::ranges::sort(keys);
    return keys;
}

void CKeyConfig::Bind(std::int32_t role, int key)
{
    switch (key) {
    case platform::vk::WheelUp: m_wheelUp[role] = true; return;
    case platform::vk::WheelDown: m_wheelDown[role] = true; return;
    default: m_keys[role].insert(key); return;
    }
}

void CKeyConfig::Unbind(std::int32_t role)
{
    m_keys.erase(role);
    m_wheelUp.erase(role);
    m_wheelDown.erase(role);
}

void CKeyConfig::Rebind(std::int32_t role, std::optional<std::string_view> keys)
{
    Unbind(role);
    if (!keys)
        return;
    std::string_view rest = *keys;
    for (;;) {
        const std::size_t comma = rest.find(',');
        // "1,137,13" binds 1, sets the wheel-down flag, then binds 13; the last piece runs to
        // npos, the end of the text.
        Bind(role, ParseDecimal(rest.substr(0, comma)));
        if (comma == std::string_view::npos)
            return;
        rest.remove_prefix(comma + 1);
    }
}

bool CKeyConfig::IsPressed(std::int32_t role)
{
    return Ask(role, &CInput::IsPressed);
}

bool CKeyConfig::IsDown(std::int32_t role)
{
    return Ask(role, &CInput::IsDown);
}

bool CKeyConfig::Ask(std::int32_t role, bool (CInput::*query)(int))
{
    // The wheel flags are asked first; a true answer for a wheel code consumes the notch, and the
    // query stops at the first binding that answers true.
    if (IsSet(m_wheelUp, role) && (m_input.*query)(platform::vk::WheelUp))
        return true;
    if (IsSet(m_wheelDown, role) && (m_input.*query)(platform::vk::WheelDown))
        return true;
    const auto found = m_keys.find(role);
    if (found == m_keys.end())
        return false;
    return std::ranges::any_of(found->second, [&](int key) { return (m_input.*query)(key); });
}

}  // namespace navarel
