/*
 * Scans scenario text with a per-byte class table that RebuildClasses builds from the configured
 * standalone characters, prefixes, brackets, comment markers and escape, and from the charset's
 * lead bytes. Parse walks the data and hands each piece to ParseTag, ParseLineCommand or
 * ParseText, and the virtual On hooks receive what they find. The cursor, end, line number and
 * line-head flag are shared state, and StepBytes is what advances the line counters. ParseInline
 * swaps in another string and restores everything afterwards. Scratch members keep their storage
 * from one tag, command or text run to the next.
 */
#include "SCRIPT/CScriptParser.h"

#include <algorithm>
#include <limits>

namespace navarel {

namespace {

// Stop sets hold a handful of characters; a plain loop beats a library
// search call per byte.
bool IsStopChar(std::string_view stopChars, char byte)
{
    for (const char stop : stopChars) {
        if (stop == byte)
            return true;
    }
    return false;
}

bool IsBareCommandStart(char byte)
{
    // A bare command starts with an ASCII letter or '&'.
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '&';
}

}  // namespace

CScriptParser::CScriptParser()
{
    // Builds the table here so that it is filled even before Init sets a charset.
    RebuildClasses();
}

void CScriptParser::Init(std::string_view data, Charset charset)
{
    // Scenario text ends at a NUL byte, as it always has for the engine's
    // NUL-terminated file buffers.
    const std::size_t terminator = data.find('\0');
    if (terminator != std::string_view::npos)
        data = data.substr(0, terminator);
    m_cursor = data.data();
    m_end = data.data() + data.size();
    m_line = 1;
    m_lineHead = 1;
    m_lineStep = 1;
    m_inlineParseActive = false;
    m_charset = charset;
    // Rebuilt here because which bytes are lead bytes depends on the charset.
    RebuildClasses();
}

void CScriptParser::Parse()
{
    while (!AtEnd()) {
        // Only tabs, carriage returns and comments are skipped here; a leading space falls through
        // to ParseText and becomes text.
        SkipBlank(Spaces::Keep, Newlines::Keep);
        if (AtEnd())
            break;
        const char byte = *m_cursor;
        if (HasClass(byte, ClassStandalone)) {
            OnStandaloneChar(byte);
            StepByte();
            continue;
        }
        if (HasClass(byte, ClassOpen)) {
            StepByte();
            ParseTag(byte);
            continue;
        }
        if (byte != '\n') {
            // Commands are recognised only at a line head, and an escape there forces text, so
            // "\@x" is read as text.
            if (m_lineHead != 0 && !HasClass(byte, ClassEscape)) {
                if (HasClass(byte, ClassPrefix)) {
                    StepByte();
                    ParseLineCommand(byte);
                    continue;
                }
                if (m_bareCommands == BareCommands::On && IsBareCommandStart(byte)) {
                    ParseLineCommand(0);
                    continue;
                }
            }
            ParseText();
            continue;
        }
        // A newline reached while the line head is still set means the line held nothing but tabs
        // or carriage returns, which leave the flag as it is.
        if (m_lineHead != 0)
            OnBlankLine();
        StepByte();
    }
}

void CScriptParser::ParseInline(std::string script)
{
    // The script is owned here: a directive inside it may replace the
    // parser's stored copy while it is being scanned.
    if (m_inlineParseActive)
        return;
    const char* const savedCursor = m_cursor;
    const char* const savedEnd = m_end;
    const std::int32_t savedLineHead = m_lineHead;
    m_cursor = script.data();
    m_end = script.data() + script.size();
    m_lineHead = 1;
    // A step of 0 keeps newlines in the script from advancing m_line, so its blocks carry the host
    // line's number.
    m_lineStep = 0;
    m_inlineParseActive = true;
    Parse();
    m_inlineParseActive = false;
    m_lineStep = 1;
    m_lineHead = savedLineHead;
    m_end = savedEnd;
    m_cursor = savedCursor;
}

void CScriptParser::ParseLineCommand(char prefix)
{
    // Allows a space between prefix and name, as in "@ wait".
    SkipBlank(Spaces::Skip, Newlines::Keep);
    std::string name;
    ReadToken(" \n", name);
    // A name that ends the line or the data has no items, so the last line
    // of a file reads the same with or without a final newline.
    // Items are read into the strings left from earlier commands, which
    // keep their storage.
    std::vector<std::string> items = std::move(m_itemScratch);
    std::size_t count = 0;
    if (!At('\n') && !AtEnd()) {
        SkipBlank(Spaces::Skip, Newlines::Keep);
        for (;;) {
            if (count == items.size())
                items.emplace_back();
            // Items are read raw: tabs and comment markers inside them stay as text, the escape is
            // still honoured, and "@wait 10,20" yields "10" and "20".
            ReadRaw(",\r\n", items[count++]);
            if (!At(','))
                break;
            StepByte();
        }
    }
    // The line end stays for the main loop, so the command is reported on
    // the line it is written on, whether lines end in "\n" or "\r\n".
    if (!name.empty())
        OnLineCommand(prefix, name, CItems(items).first(count));
    m_itemScratch = std::move(items);
}

void CScriptParser::ReportTag(char open, char close, std::string_view name, CParams& params)
{
    OnTag(open, close, name, params);
    // The hook may change params, so they are cleared before going back to the scratch for the
    // next tag.
    params.clear();
    m_paramScratch = std::move(params);
}

void CScriptParser::ParseTag(char open)
{
    const auto pair = m_brackets.find(open);
    if (pair == m_brackets.end())
        return;
    const char close = pair->second;
    // Keys also stop at '=', values do not, so "a=b=c" gives a the value "b=c".
    const char valueStops[] = {' ', '\n', close};
    const char keyStops[] = {' ', '\n', '=', close};

    SkipBlank(Spaces::Skip, Newlines::Keep);
    std::string name;
    ReadToken({valueStops, sizeof valueStops}, name);
    CParams params = std::move(m_paramScratch);
    params.clear();
    // "[wait]" is reported with no parameters, while "[]" reports nothing.
    if (At(close)) {
        StepByte();
        if (!name.empty())
            ReportTag(open, close, name, params);
        else
            m_paramScratch = std::move(params);
        return;
    }
    // Newlines are skipped between parameters, so a tag may span lines.
    SkipBlank(Spaces::Skip, Newlines::Skip);
    std::string key;
    std::string value;
    while (!AtEnd()) {
        ReadToken({keyStops, sizeof keyStops}, key);
        if (At(close)) {
            if (!key.empty())
                params.insert_or_assign(std::move(key), std::string());
            StepByte();
            ReportTag(open, close, name, params);
            return;
        }
        // Allows blanks around '=', as in "size = 3".
        if (!At('='))
            SkipBlank(Spaces::Skip, Newlines::Skip);
        if (!At('=')) {
            // A key with no '=' becomes a parameter with an empty value: "[font bold size=3]"
            // gives bold="" and size="3".
            if (!key.empty())
                params.insert_or_assign(std::move(key), std::string());
            continue;
        }
        StepByte();
        SkipBlank(Spaces::Skip, Newlines::Skip);
        // A quoted value is read up to the next '"', so spaces, newlines and the close bracket
        // stay inside it, and an escaped quote is kept as a quote.
        if (At('"')) {
            StepByte();
            ReadRaw("\"", value);
            if (!AtEnd())
                StepByte();
        } else {
            ReadToken({valueStops, sizeof valueStops}, value);
            if (At(close)) {
                if (!key.empty())
                    params.insert_or_assign(std::move(key), std::move(value));
                StepByte();
                ReportTag(open, close, name, params);
                return;
            }
        }
        // A key given twice keeps the later value.
        if (!key.empty())
            params.insert_or_assign(std::move(key), std::move(value));
        SkipBlank(Spaces::Skip, Newlines::Skip);
    }
    // The data ended inside the tag: it is dropped.
    m_paramScratch = std::move(params);
}

void CScriptParser::ParseText()
{
    if (m_lineHead != 0)
        OnLineHead();
    std::string text = std::move(m_textScratch);
    text.clear();
    const char* last = m_cursor;
    std::size_t lastLength = 0;
    for (;;) {
        const char* runLast = nullptr;
        // Fast path: copies bytes up to the next text-stop class; runLast is left on the first
        // byte of the run's last character.
        const char* const run = FindRunEnd(ClassTextStop, {}, runLast);
        if (run != m_cursor) {
            text.append(m_cursor, run);
            last = runLast;
            // Counting from that first byte to the run's end keeps a multi-byte last character
            // whole.
            lastLength = static_cast<std::size_t>(run - runLast);
            m_cursor = run;
            m_lineHead = 0;
        }
        if (AtEnd()) {
            OnText(text);
            break;
        }
        const char byte = *m_cursor;
        // A byte that only might start a comment, such as a lone '/' with a "//" marker, is
        // skipped by nothing and falls through to be taken as text.
        if (HasClass(byte, ClassSkipStart) && SkipBlank(Spaces::Keep, Newlines::Keep))
            continue;
        if (HasClass(byte, ClassStandalone | ClassOpen)) {
            OnText(text);
            break;
        }
        if (byte == '\n') {
            OnText(text);
            // The text goes back to the scratch first: the line end may
            // insert a script that reads text runs of its own.
            m_textScratch = std::move(text);
            // Called before the newline is stepped over, so m_line is still the text's line. The
            // view holds the line's last character, or is empty when none was read.
            OnLineEnd({last, lastLength});
            StepByte();
            return;
        }
        // The escaped character is taken as text whatever it is, so "\[" gives "[". An escape at
        // the end of the data is dropped.
        if (HasClass(byte, ClassEscape)) {
            StepByte();
            if (AtEnd())
                continue;
        }
        last = m_cursor;
        lastLength = CurrentCharacterLength();
        text.append(last, lastLength);
        StepBytes(lastLength);
    }
    m_textScratch = std::move(text);
}

const char* CScriptParser::FindRunEnd(std::uint8_t stopClasses, std::string_view stopChars, const char*& last) const
{
    // Lead bytes are taken out of the stops; multi-byte characters are stepped over using the
    // trail count instead.
    const std::uint8_t stops = stopClasses & static_cast<std::uint8_t>(~ClassLead);
    const char* position = m_cursor;
    while (position != m_end) {
        const auto byte = static_cast<std::uint8_t>(*position);
        if ((m_classes[byte] & stops) != 0)
            break;
        const std::size_t trail = m_trailBytes[byte];
        if (trail == 0) {
            if (!stopChars.empty() && IsStopChar(stopChars, static_cast<char>(byte)))
                break;
            last = position++;
            continue;
        }
        // A character cut off by the end of the data is clamped to the bytes that remain.
        const std::size_t length = std::min<std::size_t>(1 + trail, static_cast<std::size_t>(m_end - position));
        bool newline = false;
        // A trail byte equal to '\n' ends the run before that character, so a malformed character
        // never swallows a line break.
        for (std::size_t i = 1; i < length; ++i)
            newline |= position[i] == '\n';
        if (newline)
            break;
        last = position;
        position += length;
    }
    return position;
}

bool CScriptParser::SkipBlank(Spaces spaces, Newlines newlines)
{
    bool skipped = false;
    while (m_cursor != m_end) {
        const char byte = *m_cursor;
        if (byte == '\t' || byte == '\r') {
            // Tabs and carriage returns leave the line head as it is.
            ++m_cursor;
        } else if ((byte == ' ' && spaces == Spaces::Skip) || (byte == '\n' && newlines == Newlines::Skip)) {
            StepByte();
        } else if (!HasClass(byte, ClassSkipStart) || !SkipComment()) {
            break;
        }
        skipped = true;
    }
    return skipped;
}

bool CScriptParser::SkipComment()
{
    // Line comment markers are tried before block comment markers, and the first one that matches
    // wins.
    for (const std::string& marker : m_lineComments) {
        if (!StartsWith(marker))
            continue;
        StepBytes(marker.size());
        // The newline itself is left in place, so the main loop still sees the line end. Because
        // the comment clears the line head, a line holding only a comment is not reported as
        // blank.
        while (m_cursor != m_end && *m_cursor != '\n') {
            if (HasClass(*m_cursor, ClassLead)) {
                StepCharacter();
            } else {
                ++m_cursor;
                m_lineHead = 0;
            }
        }
        return true;
    }
    for (const auto& [open, close] : m_blockComments) {
        if (!StartsWith(open))
            continue;
        StepBytes(open.size());
        while (m_cursor != m_end) {
            // A block comment may span lines, which StepCharacter counts; one with no close runs
            // to the end of the data.
            if (StartsWith(close)) {
                StepBytes(close.size());
                break;
            }
            StepCharacter();
        }
        return true;
    }
    return false;
}

void CScriptParser::ReadRaw(std::string_view stopChars, std::string& out)
{
    ReadUntil(stopChars, out, Skipped::Read);
}

void CScriptParser::ReadToken(std::string_view stopChars, std::string& out)
{
    ReadUntil(stopChars, out, Skipped::Stop);
}

void CScriptParser::ReadUntil(std::string_view stopChars, std::string& out, Skipped skipped)
{
    out.clear();
    const std::uint8_t stopClasses = ClassEscape | ClassNewline | ClassSkipStart;
    while (m_cursor != m_end) {
        const char* last = nullptr;
        const char* const run = FindRunEnd(stopClasses, stopChars, last);
        if (run != m_cursor) {
            out.append(m_cursor, run);
            m_cursor = run;
            m_lineHead = 0;
            if (AtEnd())
                return;
        }
        // In a token, a tab, carriage return or comment ends it; in a raw read they are taken as
        // text.
        if (skipped == Skipped::Stop && SkipBlank(Spaces::Keep, Newlines::Keep))
            return;
        const char byte = *m_cursor;
        // A lead byte is never a stop character. A newline is not one either unless it is listed,
        // so a quoted value read raw may contain newlines.
        if (!HasClass(byte, ClassLead) && IsStopChar(stopChars, byte))
            return;
        if (HasClass(byte, ClassEscape)) {
            StepByte();
            if (AtEnd())
                return;
        }
        TakeCharacter(out);
    }
}

void CScriptParser::TakeCharacter(std::string& out)
{
    const std::size_t length = CurrentCharacterLength();
    out.append(m_cursor, length);
    StepBytes(length);
}

void CScriptParser::StepCharacter()
{
    StepBytes(CurrentCharacterLength());
}

std::size_t CScriptParser::CurrentCharacterLength() const
{
    return CharacterLength(m_charset, m_cursor, static_cast<std::size_t>(m_end - m_cursor));
}

void CScriptParser::StepBytes(std::size_t count)
{
    for (; count != 0 && m_cursor != m_end; --count, ++m_cursor) {
        if (*m_cursor == '\n') {
            // m_line stops growing at the int32 maximum instead of overflowing.
            if (m_line < std::numeric_limits<std::int32_t>::max())
                m_line += m_lineStep;
            m_lineHead = 1;
        } else {
            m_lineHead = 0;
        }
    }
}

void CScriptParser::SetStandaloneCharacters(std::string_view characters)
{
    // Every setter rebuilds the class table at once, so changes hold from the next byte scanned.
    m_standalone = characters;
    RebuildClasses();
}

void CScriptParser::SetPrefixCharacters(std::string_view characters)
{
    m_prefixes = characters;
    RebuildClasses();
}

void CScriptParser::AddPrefixCharacter(char character)
{
    m_prefixes += character;
    RebuildClasses();
}

void CScriptParser::AddBracketPair(char open, char close)
{
    // A second pair with the same opening character replaces the closing one.
    m_brackets.insert_or_assign(open, close);
    RebuildClasses();
}

void CScriptParser::AddLineCommentMarker(std::string marker)
{
    // Empty markers are refused because RebuildClasses reads their first byte.
    if (marker.empty())
        return;
    m_lineComments.push_back(std::move(marker));
    RebuildClasses();
}

void CScriptParser::AddBlockCommentMarkers(std::string open, std::string close)
{
    if (open.empty())
        return;
    m_blockComments.emplace_back(std::move(open), std::move(close));
    RebuildClasses();
}

void CScriptParser::SetEscapeCharacter(char escape)
{
    m_escape = escape;
    RebuildClasses();
}

void CScriptParser::RebuildClasses()
{
    m_classes.fill(0);
    for (unsigned byte = 0; byte < 256; ++byte) {
        // A non-zero trail count marks a lead byte, and later marks cannot override it.
        m_trailBytes[byte] = static_cast<std::uint8_t>(TrailByteCount(m_charset, static_cast<std::uint8_t>(byte)));
        if (m_trailBytes[byte] != 0)
            m_classes[byte] = ClassLead;
    }
    // A byte that starts a multi-byte character is never a marker.
    const auto mark = [this](char byte, std::uint8_t classes) {
        std::uint8_t& entry = m_classes[static_cast<std::uint8_t>(byte)];
        if ((entry & ClassLead) == 0)
            entry |= classes;
    };
    mark('\n', ClassNewline);
    mark('\t', ClassSkipStart);
    mark('\r', ClassSkipStart);
    for (const std::string& marker : m_lineComments)
        mark(marker[0], ClassSkipStart);
    for (const auto& markers : m_blockComments)
        mark(markers.first[0], ClassSkipStart);
    for (const char byte : m_standalone)
        mark(byte, ClassStandalone);
    for (const char byte : m_prefixes)
        mark(byte, ClassPrefix);
    for (const auto& pair : m_brackets)
        mark(pair.first, ClassOpen);
    mark(m_escape, ClassEscape);
}

}  // namespace navarel
