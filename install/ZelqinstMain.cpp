// Zelqinst: run by a game's installer from the game folder, it records that
// folder in the user's data folder so that other tools can find the game;
// run with /Uninstall (or --uninstall) it removes the record again.
// Exit status 0 on success, 1 on every failure.
#include "companion/ExecutableFolder.h"
#include "install/CInstallRecord.h"
#include "install/ErrorMessageBox.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* MessageCaption = "Tovalune のインストール";

// Only the first argument counts. Installers pass the Windows switch, whose
// first four characters alone are compared, case-sensitively.
bool IsUninstallRequest(int argc, char** argv)
{
    if (argc < 2)
        return false;
    return std::strncmp(argv[1], "/Uni", 4) == 0 || std::strcmp(argv[1], "--uninstall") == 0;
}

const char* GetFailureMessage(companion::InstallResult result)
{
    switch (result) {
    case companion::InstallResult::Written: return nullptr;
    case companion::InstallResult::CannotWrite:
        return "IniFile Error! (1)\nインストールに失敗しました。\n再度インストーラを実行してください。";
    case companion::InstallResult::CannotReadBack:
        return "IniFile Error! (2)\nインストールに失敗しました。\n再度インストーラを実行してください。";
    case companion::InstallResult::ReadBackDiffers:
        return "IniFile Error! (3)\nインストールに失敗しました。\n再度インストーラを実行してください。";
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string gameFolder = companion::GetExecutableFolder();
    if (gameFolder.empty() || ::chdir(gameFolder.c_str()) != 0)
        return 1;
    const companion::CInstallRecord record(companion::GetUserDataFolder());

    if (IsUninstallRequest(argc, argv)) {
        std::string error;
        if (record.Remove(error)) {
            std::fprintf(stderr, "Zelqinst: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }

    const companion::InstallResult result = record.Write(gameFolder);
    if (const char* message = GetFailureMessage(result)) {
        companion::ShowErrorMessage(MessageCaption, message);
        return 1;
    }
    return 0;
}
