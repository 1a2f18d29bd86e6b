/*
 * Hosts a Lua state for the scenario and answers its host calls with the engine, the input and the
 * variables. Lua code is reached three ways. Chunks embedded in "lua" tags run once when their
 * file is parsed. "calllua" calls a named function with the tag's parameters. Three handler names
 * set from Lua are called each frame and on entering and leaving a click wait, and are kept in a
 * save slot. "callnative" loads a shared library from the game folder, calls one exported text
 * function and can store its text in a variable.
 */
#include "ENGINE/CLuaTags.h"

#include "APPLICATION/CInput.h"
#include "ENGINE/CNavarel.h"
#include "ENGINE/CTagTable.h"
#include "ENGINE/CVarTags.h"
#include "ENGINE/Parameters.h"
#include "FILE/CharsetText.h"
#include "LUA/CLua.h"
#include "NavarelAssert.h"
#include "PLATFORM/FileSystem.h"
#include "PLATFORM/SharedLibrary.h"
#include "VARIABLE/CNavarelVariables.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace navarel {

namespace {

namespace fs = std::filesystem;

// Field numbers of the three handler names in the save slot's LuaHandlers section.
enum : std::uint32_t { FrameHandlerKey = 34, ClickWaitInHandlerKey = 38, ClickWaitOutHandlerKey = 50 };

// The native function contract: NUL-terminated text in, NUL-terminated text
// out, the result given back to the library's "Delete".
using NativeFunction = const char* (*)(const char*);
using NativeDelete = void (*)(const char*);

template <class Function> Function ToFunction(void* symbol)
{
    return reinterpret_cast<Function>(symbol);
}

// The suffix is given in lower case.
bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix)
{
    // Compares the tail of text, lowered a byte at a time, with the suffix. "Plugin.DLL" ends with
    // ".dll"; "a.dl" does not.
    return text.size() >= suffix.size() &&
        std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
            [](char lower, char given) { return std::tolower(static_cast<unsigned char>(given)) == lower; });
}

// Whether path lies inside folder (both canonical).
bool IsInside(const fs::path& path, const fs::path& folder)
{
    // With folder "/g", "/g/lib/a.so" gives "lib/a.so", which is inside. "/h/a.so" gives
    // "../h/a.so", whose first part is "..", so it is outside.
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && relative.is_relative();
}

}  // namespace

CLuaTags::CLuaTags(CNavarel& engine, CInput& input, CVarTags& varTags, std::string gameFolder)
    : m_engine(engine), m_input(input), m_varTags(varTags), m_gameFolder(std::move(gameFolder)),
      m_lua(std::make_unique<CLua>(*this, CLua::CSettings {}))
{
}

CLuaTags::~CLuaTags() = default;

void CLuaTags::RegisterTags(CTagTable& table)
{
    table.Register("lua", *this, &CLuaTags::TagLua, {});
    table.Register("calllua", *this, &CLuaTags::TagCallLua, CTagParameters::Any());
    table.Register("callnative", *this, &CLuaTags::TagCallNative, {"module", "method", "param", "result"});
}

void CLuaTags::RunEmbeddedChunks(const std::string& file, CParsedScenario& blocks)
{
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        if (blocks.GetType(index) != CScriptBlock::Type::Tag || blocks.GetName(index) != "lua")
            continue;
        const std::optional<std::string_view> script = blocks.FindParam(index, "script");
        if (!script)
            continue;
        // RunChunk returns true on failure. The error is logged with the file and the tag's line,
        // and the scan goes on to the next tag.
        if (m_lua->RunChunk(*script)) {
            m_engine.Log(CNavarel::LogError, "%s(%d): [Lua] %s", file.c_str(), blocks.GetLine(index),
                m_lua->GetLastError().c_str());
        }
        // The script is cleared whether or not it ran, so the parsed block keeps no code and
        // reaching the tag later runs nothing.
        blocks.ClearParam(index, "script");
    }
}

void CLuaTags::OnEnterFrame()
{
    RunHandler(m_frameHandler, "OnEnterFrame");
}

void CLuaTags::OnWaitStateChanged(std::int32_t previous, std::int32_t current)
{
    constexpr auto Running = static_cast<std::int32_t>(CNavarel::WaitState::Running);
    constexpr auto ClickWait = static_cast<std::int32_t>(CNavarel::WaitState::ClickWait);
    // Entering a click wait runs the in handler, whatever the previous state was. The out handler
    // runs only on a direct change from click wait to running, not from click wait to any other
    // state.
    if (current == ClickWait)
        RunHandler(m_clickWaitInHandler, "OnClickWaitIn");
    else if (previous == ClickWait && current == Running)
        RunHandler(m_clickWaitOutHandler, "OnClickWaitOut");
}

bool CLuaTags::RunChunkAndCall(std::string_view chunk, const std::string& function, std::string& errorText)
{
    // The function is called only when the chunk ran. Both calls return true on failure, and that
    // is also this method's result.
    if (m_lua->RunChunk(chunk) || m_lua->CallFunction(function, {})) {
        errorText = m_lua->GetLastError();
        return true;
    }
    return false;
}

void CLuaTags::WriteSlotFields(SlotSection section, CSerializer& archive) const
{
    NAVAREL_ASSERT(section == SlotSection::LuaHandlers);
    archive.Write(FrameHandlerKey, m_frameHandler);
    archive.Write(ClickWaitInHandlerKey, m_clickWaitInHandler);
    archive.Write(ClickWaitOutHandlerKey, m_clickWaitOutHandler);
}

void CLuaTags::ReadSlotFields(SlotSection section, CSerializer& archive)
{
    NAVAREL_ASSERT(section == SlotSection::LuaHandlers);
    archive.Read(FrameHandlerKey, m_frameHandler);
    archive.Read(ClickWaitInHandlerKey, m_clickWaitInHandler);
    archive.Read(ClickWaitOutHandlerKey, m_clickWaitOutHandler);
}

void CLuaTags::ClearHandlers()
{
    m_frameHandler.clear();
    m_clickWaitInHandler.clear();
    m_clickWaitOutHandler.clear();
}

void CLuaTags::RunHandler(std::string& name, const char* label)
{
    if (name.empty())
        return;
    // The name is copied because the handler may call SetEventHandler and change it while it runs.
    // CallFunction returns true on failure.
    const std::string called = name;
    if (!m_lua->CallFunction(called, {}))
        return;
    m_engine.Log(CNavarel::LogError, "[Lua] %s -> %s(): %s", label, called.c_str(), m_lua->GetLastError().c_str());
    // A handler that named a new handler before failing keeps the new one.
    if (name == called)
        name.clear();
}

bool CLuaTags::TagLua(const CScriptBlock&, Restoring)
{
    // Embedded chunks run when their file is loaded, never when the tag is
    // reached.
    return false;
}

bool CLuaTags::TagCallLua(const CScriptBlock& block, Restoring)
{
    // Every parameter of the block, "function" included, is passed to the Lua function.
    if (m_lua->CallFunction(GetTextParam(block, "function"), block.GetParams()))
        m_engine.LogAt(CNavarel::LogError, block, "[Lua] %s", m_lua->GetLastError().c_str());
    return false;
}

bool CLuaTags::TagCallNative(const CScriptBlock& block, Restoring)
{
    std::string text = CallNative(block);
    const std::string& result = GetTextParam(block, "result");
    // With no "result" parameter, the returned text, which is empty on any failure, is dropped.
    if (!result.empty())
        m_engine.GetVariables().SetString(result, std::move(text));
    return false;
}

std::optional<fs::path> CLuaTags::ResolveModule(const std::string& module, std::string& reason) const
{
    std::string name = module;
    // Backslashes become slashes first, so "plug\a.dll" and "plug/a.dll" are the same name, and
    // the checks below see one separator.
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty()) {
        reason = "no module is named";
        return std::nullopt;
    }
    // A leading slash, or ':' as the second character as in "C:/x.dll", marks an absolute name.
    if (name.front() == '/' || (name.size() > 1 && name[1] == ':')) {
        reason = "refused: a module is named relative to the game folder, not by an absolute path";
        return std::nullopt;
    }
    const fs::path relative(name);
    // Any ".." part is refused before the file system is touched, even one that would lead back
    // inside, as in "a/../b.dll".
    for (const fs::path& part : relative) {
        if (part == "..") {
            reason = "refused: the name leaves the game folder";
            return std::nullopt;
        }
    }

    std::error_code error;
    // An empty game folder means the current directory. The canonical form lets IsInside compare
    // it with the resolved library path.
    const fs::path folder = fs::canonical(m_gameFolder.empty() ? fs::current_path() : fs::path(m_gameFolder), error);
    if (error) {
        reason = "the game folder cannot be read";
        return std::nullopt;
    }
    // A library written for Windows has its Linux build beside it under the
    // same name.
    std::vector<fs::path> candidates;
    // For "plug/Foo.dll", "<folder>/plug/Foo.so" is tried first, then "<folder>/plug/Foo.dll".
    if (EndsWithIgnoringCase(name, ".dll"))
        candidates.push_back(folder / relative.parent_path() / (relative.stem().string() + ".so"));
    candidates.push_back(folder / relative);
    for (const fs::path& exact : candidates) {
        // Game files are named without regard to letter case.
        const fs::path candidate = platform::ToHostPath(exact.string());
        // A candidate that is missing or is not a regular file is skipped for the next one.
        if (!fs::is_regular_file(candidate, error))
            continue;
        const fs::path resolved = fs::canonical(candidate, error);
        // canonical resolves links, so a file in the folder that links outside it is refused here.
        if (error || !IsInside(resolved, folder)) {
            reason = "refused: the library lies outside the game folder";
            return std::nullopt;
        }
        return resolved;
    }
    reason = "no such library in the game folder";
    return std::nullopt;
}

std::string CLuaTags::CallNative(const CScriptBlock& block)
{
    const std::string& module = GetTextParam(block, "module");
    const std::string& method = GetTextParam(block, "method");
    std::string reason;
    const std::optional<fs::path> path = ResolveModule(module, reason);
    if (!path) {
        m_engine.LogAt(CNavarel::LogError, block, "[callnative module=\"%s\"] %s", module.c_str(), reason.c_str());
        return {};
    }
    const std::unique_ptr<platform::CSharedLibrary> library = platform::CSharedLibrary::Open(path->string(), reason);
    if (!library) {
        m_engine.LogAt(CNavarel::LogError, block, "[callnative module=\"%s\"] the library cannot be loaded: %s",
            module.c_str(), reason.c_str());
        return {};
    }
    const auto function = ToFunction<NativeFunction>(library->FindSymbol(method.c_str()));
    // A null symbol means the library exports nothing under that name.
    if (!function) {
        m_engine.LogAt(CNavarel::LogError, block, "[callnative module=\"%s\" method=\"%s\"] no such export",
            module.c_str(), method.c_str());
        return {};
    }
    // The "param" text is passed as it is. A null return means no text and gives an empty result.
    const char* returned = function(GetTextParam(block, "param").c_str());
    if (!returned)
        return {};
    // Without "Delete" the text cannot be given back, so it is not used.
    const auto release = ToFunction<NativeDelete>(library->FindSymbol("Delete"));
    if (!release) {
        m_engine.LogAt(
            CNavarel::LogWarning, block, "[callnative module=\"%s\"] the library exports no Delete", module.c_str());
        return {};
    }
    // The text is copied into a std::string before Delete gets the pointer back, and both happen
    // while the library is still held.
    std::string text(returned);
    release(returned);
    return text;
}

void CLuaTags::WriteDebug(std::string_view text)
{
    // %.*s with an explicit length prints the view without needing a terminating NUL.
    m_engine.Log(0, "Lua: %.*s", static_cast<int>(text.size()), text.data());
}

std::string CLuaTags::ToGameText(std::string_view utf8) const
{
    // Lua text is UTF-8; it is converted into the engine's charset here.
    return ConvertFromUtf8(m_engine.GetCharset(), utf8);
}

std::uint32_t CLuaTags::GetNow() const
{
    return m_engine.GetFrameTime();
}

std::int32_t CLuaTags::DrawRandom()
{
    return m_varTags.DrawRandom();
}

void CLuaTags::ExecuteTag(const CScriptBlock& block)
{
    // Runs the block as if the script had reached it, never in restoring mode.
    m_engine.ExecuteBlock(block, Restoring::No);
}

std::string CLuaTags::Evaluate(std::string_view expression)
{
    return m_engine.GetVariables().EvaluateToString(expression);
}

std::int32_t CLuaTags::GetScriptStatus() const
{
    // The status is WaitState's underlying number, the same encoding that OnWaitStateChanged
    // receives.
    return static_cast<std::int32_t>(m_engine.GetState());
}

void CLuaTags::SetScriptStatus(std::int32_t state)
{
    m_engine.SetStateDirectly(static_cast<CNavarel::WaitState>(state));
}

std::vector<ILuaHost::CPosition> CLuaTags::GetScriptStack() const
{
    std::vector<CPosition> stack;
    // Callers come first and the current caret last, so the top of the stack is the back of the
    // vector.
    for (const CNavarel::CCaret& caret : m_engine.GetCallStack())
        stack.push_back({caret.m_file, caret.m_index});
    stack.push_back({m_engine.GetCaret().m_file, m_engine.GetCaret().m_index});
    return stack;
}

void CLuaTags::SetScriptPosition(CPosition position)
{
    m_engine.SetPosition(std::move(position.m_file), position.m_index);
}

const CScriptBlock* CLuaTags::FindBlock(std::string_view file, std::int32_t index) const
{
    return m_engine.FindBlock(file, index);
}

void CLuaTags::SetEventHandler(Handler handler, std::string name)
{
    switch (handler) {
    case Handler::EnterFrame: m_frameHandler = std::move(name); return;
    case Handler::ClickWaitIn: m_clickWaitInHandler = std::move(name); return;
    case Handler::ClickWaitOut: m_clickWaitOutHandler = std::move(name); return;
    }
}

bool CLuaTags::QueryKey(KeyQuery query, std::int32_t key)
{
    switch (query) {
    // Push is answered with key repeat, DownEdge with the press edge and UpEdge with the release
    // edge.
    case KeyQuery::Push: return m_input.IsRepeat(key);
    case KeyQuery::Down: return m_input.IsDown(key);
    case KeyQuery::DownEdge: return m_input.IsPressed(key);
    case KeyQuery::UpEdge: return m_input.IsReleased(key);
    }
    // Reached only for a query value outside the enum.
    return false;
}

ILuaHost::CPoint CLuaTags::GetMousePoint()
{
    const platform::CIntPoint cursor = m_input.GetCursor();
    return {cursor.x, cursor.y};
}

}  // namespace navarel
