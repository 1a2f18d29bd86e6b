/*
 * Splits a game path into its parts. For "a\\b\\c.txt" the directory is "a\\b", the file name
 * "c.txt", the base "c", the extension "txt" and the path without extension "a\\b\\c".
 */
#include "FILE/CFileName.h"

namespace navarel {

std::string CFileName::GetDirectory() const
{
    const auto separator = m_path.rfind(Separator);
    // A path without a backslash has no directory; a forward slash is not a separator here.
    return separator == std::string::npos ? std::string() : m_path.substr(0, separator);
}

std::string CFileName::GetDirectoryWithSeparator() const
{
    const auto separator = m_path.rfind(Separator);
    return separator == std::string::npos ? std::string() : m_path.substr(0, separator + 1);
}

std::string CFileName::GetFileName() const
{
    const auto separator = m_path.rfind(Separator);
    return separator == std::string::npos ? m_path : m_path.substr(separator + 1);
}

std::string CFileName::GetBaseName() const
{
    std::string fileName = GetFileName();
    // Only the last dot counts, so "save.tar.gz" gives "save.tar", and ".ini" gives an empty base.
    const auto dot = fileName.rfind('.');
    if (dot != std::string::npos)
        fileName.resize(dot);
    return fileName;
}

std::string CFileName::GetExtension() const
{
    const std::string fileName = GetFileName();
    const auto dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
}

std::string CFileName::GetPathWithoutExtension() const
{
    return GetDirectoryWithSeparator() + GetBaseName();
}

std::string_view ExtensionOf(std::string_view name)
{
    // Unlike CFileName, both slashes end a component, so a dot in a folder name such as
    // "data.v2\\file" yields an empty extension.
    const std::size_t slash = name.find_last_of("\\/");
    const std::string_view component = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const std::size_t dot = component.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : component.substr(dot + 1);
}

}  // namespace navarel
