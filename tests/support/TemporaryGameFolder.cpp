/*
 * Gives each test an empty folder as its working directory. The constructor records the old
 * directory, creates the folder, enters it and resets the pack-file state. The destructor resets
 * the pack-file state again, goes back to the old directory and deletes the folder. WriteFile
 * fills the folder with test files, and ReadFile reads any file back whole.
 */
#include "support/TemporaryGameFolder.h"

#include "FILE/CPackFile.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace navarel::test {

// The current directory is recorded in the initializer list, before the body changes it.
TemporaryGameFolder::TemporaryGameFolder() : m_previousDirectory(std::filesystem::current_path())
{
    static std::atomic<int> counter {0};
    m_path = std::filesystem::temp_directory_path() /
        ("navarel-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Clears anything left under the same name, such as a folder from an earlier process with the
    // same pid.
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
    std::filesystem::current_path(m_path);
    CPackFile::ClearCache();
    CPackFile::SetDefaultArchivePath("root.pfs");
}

TemporaryGameFolder::~TemporaryGameFolder()
{
    CPackFile::ClearCache();
    CPackFile::SetDefaultArchivePath("root.pfs");
    // The error_code overloads keep a failed restore or removal from throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::current_path(m_previousDirectory, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TemporaryGameFolder::WriteFile(const std::string& relativePath, std::string_view bytes) const
{
    const auto path = m_path / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Any failure to open or write the file throws, so a test never runs on a partial file.
    if (!out)
        throw std::runtime_error("cannot write test file " + path.string());
    return path;
}

// A file that cannot be opened yields an empty string.
std::string TemporaryGameFolder::ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace navarel::test
