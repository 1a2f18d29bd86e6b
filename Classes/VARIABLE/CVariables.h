#pragma once

#include "StringHash.h"
#include "VARIABLE/CVariant.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace navarel {

// A store of named values. Names are case-sensitive byte strings; any byte
// sequence is a valid name. Values keep their address while they exist, so
// the expression evaluator can hold pointers to them during an evaluation.
class CVariables {
public:
    CVariables() = default;
    CVariables(const CVariables&) = delete;
    CVariables& operator=(const CVariables&) = delete;
    virtual ~CVariables() = default;

    // Null when the name is absent.
    virtual const CVariant* Find(std::string_view name) const;
    // 0 when the name is absent.
    virtual std::int32_t GetInt(std::string_view name) const;
    // Empty when the name is absent.
    virtual std::string GetString(std::string_view name) const;

    // Calls visit(name, value) for every entry of this store, in no
    // particular order.
    template <typename Visitor> void ForEach(Visitor&& visit) const
    {
        for (const auto& [name, value] : m_values)
            visit(name, value);
    }
    std::size_t GetCount() const { return m_values.size(); }

    virtual void SetInt(std::string_view name, std::int32_t value);
    virtual void SetString(std::string_view name, std::string value);
    // The empty name clears the whole store; any other name removes that
    // one entry.
    virtual void Erase(std::string_view name);

protected:
    // The entry of name in this store itself, created as the integer 0 when
    // absent.
    CVariant& Entry(std::string_view name);
    CVariant* FindEntry(std::string_view name);

private:
    using Map = CStringMap<CVariant>;

    static constexpr std::size_t InitialBuckets = 11;

    Map m_values = Map(InitialBuckets);
};

}  // namespace navarel
