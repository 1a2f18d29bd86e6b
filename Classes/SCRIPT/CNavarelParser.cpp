/*
 * Turns script text into a scenario of blocks by configuring the generic CScriptParser for this
 * language and answering its callbacks. Labels, tags, standalone characters, line tags and text
 * runs each become a block appended with the current line. Tags whose name starts with '&' are not
 * appended; instead they change the parser: &linetag switches how line commands are recognised,
 * &scpsupport fills the map of scripts run at line ends by last character, and &autoinsert sets
 * the scripts run at blank lines, line heads and line ends. Those scripts are parsed with
 * ParseInline, so their blocks join the scenario where the event happened. Problems in the script
 * become Message blocks in the script's charset.
 */
#include "SCRIPT/CNavarelParser.h"

#include "FILE/CharsetText.h"
#include "SCRIPT/ScenarioLoader.h"

namespace navarel {

namespace {

// Marks where the raw body of a [lua] tag ends; the text up to it is taken unparsed.
constexpr std::string_view LuaCloseTag = "[/lua]";

constexpr std::string_view MessageNoTagSettings =
    "スクリプト内にラインタグを見つけましたが、タグ設定ファイルが見つからないため、無視されます。";
constexpr std::string_view MessageLineTagNotConfigured =
    "スクリプト内にラインタグを見つけましたが、タグ設定ファイルに該当のタグの設定が見つからないか、"
    "不足しているため、無視されます。";
constexpr std::string_view MessageBadScpSupportMode = "&scpsupport modeパラメータが不正です。";
constexpr std::string_view MessageUnknownDirectiveBefore = "未知のプリプロセッサ ";
constexpr std::string_view MessageUnknownDirectiveAfter = " が見つかりました。無視されます。";

// Returns a pointer into params, or null when the key is absent; the pointer is valid only as long
// as params is.
const std::string* FindParam(const CScriptParser::CParams& params, std::string_view key)
{
    const auto found = params.find(key);
    return found == params.end() ? nullptr : &found->second;
}

// Whether a decimal parameter reads as a non-zero number. Leading white
// space and a sign are allowed; text that is not a number reads as 0.
bool IsNonZeroDecimal(const std::string* text)
{
    // A missing parameter counts as zero.
    if (text == nullptr)
        return false;
    std::size_t position = 0;
    // Skips the space and the control characters from tab to carriage return.
    while (position < text->size() &&
        ((*text)[position] == ' ' || ((*text)[position] >= '\t' && (*text)[position] <= '\r')))
        ++position;
    if (position < text->size() && ((*text)[position] == '+' || (*text)[position] == '-'))
        ++position;
    // The first non-zero digit decides: "007" and " +3" read true, while "0", "-0" and "0x5" read
    // false, because scanning stops at the first non-digit.
    for (; position < text->size() && (*text)[position] >= '0' && (*text)[position] <= '9'; ++position) {
        if ((*text)[position] != '0')
            return true;
    }
    return false;
}

}  // namespace

// The tag settings are read once from tag.ini in the given charset; the other constructor shares
// settings already loaded.
CNavarelParser::CNavarelParser(Charset charset) : m_tagSettings(LoadTagSettings(charset))
{
    ConfigureLanguage();
}

CNavarelParser::CNavarelParser(std::shared_ptr<const CIni> tagSettings) : m_tagSettings(std::move(tagSettings))
{
    ConfigureLanguage();
}

std::shared_ptr<const CIni> CNavarelParser::LoadTagSettings(Charset charset)
{
    std::string bytes;
    // When tag.ini cannot be read there are no settings, and each line tag with items then becomes
    // a warning message.
    if (ReadGameFile("tag.ini", bytes))
        return nullptr;
    auto settings = std::make_shared<CIni>(charset);
    settings->Parse(bytes);
    return settings;
}

void CNavarelParser::Init(std::string_view data, Charset charset)
{
    CScriptParser::Init(data, charset);
    m_scenario.Clear();
    // Reserves by the source's byte count; each Init rebuilds the scenario from empty.
    m_scenario.Reserve(data.size());
}

void CNavarelParser::ConfigureLanguage()
{
    // '@' on its own forms a tag named "@", and '*' is the prefix that OnLineCommand turns into a
    // label; RunLineTagDirective changes the prefix and bare-command settings later.
    SetStandaloneCharacters("@");
    SetPrefixCharacters("*");
    AddBracketPair('[', ']');
    AddLineCommentMarker("//");
    AddLineCommentMarker(";");
    AddBlockCommentMarkers("/*", "*/");
    SetBareCommands(BareCommands::On);
    SetEscapeCharacter('\\');
}

void CNavarelParser::OnStandaloneChar(char ch)
{
    AppendBlock(CScriptBlock::Type::Tag, {&ch, 1});
}

void CNavarelParser::OnLineCommand(char prefix, std::string_view name, CItems items)
{
    // Only '*' makes a label; any other prefix is handled as a line tag.
    if (prefix == '*') {
        AppendBlock(CScriptBlock::Type::Label, name);
        return;
    }
    // A line tag: the item at position i goes to the parameter that
    // "tag.ini" names under the tag's section, key i.
    CParams params = std::move(m_lineTagScratch);
    // Every return path below moves the map back into m_lineTagScratch.
    params.clear();
    if (!items.empty()) {
        if (!m_tagSettings) {
            AppendMessage(FromUtf8(MessageNoTagSettings));
            m_lineTagScratch = std::move(params);
            return;
        }
        for (std::size_t position = 0; position < items.size(); ++position) {
            // For example, items {"a", "b"} under a section whose keys 0 and 1 give "name" and
            // "face" yield the params name=a and face=b.
            std::string key = m_tagSettings->GetString(name, std::to_string(position), std::string());
            // One unmapped position drops the whole line tag, not just that item, and leaves a
            // message in its place.
            if (key.empty()) {
                AppendMessage(FromUtf8(MessageLineTagNotConfigured));
                m_lineTagScratch = std::move(params);
                return;
            }
            params.insert_or_assign(std::move(key), items[position]);
        }
    }
    // Goes through OnTag, so a line tag named "lua" or starting with '&' behaves as the bracketed
    // form would.
    OnTag('[', ']', name, params);
    m_lineTagScratch = std::move(params);
}

void CNavarelParser::OnTag(char, char, std::string_view name, CParams& params)
{
    if (!name.empty() && name[0] == '&') {
        RunDirective(name, params);
        return;
    }
    // The raw Lua body becomes a "script" parameter before the tag block is appended.
    if (name == "lua")
        CaptureLua(params);
    AppendBlock(CScriptBlock::Type::Tag, name, params);
}

void CNavarelParser::OnLineHead()
{
    if (m_lineHeadScript.empty())
        return;
    // The inserted script runs text runs of its own; the run that called
    // for it still needs its start.
    const char* const runStart = m_textStart;
    ParseInline(m_lineHeadScript);
    m_textStart = runStart;
}

void CNavarelParser::OnText(std::string_view text)
{
    std::size_t blanks = text.find_first_not_of(' ');
    // In text that is all blanks, every character counts as a blank.
    if (blanks == std::string_view::npos)
        blanks = text.size();
    if (blanks != 0)
        blanks = CountLeadingBlanksInSource(blanks);
    // Nothing is appended for a run made only of dropped blanks.
    if (blanks == text.size())
        return;
    AppendBlock(CScriptBlock::Type::Text, text.substr(blanks));
}

void CNavarelParser::OnLineEnd(std::string_view lastChar)
{
    // The entry for the line's last character wins; the entry under the empty key, set by an
    // &scpsupport without char, is the fallback.
    auto script = m_lineEndMap.find(lastChar);
    if (script == m_lineEndMap.end())
        script = m_lineEndMap.find(std::string_view());
    if (script != m_lineEndMap.end())
        ParseInline(script->second);
    // The &autoinsert lineend script runs after the scp script, at every line end.
    if (!m_lineEndScript.empty())
        ParseInline(m_lineEndScript);
}

void CNavarelParser::OnBlankLine()
{
    if (!m_blankLineScript.empty())
        ParseInline(m_blankLineScript);
}

void CNavarelParser::ParseText()
{
    // Records where this run begins in the source for CountLeadingBlanksInSource; OnLineHead
    // restores it after nested parses.
    m_textStart = GetCursor();
    CScriptParser::ParseText();
}

void CNavarelParser::AppendBlock(CScriptBlock::Type type, std::string_view name, const CParams& params)
{
    m_scenario.Append(type, GetLine(), name, params);
}

std::string CNavarelParser::FromUtf8(std::string_view message) const
{
    return ConvertFromUtf8(GetCharset(), message);
}

void CNavarelParser::AppendMessage(std::string_view message)
{
    AppendBlock(CScriptBlock::Type::Message, message);
}

void CNavarelParser::CaptureLua(CParams& params)
{
    const char* const begin = GetCursor();
    // A raw scan: brackets and comments inside the Lua code are not interpreted.
    while (!AtEnd() && !StartsWith(LuaCloseTag))
        StepCharacter();
    // Without a closing tag the rest of the source is consumed and no script parameter is set, but
    // the tag block is still appended.
    if (AtEnd())
        return;
    params.insert_or_assign("script", std::string(begin, GetCursor()));
    // Steps over the closing tag so that it is not parsed as a tag of its own.
    StepBytes(LuaCloseTag.size());
}

// Leading blanks of a text run are dropped, except that an escaped blank
// keeps itself and the blanks after it: the count stops at the source
// blanks before the first escape that is followed by a blank.
std::size_t CNavarelParser::CountLeadingBlanksInSource(std::size_t textBlanks) const
{
    std::size_t sourceBlanks = 0;
    for (const char* source = m_textStart; source != GetDataEnd(); ++source) {
        if (*source == ' ') {
            ++sourceBlanks;
            continue;
        }
        // An escaped blank ends the count: the blanks before it are dropped, and the rest are
        // kept.
        if (*source == GetEscapeCharacter() && source + 1 != GetDataEnd() && source[1] == ' ')
            return sourceBlanks;
        // Any other character means no escaped blank leads the run, so the text's own count
        // stands.
        break;
    }
    return textBlanks;
}

void CNavarelParser::RunDirective(std::string_view name, const CParams& params)
{
    // An unknown '&' name produces a message with the name set between its two text parts.
    if (name == "&linetag")
        RunLineTagDirective(params);
    else if (name == "&scpsupport")
        RunScpSupportDirective(params);
    else if (name == "&autoinsert")
        RunAutoInsertDirective(params);
    else
        AppendMessage(
            FromUtf8(MessageUnknownDirectiveBefore).append(name).append(FromUtf8(MessageUnknownDirectiveAfter)));
}

void CNavarelParser::RunLineTagDirective(const CParams& params)
{
    const std::string* const prefix = FindParam(params, "prefix");
    // A missing or zero allow restores the default '*' prefix and turns bare commands off.
    if (!IsNonZeroDecimal(FindParam(params, "allow"))) {
        SetPrefixCharacters("*");
        SetBareCommands(BareCommands::Off);
    } else if (prefix != nullptr && !prefix->empty()) {
        // Only the first character of prefix is used, and it is added to the existing prefixes
        // instead of replacing '*'.
        AddPrefixCharacter((*prefix)[0]);
        SetBareCommands(BareCommands::Off);
    } else {
        // An allow without a usable prefix restores the settings of ConfigureLanguage.
        SetPrefixCharacters("*");
        SetBareCommands(BareCommands::On);
    }
}

void CNavarelParser::RunScpSupportDirective(const CParams& params)
{
    // A directive with no parameters clears the map, as mode=init does.
    if (params.empty()) {
        m_lineEndMap.clear();
        return;
    }
    const std::string* const mode = FindParam(params, "mode");
    if (mode == nullptr) {
        AppendMessage(FromUtf8(MessageBadScpSupportMode));
        return;
    }
    if (*mode == "init") {
        m_lineEndMap.clear();
        return;
    }
    // add and addsp are handled the same way here.
    if (*mode != "add" && *mode != "addsp") {
        AppendMessage(FromUtf8(MessageBadScpSupportMode));
        return;
    }
    const std::string* const command = FindParam(params, "command");
    std::string script;
    // A command starting with '@' always becomes a bare "@", whatever follows it.
    if (command != nullptr && !command->empty() && (*command)[0] == '@')
        script = "@";
    else
        script = "[" + (command != nullptr ? *command : std::string()) + "]";
    const std::string* const character = FindParam(params, "char");
    // Scripts pile up for each character: a second add for "." makes its entry "[l][r]", for
    // example. A missing char goes under the empty key that OnLineEnd falls back to.
    m_lineEndMap[character != nullptr ? *character : std::string()] += script;
}

void CNavarelParser::RunAutoInsertDirective(const CParams& params)
{
    const std::string* const target = FindParam(params, "target");
    // Without a target the directive does nothing.
    if (target == nullptr)
        return;
    const std::string* const command = FindParam(params, "command");
    std::string script = command != nullptr ? *command : std::string();
    // A missing command sets an empty script, which turns that insertion off; an unknown target is
    // ignored.
    if (*target == "blankline")
        m_blankLineScript = std::move(script);
    else if (*target == "linehead")
        m_lineHeadScript = std::move(script);
    else if (*target == "lineend")
        m_lineEndScript = std::move(script);
}

}  // namespace navarel
