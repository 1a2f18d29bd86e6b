#pragma once

#include <string>
#include <string_view>

namespace companion {

enum class InstallResult {
    Written,
    CannotWrite,
    CannotReadBack,
    ReadBackDiffers,
};

// The per-user application data folder: $XDG_DATA_HOME when it is an
// absolute path, else ".local/share" in the home folder. Empty when no home
// folder is known.
std::string GetUserDataFolder();

// The record of where a game was installed: the file "install.ini" in the
// folder "Qmx20120918" of the user's data folder, holding the game folder's
// path and one terminating zero byte, nothing else. Other tools find the
// installation by reading it.
class CInstallRecord {
public:
    explicit CInstallRecord(std::string_view dataFolder);

    const std::string& GetFolder() const { return m_folder; }
    const std::string& GetFile() const { return m_file; }

    // Creates the record folder if needed, replaces the record with the game
    // folder and reads it back to make sure other tools will see that path.
    [[nodiscard]] InstallResult Write(std::string_view gameFolder) const;
    // Deletes the record file; the folder stays. A missing record is no
    // error. True on failure, with the reason in `error`.
    [[nodiscard]] bool Remove(std::string& error) const;

private:
    void CreateFolder() const;

    std::string m_folder;
    std::string m_file;
};

}  // namespace companion
