/*
 * Runs a command through the shell and redirects its standard output and standard error into
 * temporary files. The files are read back into the result and then deleted. ShellQuoted quotes
 * those file paths and any arguments the caller builds.
 */
#include "support/RunCommand.h"

#include "support/TemporaryGameFolder.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace navarel::test {

CommandResult RunCommand(const std::string& commandLine)
{
    static std::atomic<int> counter {0};
    // The pid and the counter give each run its own file names, across processes and across
    // repeated calls.
    const auto base = std::filesystem::temp_directory_path() /
        ("navarel-command-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    const std::string outputFile = base.string() + ".out";
    const std::string errorFile = base.string() + ".err";
    const int status =
        std::system((commandLine + " >" + ShellQuoted(outputFile) + " 2>" + ShellQuoted(errorFile)).c_str());

    CommandResult result;
    // Yields -1 when system itself fails or the command did not exit normally, for example when a
    // signal killed it.
    result.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.output = TemporaryGameFolder::ReadFile(outputFile);
    result.errors = TemporaryGameFolder::ReadFile(errorFile);
    std::filesystem::remove(outputFile);
    std::filesystem::remove(errorFile);
    return result;
}

// Each quote becomes '\'' (close the quote, add an escaped quote, reopen). For example, it's
// becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

}  // namespace navarel::test
