/*
 * Copies game files through CNavarelPackFile, so that loose and archived names are found the way
 * the engine finds them, deletes real files and clears the pack caches. A copy writes 1 MiB pieces
 * to the destination name plus ".part", closes that file and renames it onto the destination. On
 * any failure the temporary file is removed.
 */
#include "FILE/FileCommands.h"

#include "FILE/CFile.h"
#include "FILE/CPackFile.h"
#include "PLATFORM/FileSystem.h"

#include <cstdio>
#include <string>
#include <vector>

namespace navarel {

namespace {

constexpr std::size_t CopyPieceSize = 0x100000;

}  // namespace

FileCopyResult CopyGameFile(std::string_view source, std::string_view destination)
{
    CNavarelPackFile input;
    // Open returns true on failure.
    if (input.Open(source))
        return FileCopyResult::SourceMissing;

    const std::string temporary = std::string(destination) + ".part";
    std::FILE* output = nullptr;
    if (CreateFileWithDirectories(temporary, &output))
        return FileCopyResult::DestinationUnwritable;

    std::vector<char> piece(CopyPieceSize);
    bool failed = false;
    // The loop ends as soon as Read returns 0.
    while (const std::size_t count = input.Read(piece.data(), piece.size())) {
        if (std::fwrite(piece.data(), 1, count, output) != count) {
            failed = true;
            break;
        }
    }
    // The file is closed even after a failed write so that the handle is released; a failed close
    // also counts as a write failure.
    failed = std::fclose(output) != 0 || failed;
    if (failed || platform::RenameFile(temporary, destination)) {
        platform::RemoveFile(temporary);
        // A failed write reports WriteFailed, and a failed rename reports DestinationUnwritable.
        return failed ? FileCopyResult::WriteFailed : FileCopyResult::DestinationUnwritable;
    }
    return FileCopyResult::Copied;
}

bool DeleteGameFile(std::string_view target)
{
    return platform::RemoveFile(target);
}

void ClearFileCaches()
{
    CPackFile::ClearCache();
}

}  // namespace navarel
