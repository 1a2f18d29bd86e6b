#include "launcher/CLaunchMarker.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace companion {

std::string GetLaunchMarkerPath()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        return std::string(runtime) + "/Zelq112419XX_param.lock";
    return "/tmp/Zelq112419XX_param-" + std::to_string(::getuid()) + ".lock";
}

CLaunchMarker::CLaunchMarker(const std::string& path)
{
    // The game must not inherit the lock, or a game outliving a killed
    // launcher would keep every later launch out.
    m_descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_descriptor < 0)
        return;
    // In a shared temporary folder another user could have placed the file
    // to hold the lock for us; only a regular file of our own counts.
    struct stat status { };
    if (::fstat(m_descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
        return;
    if (::flock(m_descriptor, LOCK_EX | LOCK_NB) == 0)
        m_state = MarkerState::Held;
    else if (errno == EWOULDBLOCK)
        m_state = MarkerState::HeldElsewhere;
}

CLaunchMarker::~CLaunchMarker()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

}  // namespace companion
