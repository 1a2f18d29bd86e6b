#pragma once

#include "FILE/Charset.h"
#include "SCRIPT/CScriptBlock.h"

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace navarel {

// A table-driven scanner for bracketed-tag scenario text. It knows character
// classes (characters that form a tag by themselves, line-command prefixes,
// bracket pairs, comment markers, an escape character) and reports what it
// recognises through hooks; a derived parser configures the tables and turns
// the hooks into blocks.
//
// Scanning is byte-wise, but a multi-byte character of the charset is always
// stepped over whole and never compared against any marker, so a trail byte
// such as 0x5C in Shift_JIS is plain text. The scanner never fails and never
// reads past the data: whatever matches no construct is text.
class CScriptParser {
public:
    using CParams = CScriptBlock::CParams;
    using CItems = std::span<const std::string>;
    enum class Spaces { Keep, Skip };
    enum class Newlines { Keep, Skip };
    enum class BareCommands { Off, On };

    CScriptParser();
    CScriptParser(const CScriptParser&) = delete;
    CScriptParser& operator=(const CScriptParser&) = delete;
    virtual ~CScriptParser() = default;

    // The line the cursor is on, counting from 1.
    std::int32_t GetLine() const { return m_line; }

    // Points the scanner at the data, which ends at its first NUL byte or
    // at its size, whichever comes first. The bytes must outlive Parse.
    virtual void Init(std::string_view data, Charset charset);
    virtual void Parse();
    // Parses an inserted script in place, as if it stood at the cursor, and
    // then returns to the data. Blocks it produces carry the current line of
    // the data. Does nothing while another inserted script is being parsed,
    // so insertion never nests.
    void ParseInline(std::string script);

protected:
    Charset GetCharset() const { return m_charset; }
    // Hooks; the scanner itself does nothing with what it finds.
    virtual void OnStandaloneChar(char) { }
    // prefix is 0 for a bare command (a line starting with a letter or "&").
    // The names, texts and parameters handed to hooks are the scanner's
    // reused storage, valid only during the call; a hook may change the
    // parameters.
    virtual void OnLineCommand(char /*prefix*/, std::string_view /*name*/, CItems /*items*/) { }
    virtual void OnTag(char /*open*/, char /*close*/, std::string_view /*name*/, CParams& /*params*/) { }
    // A text run starts at the head of a line.
    virtual void OnLineHead() { }
    virtual void OnText(std::string_view /*text*/) { }
    // A text run ended with a newline; lastChar holds every byte of the last
    // character taken into the run.
    virtual void OnLineEnd(std::string_view /*lastChar*/) { }
    // A newline with nothing but tabs and carriage returns before it.
    virtual void OnBlankLine() { }

    virtual void ParseLineCommand(char prefix);
    virtual void ParseTag(char open);
    virtual void ParseText();

    // Skips tabs, carriage returns and comments, and blanks and newlines
    // when asked; true when anything was skipped.
    bool SkipBlank(Spaces spaces, Newlines newlines);
    // Reads up to a stop character (not consumed) or the end of data. The
    // escape character makes the next character literal. ReadToken also
    // stops after a tab, carriage return or comment, which it consumes.
    void ReadRaw(std::string_view stopChars, std::string& out);
    void ReadToken(std::string_view stopChars, std::string& out);

    // The scanner's tables; a derived parser sets them in its constructor and
    // may change them while parsing.
    void SetStandaloneCharacters(std::string_view characters);
    void SetPrefixCharacters(std::string_view characters);
    void AddPrefixCharacter(char character);
    void SetBareCommands(BareCommands bareCommands) { m_bareCommands = bareCommands; }
    void AddBracketPair(char open, char close);
    void AddLineCommentMarker(std::string marker);
    void AddBlockCommentMarkers(std::string open, std::string close);
    void SetEscapeCharacter(char escape);

    bool AtEnd() const { return m_cursor == m_end; }
    const char* GetCursor() const { return m_cursor; }
    const char* GetDataEnd() const { return m_end; }
    char GetEscapeCharacter() const { return m_escape; }
    bool StartsWith(std::string_view marker) const
    {
        return !marker.empty() && m_cursor != m_end && *m_cursor == marker[0] &&
            static_cast<std::size_t>(m_end - m_cursor) >= marker.size() &&
            marker.compare(0, marker.size(), m_cursor, marker.size()) == 0;
    }
    // Moves over one whole character, counting newlines.
    void StepCharacter();
    // Moves over count bytes (at most to the end), counting newlines.
    void StepBytes(std::size_t count);

private:
    enum : std::uint8_t {
        ClassStandalone = 1 << 0,
        ClassOpen = 1 << 1,
        ClassPrefix = 1 << 2,
        ClassEscape = 1 << 3,
        ClassSkipStart = 1 << 4,  // tab, carriage return, first byte of a comment marker
        ClassNewline = 1 << 5,
        ClassLead = 1 << 6,  // starts a multi-byte character
    };
    // A text run must look at a byte of any of these classes; other bytes
    // are copied in bulk.
    static constexpr std::uint8_t ClassTextStop =
        ClassStandalone | ClassOpen | ClassEscape | ClassSkipStart | ClassNewline | ClassLead;

    void RebuildClasses();
    bool HasClass(char byte, std::uint8_t classes) const
    {
        return (m_classes[static_cast<std::uint8_t>(byte)] & classes) != 0;
    }
    std::size_t CurrentCharacterLength() const;
    // The end of the run of ordinary characters from the cursor: characters
    // that need no look, single-byte or multi-byte, up to the first byte of
    // one of the classes given (lead bytes do not count) or a multi-byte
    // character holding a newline. last is set to the start of the run's
    // last character, if any.
    const char* FindRunEnd(std::uint8_t stopClasses, std::string_view stopChars, const char*& last) const;
    void StepByte() { StepBytes(1); }
    bool SkipComment();
    // What a token read does where SkipBlank would skip something.
    enum class Skipped { Read, Stop };
    void ReadUntil(std::string_view stopChars, std::string& out, Skipped skipped);
    void TakeCharacter(std::string& out);
    bool At(char byte) const { return m_cursor != m_end && *m_cursor == byte; }
    void ReportTag(char open, char close, std::string_view name, CParams& params);

    const char* m_cursor = nullptr;
    const char* m_end = nullptr;
    std::int32_t m_line = 1;
    // Non-zero while nothing but newlines, tabs and carriage returns has
    // been consumed on the current line.
    std::int32_t m_lineHead = 1;
    // 1, or 0 while an inserted script is parsed so its newlines do not
    // move the file's line count.
    std::int32_t m_lineStep = 1;
    Charset m_charset = Charset::ShiftJis;
    std::string m_standalone;
    std::string m_prefixes;
    std::map<char, char> m_brackets;
    std::vector<std::string> m_lineComments;
    std::vector<std::pair<std::string, std::string>> m_blockComments;
    BareCommands m_bareCommands = BareCommands::On;
    char m_escape = '\\';
    bool m_inlineParseActive = false;
    std::array<std::uint8_t, 256> m_classes {};
    std::array<std::uint8_t, 256> m_trailBytes {};
    // Storage the tag, line command and text run being read collect into,
    // kept from one to the next so reading them does not allocate. A hook
    // that parses more text meanwhile finds them taken and uses storage of
    // its own.
    CParams m_paramScratch;
    std::vector<std::string> m_itemScratch;
    std::string m_textScratch;
};

}  // namespace navarel
