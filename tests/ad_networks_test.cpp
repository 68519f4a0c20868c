// The desktop build's local ad network: what it fills, how its video overlay pays
// a view watched to the end and not one closed early, and that its answers arrive
// on the game loop, never inside the call.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/local_ad_network.h"
#include "platform/presentation.h"
#include "platform/services.h"

using namespace tav;

namespace {

// Seventy characters pass as an app key here, while the table's "short" is refused. The zone below
// has the 24 hexadecimal digits that the refusal message asks for.
const std::string kAppKey(70, 'q');
const std::string kZone = "0123456789abcdef01234567";

// Callbacks append a line to events, so a test can check both what was reported and in which
// order. Settings are plain fields that a test may change before it calls Networks().
struct LocalNetworkTest : ::testing::Test {
    HeadlessRuntime rt;
    LocalAdSettings settings;
    std::vector<std::string> events;

    void SetUp() override {
        settings.fillDelay = 0;  // answers at the next frame
        settings.videoSeconds = 2;
        settings.seed = 7;
    }
    // Builds and installs a new set of networks on each call. Change the settings first, and use
    // rt.ads() to reach the set already installed.
    AdNetworks& Networks() {
        rt.SetAdNetworks(MakeLocalAdNetworks(rt, settings));
        return rt.ads();
    }
    TapsellClient::TextCallback Note(const std::string& what) {
        return [this, what](const std::string& text) { events.push_back(what + " " + text); };
    }
    // The first three notes drop the text they are given; the error note keeps it, so its reason
    // can be compared.
    TapsellClient::ShowCallbacks ShowNotes() {
        return {[this](const std::string&) { events.push_back("opened"); },
                [this](const std::string&) { events.push_back("rewarded"); },
                [this](const std::string&) { events.push_back("closed"); }, Note("error")};
    }
    // A filled Tapsell response.
    std::string Filled(TapsellClient& t) {
        t.Initialize(kAppKey, Note("init"), Note("init failed"));
        std::string id;
        t.RequestRewardedVideo(kZone, [&id](const std::string& r) { id = r; }, Note("request failed"));
        // The callback writes into the local id, so the answer has to arrive in this step, before
        // the function returns. A refused request would leave id empty.
        rt.Step();
        return id;
    }
    GameObject* Overlay() { return rt.Find(kAdVideoOverlay); }
    void TapClose() { rt.Tap(*rt.Find(std::string(kAdVideoOverlay) + "/Card/Close")); }
};

}  // namespace

// Each row changes one condition from the first, filled one, and expects the request's answer in
// the next frame.
TEST_F(LocalNetworkTest, RequestsAreFilledOrRefusedAsTheSettingsSay) {
    struct Case {
        const char* name;
        double fillRate, failureRate;
        bool connected;
        std::string appKey, zone;
        std::string expected;
    } cases[] = {
        {"filled", 1, 0, true, kAppKey, kZone, "response local-1"},
        {"never filled", 0, 0, true, kAppKey, kZone, "request failed no ad available"},
        {"network errors", 1, 1, true, kAppKey, kZone, "request failed network error"},
        {"no connection", 1, 0, false, kAppKey, kZone, "request failed not initialised"},
        {"malformed key", 1, 0, true, "short", kZone, "request failed not initialised"},
        {"malformed zone", 1, 0, true, kAppKey, "zone-1", "request failed the zone id is not 24 hexadecimal digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // The settings go in before Networks() builds the clients for this row.
        settings.fillRate = c.fillRate;
        settings.requestFailureRate = c.failureRate;
        settings.connected = c.connected;
        TapsellClient& t = Networks().tapsell();
        t.Initialize(c.appKey, Note("init"), Note("init failed"));
        t.RequestRewardedVideo(c.zone, Note("response"), Note("request failed"));
        EXPECT_TRUE(events.empty()) << "answered inside the call";
        rt.Step();
        // One event comes from Initialize and one from the request, in that order, so index 1 is
        // the request's answer even where the initialisation was refused.
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[1], c.expected);
    }
}

TEST_F(LocalNetworkTest, ATapsellVideoWatchedToTheEndPaysAndOneClosedEarlyDoesNot) {
    TapsellClient& t = Networks().tapsell();
    // Two responses are fetched up front: one to watch to the end, one to close early. The second
    // request reuses the client that Filled has initialised.
    const std::string first = Filled(t), second = [&] {
        std::string id;
        t.RequestRewardedVideo(kZone, [&id](const std::string& r) { id = r; }, Note("request failed"));
        rt.Step();
        return id;
    }();
    ASSERT_FALSE(first.empty());
    events.clear();

    t.ShowRewardedVideo(first, ShowNotes());
    ASSERT_NE(Overlay(), nullptr);
    // The video lasts 2 seconds, so after 1.2 there is 0.8 left, and the countdown reads 1: it
    // rounds up.
    rt.RunFor(1.2);
    EXPECT_EQ(events, (std::vector<std::string>{"opened"}));
    auto* count = rt.Find(std::string(kAdVideoOverlay) + "/Card/Count Down")->GetComponent<Text>();
    EXPECT_EQ(count->text, "۱");  // a second of two left, in Persian digits
    rt.RunUntil([&] { return Overlay() == nullptr; }, 2.0);
    // A further frame lets callbacks still waiting for the game loop arrive before the list is
    // compared.
    rt.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"opened", "rewarded", "closed"}));

    events.clear();
    t.ShowRewardedVideo(second, ShowNotes());
    // Half a second into a two-second video, so the tap comes well before the reward is due.
    rt.RunFor(0.5);
    TapClose();
    rt.Step();
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"opened", "closed"}));

    events.clear();
    t.ShowRewardedVideo(first, ShowNotes());  // a response is shown once
    rt.Step();
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"error no video for this response"}));
}

// One placement goes through two views, the first closed early and the second watched. The
// expected list shows a new load after each close, whether or not the view was rewarded.
TEST_F(LocalNetworkTest, AnAdiveryPlacementLoadsShowsAndIsFilledAgain) {
    struct Listener : AdiveryListener {
        std::vector<std::string>* events;
        void OnError(const std::string& p, const std::string& r) override { events->push_back("error " + p + " " + r); }
        void OnRewardedAdLoaded(const std::string& p) override { events->push_back("loaded " + p); }
        void OnRewardedAdClosed(const std::string& p, bool rewarded) override {
            events->push_back("closed " + p + (rewarded ? " rewarded" : " not rewarded"));
        }
    };
    // This pointer keeps the listener alive to the end of the test; a later test shows that the
    // client does not do so itself.
    auto listener = std::make_shared<Listener>();
    listener->events = &events;
    AdiveryClient& a = Networks().adivery();
    a.Configure("adivery-app");
    a.AddListener(listener);
    a.PrepareRewardedAd("p0");
    EXPECT_FALSE(a.IsLoaded("p0"));
    rt.Step();
    EXPECT_TRUE(a.IsLoaded("p0"));

    a.Show("p0");
    // Showing uses up the loaded ad at once, before the video has ended.
    EXPECT_FALSE(a.IsLoaded("p0"));
    rt.RunFor(0.3);
    TapClose();
    // The frames cover both the close report and the refill; without the refill the second Show
    // would have nothing to play.
    rt.Frames(2);
    a.Show("p0");
    rt.RunUntil([&] { return Overlay() == nullptr; }, 3.0);
    rt.Frames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded p0", "closed p0 not rewarded", "loaded p0",
                                                "closed p0 rewarded", "loaded p0"}));

    a.Show("unprepared");  // nothing loaded: nothing happens
    rt.Step();
    EXPECT_EQ(Overlay(), nullptr);
}

// Two interruptions: a scene load takes the overlay away and is reported as a close without
// reward, and a listener destroyed before its answer must not be called.
TEST_F(LocalNetworkTest, AVideoCutShortByASceneLoadOrAGoneListenerEndsQuietly) {
    rt.RegisterScene("Other", [](Runtime& r) { r.CreateObject("Other"); });
    TapsellClient& t = Networks().tapsell();
    const std::string id = Filled(t);
    events.clear();
    t.ShowRewardedVideo(id, ShowNotes());
    rt.Step();
    rt.LoadScene("Other");
    rt.Frames(3);
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"opened", "closed"}));

    // Takes the set installed by Filled; Networks() would replace it.
    AdiveryClient& a = rt.ads().adivery();
    a.Configure("adivery-app");
    {
        struct Quiet : AdiveryListener {
            void OnError(const std::string&, const std::string&) override { ADD_FAILURE(); }
            void OnRewardedAdLoaded(const std::string&) override { ADD_FAILURE(); }
            void OnRewardedAdClosed(const std::string&, bool) override { ADD_FAILURE(); }
        };
        // The test holds the one owning pointer it knows of, and it goes at the end of this block.
        // If the client kept the listener alive, the answer would reach it and fail the test.
        auto gone = std::make_shared<Quiet>();
        a.AddListener(gone);
        a.PrepareRewardedAd("p0");
    }
    rt.Frames(2);  // the listener went before its answer came
}

TEST_F(LocalNetworkTest, KeysAndZonesAreNeverLogged) {
    // The capture starts before the first client call, so lines written inside Initialize are
    // checked too.
    LogCapture log;
    settings.showFailureRate = 0;
    TapsellClient& t = Networks().tapsell();
    // A refused key comes before a good one, so both outcomes have the chance to write to the log.
    t.Initialize("not a key at all", Note("init"), Note("init failed"));
    t.Initialize(kAppKey, Note("init"), Note("init failed"));
    t.RequestRewardedVideo(kZone, Note("response"), Note("request failed"));
    rt.Frames(2);
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(kAppKey), std::string::npos) << line;
        EXPECT_EQ(line.find(kZone), std::string::npos) << line;
    }
    for (const std::string& e : events) EXPECT_EQ(e.find(kZone), std::string::npos) << e;
}
