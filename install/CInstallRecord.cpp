#include "install/CInstallRecord.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace companion {

namespace {

constexpr std::string_view RecordFolderName = "Qmx20120918";
constexpr std::string_view RecordFileName = "install.ini";
// Verification reads back no more than this; a record that does not end
// within it cannot be confirmed.
constexpr std::size_t ReadBackLimit = 128;

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string GetHomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return WithoutTrailingSlashes(home);
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return WithoutTrailingSlashes(entry->pw_dir);
    return {};
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::string GetUserDataFolder()
{
    // A relative XDG_DATA_HOME is invalid and therefore ignored.
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && dataHome[0] == '/')
        return WithoutTrailingSlashes(dataHome);
    const std::string home = GetHomeFolder();
    return home.empty() ? home : home + "/.local/share";
}

CInstallRecord::CInstallRecord(std::string_view dataFolder)
{
    // Without a data folder the record has no place: the write fails and
    // says so.
    if (dataFolder.empty())
        return;
    m_folder = std::string(dataFolder) + "/" + std::string(RecordFolderName);
    m_file = m_folder + "/" + std::string(RecordFileName);
}

void CInstallRecord::CreateFolder() const
{
    // The data folder itself may not exist yet on a fresh account, so every
    // missing level is made, private to the user. Failures surface when the
    // record is opened.
    std::size_t slash = 0;
    do {
        slash = m_folder.find('/', slash + 1);
        ::mkdir(m_folder.substr(0, slash).c_str(), 0700);
    } while (slash != std::string::npos);
}

InstallResult CInstallRecord::Write(std::string_view gameFolder) const
{
    if (m_file.empty())
        return InstallResult::CannotWrite;
    CreateFolder();
    {
        const FileHandle file(std::fopen(m_file.c_str(), "w"));
        if (!file)
            return InstallResult::CannotWrite;
        const std::string record = std::string(gameFolder) + '\0';
        // A short write shows up as a difference when the record is read
        // back.
        std::fwrite(record.data(), 1, record.size(), file.get());
    }

    const FileHandle file(std::fopen(m_file.c_str(), "r"));
    if (!file)
        return InstallResult::CannotReadBack;
    char buffer[ReadBackLimit];
    const std::size_t length = std::fread(buffer, 1, sizeof buffer, file.get());
    const void* end = std::memchr(buffer, '\0', length);
    if (!end || std::string_view(buffer, static_cast<const char*>(end) - buffer) != gameFolder)
        return InstallResult::ReadBackDiffers;
    return InstallResult::Written;
}

bool CInstallRecord::Remove(std::string& error) const
{
    if (m_file.empty() || ::unlink(m_file.c_str()) == 0 || errno == ENOENT)
        return false;
    error = "cannot remove " + m_file + ": " + std::strerror(errno);
    return true;
}

}  // namespace companion
