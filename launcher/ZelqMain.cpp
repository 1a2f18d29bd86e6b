// Zelq: starts the game program from its own folder and stays until the
// game has ended, so that only one launch through it is active at a time.
// Exit status 0 once the game has ended (or could not be started), 1 when
// another launch is active or the launch marker cannot be taken.
#include "companion/ExecutableFolder.h"
#include "launcher/CLaunchMarker.h"
#include "launcher/GameProgram.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// The marker outlives the game by this much, so that a launch attempted
// right after the game ends is still refused.
constexpr std::chrono::milliseconds PauseAfterGame {3000};

}  // namespace

int main()
{
    const companion::CLaunchMarker marker(companion::GetLaunchMarkerPath());
    switch (marker.GetState()) {
    case companion::MarkerState::Held: break;
    case companion::MarkerState::HeldElsewhere:
    case companion::MarkerState::CannotCreate: return 1;
    }

    const std::string folder = companion::GetExecutableFolder();
    if (folder.empty() || ::chdir(folder.c_str()) != 0)
        return 1;

    // A game that cannot be started still costs the pause and counts as run.
    const std::string program = companion::FindGameProgram(folder);
    std::string error;
    if (program.empty())
        std::fprintf(stderr, "Zelq: no tovalune_e in %s\n", folder.c_str());
    else if (companion::RunGameProgram(program, error))
        std::fprintf(stderr, "Zelq: %s\n", error.c_str());

    std::this_thread::sleep_for(PauseAfterGame);
    return 0;
}
