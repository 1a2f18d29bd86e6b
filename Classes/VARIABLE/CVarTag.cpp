/*
 * Carries out the "var" script tag. Execute wraps the tag's parameters in a CCall. A "data"
 * parameter is assigned as a string to the call's name. Otherwise the "system" parameter selects a
 * handler from a static table, and an unknown or missing one does nothing. Handlers read engine
 * state through IVarTagQueries and write results into the store under the call's name. List
 * results are written as an array: "name.0" to "name.N-1" plus "name.size".
 */
#include "VARIABLE/CVarTag.h"

#include "FILE/CPackFile.h"
#include "FILE/DecimalText.h"
#include "FILE/CharsetText.h"
#include "PLATFORM/FileSystem.h"
#include "PLATFORM/TextEncoding.h"
#include "VARIABLE/CNavarelVariables.h"
#include "VARIABLE/TextTransforms.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <unordered_map>

namespace navarel {

namespace {

// Level passed to the call's log sink for every message of LogError.
constexpr int ErrorLevel = 1;
// FileCrc reads the file in blocks of this many bytes (1 MiB) into one reused buffer.
constexpr std::size_t CrcBlockSize = 1048576;

// Clamps a size into int32_t so it can be stored with SetInt: 3000000000 becomes 2147483647, while
// 42 stays 42.
std::int32_t ToInt32(std::size_t value)
{
    return static_cast<std::int32_t>(std::min<std::size_t>(value, std::numeric_limits<std::int32_t>::max()));
}

// Builds an array element name: "list" and 2 give "list.2".
std::string Element(const std::string& name, std::size_t index)
{
    return name + "." + std::to_string(index);
}

// The character-code names of "convert_encoding".
std::optional<platform::TextEncoding> EncodingNamed(std::string_view name)
{
    // Names are compared exactly, so "SJIS" or "utf-8" give nullopt and the caller reports an
    // unknown encoding.
    if (name == "sjis")
        return platform::TextEncoding::ShiftJis;
    if (name == "euc")
        return platform::TextEncoding::EucJp;
    if (name == "jis")
        return platform::TextEncoding::Iso2022Jp;
    if (name == "utf8")
        return platform::TextEncoding::Utf8;
    return std::nullopt;
}

// The percentage of a 16.16 fixed-point scale, truncated.
std::int32_t ScalePercent(std::int32_t scale)
{
    // The whole part and the 16-bit fraction are scaled separately in 64 bits: 0x18000 (1.5) gives
    // 100 + 32768*100/65536 = 150, and -0x8000 gives -100 + 50 = -50.
    const std::int64_t whole = scale >> 16;
    const std::int64_t fraction = scale & 0xFFFF;
    return static_cast<std::int32_t>(whole * 100 + fraction * 100 / 65536);
}

}  // namespace

const std::string& CVarTag::CCall::Text(std::string_view key) const
{
    // A static empty string lets the method return a reference even for a missing key; a missing
    // key and an empty value look the same, so callers that must tell them apart use Has.
    static const std::string empty;
    const auto found = m_params.find(key);
    return found != m_params.end() ? found->second : empty;
}

std::string CVarTag::CCall::TextOr(std::string_view key, std::string_view fallback) const
{
    // The fallback applies only when the key is absent; a key given with an empty value keeps that
    // empty value.
    const auto found = m_params.find(key);
    return found != m_params.end() ? found->second : std::string(fallback);
}

std::int32_t CVarTag::CCall::Int(std::string_view key) const
{
    return ParseDecimal(Text(key));
}

bool CVarTag::CCall::Flag(std::string_view key) const
{
    const auto found = m_params.find(key);
    // False only when the key is absent or its value is exactly "0"; any other value, such as "no"
    // or "false", counts as true.
    return found != m_params.end() && found->second != "0";
}

CVarTag::CVarTag(CNavarelVariables& variables, IVarTagQueries& queries, CVarTagSettings settings)
    : m_variables(variables), m_queries(queries), m_settings(std::move(settings)), m_random(m_settings.m_randomSeed)
{
}

void CVarTag::Execute(const CScriptParams& params, const LogSink& log)
{
    // A "data" parameter wins over "system": when both are present, only the assignment happens.
    const CCall call(params, log);
    if (call.Has("data")) {
        m_variables.SetString(call.Name(), call.Text("data"));
        return;
    }
    if (const Handler handler = FindHandler(call.Text("system")))
        handler(*this, call);
}

CVarTag::Handler CVarTag::FindHandler(std::string_view system)
{
    // Built once, on the first call; the keys view string literals, so they outlive every lookup.
    // "array" only sets "name.size" to 0 and leaves any old elements in the store.
    static const std::unordered_map<std::string_view, Handler> handlers {
        {"var_exist", [](CVarTag& tag, const CCall& call) { tag.VarExist(call); }},
        {"delete", [](CVarTag& tag, const CCall& call) { tag.m_variables.Erase(call.Name()); }},
        {"array", [](CVarTag& tag, const CCall& call) { tag.m_variables.SetInt(call.Name() + ".size", 0); }},
        {"random", [](CVarTag& tag, const CCall& call) { tag.Random(call); }},
        {"length",
            [](CVarTag& tag, const CCall& call) {
                // The length is in bytes, so a two-byte Shift_JIS character counts as 2.
                tag.m_variables.SetInt(call.Name(), ToInt32(call.Text("source").size()));
            }},
        {"find", [](CVarTag& tag, const CCall& call) { tag.Find(call); }},
        {"substr", [](CVarTag& tag, const CCall& call) { tag.Substr(call); }},
        {"implode", [](CVarTag& tag, const CCall& call) { tag.Implode(call); }},
        {"explode", [](CVarTag& tag, const CCall& call) { tag.Explode(call); }},
        {"convert_encoding", [](CVarTag& tag, const CCall& call) { tag.ConvertEncoding(call); }},
        {"to_utf8",
            [](CVarTag& tag, const CCall& call) {
                tag.m_variables.SetString(call.Name(),
                    platform::ConvertText(
                        call.Text("source"), platform::TextEncoding::ShiftJis, platform::TextEncoding::Utf8));
            }},
        {"to_sjis",
            [](CVarTag& tag, const CCall& call) {
                tag.m_variables.SetString(call.Name(),
                    platform::ConvertText(
                        call.Text("source"), platform::TextEncoding::Utf8, platform::TextEncoding::ShiftJis));
            }},
        {"character_reference_to_utf8",
            [](CVarTag& tag, const CCall& call) {
                tag.m_variables.SetString(call.Name(), text_transforms::CharacterReferencesToUtf8(call.Text("source")));
            }},
        {"url_encode",
            [](CVarTag& tag, const CCall& call) {
                tag.m_variables.SetString(call.Name(), text_transforms::UrlEncode(call.Text("source")));
            }},
        {"url_decode",
            [](CVarTag& tag, const CCall& call) {
                tag.m_variables.SetString(call.Name(), text_transforms::UrlDecode(call.Text("source")));
            }},
        {"base64_encode",
            [](CVarTag& tag, const CCall& call) {
                tag.m_variables.SetString(call.Name(), text_transforms::Base64Encode(call.Text("source")));
            }},
        {"hmac_sha1_base64",
            [](CVarTag& tag, const CCall& call) {
                tag.m_variables.SetString(
                    call.Name(), text_transforms::HmacSha1Base64(call.Text("message"), call.Text("key")));
            }},
        {"date", [](CVarTag& tag, const CCall& call) { tag.Date(call); }},
        {"unixtime",
            [](CVarTag& tag, const CCall& call) {
                // The current time is cast to int32_t before it is stored.
                tag.m_variables.SetInt(call.Name(), static_cast<std::int32_t>(std::time(nullptr)));
            }},
        // Games branch on this to choose between desktop and handheld
        // behaviour; this engine behaves as the desktop one.
        {"os", [](CVarTag& tag, const CCall& call) { tag.m_variables.SetString(call.Name(), "windows"); }},
        {"screen_width",
            [](CVarTag& tag, const CCall& call) {
                tag.m_variables.SetInt(call.Name(), tag.m_queries.GetScreenWidth());
            }},
        {"screen_height",
            [](CVarTag& tag, const CCall& call) {
                tag.m_variables.SetInt(call.Name(), tag.m_queries.GetScreenHeight());
            }},
        {"fullscreen",
            [](CVarTag& tag, const CCall& call) {
                tag.m_variables.SetInt(call.Name(), tag.m_queries.IsFullScreen() ? 1 : 0);
            }},
        {"get_message_layer_width",
            [](CVarTag& tag, const CCall& call) {
                tag.m_variables.SetInt(call.Name(), tag.m_queries.GetMessageLayerWidth());
            }},
        {"get_message_layer_height",
            [](CVarTag& tag, const CCall& call) {
                tag.m_variables.SetInt(call.Name(), tag.m_queries.GetMessageLayerHeight());
            }},
        {"get_message_tags", [](CVarTag& tag, const CCall& call) { tag.MessageTags(call); }},
        {"get_backlog_size",
            [](CVarTag& tag, const CCall& call) {
                tag.m_variables.SetInt(call.Name(), tag.m_queries.GetBacklogSize());
            }},
        {"get_backlog_tags", [](CVarTag& tag, const CCall& call) { tag.BacklogTags(call); }},
        {"get_layer_info", [](CVarTag& tag, const CCall& call) { tag.LayerInfo(call); }},
        {"get_sound_info", [](CVarTag& tag, const CCall& call) { tag.SoundInfo(call); }},
        {"file_exist", [](CVarTag& tag, const CCall& call) { tag.FileExist(call); }},
        {"file_update_time", [](CVarTag& tag, const CCall& call) { tag.FileUpdateTime(call); }},
        {"file_crc", [](CVarTag& tag, const CCall& call) { tag.FileCrc(call); }},
        {"get_font", [](CVarTag& tag, const CCall& call) { tag.Fonts(call); }},
    };
    const auto found = handlers.find(system);
    return found != handlers.end() ? found->second : nullptr;
}

void CVarTag::LogError(const CCall& call, std::string_view utf8Message) const
{
    // Messages are written in UTF-8 and converted to the store's charset for the sink; without a
    // sink nothing is logged.
    if (call.GetLog())
        call.GetLog()(ErrorLevel, ConvertFromUtf8(m_variables.GetCharset(), utf8Message));
}

void CVarTag::SetArray(const std::string& name, const std::vector<std::string>& elements)
{
    // The elements are set before "name.size". Elements past the new size, left by an earlier and
    // longer array, stay in the store; only "name.size" marks the end.
    for (std::size_t i = 0; i < elements.size(); ++i)
        m_variables.SetString(Element(name, i), elements[i]);
    m_variables.SetInt(name + ".size", ToInt32(elements.size()));
}

void CVarTag::SetLayerInfo(const std::string& prefix, const IVarTagQueries::CLayerInfo& layer)
{
    m_variables.SetInt(prefix + ".left", layer.m_left);
    m_variables.SetInt(prefix + ".top", layer.m_top);
    m_variables.SetInt(prefix + ".width", layer.m_width);
    m_variables.SetInt(prefix + ".height", layer.m_height);
    m_variables.SetInt(prefix + ".alpha", layer.m_alpha);
    m_variables.SetInt(prefix + ".xscale", ScalePercent(layer.m_xScale));
    m_variables.SetInt(prefix + ".yscale", ScalePercent(layer.m_yScale));
    m_variables.SetInt(prefix + ".rotate", layer.m_rotate);
    m_variables.SetInt(prefix + ".layermode", layer.m_layerMode);
    m_variables.SetInt(prefix + ".visible", layer.m_visible ? 1 : 0);
}

std::string CVarTag::GetSaveFilePath(std::string_view fileName) const
{
    // With no save folder the file name is used as given; otherwise the two are joined with "/".
    if (m_settings.m_saveFolder.empty())
        return std::string(fileName);
    return m_settings.m_saveFolder + "/" + std::string(fileName);
}

std::int32_t CVarTag::DrawRandom()
{
    return m_draw(m_random);
}

void CVarTag::VarExist(const CCall& call)
{
    const std::string& target = call.Text("target");
    bool exists = false;
    // With "local", only the innermost scope is searched, and having no scope gives 0. Without it,
    // Find searches the innermost scope and then the global store.
    if (call.Flag("local")) {
        const CNavarelVariables* scope = m_variables.TopScope();
        exists = scope && scope->Find(target);
    } else {
        exists = m_variables.Find(target) != nullptr;
    }
    m_variables.SetInt(call.Name(), exists ? 1 : 0);
}

void CVarTag::Random(const CCall& call)
{
    const bool hasMin = call.Has("min");
    const bool hasMax = call.Has("max");
    // With neither bound, the raw draw is stored unchanged.
    if (!hasMin && !hasMax) {
        m_variables.SetInt(call.Name(), DrawRandom());
        return;
    }
    // A missing bound is the generator's own bound on that side.
    const std::int64_t minimum = hasMin ? call.Int("min") : 0;
    // Both bounds are held in 64 bits, so min -2147483648 and max 2147483647 give a divisor of
    // 4294967296 without overflow. With min 1 and max 6, the divisor is 6 and the result is draw %
    // 6 + 1, between 1 and 6.
    const std::int64_t maximum = hasMax ? call.Int("max") : RandomMaximum;
    const std::int64_t divisor = maximum - minimum + 1;
    // An empty range (max one below min) has nothing to draw from.
    if (divisor == 0)
        return;
    const std::int64_t value = DrawRandom() % divisor + minimum;
    m_variables.SetInt(call.Name(), static_cast<std::int32_t>(value));
}

void CVarTag::Find(const CCall& call)
{
    const std::size_t found = call.Text("source").find(call.Text("string"));
    // The result is a byte offset into source, or -1 when "string" does not occur in it.
    m_variables.SetInt(call.Name(), found == std::string::npos ? -1 : ToInt32(found));
}

void CVarTag::Substr(const CCall& call)
{
    const std::string& source = call.Text("source");
    const std::int64_t position = call.Int("position");
    const std::int64_t length = call.Int("length");
    // A negative position or length selects nothing.
    if (position < 0 || length < 0)
        return;
    // With "abcdef", position 2 and length 3 give "cde". Position 4 and length 3 reach byte 7 of
    // 6, so the error is logged and the variable is left unchanged. The sum is taken in 64 bits,
    // so two large int32 values cannot overflow.
    if (position + length > static_cast<std::int64_t>(source.size())) {
        LogError(call, "positionパラメータとlengthパラメータの合計が、sourceパラメータの長さを超えています。");
        return;
    }
    m_variables.SetString(
        call.Name(), source.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(length)));
}

void CVarTag::Implode(const CCall& call)
{
    // Without "source", nothing is assigned. With a "source" whose ".size" is 0 or negative, the
    // empty string is assigned.
    if (!call.Has("source"))
        return;
    const std::string& source = call.Text("source");
    const std::string delimiter = call.TextOr("delimiter", ",");
    const std::int32_t count = m_variables.GetInt(source + ".size");
    std::string joined;
    // With "a.size" 3 and elements x, y and z, the default delimiter gives "x,y,z"; the delimiter
    // goes only between elements.
    for (std::int32_t i = 0; i < count; ++i) {
        if (i > 0)
            joined += delimiter;
        joined += m_variables.GetString(Element(source, static_cast<std::size_t>(i)));
    }
    m_variables.SetString(call.Name(), std::move(joined));
}

void CVarTag::Explode(const CCall& call)
{
    if (!call.Has("source"))
        return;
    // The delimiter defaults to "," and the escape to a backslash; the store's charset is passed
    // along with the text to SplitEscaped.
    SetArray(call.Name(),
        text_transforms::SplitEscaped(
            call.Text("source"), call.TextOr("delimiter", ","), call.TextOr("escape", "\\"), m_variables.GetCharset()));
}

void CVarTag::ConvertEncoding(const CCall& call)
{
    // The checks run in order and only the first failure is logged; no assignment happens after
    // any of them.
    if (!call.Has("from") || !call.Has("to")) {
        LogError(call,
            "[var system=\"convert_encoding\"] "
            "変換元文字コード(from)または変換先文字コード(to)の指定がありません。");
        return;
    }
    const std::optional<platform::TextEncoding> from = EncodingNamed(call.Text("from"));
    if (!from) {
        LogError(
            call, "[var system=\"convert_encoding\"] 変換元文字コード(from)に未知の文字コードが指定されています。");
        return;
    }
    const std::optional<platform::TextEncoding> to = EncodingNamed(call.Text("to"));
    // A target equal to the source is rejected with the same message as an unknown target.
    if (!to || *to == *from) {
        LogError(call, "[var system=\"convert_encoding\"] 変換先文字コード(to)に未知の文字コードが指定されています。");
        return;
    }
    m_variables.SetString(call.Name(), platform::ConvertText(call.Text("source"), *from, *to));
}

void CVarTag::Date(const CCall& call)
{
    const std::optional<std::tm> now = platform::ToLocalTime(std::time(nullptr));
    // When the local time cannot be obtained, none of the six fields is set.
    if (!now)
        return;
    const std::string& name = call.Name();
    // std::tm counts years from 1900 and months from 0, so both are shifted to calendar values.
    m_variables.SetInt(name + ".year", now->tm_year + 1900);
    m_variables.SetInt(name + ".month", now->tm_mon + 1);
    m_variables.SetInt(name + ".day", now->tm_mday);
    m_variables.SetInt(name + ".hour", now->tm_hour);
    m_variables.SetInt(name + ".minute", now->tm_min);
    m_variables.SetInt(name + ".second", now->tm_sec);
}

void CVarTag::MessageTags(const CCall& call)
{
    // When the query returns no value, the variable and its elements are left as they were.
    if (const auto elements = m_queries.GetMessageTags(call.Text("id"), call.Flag("allfont")))
        SetArray(call.Name(), *elements);
}

void CVarTag::BacklogTags(const CCall& call)
{
    const std::int32_t page = call.Int("page");
    // Only pages 0 to GetBacklogSize() - 1 are read; any other page sets nothing.
    if (page < 0 || page >= m_queries.GetBacklogSize())
        return;
    SetArray(call.Name(), m_queries.GetBacklogTags(page, call.Flag("allfont")));
}

void CVarTag::LayerInfo(const CCall& call)
{
    const std::string& name = call.Name();
    // With "id", the one layer's fields go directly under the name, with no ".id" or ".size"; an
    // unknown id sets nothing.
    if (call.Has("id")) {
        if (const auto layer = m_queries.FindLayer(call.Text("id")))
            SetLayerInfo(name, *layer);
        return;
    }
    const bool byId = call.Text("style") == "map";
    const std::vector<IVarTagQueries::CLayerInfo> layers = m_queries.GetLayers();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        // Style "map" keys each layer by its id, so layer "bg" gives "L.bg.width"; any other style
        // uses the index, as in "L.0.width". ".size" is set in both styles.
        const std::string prefix = byId ? name + "." + layers[i].m_id : Element(name, i);
        m_variables.SetString(prefix + ".id", layers[i].m_id);
        SetLayerInfo(prefix, layers[i]);
    }
    m_variables.SetInt(name + ".size", ToInt32(layers.size()));
}

void CVarTag::SoundInfo(const CCall& call)
{
    const std::string& name = call.Name();
    if (call.Has("id")) {
        const auto effect = m_queries.FindSoundEffect(call.Text("id"));
        // ".playing" is always set, and is 0 for an unknown id; ".gain" is set only when the
        // effect was found.
        m_variables.SetInt(name + ".playing", effect && effect->m_playing ? 1 : 0);
        if (effect)
            m_variables.SetInt(name + ".gain", effect->m_gain);
        return;
    }
    // Without "id", ".playing" reports the music, while the effects go into an array under the
    // same name.
    m_variables.SetInt(name + ".playing", m_queries.IsMusicPlaying() ? 1 : 0);
    const std::vector<IVarTagQueries::CSoundEffectInfo> effects = m_queries.GetSoundEffects();
    m_variables.SetInt(name + ".size", ToInt32(effects.size()));
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const std::string prefix = Element(name, i);
        m_variables.SetString(prefix + ".id", effects[i].m_id);
        m_variables.SetInt(prefix + ".playing", effects[i].m_playing ? 1 : 0);
        m_variables.SetInt(prefix + ".gain", effects[i].m_gain);
    }
}

void CVarTag::FileExist(const CCall& call)
{
    const std::string& fileName = call.Text("file");
    // With "save", a plain CFile opens the path under the save folder. Otherwise the name goes
    // unchanged to a file created by CNavarelPackFileFactory. In both cases Open returns false on
    // success.
    std::unique_ptr<CFile> file = call.Flag("save") ? std::make_unique<CFile>() : CNavarelPackFileFactory().Create();
    const bool exists = !file->Open(call.Flag("save") ? GetSaveFilePath(fileName) : fileName);
    m_variables.SetInt(call.Name(), exists ? 1 : 0);
}

void CVarTag::FileUpdateTime(const CCall& call)
{
    // The path is always resolved against the save folder. When there is no modification time, or
    // it cannot be converted to local time, the "noexist" text is stored instead.
    const std::optional<std::time_t> modified = platform::GetModificationTime(GetSaveFilePath(call.Text("file")));
    const std::optional<std::tm> local = modified ? platform::ToLocalTime(*modified) : std::nullopt;
    if (!local) {
        m_variables.SetString(call.Name(), call.Text("noexist"));
        return;
    }
    m_variables.SetString(
        call.Name(), text_transforms::FormatDateTime(call.TextOr("format", "yyyy/MM/dd hh:mm:ss"), *local));
}

void CVarTag::FileCrc(const CCall& call)
{
    std::unique_ptr<CFile> file = CNavarelPackFileFactory().Create();
    // A file that cannot be opened gives the empty string.
    if (file->Open(call.Text("file"))) {
        m_variables.SetString(call.Name(), "");
        return;
    }
    std::vector<unsigned char> block(CrcBlockSize);
    // The running value starts from zlib's initial CRC, and the loop ends at the first Read that
    // returns 0 bytes.
    uLong crc = crc32(0, Z_NULL, 0);
    while (const std::size_t count = file->Read(block.data(), block.size()))
        crc = crc32(crc, block.data(), static_cast<uInt>(count));

    const auto value = static_cast<unsigned long>(crc);
    std::array<char, 16> text {};
    // Hex is printed without leading zeros: a CRC of 0x0000ABCD gives "abcd", "ABCD" with "caps",
    // and "0xabcd" with "zerox".
    if (call.Flag("caps"))
        std::snprintf(text.data(), text.size(), "%lX", value);
    else
        std::snprintf(text.data(), text.size(), "%lx", value);
    m_variables.SetString(call.Name(), (call.Flag("zerox") ? "0x" : "") + std::string(text.data()));
}

void CVarTag::Fonts(const CCall& call)
{
    const bool vertical = call.Flag("vertical");
    std::vector<std::string> names;
    for (std::string& font : m_queries.EnumerateFonts(call.Flag("monospace"))) {
        // Names beginning with "@" are the vertical fonts. With "vertical" only those are kept,
        // and without it only the others, so "@Serif" and "Serif" never appear in the same list.
        if (font.starts_with('@') == vertical)
            names.push_back(std::move(font));
    }
    SetArray(call.Name(), names);
}

}  // namespace navarel
