#include "PLATFORM/UserFolders.h"

#include "PLATFORM/FileSystem.h"

#include <fstream>
#include <string_view>

// Folders follow the XDG base directory and user directory conventions: the
// desktop and documents folders are named in $XDG_CONFIG_HOME/user-dirs.dirs
// (lines such as XDG_DESKTOP_DIR="$HOME/Desktop"), application data lives in
// $XDG_DATA_HOME.
namespace navarel::platform {

namespace {

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// An XDG variable that names a folder; relative values are invalid and so
// ignored.
std::string GetAbsoluteEnvironmentPath(const char* name)
{
    const std::string value = GetEnvironment(name);
    return value.starts_with('/') ? WithoutTrailingSlashes(value) : std::string();
}

// The value of "NAME=..." in user-dirs.dirs: a double-quoted path that is
// either absolute or starts with $HOME. Empty when the line is missing or
// its value is not one of these forms.
std::string ReadUserDirectory(const std::string& home, std::string_view name)
{
    std::string configHome = GetAbsoluteEnvironmentPath("XDG_CONFIG_HOME");
    if (configHome.empty())
        configHome = home + "/.config";
    std::ifstream file(configHome + "/user-dirs.dirs");
    std::string found;
    for (std::string line; std::getline(file, line);) {
        std::string_view rest = line;
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
        if (!rest.starts_with(name) || !rest.substr(name.size()).starts_with("=\""))
            continue;
        rest.remove_prefix(name.size() + 2);
        std::string value;
        bool closed = false;
        for (std::size_t i = 0; i < rest.size() && !closed; ++i) {
            if (rest[i] == '\\' && i + 1 < rest.size())
                value += rest[++i];
            else if (rest[i] == '"')
                closed = true;
            else
                value += rest[i];
        }
        if (!closed)
            continue;
        if (value.starts_with("$HOME") && (value.size() == 5 || value[5] == '/'))
            found = home + value.substr(5);
        else if (value.starts_with('/'))
            found = value;
        // A later line for the same name wins, as when the file is sourced.
    }
    return found.empty() ? found : WithoutTrailingSlashes(found);
}

}  // namespace

std::string GetUserFolder(UserFolder folder)
{
    const std::string home = WithoutTrailingSlashes(GetHomeDirectory());
    switch (folder) {
    case UserFolder::Desktop:
    case UserFolder::Documents: {
        if (home.empty())
            return {};
        const bool desktop = folder == UserFolder::Desktop;
        const std::string named = ReadUserDirectory(home, desktop ? "XDG_DESKTOP_DIR" : "XDG_DOCUMENTS_DIR");
        if (!named.empty())
            return named;
        return home + (desktop ? "/Desktop" : "/Documents");
    }
    case UserFolder::ApplicationData: {
        const std::string dataHome = GetAbsoluteEnvironmentPath("XDG_DATA_HOME");
        if (!dataHome.empty())
            return dataHome;
        return home.empty() ? std::string() : home + "/.local/share";
    }
    }
    return {};
}

}  // namespace navarel::platform
