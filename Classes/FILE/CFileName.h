#pragma once

#include <string>

namespace navarel {

// The text after the last "." of a name's last component ("\\" and "/" both
// separate components); empty when that component has no dot.
std::string_view ExtensionOf(std::string_view name);

// A game path split at its last backslash and at the last dot of its file
// name. Every result is a new text; the path itself is never changed.
class CFileName {
public:
    static constexpr char Separator = '\\';

    explicit CFileName(std::string path) : m_path(std::move(path)) { }
    virtual ~CFileName() = default;

    const std::string& GetPath() const { return m_path; }
    std::string GetDirectory() const;
    std::string GetDirectoryWithSeparator() const;
    std::string GetFileName() const;
    std::string GetBaseName() const;
    std::string GetExtension() const;
    std::string GetPathWithoutExtension() const;

private:
    std::string m_path;
};

}  // namespace navarel
