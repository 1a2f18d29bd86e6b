#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace navarel {

// The process-wide registry of values the application shell publishes at
// start-up (paths, the argument map, the ini.* configuration) for the rest
// of the engine to read. Each entry keeps the type it was last set with.
// A getter asked for another type than the entry holds answers as if the
// name were absent.
class CDynamicVariables {
public:
    CDynamicVariables() : m_values(11) { }
    virtual ~CDynamicVariables() = default;

    // The process's registry, created on first access.
    static CDynamicVariables& GetInstance();
    // Deletes the process's registry; the next access creates an empty one.
    static void DeleteInstance();

    bool Contains(std::string_view name) const { return Find(name) != nullptr; }
    // The stored value; 0, false or the empty string when the name is absent.
    std::int32_t GetInt(std::string_view name) const;
    bool GetBool(std::string_view name) const;
    std::string GetString(std::string_view name) const;
    // True when the name is absent (out is then unchanged); otherwise out
    // receives the value and the result is false.
    bool TryGetBool(std::string_view name, bool& out) const;
    bool TryGetString(std::string_view name, std::string& out) const;
    // The value of a name set with any other type, or null when the name is
    // absent or holds something else.
    template <class T> const T* GetAny(std::string_view name) const
    {
        const Value* value = Find(name);
        const std::any* any = value ? std::get_if<std::any>(value) : nullptr;
        return any ? std::any_cast<T>(any) : nullptr;
    }

    void Set(std::string_view name, std::int32_t value) { Store(name, value); }
    void Set(std::string_view name, bool value) { Store(name, value); }
    void Set(std::string_view name, std::string value) { Store(name, std::move(value)); }
    // Without these overloads a string literal would convert to bool and a
    // string view would be kept as a view in a std::any.
    void Set(std::string_view name, const char* value) { Store(name, std::string(value)); }
    void Set(std::string_view name, std::string_view value) { Store(name, std::string(value)); }
    void Set(std::string_view name, std::any value) { Store(name, std::move(value)); }

private:
    using Value = std::variant<std::int32_t, bool, std::string, std::any>;

    const Value* Find(std::string_view name) const;
    void Store(std::string_view name, Value value);

    std::unordered_map<std::string, Value> m_values;
};

}  // namespace navarel
