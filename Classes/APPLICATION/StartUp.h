#pragma once

#include "APPLICATION/CommandLine.h"

#include <optional>
#include <string>

// The steps of the program's start-up that come before the main window, in
// the order the program entry runs them.
namespace navarel {

class CDynamicVariables;

// Parses the command-line text and publishes it as "ApplicationArguments"
// (a CArgumentMap).
void PublishApplicationArguments(const std::string& commandLine, CDynamicVariables& variables);

// The game folder: the requested one (relative to the current folder),
// else the program's folder when it holds "system.ini", "main.iet" or
// "root.pfs" or the program carries an archive (a single-file game), else
// the current folder. No trailing "/".
std::string ChooseGameFolder(
    const std::optional<std::string>& requested, const std::string& programPath, const std::string& currentDirectory);

// Publishes "ApplicationPath" (the running program) and "GameDataPath" (the
// game folder) and makes the game folder current. True on failure, with the
// message in error.
[[nodiscard]] bool EnterGameFolder(const std::optional<std::string>& requested, CDynamicVariables& variables, std::string& error);

// Chooses the archive every lookup consults first and makes it the default
// archive: in the game folder, the program's base name with ".pfs", then
// "root.pfs"; else the program file itself, which may carry an appended
// archive. Returns the path chosen.
std::string ChooseDefaultArchive(const std::string& programPath, const std::string& gameFolder);

// What a program configured as a screen saver does with its arguments: "/p"
// (preview) ends at once, "/s" runs, anything else is a settings request.
enum class ScreenSaverAction { Run, EndAtOnce, ShowSettings };
ScreenSaverAction DecideScreenSaverAction(bool screenSaver, const CArgumentMap& arguments);

// The main window's frame: FRAMELESS wins over RESIZABLE.
enum class WindowFrame { Frameless, Resizable, Fixed };
WindowFrame ChooseWindowFrame(bool frameless, bool resizable);

// The save folder for ini.SavePath and ini.SavePathCSIDL: the game folder
// when savePath is empty; else savePath below the game folder (csidl
// negative) or below the special folder of that number. A special folder
// that cannot be told falls back to the game folder. Backslashes in
// savePath separate folders; no trailing separator.
std::string GetSaveFolderPath(const std::string& gameFolder, const std::string& savePath, int csidl);

// Resolves the save folder from the ini.* values, creates every missing
// folder of it and publishes it as "SaveDataPath". True when the folder
// could not be created; start-up goes on, and saving fails later.
[[nodiscard]] bool PrepareSaveFolder(CDynamicVariables& variables);

}  // namespace navarel
