#pragma once

#include "ENGINE/TagHandler.h"
#include "StringHash.h"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

// The parameters a tag reads. A name ending in "#" stands for a numbered
// family: "key#" is "key0", "key1", and so on. A tag that hands all its
// parameters on (to Lua, for example) accepts any name.
class CTagParameters {
public:
    // A tag without parameters.
    CTagParameters() = default;
    CTagParameters(std::initializer_list<std::string_view> names);
    // A set of names shared with other tags, and the tag's own.
    CTagParameters(std::span<const std::string_view> shared, std::initializer_list<std::string_view> own);
    // The tag reads these and the event action's "file", "label", "call" and
    // "handler".
    static CTagParameters WithEventAction(std::initializer_list<std::string_view> names);
    static CTagParameters Any();

    bool Accepts(std::string_view key) const;
    bool AcceptsAny() const { return m_any; }
    // The names as declared, numbered families with their "#".
    const std::vector<std::string>& GetNames() const { return m_names; }

private:
    std::vector<std::string> m_names;
    bool m_any = false;
};

// Tag name to its handler and the parameters it reads. The interpreter core
// and every topic of the engine register their tags here; executing a tag
// block looks its name up, and the scenario checker asks which parameters a
// tag knows.
class CTagTable {
public:
    // The handler of a tag, or null for a name no topic registered.
    const TagHandler* Find(std::string_view name) const;
    // The parameters a registered tag reads, or null for a name no topic
    // registered.
    const CTagParameters* FindParameters(std::string_view name) const;
    // Every registered name in ascending byte order.
    std::vector<std::string> GetNames() const;

    // A later registration of the same name replaces the earlier one.
    void Register(std::string name, TagHandler handler, CTagParameters parameters);
    // Registers a member function of a topic object, which must outlive the
    // table.
    template <class Topic>
    void Register(std::string name, Topic& topic, bool (Topic::*handler)(const CScriptBlock&, Restoring),
        CTagParameters parameters)
    {
        Register(
            std::move(name),
            [&topic, handler](
                const CScriptBlock& block, Restoring restoring) { return (topic.*handler)(block, restoring); },
            std::move(parameters));
    }

private:
    struct CEntry {
        TagHandler handler;
        CTagParameters parameters;
    };

    CStringMap<CEntry> m_entries;
};

}  // namespace navarel
