#pragma once
// A TLS server on 127.0.0.1 for tests of the game's client: each path answers
// what the test says (a status and a body), or holds the request unanswered
// until the server ends (a server slower than any time-out). It records the
// request targets it saw, in order, exactly as they came.

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace tav::tls_test {

class ScriptedServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        bool hold = false;  // never answer while the server lives
    };

    ScriptedServer(const std::string& certFile, const std::string& keyFile);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    std::string base() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }
    // Paths without the leading "/" ("Leaderboards.php"); others answer 404.
    void On(const std::string& path, Answer a);
    std::vector<std::string> targets() const;

private:
    std::unique_ptr<httplib::SSLServer> http_;
    std::thread thread_;
    int port_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool ending_ = false;
    std::map<std::string, Answer> answers_;
    std::vector<std::string> targets_;
};

// A local port where nothing listens (a server that is down).
int ClosedPort();

}  // namespace tav::tls_test
