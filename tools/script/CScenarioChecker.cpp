/*
 * Checks scenarios statically for the mistakes that would otherwise surface only at run time.
 * AddScenario stores each scenario under a normalized key and records the check order, reporting
 * duplicate labels at once. Check first gathers macro names from the default macro file and from
 * every constant "macroadd" file. It then walks each added scenario's blocks through the tag,
 * jump, file, parameter, expression and pairing checks. Files named by jumps or macros are loaded
 * on first use through the injected loader and cached in the same map, where a null entry marks a
 * file that cannot be read, so each file is read at most once. Findings gather in one vector that
 * Check sorts and hands back emptied.
 */
#include "CScenarioChecker.h"

#include "FILE/CharsetText.h"
#include "GRAPHICS/CJpg.h"
#include "GRAPHICS/CPng.h"
#include "SOUND/CVorbis.h"
#include "SOUND/CWave.h"
#include "VARIABLE/CNavarelVariables.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace navarel::tools {

namespace {

// The file parameters that name images or sounds, as the tags load them.
struct CFileParameter {
    std::string_view tag;
    std::string_view key;
    bool sound;
};

// Each entry whose tag matches the block's name is checked on its own. The sound flag picks the
// sound extension list and also allows the intro form NAME_a; image entries use the image list.
constexpr CFileParameter FileParameters[] = {
    {"lyc", "file", false},
    {"lyc", "mask", false},
    {"trans", "rule", false},
    {"splay", "file", true},
    {"sfadein", "file", true},
    {"sxfade", "file", true},
    {"seplay", "file", true},
    {"sefadein", "file", true},
    {"voice", "file", true},
};

// Tags that open and close a span within one file.
struct CPair {
    std::string_view open;
    std::string_view close;
};

// CheckPairs keeps a stack of these and requires tags to close in the reverse order they opened.
// "elseif" and "else" are not pairs but must sit directly inside an open "if".
constexpr CPair Pairs[] = {
    {"if", "/if"},
    {"loop", "/loop"},
    {"ruby", "/ruby"},
    {"link", "/link"},
    {"tweenset", "/tweenset"},
};

// Tags the interpreter handles before the tag table.
constexpr std::string_view InterpreterTags[] = {"print"};

// Read through FindScenario like any jump target; when it cannot be read, only the macros of
// "macroadd" files remain.
constexpr std::string_view DefaultMacroFile = "macro.iet";
// Appended by FindScenario when the name as written cannot be read, so "start" also finds
// "start.iet".
constexpr std::string_view ScenarioExtension = ".iet";

// Turns a scenario name into its map key: ASCII case is folded with the C locale and forward
// slashes become backslashes, so "Data/Start.IET" and "data\start.iet" share the key
// "data\start.iet".
std::string Key(std::string_view name)
{
    std::string key(name);
    for (char& c : key) {
        c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

// Levenshtein distance kept in a single row. row[j] holds the distance from the first i characters
// of left to the first j of right, and diagonal carries the previous row's row[j-1] before it is
// overwritten. Example: "jmp" to "jump" needs one insertion, so the result is 1.
std::size_t EditDistance(std::string_view left, std::string_view right)
{
    std::vector<std::size_t> row(right.size() + 1);
    for (std::size_t j = 0; j < row.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= left.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= right.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (left[i - 1] == right[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[right.size()];
}

// The candidate nearest to a name that is not one of them (a typing
// mistake), or empty when none is near.
template <class Candidates> std::string Nearest(const std::string& name, const Candidates& candidates)
{
    std::string nearest;
    // Largest distance accepted: a third of the name's length, kept between 1 and 2. "jmp" allows
    // 1, "imagee" allows 2, and a nine-letter name still allows only 2.
    std::size_t best = std::max<std::size_t>(1, std::min<std::size_t>(2, name.size() / 3));
    for (const std::string& candidate : candidates) {
        const std::size_t distance = EditDistance(name, candidate);
        // The first candidate within the limit is taken, and a later one only when strictly
        // closer. Ties therefore keep the earliest candidate in iteration order, which is sorted
        // order for a std::set.
        if (distance <= best && (nearest.empty() || distance < best)) {
            nearest = candidate;
            best = distance;
        }
    }
    return nearest;
}

// A parameter value a scenario computes when it runs.
bool IsComputed(const std::string& value)
{
    // Checks skip such values because their text is not the final name; CheckExpressions parses
    // them instead.
    return value.starts_with('$');
}

}  // namespace

CScenarioChecker::CScenarioChecker(
    CEngineTags engineTags, Strictness strictness, Charset charset, CLoader loader, CFileProbe probe)
    : m_engineTags(std::move(engineTags)), m_strictness(strictness), m_charset(charset), m_loader(std::move(loader)),
      m_probe(std::move(probe))
{
    // Known tags are the engine's registered tags plus those the interpreter handles itself.
    // Macros are kept apart in m_macroNames, since they are known only after every scenario is
    // added.
    for (const auto& [name, parameters] : m_engineTags)
        m_known.insert(name);
    for (const std::string_view tag : InterpreterTags)
        m_known.emplace(tag);
    // The image list gathers the extensions reported by the PNG and JPEG readers, and the sound
    // list those of the Vorbis and WAVE loaders. CheckFileParameter tries each one after the bare
    // name.
    std::vector<std::string> extensions;
    CPng().GetExtensions(extensions);
    m_imageExtensions = extensions;
    CJpg().GetExtensions(extensions);
    m_imageExtensions.insert(m_imageExtensions.end(), extensions.begin(), extensions.end());
    CVorbisLoader().GetExtensions(extensions);
    m_soundExtensions = extensions;
    CWaveLoader().GetExtensions(extensions);
    m_soundExtensions.insert(m_soundExtensions.end(), extensions.begin(), extensions.end());
}

void CScenarioChecker::AddScenario(const std::string& name, std::vector<CScriptBlock> blocks)
{
    auto scenario = std::make_unique<CScenario>();
    scenario->name = name;
    scenario->blocks = std::move(blocks);
    for (const CScriptBlock& block : scenario->blocks) {
        if (block.GetType() != CScriptBlock::Type::Label)
            continue;
        // try_emplace keeps the first definition, so the report of a second one can cite the first
        // definition's line.
        const auto [where, added] = scenario->labels.try_emplace(block.GetName(), block.GetLine());
        if (!added) {
            // Reported straight into m_findings before Check runs; Check sorts these in with the
            // rest.
            Report(*scenario, block.GetLine(),
                "label \"" + Utf8(block.GetName()) + "\" is defined twice (first on line " +
                    std::to_string(where->second) + ")");
        }
    }
    const std::string key = Key(name);
    // The order list drives Check and MacroNames. The map entry also answers jumps from other
    // scenarios without a reload, and it replaces any cached entry, null or loaded, under the same
    // key.
    m_checkOrder.push_back(key);
    m_scenarios.insert_or_assign(key, std::move(scenario));
}

std::vector<CLintFinding> CScenarioChecker::Check()
{
    // Must run before the per-scenario checks, which treat any macro name as a known tag. It must
    // also run after every AddScenario, because any added scenario may contribute a "macroadd"
    // file.
    m_macroNames = MacroNames();
    for (const std::string& key : m_checkOrder) {
        if (const auto found = m_scenarios.find(key); found != m_scenarios.end() && found->second)
            CheckScenario(*found->second);
    }
    // stable_sort keeps findings of the same file and line in the order they were reported.
    std::stable_sort(m_findings.begin(), m_findings.end());
    // Leaves m_findings empty, so a later call starts fresh; the duplicate-label findings made by
    // AddScenario are not produced again.
    return std::exchange(m_findings, {});
}

const CScenarioChecker::CScenario* CScenarioChecker::FindScenario(std::string_view name)
{
    // Tries the name as written, then with ".iet": "start" is tried as "start" and then as
    // "start.iet". A cached null for the first form falls through to the second.
    for (const std::string& candidate : {std::string(name), std::string(name) + std::string(ScenarioExtension)}) {
        const std::string key = Key(candidate);
        if (const auto found = m_scenarios.find(key); found != m_scenarios.end()) {
            if (found->second)
                return found->second.get();
            continue;
        }
        std::vector<CScriptBlock> blocks;
        // The loader returns true on failure. The null entry remembers that failure, so the file
        // is not read again.
        if (m_loader(candidate, blocks)) {
            m_scenarios.emplace(key, nullptr);
            continue;
        }
        auto scenario = std::make_unique<CScenario>();
        scenario->name = candidate;
        // Only labels are gathered. A scenario loaded this way is a jump or macro target and is
        // not itself checked, so its duplicate labels and parser messages go unreported.
        for (const CScriptBlock& block : blocks) {
            if (block.GetType() == CScriptBlock::Type::Label)
                scenario->labels.try_emplace(block.GetName(), block.GetLine());
        }
        scenario->blocks = std::move(blocks);
        // insert_or_assign yields the new entry; the pointer stays valid as the map grows because
        // it points into the unique_ptr's object.
        return m_scenarios.insert_or_assign(key, std::move(scenario)).first->second.get();
    }
    return nullptr;
}

std::set<std::string> CScenarioChecker::MacroNames()
{
    // The default macro file and every constant file of "macroadd" in any
    // scenario checked: a macro removed again later is still a name the
    // scenario may call while it is defined.
    std::vector<std::string> files {std::string(DefaultMacroFile)};
    // Only constant "file" values of "macroadd" count, since a computed one names a file known
    // only at run time.
    for (const std::string& key : m_checkOrder) {
        const auto found = m_scenarios.find(key);
        if (found == m_scenarios.end() || !found->second)
            continue;
        for (const CScriptBlock& block : found->second->blocks) {
            const std::string* file = block.FindParam("file");
            if (block.GetType() == CScriptBlock::Type::Tag && block.GetName() == "macroadd" && file &&
                !IsComputed(*file))
                files.push_back(*file);
        }
    }
    std::set<std::string> names;
    // Macro names are the labels of each macro file found. A file that cannot be read adds none
    // and is not reported here.
    for (const std::string& file : files) {
        if (const CScenario* macros = FindScenario(file)) {
            for (const auto& [label, line] : macros->labels)
                names.insert(label);
        }
    }
    return names;
}

void CScenarioChecker::CheckScenario(const CScenario& scenario)
{
    for (const CScriptBlock& block : scenario.blocks) {
        // A Message block carries a parser message as its name, which is reported as is after
        // conversion to UTF-8.
        if (block.GetType() == CScriptBlock::Type::Message)
            Report(scenario, block.GetLine(), Utf8(block.GetName()));
        if (block.GetType() != CScriptBlock::Type::Tag)
            continue;
        // An unknown tag has already been reported, but its "$" values still go through
        // CheckExpressions, since they parse independently of the tag.
        CheckTag(scenario, block);
        CheckExpressions(scenario, block);
    }
    CheckPairs(scenario);
}

void CScenarioChecker::CheckTag(const CScenario& scenario, const CScriptBlock& block)
{
    const std::string& name = block.GetName();
    // For an unknown tag, nothing is known of its parameters, so the checks of this method stop
    // here.
    if (!m_known.contains(name) && !m_macroNames.contains(name)) {
        std::string message = "unknown tag [" + Utf8(name) + "]: neither an engine tag nor a macro";
        if (const std::string nearest = NearestTag(name); !nearest.empty())
            message += "; did you mean [" + nearest + "]?";
        Report(scenario, block.GetLine(), std::move(message));
        return;
    }
    // Tags that read a label jump or call there: "jump", "call" and every
    // tag with an event action.
    const auto engineTag = m_engineTags.find(name);
    const CTagParameters* parameters = engineTag == m_engineTags.end() ? nullptr : &engineTag->second;
    // Tags that accept any parameter are skipped, because accepting "label" says nothing about
    // them.
    if (parameters && !parameters->AcceptsAny() && parameters->Accepts("label"))
        CheckJumpTarget(scenario, block);
    // A macro of the same name takes the tag's place.
    if (parameters && m_strictness == Strictness::Strict && !m_macroNames.contains(name))
        CheckParameters(scenario, block, *parameters);
    // A tag may match several entries, e.g. "lyc" with both "file" and "mask", and each is checked
    // separately.
    for (const CFileParameter& parameter : FileParameters) {
        if (parameter.tag == name) {
            CheckFileParameter(scenario, block, parameter.key, parameter.sound ? m_soundExtensions : m_imageExtensions,
                parameter.sound);
        }
    }
}

void CScenarioChecker::CheckParameters(
    const CScenario& scenario, const CScriptBlock& block, const CTagParameters& known)
{
    // A numbered family is suggested the way the reference writes it: "keyN".
    std::vector<std::string> names = known.GetNames();
    for (std::string& name : names) {
        // Only the suggestion text changes; Accepts still judges the block's keys against the
        // declared names.
        if (name.ends_with('#'))
            name.back() = 'N';
    }
    // Every unread key is reported with the block's line, so one tag can produce several findings.
    for (const auto& [key, value] : block.GetParams()) {
        if (known.Accepts(key))
            continue;
        std::string message = "[" + Utf8(block.GetName()) + "] has no parameter \"" + Utf8(key) + "\"";
        if (const std::string nearest = Nearest(key, names); !nearest.empty())
            message += "; did you mean \"" + nearest + "\"?";
        Report(scenario, block.GetLine(), std::move(message));
    }
}

void CScenarioChecker::CheckJumpTarget(const CScenario& scenario, const CScriptBlock& block)
{
    const std::string* file = block.FindParam("file");
    const std::string* label = block.FindParam("label");
    // Any computed part makes the target unknowable before run time, so nothing is checked.
    if ((file && IsComputed(*file)) || (label && IsComputed(*label)))
        return;
    // Event tags without a target name no jump.
    if (!file && !label)
        return;
    // An absent or empty file keeps the jump in the current scenario, which is checked against its
    // own labels.
    const CScenario* target = &scenario;
    if (file && !file->empty()) {
        target = FindScenario(*file);
        // Reported only when both the name and the name with ".iet" fail; the label is then not
        // checked.
        if (!target) {
            Report(scenario, block.GetLine(),
                "[" + Utf8(block.GetName()) + "] names the file \"" + Utf8(*file) + "\", which does not exist");
            return;
        }
    }
    // An empty label is not checked; only the file has to exist.
    if (label && !label->empty() && !target->labels.contains(*label)) {
        Report(scenario, block.GetLine(),
            "[" + Utf8(block.GetName()) + "] names the label \"" + Utf8(*label) + "\", which " + Utf8(target->name) +
                " does not define");
    }
}

void CScenarioChecker::CheckFileParameter(const CScenario& scenario, const CScriptBlock& block, std::string_view key,
    const std::vector<std::string>& extensions, bool introLoop)
{
    const std::string* name = block.FindParam(key);
    // An absent, empty or computed name leaves nothing to check.
    if (!name || name->empty() || IsComputed(*name))
        return;
    // Probes the name as given, then with each listed extension appended, e.g. "bg01" and then
    // "bg01.<ext>" for every extension in the list.
    const auto exists = [&](const std::string& stem) {
        if (m_probe(stem))
            return true;
        return std::any_of(extensions.begin(), extensions.end(),
            [&](const std::string& extension) { return m_probe(stem + "." + extension); });
    };
    // A track may be an intro "NAME_a" that continues with "NAME_b".
    if (exists(*name) || (introLoop && exists(*name + "_a")))
        return;
    Report(scenario, block.GetLine(),
        "[" + Utf8(block.GetName()) + " " + std::string(key) + "=\"" + Utf8(*name) +
            "\"] names a file the engine does not find (loose or in an archive, with any extension it reads)");
}

void CScenarioChecker::CheckExpressions(const CScenario& scenario, const CScriptBlock& block)
{
    // A fresh store per block with no variables set, so each expression is judged by its syntax
    // alone. As in the eval command, the apostrophe is made a quote character.
    CNavarelVariables variables(m_charset);
    variables.AddQuoteCharacter('\'');
    for (const auto& [key, value] : block.GetParams()) {
        if (!IsComputed(value))
            continue;
        // Every leading "$" is stripped: "$$a+1" is evaluated as "a+1", and a value made only of
        // "$" signs becomes an empty expression.
        const std::string expression = value.substr(
            value.find_first_not_of('$') == std::string::npos ? value.size() : value.find_first_not_of('$'));
        std::size_t cursor = 0;
        // Temporaries are released on both paths so that none carry over to the next parameter.
        if (variables.Evaluate(expression, cursor)) {
            variables.ReleaseTemporaries();
            continue;
        }
        variables.ReleaseTemporaries();
        const char* failure = variables.GetFailure();
        // Variables read as 0 here, so a division by zero says nothing about
        // the scenario.
        if (failure && std::string_view(failure) == "division by zero")
            continue;
        Report(scenario, block.GetLine(),
            "[" + Utf8(block.GetName()) + " " + Utf8(key) + "=\"" + Utf8(value) +
                "\"] does not parse: " + (failure ? failure : "unknown error"));
    }
}

void CScenarioChecker::CheckPairs(const CScenario& scenario)
{
    // Stack of open pairs, each with the line of its opening tag, innermost last.
    std::vector<std::pair<const CPair*, std::int32_t>> open;
    for (const CScriptBlock& block : scenario.blocks) {
        if (block.GetType() != CScriptBlock::Type::Tag)
            continue;
        const std::string& name = block.GetName();
        if (name == "elseif" || name == "else") {
            // Only the innermost open pair counts, so an [else] inside a [loop] inside an [if] is
            // reported.
            if (open.empty() || open.back().first->open != "if")
                Report(scenario, block.GetLine(), "[" + Utf8(name) + "] outside [if] ... [/if]");
            continue;
        }
        for (const CPair& pair : Pairs) {
            if (name == pair.open) {
                open.emplace_back(&pair, block.GetLine());
            } else if (name == pair.close) {
                // A close must match the innermost open tag; a mismatched close is reported and
                // leaves the stack unchanged. Example: [if][loop][/if] reports that [/if] closes
                // no [if] because the [loop] is still open, then reports both [if] and [loop] as
                // unclosed at the end.
                if (!open.empty() && open.back().first == &pair) {
                    open.pop_back();
                    continue;
                }
                std::string message = "[" + Utf8(name) + "] closes no [" + std::string(pair.open) + "]";
                if (!open.empty()) {
                    message += " (the open [" + std::string(open.back().first->open) + "] of line " +
                        std::to_string(open.back().second) + " is not closed first)";
                }
                Report(scenario, block.GetLine(), std::move(message));
            }
        }
    }
    // Whatever is still open at the end is reported at the line of its opening tag.
    for (const auto& [pair, line] : open) {
        Report(scenario, line,
            "[" + std::string(pair->open) + "] is not closed by [" + std::string(pair->close) + "] in this file");
    }
}

std::string CScenarioChecker::NearestTag(const std::string& name) const
{
    // Searches engine and interpreter tags only, never macro names.
    return Nearest(name, m_known);
}

void CScenarioChecker::Report(const CScenario& scenario, std::int32_t line, std::string message)
{
    // Only the scenario name is converted here; callers build messages that already pass scenario
    // text through Utf8.
    m_findings.push_back({Utf8(scenario.name), line, std::move(message)});
}

std::string CScenarioChecker::Utf8(std::string_view text) const
{
    // Scenario text is in the charset chosen for the run, and every name or value placed in a
    // message passes through here.
    return ConvertToUtf8(m_charset, text);
}

}  // namespace navarel::tools
