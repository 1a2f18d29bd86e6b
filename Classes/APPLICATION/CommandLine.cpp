#include "APPLICATION/CommandLine.h"

namespace navarel {

namespace {

bool IsOptionStart(char c)
{
    return c == '/' || c == '-';
}

bool IsQuote(char c)
{
    return c == '"' || c == '\'';
}

void SkipSpaces(std::string_view text, std::size_t& position)
{
    while (position < text.size() && text[position] == ' ')
        ++position;
}

// Reads a value starting at position: a quoted value runs to the matching
// quote, any other to the next space. The terminator and the spaces after it
// are consumed.
std::string ReadValue(std::string_view text, std::size_t& position)
{
    char terminator = ' ';
    if (position < text.size() && IsQuote(text[position]))
        terminator = text[position++];
    const std::size_t end = std::min(text.find(terminator, position), text.size());
    std::string value(text.substr(position, end - position));
    position = end < text.size() ? end + 1 : end;
    SkipSpaces(text, position);
    return value;
}

}  // namespace

CArgumentMap ParseCommandLine(std::string_view text)
{
    CArgumentMap arguments;
    int positionalCount = 0;
    std::size_t position = 0;
    for (;;) {
        SkipSpaces(text, position);
        if (position >= text.size())
            return arguments;
        if (IsOptionStart(text[position])) {
            ++position;
            const std::size_t end = std::min(text.find(' ', position), text.size());
            std::string name(text.substr(position, end - position));
            position = end;
            SkipSpaces(text, position);
            if (end < text.size() && position < text.size() && IsOptionStart(text[position]))
                arguments.insert_or_assign(std::move(name), std::string());
            else
                arguments.insert_or_assign(std::move(name), ReadValue(text, position));
        } else {
            std::string key = std::to_string(positionalCount++);
            arguments.insert_or_assign(std::move(key), ReadValue(text, position));
        }
    }
}

std::string JoinCommandLine(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const std::string& argument : arguments) {
        if (!text.empty())
            text += ' ';
        const bool needsQuotes = argument.empty() || argument.find(' ') != std::string::npos || IsQuote(argument[0]);
        if (!needsQuotes) {
            text += argument;
            continue;
        }
        // An argument holding both kinds of quote and a space cannot be
        // written so that it parses back whole; it is cut at its first
        // double quote.
        const char quote =
            argument.find('"') != std::string::npos && argument.find('\'') == std::string::npos ? '\'' : '"';
        text += quote;
        text += argument;
        text += quote;
    }
    return text;
}

}  // namespace navarel
