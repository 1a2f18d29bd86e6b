#pragma once

#include "NETWORK/CHttpSocket.h"
#include "NETWORK/SocketSettings.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

namespace navarel {

// Keeps one file of the save folder in step with the copy a save data server
// holds: asks for the server's time stamp, then downloads the server's copy
// when it is newer or uploads the local file when that is newer. The whole
// exchange runs to its end inside Run, but no wait lasts longer than the
// idle limit without a byte moving.
class CSaveServerSync {
public:
    struct CSettings {
        SocketSettings m_socket;
        // The save folder (a game path) that file names are relative to.
        std::string m_saveFolder;
        std::uint32_t m_idleLimitMilliseconds = 30000;
    };

    struct CRequest {
        // The file, relative to the save folder.
        std::string m_file;
        // URL of the server program, without a query.
        std::string m_server;
        std::string m_appName;
        std::string m_id;
        std::string m_pass;
    };

    static constexpr const char* ConnectFailedMessage = "サーバへの接続に失敗しました";
    static constexpr const char* ExchangeFailedMessage = "サーバとの通信中に問題が発生しました";
    static constexpr const char* InvalidInfoReplyMessage = "情報取得中にサーバが不正な応答を返しました";
    static constexpr const char* FileNotOpenedMessage = "指定されたファイルが開けません";
    static constexpr const char* InvalidUploadReplyMessage = "アップロード中にサーバが不正な応答を返しました";

    explicit CSaveServerSync(CSettings settings) : m_settings(std::move(settings)) { }

    // The empty text on success, else the message that tells what failed
    // (one of the above, or the server's own).
    std::string Run(const CRequest& request);
    // Why the last exchange failed, with the socket's detail, for the log.
    const std::string& GetFailureDetail() const { return m_failureDetail; }

    // The file's time as the server compares it: the last-write time in the
    // local calendar, read back as seconds without daylight saving; 0 when
    // there is no such file.
    static long GetLocalFileTime(const std::string& gamePath);

private:
    std::string LocalPath(const std::string& file) const;
    // Runs a request already sent; the body of the complete response, or a
    // message.
    std::optional<std::string> Wait(CHttpSocket& socket, bool requestFailed, std::string& message);
    std::string Download(const std::string& url, const std::string& localPath);
    std::string Upload(const CRequest& request, const std::string& name, const std::string& localPath, long localTime);

    CSettings m_settings;
    std::string m_failureDetail;
};

}  // namespace navarel
