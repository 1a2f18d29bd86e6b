#pragma once

#include <string>

namespace companion {

enum class MarkerState {
    Held,
    HeldElsewhere,
    CannotCreate,
};

// Where the marker lives: the user's runtime folder ($XDG_RUNTIME_DIR), else
// the temporary folder with the user id in the file name.
std::string GetLaunchMarkerPath();

// Marks one launch as active for as long as the object lives. The marker is
// an exclusive lock on a file, so the system releases it when the process
// ends for any reason, a crash or SIGKILL included, and a stale marker can
// never block later launches. The file itself stays; only the lock counts.
class CLaunchMarker {
public:
    explicit CLaunchMarker(const std::string& path);
    CLaunchMarker(const CLaunchMarker&) = delete;
    CLaunchMarker& operator=(const CLaunchMarker&) = delete;
    ~CLaunchMarker();

    MarkerState GetState() const { return m_state; }

private:
    int m_descriptor = -1;
    MarkerState m_state = MarkerState::CannotCreate;
};

}  // namespace companion
