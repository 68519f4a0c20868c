// The leaderboard window against servers on 127.0.0.1: what it asks, in which
// order, and the rows it shows for an answer.
#include <gtest/gtest.h>

#include "online/leader_board.h"
#include "online/online_windows.h"
#include "online_world.h"
#include "platform/presentation.h"
#include "platform/services.h"
#include "platform/web.h"
#include "scripted_server.h"

using namespace tav;
using namespace tav::tls_test;

namespace {

// The fixture stores this id under "ID". The tests then look for it in the request targets, check
// that the log is free of it, and use it to mark the row that must be the player's own.
constexpr const char* kMe = "00000000000000000000000000000abc";

// The main page's canvas with the online windows, and a server that answers.
struct LeaderboardPage {
    // The server is declared first because the world's constructor takes server.base(). Members
    // are destroyed in reverse order, so the world also goes while the server it talks to still
    // exists.
    ScriptedServer server{SharedCertificates().serverFile, SharedCertificates().keyFile};
    OnlineWorld world;
    OnlineWindows windows;
    std::vector<std::string> opened;

    // The id is in the store before the windows are built and before the first frame runs. The
    // link callback captures this, so a page has to stay where it was constructed and must not be
    // copied or moved.
    explicit LeaderboardPage(long timeoutMs = 8000) : world(server.base(), timeoutMs) {
        world.rt.store().SetString("ID", kMe);
        GameObject& canvas = world.rt.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        windows = BuildOnlineWindows(canvas, [this](const std::string& url) { opened.push_back(url); });
        // The upload gets a plain success by default, so most tests script the ranking answer
        // alone. A test that needs a failing upload calls On again for the same page name.
        server.On("UserInitializing.php", {200, "OK"});
        world.rt.Step();
    }
    LeaderBoard& board() { return *windows.leaderBoard; }
    GameObject& content() { return *board().gameObject().Find(LeaderBoard::kContentPath); }
    // Opens the window and waits for the ranking.
    void Open() {
        // The ranking arrives over several frames, so this runs the world until rankingDone() and
        // then one frame more before rows are read. A failed ASSERT_TRUE returns from Open() but
        // not from the test that called it; the test's own checks still run.
        board().CheckInternetAndShowLeaderboard();
        ASSERT_TRUE(world.RunUntil([&] { return board().rankingDone(); }));
        world.rt.Step();
    }
    void Close() {
        board().gameObject().SetActive(false);
        world.rt.Step();
    }
    // The first child of the content is not counted as a ranking row, so row 0 is child 1 and
    // Rows() takes one off the child count. That child has to remain in the content: with no
    // children at all the unsigned subtraction would wrap to a huge number.
    GameObject& Row(size_t i) { return *content().children().at(i + 1); }
    std::string RowText(size_t i, const char* child) { return Row(i).Find(child)->GetComponent<Text>()->text; }
    size_t Rows() { return content().children().size() - 1; }
    // What the leaderboard asked, without the page's version check.
    std::vector<std::string> Asked() {
        std::vector<std::string> out;
        for (auto& t : server.targets())
            if (t != "/TavorinVersionCode.txt") out.push_back(t);
        return out;
    }
};

}  // namespace

TEST(LeaderBoardWindow, UploadsThenAsksForTheRankingWithTheStoredValues) {
    LeaderboardPage page;
    // The name mixes two-byte Persian letters with characters that have a meaning in a query. In
    // the target below each byte of a letter is percent-encoded, the space becomes "+", and "&",
    // "=", "+" and "%" become %26, %3D, %2B and %25, so the name cannot split the query.
    page.world.rt.store().SetString("PlayerName", "سارا & Ali=1+2 100%");
    page.world.rt.store().SetInt("Coins", 900);
    page.world.rt.store().SetInt("FinalLevel", 14);
    page.server.On("Leaderboards.php", {200, "x:abc:Sara:ignored:12:900:a:b:3"});
    page.Open();
    const auto targets = page.Asked();
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0], std::string("/UserInitializing.php?&id=") + kMe +
                              "&name=%D8%B3%D8%A7%D8%B1%D8%A7+%26+Ali%3D1%2B2+100%25&coin=900&papermoney=0&star=0"
                              "&level=14&entery=1&version=" + ProgramVersion() + "&market=Myket&game=Tavorin");
    EXPECT_EQ(targets[1], std::string("/Leaderboards.php?level=14&coin=900&id=") + kMe + "&game=Tavorin");
}

TEST(LeaderBoardWindow, TheRankingFollowsAFailedUpload) {
    LeaderboardPage page;
    // This replaces the success the fixture scripted. Two requests and one row then show that the
    // ranking is asked for whatever the upload's outcome.
    page.server.On("UserInitializing.php", {500, "broken"});
    page.server.On("Leaderboards.php", {200, "x:abc:Sara:ignored:12:900:a:b:3"});
    page.Open();
    EXPECT_EQ(page.Asked().size(), 2u);
    EXPECT_EQ(page.Rows(), 1u);
}

TEST(LeaderBoardWindow, TheNineFieldExampleShowsOneRowWithTheFirstStar) {
    LeaderboardPage page;
    // Nine fields split by ":": one leading field, five for the row (id, name, one that is not
    // shown, level, coins) and three closing ones, the last of which is the player's rank. Rank 3
    // is below nine, so the table starts at rank 1.
    page.server.On("Leaderboards.php", {200, "x:abc:Sara:ignored:12:900:a:b:3"});
    page.Open();
    ASSERT_EQ(page.Rows(), 1u);
    EXPECT_EQ(page.RowText(0, "Rate"), "۱");
    EXPECT_EQ(page.RowText(0, "Name"), "Sara");
    EXPECT_EQ(page.RowText(0, "Levels"), "۱۲");
    EXPECT_EQ(page.RowText(0, "Coins"), "۹۰۰");
    EXPECT_FALSE(page.Row(0).Find("Rate Background")->activeSelf());
    GameObject* star = page.Row(0).Find("Star");
    EXPECT_TRUE(star->activeSelf());
    EXPECT_EQ(star->GetComponent<Image>()->sprite, page.board().TopGamersStars[0]);
}

TEST(LeaderBoardWindow, RanksStartEightAboveAPlayerRankedNinthOrLower) {
    LeaderboardPage page;
    std::string answer = "OK";
    for (int i = 0; i < 3; ++i) answer += ":p" + std::to_string(i) + ":n" + std::to_string(i) + ":0:5:50";
    // The closing rank is 20, so the first row is 20 - 8 = 12 and the three rows read 12, 13 and
    // 14. None of them is in the first three, so they show the plain rank background and no star.
    page.server.On("Leaderboards.php", {200, answer + ":40:12:20"});
    page.Open();
    ASSERT_EQ(page.Rows(), 3u);
    EXPECT_EQ(page.RowText(0, "Rate"), "۱۲");
    EXPECT_EQ(page.RowText(2, "Rate"), "۱۴");
    EXPECT_TRUE(page.Row(0).Find("Rate Background")->activeSelf());
    EXPECT_FALSE(page.Row(0).Find("Star")->activeSelf());
}

TEST(LeaderBoardWindow, RowsBeyondTheCapacityAreNotShown) {
    LeaderboardPage page;
    std::string answer = "OK";
    // Five rows more than the table holds are sent, and the surplus is dropped without an error.
    // With the player ranked first the numbering starts at 1, so rows 0 to 2 carry stars and row 3
    // is the first without one.
    for (int i = 0; i < kLeaderboardRows + 5; ++i) answer += ":p" + std::to_string(i) + ":n:0:5:50";
    page.server.On("Leaderboards.php", {200, answer + ":16:1:1"});
    page.Open();
    EXPECT_EQ(page.Rows(), static_cast<size_t>(kLeaderboardRows));
    EXPECT_EQ(page.RowText(2, "Rate"), "۳");
    EXPECT_TRUE(page.Row(2).Find("Star")->activeSelf());
    EXPECT_FALSE(page.Row(3).Find("Star")->activeSelf());
}

TEST(LeaderBoardWindow, AnswersThatShowNoRows) {
    struct Case {
        const char* name;
        ScriptedServer::Answer answer;
    };
    // The garbage answer is 16 characters long; the explicit length of 17 takes in the literal's
    // closing null byte too, so the parser also meets a null inside the body.
    const std::vector<Case> cases = {
        {"last field not a number", {200, "x:abc:Sara:ignored:12:900:a:b:three"}},
        {"garbage", {200, std::string("\x01\xff<html>garbage\n", 17)}},
        {"a server error", {500, "x:abc:Sara:ignored:12:900:a:b:3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture is created before the page, so lines logged while the page starts up are
        // searched for the player's id as well.
        LogCapture log;
        LeaderboardPage page;
        page.server.On("Leaderboards.php", c.answer);
        page.Open();
        EXPECT_EQ(page.Rows(), 0u);
        EXPECT_FALSE(log.lines().empty());
        for (const auto& line : log.lines()) EXPECT_EQ(line.find(kMe), std::string::npos) << "no id in the log";
    }
}

TEST(LeaderBoardWindow, ASlowServerLeavesTheWindowEmptyAndTheLoopRunning) {
    LeaderboardPage page(/*timeoutMs=*/600);
    ScriptedServer::Answer hold;
    hold.hold = true;
    page.server.On("Leaderboards.php", hold);
    page.board().CheckInternetAndShowLeaderboard();
    // Frames are counted while the held request waits for its 600 ms timeout. A request that
    // blocked the loop would let hardly any frames pass, so more than 20 are required.
    const long before = page.world.frames;
    ASSERT_TRUE(page.world.SpinUntil([&] { return page.board().rankingDone(); }));
    EXPECT_GT(page.world.frames - before, 20);
    EXPECT_EQ(page.Rows(), 0u);
}

TEST(LeaderBoardWindow, ANamelessRowKeepsItsRandomNameAcrossReopening) {
    LeaderboardPage page;
    // A fixed seed makes the random names repeatable. The first two rows have an empty name field
    // and the third is called Dara, so only the first two may draw a name.
    page.world.rt.random().Seed(11);
    page.server.On("Leaderboards.php", {200, "x:p1::0:5:50:p2::0:4:40:p3:Dara:0:3:30:a:b:1"});
    page.Open();
    ASSERT_EQ(page.Rows(), 3u);
    const std::string first = page.RowText(0, "Name"), second = page.RowText(1, "Name");
    EXPECT_FALSE(first.empty());
    EXPECT_FALSE(second.empty());
    EXPECT_EQ(page.RowText(2, "Name"), "Dara");
    for (int again = 0; again < 3; ++again) {
        // Closing removes the rows and opening asks the server again, so the names cannot survive
        // in the row objects. The same two must come back each time, which means a drawn name is
        // remembered for its player.
        page.Close();
        EXPECT_EQ(page.Rows(), 0u);
        page.Open();
        ASSERT_EQ(page.Rows(), 3u);
        EXPECT_EQ(page.RowText(0, "Name"), first);
        EXPECT_EQ(page.RowText(1, "Name"), second);
    }
}

TEST(LeaderBoardWindow, ThePlayersOwnRowShowsYouWhetherRandomNamesAreOnOrOff) {
    for (bool random : {true, false}) {
        SCOPED_TRACE(random ? "random names" : "ids for the nameless");
        LeaderboardPage page;
        page.board().useRandomNameForUnknownUsers = random;
        // Both players are nameless. With random names off, the first shows the first 14
        // characters of the id, "someone0123456", while the row whose id is the player's own shows
        // the word for "you" under either setting.
        page.server.On("Leaderboards.php",
                       {200, std::string("x:someone0123456789:::5:50:") + kMe + "::0:4:40:a:b:2"});
        page.Open();
        ASSERT_EQ(page.Rows(), 2u);
        EXPECT_EQ(page.RowText(1, "Name"), "شما");
        EXPECT_EQ(page.Row(1).GetComponent<Image>()->sprite, page.board().currentGamer);
        EXPECT_EQ(page.Row(1).Find("Rate")->GetComponent<Text>()->color, page.board().currentGamerFontColor);
        EXPECT_NE(page.Row(0).GetComponent<Image>()->sprite, page.board().currentGamer);
        if (!random) {
            EXPECT_EQ(page.RowText(0, "Name"), "someone0123456");
        }
    }
}

TEST(LeaderBoardWindow, NoNetworkShowsTheMessageAndNotTheWindow) {
    HeadlessRuntime rt;  // no server set
    GameObject& canvas = rt.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    OnlineWindows windows = BuildOnlineWindows(canvas, OnlineWiring{});
    std::vector<std::string> messages;
    // The hook is set before the call so that the message is caught. The list must hold exactly
    // one entry, so a repeated message fails too.
    windows.leaderBoard->message = [&](const std::string& type) { messages.push_back(type); };
    windows.leaderBoard->CheckInternetAndShowLeaderboard();
    EXPECT_FALSE(windows.leaderBoard->gameObject().activeSelf());
    EXPECT_EQ(messages, std::vector<std::string>{"No Internet For Leaderboard"});
}

TEST(LeaderBoardWindow, TopGamersFillTheTableOrShowNoInternet) {
    LeaderboardPage page;
    std::vector<Text*> labels;
    GameObject& table = page.world.rt.CreateObject("Top");
    for (int i = 0; i < 6; ++i) labels.push_back(&table.CreateChild("L" + std::to_string(i)).AddComponent<Text>());
    auto& b = page.board();
    // The six labels are shared out as two names, two levels and two coin counts. The answer holds
    // three fields for each gamer and one closing field, so Ali's 100 coins land in labels[5],
    // which is also what the wait below watches.
    b.names = {labels[0], labels[1]};
    b.levels = {labels[2], labels[3]};
    b.coins = {labels[4], labels[5]};
    GameObject& offline = page.world.rt.CreateObject("No Internet");
    offline.SetActive(false);
    b.NoInternetConnection = offline;
    page.server.On("TVR-TopGamers.php", {200, "Sara:40:9000:Ali:38:100:2"});
    page.Open();  // its sequences run while the window is open
    b.GetTopGamersFromWeb();
    ASSERT_TRUE(page.world.RunUntil([&] { return !labels[5]->text.empty(); }));
    EXPECT_EQ(labels[0]->text, "Sara");
    EXPECT_EQ(labels[1]->text, "Ali");
    EXPECT_EQ(labels[2]->text, "۴۰");
    EXPECT_EQ(labels[5]->text, "۱۰۰");
    EXPECT_FALSE(offline.activeSelf());

    page.server.On("TVR-TopGamers.php", {503, ""});
    LogCapture log;
    b.GetTopGamersFromWeb();
    ASSERT_TRUE(page.world.RunUntil([&] { return offline.activeSelf(); }));
    EXPECT_TRUE(log.Contains("No internet or error: "));
}

TEST(NamesList, LoadedOnEveryEnableAndSkippingBlankLines) {
    HeadlessRuntime rt;
    GameObject& o = rt.CreateObject("Board");
    // The object is switched off before the component is added, so nothing it does on being
    // enabled can add names ahead of the explicit calls below.
    o.SetActive(false);
    auto& b = o.AddComponent<LeaderBoard>();
    b.iranianNames = "test-names.txt";
    OverrideTextAsset("test-names.txt", "سارا\r\nدارا\n\n");
    b.LoadNamesFromFile();
    EXPECT_EQ(b.iranianNamesArray, (std::vector<std::string>{"سارا", "دارا"}));
    // Loading appends to the array instead of replacing it: two names and the same two again make
    // four. The failing case below therefore clears the array by hand before it expects an empty
    // list.
    b.LoadNamesFromFile();
    EXPECT_EQ(b.iranianNamesArray.size(), 4u);
    // The overrides live outside this runtime, so they are cleared here to keep the test text from
    // reaching other tests.
    ClearTextAssetOverrides();

    LogCapture log;
    b.iranianNames = "no-such-names.txt";
    b.iranianNamesArray.clear();
    b.LoadNamesFromFile();
    EXPECT_TRUE(log.Contains("فایل اسامی ایرانیان پیدا نشد."));
    EXPECT_EQ(b.GenerateRandomNameIfEmpty(), "");
    EXPECT_TRUE(log.Contains("لیست اسامی ایرانیان خالی است."));
}

TEST(NamesList, ReverseStringTurnsTheNameByCharacters) {
    HeadlessRuntime rt;
    auto& b = rt.CreateObject("Board").AddComponent<LeaderBoard>();
    // Each of these letters takes two bytes in UTF-8. Turning the string round byte by byte would
    // give invalid text, so the result proves that whole characters are moved.
    rt.store().SetString("PlayerName", "سارا");
    EXPECT_EQ(b.ReverseString(), "اراس");
}
