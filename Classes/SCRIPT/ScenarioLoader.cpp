/*
 * Reads a game data file whole through the pack file factory and parses it into scenario blocks
 * with a fresh scenario parser. Each function here answers true on failure and writes its output
 * only once everything has succeeded, so a failed call leaves the caller's buffer or blocks as
 * they were.
 */
#include "SCRIPT/ScenarioLoader.h"

#include "FILE/CPackFile.h"
#include "SCRIPT/CNavarelParser.h"

#include <stdexcept>

namespace navarel {

bool ReadGameFile(std::string_view name, std::string& bytes)
{
    const std::unique_ptr<CFile> file = CNavarelPackFileFactory().Create();
    if (file->Open(name))
        return true;
    const std::int64_t size = file->Size();
    // A negative size is tested first, so the unsigned cast only ever sees a non-negative value;
    // this check runs before anything is allocated.
    if (size < 0 || static_cast<std::uint64_t>(size) > MaximumScenarioFileSize)
        return true;
    std::string content(static_cast<std::size_t>(size), '\0');
    std::size_t filled = 0;
    // Read may return fewer bytes than asked for, so reading repeats until the buffer is full or a
    // read returns nothing. A file that yields fewer bytes than Size reported fails at the check
    // below.
    while (filled < content.size()) {
        const std::size_t count = file->Read(content.data() + filled, content.size() - filled);
        if (count == 0)
            break;
        filled += count;
    }
    if (filled != content.size())
        return true;
    bytes = std::move(content);
    return false;
}

bool LoadScenario(std::string_view name, Charset charset, CParsedScenario& blocks)
{
    std::string text;
    if (ReadGameFile(name, text))
        return true;
    CNavarelParser parser(charset);
    parser.Init(text, charset);
    try {
        parser.Parse();
    } catch (const std::length_error&) {
        return true;
    }
    blocks = parser.TakeBlocks();
    return false;
}

bool LoadScenario(std::string_view name, Charset charset, std::vector<CScriptBlock>& blocks)
{
    CParsedScenario scenario;
    if (LoadScenario(name, charset, scenario))
        return true;
    blocks = scenario.ToBlocks();
    return false;
}

}  // namespace navarel
