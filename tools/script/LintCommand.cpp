/*
 * Runs the lint command: it parses the options, enters the game folder, and reads the scenarios
 * named on the command line, or else every scenario the game holds. Each one is added to a single
 * CScenarioChecker, whose findings are printed as "file(line): message". The checker gets the same
 * scenario loader for jump and macro targets, plus a probe that opens files through the pack file
 * system, so loose files and archive entries are treated alike.
 */
#include "LintCommand.h"

#include "CScenarioChecker.h"
#include "EngineTags.h"
#include "ScenarioOptions.h"

#include "FILE/CPackFile.h"
#include "FILE/CharsetText.h"
#include "SCRIPT/ScenarioLoader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>

namespace navarel::tools {

namespace {

constexpr const char* LintUsage =
    "usage: navarel-script lint [--strict] [--game=DIR] [--charset=sjis|utf8] [FILE ...]\n";

// Case-insensitive test for the scenario extension: "START.IET" passes, while "a.ie" is too short
// to have one.
bool IsScenarioName(std::string_view name)
{
    if (name.size() < 4)
        return false;
    std::string extension(name.substr(name.size() - 4));
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".iet";
}

// Gives a relative path the backslash form the engine uses: "scene/a.iet" becomes "scene\a.iet".
std::string GameName(const std::filesystem::path& relative)
{
    std::string name = relative.generic_string();
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

// Every scenario of the game in the current folder: loose files below it,
// the default archive's entries, and those of the archives of its folder
// (whose entries the engine finds under the archive's name as a folder).
std::vector<std::string> ListGameScenarios()
{
    std::set<std::string> seen;
    std::vector<std::string> names;
    // Names are deduplicated ignoring ASCII case, keeping the first spelling seen, so a loose file
    // wins over an archive entry of the same name.
    const auto add = [&](std::string name) {
        std::string key = name;
        std::transform(
            key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (seen.insert(key).second)
            names.push_back(std::move(name));
    };
    std::error_code error;
    // An iteration error ends the walk quietly, and what was found so far is kept.
    for (auto entry = std::filesystem::recursive_directory_iterator(".", error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        if (entry->is_regular_file() && IsScenarioName(entry->path().filename().string()))
            add(GameName(entry->path().lexically_relative(".")));
    }
    CNavarelPackFile pack;
    std::vector<std::string> entries;
    const std::string& defaultArchive = CPackFile::GetDefaultArchivePath();
    // ListEntries returns true on failure, so a game without the default archive simply
    // contributes no entries from it.
    if (!pack.ListEntries(defaultArchive, entries)) {
        for (std::string& entry : entries) {
            if (IsScenarioName(entry))
                add(std::move(entry));
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
        const std::filesystem::path& path = entry.path();
        // Every other ".pfs" archive in the folder is listed, with its entries prefixed by the
        // archive's stem as a folder name; "root.pfs" is skipped.
        if (!entry.is_regular_file() || path.extension() != ".pfs" || path.filename() == "root.pfs")
            continue;
        if (pack.ListEntries(path.filename().string(), entries))
            continue;
        for (const std::string& archived : entries) {
            if (IsScenarioName(archived))
                add(path.stem().string() + "\\" + archived);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool GameFileExists(const std::string& name)
{
    CNavarelPackFile file;
    // Open returns true when the file cannot be opened. An opened file is closed at once, since
    // only its existence matters.
    if (file.Open(name))
        return false;
    file.Close();
    return true;
}

}  // namespace

int RunLintCommand(const std::vector<std::string_view>& arguments, std::ostream& out, std::ostream& error)
{
    // --strict also reports parameters a tag does not read.
    auto strictness = CScenarioChecker::Strictness::Normal;
    std::vector<std::string_view> scenarioArguments;
    // --strict is taken out first because ParseScenarioOptions rejects any "--" option it does not
    // know.
    for (const std::string_view argument : arguments) {
        if (argument == "--strict")
            strictness = CScenarioChecker::Strictness::Strict;
        else
            scenarioArguments.push_back(argument);
    }
    CScenarioOptions options;
    std::string message;
    if (ParseScenarioOptions(scenarioArguments, options, message)) {
        error << "navarel-script lint: " << message << "\n" << LintUsage;
        return 2;
    }
    if (EnterGameFolder(options, message)) {
        error << "navarel-script lint: " << message << "\n";
        return 1;
    }
    // When no charset was given, EnterGameFolder has filled it from the game's settings, so it is
    // set by now.
    const Charset charset = *options.charset;
    std::vector<std::string> names;
    for (const std::string_view operand : options.operands)
        names.emplace_back(operand);
    if (names.empty())
        names = ListGameScenarios();

    const auto load = [charset](std::string_view name, std::vector<CScriptBlock>& blocks) {
        return LoadScenario(name, charset, blocks);
    };
    CScenarioChecker checker(ListEngineTags(), strictness, charset, load, GameFileExists);
    bool unreadable = false;
    for (const std::string& name : names) {
        std::vector<CScriptBlock> blocks;
        // Each scenario is read before the checker sees it. One that cannot be read is reported
        // and makes the exit code 1, but the others are still checked.
        if (LoadScenario(name, charset, blocks)) {
            error << "navarel-script lint: cannot read " << ConvertToUtf8(charset, name) << "\n";
            unreadable = true;
            continue;
        }
        checker.AddScenario(name, std::move(blocks));
    }
    const std::vector<CLintFinding> findings = checker.Check();
    for (const CLintFinding& finding : findings)
        out << finding.file << "(" << finding.line << "): " << finding.message << "\n";
    out.flush();
    return findings.empty() && !unreadable ? 0 : 1;
}

}  // namespace navarel::tools
