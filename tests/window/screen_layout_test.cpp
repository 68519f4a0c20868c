// Every screen of the main page and of the level fits the window, at each portrait
// size from 360x640 to 1080x1920 and after the window is resized: nothing of a screen
// is drawn outside the game's area of the window, no two buttons of a screen overlap
// (a press would be taken by the wrong one), every label's words fit its box as the
// game lays them out (no word wider than the box, no line drawn above or below it),
// and a button's words keep to the part of its picture that the art gives them (clear
// of the picture's gloss and rim).
//
// The screens are laid out from the same draw list the window backend draws and picks
// presses from. TAVORIN_LAYOUT_SHOTS=DIR also writes each screen's picture at 360x640
// and 1080x1920 into DIR, for a look.

#include <gtest/gtest.h>

#ifdef TAVORIN_HAVE_SDL

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "level_session_fixture.h"
#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "platform/services.h"
#include "platform/sdl/draw_list.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/text_render.h"
#include "presentation/window_manager.h"
#include "progress/main_page_settings.h"
#include "progress/message_manager.h"
#include "scenes/scenes.h"

using namespace tav;
using tav::sdl::DrawItem;
using tav::sdl::DrawList;
using tav::sdl::Viewport;

namespace {

struct Size {
    int width, height;
};
constexpr Size kSizes[] = {{360, 640}, {540, 960}, {720, 1280}, {1080, 1920}};
// The same screens once the window is made wider, taller, or turned to landscape.
constexpr Size kResized[] = {{800, 960}, {540, 1200}, {1280, 720}};
constexpr float kSlack = 1.5f;  // window pixels of rounding

struct Box {
    float x0, y0, x1, y1;
    float w() const { return x1 - x0; }
    float h() const { return y1 - y0; }
};

Box BoxOf(const DrawItem& d) {
    const float a = d.angle * 3.14159265f / 180;
    const float c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    const float hw = (d.size.x * c + d.size.y * s) / 2, hh = (d.size.x * s + d.size.y * c) / 2;
    return {d.center.x - hw, d.center.y - hh, d.center.x + hw, d.center.y + hh};
}

std::string PathOf(const GameObject& o) {
    std::string path = o.name;
    for (const GameObject* p = o.parent(); p; p = p->parent()) path = p->name + "/" + path;
    return path;
}

bool Below(const GameObject& o, const GameObject& root) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p == &root) return true;
    return false;
}

// What is wrong with a label's words in its box, drawn at that scale; empty when they fit.
std::string TextProblem(const Text& label, float unitScale) {
    const sdl::TextRequest r = sdl::LabelRequest(label, unitScale);
    if (r.text.empty() || r.fontPixels < 1 || r.boxWidth < 1 || r.boxHeight < 1) return {};
    const sdl::TextExtent e = sdl::MeasureText(r);
    constexpr int kTextSlack = 2;  // drawn pixels of rounding
    const std::string box = std::to_string(r.boxWidth) + "x" + std::to_string(r.boxHeight);
    if (e.width > r.boxWidth + kTextSlack)
        return "'s words \"" + r.text + "\" are " + std::to_string(e.width) + " wide in its box of " + box;
    if (e.inkTop < -kTextSlack || e.inkBottom > r.boxHeight + kTextSlack)
        return "'s words \"" + r.text + "\" (" + std::to_string(e.lines) + " lines) are drawn from " +
               std::to_string(e.inkTop) + " to " + std::to_string(e.inkBottom) + " in its box of " + box;
    return {};
}

// The part of a picture its label keeps to, as its art says ("its label goes in x 40..380,
// y 40..128", in the picture's own units), as fractions of the picture; none when it says nothing.
std::optional<Box> LabelAreaOf(const std::string& picture) {
    static std::map<std::string, std::optional<Box>> known;
    if (const auto it = known.find(picture); it != known.end()) return it->second;
    std::optional<Box> area;
    static const std::regex viewBox(R"re(viewBox="0 0 ([0-9.]+) ([0-9.]+)")re");
    static const std::regex label(R"re(label goes in x ([0-9]+)\.\.([0-9]+), y ([0-9]+)\.\.([0-9]+))re");
    std::smatch size, words;
    if (const auto svg = ReadTextAsset("art/" + picture + ".svg");
        svg && std::regex_search(*svg, size, viewBox) && std::regex_search(*svg, words, label)) {
        const float w = std::stof(size[1]), h = std::stof(size[2]);
        area = Box{std::stof(words[1]) / w, std::stof(words[3]) / h, std::stof(words[2]) / w, std::stof(words[4]) / h};
    }
    return known[picture] = area;
}

// Whether a label's ink keeps to the label area of the picture under it (its parent's).
std::string LabelAreaProblem(const DrawItem& d, const Box& picture, const Sprite& sprite) {
    const auto area = LabelAreaOf(sprite.name);
    if (!area || d.angle != 0) return {};
    const sdl::TextRequest r = sdl::LabelRequest(*static_cast<const Text*>(d.component), d.unitScale);
    if (r.text.empty() || r.fontPixels < 1 || r.boxWidth < 1 || r.boxHeight < 1) return {};
    const sdl::TextExtent e = sdl::MeasureText(r);
    const float sx = d.objectScale.x, sy = d.objectScale.y;
    const float boxLeft = d.center.x - r.boxWidth * sx / 2, boxTop = d.center.y - r.boxHeight * sy / 2;
    float left = d.center.x - e.width * sx / 2;
    if (r.align == TextAlign::Left) left = boxLeft;
    if (r.align == TextAlign::Right) left = boxLeft + (r.boxWidth - e.width) * sx;
    const Box ink{left, boxTop + e.inkTop * sy, left + e.width * sx, boxTop + e.inkBottom * sy};
    const Box allowed{picture.x0 + area->x0 * picture.w(), picture.y0 + area->y0 * picture.h(),
                      picture.x0 + area->x1 * picture.w(), picture.y0 + area->y1 * picture.h()};
    if (ink.x0 >= allowed.x0 - kSlack && ink.y0 >= allowed.y0 - kSlack && ink.x1 <= allowed.x1 + kSlack &&
        ink.y1 <= allowed.y1 + kSlack)
        return {};
    const auto span = [](float a, float b) { return std::to_string(std::lround(a)) + ".." + std::to_string(std::lround(b)); };
    return "'s words \"" + r.text + "\" are drawn in x " + span(ink.x0, ink.x1) + ", y " + span(ink.y0, ink.y1) +
           ", outside the label area x " + span(allowed.x0, allowed.x1) + ", y " + span(allowed.y0, allowed.y1) +
           " of its picture " + sprite.name;
}

bool IsButton(const GameObject& o) {
    const auto* b = o.GetComponent<Button>();
    return b && b->enabled() && b->interactable;
}

// What is wrong with the screen below `root` in a window of that size.
std::vector<std::string> Problems(const Runtime& rt, const GameObject& root, Size size) {
    const Viewport vp = Viewport::LetterBox(size.width, size.height);
    const DrawList list = DrawList::Collect(rt, vp);
    const std::string at = " at " + std::to_string(size.width) + "x" + std::to_string(size.height);
    std::vector<std::string> problems;
    std::vector<std::pair<Box, const GameObject*>> buttons;
    std::map<const GameObject*, std::pair<Box, Sprite>> pictures;  // drawn so far
    for (const DrawItem& d : list.interface) {
        if (!d.object || !Below(*d.object, root)) continue;
        const Box b = BoxOf(d);
        if (b.w() < 1 || b.h() < 1) continue;
        // A dimming page or a curtain covers everything behind a window on purpose.
        const bool cover = b.w() >= vp.w - kSlack && b.h() >= vp.h - kSlack;
        const bool outside = b.x0 < vp.x - kSlack || b.y0 < vp.y - kSlack || b.x1 > vp.x + vp.w + kSlack ||
                             b.y1 > vp.y + vp.h + kSlack;
        if (!cover && outside)
            problems.push_back(PathOf(*d.object) + " is drawn outside the window" + at);
        if (d.kind == DrawItem::Image && IsButton(*d.object) && !cover) buttons.emplace_back(b, d.object);
        if (d.kind == DrawItem::Image) pictures[d.object] = {b, static_cast<const Image*>(d.component)->sprite};
        if (d.kind == DrawItem::Text) {
            if (const std::string p = TextProblem(*static_cast<const Text*>(d.component), d.unitScale); !p.empty())
                problems.push_back(PathOf(*d.object) + p + at);
            else if (const auto it = pictures.find(d.object->parent()); it != pictures.end())
                if (const std::string q = LabelAreaProblem(d, it->second.first, it->second.second); !q.empty())
                    problems.push_back(PathOf(*d.object) + q + at);
        }
    }
    for (size_t i = 0; i < buttons.size(); ++i)
        for (size_t j = i + 1; j < buttons.size(); ++j) {
            const Box& a = buttons[i].first;
            const Box& b = buttons[j].first;
            const float w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
            const float h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
            const GameObject& oa = *buttons[i].second;
            const GameObject& ob = *buttons[j].second;
            if (w > kSlack && h > kSlack && !Below(oa, ob) && !Below(ob, oa))
                problems.push_back(PathOf(oa) + " overlaps " + PathOf(ob) + at);
        }
    return problems;
}

// One screen: how it is brought up, and the object whose parts it checks.
struct Screen {
    std::string name;
    std::string root;
    std::function<void(HeadlessRuntime&)> open;
};

void Shoot(HeadlessRuntime& rt, const std::string& name) {
    const char* dir = std::getenv("TAVORIN_LAYOUT_SHOTS");
    if (!dir || !*dir) return;
    std::filesystem::create_directories(dir);
    for (Size size : {kSizes[0], kSizes[3]}) {
        sdl::OffscreenWindow window(rt, size.width, size.height);
        window.Frame(1.0 / 60);
        if (auto picture = window.Picture())
            sdl::SavePng(*picture, std::string(dir) + "/" + name + "-" + std::to_string(size.width) + ".png");
    }
}

void CheckScreen(HeadlessRuntime& rt, const Screen& screen) {
    SCOPED_TRACE(screen.name);
    if (screen.open) screen.open(rt);
    rt.RunFor(1.0);  // the opening clips end
    GameObject* root = rt.Find(screen.root);
    ASSERT_NE(root, nullptr) << screen.root;
    ASSERT_TRUE(root->activeInHierarchy()) << screen.root;
    std::vector<std::string> all;
    for (Size size : kSizes)
        for (const std::string& p : Problems(rt, *root, size)) all.push_back(p);
    for (Size size : kResized)
        for (const std::string& p : Problems(rt, *root, size)) all.push_back(p);
    for (const std::string& p : all) ADD_FAILURE() << p;
    Shoot(rt, screen.name);
}

struct MainPage {
    HeadlessRuntime rt;
    explicit MainPage(std::initializer_list<std::pair<const char*, int>> more = {}) {
        for (const auto& [key, value] : more) rt.store().SetInt(key, value);
        // A player far enough on to see every feature button of the page.
        rt.store().SetInt("FinalLevel", 20);
        rt.store().SetInt("NextCutsceneNumber", 2);  // the story's opening cutscenes seen: none is due
        rt.store().SetInt("Coins", 12345);
        rt.store().SetInt("Stars", 67);
        rt.store().SetInt("PaperMoney", 890);
        rt.store().SetInt("currentLives", 3);
        MainPageSettings::ForgetShownBalances();
        RegisterGameScenes(rt);
        EXPECT_TRUE(rt.LoadSceneNow("MainPage"));
        rt.RunFor(1.0);
    }
};

void Tap(HeadlessRuntime& rt, const char* path) {
    GameObject* o = rt.Find(path);
    ASSERT_NE(o, nullptr) << path;
    rt.Tap(*o);
}

std::function<void(HeadlessRuntime&)> Opened(const std::string& window) {
    return [window](HeadlessRuntime& rt) {
        GameObject* w = rt.Find(window);
        ASSERT_NE(w, nullptr) << window;
        rt.Find("Window Manager")->GetComponent<WindowManager>()->OpenWindow(*w);
    };
}

}  // namespace

TEST(ScreenLayout, EveryMainPageScreenFitsTheWindowWithoutOverlappingButtons) {
    const Screen screens[] = {
        {"page", "Canvas/Generals", {}},
        {"start-window", "Canvas/Intro Window", [](HeadlessRuntime& rt) { Tap(rt, "Canvas/Generals/Play"); }},
        {"start-window-one-goal", "Canvas/Intro Window",
         [](HeadlessRuntime& rt) {
             rt.store().SetInt("FinalLevel", 1);
             Tap(rt, "Canvas/Generals/Play");
         }},
        {"settings", "Canvas/Settings Window", Opened("Canvas/Settings Window")},
        {"exit", "Canvas/Exit Window", Opened("Canvas/Exit Window")},
        {"refill", "Canvas/Refill Window", Opened("Canvas/Refill Window")},
        {"no-level", "Canvas/No Level", Opened("Canvas/No Level")},
        {"profile", "Canvas/Profile Window", Opened("Canvas/Profile Window")},
        {"test-panel", "Canvas/Test Panel", Opened("Canvas/Test Panel")},
        {"lucky-spin", "Canvas/Shop/Lucky Spin", [](HeadlessRuntime& rt) { Tap(rt, "Canvas/Generals/Features/Lucky Spin"); }},
        {"store-general", "Canvas/Shop/Store", [](HeadlessRuntime& rt) { Tap(rt, "Canvas/Generals/Store"); }},
        {"store-coins", "Canvas/Shop/Store", [](HeadlessRuntime& rt) { Tap(rt, "Canvas/Generals/Top Bar/Coins/Plus"); }},
        {"store-paper-money", "Canvas/Shop/Store",
         [](HeadlessRuntime& rt) { Tap(rt, "Canvas/Generals/Top Bar/Paper Money/Plus"); }},
        {"tasks", "Canvas/Tasks Window", [](HeadlessRuntime& rt) { Tap(rt, "Canvas/Generals/Tasks"); }},
        {"not-enough-star", "Canvas/Not Enough Star", Opened("Canvas/Not Enough Star")},
        {"not-enough-level", "Canvas/Not Enough Level", Opened("Canvas/Not Enough Level")},
        {"leaderboard", "Canvas/Leaderboard", Opened("Canvas/Leaderboard")},
        {"update", "Canvas/Update Window", Opened("Canvas/Update Window")},
        {"rating", "Canvas/Rating Window", Opened("Canvas/Rating Window")},
    };
    for (const Screen& screen : screens) {
        MainPage page;
        CheckScreen(page.rt, screen);
    }
    // The style window, as holding the sofa opens it once the sofa's task is done.
    {
        MainPage page({{"TaskNumber", 9}, {"OldSofa-StateNumber", 1}, {"SofaClassic-StateNumber", 1}});
        CheckScreen(page.rt, {"style-window", "Canvas/Select Type Of Object", [](HeadlessRuntime& rt) {
                                  GameObject* sofa = rt.Find("House")->FindDeep("SofaClassic");
                                  ASSERT_NE(sofa, nullptr);
                                  rt.Press(*sofa);
                                  rt.RunFor(1.4);
                                  rt.Release();
                                  rt.Step();
                                  GameObject* version = rt.Find("Canvas/Select Type Of Object/Buttons/Per Object 1");
                                  ASSERT_NE(version, nullptr);
                                  rt.Tap(*version);  // its price bubble shows
                              }});
    }
    // The message window, with the buttons of each kind of message.
    for (const char* type : {"No Internet", "Award 150 Coins", "Not Enough Coin", "TimerNoEnded", "Nivaro",
                             "Something Else"}) {
        MainPage page;
        const std::string name = std::string("message-") + type;
        CheckScreen(page.rt, {name, "Canvas/Message Window", [type](HeadlessRuntime& rt) {
                                  rt.Find("Canvas/Message Window")->GetComponent<MessageManager>()->ShowMessage(type);
                              }});
    }
}

TEST(ScreenLayout, EveryLevelScreenFitsTheWindowWithoutOverlappingButtons) {
    const auto configure = [](LevelManager& lm) {
        lm.moveNumber = 10;
        lm.Goal1Type = 1;
        lm.Goal1Number = 5;
        lm.Goal2Type = 3;
        lm.Goal2Number = 5;
        lm.TwoGoals = true;
    };
    const auto store = [](PlayerStore& s) {
        s.SetInt("FinalLevel", 12);
        s.SetInt("Coins", 12345);
        s.SetInt("Stars", 67);
    };
    const auto show = [](const char* path) {
        return [path](HeadlessRuntime& rt) {
            GameObject* o = rt.Find(path);
            ASSERT_NE(o, nullptr) << path;
            o->SetActive(true);
            for (const char* part : {"Counter1", "Counter2", "Counter3", "Adv Window"})
                if (GameObject* p = o->Find(part)) p->SetActive(true);
        };
    };
    const Screen screens[] = {
        {"level", "Canvas", {}},
        {"level-exit", "Canvas/Exit Window",
         [](HeadlessRuntime& rt) { Tap(rt, "Canvas/Quick Buttons/Settings Bar Closed"); }},
        {"level-win", "Canvas/Award", show("Canvas/Award")},
        {"level-out-of-moves", "Canvas/Out Of Move", show("Canvas/Out Of Move")},
        {"level-buy-booster", "Canvas/Buy Booster", show("Canvas/Buy Booster")},
    };
    for (const Screen& screen : screens) {
        level_test::LevelScene s(configure, store);
        ASSERT_TRUE(s.rt.RunUntil([&] { return s.grid->GamePlayEnable && !s.grid->boardIsBusy; }, 10.0));
        CheckScreen(s.rt, screen);
    }
}

#endif  // TAVORIN_HAVE_SDL
