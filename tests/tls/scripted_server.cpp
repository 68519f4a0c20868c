/*
 * Runs an HTTPS server on a thread of its own, answering from a table that the test may change
 * while it runs. Handlers, On and targets share the table and the record of requests under one
 * mutex. Construction returns once the loop is running or the wait for it runs out; destruction
 * first releases held requests, then stops and joins.
 */
#include "scripted_server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace tav::tls_test {

ScriptedServer::ScriptedServer(const std::string& certFile, const std::string& keyFile)
    : http_(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())) {
    if (!http_->is_valid()) return;
    http_->set_keep_alive_max_count(1);
    // The lookup uses the path without slash or query, the record keeps both: "/a.php?x=1" finds
    // "a.php" but is stored whole.
    http_->Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(mutex_);
        targets_.push_back(req.target);
        auto it = answers_.find(req.matches[1]);
        if (it == answers_.end()) {
            res.status = 404;
            return;
        }
        const Answer a = it->second;
        if (a.hold) {
            // Waiting gives up the mutex, so other requests and the test's own calls go on
            // meanwhile.
            released_.wait(lock, [this] { return ending_; });
            res.status = 503;
            return;
        }
        res.status = a.status;
        res.set_content(a.body, "text/plain");
    });
    // On failure port_ is not positive, ok() is false and no thread exists to join.
    port_ = http_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return;
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    // stop() is a no-op until the listening loop has begun, so a test that ends at
    // once would leave the thread in accept() for ever: wait for it to start.
    for (int i = 0; i < 5000 && !http_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ScriptedServer::~ScriptedServer() {
    {
        std::lock_guard lock(mutex_);
        // Set before the join, because the listening thread cannot finish while a held handler
        // still waits.
        ending_ = true;
    }
    released_.notify_all();
    http_->stop();
    if (thread_.joinable()) thread_.join();
}

void ScriptedServer::On(const std::string& path, Answer a) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(a);
}

std::vector<std::string> ScriptedServer::targets() const {
    std::lock_guard lock(mutex_);
    return targets_;
}

int ClosedPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reads back; if either call
    // fails the result stays -1.
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = -1;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);  // bound, never listening, now closed: connections are refused
    return port;
}

}  // namespace tav::tls_test
