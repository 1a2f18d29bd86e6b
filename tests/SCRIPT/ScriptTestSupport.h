/*
 * Helpers shared by the script tests: a gtest printer for blocks, short constructors for each
 * block type, and a parser subclass that exposes the bare-command switch. ParseScenario runs one
 * complete parse and returns the resulting blocks.
 */
#pragma once

#include "FILE/CIni.h"
#include "SCRIPT/CNavarelParser.h"

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

// Blocks print as "line:type:comma form" with bytes outside ASCII in hex, so
// a failing comparison shows Shift_JIS text readably.
inline void PrintTo(const CScriptBlock& block, std::ostream* out)
{
    *out << block.GetLine() << ':' << static_cast<int>(block.GetType()) << ':';
    // The comma form is built with Shift_JIS, and each byte outside printable ASCII 0x20 to 0x7E
    // is printed as \xNN; for example byte 0x95 prints as \x95.
    for (const char byte : block.ToCommaForm(Charset::ShiftJis)) {
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x20 && value < 0x7F) {
            *out << byte;
        } else {
            // "\xFF" plus its terminator needs five bytes, so eight is enough for any value.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", value);
            *out << hex;
        }
    }
}

namespace test {

using Type = CScriptBlock::Type;
using Params = CScriptBlock::CParams;

inline CScriptBlock Text(int line, std::string text)
{
    return {Type::Text, line, std::move(text)};
}
inline CScriptBlock Label(int line, std::string name)
{
    return {Type::Label, line, std::move(name)};
}
// params defaults to empty for tags written without parameters.
inline CScriptBlock Tag(int line, std::string name, Params params = {})
{
    return {Type::Tag, line, std::move(name), std::move(params)};
}
inline CScriptBlock Message(int line, std::string message)
{
    return {Type::Message, line, std::move(message)};
}

// The scenario parser with its bare-command switch reachable, for cases that
// show text beginning with an ASCII letter.
class TestParser : public CNavarelParser {
public:
    using CNavarelParser::CNavarelParser;
    using CScriptParser::SetBareCommands;
};

// Parses INI text into a shared read-only CIni. Shift_JIS is the default, matching the charset
// scenarios default to in the loader tests.
inline std::shared_ptr<const CIni> MakeTagSettings(std::string_view iniText, Charset charset = Charset::ShiftJis)
{
    auto settings = std::make_shared<CIni>(charset);
    settings->Parse(iniText);
    return settings;
}

enum class Bare { On, Off };

inline std::vector<CScriptBlock> ParseScenario(std::string_view source, Charset charset = Charset::Utf8,
    std::shared_ptr<const CIni> tagSettings = nullptr, Bare bare = Bare::On)
{
    // The settings are handed to the parser before Init. Bare::On makes no call and leaves the
    // parser's default, and TakeBlocks hands over the finished block list after Parse.
    TestParser parser(std::move(tagSettings));
    if (bare == Bare::Off)
        parser.SetBareCommands(CScriptParser::BareCommands::Off);
    parser.Init(source, charset);
    parser.Parse();
    return parser.TakeBlocks().ToBlocks();
}

}  // namespace test
}  // namespace navarel
