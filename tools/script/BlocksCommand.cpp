/*
 * Runs the "blocks" subcommand. It parses the shared scenario options, moves into the game folder,
 * and loads one scenario into script blocks. It then prints each block on its own line as its line
 * number, numeric block type and comma form, separated by tabs. Usage errors return 2 with the
 * usage text, and failures while working return 1.
 */
#include "BlocksCommand.h"

#include "SCRIPT/ScenarioLoader.h"
#include "ScenarioOptions.h"

#include <ostream>
#include <string>

namespace navarel::tools {

namespace {

constexpr const char* BlocksUsage = "usage: navarel-script blocks [--game=DIR] [--charset=sjis|utf8] FILE\n";

// Exit status 2 marks a bad command line, and the usage text follows the message.
int BlocksUsageError(std::ostream& error, std::string_view message)
{
    error << "navarel-script blocks: " << message << "\n" << BlocksUsage;
    return 2;
}

}  // namespace

int RunBlocksCommand(const std::vector<std::string_view>& arguments, std::ostream& out, std::ostream& error)
{
    CScenarioOptions options;
    std::string message;
    // True on failure, with the reason in message.
    if (ParseScenarioOptions(arguments, options, message))
        return BlocksUsageError(error, message);
    if (options.operands.size() != 1)
        return BlocksUsageError(error, "expected one scenario FILE");
    // Done before loading, so the scenario name is looked up inside the game folder.
    if (EnterGameFolder(options, message)) {
        error << "navarel-script blocks: " << message << "\n";
        return 1;
    }
    const std::string name(options.operands.front());
    std::vector<CScriptBlock> blocks;
    // True when the scenario cannot be opened.
    if (LoadScenario(name, *options.charset, blocks)) {
        error << "navarel-script blocks: cannot open " << name << " in game folder " << options.gameFolder << "\n";
        return 1;
    }
    for (const CScriptBlock& block : blocks) {
        const std::string comma = block.ToCommaForm(*options.charset);
        out << block.GetLine() << '\t' << static_cast<int>(block.GetType()) << '\t';
        // Written with write, so every byte of the comma form goes out, including any zero bytes.
        out.write(comma.data(), static_cast<std::streamsize>(comma.size()));
        out << '\n';
    }
    out.flush();
    // Exit status 1 when the output stream failed at any point.
    return out ? 0 : 1;
}

}  // namespace navarel::tools
