#pragma once

#include "ENGINE/TagHandler.h"
#include "StringHash.h"

#include <string>
#include <string_view>
#include <vector>

namespace navarel {

// Tag name to its handler. The interpreter core and every topic of the
// engine register their tags here; executing a tag block looks its name up.
class CTagTable {
public:
    // The handler of a tag, or null for a name no topic registered.
    const TagHandler* Find(std::string_view name) const;
    // Every registered name in ascending byte order.
    std::vector<std::string> GetNames() const;

    // A later registration of the same name replaces the earlier one.
    void Register(std::string name, TagHandler handler);
    // Registers a member function of a topic object, which must outlive the
    // table.
    template <class Topic>
    void Register(std::string name, Topic& topic, bool (Topic::*handler)(const CScriptBlock&, Restoring))
    {
        Register(std::move(name), [&topic, handler](const CScriptBlock& block, Restoring restoring) {
            return (topic.*handler)(block, restoring);
        });
    }

private:
    CStringMap<TagHandler> m_handlers;
};

}  // namespace navarel
