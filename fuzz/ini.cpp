// Parses arbitrary bytes as an ini text in each charset and reads it back.
#include "FILE/CIni.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy, so a read one byte past the text is caught.
    const auto copy = std::make_unique<char[]>(size);
    std::copy(data, data + size, copy.get());
    const std::string_view text(copy.get(), size);
    for (const auto charset : {navarel::Charset::ShiftJis, navarel::Charset::EucJp, navarel::Charset::Utf8}) {
        navarel::CIni ini(charset);
        ini.Parse(text);
        for (const auto& [section, entries] : ini.GetSections()) {
            for (const auto& [key, value] : entries) {
                ini.GetInt(section, key, 0);
                ini.GetBool(section, key, false);
            }
        }
    }
    return 0;
}
