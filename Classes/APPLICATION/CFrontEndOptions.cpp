#include "APPLICATION/CFrontEndOptions.h"

#include "APPLICATION/CommandLine.h"

#include <array>

namespace navarel {

std::span<const CFrontEndOptions::COption> CFrontEndOptions::GetOptionTable()
{
    static const std::array options{
        COption{"game", OptionValue::Required, "--game=DIR  the game folder (default: the program's folder when it "
                                               "holds system.ini, main.iet or root.pfs, else the current folder)",
            [](CFrontEndOptions& target, const std::string& value, std::string& error) {
                if (value.empty()) {
                    error = "--game needs a folder: --game=DIR";
                    return true;
                }
                target.m_gameFolder = value;
                return false;
            }},
    };
    return options;
}

bool CFrontEndOptions::Read(const std::vector<std::string>& arguments, std::string& error)
{
    std::vector<std::string> handedOn;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        if (optionsEnded || !argument.starts_with("--")) {
            handedOn.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const COption* option = nullptr;
        for (const COption& candidate : GetOptionTable()) {
            if (name == candidate.m_name)
                option = &candidate;
        }
        if (!option) {
            error = "unknown option --" + name;
            return true;
        }
        if (option->m_value == OptionValue::Required && equals == std::string::npos) {
            error = "option --" + name + " needs a value: --" + name + "=...";
            return true;
        }
        if (option->m_value == OptionValue::None && equals != std::string::npos) {
            error = "option --" + name + " takes no value";
            return true;
        }
        const std::string value = equals == std::string::npos ? std::string() : argument.substr(equals + 1);
        if (option->m_apply(*this, value, error))
            return true;
    }
    m_commandLine = JoinCommandLine(handedOn);
    return false;
}

std::string CFrontEndOptions::GetUsage()
{
    std::string usage;
    for (const COption& option : GetOptionTable()) {
        usage += "  ";
        usage += option.m_usage;
        usage += '\n';
    }
    return usage;
}

}  // namespace navarel
