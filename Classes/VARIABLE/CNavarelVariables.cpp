/*
 * Implements the engine's variable store over CCompute. Lookups try the innermost local scope and
 * then the global store. SetInt and SetString skip values equal to the stored one; otherwise they
 * raise a changed flag, which PersistenceOf picks from the name's prefix. Serialize writes the
 * quote characters, the slot variables and the nested scope records under fixed keys, and
 * Deserialize replaces each of these parts only when its key reads.
 */
#include "VARIABLE/CNavarelVariables.h"

#include <set>

namespace navarel {

namespace {

// Keys of the save-slot record; each scope inside it is written and read under key 0 instead.
constexpr std::uint32_t QuoteCharactersKey = 1;
constexpr std::uint32_t SlotVariablesKey = 2;
constexpr std::uint32_t ScopesKey = 3;

}  // namespace

const CVariant* CNavarelVariables::Find(std::string_view name) const
{
    // Calls the base Find on the scope, not its override, so only the scope's own variables are
    // seen and outer scopes are skipped.
    if (!m_scopes.empty()) {
        if (const CVariant* local = m_scopes.back()->CVariables::Find(name))
            return local;
    }
    return CVariables::Find(name);
}

std::map<std::string, std::string> CNavarelVariables::CopyAll() const
{
    std::map<std::string, std::string> copy;
    ForEach([&](const std::string& name, const CVariant& value) { copy.emplace(name, value.GetString()); });
    return copy;
}

void CNavarelVariables::SetInt(std::string_view name, std::int32_t value)
{
    // An equal value returns before MarkChanged, so repeating the same assignment never raises the
    // "g." or "s." flag.
    if (const CVariant* current = FindEntry(name); current && current->GetInt() == value)
        return;
    MarkChanged(name);
    CCompute::SetInt(name, value);
}

void CNavarelVariables::SetString(std::string_view name, std::string value)
{
    if (const CVariant* current = FindEntry(name); current && current->GetString() == value)
        return;
    MarkChanged(name);
    CCompute::SetString(name, std::move(value));
}

CNavarelVariables& CNavarelVariables::PushScope()
{
    // Each scope is owned through unique_ptr, so the returned reference stays valid as the deque
    // grows, until PopScope or Deserialize drops it.
    return *m_scopes.emplace_back(std::make_unique<CNavarelVariables>(GetCharset()));
}

void CNavarelVariables::PopScope()
{
    if (!m_scopes.empty())
        m_scopes.pop_back();
}

void CNavarelVariables::WriteByPrefix(CSerializer& archive, std::string_view prefix, std::uint32_t key) const
{
    std::map<std::string, std::string> values;
    ForEach([&](const std::string& name, const CVariant& value) {
        if (name.starts_with(prefix))
            values.emplace(name, value.GetString());
    });
    archive.Write(key, values);
}

void CNavarelVariables::ReadByPrefix(CSerializer& archive, std::uint32_t key)
{
    std::map<std::string, std::string> values;
    archive.Read(key, values);
    // Values go through the overridden SetString, so a differing "g." or "s." entry raises its
    // changed flag.
    for (auto& [name, value] : values)
        SetString(name, std::move(value));
}

void CNavarelVariables::Serialize(CSerializer& archive) const
{
    const std::string& quotes = GetQuoteCharacters();
    archive.Write(QuoteCharactersKey, std::set<char>(quotes.begin(), quotes.end()));

    std::map<std::string, std::string> slotVariables;
    ForEach([&](const std::string& name, const CVariant& value) {
        if (PersistenceOf(name) == Persistence::Slot)
            slotVariables.emplace(name, value.GetString());
    });
    archive.Write(SlotVariablesKey, slotVariables);

    // The scopes form a sequence of records: a count, then each record.
    archive.Write(ScopesKey, static_cast<std::uint32_t>(m_scopes.size()));
    for (const auto& scope : m_scopes)
        archive.Write(0, *scope);
}

void CNavarelVariables::Deserialize(CSerializer& archive)
{
    // Read returns false on success here; only then are the quote characters replaced, so a record
    // without key 1 keeps the current ones.
    if (std::set<char> quotes; !archive.Read(QuoteCharactersKey, quotes)) {
        ClearQuoteCharacters();
        for (const char c : quotes)
            AddQuoteCharacter(c);
    }

    if (archive.HasKey(SlotVariablesKey)) {
        // A map cut short by the end of the data still applies the entries
        // that were read completely.
        std::map<std::string, std::string> slotVariables;
        archive.Read(SlotVariablesKey, slotVariables);
        Erase({});
        for (auto& [name, value] : slotVariables)
            SetString(name, std::move(value));
    }

    // The scopes are replaced only when the count reads; otherwise the existing ones stay.
    if (std::uint32_t count = 0; !archive.Read(ScopesKey, count)) {
        m_scopes.clear();
        // The count is not trusted: reading stops at the first record that
        // is not in the data, so a forged count cannot make it loop or
        // allocate beyond what the data holds.
        for (std::uint32_t i = 0; i < count; ++i) {
            auto scope = std::make_unique<CNavarelVariables>(GetCharset());
            // A true result means the record could not be read: the partly filled scope is dropped
            // and the loop ends.
            if (archive.Read(0, *scope))
                break;
            m_scopes.push_back(std::move(scope));
        }
    }
}

CNavarelVariables::Persistence CNavarelVariables::PersistenceOf(std::string_view name)
{
    // Only the exact prefix with its dot counts: "g.score" is Global, while "gscore" and "G.score"
    // are Slot.
    if (name.starts_with("g."))
        return Persistence::Global;
    if (name.starts_with("s."))
        return Persistence::System;
    if (name.starts_with("t."))
        return Persistence::Temporary;
    return Persistence::Slot;
}

void CNavarelVariables::MarkChanged(std::string_view name)
{
    switch (PersistenceOf(name)) {
    case Persistence::Global: m_globalChanged = true; break;
    case Persistence::System: m_systemChanged = true; break;
    case Persistence::Temporary:
    case Persistence::Slot: break;
    }
}

}  // namespace navarel
