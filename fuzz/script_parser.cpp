// Parses arbitrary bytes as a scenario in each charset, with line tags mapped
// by tag settings so the preprocessor paths run too, and checks what every
// block must satisfy: a line inside the data, and a save record that reads
// back to the same block.
#include "FILE/CIni.h"
#include "SCRIPT/CNavarelParser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

// Fixed ini text, parsed in the given charset. Each section lists a tag's parameter names by
// index, e.g. [chara] maps 0 to name, 1 to face and 2 to pos.
std::shared_ptr<const navarel::CIni> MakeTagSettings(navarel::Charset charset)
{
    auto settings = std::make_shared<navarel::CIni>(charset);
    settings->Parse("[chara]\n0=name\n1=face\n2=pos\n"
                    "[se]\n0=file\n"
                    "[lua]\n0=file\n"
                    "[&autoinsert]\n0=target\n1=command\n"
                    "[&scpsupport]\n0=mode\n1=char\n2=command\n"
                    "[&linetag]\n0=allow\n1=prefix\n");
    return settings;
}

// std::abort still runs when NDEBUG is defined, unlike assert, so every check stays live in any
// build.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Lines are counted only up to the first zero byte, which gives the upper bound for block
    // lines. With no zero byte, find returns npos and substr keeps the whole text.
    const std::string_view scanned = text.substr(0, text.find('\0'));
    // Example: "a\nb" gives 2, and "a\nb\0\n" also gives 2, because the newline after the zero
    // byte is not counted.
    const auto lineCount = 1 + std::count(scanned.begin(), scanned.end(), '\n');

    // Static, so the settings are built once and shared by all runs. They are indexed by the
    // integer value of Charset, so the array order must match those values.
    static const std::shared_ptr<const navarel::CIni> tagSettings[] = {
        MakeTagSettings(navarel::Charset::ShiftJis),
        MakeTagSettings(navarel::Charset::EucJp),
        MakeTagSettings(navarel::Charset::Utf8),
    };
    for (const navarel::Charset charset :
        {navarel::Charset::ShiftJis, navarel::Charset::EucJp, navarel::Charset::Utf8}) {
        navarel::CNavarelParser parser(tagSettings[static_cast<int>(charset)]);
        parser.Init(text, charset);
        parser.Parse();
        const navarel::CParsedScenario& blocks = parser.GetBlocks();
        for (std::size_t index = 0; index < blocks.size(); ++index) {
            // Each block is checked against the scenario's own per-index accessors, then its line
            // range, then a save record that must read back equal.
            const navarel::CScriptBlock block = blocks.GetBlock(index);
            Check(block.GetType() == blocks.GetType(index) && block.GetName() == blocks.GetName(index));
            for (const auto& [key, value] : block.GetParams())
                Check(blocks.FindParam(index, key) == value);
            Check(block.GetLine() >= 1 && block.GetLine() <= lineCount);
            navarel::CSerializer out;
            block.Serialize(out);
            const std::vector<std::uint8_t> record = out.GetBytes();
            navarel::CSerializer in;
            // Attach returns true on failure, so a record that was just written and then refused
            // aborts.
            Check(!in.Attach(record.data(), static_cast<std::uint32_t>(record.size())));
            navarel::CScriptBlock copy;
            copy.Deserialize(in);
            Check(copy == block);
            Check(block.ToCommaForm(charset).size() >= block.GetName().size());
        }
    }
    return 0;
}
