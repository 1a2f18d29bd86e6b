/*
 * Parses ini text in one pass with a small state machine, reading one charset character at a time
 * so multi-byte characters are copied whole. Keys and values gather in a per-section map, which is
 * stored under its name when the next "[" or the end of the text is reached. Entries before any
 * section land under the empty name. GetString, GetInt and GetBool look values up through Find.
 */
#include "FILE/CIni.h"

#include "FILE/DecimalText.h"

namespace navarel {

namespace {

// LineStart skips blanks and picks the kind of line; Section and Key gather text until "]" or "=";
// Value runs to the line end; Comment drops everything.
enum class ScanState { LineStart, Section, Key, Value, Comment };

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Strips spaces, tabs, CR and LF from both ends; an all-blank text becomes empty.
std::string Trim(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

}  // namespace

std::string CIni::GetString(std::string_view section, std::string_view key, const std::string& defaultValue) const
{
    const std::string* value = Find(section, key);
    return value ? *value : defaultValue;
}

int CIni::GetInt(std::string_view section, std::string_view key, int defaultValue) const
{
    const std::string* value = Find(section, key);
    if (!value || value->empty())
        return defaultValue;
    // The text is read by ParseLeadingDecimal; a value of only spaces is not empty, so it is
    // parsed rather than giving the default.
    return ParseLeadingDecimal(*value);
}

bool CIni::GetBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    const std::string* value = Find(section, key);
    if (!value || value->empty())
        return defaultValue;
    // Any nonzero leading number is true.
    return ParseLeadingDecimal(*value) != 0;
}

void CIni::Parse(std::string_view text)
{
    m_sections.clear();
    m_malformedLines.clear();
    int line = 1;
    std::string sectionName;
    CEntries entries;
    std::string key;
    std::string value;
    ScanState state = ScanState::LineStart;

    // Key and value are trimmed, and a key seen twice in one section keeps its last value.
    const auto storePair = [&] {
        entries.insert_or_assign(Trim(key), Trim(value));
        key.clear();
        value.clear();
    };

    std::size_t position = 0;
    while (position < text.size()) {
        const char c = text[position];
        // Characters are measured by the charset, so a trail byte equal to "\\", "=" or "]" is
        // copied as part of its character.
        const std::size_t length = CharacterLength(m_charset, text.data() + position, text.size() - position);
        const std::string_view character = text.substr(position, length);
        position += length;

        const bool single = length == 1;
        if (single && c == '\r' && state != ScanState::Comment)
            continue;  // CR belongs to no name, key or value; at line start it is a blank
        const bool lineEnds = single && c == '\n';
        // A line end while still in a section name or key marks that line once; the scan then
        // carries on into the next line.
        if (lineEnds && (state == ScanState::Section || state == ScanState::Key) &&
            (m_malformedLines.empty() || m_malformedLines.back() != line))
            m_malformedLines.push_back(line);

        switch (state) {
        case ScanState::LineStart:
            if (IsBlank(c))
                break;
            if (c == '[') {
                // The section gathered so far is stored before the new one starts. With
                // insert_or_assign, a repeated section name replaces all earlier entries under it,
                // so "[a]\nx=1\n[a]\ny=2" leaves only y.
                m_sections.insert_or_assign(std::move(sectionName), std::move(entries));
                sectionName.clear();
                entries.clear();
                state = ScanState::Section;
            } else if (c == ';') {
                state = ScanState::Comment;
            } else {
                // The character is the key's first: scan it again in the key state.
                position -= length;
                state = ScanState::Key;
            }
            break;
        case ScanState::Section:
        case ScanState::Key: {
            const bool inSection = state == ScanState::Section;
            std::string& target = inSection ? sectionName : key;
            if (single && c == (inSection ? ']' : '=')) {
                // After "]" the state returns to the line start, so text after it on the same line
                // is scanned as a new line: "[a]x=1" stores x in section a.
                state = inSection ? ScanState::LineStart : ScanState::Value;
            } else if (single && c == '\\') {
                // The next character, whole, is taken literally; at the end of
                // the text there is none.
                const std::size_t escaped = CharacterLength(m_charset, text.data() + position, text.size() - position);
                // For example, "a\\=b=1" stores key "a=b" with value "1".
                target.append(text.substr(position, escaped));
                position += escaped;
            } else {
                target.append(character);
            }
            break;
        }
        case ScanState::Value:
            // A ";" inside a value is kept; comments are only recognised at the start of a line.
            if (single && c == '\n') {
                storePair();
                state = ScanState::LineStart;
            } else {
                value.append(character);
            }
            break;
        case ScanState::Comment:
            if (single && c == '\n')
                state = ScanState::LineStart;
            break;
        }
        if (lineEnds)
            ++line;
    }
    // A last line without a line end was not judged in the loop.
    if ((state == ScanState::Section || (state == ScanState::Key && !key.empty())) && text.back() != '\n')
        m_malformedLines.push_back(line);

    // A last key without a line end is stored, and one without "=" gets an empty value.
    if ((state == ScanState::Key || state == ScanState::Value) && !key.empty())
        storePair();
    // The final section is always stored, even when empty, so the empty-named section exists after
    // any parse.
    m_sections.insert_or_assign(std::move(sectionName), std::move(entries));
}

const std::string* CIni::Find(std::string_view section, std::string_view key) const
{
    // The maps compare with std::less<>, so lookups take string views without building strings.
    const auto foundSection = m_sections.find(section);
    if (foundSection == m_sections.end())
        return nullptr;
    const auto foundKey = foundSection->second.find(key);
    return foundKey == foundSection->second.end() ? nullptr : &foundKey->second;
}

}  // namespace navarel
