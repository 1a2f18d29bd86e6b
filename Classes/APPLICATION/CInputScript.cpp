/*
 * Reads input scripts into a list of frame-stamped events. Load checks the file's size and reads
 * it whole, then hands the text to Parse, which splits it into lines, skips comments and passes
 * each event line to ParseLine. Text and edit lines have their own readers because their text may
 * hold blanks; every other event splits into blank-separated fields. A malformed line stops the
 * parse with its message and leaves no events. At the end the events are stable-sorted by frame,
 * and GetEventsOfFrame's binary searches rely on that order.
 */
#include "APPLICATION/CInputScript.h"

#include "PLATFORM/VirtualKeys.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <optional>

namespace navarel {

namespace {

constexpr std::uintmax_t MaximumFileSize = 16u << 20;
// Bounds for move's client pixels and wheel's notches, both checked inclusive and quoted in the
// error messages.
constexpr int MaximumCursorPosition = 100000;
constexpr int MaximumWheelNotches = 100;

bool IsBlank(char character)
{
    return character == ' ' || character == '\t';
}

std::string_view SkipBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

// The next blank-separated field; removed from text.
std::string_view TakeField(std::string_view& text)
{
    // Leading blanks are skipped first, so a field never starts with one; at the end of text the
    // field is empty, which ends ParseLine's argument loop.
    text = SkipBlanks(text);
    std::size_t end = 0;
    while (end < text.size() && !IsBlank(text[end]))
        ++end;
    const std::string_view field = text.substr(0, end);
    text.remove_prefix(end);
    return field;
}

// The whole field as a decimal integer within [minimum, maximum].
std::optional<std::int64_t> ReadInteger(std::string_view field, std::int64_t minimum, std::int64_t maximum)
{
    std::int64_t value = 0;
    const char* end = field.data() + field.size();
    // from_chars takes an optional '-' but no '+' or blanks; stop != end rejects trailing
    // characters as in "12x", and a value beyond int64 gives result_out_of_range.
    const auto [stop, result] = std::from_chars(field.data(), end, value);
    if (field.empty() || result != std::errc() || stop != end || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t codePoint = 0;
        // The lead byte gives the sequence length and its payload bits; 0xC0 and 0xC1 could only
        // start overlong forms and 0xF5 up would pass U+10FFFF, so they fall to the rejection.
        if (lead < 0x80) {
            length = 1;
            codePoint = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07u;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is invalid; the subtraction keeps i + length
        // from overflowing.
        if (length > text.size() - i)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto trail = static_cast<unsigned char>(text[i + k]);
            if ((trail & 0xC0) != 0x80)
                return false;
            // Each trailing byte adds six bits: C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
            codePoint = codePoint << 6 | (trail & 0x3Fu);
        }
        // Overlong forms, surrogates and values beyond Unicode.
        static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // smallest is indexed by length: E0 80 80 decodes to 0, below 0x800, and is refused, as
        // are ED A0 80 (0xD800) and F4 90 80 80 (0x110000).
        if (codePoint < smallest[length] || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

// "edit TEXT START LENGTH": the last two fields are the composition's cursor
// and selection in characters, the text (which may hold blanks, and is
// empty when the composition ends) is what lies between them and the
// event's name.
std::optional<std::string> ParseComposition(
    std::uint32_t at, std::string_view line, std::vector<CScriptedInput>& events)
{
    // Cuts the last field off the end of line, trailing blanks first; with nothing left the field
    // is empty, which ReadInteger rejects.
    const auto takeLastField = [&line]() {
        while (!line.empty() && IsBlank(line.back()))
            line.remove_suffix(1);
        std::size_t start = line.size();
        while (start > 0 && !IsBlank(line[start - 1]))
            --start;
        const std::string_view field = line.substr(start);
        line.remove_suffix(field.size());
        return field;
    };
    const std::string_view lengthField = takeLastField();
    const std::string_view startField = takeLastField();
    constexpr int MaximumCompositionCharacters = 1000;
    const auto length = ReadInteger(lengthField, 0, MaximumCompositionCharacters);
    const auto start = ReadInteger(startField, 0, MaximumCompositionCharacters);
    if (!start || !length)
        return std::string("edit takes the text being composed, then its cursor and selection length (0 to 1000)");
    // One separator after the name belongs to the syntax, the rest to the
    // text, as for text.
    if (!line.empty())
        line.remove_prefix(1);
    // "5 edit ab c 1 0" leaves " ab c " once both numbers are taken, then "ab c " after the
    // separator, then the text "ab c" with start 1 and length 0; "5 edit 0 0" gives empty text.
    while (!line.empty() && IsBlank(line.back()))
        line.remove_suffix(1);
    if (!IsValidUtf8(line))
        return std::string("the text is not valid UTF-8");
    events.push_back(
        {at, platform::CInputEvent::Composing(std::string(line), static_cast<int>(*start), static_cast<int>(*length))});
    return std::nullopt;
}

// Reads one event line (not a comment) into events; the message when the
// line is malformed.
std::optional<std::string> ParseLine(std::string_view line, std::vector<CScriptedInput>& events)
{
    using platform::CInputEvent;
    using platform::InputEventType;

    const std::string_view frameField = TakeField(line);
    // The frame after it must exist too, for the release of "press".
    const auto frame = ReadInteger(frameField, 1, std::numeric_limits<std::uint32_t>::max() - 1);
    if (!frame)
        return "the frame must be a number from 1 to 4294967294, not \"" + std::string(frameField) + "\"";
    const auto at = static_cast<std::uint32_t>(*frame);
    const std::string_view name = TakeField(line);
    if (name.empty())
        return std::string("an event must follow the frame");

    if (name == "text") {
        // The text is the rest of the line after one separator.
        if (!line.empty())
            line.remove_prefix(1);
        if (line.empty())
            return std::string("text needs the text to type");
        if (!IsValidUtf8(line))
            return std::string("the text is not valid UTF-8");
        events.push_back({at, CInputEvent::Typed(std::string(line))});
        return std::nullopt;
    }

    if (name == "edit")
        return ParseComposition(at, line, events);

    std::vector<std::string_view> arguments;
    for (std::string_view field = TakeField(line); !field.empty(); field = TakeField(line))
        arguments.push_back(field);
    const auto expect = [&](std::size_t count, const char* usage) -> std::optional<std::string> {
        if (arguments.size() == count)
            return std::nullopt;
        return std::string(name) + " takes " + usage;
    };

    if (name == "down" || name == "up" || name == "press") {
        if (auto wrong = expect(1, "one virtual-key code"))
            return wrong;
        const auto key = ReadInteger(arguments[0], 1, platform::vk::Count - 1);
        if (!key || *key == platform::vk::WheelUp || *key == platform::vk::WheelDown)
            return "\"" + std::string(arguments[0]) +
                "\" is not a key: codes run from 1 to 255, and the wheel is scripted with wheel";
        const int code = static_cast<int>(*key);
        // down pushes only the KeyDown, up only the KeyUp, press both: "7 press 65" gives KeyDown
        // at 7 and KeyUp at 8, which the sort moves into frame 8.
        if (name != "up")
            events.push_back({at, CInputEvent::Key(InputEventType::KeyDown, code)});
        if (name != "down")
            events.push_back({name == "press" ? at + 1 : at, CInputEvent::Key(InputEventType::KeyUp, code)});
        return std::nullopt;
    }
    if (name == "move") {
        if (auto wrong = expect(2, "two numbers, X and Y"))
            return wrong;
        const auto x = ReadInteger(arguments[0], -MaximumCursorPosition, MaximumCursorPosition);
        const auto y = ReadInteger(arguments[1], -MaximumCursorPosition, MaximumCursorPosition);
        if (!x || !y)
            return std::string("move takes client pixels from -100000 to 100000");
        events.push_back({at, CInputEvent::Move({static_cast<int>(*x), static_cast<int>(*y)})});
        return std::nullopt;
    }
    if (name == "wheel") {
        if (auto wrong = expect(1, "one number of notches"))
            return wrong;
        const auto notches = ReadInteger(arguments[0], -MaximumWheelNotches, MaximumWheelNotches);
        // Zero is refused; one event carries the whole signed count.
        if (!notches || *notches == 0)
            return std::string("wheel takes a number of notches from -100 to 100, not 0");
        events.push_back({at, CInputEvent::Notches(static_cast<int>(*notches))});
        return std::nullopt;
    }
    if (name == "close") {
        if (auto wrong = expect(0, "nothing"))
            return wrong;
        events.push_back({at, CInputEvent::Of(InputEventType::Close)});
        return std::nullopt;
    }
    return "unknown event \"" + std::string(name) + "\" (down, up, press, move, wheel, text, edit or close)";
}

}  // namespace

std::span<const CScriptedInput> CInputScript::GetEventsOfFrame(std::uint32_t frame) const
{
    // m_events is sorted by frame, so the two searches bound that frame's run; they meet, giving
    // an empty span, when no event has the frame.
    const auto first = std::ranges::lower_bound(m_events, frame, {}, &CScriptedInput::m_frame);
    const auto last = std::ranges::upper_bound(m_events, frame, {}, &CScriptedInput::m_frame);
    return {first, last};
}

bool CInputScript::Parse(std::string_view text, std::string_view sourceName, std::string& error)
{
    // Cleared first so a failing parse leaves no events; the new ones build in a local vector and
    // replace them only on success.
    m_events.clear();
    std::vector<CScriptedInput> events;
    // Every line counts, comments and blank ones too, so the message matches the file; a final
    // newline adds no empty line, as the loop ends once text is empty.
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a newline the rest of the text is the last line; the CR cut below makes CRLF
        // files read the same.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        const std::string_view content = SkipBlanks(line);
        // ParseLine still gets the whole line, since TakeField skips leading blanks itself.
        if (content.empty() || content.front() == '#')
            continue;
        if (const auto wrong = ParseLine(line, events)) {
            error = std::string(sourceName) + ":" + std::to_string(lineNumber) + ": " + *wrong;
            return true;
        }
    }
    // Stable, so events of one frame keep the order of their lines.
    std::ranges::stable_sort(events, {}, &CScriptedInput::m_frame);
    m_events = std::move(events);
    return false;
}

bool CInputScript::Load(const std::filesystem::path& file, std::string& error)
{
    m_events.clear();
    std::error_code failure;
    const std::uintmax_t size = std::filesystem::file_size(file, failure);
    if (failure) {
        error = file.string() + ": cannot be read (" + failure.message() + ")";
        return true;
    }
    if (size > MaximumFileSize) {
        error = file.string() + ": larger than 16 MiB, not an input script";
        return true;
    }
    std::ifstream stream(file, std::ios::binary);
    // Binary mode keeps CRs, which Parse strips; read fails, and this returns the error, if the
    // stream did not open or the file holds fewer bytes than its size said.
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!stream.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        error = file.string() + ": cannot be read";
        return true;
    }
    return Parse(text, file.string(), error);
}

}  // namespace navarel
