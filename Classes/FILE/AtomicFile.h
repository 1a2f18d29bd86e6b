#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string_view>

namespace navarel {

// The steps of replacing a file without ever leaving a damaged one behind.
// Every atomic write goes through one process-wide set of steps: the
// platform's, or one a test installs to make any step fail.
class IFileWriteSteps {
public:
    virtual ~IFileWriteSteps() = default;
    // Creates the file for writing, with the folders its name contains;
    // null on failure.
    virtual std::FILE* Create(std::string_view path) = 0;
    // Each of these is true on failure.
    virtual bool Write(std::FILE* file, std::span<const std::uint8_t> bytes) = 0;
    virtual bool Sync(std::FILE* file) = 0;
    virtual bool Close(std::FILE* file) = 0;
    virtual bool Rename(std::string_view source, std::string_view target) = 0;
    virtual bool SyncFolder(std::string_view folder) = 0;
    virtual void Remove(std::string_view path) = 0;
};

// The steps on the real file system.
IFileWriteSteps& GetPlatformFileWriteSteps();
// Makes steps the ones every atomic write uses (null: the platform's again);
// returns the steps used before.
IFileWriteSteps* SetFileWriteSteps(IFileWriteSteps* steps);

// Writes the pieces one after another into a temporary file beside path,
// puts it on the disk, renames it over path and puts the folder's entry on
// the disk, so a crash, a full disk or a power cut at any moment leaves the
// old file or the new one, whole. When a step before the rename fails, the
// old file stays as it was and the temporary file is removed; when only the
// last step fails, the new file is already whole in place. True on failure.
[[nodiscard]] bool WriteFileAtomically(
    std::string_view path, std::initializer_list<std::span<const std::uint8_t>> pieces);

}  // namespace navarel
