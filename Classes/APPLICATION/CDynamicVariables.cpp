/*
 * Keeps every named value in one hash map of a variant, one entry per name, which each Store
 * replaces whole. Getters look the name up through Find and accept the entry only when its
 * alternative matches the type asked for. GetBool and GetString go through their Try forms, so
 * their default stays when the name is absent or holds another type.
 */
#include "APPLICATION/CDynamicVariables.h"

#include "APPLICATION/ProcessInstance.h"

namespace navarel {

CDynamicVariables& CDynamicVariables::GetInstance()
{
    return CProcessInstance<CDynamicVariables>::GetOrCreate();
}

void CDynamicVariables::DeleteInstance()
{
    CProcessInstance<CDynamicVariables>::Delete();
}

std::int32_t CDynamicVariables::GetInt(std::string_view name) const
{
    const Value* value = Find(name);
    // get_if answers null for another alternative, so a stored bool or string reads as 0 here, the
    // same as an absent name.
    const std::int32_t* integer = value ? std::get_if<std::int32_t>(value) : nullptr;
    return integer ? *integer : 0;
}

bool CDynamicVariables::GetBool(std::string_view name) const
{
    bool result = false;
    TryGetBool(name, result);
    return result;
}

std::string CDynamicVariables::GetString(std::string_view name) const
{
    std::string result;
    TryGetString(name, result);
    return result;
}

bool CDynamicVariables::TryGetBool(std::string_view name, bool& out) const
{
    const Value* value = Find(name);
    const bool* flag = value ? std::get_if<bool>(value) : nullptr;
    // An entry of another type also returns true and leaves out unchanged.
    if (!flag)
        return true;
    out = *flag;
    return false;
}

bool CDynamicVariables::TryGetString(std::string_view name, std::string& out) const
{
    const Value* value = Find(name);
    const std::string* text = value ? std::get_if<std::string>(value) : nullptr;
    if (!text)
        return true;
    out = *text;
    return false;
}

const CDynamicVariables::Value* CDynamicVariables::Find(std::string_view name) const
{
    // The map is keyed by std::string, so the view is copied into one for the lookup.
    const auto found = m_values.find(std::string(name));
    return found == m_values.end() ? nullptr : &found->second;
}

void CDynamicVariables::Store(std::string_view name, Value value)
{
    // Setting a name again with another type replaces both the value and its type.
    m_values.insert_or_assign(std::string(name), std::move(value));
}

}  // namespace navarel
