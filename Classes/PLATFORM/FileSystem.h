#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The file-system side of the platform layer. Game data names use the
// backslash and are matched case-insensitively, as on the system the games
// were written for; these functions turn them into host paths.
namespace navarel::platform {

// Converts a game path ("a\\b.png" or "a/b.png") to a host path. The exact
// spelling wins when it exists; otherwise each component is matched without
// regard to ASCII letter case against cached directory listings. A name that
// matches nothing comes back converted but otherwise unchanged.
std::string ToHostPath(std::string_view gamePath);

// The names in a game folder ("" for the current one) as they are spelled
// on disk, from the cached listing: one read of the folder however often it
// is asked. Empty when the folder cannot be read.
std::vector<std::string> ListFolder(std::string_view gameFolder);

// Forgets every cached directory listing, so files added or renamed since
// are found again.
void ClearDirectoryCache();

// Opens a game path with the given stdio mode; nullptr on failure. Writing
// modes drop the cached listing of the file's folder so the new file is seen.
std::FILE* OpenFile(std::string_view gamePath, const char* mode);

// Creates one folder (not its parents); true on failure, also when it exists.
bool MakeDirectory(std::string_view gamePath);

// Removes a file; true on failure.
bool RemoveFile(std::string_view gamePath);

// Replaces target by source (both game paths); true on failure.
[[nodiscard]] bool RenameFile(std::string_view source, std::string_view target);

// Flushes a file written through stdio and asks the system to put its bytes
// on the disk; true on failure.
[[nodiscard]] bool SyncFile(std::FILE* file);

// Asks the system to put a folder's entries (a file created or renamed in
// it) on the disk; true on failure.
[[nodiscard]] bool SyncFolder(std::string_view gamePath);

// True when the game path names an existing regular file.
bool IsRegularFile(std::string_view gamePath);

// When the file was last modified, in seconds since 1970-01-01 UTC; empty
// when the path names no file.
std::optional<std::time_t> GetModificationTime(std::string_view gamePath);

// The calendar fields of a time in the user's local time zone; empty when
// the time cannot be represented.
std::optional<std::tm> ToLocalTime(std::time_t time);

// Full path of the running program, empty when the system cannot tell.
std::string GetExecutablePath();

std::string GetCurrentDirectory();

// Makes the folder current; true on failure.
[[nodiscard]] bool SetCurrentDirectory(std::string_view hostPath);

// The value of an environment variable, or the empty string when unset.
std::string GetEnvironment(const char* name);

// The user's home folder ($HOME, else the password database), no trailing "/".
std::string GetHomeDirectory();

}  // namespace navarel::platform
