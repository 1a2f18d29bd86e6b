/*
 * Parses the options the scenario commands share and prepares the process to read a game as the
 * engine would. It changes the current directory to the game folder and picks the default archive
 * as the engine program in that folder would. It also takes the charset from the game's system
 * settings when none was given.
 */
#include "ScenarioOptions.h"

#include "APPLICATION/CDynamicVariables.h"
#include "APPLICATION/StartUp.h"
#include "APPLICATION/SystemIni.h"
#include "FILE/CharsetText.h"

#include <filesystem>

namespace navarel::tools {

namespace {

constexpr const char* EngineProgramName = "navarel";

}  // namespace

bool ParseScenarioOptions(
    const std::vector<std::string_view>& arguments, CScenarioOptions& options, std::string& message)
{
    // Later options replace earlier ones, and anything not starting with "--" is an operand. A
    // true return means the message explains the error.
    for (const std::string_view argument : arguments) {
        if (argument.starts_with("--game=")) {
            options.gameFolder = argument.substr(7);
        } else if (argument.starts_with("--charset=")) {
            const std::string_view charset = argument.substr(10);
            if (charset == "sjis") {
                options.charset = Charset::ShiftJis;
            } else if (charset == "utf8") {
                options.charset = Charset::Utf8;
            } else {
                message = "unknown charset " + std::string(charset);
                return true;
            }
        } else if (argument.starts_with("--")) {
            message = "unknown option " + std::string(argument);
            return true;
        } else {
            options.operands.push_back(argument);
        }
    }
    return false;
}

bool EnterGameFolder(CScenarioOptions& options, std::string& message)
{
    std::error_code error;
    // Every relative path read afterwards, archives and scenarios alike, resolves against this
    // folder.
    std::filesystem::current_path(options.gameFolder, error);
    if (error) {
        message = "cannot enter game folder " + options.gameFolder + ": " + error.message();
        return true;
    }
    const std::string folder = std::filesystem::current_path().string();
    ChooseDefaultArchive(folder + "/" + EngineProgramName, folder);
    if (!options.charset) {
        CDynamicVariables variables;
        // Warnings from reading the system settings are discarded; only the "ini.Charset" setting
        // is used.
        std::vector<std::string> warnings;
        (void)LoadSystemIni(variables, warnings);
        options.charset = CharsetFromSettingName(variables.GetString("ini.Charset"));
    }
    return false;
}

}  // namespace navarel::tools
