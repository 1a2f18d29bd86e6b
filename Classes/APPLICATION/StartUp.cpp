/*
 * Carries out the start-up steps that come before the main window, each taking what it needs
 * through parameters or the shared variables and publishing what it finds there. Paths are joined
 * with "/" and given without trailing separators. Host checks go through the platform layer, and a
 * program file counts as a single-file game when a pack index can be read from it. Functions
 * returning bool return true on failure, as the calls they make do.
 */
#include "APPLICATION/StartUp.h"

#include "APPLICATION/CDynamicVariables.h"
#include "APPLICATION/ShellFolders.h"
#include "APPLICATION/SystemIni.h"
#include "FILE/CFile.h"
#include "FILE/CPackFile.h"
#include "PLATFORM/FileSystem.h"

#include <algorithm>
#include <any>
#include <filesystem>
#include <vector>

namespace navarel {

namespace {

std::string WithoutTrailingSeparators(std::string path)
{
    // size > 1 keeps a lone root "/". For example "/games/x//" becomes "/games/x".
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

// The folder part of a host path; empty when it has none.
std::string GetFolder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    // "/a/b" gives "/a", "/prog" gives "/" and "prog" gives the empty string.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string JoinFolder(const std::string& folder, const std::string& name)
{
    // Avoids a doubled slash when folder is the root "/".
    return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

bool CanOpenFile(const std::string& path)
{
    CFile file;
    // Open returns true on failure, so this gives true only for a regular file that opened.
    if (!platform::IsRegularFile(path) || file.Open(path))
        return false;
    file.Close();
    return true;
}

// A single-file game: the program carries a pack archive appended to it.
bool CarriesArchive(const std::string& programPath)
{
    CFile file;
    if (!platform::IsRegularFile(programPath) || file.Open(programPath))
        return false;
    CPackFile::CIndex index;
    // Only the index is read. ReadIndex returns true when the file carries no readable archive.
    const bool malformed = CPackFile::ReadIndex(file, programPath, index);
    file.Close();
    return !malformed;
}

}  // namespace

void PublishApplicationArguments(const std::string& commandLine, CDynamicVariables& variables)
{
    // Stored as std::any, so readers must request exactly CArgumentMap.
    variables.Set("ApplicationArguments", std::any(ParseCommandLine(commandLine)));
}

std::string ChooseGameFolder(
    const std::optional<std::string>& requested, const std::string& programPath, const std::string& currentDirectory)
{
    if (requested) {
        std::filesystem::path folder(*requested);
        if (folder.is_relative())
            folder = std::filesystem::path(currentDirectory) / folder;
        // Example: "../game/" with current folder "/home/u/bin" joins to "/home/u/bin/../game/",
        // normalises to "/home/u/game/" and is returned as "/home/u/game".
        return WithoutTrailingSeparators(folder.lexically_normal().string());
    }
    const std::string programFolder = GetFolder(programPath);
    if (!programFolder.empty()) {
        for (const char* marker : {"system.ini", "main.iet", "root.pfs"}) {
            if (platform::IsRegularFile(JoinFolder(programFolder, marker)))
                return programFolder;
        }
        // Tried only after the marker files, since it opens the program and reads its index.
        if (CarriesArchive(programPath))
            return programFolder;
    }
    return WithoutTrailingSeparators(currentDirectory);
}

bool EnterGameFolder(const std::optional<std::string>& requested, CDynamicVariables& variables, std::string& error)
{
    const std::string programPath = platform::GetExecutablePath();
    // Published before the attempt, so it is set even when entering the folder fails. GameDataPath
    // is set only on success.
    variables.Set("ApplicationPath", programPath);
    const std::string gameFolder = ChooseGameFolder(requested, programPath, platform::GetCurrentDirectory());
    if (platform::SetCurrentDirectory(gameFolder)) {
        error = "cannot enter the game folder " + gameFolder;
        return true;
    }
    variables.Set("GameDataPath", gameFolder);
    return false;
}

std::string ChooseDefaultArchive(const std::string& programPath, const std::string& gameFolder)
{
    std::vector<std::string> candidates;
    // For "/g/mygame.exe" the stem is "mygame", and the first candidate is "mygame.pfs" in the
    // game folder, not in the program's folder.
    const std::string baseName = std::filesystem::path(programPath).stem().string();
    if (!baseName.empty())
        candidates.push_back(JoinFolder(gameFolder, baseName + ".pfs"));
    candidates.push_back(JoinFolder(gameFolder, "root.pfs"));
    const auto found = std::find_if(candidates.begin(), candidates.end(), CanOpenFile);
    const std::string chosen = found == candidates.end() ? programPath : *found;
    CPackFile::SetDefaultArchivePath(chosen);
    return chosen;
}

ScreenSaverAction DecideScreenSaverAction(bool screenSaver, const CArgumentMap& arguments)
{
    if (!screenSaver)
        return ScreenSaverAction::Run;
    // Parsing stores "/p" under the key "p". Both cases are accepted, and preview is checked
    // first, so "/p /s" ends at once.
    if (arguments.contains("p") || arguments.contains("P"))
        return ScreenSaverAction::EndAtOnce;
    if (arguments.contains("s") || arguments.contains("S"))
        return ScreenSaverAction::Run;
    return ScreenSaverAction::ShowSettings;
}

WindowFrame ChooseWindowFrame(bool frameless, bool resizable)
{
    if (frameless)
        return WindowFrame::Frameless;
    return resizable ? WindowFrame::Resizable : WindowFrame::Fixed;
}

std::string GetSaveFolderPath(const std::string& gameFolder, const std::string& savePath, int csidl)
{
    if (savePath.empty())
        return gameFolder;
    // A negative number skips the special-folder lookup.
    std::string base = csidl < 0 ? std::string() : GetSpecialFolderPath(csidl);
    if (base.empty())
        base = gameFolder;
    std::string relative = savePath;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // Example: savePath "My Game\Saves" with csidl 5 and a documents folder "/home/u/Documents"
    // gives "/home/u/Documents/My Game/Saves".
    return WithoutTrailingSeparators(JoinFolder(base, relative));
}

bool PrepareSaveFolder(CDynamicVariables& variables)
{
    const CSystemSettings settings = ReadSystemSettings(variables);
    const std::string& savePath = settings.savePath;
    const std::string saveFolder = GetSaveFolderPath(settings.gameFolder, savePath, settings.savePathCsidl);
    variables.Set("SaveDataPath", saveFolder);
    if (savePath.empty())
        return false;
    // Only a folder that does not exist yet gets the dummy file, so a file of
    // that name in an existing save folder is never truncated and deleted.
    std::error_code ignored;
    if (std::filesystem::is_directory(platform::ToHostPath(saveFolder), ignored))
        return false;
    const std::string dummy = JoinFolder(saveFolder, "dummy");
    // Creating the file makes every missing folder on its path, and the function returns true on
    // failure.
    if (CreateFileWithDirectories(dummy))
        return true;
    // Only the folders were wanted, so the file is removed once they exist.
    platform::RemoveFile(dummy);
    return false;
}

}  // namespace navarel
