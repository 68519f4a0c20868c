/*
 * Answers the game's GET requests over TLS from one GameDb. Open has to succeed first: it opens
 * the database, loads the certificate, registers the handlers and binds the port; then Serve or
 * ServeInBackground runs the accept loop. Handlers run on pool threads, and those that need the
 * database check the query, call GameDb, which does its own locking, and write plain text. A
 * rejected query ends in Bad with status 400, a reported database failure in Failed with 500.
 */
#include "game_server.h"

#include <chrono>

#include <httplib.h>

#include <iostream>

#include "game_db.h"
#include "requests.h"

namespace tav::server {

namespace {

constexpr const char* kText = "text/plain; charset=utf-8";

Query QueryOf(const httplib::Request& req) {
    Query q;
    for (const auto& [k, v] : req.params) q.emplace(k, v);
    return q;
}

// Counts the bytes while still percent-encoded, without the question mark: for /a?x=1 the target
// has 6 bytes and the mark is at 2, which leaves 3.
size_t RawQueryBytes(const httplib::Request& req) {
    const auto mark = req.target.find('?');
    return mark == std::string::npos ? 0 : req.target.size() - mark - 1;
}

void Bad(httplib::Response& res, const std::string& why) {
    res.status = 400;
    res.set_content("bad request: " + why + "\n", kText);
}

// The reason goes to stderr only; the client gets a fixed text.
void Failed(httplib::Response& res, const std::string& why) {
    std::cerr << "tavorin-server: database: " << why << '\n';
    res.status = 500;
    res.set_content("the server cannot answer now\n", kText);
}

}  // namespace

GameServer::GameServer(ServerOptions options) : options_(std::move(options)) {}

// A std::thread destroyed while joinable ends the process, so Stop joins it first.
GameServer::~GameServer() { Stop(); }

bool GameServer::Open(std::string& error) {
    db_ = GameDb::Open(options_.dbFile, error);
    if (!db_) {
        error = "the database " + options_.dbFile + " cannot be opened: " + error;
        return false;
    }
    http_ = std::make_unique<httplib::SSLServer>(options_.certFile.c_str(), options_.keyFile.c_str());
    if (!http_->is_valid()) {
        error = "the certificate " + options_.certFile + " or its key " + options_.keyFile + " cannot be loaded";
        return false;
    }
    const int threads = options_.threads;
    // httplib takes ownership of the returned pool. A kept-alive connection holds one of its
    // threads until it closes, so the thread count bounds the connections served at once.
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    http_->set_keep_alive_max_count(100);
    http_->set_payload_max_length(0);  // GET only: no body is read
    Route();
    if (options_.port == 0) {
        port_ = http_->bind_to_any_port(options_.host);
    } else {
        port_ = http_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
    }
    if (port_ <= 0) {
        error = "cannot listen on " + options_.host + ":" + std::to_string(options_.port);
        return false;
    }
    return true;
}

// The handlers capture this and use db_, which is declared before http_ and so is destroyed after
// it.
void GameServer::Route() {
    http_->Get("/UserInitializing.php", [this](const httplib::Request& req, httplib::Response& res) {
        auto u = CheckUpload(QueryOf(req), RawQueryBytes(req));
        if (!u.value) return Bad(res, u.problem);
        std::string error;
        if (!db_->Store(*u.value, error)) return Failed(res, error);
        res.set_content("OK", kText);
    });
    http_->Get("/Leaderboards.php", [this](const httplib::Request& req, httplib::Response& res) {
        auto a = CheckRanking(QueryOf(req), RawQueryBytes(req));
        if (!a.value) return Bad(res, a.problem);
        std::string error;
        auto w = db_->Around(*a.value, options_.rankingRows, error);
        if (!w) return Failed(res, error);
        res.set_content(RankingAnswer(w->rows, a.value->game, a.value->id, w->players, w->firstRank, w->askerRank),
                        kText);
    });
    http_->Get("/TVR-TopGamers.php", [this](const httplib::Request& req, httplib::Response& res) {
        if (RawQueryBytes(req) > kMaxQueryBytes) return Bad(res, "the query is longer than 4096 bytes");
        std::string error;
        auto rows = db_->Top(options_.topGame, options_.topGamers, error);
        if (!rows) return Failed(res, error);
        res.set_content(TopGamersAnswer(*rows), kText);
    });
    http_->Get("/TavorinVersionCode.txt", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(options_.versionCode, kText);
    });
}

void GameServer::Serve() {
    if (http_) http_->listen_after_bind();
}

// Gives up waiting after 5000 sleeps of at least 1 ms, about 5 seconds, and returns even if the
// loop has not begun.
void GameServer::ServeInBackground() {
    // Bound already: connections wait in the listen queue until the loop takes them.
    thread_ = std::thread([this] { Serve(); });
    // Stop() does nothing until the loop has begun: wait for it, so a server stopped
    // right after it started never leaves its thread waiting for a connection.
    for (int i = 0; http_ && i < 5000 && !http_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void GameServer::Stop() {
    // stop makes the loop return, which the join below waits for. The two checks let Stop be
    // called again, or before Open.
    if (http_) http_->stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace tav::server
