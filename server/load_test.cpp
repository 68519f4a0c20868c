// A bounded load test of tavorin-server on the loopback interface: many TLS
// clients at once upload players and ask for their ranking; afterwards every
// stored player's rank must agree with the stored values.
//   tavorin_server_load [--clients 100] [--players 10000] [--seconds 300]
// Prints requests per second and latency percentiles; exit 1 on a lost or wrong
// answer, or when the time runs out.

#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game_db.h"
#include "game_server.h"
#include "test_certs.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Player {
    std::string id;
    int level = 1, coins = 0;
};

// Nearest-rank percentile on a sorted copy. For 15 values and p 90, 13.5 rounds up to rank 14,
// which is index 13. An empty list gives 0, and p 0 gives the smallest value.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())));
    return v[std::min(v.size() - 1, rank == 0 ? 0 : rank - 1)];
}

// The rank checks expect the asker's rank after the last colon of a ranking answer: a:b:17 gives
// 17. Text without a colon comes back whole.
std::string LastField(const std::string& s) {
    const auto colon = s.rfind(':');
    return colon == std::string::npos ? s : s.substr(colon + 1);
}

}  // namespace

int main(int argc, char** argv) {
    int clients = 100, players = 10000;
    double seconds = 300;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--clients") clients = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--players") players = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--seconds") seconds = std::max(1.0, std::atof(argv[i + 1]));
        else {
            std::fprintf(stderr, "usage: %s [--clients N] [--players N] [--seconds S]\n", argv[0]);
            return 2;
        }
    }

    const auto folder = std::filesystem::temp_directory_path() / ("tavorin-load-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // Declared before the server, so destroyed after it: the database is closed before its folder
    // goes. Early returns clean up the same way.
    struct Cleanup {
        std::filesystem::path p;
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(p, ec);
        }
    } cleanup{folder};
    tav::tls_test::TestCertificates certs;
    if (!tav::tls_test::MakeTestCertificates(folder.string(), certs)) {
        std::fprintf(stderr, "load: cannot make the test certificates\n");
        return 1;
    }
    tav::server::ServerOptions o;
    o.certFile = certs.serverFile;
    o.keyFile = certs.keyFile;
    o.port = 0;
    // A kept-alive connection occupies a pool thread, so with fewer threads than clients some
    // clients would wait for others to finish. 100 clients get 108 threads.
    o.threads = clients + 8;
    o.dbFile = (folder / "load.db").string();
    tav::server::GameServer server(o);
    std::string error;
    if (!server.Open(error)) {
        std::fprintf(stderr, "load: %s\n", error.c_str());
        return 1;
    }
    server.ServeInBackground();

    std::vector<Player> all(static_cast<size_t>(players));
    // The fixed seed gives the same players on each run. With levels 1 to 400 and 10000 players,
    // many share a level, so coins often decide the order.
    std::mt19937 random(12345);
    for (int i = 0; i < players; ++i) {
        all[i].id = "player-" + std::to_string(i);
        all[i].level = static_cast<int>(random() % 400) + 1;
        all[i].coins = static_cast<int>(random() % 50000);
    }

    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    std::atomic<long> failures{0}, requests{0};
    std::atomic<bool> outOfTime{false};
    // One list per client, sized before the threads start: each thread appends only to its own, so
    // no lock is needed.
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < clients; ++t) {
        // t is copied because the loop goes on changing it; the rest is captured by reference and
        // outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            httplib::SSLClient client("127.0.0.1", server.port());
            client.set_ca_cert_path(certs.caFile.c_str());
            client.enable_server_certificate_verification(true);
            client.set_keep_alive(true);
            client.set_read_timeout(30, 0);
            // Records the time and the count for failed requests too. A request that has to open a
            // connection includes the TLS handshake in its latency; the server allows 100 requests
            // per connection, so a client may reconnect along the way.
            auto timed = [&](const std::string& target, std::string& body) {
                const auto t0 = Clock::now();
                auto r = client.Get(target.c_str());
                latencies[t].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                requests.fetch_add(1);
                if (!r || r->status != 200) return false;
                body = r->body;
                return true;
            };
            // Splits the players without overlap: with 100 clients, client 3 takes 3, 103, 203 and
            // so on. The deadline is looked at between players, so a request already under way is
            // not cut short.
            for (int i = t; i < players; i += clients) {
                if (Clock::now() > deadline) {
                    outOfTime = true;
                    return;
                }
                const Player& p = all[i];
                std::string body;
                const std::string upload = "/UserInitializing.php?&id=" + p.id + "&name=Player+" + std::to_string(i) +
                                           "&coin=" + std::to_string(p.coins) + "&papermoney=0&star=0&level=" +
                                           std::to_string(p.level) + "&entery=1&version=1&market=Myket&game=Tavorin";
                if (!timed(upload, body) || body != "OK") failures.fetch_add(1);
                const std::string ranking = "/Leaderboards.php?level=" + std::to_string(p.level) +
                                            "&coin=" + std::to_string(p.coins) + "&id=" + p.id + "&game=Tavorin";
                // Other clients may still be uploading, so the rank can move; here only its
                // presence is checked.
                if (!timed(ranking, body) || LastField(body).empty()) failures.fetch_add(1);
            }
        });
    }
    for (auto& th : threads) th.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    // Every stored player, ranked by the stored values, must have the rank the
    // server computes; the count must be exact.
    std::vector<const Player*> order;
    for (auto& p : all) order.push_back(&p);
    // The order has to match the one in SQL. Ids compare byte by byte on both sides, so player-10
    // comes before player-2.
    std::sort(order.begin(), order.end(), [](const Player* a, const Player* b) {
        if (a->level != b->level) return a->level > b->level;
        if (a->coins != b->coins) return a->coins > b->coins;
        return a->id < b->id;
    });
    long wrongRanks = 0;
    // Positions count from 0 and ranks from 1. RankOf gives nothing for a player that is not
    // stored, which compares unequal and counts as wrong.
    for (size_t r = 0; r < order.size(); ++r)
        if (server.db().RankOf("Tavorin", order[r]->id) != static_cast<int64_t>(r + 1)) ++wrongRanks;
    const int64_t stored = server.db().Count("Tavorin");
    // The ranking answers after the load agree too (a sample).
    httplib::SSLClient check("127.0.0.1", server.port());
    check.set_ca_cert_path(certs.caFile.c_str());
    check.enable_server_certificate_verification(true);
    // For 10000 players the step is 100, which gives 100 samples; below 200 players the step is 1
    // and all are asked.
    for (size_t r = 0; r < order.size(); r += std::max<size_t>(1, order.size() / 100)) {
        const Player& p = *order[r];
        auto res = check.Get(("/Leaderboards.php?level=" + std::to_string(p.level) + "&coin=" +
                              std::to_string(p.coins) + "&id=" + p.id + "&game=Tavorin")
                                 .c_str());
        if (!res || res->status != 200 || LastField(res->body) != std::to_string(r + 1)) ++wrongRanks;
    }
    server.Stop();

    std::vector<double> all_ms;
    for (auto& l : latencies) all_ms.insert(all_ms.end(), l.begin(), l.end());
    std::printf("server load: %d TLS clients, %d players, %ld requests in %.2f s: %.0f requests/s\n", clients,
                players, requests.load(), elapsed, static_cast<double>(requests.load()) / elapsed);
    std::printf("latency ms: p50 %.2f, p90 %.2f, p99 %.2f, max %.2f\n", Percentile(all_ms, 50),
                Percentile(all_ms, 90), Percentile(all_ms, 99), Percentile(all_ms, 100));
    std::printf("failed requests %ld, players stored %lld of %d, ranks not matching the stored values %ld%s\n",
                failures.load(), static_cast<long long>(stored), players, wrongRanks,
                outOfTime ? ", OUT OF TIME" : "");
    // Each player makes one upload and one ranking request, so 10000 players must give exactly
    // 20000. The sample check above is not in that count.
    const bool ok = failures == 0 && !outOfTime && stored == players && wrongRanks == 0 &&
                    requests == 2L * players;
    return ok ? 0 : 1;
}
