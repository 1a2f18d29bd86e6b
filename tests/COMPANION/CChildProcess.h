#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace companion::test {

// A program started directly (no shell) with the test's environment changed
// as given, its standard error kept in a file. A process still running when
// the object ends is killed and reaped.
class CChildProcess {
public:
    // `environment` entries "NAME=value" set a variable, a bare "NAME"
    // removes it.
    CChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
        const std::vector<std::string>& environment);
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;
    ~CChildProcess();

    pid_t GetPid() const { return m_pid; }
    // Whether the process has ended, without waiting for it.
    bool HasEnded();
    // Waits for the end and returns the exit status, or 128 plus the signal
    // that ended the process.
    int Wait();
    // Time from the start to the end seen by HasEnded or Wait.
    std::chrono::milliseconds GetRunTime() const;
    std::string GetErrors() const;

private:
    void Reaped(int status);

    pid_t m_pid = -1;
    int m_status = -1;
    bool m_ended = false;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_end;
    std::filesystem::path m_errorFile;
};

// Polls `condition` until it holds or `limit` has passed; returns its last
// value.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace companion::test
