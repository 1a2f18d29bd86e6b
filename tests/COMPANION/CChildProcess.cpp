/*
 * Runs a program as a child process for tests and tracks it until it ends. The constructor spawns
 * it with posix_spawn, sends its standard error to a per-object temporary file and starts the
 * run-time clock. HasEnded polls without blocking and Wait blocks; both reap through Reaped, which
 * records the end time and an exit status. The destructor kills and reaps a child not yet reaped,
 * then deletes the error file that GetErrors reads back.
 */
#include "COMPANION/CChildProcess.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace companion::test {

namespace {

std::string NameOf(const std::string& entry)
{
    // An entry without = yields the whole string as its name.
    return entry.substr(0, entry.find('='));
}

// Copies the current environment, dropping every variable named by a change, then appends the
// changes that carry =. A change that is only a name therefore unsets the variable: {"HOME=/x",
// "LANG"} replaces HOME and removes LANG.
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        bool replaced = false;
        for (const auto& change : changes)
            replaced = replaced || NameOf(change) == NameOf(variable);
        if (!replaced)
            result.push_back(variable);
    }
    for (const auto& change : changes) {
        if (change.find('=') != std::string::npos)
            result.push_back(change);
    }
    return result;
}

// The pointers go into the strings' own buffers and end with the null that argv and envp need. The
// strings must stay alive and unresized until the spawn.
std::vector<char*> PointersTo(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (auto& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

CChildProcess::CChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
    const std::vector<std::string>& environment)
{
    // The pid and this counter keep error file names distinct across processes and across the
    // children of one process.
    static std::atomic<int> counter {0};
    m_errorFile = std::filesystem::temp_directory_path() /
        ("companion-child-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".err");

    std::vector<std::string> argumentTexts {program.string()};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentTexts = ChangedEnvironment(environment);
    std::vector<char*> argv = PointersTo(argumentTexts);
    std::vector<char*> envp = PointersTo(environmentTexts);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 in the child is opened on the error file, which is created or truncated and
    // readable only by its owner.
    posix_spawn_file_actions_addopen(&actions, 2, m_errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The clock starts before the spawn, so run time includes start-up.
    m_start = std::chrono::steady_clock::now();
    const int failure = ::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number rather than setting errno.
    if (failure != 0)
        throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(failure));
}

CChildProcess::~CChildProcess()
{
    // SIGKILL cannot be caught. waitpid is then retried across signal interruptions so the child
    // is reaped.
    if (!m_ended) {
        ::kill(m_pid, SIGKILL);
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) { }
    }
    std::error_code ignored;
    std::filesystem::remove(m_errorFile, ignored);
}

void CChildProcess::Reaped(int status)
{
    m_end = std::chrono::steady_clock::now();
    m_ended = true;
    // A normal exit gives its code, and a signal gives 128 plus its number, so SIGKILL reads 137.
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool CChildProcess::HasEnded()
{
    int status = 0;
    // WNOHANG returns 0 while the child runs, so the status is taken only when the pid comes back.
    if (!m_ended && ::waitpid(m_pid, &status, WNOHANG) == m_pid)
        Reaped(status);
    return m_ended;
}

int CChildProcess::Wait()
{
    int status = 0;
    while (!m_ended) {
        if (::waitpid(m_pid, &status, 0) == m_pid)
            Reaped(status);
        else if (errno != EINTR)
            throw std::runtime_error("cannot wait for process " + std::to_string(m_pid));
    }
    return m_status;
}

std::chrono::milliseconds CChildProcess::GetRunTime() const
{
    // m_end is set only by Reaped, so this measures from just before the spawn to reaping once the
    // child has ended.
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_end - m_start);
}

std::string CChildProcess::GetErrors() const
{
    // Reads whatever the child has written to standard error so far, as raw bytes.
    std::ifstream in(m_errorFile, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace companion::test
