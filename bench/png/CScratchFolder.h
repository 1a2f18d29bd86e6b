#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace navarel {

// A folder of its own under the system's temporary folder, removed with
// everything in it when the object goes.
class CScratchFolder {
public:
    explicit CScratchFolder(const std::string& prefix)
        : m_path(std::filesystem::temp_directory_path() / (prefix + std::to_string(std::random_device()())))
    {
        std::filesystem::create_directories(m_path);
    }
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;
    ~CScratchFolder() { std::filesystem::remove_all(m_path); }

    std::string GetPath(const std::string& name) const { return (m_path / name).string(); }
    // Writes the file and answers its path.
    std::string Write(const std::string& name, const std::string& content) const
    {
        const std::string path = GetPath(name);
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

private:
    std::filesystem::path m_path;
};

}  // namespace navarel
