/*
 * Finds the game's executable in a folder and runs it as a child process, blocking until it exits;
 * ZelqMain passes FindGameProgram's result to RunGameProgram.
 */
#include "launcher/GameProgram.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace companion {

std::string FindGameProgram(const std::string& folder)
{
    for (const char* name : {"tovalune_e", "tovalune_e.exe"}) {
        const std::string path = folder + "/" + name;
        struct stat status { };
        // stat follows symbolic links, so a link to a regular file counts, while a folder of that
        // name is skipped.
        if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
            return path;
    }
    return {};
}

bool RunGameProgram(const std::string& program, std::string& error)
{
    // argv wants non-const char*, so a modifiable copy supplies argv[0].
    std::string programName = program;
    char* const arguments[] = {programName.data(), nullptr};
    pid_t game = 0;
    // posix_spawn returns the error number itself rather than setting errno.
    if (const int failure = ::posix_spawn(&game, program.c_str(), nullptr, nullptr, arguments, environ)) {
        error = "cannot start " + program + ": " + std::strerror(failure);
        return true;
    }
    int status = 0;
    // Retried on EINTR so a signal cannot end the wait early; the exit status is ignored.
    while (::waitpid(game, &status, 0) < 0 && errno == EINTR) { }
    return false;
}

}  // namespace companion
