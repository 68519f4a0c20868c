// The version check against a server on 127.0.0.1, and the five-star rating.
#include <gtest/gtest.h>

#include "online/online_windows.h"
#include "online/update_game.h"
#include "online_world.h"
#include "platform/presentation.h"
#include "platform/services.h"
#include "scripted_server.h"

using namespace tav;
using namespace tav::tls_test;

namespace {

// Checks when the online windows offer an update and when a star rating leads to the comment page.
// The version tests go through RatingPage: the server's answer is scripted first, then Build makes
// the windows, sets the version and switches the canvas on, which starts the check, and waits
// until it is done. The rating tests need no server and build the windows on a plain
// HeadlessRuntime. Addresses to be opened are collected in a list through a callback. In
// RatingPage, server must stay declared before world, whose constructor uses the server's address.
struct RatingPage {
    ScriptedServer server{SharedCertificates().serverFile, SharedCertificates().keyFile};
    OnlineWorld world;
    GameObject* canvas = nullptr;
    OnlineWindows windows;
    std::vector<std::string> opened;

    RatingPage() : world(server.base()) {}
    // Builds the page; its version check starts at once.
    void Build(float versionCode) {
        canvas = &world.rt.CreateObject("Canvas");
        // Keeps the canvas off while the windows are built, so the check cannot start before
        // versionCode is set.
        canvas->SetActive(false);
        canvas->AddComponent<Canvas>();
        windows = BuildOnlineWindows(*canvas, [this](const std::string& url) { opened.push_back(url); });
        windows.updateGame->versionCode = versionCode;
        windows.updateButton->SetActive(true);  // shown, to see it hidden
        canvas->SetActive(true);
        // ASSERT_TRUE returns from the enclosing function without a value, so this wait needs a
        // void function and could not stand in the constructor.
        ASSERT_TRUE(world.RunUntil([&] { return windows.updateGame->checked(); }));
    }
    GameObject& updateWindow() { return *windows.updateGame->updateGame; }
};

}  // namespace

TEST(VersionCheck, OnlyANewerVersionOpensTheUpdateWindow) {
    struct Case {
        const char* body;
        float versionCode;
        bool update;
    };
    // An equal version is not newer, and a trailing line break does not spoil the number. Versions
    // compare as decimal numbers: 1.25 is above 1.2, and 11.5 is below 12.
    const std::vector<Case> cases = {
        {"12", 12, false}, {"11.5", 12, false}, {"12.5", 12, true}, {"13\n", 12, true}, {"1.25", 1.2f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        RatingPage page;
        // Must come before Build, which sends the request.
        page.server.On("TavorinVersionCode.txt", {200, c.body});
        page.Build(c.versionCode);
        EXPECT_EQ(page.windows.updateButton->activeSelf(), c.update);
        EXPECT_EQ(page.updateWindow().activeSelf(), c.update);
    }
}

TEST(VersionCheck, FailuresLogTheirLineAndShowNothing) {
    struct Case {
        const char* name;
        ScriptedServer::Answer answer;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"an empty body", {200, ""}, "Received empty version data."},
        {"not a number", {200, "version twelve"}, "Received version data that is not a number."},
        {"a server error", {500, "13"}, "HTTPS failed: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        RatingPage page;
        page.server.On("TavorinVersionCode.txt", c.answer);
        page.Build(12);
        EXPECT_TRUE(log.Contains(c.line));
        // A failed check leaves the button alone, whereas a successful one that finds nothing
        // newer hides it.
        EXPECT_TRUE(page.windows.updateButton->activeSelf()) << "left as it was";
        EXPECT_FALSE(page.updateWindow().activeSelf());
    }
}

TEST(VersionCheck, TheUpdateButtonOpensTheStorePage) {
    RatingPage page;
    page.server.On("TavorinVersionCode.txt", {200, "99"});
    page.Build(1);
    page.updateWindow().Find("Background/Download")->GetComponent<Button>()->Click();
    EXPECT_EQ(page.opened, std::vector<std::string>{"https://myket.ir/app/ir.tavorin.game"});
}

TEST(Rating, FourStarsOrMoreOpenTheCommentPage) {
    struct Case {
        int star;  // index tapped, -1 for none
        bool sent;
    };
    // Indices start at 0, so 3 is the fourth star and the lowest that sends. With -1 SwitchStar is
    // skipped, which covers submitting with no star chosen.
    for (const Case c : {Case{-1, false}, Case{0, false}, Case{2, false}, Case{3, true}, Case{4, true}}) {
        SCOPED_TRACE(c.star);
        HeadlessRuntime rt;
        GameObject& canvas = rt.CreateObject("Canvas");
        std::vector<std::string> opened;
        OnlineWindows w = BuildOnlineWindows(canvas, [&](const std::string& url) { opened.push_back(url); });
        if (c.star >= 0) w.commenting->SwitchStar(c.star);
        w.commenting->SubmitStar();
        EXPECT_EQ(opened.size(), c.sent ? 1u : 0u);
        // Below four stars the key is not written at all, not even as 0.
        EXPECT_EQ(rt.store().HasKey("PlayerPostedCommenting"), c.sent);
        if (c.sent) {
            EXPECT_EQ(opened[0], "myket://comment?id=ir.tavorin.game");
            EXPECT_EQ(rt.store().GetInt("PlayerPostedCommenting", 0), 1);
        }
    }
}

TEST(Rating, TappingAStarFillsItAndTheOnesBeforeIt) {
    HeadlessRuntime rt;
    GameObject& canvas = rt.CreateObject("Canvas");
    OnlineWindows w = BuildOnlineWindows(canvas, OnlineWiring{});
    auto& c = *w.commenting;
    // Draws the row as text, one character per star, with '*' where the full sprite is shown.
    auto filled = [&] {
        std::string s;
        for (auto& img : c.starsImage) s += img->sprite == c.starFull ? '*' : '.';
        return s;
    };
    c.SwitchStar(0);
    EXPECT_EQ(filled(), "*....");
    c.SwitchStar(3);
    EXPECT_EQ(filled(), "****.");
    // Going down from index 3 to 1 has to empty the stars at 2 and 3 again, not just fill those up
    // to the new one.
    c.SwitchStar(1);
    EXPECT_EQ(filled(), "**...");
    EXPECT_EQ(c.lastStarNumber, 1);
}
