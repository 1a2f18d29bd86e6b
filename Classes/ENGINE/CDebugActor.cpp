/*
 * Serves HTTP requests from a debugging tool against the running engine. Each connection gets a
 * CDebugActor from CDebugActorFactory, which shares the engine and the Lua runner by reference.
 * OnGet and OnPost split the path into segments and choose the answer by the first one, and Answer
 * sends it with status 200.
 */
#include "ENGINE/CDebugActor.h"

#include "ENGINE/CNavarel.h"
#include "VARIABLE/CNavarelVariables.h"
#include "VARIABLE/TextTransforms.h"

namespace navarel {

namespace {

// What POST "lua" answers when the engine was built without Lua.
}  // namespace

CDebugActor::CDebugActor(
    platform::SocketHandle socket, std::string peerAddress, CNavarel& engine, const DebugLuaRunner& lua)
    : CHttpActor(socket, std::move(peerAddress)), m_engine(engine), m_lua(lua)
{
}

// Names come out in the map's sorted order. A value of x, a line feed and y is written as x\ny,
// and an empty map gives just the braces.
std::string CDebugActor::FormatVariableListing(const std::map<std::string, std::string>& variables)
{
    std::string listing = "{";
    bool first = true;
    for (const auto& [name, value] : variables) {
        if (!first)
            listing += ',';
        first = false;
        listing.append("\n\t\"").append(name).append("\": \"");
        for (const char byte : value) {
            if (byte == '\\')
                listing += "\\\\";
            else if (byte == '\n')
                listing += "\\n";
            else
                listing += byte;
        }
        listing += '"';
    }
    listing += "\n}\n";
    return listing;
}

std::vector<std::string> CDebugActor::SplitPath(const std::string& path) const
{
    // Drops the path's first character, the leading slash, so "/var/name" splits into "var" and
    // "name".
    const std::string_view rest = path.empty() ? std::string_view {} : std::string_view(path).substr(1);
    return text_transforms::SplitEscaped(rest, "/", "", m_engine.GetCharset());
}

void CDebugActor::OnGet(const std::string& path)
{
    const std::vector<std::string> segments = SplitPath(path);
    const std::string& first = segments.front();
    if (first == "var") {
        // A missing name or an unknown variable answers "undefined".
        const CVariant* value = segments.size() > 1 ? m_engine.GetVariables().Find(segments[1]) : nullptr;
        Answer(value ? std::string_view(value->GetString()) : std::string_view("undefined"));
    } else if (first == "trace") {
        Answer(m_engine.FormatTrace());
    } else {
        Answer(FormatVariableListing(m_engine.GetVariables().CopyAll()));
    }
}

void CDebugActor::OnPost(const std::string& path, const char* body, std::size_t length)
{
    const std::vector<std::string> segments = SplitPath(path);
    // Any path other than "/lua..." gets an empty body.
    if (segments.front() != "lua") {
        Answer({});
        return;
    }
    std::string errorText;
    const std::string function = segments.size() > 1 ? segments[1] : std::string();
    // The runner returns true on failure, so the answer is the Lua error text, or empty on
    // success.
    Answer(m_lua(std::string_view(body, length), function, errorText) ? errorText : std::string());
}

std::unique_ptr<CActor> CDebugActorFactory::Create(platform::SocketHandle socket, std::string peerAddress)
{
    return std::make_unique<CDebugActor>(socket, std::move(peerAddress), m_engine, m_lua);
}

}  // namespace navarel
