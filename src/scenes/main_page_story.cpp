#include "scenes/main_page_story.h"

#include "platform/runtime.h"
#include "platform/services.h"
#include "presentation/ui_kit.h"
#include "presentation/window_manager.h"
#include "scenes/renovation_windows.h"
#include "story/camera_zoom.h"
#include "story/house_binding.h"

using tav::Animator;
using tav::Button;
using tav::Canvas;
using tav::Color;
using tav::Component;
using tav::GameObject;
using tav::LogWarning;
using tav::Ref;
using tav::Runtime;
using tav::Vec3;

namespace {

// Over the page's canvas (10), under the curtain (1000).
constexpr int kStoryCanvasOrder = 500;

// The two hints shown once level 2 is won and the first task can be bought: an
// arrow at the task button and a note under it. They go when the button is pressed.
void BuildHints(GameObject& generals, GameObject* taskButton, StoryBindings& bind) {
    const Vec3 at = taskButton ? taskButton->transform.position : Vec3{-420, 470, 0};
    GameObject& arrow = ui::Child(generals, "Help1", {at.x, at.y - 150}, false);
    ui::AddImage(arrow, "ui/tutorial_arrow", {110, 130});
    arrow.transform.rotation = 180;  // pointing up, at the button
    GameObject& note = ui::Child(generals, "Help2", {at.x + 170, at.y - 300}, false);
    ui::AddImage(note, "ui/tutorial_box", {420, 150});
    GameObject& text = ui::Child(note, "Text");
    ui::AddText(text, "با ستاره‌ها کارهای خانه را انجام بده!", 34, {380, 120}, Color::FromHex("#4A2C17"), true);
    bind.help1 = arrow;
    bind.help2 = note;
}

}  // namespace

Story BuildMainPageStory(Runtime& rt, const House& house, const ui::Screen& screen, const Ref<PanZoom>& camera) {
    const StoryContent& content = StoryContent::Shipped();
    StoryBindings bind;
    BindHouse(bind, house, HouseContent::Shipped());
    GameObject& canvas = rt.CreateObject("Story Canvas");
    canvas.AddComponent<Canvas>().sortingOrder = kStoryCanvasOrder;
    bind.canvas = &canvas;
    if (camera) bind.cameraAnimator = AddCameraZoom(camera->gameObject(), content.cameraZoom);
    bind.cameraPanZoom = Ref<Component>(camera.get());
    GameObject* generals = screen.Find("Generals");
    bind.generalUI = generals;
    GameObject* tasks = screen.Find("Generals/Tasks");
    bind.taskButton = screen.Get<Button>("Generals/Tasks");
    if (generals) BuildHints(*generals, tasks, bind);
    if (GameObject* curtain = rt.Find("Curtain")) bind.curtain = curtain->GetComponent<Animator>();
    // The characters are drawn among the house's furniture (BindHouse's band), by
    // where they stand; their parts keep their own orders as depth.
    bind.buildFigure = StoryFigureBuilder();
    // In play the sequencer starts only what the start table says for the stored story.
    Story story = BuildStory(rt, content, bind, -1, false, false);
    if (bind.taskButton) {
        Ref<GameObject> help1 = bind.help1, help2 = bind.help2;
        bind.taskButton->AddListener([help1, help2] {
            ui::Show(help1, false);
            ui::Show(help2, false);
        });
    }
    return story;
}

void WireStoryStyleChoice(Runtime& rt, const Story& story, const Renovation& renovation, const WindowOpener& windows) {
    if (!story.sequencer) return;
    Ref<SelectTypeOfObject> style = renovation.style;
    story.sequencer->selectTypeOfObjects = style ? Ref<GameObject>(style->gameObject()) : Ref<GameObject>{};
    story.sequencer->openStyleChoice = [style, windows](GameObject& place) {
        auto* objects = place.GetComponent<ObjectsManager>();
        if (!style || !objects) {
            LogWarning("story: {} has no styles to choose from", place.name);
            return;
        }
        style->objectsManager = *objects;
        windows.Open(style->gameObject());
    };
    if (GameObject* manager = rt.Find("Window Manager"))
        if (auto* w = manager->GetComponent<WindowManager>()) {
            Ref<CutsceneManagerNew> sequencer = story.sequencer;
            w->selectObjectInTimeline = [sequencer] { return sequencer && sequencer->selectObjectInTimeline; };
        }
}
