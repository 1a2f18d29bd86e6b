// navarel-script: scenario tools for game makers and tests. Each command is
// one entry of the table below, implemented in its own source file.
#include "BlocksCommand.h"
#include "EvalCommand.h"
#include "LintCommand.h"

#include <iostream>
#include <ostream>
#include <string_view>
#include <vector>

namespace {

// One subcommand: main matches name against the first argument and hands the remaining arguments,
// stdout and stderr to run, whose result becomes the exit status.
struct CCommand {
    std::string_view name;
    int (*run)(const std::vector<std::string_view>& arguments, std::ostream& out, std::ostream& error);
};

// Searched from the start, so if a name appeared twice only its first entry would ever run.
constexpr CCommand Commands[] = {
    {"blocks", navarel::tools::RunBlocksCommand},
    {"eval", navarel::tools::RunEvalCommand},
    {"lint", navarel::tools::RunLintCommand},
};

constexpr const char* Usage = "usage:\n"
                              "  navarel-script blocks [--game=DIR] [--charset=sjis|utf8] FILE\n"
                              "  navarel-script eval [--charset=sjis|utf8] [NAME=VALUE ...] EXPRESSION\n"
                              "  navarel-script lint [--game=DIR] [--charset=sjis|utf8] [FILE ...]\n";

}  // namespace

int main(int argc, char** argv)
{
    // With no command, or an unknown one, control falls through to print the usage and exit with
    // status 2.
    if (argc >= 2) {
        const std::string_view name = argv[1];
        for (const CCommand& command : Commands) {
            // The command gets argv from index 2 on, so "navarel-script lint a.txt" passes just
            // {"a.txt"}.
            if (command.name == name)
                return command.run(std::vector<std::string_view>(argv + 2, argv + argc), std::cout, std::cerr);
        }
        std::cerr << "navarel-script: unknown command " << name << "\n";
    }
    std::cerr << Usage;
    return 2;
}
