/*
 * Keeps named scenario values in a hash map keyed by name. Readers go through Find and fall back
 * to 0 or the empty string when a name is absent, while both setters go through Entry, which
 * creates a missing entry before the new value overwrites it.
 */
#include "VARIABLE/CVariables.h"

namespace navarel {

const CVariant* CVariables::Find(std::string_view name) const
{
    const auto found = m_values.find(name);
    return found == m_values.end() ? nullptr : &found->second;
}

std::int32_t CVariables::GetInt(std::string_view name) const
{
    const CVariant* value = Find(name);
    return value ? value->GetInt() : 0;
}

std::string CVariables::GetString(std::string_view name) const
{
    const CVariant* value = Find(name);
    return value ? value->GetString() : std::string();
}

void CVariables::SetInt(std::string_view name, std::int32_t value)
{
    Entry(name).SetInt(value);
}

void CVariables::SetString(std::string_view name, std::string value)
{
    Entry(name).SetString(std::move(value));
}

void CVariables::Erase(std::string_view name)
{
    if (name.empty()) {
        m_values.clear();
        return;
    }
    const auto found = m_values.find(name);
    if (found != m_values.end())
        m_values.erase(found);
}

CVariant& CVariables::Entry(std::string_view name)
{
    if (CVariant* value = FindEntry(name))
        return *value;
    // A new entry starts as the default variant, the integer 0, and the calling setter then
    // replaces that value at once.
    return m_values.emplace(std::string(name), CVariant()).first->second;
}

CVariant* CVariables::FindEntry(std::string_view name)
{
    const auto found = m_values.find(name);
    return found == m_values.end() ? nullptr : &found->second;
}

}  // namespace navarel
