/*
 * Parses the front end's own "--" options against one static table of name, value rule, usage line
 * and apply function, and gathers every other argument for the game. Read splits each option at
 * its first '=', finds the table row by name, checks that a value is given exactly when the row
 * takes one, and lets the row's function check and store it. After all arguments, the options that
 * only work headless are checked against --headless, and the handed-on arguments are joined into
 * one command line. GetUsage lists the same table, so a new row is both parsed and listed.
 */
#include "APPLICATION/CFrontEndOptions.h"

#include "APPLICATION/CommandLine.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <limits>

namespace navarel {

namespace {

// The whole text as a decimal number from minimum to maximum.
std::optional<std::uint32_t> ReadNumber(std::string_view text, std::uint32_t minimum, std::uint32_t maximum)
{
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no spaces and, for an unsigned type, takes no sign, so " 5" and "-1" fail;
    // a value too large for 32 bits fails with result_out_of_range.
    const auto [stop, result] = std::from_chars(text.data(), end, value);
    // Example: "720" with 1 to 65535 gives 720; "12px" stops before the end and fails, "0" fails a
    // minimum of 1, and "70000" fails that maximum.
    if (text.empty() || result != std::errc() || stop != end || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

}  // namespace

std::span<const CFrontEndOptions::COption> CFrontEndOptions::GetOptionTable()
{
    // A function-local static is built once on first use, so the returned span stays valid for the
    // rest of the run.
    static const std::array options {
        COption {"game", OptionValue::Required,
            "--game=DIR  the game folder (default: the program's folder when it "
            "holds system.ini, main.iet or root.pfs, else the current folder)",
            [](CFrontEndOptions& target, const std::string& value, std::string& error) {
                // "--game=" with nothing after the '=' arrives here as an empty value.
                if (value.empty()) {
                    error = "--game needs a folder: --game=DIR";
                    return true;
                }
                target.m_gameFolder = value;
                return false;
            }},
        COption {"headless", OptionValue::None,
            "--headless  run without a display: virtual clock, one frame period per frame, no sleeping",
            [](CFrontEndOptions& target, const std::string&, std::string&) {
                target.m_headless = true;
                return false;
            }},
        COption {"virtual-clock", OptionValue::None,
            "--virtual-clock  on the display, keep the virtual clock of a headless run (for comparing frames)",
            [](CFrontEndOptions& target, const std::string&, std::string&) {
                target.m_virtualClock = true;
                return false;
            }},
        COption {"desktop", OptionValue::Required, "--desktop=WxH  the desktop size of a headless run (1920x1080)",
            [](CFrontEndOptions& target, const std::string& value, std::string& error) {
                // Example: "1280x720" splits at 4 into "1280" and "720". With no 'x' the height is
                // empty and the option fails; "1x2x3" leaves "2x3" for the height, which
                // ReadNumber rejects.
                const std::size_t by = value.find('x');
                const auto width = ReadNumber(std::string_view(value).substr(0, by), 1, 65535);
                const auto height = by == std::string::npos
                    ? std::nullopt
                    : ReadNumber(std::string_view(value).substr(by + 1), 1, 65535);
                if (!width || !height) {
                    error = "--desktop needs a size such as --desktop=1280x720, not \"" + value + "\"";
                    return true;
                }
                target.m_desktop = platform::CIntSize {static_cast<int>(*width), static_cast<int>(*height)};
                return false;
            }},
        COption {"debug", OptionValue::Required,
            "--debug=LEVEL  write the engine's log to standard output (1 errors, 2 warnings too, 3 the trace too), "
            "whatever system.ini says; errors also go to standard error",
            [](CFrontEndOptions& target, const std::string& value, std::string& error) {
                // The result is stored before the check, so a bad level leaves m_debugLevel empty.
                target.m_debugLevel = ReadNumber(value, 1, 3);
                if (!target.m_debugLevel) {
                    error = "--debug needs a level from 1 to 3, not \"" + value + "\"";
                    return true;
                }
                return false;
            }},
        COption {"frames", OptionValue::Required, "--frames=N  end the run after N frames, as closing the window does",
            [](CFrontEndOptions& target, const std::string& value, std::string& error) {
                // 0 lies within the range and is accepted; the maximum stops one below the largest
                // 32-bit value.
                target.m_frameLimit = ReadNumber(value, 0, std::numeric_limits<std::uint32_t>::max() - 1);
                if (!target.m_frameLimit) {
                    error = "--frames needs a number of frames, not \"" + value + "\"";
                    return true;
                }
                return false;
            }},
        COption {"input", OptionValue::Required,
            "--input=FILE  scripted input, one \"FRAME EVENT ARGS\" a line (down, up, press KEY; move X Y; "
            "wheel N; text TEXT; close)",
            [](CFrontEndOptions& target, const std::string& value, std::string& error) {
                if (value.empty()) {
                    error = "--input needs a file: --input=FILE";
                    return true;
                }
                target.m_inputFile = value;
                return false;
            }},
        COption {"screenshot", OptionValue::Required,
            "--screenshot=FRAME:FILE.png  write the window's pixels after that frame's drawing (repeatable)",
            [](CFrontEndOptions& target, const std::string& value, std::string& error) {
                // Split at the first colon, so the file may itself hold colons: "60:C:/a.png"
                // gives frame 60 and file "C:/a.png". Frames start at 1.
                const std::size_t colon = value.find(':');
                const auto frame = colon == std::string::npos ? std::nullopt
                                                              : ReadNumber(std::string_view(value).substr(0, colon), 1,
                                                                    std::numeric_limits<std::uint32_t>::max());
                // colon + 1 == size catches an empty file such as "60:"; without a colon the frame
                // is already empty and the test ends there.
                if (!frame || colon + 1 == value.size()) {
                    error = "--screenshot needs a frame and a file such as --screenshot=60:title.png, not \"" + value +
                        "\"";
                    return true;
                }
                // The program works in the game folder; a relative file is
                // meant relative to where the program was started.
                target.m_screenshots.push_back(
                    CScreenshotRequest {*frame, std::filesystem::absolute(value.substr(colon + 1)).string()});
                return false;
            }},
        COption {"audio-out", OptionValue::Required,
            "--audio-out=FILE.wav  write what a headless run plays, 16-bit stereo at 48000 Hz, in step with its frames",
            [](CFrontEndOptions& target, const std::string& value, std::string& error) {
                if (value.empty()) {
                    error = "--audio-out needs a file: --audio-out=FILE.wav";
                    return true;
                }
                // Made absolute at once, as the screenshot files are.
                target.m_audioOut = std::filesystem::absolute(value).string();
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
        // Arguments that do not start with "--", such as "-x" or a bare file name, are handed on
        // in their order.
        if (optionsEnded || !argument.starts_with("--")) {
            handedOn.push_back(argument);
            continue;
        }
        // Only the first lone "--" ends the options and is dropped; any later one is handed on.
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t equals = argument.find('=');
        // Example: "--desktop=800x600" has '=' at 9, so the name is substr(2, 7), "desktop", and
        // the value "800x600"; "--headless" keeps all after the dashes.
        const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const COption* option = nullptr;
        // The scan does not stop at a match; the table's names are distinct, so at most one row
        // matches.
        for (const COption& candidate : GetOptionTable()) {
            if (name == candidate.m_name)
                option = &candidate;
        }
        if (!option) {
            error = "unknown option --" + name;
            // The first failing argument ends Read; options applied before it stay set.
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
        // A Required option given as "--name=" reaches its apply function with an empty value,
        // which each function accepts or refuses itself.
        const std::string value = equals == std::string::npos ? std::string() : argument.substr(equals + 1);
        if (option->m_apply(*this, value, error))
            return true;
    }
    // Checked after the loop, so --headless may come before or after --desktop and --audio-out.
    if (m_desktop && !m_headless) {
        error = "--desktop sets the desktop of a headless run; add --headless";
        return true;
    }
    if (m_audioOut && !m_headless) {
        error = "--audio-out records a headless run; add --headless";
        return true;
    }
    // Set only on success; after a failure m_commandLine keeps its former text.
    m_commandLine = JoinCommandLine(handedOn);
    return false;
}

platform::CPlatformSettings CFrontEndOptions::GetPlatformSettings() const
{
    platform::CPlatformSettings settings;
    if (m_headless) {
        settings.m_kind = platform::PlatformKind::Headless;
        // Without --headless the default settings are returned, and Read has already refused
        // --desktop in that case.
        if (m_desktop)
            settings.m_desktop = *m_desktop;
    }
    return settings;
}

std::string CFrontEndOptions::GetUsage()
{
    std::string usage;
    for (const COption& option : GetOptionTable()) {
        // One line per row, in table order, indented by two spaces.
        usage += "  ";
        usage += option.m_usage;
        usage += '\n';
    }
    return usage;
}

}  // namespace navarel
