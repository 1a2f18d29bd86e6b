#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace navarel {

// The parameters of a tag block: names to values, iterated in ascending name
// order. The entries live in one sorted vector rather than a tree: a block
// holds a handful of parameters and a scenario hundreds of thousands of
// blocks, so one allocation a block instead of one a parameter makes loading
// markedly faster. The interface is the part of std::map's that code uses on
// parameters, which also lets the keyed archive store it as a map.
//
// Unlike a map's, the name of an entry reached through an iterator can be
// written to; doing so breaks the order. Change names only through erase and
// insert_or_assign.
class CScriptParams {
public:
    using key_type = std::string;
    using mapped_type = std::string;
    using value_type = std::pair<std::string, std::string>;
    using size_type = std::size_t;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    CScriptParams() = default;
    // A later entry replaces an earlier one of the same name.
    CScriptParams(std::initializer_list<value_type> entries)
    {
        for (const value_type& entry : entries)
            insert_or_assign(entry.first, entry.second);
    }

    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    bool empty() const { return m_entries.empty(); }
    size_type size() const { return m_entries.size(); }
    const_iterator find(std::string_view key) const
    {
        const auto found = LowerBound(key);
        return found != m_entries.end() && found->first == key ? found : m_entries.end();
    }
    bool contains(std::string_view key) const { return find(key) != end(); }
    size_type count(std::string_view key) const { return contains(key) ? 1 : 0; }
    bool operator==(const CScriptParams& other) const { return m_entries == other.m_entries; }

    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    iterator find(std::string_view key)
    {
        const auto found = LowerBound(key);
        return found != m_entries.end() && found->first == key ? found : m_entries.end();
    }
    // The value of the name, inserted empty when missing.
    std::string& operator[](std::string_view key)
    {
        auto found = LowerBound(key);
        if (found == m_entries.end() || found->first != key)
            found = m_entries.emplace(found, std::string(key), std::string());
        return found->second;
    }
    template <typename Value> std::pair<iterator, bool> insert_or_assign(std::string key, Value&& value)
    {
        auto found = LowerBound(key);
        if (found != m_entries.end() && found->first == key) {
            found->second = std::forward<Value>(value);
            return {found, false};
        }
        return {m_entries.emplace(found, std::move(key), std::forward<Value>(value)), true};
    }
    iterator erase(const_iterator position) { return m_entries.erase(position); }
    size_type erase(std::string_view key)
    {
        const auto found = find(key);
        if (found == m_entries.end())
            return 0;
        m_entries.erase(found);
        return 1;
    }
    void clear() { m_entries.clear(); }
    void reserve(size_type count) { m_entries.reserve(count); }

private:
    const_iterator LowerBound(std::string_view key) const
    {
        return std::lower_bound(m_entries.begin(), m_entries.end(), key,
            [](const value_type& entry, std::string_view name) { return entry.first < name; });
    }
    iterator LowerBound(std::string_view key)
    {
        return std::lower_bound(m_entries.begin(), m_entries.end(), key,
            [](const value_type& entry, std::string_view name) { return entry.first < name; });
    }

    std::vector<value_type> m_entries;
};

}  // namespace navarel
