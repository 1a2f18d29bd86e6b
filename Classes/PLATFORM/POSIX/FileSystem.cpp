/*
 * Maps game paths, which use backslashes and ignore case, onto a case-sensitive POSIX file system.
 * A path is first tried exactly as spelled; failing that, each component is looked up in a
 * process-wide cache of folder listings keyed by host folder path. Every operation that creates,
 * removes or renames an entry forgets the listing of each folder it changed, and changing the
 * current directory drops the whole cache, so lookups see the new state. MakeDirectory,
 * RemoveFile, RenameFile, SyncFile, SyncFolder and SetCurrentDirectory answer true on failure.
 */
#include "PLATFORM/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace navarel::platform {

namespace {

// Only ASCII A to Z fold; every other byte, including those of UTF-8 sequences, passes unchanged,
// so non-ASCII names match only in their exact spelling.
char FoldAsciiCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string FoldAsciiCase(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded)
        c = FoldAsciiCase(c);
    return folded;
}

// Folder listings keyed by host folder path; each maps a case-folded name to
// the real names that fold to it, in sorted order so the choice is stable.
class DirectoryCache {
public:
    // Lists the folder on first use and keeps that listing until it is forgotten. An exact
    // spelling wins; otherwise the first sorted spelling does, e.g. "DATA" with "Data" and "data"
    // on disk gives "Data", as uppercase sorts first. The pointer points into the cache and dies
    // with Forget or Clear.
    const std::string* FindCaseInsensitive(const std::string& folder, std::string_view name)
    {
        auto [entry, inserted] = m_listings.try_emplace(folder);
        if (inserted)
            entry->second = List(folder);
        const auto match = entry->second.find(FoldAsciiCase(name));
        if (match == entry->second.end())
            return nullptr;
        const auto& spellings = match->second;
        const auto exact = std::find(spellings.begin(), spellings.end(), name);
        return exact != spellings.end() ? &*exact : &spellings.front();
    }

    // Names come grouped by folded name, the spellings of each group sorted.
    std::vector<std::string> Names(const std::string& folder)
    {
        auto [entry, inserted] = m_listings.try_emplace(folder);
        if (inserted)
            entry->second = List(folder);
        std::vector<std::string> names;
        for (const auto& [folded, spellings] : entry->second)
            names.insert(names.end(), spellings.begin(), spellings.end());
        return names;
    }

    void Forget(const std::string& folder) { m_listings.erase(folder); }
    void Clear() { m_listings.clear(); }

private:
    using Listing = std::map<std::string, std::vector<std::string>>;

    // A folder that cannot be opened gives an empty listing, which is cached like any other, so
    // its names stay unfound until it is forgotten. "" lists the current directory.
    static Listing List(const std::string& folder)
    {
        Listing listing;
        DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
        if (!directory)
            return listing;
        while (const dirent* entry = ::readdir(directory)) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            listing[FoldAsciiCase(name)].emplace_back(name);
        }
        ::closedir(directory);
        for (auto& [folded, names] : listing)
            std::sort(names.begin(), names.end());
        return listing;
    }

    std::map<std::string, Listing> m_listings;
};

DirectoryCache& GetDirectoryCache()
{
    static DirectoryCache cache;
    return cache;
}

std::string ToSlashes(std::string_view gamePath)
{
    std::string path(gamePath);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// A slash is added only when missing, so "/" and "x" give "/x", and "" and "x" give "x".
std::string JoinPath(const std::string& folder, std::string_view name)
{
    if (folder.empty())
        return std::string(name);
    std::string path = folder;
    if (path.back() != '/')
        path += '/';
    path.append(name);
    return path;
}

bool Exists(const std::string& hostPath)
{
    struct stat status { };
    return ::stat(hostPath.c_str(), &status) == 0;
}

// The host folder of a path as the directory cache keys it: "" for the
// current directory.
std::string FolderOf(const std::string& hostPath)
{
    // "a/b/c" gives "a/b", "/x" gives "/", "x" gives "".
    const auto slash = hostPath.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : hostPath.substr(0, slash);
}

// The host path of an existing file or folder, or nothing. The exact
// spelling is checked on disk; otherwise each component is matched against
// cached folder listings, so a name that exists in no spelling costs one
// system call once its folders have been listed.
std::optional<std::string> ResolveHostPath(const std::string& exact)
{
    // An empty path, or one that exists as spelled, is answered without touching the cache.
    if (exact.empty() || Exists(exact))
        return exact;
    // Absolute paths build up from "/", relative ones from "", the cache's name for the current
    // directory.
    std::string resolved = exact.front() == '/' ? "/" : "";
    std::size_t start = 0;
    while (start < exact.size()) {
        auto end = exact.find('/', start);
        if (end == std::string::npos)
            end = exact.size();
        const std::string_view component(exact.data() + start, end - start);
        start = end + 1;
        // Doubled or trailing slashes give empty components, which are skipped.
        if (component.empty())
            continue;
        // Dot components are kept as written, so the cache may key the same folder under several
        // unnormalised paths.
        if (component == "." || component == "..") {
            resolved = JoinPath(resolved, component);
            continue;
        }
        // E.g. "Data/File.txt" with "data/file.txt" on disk: "Data" is found in the listing of ""
        // as "data", then "File.txt" in the listing of "data" as "file.txt".
        const std::string* match = GetDirectoryCache().FindCaseInsensitive(resolved, component);
        if (!match)
            return std::nullopt;
        resolved = JoinPath(resolved, *match);
    }
    return resolved;
}

// The host path for a file or folder about to be created: an existing entry
// in any spelling, else the new name inside its resolved folder.
std::string ResolveForCreation(const std::string& exact)
{
    if (auto resolved = ResolveHostPath(exact))
        return *resolved;
    // Only the last component may be new; e.g. "Saves/new.sav" with a folder "saves" gives
    // "saves/new.sav". A folder found in no spelling leaves the path as given.
    const auto slash = exact.rfind('/');
    if (slash == std::string::npos)
        return exact;
    const std::string folder = slash == 0 ? "/" : exact.substr(0, slash);
    const auto resolvedFolder = ResolveHostPath(folder);
    return resolvedFolder ? JoinPath(*resolvedFolder, std::string_view(exact).substr(slash + 1)) : exact;
}

}  // namespace

std::string ToHostPath(std::string_view gamePath)
{
    std::string exact = ToSlashes(gamePath);
    auto resolved = ResolveHostPath(exact);
    // Nothing matching leaves the slash path as given, so the caller's operation fails on it.
    return resolved ? std::move(*resolved) : exact;
}

std::vector<std::string> ListFolder(std::string_view gameFolder)
{
    return GetDirectoryCache().Names(gameFolder.empty() ? std::string() : ToHostPath(gameFolder));
}

void ClearDirectoryCache()
{
    GetDirectoryCache().Clear();
}

std::FILE* OpenFile(std::string_view gamePath, const char* mode)
{
    // Any of w, a or + counts as writing, so "r+" also resolves as a creation and forgets its
    // folder's listing.
    const bool writing = std::string_view(mode).find_first_of("wa+") != std::string_view::npos;
    std::string hostPath = ToSlashes(gamePath);
    if (writing) {
        hostPath = ResolveForCreation(hostPath);
    } else if (auto resolved = ResolveHostPath(hostPath)) {
        hostPath = std::move(*resolved);
    } else {
        return nullptr;
    }
    std::FILE* file = std::fopen(hostPath.c_str(), mode);
    if (!file)
        return nullptr;
    if (writing) {
        // The file may be new, so the folder's cached listing is stale.
        GetDirectoryCache().Forget(FolderOf(hostPath));
        return file;
    }
    // Folders open for reading here but are no files to the engine: a folder
    // named like an archive must not hide the archive.
    struct stat status { };
    if (::fstat(::fileno(file), &status) != 0 || S_ISDIR(status.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

bool MakeDirectory(std::string_view gamePath)
{
    const std::string hostPath = ResolveForCreation(ToSlashes(gamePath));
    // An entry of any spelling is resolved to itself here, so mkdir then fails on it.
    if (::mkdir(hostPath.c_str(), 0777) != 0)
        return true;
    GetDirectoryCache().Forget(FolderOf(hostPath));
    return false;
}

bool RemoveFile(std::string_view gamePath)
{
    const std::string hostPath = ToHostPath(gamePath);
    if (::unlink(hostPath.c_str()) != 0)
        return true;
    GetDirectoryCache().Forget(FolderOf(hostPath));
    return false;
}

bool RenameFile(std::string_view source, std::string_view target)
{
    const std::string hostSource = ToHostPath(source);
    const std::string hostTarget = ResolveForCreation(ToSlashes(target));
    if (std::rename(hostSource.c_str(), hostTarget.c_str()) != 0)
        return true;
    // Both folders' listings change, the source losing a name and the target gaining one.
    GetDirectoryCache().Forget(FolderOf(hostSource));
    GetDirectoryCache().Forget(FolderOf(hostTarget));
    return false;
}

bool SyncFile(std::FILE* file)
{
    // fflush hands the stdio buffer to the kernel before fsync puts it on disk; a failed flush
    // skips the fsync.
    return std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0;
}

bool SyncFolder(std::string_view gamePath)
{
    const std::string hostPath = gamePath.empty() ? std::string(".") : ToHostPath(gamePath);
    const int folder = ::open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return true;
    // The folder is closed even when fsync failed; either failure counts.
    const bool failed = ::fsync(folder) != 0;
    return ::close(folder) != 0 || failed;
}

bool IsRegularFile(std::string_view gamePath)
{
    struct stat status { };
    return ::stat(ToHostPath(gamePath).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::optional<std::time_t> GetModificationTime(std::string_view gamePath)
{
    struct stat status { };
    // Folders count as having no modification time, as in OpenFile.
    if (::stat(ToHostPath(gamePath).c_str(), &status) != 0 || S_ISDIR(status.st_mode))
        return std::nullopt;
    return status.st_mtime;
}

std::optional<std::tm> ToLocalTime(std::time_t time)
{
    std::tm fields {};
    if (!::localtime_r(&time, &fields))
        return std::nullopt;
    return fields;
}

std::string GetExecutablePath()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink writes no terminating NUL; a result filling the whole buffer may be cut off and is
    // treated as failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer)
        return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::string GetCurrentDirectory()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

bool SetCurrentDirectory(std::string_view hostPath)
{
    if (::chdir(std::string(hostPath).c_str()) != 0)
        return true;
    // Relative folders are cached by their relative names; they now mean
    // other folders.
    GetDirectoryCache().Clear();
    return false;
}

std::string GetEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string GetHomeDirectory()
{
    std::string home = GetEnvironment("HOME");
    if (home.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
            home = entry->pw_dir;
    }
    // Trailing slashes go, but a lone "/" stays.
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home;
}

}  // namespace navarel::platform
