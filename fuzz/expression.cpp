// Evaluates arbitrary bytes as a scenario expression, in Shift_JIS and in
// UTF-8, over a store with a few variables and a local scope. Text after a
// closing parenthesis is evaluated again from where the cursor stopped, as a
// caller walking a parameter would.
#include "VARIABLE/CNavarelVariables.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void EvaluateAll(navarel::Charset charset, std::string_view text)
{
    navarel::CNavarelVariables variables(charset);
    variables.AddQuoteCharacter('\'');
    variables.SetInt("f.i", 3);
    variables.SetString("f.a3", "0x10");
    variables.SetString("f.name", "alice");
    variables.PushScope().SetString("x", "-7");

    std::size_t cursor = 0;
    while (cursor < text.size()) {
        const std::size_t start = cursor;
        if (const navarel::CVariant* result = variables.Evaluate(text, cursor)) {
            static_cast<void>(result->GetString());
            static_cast<void>(result->GetInt());
            static_cast<void>(result->IsNumeric());
        }
        variables.ReleaseTemporaries();
        // The cursor only moves forward and never past the text; a failed
        // evaluation may stop anywhere, so skip one byte then.
        if (cursor > text.size() || cursor < start)
            __builtin_trap();
        if (cursor == start)
            ++cursor;
    }
    static_cast<void>(variables.EvaluateToString(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    EvaluateAll(navarel::Charset::ShiftJis, text);
    EvaluateAll(navarel::Charset::Utf8, text);
    return 0;
}
