/*
 * Runs the httpget, httppost and unison tags of whole scenarios against a local test server and
 * checks what lands in variables, files, the log and the event action. StartRequest writes and
 * starts a scenario of one request tag, RunRequest frames it through the Http wait and on to its
 * end, and Code and Data read the named result variables. Each StartRequest replaces m_log with
 * the new run's log, so a case's checks see only that run. A request jumps to its label and logs
 * "reacted"; "fell-through" would mean execution went on past the tag instead.
 */
#include "EngineTestSupport.h"
#include "ENGINE/CNavarelHttp.h"
#include "NETWORK/TestHttpServer.h"

#include <chrono>
#include <thread>

namespace navarel::test {
namespace {

using State = CNavarel::WaitState;

// A parameter value in double quotes, as a URL must be written in a
// scenario ("//" outside quotes starts a comment).
std::string Quoted(const std::string& value)
{
    // Only wraps the value in double quotes; a quote inside the value is not escaped.
    return "\"" + value + "\"";
}

// The request tags against the test server on the loopback address.
class HttpTags : public EngineTest {
protected:
    // A scenario of one request tag (the parameters given) whose result
    // lands in "code" and "data", then a label the event action jumps to.
    void StartRequest(const std::string& tag, const std::string& parameters)
    {
        Write("main.iet", "[" + tag + " " + parameters + " varname_code=code varname_data=data label=done]\n" +
                "[debugprint data=fell-through]\n[exit]\n*done\n[debugprint data=reacted]\n[exit]\n");
        m_log = Start();
        // The first frame starts the request and leaves the scenario in the Http wait.
        m_log += Frame();
    }

    // Frames until the request's wait is over (the network is real, so
    // frames are spaced by a millisecond).
    void RunRequest()
    {
        // At most 10000 frames, about ten seconds with the sleeps, before the assertion below
        // reports a request that never ended.
        for (int frame = 0; frame < 10000 && State() == State::Http; ++frame) {
            m_log += Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_NE(State(), State::Http) << "the request never ended";
        // Runs the rest of the scenario, the label's debugprint and exit, adding it to the log.
        m_log += RunToEnd();
    }

    // These read the variables the scenario named in varname_code and varname_data.
    std::int32_t Code() { return Engine().GetVariables().GetInt("code"); }
    std::string Data() { return Engine().GetVariables().GetString("data"); }

    // A fixture member, so one server answers every case of a test.
    const TestHttpServer m_server;
    std::string m_log;
};

TEST_F(HttpTags, ResponsesLandInTheNamedVariablesAndTheEventActionRuns)
{
    // A port of 0 means the server did not start; every test checks this before sending anything.
    ASSERT_NE(m_server.GetPort(), 0);
    struct Case {
        const char* path;
        std::int32_t code;
        std::string data;
    };
    // A missing page still delivers its body as data, with code 404; the chunked body arrives
    // joined, and the redirect ends at the page it points to, with code 200.
    const Case cases[] = {
        {"/hello", 200, "Hello, world"},
        {"/missing", 404, "no such page"},
        {"/empty", 200, ""},
        {"/binary", 200, "AB"},
        {"/chunked", 200, "abcdefghijklmnopqrstuvwxyzHELLO"},
        {"/redirect", 200, "Hello, world"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        StartRequest("httpget", "url=" + Quoted(m_server.Url(c.path)));
        EXPECT_EQ(State(), State::Http) << m_log;
        RunRequest();
        EXPECT_EQ(Code(), c.code);
        EXPECT_EQ(Data(), c.data);
        EXPECT_NE(m_log.find("debugprint reacted"), std::string::npos) << m_log;
        EXPECT_EQ(m_log.find("fell-through"), std::string::npos) << m_log;
    }
}

TEST_F(HttpTags, FileOutputKeepsEveryByteAndLeavesTheDataEmpty)
{
    ASSERT_NE(m_server.GetPort(), 0);
    // filename= sends the body to a file in the game folder instead of into the data variable.
    StartRequest("httpget", "url=" + Quoted(m_server.Url("/binary")) + " filename=download.bin");
    RunRequest();
    EXPECT_EQ(Code(), 200);
    EXPECT_EQ(Data(), "");
    // The expected file content is built with its length of 9 so that the embedded zero bytes stay
    // in the string.
    EXPECT_EQ(TemporaryGameFolder::ReadFile(m_folder.GetPath() / "download.bin"), std::string("AB\0CD\xff\0EF", 9));
}

TEST_F(HttpTags, RequestLinesAndHeadersGoOutAsWritten)
{
    ASSERT_NE(m_server.GetPort(), 0);
    const std::string url = m_server.Url("/echo-request");
    const std::string quotedUrl = Quoted(url);
    const std::string host = "127.0.0.1:" + std::to_string(m_server.GetPort());
    struct Case {
        const char* name;
        std::string tag;
        std::string parameters;
        std::string expected;
    };
    // Each expected text is the raw request the echo path answers with: built-in headers first,
    // script headers after in index order. A header key without its value ends the list there, so
    // X-Two is dropped too. Form values go out unencoded, so "x&y=z" gives the body "a=1&b=x&y=z",
    // 11 bytes as Content-Length says; the header named exactly Content-Type is replaced by the
    // form's type, while "content-type" goes out as written. A missing file part leaves the body
    // empty, Content-Length 0.
    const Case cases[] = {
        {"get with headers", "httpget", "url=" + Quoted(url + "?q=1") + " header_key0=X-One header_value0=1 header_key1=X-Two header_value1=2",
            "GET /echo-request?q=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: CHttpSocket/1.0 (Windows) Navarel "
            "Framework\r\nConnection: Keep-Alive\r\nCache-Control: no-cache\r\nX-One: 1\r\nX-Two: 2\r\n\r\n"},
        {"header list ends at a missing value", "httpget",
            "url=" + quotedUrl + " header_key0=X-One header_key1=X-Two header_value1=2",
            "GET /echo-request HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: CHttpSocket/1.0 (Windows) Navarel "
            "Framework\r\nConnection: Keep-Alive\r\nCache-Control: no-cache\r\n\r\n"},
        {"urlencoded form, unencoded values, Content-Type replaced", "httppost",
            "url=" + quotedUrl + " key0=a value0=1 key1=b value1=\"x&y=z\" header_key0=Content-Type header_value0=text/plain "
                           "header_key1=content-type header_value1=kept",
            "POST /echo-request HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: CHttpSocket/1.0 (Windows) Navarel "
            "Framework\r\nConnection: Keep-Alive\r\nCache-Control: no-cache\r\nContent-Length: 11\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\ncontent-type: kept\r\n\r\na=1&b=x&y=z"},
        {"missing file: logged, empty body", "httppost", "url=" + quotedUrl + " key0=a file0=missing.bin",
            "POST /echo-request HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: CHttpSocket/1.0 (Windows) Navarel "
            "Framework\r\nConnection: Keep-Alive\r\nCache-Control: no-cache\r\nContent-Length: 0\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartRequest(c.tag, c.parameters);
        RunRequest();
        EXPECT_EQ(Code(), 200);
        EXPECT_EQ(Data(), c.expected);
    }
    // The missing file is in the last case, whose log m_log still holds after the loop.
    EXPECT_NE(m_log.find("httppostタグ file0パラメータで指定されたファイルが見つかりません。"), std::string::npos)
        << m_log;
}

TEST_F(HttpTags, FilePartsMakeAMultipartFormInFieldOrder)
{
    ASSERT_NE(m_server.GetPort(), 0);
    Write("note.txt", "hi");
    // key2 has neither value2 nor file2, so it is left out and logged; the file part makes the
    // form multipart, its parts in key order.
    StartRequest("httppost", "url=" + Quoted(m_server.Url("/upload")) +
            " key0=name value0=Aoi key1=attachment file1=note.txt key2=orphan");
    RunRequest();
    EXPECT_EQ(Code(), 200);
    // The expected text pairs each part's Content-Disposition with its contents in hex; only the
    // file part carries a filename.
    EXPECT_EQ(Data(),
        "Content-Disposition: form-data; name=\"name\" => 416f69\n"
        "Content-Disposition: form-data; name=\"attachment\"; filename=\"note.txt\" => 6869");
    EXPECT_NE(m_log.find("httppostタグ key2パラメータに対応する value2パラメータまたは file2パラメータがありません。"),
        std::string::npos)
        << m_log;
}

TEST_F(HttpTags, FailuresGiveTheirCodeAndTextWithKindAndCode)
{
    ASSERT_NE(m_server.GetPort(), 0);
    struct Case {
        const char* name;
        std::string url;
        std::int32_t code;
        std::string dataStart;
    };
    // Only the start of each message and its parenthesised numbers are fixed; the check below also
    // requires the closing parenthesis.
    const Case cases[] = {
        {"no path after the host", "http://127.0.0.1", CNavarelHttp::NotSentCode,
            "ドメインが見つからないか、不正なURLです(111,"},
        {"connection closed early", m_server.Url("/early-close"), CNavarelHttp::ReceiveFailedCode,
            "サーバからの受信に失敗しました(160,"},
        {"header block too large", m_server.Url("/big-header"), CNavarelHttp::ReceiveFailedCode,
            "サーバからの受信に失敗しました(240,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartRequest("httpget", "url=" + Quoted(c.url));
        RunRequest();
        EXPECT_EQ(Code(), c.code);
        EXPECT_TRUE(Data().starts_with(c.dataStart)) << Data();
        EXPECT_TRUE(Data().ends_with(")")) << Data();
        // A failed request still runs its event action.
        EXPECT_NE(m_log.find("debugprint reacted"), std::string::npos) << m_log;
    }
}

TEST_F(HttpTags, CancellingEndsTheWaitWithoutResultAndTheNextTagResumesTheRequest)
{
    ASSERT_NE(m_server.GetPort(), 0);
    Write("main.iet",
        "[httpget url=" + Quoted(m_server.Url("/hello")) +
            " varname_code=code varname_data=data label=first]\n"
            "[debugprint data=cancelled]\n"
            "[wait time=50]\n"
            "[httpget url=" +
            Quoted(m_server.Url("/missing")) +
            " varname_code=other varname_data=other]\n"
            "[exit]\n*first\n[debugprint data=first-action]\n[exit]\n");
    Start();
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(State(), State::Http);
    Engine().GetVariables().SetInt("s.http.cancel", 1);
    EXPECT_EQ(Frame(), "main.iet(2): debugprint cancelled\n");
    EXPECT_EQ(Engine().GetVariables().Find("code"), nullptr);
    // The second httpget, after the 50 ms wait, takes up the cancelled request instead of sending
    // its own, and RunRequest frames it to the end.
    RunRequest();
    // The engine resets the cancel variable to 0 once it acts on it.
    EXPECT_EQ(Engine().GetVariables().GetInt("s.http.cancel"), 0);
    // The earlier request finished with its own variables and action.
    EXPECT_EQ(Code(), 200);
    EXPECT_EQ(Data(), "Hello, world");
    // The second tag's result variable was never assigned.
    EXPECT_EQ(Engine().GetVariables().Find("other"), nullptr);
    EXPECT_NE(m_log.find("debugprint first-action"), std::string::npos) << m_log;
}

TEST_F(HttpTags, UnisonFailuresGoToTheLogAndResultWhileSuccessLeavesTheResult)
{
    ASSERT_NE(m_server.GetPort(), 0);
    Write("main.iet",
        "[var name=s.result data=before]\n"
        "[unison file=slot.dat server=" +
            Quoted(m_server.Url("/say/OK,0/NG")) +
            " appname=game id=me pass=secret]\n"
            "[debugprint data=$s.result]\n"
            "[unison file=slot.dat server=\"\"]\n"
            "[debugprint data=$s.result]\n[exit]\n");
    Start();
    const std::string log = RunToEnd();
    EXPECT_EQ(log,
        "main.iet(3): debugprint before\n"
        "main.iet(4): [unison] サーバへの接続に失敗しました\n"
        "main.iet(5): debugprint サーバへの接続に失敗しました\n");
}

}  // namespace
}  // namespace navarel::test
