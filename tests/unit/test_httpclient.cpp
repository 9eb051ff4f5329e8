// The HTTP client against a small scripted server in the test itself: the read time-out counts from
// the last byte that moved and fires close to its time, cancelling stops a waiting exchange, and
// the failures a device can cause come back as failures.
#include "HttpClient.h"

#include "Loopback.h"
#include "RunQueue.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace vxt;
using vxt::test::OwnTime;
using Clock = std::chrono::steady_clock;

namespace {

// One step of the server's answer: wait, then send.
struct Step {
    int delayMs;
    std::string bytes;
};

// Takes one connection on a loopback port, reads the request whole, plays `steps`, and then
// closes the connection, or holds it open until the test ends when `hold` is set.
class ScriptedHttpServer {
public:
    ScriptedHttpServer(std::vector<Step> steps, bool hold) : steps_(std::move(steps)), hold_(hold)
    {
        listen_ = test::ListenOnLoopback(port_);
        thread_ = std::thread([this]() { Serve(); });
    }

    ~ScriptedHttpServer()
    {
        stop_ = true;
        ::shutdown(listen_, SHUT_RDWR);
        ::close(listen_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (conn_ >= 0) ::shutdown(conn_, SHUT_RDWR);
        }
        thread_.join();
    }

    int Port() const { return port_; }
    std::string Request()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return request_;
    }

private:
    void Serve()
    {
        const int c = ::accept(listen_, nullptr, nullptr);
        if (c < 0) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            conn_ = c;
        }
        std::string in;
        char chunk[1024];
        for (;;) {
            const size_t end = in.find("\r\n\r\n");
            if (end != std::string::npos) {
                const size_t at = in.find("Content-Length: ");
                const size_t body = at == std::string::npos ? 0 : std::stoul(in.substr(at + 16));
                if (in.size() >= end + 4 + body) break;
            }
            const ssize_t n = ::recv(c, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            in.append(chunk, size_t(n));
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            request_ = in;
        }
        for (const Step &s : steps_) {
            if (!Sleep(s.delayMs)) break;
            ::send(c, s.bytes.data(), s.bytes.size(), MSG_NOSIGNAL);
        }
        if (hold_)
            while (!stop_ && ::recv(c, chunk, sizeof chunk, 0) > 0) {
            }
        std::lock_guard<std::mutex> lock(mutex_);
        ::close(c);
        conn_ = -1;
    }

    bool Sleep(int ms)
    {
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until) {
            if (stop_) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    std::vector<Step> steps_;
    bool hold_;
    int listen_ = -1, port_ = 0, conn_ = -1;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string request_;
    std::thread thread_;
};

const char kHead[] = "HTTP/1.0 200 OK\r\nContent-Type: text/x-kprot\r\nContent-Length: 4\r\n\r\n";

THttpClient ClientFor(const ScriptedHttpServer &server, int timeoutMs)
{
    THttpClient c;
    c.Port = server.Port();
    c.TimeoutMs = timeoutMs;
    return c;
}

double MsSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

}  // namespace

TEST(HttpClient, PostsTheRequestTheDeviceExpectsAndTakesTheReply)
{
    ScriptedHttpServer server({{0, std::string(kHead) + "ACK;"}}, false);
    const THttpResult r = ClientFor(server, 5000).Post("127.0.0.1", "admpost.cgi", "text/x-kprot", "STOP();");
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Status, 200);
    EXPECT_EQ(r.Body, "ACK;");
    const std::string request = server.Request();
    EXPECT_EQ(request.rfind("POST /admpost.cgi HTTP/1.0\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("\r\nContent-Type: text/x-kprot\r\n"), std::string::npos) << request;
    EXPECT_NE(request.find("\r\nAccept: text/html, */*\r\n"), std::string::npos) << request;
    EXPECT_NE(request.find("\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"), std::string::npos);
    EXPECT_EQ(request.substr(request.size() - 11), "\r\n\r\nSTOP();");
}

TEST(HttpClient, ReadTimeOutCountsFromTheLastByteThatMoved)
{
    // The reply drips in over about three time-outs; no single silence lasts one.
    const std::string reply = std::string(kHead) + "ACK;";
    std::vector<Step> steps;
    for (size_t i = 0; i < reply.size(); i += 8) steps.push_back({60, reply.substr(i, 8)});
    ScriptedHttpServer server(steps, false);
    const Clock::time_point t0 = Clock::now();
    const THttpResult r = ClientFor(server, 400).Post("127.0.0.1", "admpost.cgi", "text/x-kprot", "STOP();");
    EXPECT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Body, "ACK;");
    EXPECT_GT(MsSince(t0), 400.0);
}

TEST(HttpClient, SilentDeviceTimesOutCloseToTheTimeOut)
{
    struct Case {
        const char *what;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"no answer at all", {}},
        {"a reply cut in the middle", {{0, std::string(kHead) + "AC"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedHttpServer server(c.steps, true);
        const Clock::time_point t0 = Clock::now();
        OwnTime own;
        const THttpResult r = ClientFor(server, 300).Post("127.0.0.1", "admpost.cgi", "text/x-kprot", "STOP();");
        const double ms = MsSince(t0);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Error, "read time-out");
        EXPECT_TRUE(r.Body.empty());
        EXPECT_GE(ms, 295.0);
        // Close to its time, not a second or more late.
        EXPECT_LT(double(own.Ms()), 850.0);
    }
}

TEST(HttpClient, CancelStopsAWaitingExchange)
{
    ScriptedHttpServer server({}, true);
    std::atomic<bool> cancel{false};
    std::thread canceller([&cancel]() {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        cancel = true;
    });
    OwnTime own;
    const THttpResult r = ClientFor(server, 20000).Post("127.0.0.1", "admpost.cgi", "text/x-kprot", "STOP();", &cancel);
    canceller.join();
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Error, "read time-out");
    EXPECT_LT(own.Ms(), 2000);
}

TEST(HttpClient, DeviceFailuresComeBackAsFailures)
{
    {
        SCOPED_TRACE("an HTTP error");
        ScriptedHttpServer server({{0, "HTTP/1.0 500 Internal Server Error\r\nContent-Length: 4\r\n\r\nACK;"}}, false);
        const THttpResult r = ClientFor(server, 5000).Post("127.0.0.1", "admpost.cgi", "text/x-kprot", "STOP();");
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Status, 500);
        EXPECT_EQ(r.Error, "HTTP status 500");
        EXPECT_TRUE(r.Body.empty());
    }
    {
        SCOPED_TRACE("a reply larger than allowed");
        ScriptedHttpServer server({{0, "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(100, 'x')}},
                                  false);
        THttpClient c = ClientFor(server, 5000);
        c.MaxReplyBytes = 50;
        const THttpResult r = c.Post("127.0.0.1", "admpost.cgi", "text/x-kprot", "STOP();");
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Error, "reply too large");
        EXPECT_TRUE(r.Body.empty());
    }
    {
        SCOPED_TRACE("the connection closed before any reply");
        ScriptedHttpServer server({}, false);
        const THttpResult r = ClientFor(server, 5000).Post("127.0.0.1", "admpost.cgi", "text/x-kprot", "STOP();");
        EXPECT_FALSE(r.Ok);
        EXPECT_FALSE(r.Error.empty());
    }
    {
        SCOPED_TRACE("nobody listening");
        THttpClient c;
        c.Port = 1;   // a privileged port no test server takes
        c.TimeoutMs = 2000;
        const THttpResult r = c.Post("127.0.0.1", "admpost.cgi", "text/x-kprot", "STOP();");
        EXPECT_FALSE(r.Ok);
        EXPECT_FALSE(r.Error.empty());
    }
}

TEST(HttpClient, DrippingDeviceFailsAtTheOverallLimitAsASilentOneDoes)
{
    // The head, then the body one byte every 100 ms: no silence reaches the time-out, yet the
    // reply would take seconds.
    const std::string body = "ACK(INFO=" + std::string(40, 'x') + ",);";
    std::vector<Step> steps = {{0, "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n"}};
    for (char ch : body) steps.push_back({100, std::string(1, ch)});
    ScriptedHttpServer server(steps, true);
    const int timeoutMs = 600;
    const Clock::time_point t0 = Clock::now();
    OwnTime own;
    const THttpResult r = ClientFor(server, timeoutMs).Post("127.0.0.1", "admpost.cgi", "text/x-kprot", "STOP();");
    const double ms = MsSince(t0);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, "read time-out");
    EXPECT_TRUE(r.Body.empty());
    const double limit = double(timeoutMs * THttpClient::kOverallLimitFactor);
    EXPECT_GE(ms, limit - 5.0);
    EXPECT_LT(double(own.Ms()), limit + 1000.0);
    EXPECT_LT(limit + 1000.0, 100.0 * double(body.size()));   // the drip alone would last longer
}

TEST(HttpClient, CookiesComeBackFromTheSameClientOnly)
{
    const std::string setCookie =
        "HTTP/1.0 200 OK\r\nSet-Cookie: session=abc123; Path=/\r\nContent-Length: 4\r\n\r\nACK;";
    auto cookieOf = [](const std::string &request) {
        const size_t at = request.find("\r\nCookie: ");
        if (at == std::string::npos) return std::string();
        return request.substr(at + 10, request.find("\r\n", at + 2) - at - 10);
    };
    THttpClient a, b;
    a.TimeoutMs = b.TimeoutMs = 5000;
    auto post = [](const THttpClient &client, const ScriptedHttpServer &server) {
        THttpClient c = client;   // the channel posts on a copy, as the windows do
        c.Port = server.Port();
        return c.Post("127.0.0.1", "admpost.cgi", "text/x-kprot", "GETADMIN();");
    };
    {
        ScriptedHttpServer server({{0, setCookie}}, false);
        ASSERT_TRUE(post(a, server).Ok);
        EXPECT_EQ(cookieOf(server.Request()), "");
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ScriptedHttpServer server({{0, std::string(kHead) + "ACK;"}}, false);
        ASSERT_TRUE(post(a, server).Ok);
        EXPECT_EQ(cookieOf(server.Request()), "session=abc123");
    }
    {
        SCOPED_TRACE("the other client");
        ScriptedHttpServer server({{0, std::string(kHead) + "ACK;"}}, false);
        ASSERT_TRUE(post(b, server).Ok);
        EXPECT_EQ(cookieOf(server.Request()), "");
    }
}

TEST(HttpClient, GivingUpResetsTheConnectionSoNothingOfTheRequestFollows)
{
    // The device takes the connection and reads nothing: most of the request waits in the client's
    // own queue when the client gives up, and would trickle out after it unless reset.
    const std::string body(8 * 1024 * 1024, 'x');
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "timed out");
        int port = 0;
        const int listener = test::ListenOnLoopback(port, true);
        THttpClient c;
        c.Port = port;
        c.TimeoutMs = cancelled ? 20000 : 300;
        std::atomic<bool> cancel{false};
        THttpResult r;
        std::thread client([&]() { r = c.Post("127.0.0.1", "admpost.cgi", "text/x-kprot", body, &cancel); });
        const int conn = ::accept(listener, nullptr, nullptr);
        cancel = cancelled;
        client.join();
        EXPECT_FALSE(r.Ok);
        const test::TReadToEnd seen = test::ReadToEnd(conn);
        EXPECT_TRUE(seen.Ended);
        EXPECT_EQ(seen.Error, ECONNRESET);
        EXPECT_LT(seen.Bytes, body.size());
        ::close(conn);
        ::close(listener);
    }
}

TEST(HttpClient, ProxyCredentialsGoToTheProxyAsUtf8)
{
    ScriptedHttpServer proxy({{0, std::string(kHead) + "ACK;"}}, false);
    THttpClient c;
    c.TimeoutMs = 5000;
    c.UseProxy = true;
    // As the settings file holds them: Latin-1.
    c.Proxy = {"127.0.0.1", proxy.Port(), true, "J\xFCrgen", "p\xE4ssword"};
    const THttpResult r = c.Post("velto.remote", "admpost.cgi", "text/x-kprot", "STOP();");
    ASSERT_TRUE(r.Ok) << r.Error;
    const std::string request = proxy.Request();
    EXPECT_EQ(request.rfind("POST http://velto.remote/admpost.cgi HTTP/1.0\r\n", 0), 0u) << request;
    // Base64 of "J\xC3\xBCrgen:p\xC3\xA4ssword".
    EXPECT_NE(request.find("\r\nProxy-Authorization: Basic SsO8cmdlbjpww6Rzc3dvcmQ=\r\n"), std::string::npos)
        << request;
}
