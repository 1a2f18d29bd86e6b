#pragma once

#include "ENGINE/TagHandler.h"
#include "NETWORK/SocketSettings.h"
#include "SCRIPT/CScriptBlock.h"

#include <cstdint>
#include <memory>
#include <string>

namespace navarel {

class CHttpSocket;
class CNavarel;
class CNavarelVariables;
class CTagTable;

// The network tags. "httpget" and "httppost" start one request that runs
// while the script waits; each frame Poll advances it without blocking, and
// when it ends its status code and body (or an error text) go into the
// variables the tag names and the tag's event action runs. "unison" keeps a
// file of the save folder in step with a save data server.
class CNavarelHttp {
public:
    // The codes a failed request leaves in the code variable.
    static constexpr std::int32_t NotSentCode = -1;
    static constexpr std::int32_t SendFailedCode = -2;
    static constexpr std::int32_t ReceiveFailedCode = -3;

    static constexpr const char* NotSentMessage = "ドメインが見つからないか、不正なURLです";
    static constexpr const char* SendFailedMessage = "サーバとの通信に失敗しました";
    static constexpr const char* ReceiveFailedMessage = "サーバからの受信に失敗しました";

    struct CSettings {
        SocketSettings m_socket;
        // The save folder "unison" works in.
        std::string m_saveFolder;
    };

    CNavarelHttp(CNavarel& engine, CNavarelVariables& variables, CSettings settings);
    CNavarelHttp(const CNavarelHttp&) = delete;
    CNavarelHttp& operator=(const CNavarelHttp&) = delete;
    ~CNavarelHttp();

    void RegisterTags(CTagTable& table);

    // Advances the request; true when the wait for it ends: no request is
    // left, or the script cancelled the wait through "s.http.cancel" (the
    // request then stays and the next request tag resumes it).
    bool Poll();

private:
    bool TagRequest(const CScriptBlock& block, Restoring restoring);
    bool TagUnison(const CScriptBlock& block, Restoring restoring);

    // Begins the request of a tag; nothing while one exists.
    void Start(const CScriptBlock& block);
    // The body of "httppost" and its content type; fields without a value or
    // a readable file are logged and left out.
    void BuildForm(const CScriptBlock& block, std::string& body, std::string& contentType);
    // Stores the result in the request's variables, drops the socket and runs
    // the request's event action.
    void Finish(std::int32_t code, const std::string& text);
    void FinishWithError(std::int32_t code, const char* message);

    CNavarel& m_engine;
    CNavarelVariables& m_variables;
    CSettings m_settings;
    std::unique_ptr<CHttpSocket> m_socket;
    CScriptBlock m_request;
};

}  // namespace navarel
