/*
 * Runs a headless game against a TLS server in real time. The constructor points a curl client at
 * the given server and hands it the runtime's completions, the same object RunUntil waits on
 * between frames. The folder and certificates are built on first use and then shared by every
 * world in the process.
 */
#include "online_world.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/curl/curl_client.h"

namespace tav::tls_test {

const std::string& ProcessFolder() {
    static const std::string folder = [] {
        auto dir = std::filesystem::temp_directory_path() / ("tavorin-online-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        // Static so that the captureless exit handler can name it. It is built before the handler
        // is registered, so it is destroyed only after the handler has run.
        static const std::string path = dir.string();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        });
        return path;
    }();
    return folder;
}

const TestCertificates& SharedCertificates() {
    static const TestCertificates certs = [] {
        TestCertificates c;
        if (!MakeTestCertificates(ProcessFolder(), c)) std::abort();
        return c;
    }();
    return certs;
}

OnlineWorld::OnlineWorld(const std::string& server, long totalTimeoutMs, long connectTimeoutMs) {
    WebSettings s;
    s.server = server;
    s.extraCaFile = SharedCertificates().caFile;
    s.totalTimeoutMs = totalTimeoutMs;
    s.connectTimeoutMs = connectTimeoutMs;
    rt.SetWebClient(MakeCurlClient(s, rt.completions()));
}

bool OnlineWorld::RunUntil(const std::function<bool()>& cond, double realSeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (std::chrono::steady_clock::now() < end) {
        if (cond()) return true;
        rt.completions()->WaitForPosts(std::chrono::milliseconds(50));
        rt.Step();
        ++frames;
    }
    // One last look, since the final step may have met the condition just as time ran out. With
    // zero seconds no frame is stepped.
    return cond();
}

bool OnlineWorld::SpinUntil(const std::function<bool()>& cond, double realSeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (std::chrono::steady_clock::now() < end) {
        if (cond()) return true;
        rt.Step();
        ++frames;
    }
    return cond();
}

}  // namespace tav::tls_test
