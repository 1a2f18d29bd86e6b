#pragma once

#include "FILE/CIni.h"
#include "SCRIPT/CParsedScenario.h"
#include "SCRIPT/CScriptParser.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace navarel {

// The scenario parser: configures the scanner for the scenario language
// ("@" stands alone, "*" opens a label, tags in "[" "]", comments "//", ";"
// and "/* */", the backslash escapes) and turns what it finds into blocks.
// It also runs the preprocessor: line tags whose parameter names come from
// "tag.ini", the "&" directives, and scripts inserted at blank lines, at the
// head and at the end of text lines. A parser serves one file; directives
// hold from where they stand to the end of that file.
class CNavarelParser : public CScriptParser {
public:
    // Reads "tag.ini", in the scenario's charset, through the game file
    // system; without it, line tags that carry items become messages.
    explicit CNavarelParser(Charset charset = Charset::ShiftJis);
    // Uses the given tag settings instead (null: none), for callers that
    // parse many texts with one set of settings.
    explicit CNavarelParser(std::shared_ptr<const CIni> tagSettings);

    const CParsedScenario& GetBlocks() const { return m_scenario; }
    // The tag settings read from "tag.ini", or null when it is missing.
    static std::shared_ptr<const CIni> LoadTagSettings(Charset charset);

    CParsedScenario TakeBlocks() { return std::move(m_scenario); }

    // Also sizes the block storage for the data, so a long scenario does not
    // grow it many times over.
    void Init(std::string_view data, Charset charset) override;

protected:
    void OnStandaloneChar(char ch) override;
    void OnLineCommand(char prefix, std::string_view name, CItems items) override;
    void OnTag(char open, char close, std::string_view name, CParams& params) override;
    void OnLineHead() override;
    void OnText(std::string_view text) override;
    void OnLineEnd(std::string_view lastChar) override;
    void OnBlankLine() override;
    void ParseText() override;

private:
    void ConfigureLanguage();
    void AppendBlock(CScriptBlock::Type type, std::string_view name, const CParams& params = {});
    // The parser's messages are UTF-8 in the source; blocks carry them in
    // the scenario's charset like every other text.
    std::string FromUtf8(std::string_view message) const;
    void AppendMessage(std::string_view message);
    void CaptureLua(CParams& params);
    void RunDirective(std::string_view name, const CParams& params);
    void RunLineTagDirective(const CParams& params);
    void RunScpSupportDirective(const CParams& params);
    void RunAutoInsertDirective(const CParams& params);
    std::size_t CountLeadingBlanksInSource(std::size_t textBlanks) const;

    CParsedScenario m_scenario;
    // The parameters a line tag collects into, kept from one to the next.
    CParams m_lineTagScratch;
    std::string m_blankLineScript;
    std::string m_lineHeadScript;
    std::string m_lineEndScript;
    // Last character of a text line (all its bytes) to the script inserted
    // after it; the empty key serves every other character.
    std::map<std::string, std::string, std::less<>> m_lineEndMap;
    std::shared_ptr<const CIni> m_tagSettings;
    // Where in the data the current text run began.
    const char* m_textStart = nullptr;
};

}  // namespace navarel
