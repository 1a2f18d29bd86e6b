/*
 * Evaluates one expression given on the command line. Every argument but the last is a charset
 * option or a NAME=VALUE assignment applied to a fresh variable store. The last argument is the
 * expression, and its result is printed in string form.
 */
#include "EvalCommand.h"

#include "VARIABLE/CNavarelVariables.h"

#include <ostream>
#include <string>

namespace navarel::tools {

namespace {

constexpr const char* EvalUsage = "usage: navarel-script eval [--charset=sjis|utf8] [NAME=VALUE ...] EXPRESSION\n";

int EvalUsageError(std::ostream& error, std::string_view message)
{
    error << "navarel-script eval: " << message << "\n" << EvalUsage;
    return 2;
}

}  // namespace

int RunEvalCommand(const std::vector<std::string_view>& arguments, std::ostream& out, std::ostream& error)
{
    if (arguments.empty())
        return EvalUsageError(error, "missing EXPRESSION");

    CNavarelVariables variables;
    variables.AddQuoteCharacter('\'');
    // Everything before the expression is an option or an assignment.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument.starts_with("--charset=")) {
            const std::string_view charset = argument.substr(10);
            if (charset == "sjis")
                variables.SetCharset(Charset::ShiftJis);
            else if (charset == "utf8")
                variables.SetCharset(Charset::Utf8);
            else
                return EvalUsageError(error, "unknown charset " + std::string(charset));
            continue;
        }
        // Split at the first "=", so "a=b=c" sets a to the string "b=c".
        const std::size_t equals = argument.find('=');
        if (equals == std::string_view::npos)
            return EvalUsageError(error, "expected NAME=VALUE, got " + std::string(argument));
        variables.SetString(argument.substr(0, equals), std::string(argument.substr(equals + 1)));
    }

    // Evaluate advances the cursor past what it reads. A null result is a failure, reported with
    // the store's failure text.
    std::size_t cursor = 0;
    const CVariant* result = variables.Evaluate(arguments.back(), cursor);
    if (!result) {
        const char* failure = variables.GetFailure();
        error << "navarel-script eval: the expression failed: " << (failure ? failure : "unknown error") << "\n";
        return 1;
    }
    out << result->GetString() << '\n';
    return 0;
}

}  // namespace navarel::tools
