#pragma once
// tavorin-server: the game's four HTTPS endpoints over one SQLite database.
//   GET /UserInitializing.php?&id=&name=&coin=&papermoney=&star=&level=&entery=&version=&market=&game=
//   GET /Leaderboards.php?level=&coin=&id=&game=
//   GET /TVR-TopGamers.php
//   GET /TavorinVersionCode.txt

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class SSLServer;
}

namespace tav::server {

class GameDb;

struct ServerOptions {
    std::string certFile, keyFile;  // PEM
    std::string host = "127.0.0.1";
    int port = 8443;                // 0: any free port (see GameServer::port)
    std::string dbFile = "tavorin-server.db";
    std::string versionCode = "1";  // the text of TavorinVersionCode.txt
    int threads = 32;
    int rankingRows = 17;           // rows around the player in a ranking answer
    int topGamers = 10;
    std::string topGame = "Tavorin";
};

class GameServer {
public:
    explicit GameServer(ServerOptions options);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Opens the database, loads the certificate and binds; false and a reason
    // when one of them fails.
    bool Open(std::string& error);
    // Serves on this thread until Stop.
    void Serve();
    // Serves on a thread of its own (tests, the load test).
    void ServeInBackground();
    void Stop();
    int port() const { return port_; }
    GameDb& db() { return *db_; }

private:
    void Route();
    ServerOptions options_;
    std::unique_ptr<GameDb> db_;
    std::unique_ptr<httplib::SSLServer> http_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace tav::server
