#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace navarel {

// Hashes std::string keys and std::string_view lookups alike, so a hash map
// keyed by names is searched without building a string per lookup.
struct CStringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view> {}(text); }
};

// A hash map from names that takes string views for lookups.
template <class Value>
using CStringMap = std::unordered_map<std::string, Value, CStringHash, std::equal_to<>>;

}  // namespace navarel
