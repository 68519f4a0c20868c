/*
 * Builds the house and its two windows, then joins them by references and callbacks.
 * BuildRenovation makes both screens from their layouts first, since WireTaskWindow and
 * WireStyleWindow look their parts up there by path. Those two fill the Renovation record, and
 * only then can the cutscene sequencer and the long-press parts be attached, because they reach
 * the managers through that record. Click handlers hold Ref handles and test them before use, so
 * an empty handle turns the click into a no-op.
 */
#include "scenes/renovation_windows.h"

#include "platform/runtime.h"
#include "platform/services.h"
#include "presentation/ui_layout.h"
#include "progress/store.h"

using tav::Animator;
using tav::Button;
using tav::Color;
using tav::GameObject;
using tav::Image;
using tav::PointerTarget;
using tav::Ref;
using tav::Runtime;
using tav::Sprite;
using tav::SpriteRenderer;
using tav::Text;
using tav::Vec2;

namespace {

constexpr int kHourglassOrder = 40;

Image& Picture(GameObject& o, const char* sprite, Vec2 size) {
    auto& image = o.AddComponent<Image>();
    image.sprite = Sprite{sprite};
    image.size = size;
    return image;
}

// A version button of the style window: its clear press area, and on it the parts
// laid out in data/ui/version_button.json (the background, the version's picture,
// the lock badge and the price bubble with its label).
void BuildVersionButton(GameObject& button) {
    // Zero alpha keeps this 230 x 230 picture unseen; what the player sees comes from the layout
    // built on top of it.
    Picture(button, "", {230, 230}).color = Color{1, 1, 1, 0};
    button.AddComponent<Button>();
    button.AddComponent<Animator>();
    ui::BuildScreen(button, "version_button");
}

// Puts the task manager on an object of its own, not on the window, and hands it the shipped task
// content and the window's parts. The paths must match the node names of the task_window layout.
// The manager and the window are stored in `r`, where OpenTasks and BuildRenovation use them.
void WireTaskWindow(Runtime& rt, Renovation& r, const ui::Screen& screen, const RenovationWiring& wiring) {
    const TaskContent& content = TaskContent::Shipped();
    GameObject& holder = rt.CreateObject("Task Manager");
    auto& tasks = holder.AddComponent<TaskManager>();
    tasks.lastTaskNumber = content.lastTaskNumber;
    tasks.taskProperties = content.tasks;
    tasks.daySymbols = content.daySymbols;
    tasks.windowManager = wiring.windows;
    tasks.tasksUI = screen.Find("Tasks Window");
    tasks.dayUI = screen.Get<Text>("Tasks Window/Panel/Day Plate/Day");
    tasks.dayPercentUI = screen.Get<Text>("Tasks Window/Panel/Day Plate/Day Percent");
    tasks.daySymbolInUI = screen.Get<Image>("Tasks Window/Panel/Day Plate/Day Symbol");
    tasks.Stars = screen.Get<Text>("Tasks Window/Panel/Day Plate/Stars/Label");
    tasks.NotEnoughStar = screen.Find("Not Enough Star");
    tasks.taskItem1 = screen.Find("Tasks Window/Panel/Task 1");
    tasks.taskItem2 = screen.Find("Tasks Window/Panel/Task 2");
    tasks.taskItem3 = screen.Find("Tasks Window/Panel/Task 3");
    tasks.AdvButton = screen.Find("Tasks Window/Panel/Adv");
    tasks.noTask = screen.Find("Tasks Window/Panel/No Task");
    r.tasks = tasks;
    r.taskWindow = screen.Find("Tasks Window");
    Ref<TaskManager> ref = tasks;
    // Each handler holds its slot's Task Number text, not a number. The manager therefore gets the
    // label as it stands at the click, and a slot can show another task without being wired again.
    for (const char* slot : {"Task 1", "Task 2", "Task 3"}) {
        const std::string path = std::string("Tasks Window/Panel/") + slot;
        Ref<Text> number = screen.Get<Text>(path + "/Task Number");
        screen.OnClick(path + "/Button", [ref, number] {
            if (ref && number) ref->CheckEnoughStars(*number);
        });
    }
    screen.OnClick("Tasks Window/Panel/Adv", [ref] {
        if (ref) ref->OnAdvButton();
    });
    // The handlers outlive this function, so they capture a copy of the opener instead of the
    // caller's `wiring` reference.
    const WindowOpener windows = wiring.windows;
    Ref<GameObject> window = r.taskWindow, notEnough = tasks.NotEnoughStar;
    screen.OnClick("Tasks Window/Panel/Close", [windows, window] {
        if (window) windows.Close(*window);
    });
    for (const char* path : {"Not Enough Star/Panel/OK", "Not Enough Star/Panel/Close"})
        screen.OnClick(path, [windows, notEnough] {
            if (notEnough) windows.Close(*notEnough);
        });
}

// The style manager sits on the window object itself, unlike the task manager, which is why
// r.style->gameObject() can later serve as the window for the long press. The layout has to
// provide the window and its "Buttons/Per Object" node, as both are used directly.
void WireStyleWindow(Renovation& r, const ui::Screen& screen, const RenovationWiring& wiring) {
    GameObject* window = screen.Find("Select Type Of Object");
    auto& style = window->AddComponent<SelectTypeOfObject>();
    style.windowManager = wiring.windows;
    style.perObject = screen.Find("Select Type Of Object/Buttons/Per Object");
    style.notEnoughLevel = screen.Find("Not Enough Level");
    style.generals = wiring.generals;
    style.cancel = screen.Find("Select Type Of Object/Cancel");
    style.backgroundSelected = Sprite{"ui/style_button_selected"};
    style.backgroundNotSelected = Sprite{"ui/style_button"};
    style.PaperMoney = screen.Get<Text>("Select Type Of Object/Paper Money/Label");
    style.paperMoneyInGeneral = wiring.paperMoneyInGeneral;
    // The store is optional; without one these three references are left as they were. Both names
    // are also panel names in BuildStoreWindow, so a rename has to be made in both places.
    if (wiring.store) {
        style.store = wiring.store;
        style.paperMoneyInStore = wiring.store->Find("Paper Money Complete");
        style.generalInStore = wiring.store->Find("General");
    }
    // Every version button has the same parts; the file places the first.
    BuildVersionButton(*style.perObject);
    // The builder is handed over as a callback, so a button made later through it gets the same
    // parts as the first one.
    style.buildVersionButton = BuildVersionButton;
    r.style = style;
    Ref<SelectTypeOfObject> ref = style;
    Ref<GameObject> firstRef = style.perObject;
    screen.OnClick("Select Type Of Object/Buttons/Per Object", [ref, firstRef] {
        if (ref && firstRef) ref->SelectObject(*firstRef);
    });
    screen.OnClick("Select Type Of Object/Confirm", [ref] {
        if (ref) ref->SubmitObject();
    });
    screen.OnClick("Select Type Of Object/Cancel", [ref] {
        if (ref) ref->CloseUI();
    });
    const WindowOpener windows = wiring.windows;
    Ref<GameObject> notEnough = style.notEnoughLevel;
    screen.OnClick("Not Enough Level/Panel/Window/OK", [windows, notEnough] {
        if (notEnough) windows.Close(*notEnough);
    });
}

}  // namespace

// FirstShow comes before Open, so the window is filled by the time it appears. Nothing happens
// while either reference is empty.
void Renovation::OpenTasks(const WindowOpener& windows) const {
    if (!tasks || !taskWindow) return;
    tasks->FirstShow();
    windows.Open(*taskWindow);
}

Renovation BuildRenovation(Runtime& rt, GameObject& canvas, GameObject* world, const RenovationWiring& wiring) {
    Renovation r;
    // A set root marks a house that was built earlier, and it is reused so that the page does not
    // get a second one; `world` matters only when a new house is built.
    r.house = wiring.house.root ? wiring.house : BuildHouse(rt, world);
    const ui::Screen tasks = ui::BuildScreen(canvas, "task_window");
    const ui::Screen style = ui::BuildScreen(canvas, "style_window");
    WireTaskWindow(rt, r, tasks, wiring);
    WireStyleWindow(r, style, wiring);

    Ref<CutsceneSequencer> sequencer = wiring.sequencer;
    // With no sequencer supplied, a TaskCutscenes component takes the role. Its onEnd hook calls
    // FirstShow, the same call OpenTasks uses to fill the window. When a sequencer is supplied,
    // r.standIn stays empty.
    if (!sequencer) {
        auto& standIn = rt.CreateObject("Task Cutscenes").AddComponent<TaskCutscenes>();
        standIn.house = r.house;
        standIn.selectTypeOfObjects = r.style;
        standIn.generalUI = wiring.generals;
        Ref<TaskManager> taskManager = r.tasks;
        standIn.onEnd = [taskManager] {
            if (taskManager) taskManager->FirstShow();
        };
        r.standIn = standIn;
        sequencer = standIn;
    }
    // Both managers must get the same sequencer, whichever way it was obtained.
    r.tasks->cutsceneManager = sequencer;
    r.style->cutsceneManagerNew = sequencer;

    // The hourglass of the long press, over the furniture.
    GameObject& hourglass = r.house.root->CreateChild("Hourglass");
    auto& sprite = hourglass.AddComponent<SpriteRenderer>();
    sprite.sprite = Sprite{"ui/hourglass"};
    sprite.size = {0.7f, 1.0f};
    sprite.sortingOrder = kHourglassOrder;
    // Starts hidden. There is one hourglass for the whole house, shared by the ChangeObject
    // components set up below.
    hourglass.SetActive(false);
    // Objects of all versions of a place get press handling, not just those of one version, so
    // nothing has to be attached when the style changes. Empty places and objects are skipped.
    for (const auto& [name, place] : r.house.places) {
        if (!place) continue;
        for (const auto& version : place->groupOfObjects)
            for (const Ref<ObjectManager>& object : version.objects) {
                if (!object) continue;
                GameObject& o = object->gameObject();
                o.AddComponent<PointerTarget>();
                auto& press = o.AddComponent<ChangeObject>();
                press.glassHour = hourglass;
                press.selectObject = r.style->gameObject();
                press.objectsManager = place;
                press.generals = wiring.generals;
                press.isPanning = wiring.isPanning;
                // Names are appended, not assigned, so exceptions the component already holds are
                // kept.
                for (const std::string& child : wiring.pageChildren) press.openWindowExceptions.push_back(child);
            }
    }
    return r;
}
