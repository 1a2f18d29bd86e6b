/*
 * Replaces a file through a temporary ".part" file beside it, running every step through one
 * process-wide set of steps. The set is the installed one, or the platform's when none is
 * installed.
 */
#include "FILE/AtomicFile.h"

#include "FILE/CFile.h"
#include "PLATFORM/FileSystem.h"

#include <string>

namespace navarel {

namespace {

constexpr std::string_view TemporarySuffix = ".part";

class CPlatformFileWriteSteps final : public IFileWriteSteps {
public:
    std::FILE* Create(std::string_view path) override
    {
        std::FILE* file = nullptr;
        // A true answer from CreateFileWithDirectories is taken as failure and gives null.
        return CreateFileWithDirectories(path, &file) ? nullptr : file;
    }
    bool Write(std::FILE* file, std::span<const std::uint8_t> bytes) override
    {
        // Empty bytes succeed without calling fwrite. A short write fails; for example, 7 of 10
        // bytes written answers true.
        return !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size();
    }
    bool Sync(std::FILE* file) override { return platform::SyncFile(file); }
    bool Close(std::FILE* file) override { return std::fclose(file) != 0; }
    bool Rename(std::string_view source, std::string_view target) override
    {
        return platform::RenameFile(source, target);
    }
    bool SyncFolder(std::string_view folder) override { return platform::SyncFolder(folder); }
    void Remove(std::string_view path) override { platform::RemoveFile(path); }
};

IFileWriteSteps*& GetInstalledSteps()
{
    // Null means no steps are installed, so the platform's are used.
    static IFileWriteSteps* steps = nullptr;
    return steps;
}

// The folder part of a path ("" for a bare name); both separators count.
std::string_view FolderOf(std::string_view path)
{
    const std::size_t separator = path.find_last_of("/\\");
    // A path such as "/a.sav" also gives the empty folder, because its separator is at position 0.
    return separator == std::string_view::npos ? std::string_view() : path.substr(0, separator);
}

}  // namespace

IFileWriteSteps& GetPlatformFileWriteSteps()
{
    static CPlatformFileWriteSteps steps;
    return steps;
}

IFileWriteSteps* SetFileWriteSteps(IFileWriteSteps* steps)
{
    IFileWriteSteps* previous = GetInstalledSteps();
    GetInstalledSteps() = steps;
    return previous;
}

bool WriteFileAtomically(std::string_view path, std::initializer_list<std::span<const std::uint8_t>> pieces)
{
    IFileWriteSteps& steps = GetInstalledSteps() ? *GetInstalledSteps() : GetPlatformFileWriteSteps();
    // For example, "save/data.sav" is written first as "save/data.sav.part".
    const std::string temporary = std::string(path).append(TemporarySuffix);
    std::FILE* file = steps.Create(temporary);
    // If creation fails there is no file to remove, so the function returns at once.
    if (!file)
        return true;
    bool failed = false;
    for (const std::span<const std::uint8_t> piece : pieces) {
        // After the first failure the remaining pieces are not written.
        if (!failed)
            failed = steps.Write(file, piece);
    }
    // If a write already failed, the sync is skipped.
    failed = failed || steps.Sync(file);
    // The file is closed whatever happened before, so nothing stays open.
    failed = steps.Close(file) || failed;
    // On any earlier failure or a failed rename, the temporary file is removed and path is left
    // alone.
    if (failed || steps.Rename(temporary, path)) {
        steps.Remove(temporary);
        return true;
    }
    // Only the folder sync's result is left to report, since the new file is already in place.
    return steps.SyncFolder(FolderOf(path));
}

}  // namespace navarel
