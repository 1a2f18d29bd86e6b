#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace navarel::test {

// A fresh game folder under the system's temporary folder, made the current
// directory for the life of the object. The pack-file caches are cleared on
// entry and exit, so each test sees only its own files.
class TemporaryGameFolder {
public:
    TemporaryGameFolder();
    TemporaryGameFolder(const TemporaryGameFolder&) = delete;
    TemporaryGameFolder& operator=(const TemporaryGameFolder&) = delete;
    ~TemporaryGameFolder();

    const std::filesystem::path& GetPath() const { return m_path; }
    // Writes a file below the folder ("/" separates folders), creating its
    // folders; returns its full path.
    std::filesystem::path WriteFile(const std::string& relativePath, std::string_view bytes) const;
    static std::string ReadFile(const std::filesystem::path& path);

private:
    std::filesystem::path m_path;
    std::filesystem::path m_previousDirectory;
};

}  // namespace navarel::test
