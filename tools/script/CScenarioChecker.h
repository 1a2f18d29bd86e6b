#pragma once

#include "EngineTags.h"
#include "FILE/Charset.h"
#include "SCRIPT/CScriptBlock.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace navarel::tools {

// One mistake found in a scenario, in UTF-8.
struct CLintFinding {
    std::string file;
    std::int32_t line = 0;
    std::string message;

    bool operator<(const CLintFinding& other) const
    {
        return file != other.file ? file < other.file : line < other.line;
    }
};

// Finds the mistakes a player would otherwise meet only when the scenario
// reaches them: tags the engine does not know, jumps to files and labels
// that do not exist, image and sound files the engine would not find,
// unbalanced pairs of tags, "$" expressions that do not parse, labels
// defined twice and the parser's own messages; when strict, also parameters a
// tag does not read. Only constant parameters are judged: a value starting
// with "$" is computed when the scenario runs.
class CScenarioChecker {
public:
    // Reads a scenario the way the engine does; true when it cannot be read.
    using CLoader = std::function<bool(std::string_view name, std::vector<CScriptBlock>& blocks)>;
    // Whether a game data file of that name can be opened.
    using CFileProbe = std::function<bool(const std::string& name)>;

    enum class Strictness { Normal, Strict };

    CScenarioChecker(CEngineTags engineTags, Strictness strictness, Charset charset, CLoader loader, CFileProbe probe);

    // Checks a scenario (its name as the game names it) and remembers its
    // labels for the jumps of others.
    void AddScenario(const std::string& name, std::vector<CScriptBlock> blocks);
    // Every finding of the scenarios added, ordered by file and line.
    std::vector<CLintFinding> Check();

private:
    struct CScenario {
        std::string name;
        std::vector<CScriptBlock> blocks;
        std::map<std::string, std::int32_t, std::less<>> labels;
    };

    // The scenario of a name as the engine finds it (the name, else with
    // ".iet"), loaded on first use; null when neither can be read.
    const CScenario* FindScenario(std::string_view name);
    void CheckScenario(const CScenario& scenario);
    void CheckTag(const CScenario& scenario, const CScriptBlock& block);
    void CheckJumpTarget(const CScenario& scenario, const CScriptBlock& block);
    void CheckFileParameter(const CScenario& scenario, const CScriptBlock& block, std::string_view key,
        const std::vector<std::string>& extensions, bool introLoop);
    void CheckParameters(const CScenario& scenario, const CScriptBlock& block, const CTagParameters& known);
    void CheckExpressions(const CScenario& scenario, const CScriptBlock& block);
    void CheckPairs(const CScenario& scenario);
    // The known tag nearest to an unknown name, or empty when none is near.
    std::string NearestTag(const std::string& name) const;
    std::set<std::string> MacroNames();
    void Report(const CScenario& scenario, std::int32_t line, std::string message);
    std::string Utf8(std::string_view text) const;

    CEngineTags m_engineTags;
    Strictness m_strictness;
    std::set<std::string, std::less<>> m_known;
    Charset m_charset;
    CLoader m_loader;
    CFileProbe m_probe;
    std::vector<std::string> m_imageExtensions;
    std::vector<std::string> m_soundExtensions;
    // Scenarios by lower-case name with backslashes; a null entry for a name
    // that could not be read.
    std::map<std::string, std::unique_ptr<CScenario>, std::less<>> m_scenarios;
    std::vector<std::string> m_checkOrder;
    std::set<std::string> m_macroNames;
    std::vector<CLintFinding> m_findings;
};

}  // namespace navarel::tools
