// tavorin-server on 127.0.0.1: what it stores, how it ranks, and the requests it
// refuses with nothing stored. Its answers are read by the game's own parsers.
#include <gtest/gtest.h>
#include <httplib.h>

#include "game_db.h"
#include "game_server.h"
#include "online/leader_board.h"
#include "online/online_answers.h"
#include "online/online_windows.h"
#include "online_world.h"
#include "platform/presentation.h"
#include "platform/web.h"
#include "requests.h"

using namespace tav;
using namespace tav::tls_test;
using tav::server::GameServer;
using tav::server::ServerOptions;

namespace {

// Numbers the database files. Options() increments it before use, so the first server opens
// server-1.db, the second server-2.db, and no test starts with players left by an earlier one in
// the same process.
int g_db = 0;

// A running server and a verifying HTTPS client for it. The order of the two members matters: they
// are initialised as declared, and the client's initialiser calls Start(server), which needs a
// constructed server and returns the port to connect to.
struct Server {
    GameServer server;
    httplib::SSLClient client;

    static ServerOptions Options() {
        ServerOptions o;
        o.certFile = SharedCertificates().serverFile;
        o.keyFile = SharedCertificates().keyFile;
        // Port 0 lets the system pick a free port, so the real number is known only from port()
        // once the server is open.
        o.port = 0;
        o.threads = 4;
        o.versionCode = "7.5";
        o.dbFile = ProcessFolder() + "/server-" + std::to_string(++g_db) + ".db";
        return o;
    }
    Server() : server(Options()), client("127.0.0.1", Start(server)) {
        // Verification is on, so the certificate the server presents must check out against the
        // test CA given here; without it the requests would fail before reaching a handler.
        client.set_ca_cert_path(SharedCertificates().caFile.c_str());
        client.enable_server_certificate_verification(true);
    }
    static int Start(GameServer& s) {
        std::string error;
        // ADD_FAILURE rather than an ASSERT, because ASSERT macros return without a value and
        // cannot be used in a function that returns int.
        if (!s.Open(error)) ADD_FAILURE() << error;
        s.ServeInBackground();
        return s.port();
    }
    std::string base() const { return "https://127.0.0.1:" + std::to_string(server.port()) + "/"; }
    // Status and body of a GET.
    std::pair<int, std::string> Get(const std::string& target) {
        auto r = client.Get(target.c_str());
        // A request that got no response yields -1 and the transport error as its body, so a
        // failed status check prints why.
        if (!r) return {-1, httplib::to_string(r.error())};
        return {r->status, r->body};
    }
    // Only the name is escaped; an id goes into the query as it is and must need no escaping. The
    // ASSERT leaves just this helper, so a test carries on after a failed upload.
    void Upload(const std::string& id, const std::string& name, int level, int coin) {
        auto [status, body] = Get("/UserInitializing.php?&id=" + id + "&name=" + FormEscape(name) +
                                  "&coin=" + std::to_string(coin) + "&papermoney=1&star=2&level=" +
                                  std::to_string(level) + "&entery=3&version=1&market=Myket&game=Tavorin");
        ASSERT_EQ(status, 200) << body;
    }
    int64_t Players() { return server.db().Count("Tavorin"); }
};

}  // namespace

TEST(GameServer, BadRequestsAreRefusedWithNothingStored) {
    Server s;
    // The valid remainder of an upload. Cases append it so that the one field they spoil is the
    // reason for the refusal.
    const std::string good = "&coin=1&papermoney=1&star=1&level=1&entery=1&version=1&market=Myket&game=Tavorin";
    std::string name65;
    // Each letter takes two bytes in UTF-8, so this is 130 bytes but just one character over the
    // limit.
    for (int i = 0; i < 65; ++i) name65 += "س";
    struct Case {
        const char* name;
        std::string target;
    };
    // The numeric cases sit one step outside the 32-bit range: 2147483648 and -2147483649. %2B
    // arrives as a plus sign. %C0%BA is a two-byte spelling of 0x3A, the colon, which a lax
    // decoder would turn into a field separator.
    const std::vector<Case> cases = {
        {"no id", "/UserInitializing.php?&name=a" + good},
        {"an empty id", "/UserInitializing.php?&id=&name=a" + good},
        {"an id with a colon", "/UserInitializing.php?&id=a%3Ab&name=a" + good},
        {"an id over 64", "/UserInitializing.php?&id=" + std::string(65, 'a') + "&name=a" + good},
        {"the id twice", "/UserInitializing.php?&id=a&id=b&name=a" + good},
        {"coins beyond 32 bits", "/UserInitializing.php?&id=a&name=a&coin=2147483648&game=Tavorin"},
        {"level beyond 32 bits", "/UserInitializing.php?&id=a&name=a&level=-2147483649&game=Tavorin"},
        {"coins not a number", "/UserInitializing.php?&id=a&name=a&coin=12abc&game=Tavorin"},
        {"coins with a plus", "/UserInitializing.php?&id=a&name=a&coin=%2B5&game=Tavorin"},
        {"a name over 64 characters", "/UserInitializing.php?&id=a&name=" + FormEscape(name65) + good},
        {"a name that is not UTF-8", "/UserInitializing.php?&id=a&name=%FF%FE" + good},
        {"an overlong UTF-8 name", "/UserInitializing.php?&id=a&name=%C0%BA" + good},
        {"a query over 4 KB", "/UserInitializing.php?&id=a&name=a" + good + "&pad=" + std::string(4100, 'x')},
        {"no game", "/UserInitializing.php?&id=a&name=a&coin=1"},
        {"a ranking without an id", "/Leaderboards.php?level=1&coin=1&game=Tavorin"},
        {"a ranking with a bad level", "/Leaderboards.php?level=x&coin=1&id=a&game=Tavorin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [status, body] = s.Get(c.target);
        EXPECT_EQ(status, 400) << body;
        // All cases share one server, so a row stored by any of them would show here and in every
        // case after it.
        EXPECT_EQ(s.Players(), 0);
    }
    // 64 Persian characters are 128 bytes, and allowed.
    std::string name64;
    for (int i = 0; i < 64; ++i) name64 += "س";
    s.Upload("a", name64, 1, 1);
    EXPECT_EQ(s.server.db().Player("Tavorin", "a")->name, name64);
}

TEST(GameServer, NamesAreStoredAsTheyCameAndCannotShiftFields) {
    Server s;
    // Four colons, a line feed and a carriage return: the colon separates the answer's fields, so
    // each one passed through raw would shift what follows.
    const std::string tricky = "a:b\nc\r:d:e:f";
    s.Upload("me", tricky, 9, 90);
    s.Upload("other", "Ali", 8, 80);
    EXPECT_EQ(s.server.db().Player("Tavorin", "me")->name, tricky);

    auto [status, ranking] = s.Get("/Leaderboards.php?level=9&coin=90&id=me&game=Tavorin");
    ASSERT_EQ(status, 200);
    // One leading field, five for each of the two rows and three closing ones make 14. The name's
    // four colons, left as they were, would make 18.
    EXPECT_EQ(SplitFields(ranking).size(), 1u + 2 * 5 + 3) << ranking;
    const auto parsed = ParseRanking(ranking, 20);
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(parsed->rows.size(), 2u);
    EXPECT_EQ(parsed->rows[0].id, "me");
    // In the answer each colon has become the look-alike ratio sign and each line break a space,
    // while the database above still holds the original.
    EXPECT_EQ(parsed->rows[0].name, "a∶b c ∶d∶e∶f");
    EXPECT_EQ(parsed->rows[1].level, "8");

    auto [topStatus, top] = s.Get("/TVR-TopGamers.php");
    ASSERT_EQ(topStatus, 200);
    const auto gamers = ParseTopGamers(top);
    ASSERT_EQ(gamers.size(), 2u);
    EXPECT_EQ(gamers[0].coins, "90");
    EXPECT_EQ(gamers[1].name, "Ali");
}

TEST(GameServer, OtherPlayersIdsNeverLeaveTheServer) {
    Server s;
    s.Upload("secret-id-of-ali", "Ali", 9, 90);
    // Level 1 puts the asking player below Ali, so Ali's row comes first in the ranking.
    s.Upload("me", "", 1, 1);
    auto [status, ranking] = s.Get("/Leaderboards.php?level=1&coin=1&id=me&game=Tavorin");
    ASSERT_EQ(status, 200);
    EXPECT_EQ(ranking.find("secret-id-of-ali"), std::string::npos) << ranking;
    const auto parsed = ParseRanking(ranking, 20);
    ASSERT_EQ(parsed->rows.size(), 2u);
    // The asker's own id comes back unchanged, which lets the game find its own row; the other row
    // carries the PublicId instead.
    EXPECT_EQ(parsed->rows[1].id, "me");
    EXPECT_EQ(parsed->rows[0].id, tav::server::PublicId("Tavorin", "secret-id-of-ali"));
}

TEST(GameServer, RanksByLevelThenCoinsAroundThePlayer) {
    Server s;
    // 30 players: level 30 - i, so player i ranks i + 1; two share a level and differ in coins.
    for (int i = 0; i < 30; ++i) s.Upload("p" + std::to_string(100 + i), "", 30 - i, 10);
    s.Upload("coinsy", "", 20, 11);  // level 20 like p110, more coins: ranks 11th, p110 12th
    EXPECT_EQ(s.server.db().RankOf("Tavorin", "coinsy"), 11);
    EXPECT_EQ(s.server.db().RankOf("Tavorin", "p110"), 12);
    auto [status, ranking] = s.Get("/Leaderboards.php?level=20&coin=10&id=p110&game=Tavorin");
    ASSERT_EQ(status, 200);
    const auto fields = SplitFields(ranking);
    EXPECT_EQ(fields.back(), "12");
    EXPECT_EQ(fields[fields.size() - 2], "4") << "the first row shown is 8 above";
    // The third field from the end is the number of players: the 30 from the loop and coinsy.
    EXPECT_EQ(fields[fields.size() - 3], "31");
    // A capacity of 20 is more than the rows sent, so the 17 below is the server's own limit and
    // not the parser's.
    const auto parsed = ParseRanking(ranking, 20);
    // The parser gives the first rank counted from zero: 4 in the answer becomes 3.
    EXPECT_EQ(parsed->startRank, 3);
    // Eight rows above, the player and eight below: ranks 4 to 20. Row 8 is therefore rank 12,
    // p110, and row 7 is rank 11, coinsy.
    EXPECT_EQ(parsed->rows.size(), 17u);
    EXPECT_EQ(parsed->rows[8].id, "p110");
    EXPECT_EQ(parsed->rows[7].level, "20");
    EXPECT_EQ(parsed->rows[7].coins, "11");

    // A player the server does not know yet stands where the asked values would.
    auto [unknownStatus, unknown] = s.Get("/Leaderboards.php?level=25&coin=0&id=newcomer&game=Tavorin");
    ASSERT_EQ(unknownStatus, 200);
    // Levels 30 to 26 are five players, and p105 at level 25 has 10 coins against 0, so six stand
    // above and the newcomer would be 7th.
    EXPECT_EQ(SplitFields(unknown).back(), "7");

    auto [versionStatus, version] = s.Get("/TavorinVersionCode.txt");
    EXPECT_EQ(versionStatus, 200);
    EXPECT_EQ(ParseVersionCode(version), 7.5);
}

TEST(GameServer, TheLeaderboardWindowAgainstTheReferenceServer) {
    Server s;
    // Levels run from 40 down to 29, all with 5 coins, and every second player has an empty name.
    for (int i = 0; i < 12; ++i) s.Upload("p" + std::to_string(10 + i), i % 2 ? "" : "Dara", 40 - i, 5);
    OnlineWorld world(s.base());
    // The game's values must be in the store before the window is opened, as the upload takes them
    // from there.
    world.rt.store().SetString("ID", "my-own-id");
    world.rt.store().SetInt("FinalLevel", 30);  // ten players above, one at level 30 with fewer coins
    world.rt.store().SetInt("Coins", 77);
    GameObject& canvas = world.rt.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    OnlineWindows w = BuildOnlineWindows(canvas, OnlineWiring{});
    w.leaderBoard->CheckInternetAndShowLeaderboard();
    // The window's requests finish over later frames, so the world is run until the ranking is
    // done before any row is read.
    ASSERT_TRUE(world.RunUntil([&] { return w.leaderBoard->rankingDone(); }));
    world.rt.Step();
    EXPECT_EQ(s.server.db().RankOf("Tavorin", "my-own-id"), 11) << "the upload came first";
    GameObject& content = *w.leaderBoard->gameObject().Find(LeaderBoard::kContentPath);
    ASSERT_EQ(content.children().size(), 1u + kLeaderboardRows);  // ranks 3 to 13
    // Child 0 is not a ranking row, so child 1 is the first one. It has rank 11 - 8 = 3, and child
    // 9 is the player at rank 11.
    GameObject& first = *content.children()[1];
    EXPECT_EQ(first.Find("Rate")->GetComponent<Text>()->text, "۳");
    GameObject& me = *content.children()[9];
    EXPECT_EQ(me.Find("Rate")->GetComponent<Text>()->text, "۱۱");
    // The player's own row shows the Persian word for "you" in place of a name; the numbers are in
    // Persian digits.
    EXPECT_EQ(me.Find("Name")->GetComponent<Text>()->text, "شما");
    EXPECT_EQ(me.Find("Levels")->GetComponent<Text>()->text, "۳۰");
    EXPECT_EQ(me.Find("Coins")->GetComponent<Text>()->text, "۷۷");
}
