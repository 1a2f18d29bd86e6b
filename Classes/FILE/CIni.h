#pragma once

#include "FILE/Charset.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

// An ini text: sections of key = value lines. Keys and section names are byte
// strings compared exactly; multi-byte characters of the charset are copied
// whole, so their trail bytes never act as syntax.
class CIni {
public:
    using CEntries = std::map<std::string, std::string, std::less<>>;
    using CSections = std::map<std::string, CEntries, std::less<>>;

    explicit CIni(Charset charset = Charset::ShiftJis) : m_charset(charset) { }
    virtual ~CIni() = default;

    const CSections& GetSections() const { return m_sections; }
    // The stored value, also when it is empty; the default when the section
    // or key is missing.
    std::string GetString(std::string_view section, std::string_view key, const std::string& defaultValue) const;
    // The default when the value is missing or empty; text that is not a
    // number reads as 0.
    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;
    bool GetBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // Replaces every section with the content of the text.
    void Parse(std::string_view text);
    // The numbers (from 1) of the lines of the last parsed text that are
    // neither blank, a [section], a ; comment nor KEY=VALUE: a section name
    // without "]" or a key without "=" before the line's end. They are
    // parsed as always (a key goes on into the next line); the list is for
    // telling the game maker.
    const std::vector<int>& GetMalformedLines() const { return m_malformedLines; }

private:
    const std::string* Find(std::string_view section, std::string_view key) const;

    Charset m_charset = Charset::ShiftJis;
    CSections m_sections;
    std::vector<int> m_malformedLines;
};

}  // namespace navarel
