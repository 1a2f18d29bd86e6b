#include "PLATFORM/Browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

extern char** environ;

namespace navarel::platform {

namespace {

// Openers started earlier; each is reaped once it has ended so that none
// stays behind as a zombie.
std::vector<pid_t>& Openers()
{
    static std::vector<pid_t> openers;
    return openers;
}

void ReapEndedOpeners()
{
    std::erase_if(Openers(), [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace

bool OpenInBrowser(std::string_view url)
{
    ReapEndedOpeners();
    // A NUL would cut the argument short, and a leading "-" would be taken
    // as an option of the opener.
    if (url.empty() || url.front() == '-' || url.find('\0') != std::string_view::npos)
        return true;
    std::string program = "xdg-open";
    std::string argument(url);
    char* arguments[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, arguments, environ) != 0)
        return true;
    Openers().push_back(pid);
    return false;
}

}  // namespace navarel::platform
