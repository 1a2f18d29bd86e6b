#include "support/XvfbDisplay.h"

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace navarel::test {

namespace {

constexpr const char* XvfbProgram = "Xvfb";
// Long enough for a loaded machine; Xvfb is usually ready in a tenth of it.
constexpr int StartTimeoutMilliseconds = 20000;

// Mesa's driver keeps allocations it never frees, and it is unloaded before
// the leak check runs, which then cannot even name it. Loaded here for good
// (a later load by SDL gets the same copy), its allocations carry its name
// and the suppressions below leave them out.
void PinOpenGlDriver()
{
    for (const char* module : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
             "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so", "libdbus-1.so.3"}) {
        // A module that is not there is simply not pinned.
        (void)dlopen(module, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
}

class CServer {
public:
    ~CServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

    std::string Start()
    {
        if (m_pid > 0)
            return {};
        int ready[2] = {-1, -1};
        if (pipe(ready) != 0)
            return std::string("no pipe for Xvfb: ") + std::strerror(errno);
        const std::string readyFd = std::to_string(ready[1]);
        const pid_t pid = fork();
        if (pid < 0)
            return std::string("no process for Xvfb: ") + std::strerror(errno);
        if (pid == 0) {
            // The server goes with the test process, also when that crashes.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(ready[0]);
            // Its chatter would only clutter the test output.
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            execlp(XvfbProgram, XvfbProgram, "-displayfd", readyFd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // Xvfb writes the display number it took once it accepts clients.
        std::string number;
        pollfd wait {ready[0], POLLIN, 0};
        while (poll(&wait, 1, StartTimeoutMilliseconds) > 0) {
            char c = 0;
            if (read(ready[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(ready[0]);
        if (number.empty()) {
            int status = 0;
            const bool ended = waitpid(pid, &status, WNOHANG) == pid;
            if (!ended) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
            if (ended && WIFEXITED(status) && WEXITSTATUS(status) == 127)
                return "Xvfb is not installed (scripts/deps installs it)";
            return "Xvfb did not start within " + std::to_string(StartTimeoutMilliseconds / 1000) + " s";
        }
        m_pid = pid;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        PinOpenGlDriver();
        return {};
    }

private:
    pid_t m_pid = -1;
};

}  // namespace

void XvfbDisplay::SkipLeakCheckOfPrograms()
{
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string value = std::string(options ? options : "") + (options && *options ? ":" : "") + "detect_leaks=0";
    setenv("ASAN_OPTIONS", value.c_str(), 1);
}

std::string XvfbDisplay::Start()
{
    static CServer server;
    return server.Start();
}

}  // namespace navarel::test

// What the GL driver, LLVM (its shader compiler) and D-Bus (which SDL's
// video start opens) keep until the process ends is theirs, not a leak of
// the engine.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri.so\nleak:kms_swrast_dri.so\nleak:libGLX_mesa.so\nleak:libLLVM\nleak:libdbus-1.so\n";
}
