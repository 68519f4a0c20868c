// The HTTPS client against servers of the test on 127.0.0.1: answers come back
// on the game loop; certificates and host names are verified; a server that is
// down, slow or refused gives a failure, never a blocked frame.
#include <gtest/gtest.h>

#include "online_world.h"
#include "platform/curl/curl_client.h"
#include "platform/services.h"
#include "platform/web.h"
#include "scripted_server.h"

using namespace tav;
using namespace tav::tls_test;

namespace {

// Sends requests through the HTTPS client to local servers and checks both the results and when
// they arrive. An OnlineWorld holds the runtime and its client, and a result becomes ready as the
// loop runs, so tests turn the loop until then. This helper does that for one path; if the wait
// ends without an answer, it records a failure and returns an empty WebResult instead of reading a
// value that is not there. Failures are told apart by status: an HTTP error keeps its code, while
// a refused certificate leaves 0.
WebResult GetOnce(OnlineWorld& w, const std::string& path) {
    Pending<WebResult> r = WebGet(w.rt, path);
    EXPECT_TRUE(w.RunUntil([&] { return r.ready(); }));
    return r.ready() ? r.value() : WebResult{};
}

}  // namespace

TEST(WebClient, AnAnswerArrivesOnTheLoopWithItsBody) {
    const auto& certs = SharedCertificates();
    ScriptedServer server(certs.serverFile, certs.keyFile);
    ASSERT_TRUE(server.ok());
    server.On("hello.txt", {200, "salaam"});
    server.On("missing.txt", {404, "no"});
    OnlineWorld w(server.base());
    EXPECT_TRUE(w.rt.web().Reachable());

    bool called = false;
    w.rt.web().Get("hello.txt", [&](WebResult) { called = true; });
    EXPECT_FALSE(called) << "never inside Get";
    const WebResult ok = GetOnce(w, "hello.txt");
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.text, "salaam");

    const WebResult missing = GetOnce(w, "missing.txt");
    // An HTTP error counts as a failure, yet its code is kept in status and also appears in the
    // error text.
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.status, 404);
    EXPECT_NE(missing.error.find("404"), std::string::npos);
}

TEST(WebClient, RefusesCertificatesThatDoNotProveTheServer) {
    const auto& certs = SharedCertificates();
    struct Case {
        const char* name;
        std::string cert;
    };
    // Each certificate is served with the same key file as the good one, so all of them have to be
    // issued for that key or the server could not use them.
    const std::vector<Case> cases = {
        {"for another host", certs.otherHostFile},
        {"expired", certs.expiredFile},
        {"from an unknown CA", certs.strangerFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.cert, certs.keyFile);
        // Makes sure the server did start; otherwise a failed request would prove nothing about
        // the certificate.
        ASSERT_TRUE(server.ok());
        server.On("hello.txt", {200, "salaam"});
        OnlineWorld w(server.base());
        const WebResult r = GetOnce(w, "hello.txt");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status, 0);
        // The server has "salaam" ready for this path, so an empty text shows that no part of the
        // answer was passed on.
        EXPECT_TRUE(r.text.empty());
        EXPECT_FALSE(r.error.empty());
    }
}

TEST(WebClient, WithoutTheTestsCaTheServerIsNotTrusted) {
    const auto& certs = SharedCertificates();
    ScriptedServer server(certs.serverFile, certs.keyFile);
    server.On("hello.txt", {200, "salaam"});
    HeadlessRuntime rt;
    // The client is made by hand, with extraCaFile left unset. The server uses the same
    // certificate that succeeds in AnAnswerArrivesOnTheLoopWithItsBody, so the missing CA is what
    // makes the difference.
    WebSettings s;
    s.server = server.base();
    rt.SetWebClient(MakeCurlClient(s, rt.completions()));
    Pending<WebResult> r = WebGet(rt, "hello.txt");
    // Bounded so that a lost result fails the test instead of hanging it: 4000 rounds with a wait
    // of 5 ms come to about 20 seconds.
    for (int i = 0; i < 4000 && !r.ready(); ++i) {
        rt.completions()->WaitForPosts(std::chrono::milliseconds(5));
        rt.Step();
    }
    ASSERT_TRUE(r.ready());
    EXPECT_FALSE(r.value().ok);
}

TEST(WebClient, AServerThatIsDownOrTooSlowFailsWhileTheLoopRuns) {
    const auto& certs = SharedCertificates();
    {
        SCOPED_TRACE("down");
        OnlineWorld w("https://127.0.0.1:" + std::to_string(ClosedPort()) + "/");
        const WebResult r = GetOnce(w, "hello.txt");
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
    }
    {
        SCOPED_TRACE("slower than the time-out");
        ScriptedServer server(certs.serverFile, certs.keyFile);
        ScriptedServer::Answer hold;
        hold.hold = true;
        server.On("slow.txt", hold);
        // The held answer does not arrive in time, so the request has to end through its own limit
        // of 600 ms.
        OnlineWorld w(server.base(), /*totalTimeoutMs=*/600);
        Pending<WebResult> r = WebGet(w.rt, "slow.txt");
        // Frames go on without waiting for posts: a blocked loop would see the
        // failure within its first frame or two.
        ASSERT_TRUE(w.SpinUntil([&] { return r.ready(); }));
        // Over 600 ms, 20 frames is one every 30 ms, a low bar for a loop that does not wait
        // between frames.
        EXPECT_GT(w.frames, 20);
        EXPECT_FALSE(r.value().ok);
        EXPECT_NE(r.value().error.find("timed out"), std::string::npos) << r.value().error;
    }
}

TEST(WebClient, SettingsThatGiveNoNetwork) {
    struct Case {
        const char* name;
        WebSettings settings;
    };
    WebSettings none, plain, query, missingCa;
    plain.server = "http://127.0.0.1:9/";
    query.server = "https://127.0.0.1:9/?x=1";
    missingCa.server = "https://127.0.0.1:9/";
    missingCa.extraCaFile = ProcessFolder() + "/no-such-ca.pem";
    const std::vector<Case> cases = {
        {"no server", none}, {"not https", plain}, {"a query in the address", query}, {"an unreadable CA file", missingCa}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        HeadlessRuntime rt;
        rt.SetWebClient(MakeCurlClient(c.settings, rt.completions()));
        EXPECT_FALSE(rt.web().Reachable());
        Pending<WebResult> r = WebGet(rt, "hello.txt");
        // Even a request that cannot be sent is not answered inside the call. Its failure is
        // delivered by the next Step, so callers see the same order as with a real answer.
        EXPECT_FALSE(r.ready());
        rt.Step();
        ASSERT_TRUE(r.ready());
        EXPECT_FALSE(r.value().ok);
        // Lines may be logged here, but none may contain the server's address; an empty log passes
        // too.
        for (const auto& line : log.lines()) EXPECT_EQ(line.find("127.0.0.1"), std::string::npos) << line;
    }
}

TEST(WebClient, ResultsOfARuntimeThatEndedAreDropped) {
    const auto& certs = SharedCertificates();
    ScriptedServer server(certs.serverFile, certs.keyFile);
    server.On("hello.txt", {200, "salaam"});
    // Declared outside the inner block because the callback holds a reference to it and it is read
    // after the world has gone.
    bool called = false;
    {
        OnlineWorld w(server.base());
        // The world ends right after the request, with no frame run in between, so its result has
        // no loop left to arrive on and the callback must stay uncalled.
        w.rt.web().Get("hello.txt", [&](WebResult) { called = true; });
    }
    EXPECT_FALSE(called);
}
