// navarel-pack: writes, lists and reads pack archives the way the engine does.
#include "pack/CPackArchiveWriter.h"

#include "APPLICATION/StartUp.h"
#include "FILE/CPackFile.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using navarel::CPackArchiveWriter;
using navarel::CPackFile;

// Joined to the game folder to give ChooseDefaultArchive the engine's path.
constexpr const char* EngineProgramName = "navarel";

constexpr const char* Usage = "usage:\n"
                              "  navarel-pack create --format=pf0|pf1|pf2|pf3 [--append-to=PROGRAM] -o OUT SOURCE_DIR\n"
                              "  navarel-pack list ARCHIVE\n"
                              "  navarel-pack cat GAMEDIR NAME\n";

// Exit status 2 marks a bad command line, and the usage text follows the message.
int UsageError(const std::string& message)
{
    std::cerr << "navarel-pack: " << message << "\n" << Usage;
    return 2;
}

int Create(const std::vector<std::string_view>& arguments)
{
    // Only used once --format has set it, since create requires that option.
    CPackArchiveWriter::Format format = CPackArchiveWriter::Format::Pf2;
    bool formatGiven = false;
    std::filesystem::path program;
    std::filesystem::path output;
    std::filesystem::path source;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument.starts_with("--format=")) {
            if (CPackArchiveWriter::ParseFormat(argument.substr(9), format))
                return UsageError("unknown format " + std::string(argument.substr(9)));
            formatGiven = true;
        } else if (argument.starts_with("--append-to=")) {
            // The text after "--append-to="; an empty value means no program.
            program = argument.substr(12);
        } else if (argument == "-o" && i + 1 < arguments.size()) {
            output = arguments[++i];
        } else if (!argument.starts_with("-") && source.empty()) {
            source = argument;
        } else {
            return UsageError("unexpected argument " + std::string(argument));
        }
    }
    if (!formatGiven || output.empty() || source.empty())
        return UsageError("create needs --format, -o OUT and SOURCE_DIR");

    CPackArchiveWriter writer;
    // If AddFolder fails, Write is not run. Either failure is explained by GetError.
    if (writer.AddFolder(source) || writer.Write(output, format, program.empty() ? nullptr : &program)) {
        std::cerr << "navarel-pack: " << writer.GetError() << "\n";
        return 1;
    }
    std::cout << "wrote " << writer.GetEntryCount() << " entries to " << output.string() << "\n";
    return 0;
}

int List(const std::string& archive)
{
    CPackFile pack;
    std::vector<std::string> names;
    // True when the archive cannot be read.
    if (pack.ListEntries(archive, names)) {
        std::cerr << "navarel-pack: cannot read archive " << archive << "\n";
        return 1;
    }
    for (const auto& name : names) {
        const CPackFile::CHeader* header = CPackFile::FindEntry(archive, name);
        std::cout << name << '\t' << header->m_offset << '\t' << header->m_size << '\n';
    }
    return 0;
}

int Cat(const std::string& gameFolder, const std::string& name)
{
    std::error_code error;
    // Changes the process's working folder, so the engine's relative lookups resolve inside the
    // game folder.
    std::filesystem::current_path(gameFolder, error);
    if (error) {
        std::cerr << "navarel-pack: cannot enter game folder " << gameFolder << ": " << error.message() << "\n";
        return 1;
    }
    // The engine installed in the game folder chooses its default archive
    // from its own name; a single-file game is that program itself.
    const std::string folder = std::filesystem::current_path().string();
    navarel::ChooseDefaultArchive(folder + "/" + EngineProgramName, folder);
    navarel::CNavarelPackFile file;
    // True when the name is neither a plain file nor an entry.
    if (file.Open(name)) {
        std::cerr << "navarel-pack: " << name << " is neither a file nor an archive entry in " << gameFolder << "\n";
        return 1;
    }
    std::vector<char> buffer(1 << 20);
    // Copies raw bytes to stdout until Read returns 0.
    while (const std::size_t count = file.Read(buffer.data(), buffer.size()))
        std::fwrite(buffer.data(), 1, count, stdout);
    // The exit status reflects whether the output could be flushed.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (arguments.empty())
        return UsageError("no command");
    const std::string_view command = arguments[0];
    const std::vector<std::string_view> rest(arguments.begin() + 1, arguments.end());
    if (command == "create")
        return Create(rest);
    // A known command with the wrong number of arguments also ends in the usage error below.
    if (command == "list" && rest.size() == 1)
        return List(std::string(rest[0]));
    if (command == "cat" && rest.size() == 2)
        return Cat(std::string(rest[0]), std::string(rest[1]));
    return UsageError("unknown command or wrong arguments: " + std::string(command));
}
