/*
 * Runs the script's network tags. "httpget" and "httppost" build one non-blocking HTTP request
 * from the tag's parameters and put the engine in the Http wait state. Poll is then called
 * repeatedly: it flushes the request and reads the reply until Finish or FinishWithError stores a
 * code and text in the variables the tag names and runs the tag's event action. The tag block is
 * kept in m_request so those last steps can read its parameters after the tag has returned.
 * m_socket is the shared state: it exists only while a request is under way, and Start will not
 * begin another while it does. "unison" runs a save-folder sync inside the tag call and reports a
 * failure message to the log and to "s.result".
 */
#include "ENGINE/CNavarelHttp.h"

#include "ENGINE/CNavarel.h"
#include "ENGINE/CTagTable.h"
#include "ENGINE/Parameters.h"
#include "FILE/CBinaryStream.h"
#include "FILE/CFileName.h"
#include "FILE/CharsetText.h"
#include "NETWORK/CHttpSocket.h"
#include "NETWORK/CMimeMultiPart.h"
#include "NETWORK/CSaveServerSync.h"
#include "NETWORK/HttpText.h"
#include "VARIABLE/CNavarelVariables.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <vector>

namespace navarel {

namespace {

// The script sets this to nonzero to end the wait early; TagRequest resets it to 0 so that a
// cancel left over from an earlier request does not end the new wait at once.
constexpr std::string_view CancelVariable = "s.http.cancel";

std::string Numbered(std::string_view name, int number)
{
    // For example ("key", 2) gives "key2".
    return std::string(name) + std::to_string(number);
}

// The extra request headers: "header_key"N and "header_value"N from N = 0 on,
// up to the first N that lacks either.
std::map<std::string, std::string> ReadHeaders(const CScriptBlock& block)
{
    std::map<std::string, std::string> headers;
    for (int number = 0;; ++number) {
        const std::string* name = block.FindParam(Numbered("header_key", number));
        const std::string* value = block.FindParam(Numbered("header_value", number));
        if (!name || !value)
            return headers;
        // A repeated header name keeps the value with the highest number, since later entries
        // overwrite earlier ones.
        headers[*name] = *value;
    }
}

}  // namespace

CNavarelHttp::CNavarelHttp(CNavarel& engine, CNavarelVariables& variables, CSettings settings)
    : m_engine(engine), m_variables(variables), m_settings(std::move(settings))
{
}

CNavarelHttp::~CNavarelHttp() = default;

void CNavarelHttp::RegisterTags(CTagTable& table)
{
    // The names ending in "#" pair with the numbered parameters that ReadHeaders and BuildForm
    // read, such as header_key0 or key1.
    table.Register("httpget", *this, &CNavarelHttp::TagRequest,
        CTagParameters::WithEventAction(
            {"url", "header_key#", "header_value#", "filename", "varname_code", "varname_data"}));
    table.Register("httppost", *this, &CNavarelHttp::TagRequest,
        CTagParameters::WithEventAction({"url", "header_key#", "header_value#", "key#", "value#", "file#", "filename",
            "varname_code", "varname_data"}));
    table.Register("unison", *this, &CNavarelHttp::TagUnison, {"file", "server", "appname", "id", "pass"});
}

bool CNavarelHttp::TagRequest(const CScriptBlock& block, Restoring)
{
    // The wait state is set first because a request that fails inside Start finishes, stores its
    // result and runs the event action before this tag returns.
    m_engine.SetWaitState(CNavarel::WaitState::Http);
    m_variables.SetInt(CancelVariable, 0);
    Start(block);
    return false;
}

void CNavarelHttp::Start(const CScriptBlock& block)
{
    // While a request exists, including one whose wait the script cancelled, a new request tag
    // only waits again. The earlier request goes on and its parameters are not replaced.
    if (m_socket)
        return;
    // The block is copied because Finish reads varname_code, varname_data and the event action
    // from it after this call has returned.
    m_request = block;
    const CUrl url(GetTextParam(block, "url"));
    m_socket = CHttpSocket::ForUrl(url, m_settings.m_socket);
    m_socket->SetNonBlocking(true);
    std::map<std::string, std::string> headers = ReadHeaders(block);
    if (const std::string* file = block.FindParam("filename"))
        m_socket->SetOutputFile(*file);

    bool failed = false;
    if (block.GetName() == "httpget") {
        m_socket->SetHeaders(std::move(headers));
        failed = m_socket->Get(url.GetPathAndQuery());
    } else {
        std::string body;
        // BuildForm writes the Content-Type entry itself, replacing any Content-Type header the
        // script gave.
        BuildForm(block, body, headers["Content-Type"]);
        m_socket->SetHeaders(std::move(headers));
        failed = m_socket->Post(url.GetPathAndQuery(), body);
    }
    // Get and Post return true on failure; such a request is finished at once with NotSentCode.
    if (failed)
        FinishWithError(NotSentCode, NotSentMessage);
}

void CNavarelHttp::BuildForm(const CScriptBlock& block, std::string& body, std::string& contentType)
{
    std::string encoded;
    std::vector<CMimeMultiPart> parts;
    bool hasFile = false;
    for (int number = 0;; ++number) {
        const std::string keyName = Numbered("key", number);
        const std::string* key = block.FindParam(keyName);
        if (!key)
            break;
        const std::string valueName = Numbered("value", number);
        const std::string fileName = Numbered("file", number);
        if (const std::string* value = block.FindParam(valueName)) {
            // Keys and values go out as the script wrote them, unencoded.
            // (A file part before it only matters in the multipart form, where
            // this text is not used.)
            if (!parts.empty())
                encoded += '&';
            // For example key0=a, value0=b, key1=c and value1=d give "a=b&c=d".
            encoded.append(*key).append("=").append(*value);
            parts.emplace_back(FormDataHeader(*key), *value);
        } else if (const std::string* path = block.FindParam(fileName)) {
            auto content = ReadPartContent(*path);
            if (!content) {
                m_engine.Log(0, "httppostタグ %sパラメータで指定されたファイルが見つかりません。", fileName.c_str());
                // A missing file drops only this field, and the loop goes on with the next number.
                continue;
            }
            parts.emplace_back(
                FormDataHeader(*key) + "; filename=\"" + CFileName(*path).GetFileName() + "\"", std::move(content));
            hasFile = true;
        } else {
            m_engine.Log(0, "httppostタグ %sパラメータに対応する %sパラメータまたは %sパラメータがありません。",
                keyName.c_str(), valueName.c_str(), fileName.c_str());
        }
    }
    // One readable file switches the whole body to multipart, so the plain values are then sent as
    // form-data parts too.
    if (!hasFile) {
        contentType = "application/x-www-form-urlencoded";
        body = std::move(encoded);
        return;
    }
    CBinaryStream stream;
    // WriteMultipart returns the boundary it used, and the content type has to carry that
    // boundary.
    contentType = "multipart/form-data; boundary=" + WriteMultipart(stream, parts);
    const auto memory = stream.GetMemory();
    body.assign(reinterpret_cast<const char*>(memory->GetData()), memory->GetSize());
}

bool CNavarelHttp::Poll()
{
    // With no socket the wait is over, whether the request finished or never began. A nonzero
    // cancel variable also ends the wait but leaves the socket as it is.
    if (!m_socket || m_variables.GetInt(CancelVariable) != 0)
        return true;
    // Until every request byte has gone out, each call only flushes; the reply is not read before
    // then.
    if (m_socket->GetPendingBytes() != 0) {
        // Name lookup runs on a worker thread, so a host that cannot be found
        // or reached shows here; it stays the failure to send the request it
        // would have been had the lookup blocked.
        if (m_socket->Flush())
            FinishWithError(m_socket->FailedBeforeConnecting() ? NotSentCode : SendFailedCode,
                m_socket->FailedBeforeConnecting() ? NotSentMessage : SendFailedMessage);
        return false;
    }
    std::optional<CHttpSocket::CBody> body;
    // Poll returns true on failure, and it leaves body empty until there is a reply to report.
    if (m_socket->Poll(body)) {
        FinishWithError(ReceiveFailedCode, ReceiveFailedMessage);
        return false;
    }
    if (body)
        Finish(static_cast<std::int32_t>(m_socket->GetStatusCode()), std::string(TextUpToFirstZero(body->m_bytes)));
    // False keeps the wait going. Finish has dropped the socket, so the next call returns true.
    return false;
}

void CNavarelHttp::FinishWithError(std::int32_t code, const char* message)
{
    // For example, an error kind of 3 and an error code of 0 append "(3,0)" to the converted
    // message. The socket is read here, before Finish drops it.
    const std::string text = ConvertFromUtf8(m_engine.GetCharset(), message) + "(" +
        std::to_string(static_cast<std::int32_t>(m_socket->GetErrorKind())) + "," +
        std::to_string(m_socket->GetErrorCode()) + ")";
    Finish(code, text);
}

void CNavarelHttp::Finish(std::int32_t code, const std::string& text)
{
    // The socket is dropped first, so the next Poll ends the wait and a later request tag is not
    // refused by Start.
    m_socket.reset();
    m_variables.SetInt(GetTextParam(m_request, "varname_code"), code);
    m_variables.SetString(GetTextParam(m_request, "varname_data"), text);
    m_engine.RunEventAction(m_request);
}

bool CNavarelHttp::TagUnison(const CScriptBlock& block, Restoring)
{
    CSaveServerSync sync({m_settings.m_socket, m_settings.m_saveFolder});
    const std::string message = sync.Run({GetTextParam(block, "file"), GetTextParam(block, "server"),
        GetTextParam(block, "appname"), GetTextParam(block, "id"), GetTextParam(block, "pass")});
    // An empty message means success, and s.result is then left as it was.
    if (message.empty())
        return false;
    // The engine's own messages are UTF-8; a server's message is passed on as
    // the server sent it.
    static constexpr std::array ownMessages {CSaveServerSync::ConnectFailedMessage,
        CSaveServerSync::ExchangeFailedMessage, CSaveServerSync::InvalidInfoReplyMessage,
        CSaveServerSync::FileNotOpenedMessage, CSaveServerSync::InvalidUploadReplyMessage};
    // std::find compares the returned string's contents with each constant.
    const bool own = std::find(ownMessages.begin(), ownMessages.end(), message) != ownMessages.end();
    const std::string text = own ? ConvertFromUtf8(m_engine.GetCharset(), message) : message;
    m_engine.LogAt(CNavarel::LogError, block, "[%s] %s", block.GetName().c_str(), text.c_str());
    // When a detail is given, it is logged as a warning after the error and converted from UTF-8
    // like the engine's own messages.
    if (!sync.GetFailureDetail().empty())
        m_engine.LogAt(
            CNavarel::LogWarning, block, "%s", ConvertFromUtf8(m_engine.GetCharset(), sync.GetFailureDetail()).c_str());
    m_variables.SetString("s.result", text);
    // The tag returns false both on success and on failure.
    return false;
}

}  // namespace navarel
