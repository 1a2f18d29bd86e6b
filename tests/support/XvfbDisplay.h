#pragma once

#include <string>

namespace navarel::test {

// A private X server for the tests that need a display: Xvfb on a display
// number it picks itself, started on first use and stopped when the test
// process ends. DISPLAY names it for this process and the programs it
// starts; OpenGL then runs on Mesa's software rasteriser.
class XvfbDisplay {
public:
    // Starts the server unless it runs already. Empty when it runs; else why
    // it could not start (no Xvfb installed, or it failed), which is the one
    // reason a test needing a display may skip.
    static std::string Start();
    // Programs this process starts from now on run without the leak check:
    // Mesa's driver keeps allocations it never frees, and a program unloads
    // it before the check, which then cannot tell them from the engine's.
    // The headless runs of the same programs keep the check.
    static void SkipLeakCheckOfPrograms();
};

}  // namespace navarel::test
