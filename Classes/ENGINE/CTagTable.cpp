/*
 * Implements the parameter lists tags declare and the table that maps each tag name to its handler
 * and parameters. A CTagParameters holds its declared names plus an "any" flag. Accepts matches a
 * key against a name exactly, or, for a name ending in '#', against the stem followed by one or
 * more decimal digits. CTagTable keeps one entry per name, holding both handler and parameters.
 * Find and FindParameters answer pointers into that entry, and Register overwrites the entry of a
 * name already present.
 */
#include "ENGINE/CTagTable.h"

#include <algorithm>
#include <cctype>

namespace navarel {

namespace {

constexpr std::string_view EventActionParameters[] = {"file", "label", "call", "handler"};

// Whether key is the family's stem followed by a decimal number.
bool IsFamilyMember(std::string_view family, std::string_view key)
{
    // Drops the trailing '#', so "key#" gives the stem "key". Accepts only calls this for names
    // ending in '#', so the size is at least one.
    const std::string_view stem = family.substr(0, family.size() - 1);
    // The key must be longer than the stem, so a bare "key" is no member. For "key12" the check
    // passes and the digit test below sees "12".
    if (key.size() <= stem.size() || !key.starts_with(stem))
        return false;
    // Every byte after the stem must be a digit, so "key1x" fails. The byte is read as unsigned
    // char, which keeps isdigit defined for bytes above 127.
    return std::all_of(key.begin() + static_cast<std::ptrdiff_t>(stem.size()), key.end(),
        [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

CTagParameters::CTagParameters(std::initializer_list<std::string_view> names) : m_names(names.begin(), names.end())
{
}

// The shared names come first and the tag's own follow. Duplicates are kept, which is harmless for
// Accepts.
CTagParameters::CTagParameters(std::span<const std::string_view> shared, std::initializer_list<std::string_view> own)
    : m_names(shared.begin(), shared.end())
{
    m_names.insert(m_names.end(), own.begin(), own.end());
}

CTagParameters CTagParameters::WithEventAction(std::initializer_list<std::string_view> names)
{
    CTagParameters parameters(names);
    parameters.m_names.insert(
        parameters.m_names.end(), std::begin(EventActionParameters), std::end(EventActionParameters));
    return parameters;
}

CTagParameters CTagParameters::Any()
{
    CTagParameters parameters;
    parameters.m_any = true;
    return parameters;
}

bool CTagParameters::Accepts(std::string_view key) const
{
    // A tag built by Any accepts every key, whatever m_names holds.
    if (m_any)
        return true;
    // This is a linear scan over the declared names, and the first match answers true.
    return std::any_of(m_names.begin(), m_names.end(),
        [key](const std::string& name) { return name.ends_with('#') ? IsFamilyMember(name, key) : name == key; });
}

const TagHandler* CTagTable::Find(std::string_view name) const
{
    const auto found = m_entries.find(name);
    return found == m_entries.end() ? nullptr : &found->second.handler;
}

const CTagParameters* CTagTable::FindParameters(std::string_view name) const
{
    const auto found = m_entries.find(name);
    return found == m_entries.end() ? nullptr : &found->second.parameters;
}

std::vector<std::string> CTagTable::GetNames() const
{
    std::vector<std::string> names;
    names.reserve(m_entries.size());
    for (const auto& [name, entry] : m_entries)
        names.push_back(name);
    // Sorting here gives ascending byte order whatever order the map iterates in.
    std::sort(names.begin(), names.end());
    return names;
}

void CTagTable::Register(std::string name, TagHandler handler, CTagParameters parameters)
{
    // A second registration of a name replaces both its handler and its parameters.
    m_entries.insert_or_assign(std::move(name), CEntry {std::move(handler), std::move(parameters)});
}

}  // namespace navarel
