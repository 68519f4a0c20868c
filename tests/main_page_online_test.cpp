// The online windows and the full-disk notice on the real main page, pressed as a
// player would: the page's message window, its window manager and the desktop's
// opener.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "temp_dir.h"

#include "platform/headless/headless.h"
#include "platform/open_url.h"
#include "platform/presentation.h"
#include "platform/store.h"
#include "scenes/scenes.h"

using namespace tav;

namespace {

// A store whose saving fails, as on a full disk: the values live in memory.
class StoreThatCannotSave : public PlayerStore {
public:
    int32_t GetInt(const std::string& k, int32_t d) const override { return inner_->GetInt(k, d); }
    void SetInt(const std::string& k, int32_t v) override { inner_->SetInt(k, v); }
    std::string GetString(const std::string& k) const override { return inner_->GetString(k); }
    void SetString(const std::string& k, const std::string& v) override { inner_->SetString(k, v); }
    bool HasKey(const std::string& k) const override { return inner_->HasKey(k); }
    void DeleteKey(const std::string& k) override { inner_->DeleteKey(k); }
    void Save() override {}
    std::string SavingProblem() const override { return "the disk is full"; }

private:
    std::unique_ptr<PlayerStore> inner_ = MakeMemoryStore();
};

GameObject& At(Runtime& rt, const std::string& path) {
    GameObject* o = rt.Find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
}
bool Shown(Runtime& rt, const std::string& path) {
    GameObject* o = rt.Find(path);
    return o && o->activeInHierarchy();
}
std::string TextOf(Runtime& rt, const std::string& path) {
    auto* t = At(rt, path).GetComponent<Text>();
    return t ? t->text : "";
}

void LoadMainPage(HeadlessRuntime& rt) {
    rt.store().SetInt("NextCutsceneNumber", 2);  // the story's opening cutscenes seen: none is due
    RegisterGameScenes(rt);
    ASSERT_TRUE(rt.LoadSceneNow("MainPage"));
    rt.Step();
}

}  // namespace

TEST(MainPageOnline, TheLeaderboardWithoutANetworkSaysSoInThePagesMessageWindow) {
    HeadlessRuntime rt;  // no game server: no network
    LoadMainPage(rt);
    rt.Tap(At(rt, "Canvas/Generals/Leaderboard Button"));
    rt.RunFor(1);
    EXPECT_FALSE(Shown(rt, "Canvas/Leaderboard"));
    ASSERT_TRUE(Shown(rt, "Canvas/Message Window"));
    EXPECT_EQ(TextOf(rt, "Canvas/Message Window/Panel/Title"), "اتصال به شبکه");
}

TEST(MainPageOnline, FourStarsHandTheStoresCommentLinkToTheDesktopsOpener) {
    TempDir dir;
    const std::string script = dir.File("opener"), out = dir.File("opened");
    {
        std::ofstream s(script);
        s << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << out << ".tmp' && mv '" << out << ".tmp' '" << out << "'\n";
    }
    chmod(script.c_str(), 0755);
    SetUrlOpenerProgram(script);
    HeadlessRuntime rt;
    LoadMainPage(rt);
    rt.Tap(At(rt, "Canvas/Generals/Rating Button"));
    rt.RunFor(1);
    ASSERT_TRUE(Shown(rt, "Canvas/Rating Window"));
    rt.Tap(At(rt, "Canvas/Rating Window/Background/Stars/Star 4"));
    rt.Tap(At(rt, "Canvas/Rating Window/Background/Submit"));
    rt.RunFor(1.5);  // the window manager's closing clip
    EXPECT_FALSE(Shown(rt, "Canvas/Rating Window"));
    EXPECT_EQ(rt.store().GetInt("PlayerPostedCommenting", 0), 1);
    // The opener is a process of its own: its record comes when it has run.
    std::string opened;
    for (int i = 0; i < 500 && opened.empty(); ++i) {
        std::ifstream in(out);
        opened.assign((std::istreambuf_iterator<char>(in)), {});
        if (opened.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    SetUrlOpenerProgram("xdg-open");
    EXPECT_EQ(opened, "1|myket://comment?id=ir.tavorin.game|");
}

TEST(MainPageOnline, AStoreThatCannotSaveIsToldOnTheMainPage) {
    HeadlessRuntime rt(std::make_unique<StoreThatCannotSave>());
    LoadMainPage(rt);
    rt.RunFor(1);
    ASSERT_TRUE(Shown(rt, "Canvas/Message Window"));
    EXPECT_EQ(TextOf(rt, "Canvas/Message Window/Panel/Title"), "خطا");
    EXPECT_NE(TextOf(rt, "Canvas/Message Window/Panel/Text").find("حافظهٔ دستگاه پر است"), std::string::npos);
}
