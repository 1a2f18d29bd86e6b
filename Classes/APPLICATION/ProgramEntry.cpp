// The engine program. Until the main window exists it runs the start-up
// steps that need no window and reports what they found.
#include "APPLICATION/CDynamicVariables.h"
#include "APPLICATION/CFrontEndOptions.h"
#include "APPLICATION/CTimer.h"
#include "APPLICATION/StartUp.h"
#include "APPLICATION/SystemIni.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace navarel;

// Runs after Run whatever it returned, so none of Run's early returns needs clean-up of its own.
void CleanUp()
{
    CDynamicVariables::DeleteInstance();
    CTimer::DeleteInstance();
}

void PrintSystemIni(const CDynamicVariables& variables)
{
    for (const CSystemIniKey& key : GetSystemIniKeys()) {
        switch (key.m_type) {
        case CSystemIniKey::Type::Int:
            // Each name is left-aligned in 24 columns, and the value is read with the getter that
            // matches the key's declared type.
            std::printf("  %-24s %d\n", key.m_name, variables.GetInt(key.m_name));
            break;
        case CSystemIniKey::Type::Bool:
            std::printf("  %-24s %s\n", key.m_name, variables.GetBool(key.m_name) ? "true" : "false");
            break;
        case CSystemIniKey::Type::Text:
            std::printf("  %-24s \"%s\"\n", key.m_name, variables.GetString(key.m_name).c_str());
            break;
        }
    }
}

int Run(const std::vector<std::string>& arguments)
{
    CFrontEndOptions options;
    std::string error;
    // Read returns true on failure. The usage text is printed with the error, and the exit value
    // is 1.
    if (options.Read(arguments, error)) {
        std::fprintf(stderr, "navarel: %s\noptions:\n%s", error.c_str(), CFrontEndOptions::GetUsage().c_str());
        return 1;
    }

    CDynamicVariables& variables = CDynamicVariables::GetInstance();
    PublishApplicationArguments(options.GetCommandLine(), variables);
    // Must come before ChooseDefaultArchive, which reads the ApplicationPath and GameDataPath that
    // this call publishes.
    if (EnterGameFolder(options.GetGameFolder(), variables, error)) {
        std::fprintf(stderr, "navarel: %s\n", error.c_str());
        return 1;
    }
    const std::string archive =
        ChooseDefaultArchive(variables.GetString("ApplicationPath"), variables.GetString("GameDataPath"));
    const bool systemIniMissing = LoadSystemIni(variables);

    // Reads the map that PublishApplicationArguments stored above, under the exact type it was
    // stored as.
    const CArgumentMap* commandLine = variables.GetAny<CArgumentMap>("ApplicationArguments");
    switch (DecideScreenSaverAction(variables.GetBool("ini.ScreenSaver"), *commandLine)) {
    case ScreenSaverAction::EndAtOnce:
        return 0;
    case ScreenSaverAction::ShowSettings:
        // The settings request only prints the screen saver title and ends with exit value 0.
        std::printf("%s\n", variables.GetString("ini.ScreenSaverTitle").c_str());
        return 0;
    case ScreenSaverAction::Run:
        break;
    }

    // Comes after the screen saver decision, so preview and settings runs return earlier and
    // create no save folder.
    const bool saveFolderFailed = PrepareSaveFolder(variables);

    std::printf("program:         %s\n", variables.GetString("ApplicationPath").c_str());
    std::printf("game folder:     %s\n", variables.GetString("GameDataPath").c_str());
    std::printf("default archive: %s\n", archive.c_str());
    std::printf("arguments:\n");
    for (const auto& [name, value] : *commandLine)
        std::printf("  %s = \"%s\"\n", name.c_str(), value.c_str());
    std::printf("system.ini:      %s\n", systemIniMissing ? "not found, defaults in use" : "read");
    PrintSystemIni(variables);
    std::printf("save folder:     %s%s\n", variables.GetString("SaveDataPath").c_str(),
        saveFolderFailed ? " (could not be created)" : "");
    std::printf("The engine window is not built yet; start-up ends here.\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // argv + 1 leaves out the program name, so only the arguments reach Run.
    const int exitValue = Run(std::vector<std::string>(argv + 1, argv + argc));
    CleanUp();
    return exitValue;
}
