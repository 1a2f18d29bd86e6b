/*
 * Binds the engine's roles to their default keys at construction, holds Alt+Enter back from roles
 * that include Enter, and stores the key sets through the serializer.
 */
#include "APPLICATION/CNavarelKeyConfig.h"

#include "APPLICATION/CInput.h"

#include <array>

namespace navarel {

namespace {

constexpr std::int32_t KeysField = 1;

}  // namespace

std::span<const CNavarelKeyConfig::CDefaultBinding> CNavarelKeyConfig::GetDefaultBindings()
{
    // Each keys text goes through Rebind, so the wheel codes in it set the role's wheel flags
    // instead of entering the key set.
    static constexpr std::array bindings {
        CDefaultBinding {0, "1,137,13"},
        CDefaultBinding {1, "2,27"},
        CDefaultBinding {2, "2,27,8"},
        CDefaultBinding {3, "32,8"},
        CDefaultBinding {4, "1,137,13,2,27,8,32,136,38,40,65,16,17"},
        CDefaultBinding {5, "136,38"},
        CDefaultBinding {6, "2,27,8"},
        CDefaultBinding {7, "136,38"},
        CDefaultBinding {8, "137,40"},
        CDefaultBinding {9, "65"},
        CDefaultBinding {10, "1,137,13,2,27,8,32,136,38,40,65,16,17"},
        CDefaultBinding {11, "2,27,8,32,136,38,65,16,17"},
        CDefaultBinding {12, "16"},
        CDefaultBinding {13, "1,137,13,2,27,8,32,136,38,40,65,16,17"},
        CDefaultBinding {14, "17"},
    };
    return bindings;
}

CNavarelKeyConfig::CNavarelKeyConfig(CInput& input) : CKeyConfig(input)
{
    for (const CDefaultBinding& binding : GetDefaultBindings())
        Rebind(binding.m_role, binding.m_keys);
}

bool CNavarelKeyConfig::IsPressed(std::int32_t role)
{
    // Alt+Enter toggles full screen; it never acts for a role.
    CInput& input = GetInput();
    const auto keys = GetKeyMap().find(role);
    // Only roles whose key set holds Enter are checked; any other role goes straight to the base
    // query.
    const bool holdsEnter = keys != GetKeyMap().end() && keys->second.contains(platform::vk::Return);
    if (holdsEnter && input.IsDown(platform::vk::Alt) && input.IsPressed(platform::vk::Return))
        return false;
    return CKeyConfig::IsPressed(role);
}

void CNavarelKeyConfig::Serialize(CSerializer& archive) const
{
    // Only the key sets are written; the wheel flags set at construction survive Deserialize,
    // which replaces just the key map.
    archive.Write(KeysField, GetKeyMap());
}

void CNavarelKeyConfig::Deserialize(CSerializer& archive)
{
    std::map<std::int32_t, std::set<std::int32_t>> keys;
    // The key map is replaced only when Read returns false; otherwise the current bindings stay.
    if (!archive.Read(KeysField, keys))
        SetKeyMap(std::move(keys));
}

}  // namespace navarel
