#pragma once

#include "FILE/CSerializer.h"
#include "VARIABLE/CCompute.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace navarel {

// The engine's variable store. The first dotted component of a name says how
// the variable persists: "g." in the installation-wide file, "s." in the
// system file, "t." nowhere, every other name in each save slot.
//
// Macro and subroutine calls push local scopes. A lookup sees the innermost
// scope and then the global store, never an outer scope; assignments and
// deletions always work on the global store.
class CNavarelVariables : public CCompute, public ISerializable {
public:
    explicit CNavarelVariables(Charset charset = Charset::ShiftJis) : CCompute(charset) { }

    const CVariant* Find(std::string_view name) const override;

    // The innermost local scope, or null when there is none.
    CNavarelVariables* TopScope() { return m_scopes.empty() ? nullptr : m_scopes.back().get(); }
    std::size_t GetScopeCount() const { return m_scopes.size(); }
    // Every variable of the global store in its string form.
    std::map<std::string, std::string> CopyAll() const;

    // Assignments leave an equal value untouched (including its form) and
    // raise the changed flag of a "g." or "s." name otherwise.
    void SetInt(std::string_view name, std::int32_t value) override;
    void SetString(std::string_view name, std::string value) override;

    // Opens a new, empty local scope with the charset of this store.
    CNavarelVariables& PushScope();
    // Closes the innermost local scope; nothing when there is none.
    void PopScope();

    // Whether a "g." or "s." variable changed since the last call; clears
    // the flag.
    bool TakeGlobalChanged() { return std::exchange(m_globalChanged, false); }
    bool TakeSystemChanged() { return std::exchange(m_systemChanged, false); }

    // Writes, under key, the map from name to string form of every global
    // variable whose name starts with prefix.
    void WriteByPrefix(CSerializer& archive, std::string_view prefix, std::uint32_t key) const;
    // Sets every entry of such a map as a string, clearing nothing.
    void ReadByPrefix(CSerializer& archive, std::uint32_t key);

    // A save-slot record: key 1 the quote characters, key 2 the global
    // variables that are neither "g.", "s." nor "t." as strings, key 3 the
    // local scopes as records of their own.
    void Serialize(CSerializer& archive) const override;
    void Deserialize(CSerializer& archive) override;

private:
    enum class Persistence { Global, System, Temporary, Slot };
    static Persistence PersistenceOf(std::string_view name);
    void MarkChanged(std::string_view name);

    std::deque<std::unique_ptr<CNavarelVariables>> m_scopes;
    bool m_globalChanged = false;
    bool m_systemChanged = false;
};

}  // namespace navarel
