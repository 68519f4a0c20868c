// The house after a restart: tasks bought and styles chosen on a store file, then
// the game started again on the same file shows the same house, object for object
// and in its picture.
#include <gtest/gtest.h>
#ifdef TAVORIN_HAVE_SDL
#include <map>
#include <string>

#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/store.h"
#include "presentation/keyframe_player.h"
#include "renovation/house.h"
#include "renovation/select_type_of_object.h"
#include "renovation/task_cutscenes.h"
#include "renovation/task_manager.h"
#include "temp_dir.h"

using namespace tav;

namespace {

constexpr int kWidth = 270, kHeight = 480;

void VersionButton(GameObject& b) {
    b.AddComponent<Button>();
    GameObject& background = b.CreateChild("Background");
    background.AddComponent<Image>();
    background.CreateChild("Picture").AddComponent<Image>();
    background.CreateChild("Lock").SetActive(false);
    background.CreateChild("Special Mode Dialoug").CreateChild("Price").AddComponent<Text>();
}

// The house with a camera that sees all of it, the stand-in cutscenes and a style window.
struct HouseScene {
    HeadlessRuntime rt;
    House house;
    TaskCutscenes* cutscenes = nullptr;
    SelectTypeOfObject* style = nullptr;

    explicit HouseScene(std::unique_ptr<PlayerStore> store) : rt(std::move(store)) {
        GameObject& cameraObject = rt.CreateObject("Main Camera");
        cameraObject.transform.position = {0, 1, 0};
        cameraObject.AddComponent<Camera>().orthographicSize = 11;
        rt.CreateObject("Animation").AddComponent<KeyframePlayer>();
        house = BuildHouse(rt, nullptr);
        GameObject& canvas = rt.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        GameObject& window = canvas.CreateChild("Select Type Of Object");
        window.SetActive(false);
        GameObject& first = window.CreateChild("Buttons").CreateChild("Per Object");
        VersionButton(first);
        style = &window.AddComponent<SelectTypeOfObject>();
        style->perObject = first;
        style->buildVersionButton = VersionButton;
        cutscenes = &rt.CreateObject("Cutscenes").AddComponent<TaskCutscenes>();
        cutscenes->house = house;
        cutscenes->selectTypeOfObjects = *style;
        style->cutsceneManagerNew = *cutscenes;
    }

    // Buys task k as the task window does (the stars are the test's), choosing
    // version `version` when the task's cutscene asks for a style.
    void Buy(int k, int version = 0) {
        rt.store().SetInt("TaskNumber", k);
        cutscenes->StartCutscene(k + 2);
        ASSERT_TRUE(rt.RunUntil([&] { return !cutscenes->TimelinePlaying() || style->gameObject().activeSelf(); }, 20));
        if (style->gameObject().activeSelf()) {
            rt.Step();
            style->SelectObject(*style->Buttons()[static_cast<size_t>(version)]);
            style->SubmitObject();
        }
        ASSERT_TRUE(rt.RunUntil([&] { return !cutscenes->TimelinePlaying(); }, 20));
        rt.RunFor(3);  // clips and swaps settle
    }

    // Every object of the house: seen or not (an old piece that faded out in this
    // run is still on, at no opacity), and the animation its figure plays.
    std::map<std::string, std::string> Looks() const {
        std::map<std::string, std::string> out;
        for (const auto& [name, object] : house.objects) {
            const GameObject* art = object->Find("Art");
            const bool seen = object->activeInHierarchy() && (!art || AlphaOf(*art) > 0.05f);
            std::string look = seen ? "on" : "off";
            if (auto* m = object->GetComponent<ObjectManager>(); m && m->skeletonAnim && object->activeSelf())
                look += " " + m->skeletonAnim->current(0);
            out[name] = look;
        }
        return out;
    }
};

}  // namespace

TEST(HouseRestore, TheHouseLooksTheSameAfterARestart) {
    TempDir dir;
    const std::string file = dir.File("player.db");
    std::map<std::string, std::string> before;
    std::optional<sdl::RgbaImage> pictureBefore;
    {
        auto store = OpenSqliteStore(file);
        ASSERT_TRUE(store) << store.problems().Describe();
        HouseScene s(std::move(*store));
        s.rt.store().SetInt("PaperMoney", 1000);
        s.rt.store().SetInt("FinalLevel", 40);
        s.Buy(0);
        s.Buy(1);
        s.Buy(2);
        s.Buy(5, 2);  // the tiled bench, locked: paid
        s.Buy(7);
        s.Buy(8, 1);  // the modern sofa, locked: paid
        s.Buy(9);
        s.Buy(19);
        EXPECT_EQ(s.rt.store().GetInt("PaperMoney", -1), 1000 - 300 - 250);
        before = s.Looks();
        EXPECT_EQ(before["GardenLeaves"], "off");
        EXPECT_EQ(before["Fountain"], "on Loop");
        EXPECT_EQ(before["BenchTiled"], "on");
        EXPECT_EQ(before["SofaModern"], "on");
        EXPECT_EQ(before["OldSofa"], "off");
        EXPECT_EQ(before["Clock"], "on Loop");
        sdl::OffscreenWindow window(s.rt, kWidth, kHeight);
        ASSERT_TRUE(window.ok());
        window.Frame(HeadlessRuntime::kFrame);
        pictureBefore = window.Picture();
        s.rt.store().Save();
    }
    auto store = OpenSqliteStore(file);
    ASSERT_TRUE(store) << store.problems().Describe();
    HouseScene again(std::move(*store));
    again.rt.RunFor(1);
    const auto after = again.Looks();
    for (const auto& [name, look] : before) EXPECT_EQ(after.at(name), look) << name;
    sdl::OffscreenWindow window(again.rt, kWidth, kHeight);
    ASSERT_TRUE(window.ok());
    window.Frame(HeadlessRuntime::kFrame);
    const auto pictureAfter = window.Picture();
    ASSERT_TRUE(pictureBefore && pictureAfter);
    // The loops (the fountain's water, the clock's pendulum, the washing machine's
    // drum) may be at another moment; everything else is the same.
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const auto a = pictureBefore->at(x, y), b = pictureAfter->at(x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30) ++differing;
        }
    EXPECT_LT(differing, kWidth * kHeight / 50) << differing << " pixels differ";
    if (const char* keep = std::getenv("TAVORIN_RESTORE_SHOTS")) {
        sdl::SavePng(*pictureBefore, std::string(keep) + "/house-before.png");
        sdl::SavePng(*pictureAfter, std::string(keep) + "/house-after.png");
    }
}
#endif  // TAVORIN_HAVE_SDL
