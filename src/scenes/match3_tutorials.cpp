// The board's tutorials in the level scene: an EventManager whose children, named by
// level, are the tutorial scripts with their pages, boxes and pointers, built from
// data/tutorials.json and switched on when their level starts. What they show in the
// interface (boxes, button pages, arrows, level 14's window) is laid out by the
// data/ui/tutorial_*.json layouts; the dim pages, hands and glows on the board are
// world objects that take their cells when they are switched on. The manager sits in
// the level's interface before its windows: a window opened while a tutorial's box
// shows (the exit window, the out-of-moves window, the booster shop) and its dimming
// page draw over the box and take the presses.

#include "scenes/match3_tutorials.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "board/my_grid.h"
#include "platform/presentation.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "presentation/animation_clips.h"
#include "presentation/ui_layout.h"
#include "tutorials/board_tutorial.h"
#include "tutorials/event_manager.h"
#include "tutorials/tutorial_visuals.h"

using tav::AnimationClip;
using tav::Animator;
using tav::Button;
using tav::Color;
using tav::GameObject;
using tav::LogWarning;
using tav::ReadTextAsset;
using tav::Ref;
using tav::Runtime;
using tav::Sprite;
using tav::SpriteRenderer;
using tav::Text;
using tav::Vec2;
using tav::Vec3;

namespace {

using nlohmann::json;
using Cells = std::vector<BoardTutorial::Piece>;

constexpr float kDimAlpha = 0.72f;
constexpr int kDimOrder = 40, kPointerOrder = 45;
// The hand's fingertip sits at the top left of its picture: the picture's centre is
// moved so that the tip lands on the cell.
constexpr Vec2 kFingertip{0.14f, -0.4f};

Cells ReadCells(const json& j) {
    Cells cells;
    if (!j.is_array()) return cells;
    for (const json& c : j)
        if (c.is_array() && c.size() == 2 && c[0].is_number_integer() && c[1].is_number_integer())
            cells.push_back({c[0].get<int>(), c[1].get<int>()});
    return cells;
}

std::string ReadText(const json& j, const char* field) {
    return j.contains(field) && j[field].is_string() ? j[field].get<std::string>() : std::string();
}

std::string BoxText(const json& level, size_t i) {
    const json& boxes = level.value("boxes", json::array());
    return i < boxes.size() && boxes[i].is_string() ? boxes[i].get<std::string>() : std::string();
}

// The cells a pointer's gesture passes over: a swipe covers its cell and the neighbour
// it slides to, a double tap its cell.
Cells GestureCells(BoardTutorial::Piece at, const std::string& gesture) {
    if (gesture == "DownToTop") return {at, {at.x, at.y - 1}};
    if (gesture == "TopToDown") return {at, {at.x, at.y + 1}};
    if (gesture == "RightToLeft") return {at, {at.x - 1, at.y}};
    if (gesture == "LeftToRight") return {at, {at.x + 1, at.y}};
    return {at};
}

// A pointer of the table: {"cell": [x, y], "gesture": "...", "box": "..."}.
struct PointerEntry {
    BoardTutorial::Piece cell;
    std::string gesture, box;
    json raw;
};

PointerEntry ReadPointer(const json& level, const char* name, const std::string& gesture) {
    PointerEntry p;
    p.raw = level.value(name, json::object());
    if (!p.raw.is_object()) p.raw = json::object();
    const Cells cell = ReadCells(json::array({p.raw.value("cell", json::array())}));
    if (!cell.empty()) p.cell = cell.front();
    p.gesture = p.raw.value("gesture", gesture);
    p.box = ReadText(p.raw, "box");
    return p;
}

Animator& AddClips(GameObject& o, std::initializer_list<const char*> states) {
    auto& animator = o.AddComponent<Animator>();
    // A gesture repeats until the step is taken: each state loops when its clip does.
    for (const char* state : states) {
        const KeyframeClip* clip = AnimationLibrary::Shipped().Find(state);
        animator.AddState(AnimationClip{state, clip ? clip->length : 0.4f, clip && clip->loop});
    }
    return animator;
}

// The node `node` of the layout data/ui/LAYOUT.json, built under `parent` and named
// `name` (without its layout, a bare object of that name).
GameObject& FromLayout(GameObject& parent, const std::string& layout, const std::string& node, const std::string& name) {
    GameObject* built = ui::BuildScreen(parent, layout).Find(node);
    GameObject& o = built ? *built : parent.CreateChild(name);
    o.name = name;
    return o;
}

void SetWords(GameObject* o, const std::string& words) {
    if (Text* text = o ? o->GetComponent<Text>() : nullptr) text->text = words;
}

void OnPress(GameObject* o, const std::function<void()>& press) {
    if (Button* button = o ? o->GetComponent<Button>() : nullptr) button->AddListener(press);
}

// Builds one tutorial's objects: the script's own object (an interface layer for its
// boxes and buttons) and a world object on the board for its pages and pointers.
class Builder {
public:
    // The board object stays off until the tutorial starts, when the board's size is
    // known and its pieces take their places.
    Builder(Runtime& rt, MyGrid& grid, GameObject& script)
        : grid_(grid), script_(script), board_(rt.CreateObject("Tutorial " + script.name + " Board", &grid.gameObject())) {
        board_.SetActive(false);
    }

    GameObject& board() { return board_; }

    // A dimming page with a hole over `hole` (the whole board when `wholeBoard`).
    GameObject& Page(const std::string& name, const Cells& hole, bool wholeBoard = false, bool shown = false) {
        GameObject& page = board_.CreateChild(name);
        page.SetActive(shown);
        auto& dim = page.AddComponent<TutorialDimPage>();
        dim.grid = grid_;
        dim.hole = hole;
        dim.wholeBoard = wholeBoard;
        GameObject& bands = page.CreateChild("Bands");
        AddClips(bands, {"FadeIn"});
        for (const char* side : {"Top", "Bottom", "Left", "Right"}) {
            GameObject& band = bands.CreateChild(side);
            band.SetActive(false);
            auto& sprite = band.AddComponent<SpriteRenderer>();
            sprite.sprite = Sprite{"ui/tutorial_dim"};
            sprite.color = Color{1, 1, 1, kDimAlpha};
            sprite.sortingOrder = kDimOrder;
        }
        return page;
    }

    // The hand on a cell, its first child playing the gestures.
    GameObject& Hand(const std::string& name, const json& pointer) {
        GameObject& hand = board_.CreateChild(name);
        hand.SetActive(false);
        const Cells cell = ReadCells(json::array({pointer.value("cell", json::array())}));
        auto& anchor = hand.AddComponent<TutorialCellAnchor>();
        anchor.grid = grid_;
        if (!cell.empty()) anchor.cell = cell.front();
        anchor.offset = kFingertip;
        GameObject& picture = hand.CreateChild("Hand");
        auto& sprite = picture.AddComponent<SpriteRenderer>();
        sprite.sprite = Sprite{"ui/tutorial_hand"};
        sprite.size = {1.1f, 1.1f};
        sprite.sortingOrder = kPointerOrder;
        AddClips(picture, {"DownToTop", "RightToLeft", "DoubleClick"});
        return hand;
    }

    // Glows over the cells the player may touch.
    GameObject& Highlight(const std::string& name, const Cells& cells) {
        GameObject& glow = board_.CreateChild(name);
        glow.SetActive(false);
        for (const auto& c : cells) {
            GameObject& one = glow.CreateChild("Cell");
            auto& anchor = one.AddComponent<TutorialCellAnchor>();
            anchor.grid = grid_;
            anchor.cell = c;
            auto& sprite = one.AddComponent<SpriteRenderer>();
            sprite.sprite = Sprite{"ui/tutorial_highlight"};
            sprite.sortingOrder = kPointerOrder - 1;
        }
        return glow;
    }

    // A dialogue box in the interface, at height `y` (reference pixels from the centre).
    GameObject& Box(const std::string& name, const std::string& text, float y) {
        GameObject& box = FromLayout(script_, "tutorial_box", "Dialoug Box", name);
        box.transform.position = {0, y, 0};
        SetWords(box.Find("Text"), text);
        AddClips(box, {"Close"});
        return box;
    }

    // A button page: a press anywhere on the screen, or on its button, takes the step.
    GameObject& ButtonPage(const std::string& name, const std::string& word, const std::function<void()>& press) {
        GameObject& page = FromLayout(script_, "tutorial_button_page", "Button Page", name);
        SetWords(page.Find("Button/Label"), word);
        OnPress(&page, press);
        OnPress(page.Find("Button"), press);
        return page;
    }

private:
    MyGrid& grid_;
    GameObject& script_;
    GameObject& board_;
};

void BuildLevel1(Runtime& rt, MyGrid& grid, GameObject& script, GameObject&, const json& level) {
    Builder b(rt, grid, script);
    auto& t = script.AddComponent<EventForLevel0001>();
    t.grid = grid;
    t.useablePieces0 = ReadCells(level.value("useablePieces0", json::array()));
    const json pointer = level.value("cursor", json::object());
    t.cursorAnimation = pointer.value("gesture", t.cursorAnimation);
    t.canvasEventForLevel1 = b.board();
    t.ownInterface = b.board();
    t.blackPage1 = *b.Page("Black Page 1", t.useablePieces0, false, true).children().front()->GetComponent<Animator>();
    t.blackPage2 = *b.Page("Black Page 2", {}, true, false).children().front()->GetComponent<Animator>();
    t.pieces = b.Highlight("Pieces", t.useablePieces0);
    t.cursor = b.Hand("Cursor", pointer);
    t.DialougBox1 = b.Box("Dialoug Box 1", BoxText(level, 0), -770);
    t.DialougBox2 = b.Box("Dialoug Box 2", BoxText(level, 1), -770);
    // The second box comes with the dimming of everything but the board.
    GameObject& panel = script.CreateChild("Panel");
    panel.SetActive(false);
    t.panel = panel;
    t.blackPageButton = t.blackPage2->gameObject().parent();
}

// Under the board, over the booster bar: the boxes of the stepped tutorials stay clear
// of the cells they point at.
constexpr float kBoxUnderBoard = -770;

// One step of a stepped tutorial: its dim page with a hole where its pointer's gesture
// goes, the hand and the box.
struct BuiltStage {
    Ref<GameObject> page, cursor, box;
    std::string gesture;
};

BuiltStage BuildStage(Builder& b, const PointerEntry& p, const std::string& suffix) {
    BuiltStage s;
    s.gesture = p.gesture;
    s.page = b.Page("Black Page " + suffix, GestureCells(p.cell, p.gesture));
    s.cursor = b.Hand("Cursor " + suffix, p.raw);
    s.box = b.Box("Dialoug Box " + suffix, p.box, kBoxUnderBoard);
    return s;
}

// A cell list of the table and the script's field it fills.
template <class T>
struct CellsSlot {
    const char* name;
    std::vector<BoardTutorial::Piece> T::*field;
};

template <class T>
void ReadCellLists(T& t, const json& level, std::initializer_list<CellsSlot<T>> slots) {
    for (const CellsSlot<T>& slot : slots) t.*slot.field = ReadCells(level.value(slot.name, json::array()));
}

// A pointer of the table ("cursor1") and the script's fields its step fills: the page,
// the hand and the box named by `suffix` ("Black Page 2" ...), and the gesture, kept
// in `gestureField` when the script has one (its value is then the default) or else
// `gesture` by default.
template <class T>
struct StageSlot {
    const char* pointer;
    const char* suffix;
    Ref<GameObject> T::*page;
    Ref<GameObject> T::*cursor;
    Ref<GameObject> T::*box;
    std::string T::*gestureField = nullptr;
    const char* gesture = "";
};

template <class T>
void BuildStages(Builder& b, T& t, const json& level, std::initializer_list<StageSlot<T>> slots) {
    for (const StageSlot<T>& slot : slots) {
        const std::string fallback = slot.gestureField ? t.*slot.gestureField : std::string(slot.gesture);
        const BuiltStage s = BuildStage(b, ReadPointer(level, slot.pointer, fallback), slot.suffix);
        t.*slot.page = s.page;
        t.*slot.cursor = s.cursor;
        t.*slot.box = s.box;
        if (slot.gestureField) t.*slot.gestureField = s.gesture;
    }
}

// The scripts with a step per move: the cell lists and the stages of their table.
template <class T>
T& SteppedScript(Builder& b, MyGrid& grid, GameObject& script, const json& level,
                 std::initializer_list<CellsSlot<T>> cells, std::initializer_list<StageSlot<T>> stages) {
    auto& t = script.AddComponent<T>();
    t.grid = grid;
    t.ownInterface = b.board();
    ReadCellLists(t, level, cells);
    BuildStages(b, t, level, stages);
    return t;
}

void BuildLevel2(Runtime& rt, MyGrid& grid, GameObject& script, GameObject&, const json& level) {
    using T = EventForLevel0002;
    Builder b(rt, grid, script);
    SteppedScript<T>(
        b, grid, script, level,
        {{"useablePieces0", &T::useablePieces0}, {"useablePieces1", &T::useablePieces1},
         {"useablePieces2", &T::useablePieces2}},
        {{"cursor1", "1", &T::blackPage1, &T::cursor1, &T::DialougBox1, &T::cursor1Animation},
         {"cursor2", "2", &T::blackPage2, &T::cursor2, &T::DialougBox2, &T::cursor2Animation},
         {"cursor3", "3", &T::blackPage3, &T::cursor3, &T::DialougBox3, nullptr, "RightToLeft"},
         {"cursor4", "4", &T::blackPage4, &T::cursor4, &T::DialougBox4, nullptr, "DoubleClick"}});
}

void BuildLevel4(Runtime& rt, MyGrid& grid, GameObject& script, GameObject&, const json& level) {
    using T = EventForLevel0004;
    Builder b(rt, grid, script);
    SteppedScript<T>(
        b, grid, script, level,
        {{"useablePieces0", &T::useablePieces0}, {"useablePieces1", &T::useablePieces1},
         {"useablePieces2Type1", &T::useablePieces2Type1}, {"useablePieces2Type2", &T::useablePieces2Type2}},
        {{"cursor1", "1", &T::blackPage1, &T::cursor1, &T::DialougBox1, &T::cursor1Animation},
         {"cursor2", "2", &T::blackPage2, &T::cursor2, &T::DialougBox2, &T::cursor2Animation},
         {"cursor3Type1", "3 Type 1", &T::blackPage3Type1, &T::cursor3Type1, &T::DialougBox3Type1, nullptr,
          "RightToLeft"},
         {"cursor3Type2", "3 Type 2", &T::blackPage3Type2, &T::cursor3Type2, &T::DialougBox3Type2, nullptr,
          "RightToLeft"},
         {"cursor4", "4", &T::blackPage4, &T::cursor4, &T::DialougBox4, nullptr, "DoubleClick"}});
}

// The arrow of the interface (data/ui/tutorial_arrow.json) at `offset` reference pixels
// from the object at `target` (a path under the level's canvas): over it pointing down,
// or, with a negative offset's height, under it pointing up.
GameObject& InterfaceArrow(GameObject& script, GameObject& canvas, const std::string& target, Vec2 offset,
                           std::initializer_list<const char*> gestures) {
    GameObject& arrow = FromLayout(script, "tutorial_arrow", "Arrow", "Arrow");
    if (GameObject* at = canvas.Find(target)) {
        Vec3 p = at->transform.position;
        for (const GameObject* up = at->parent(); up && up != &canvas; up = up->parent()) {
            p.x += up->transform.position.x;
            p.y += up->transform.position.y;
        }
        arrow.transform.position = {p.x + offset.x, p.y + offset.y, 0};
    }
    if (!arrow.children().empty()) {
        GameObject& picture = *arrow.children().front();
        if (offset.y < 0) picture.transform.rotation = 180;
        AddClips(picture, gestures);
    }
    return arrow;
}

void BuildLevel5(Runtime& rt, MyGrid& grid, GameObject& script, GameObject& canvas, const json& level) {
    using T = EventForLevel0005;
    Builder b(rt, grid, script);
    auto& t = script.AddComponent<T>();
    t.grid = grid;
    t.ownInterface = b.board();
    ReadCellLists<T>(t, level, {{"useablePieces1", &T::useablePieces1}});
    // The opening: the whole screen dimmed, the arrow at the goals, a word and a button.
    const json arrow = level.value("arrow", json::object());
    t.arrowAnimation = arrow.value("gesture", t.arrowAnimation);
    t.blackPage1 = b.Page("Black Page 1", {});
    t.DialougBox1 = b.Box("Dialoug Box 1", ReadText(arrow, "box"), kBoxUnderBoard);
    t.arrow = InterfaceArrow(script, canvas, arrow.value("at", std::string("Top Bar/Panel Right")), {0, -200},
                             {"DownToTop", "RightToLeft"});
    Ref<T> self(t);
    t.buttonPage1 = b.ButtonPage("Button Page 1", ReadText(level, "button"), [self] {
        if (self) self->RunState1();
    });
    BuildStages<T>(b, t, level,
                   {{"cursor1", "2", &T::blackPage2, &T::cursor1, &T::DialougBox2, &T::cursor1Animation},
                    {"cursor2", "3", &T::blackPage3, &T::cursor2, &T::DialougBox3, &T::cursor2Animation}});
}

void BuildLevel12(Runtime& rt, MyGrid& grid, GameObject& script, GameObject&, const json& level) {
    Builder b(rt, grid, script);
    auto& t = script.AddComponent<EventForLevel0012>();
    t.grid = grid;
    t.ownInterface = b.board();
    t.blackPage1 = b.Page("Black Page 1", {});
    t.DialougBox1 = b.Box("Dialoug Box 1", BoxText(level, 0), 0);
    Ref<EventForLevel0012> self(t);
    t.buttonPage1 = b.ButtonPage("Button Page 1", ReadText(level, "button"), [self] {
        if (self) self->RunState();
    });
}

void BuildLevel14(Runtime& rt, MyGrid& grid, GameObject& script, GameObject& canvas, const json& level) {
    Builder b(rt, grid, script);
    auto& t = script.AddComponent<EventForLevel0014>();
    AddClips(script, {"HideWindow"});
    t.grid = grid;
    t.ownInterface = b.board();
    t.boosterNumber = level.value("boosterNumber", 1);
    t.useablePieces = ReadCells(level.value("useablePieces", json::array()));
    const json pointer = level.value("cursor", json::object());
    t.cursorAnimation = pointer.value("gesture", t.cursorAnimation);

    // The gift: a dark page and the window with its button, both in the interface.
    const ui::Screen gift = ui::BuildScreen(script, "tutorial_booster_window");
    t.blackPage1 = gift.Find("Black Page");
    t.window = gift.Find("Window");
    SetWords(gift.Find("Window/Text"), ReadText(level, "window"));
    SetWords(gift.Find("Window/Button/Label"), ReadText(level, "button"));
    Ref<EventForLevel0014> self(t);
    OnPress(gift.Find("Window/Button"), [self] {
        if (self) self->ShowBoosterHelp();
    });

    t.blackPage2 = b.Page("Black Page 2", {});
    t.blackPage3 = b.Page("Black Page 3", t.useablePieces);
    t.DialougBox1 = b.Box("Dialoug Box 1", BoxText(level, 0), -260);
    t.DialougBox2 = b.Box("Dialoug Box 2", BoxText(level, 1), -560);
    t.cursor = b.Hand("Cursor", pointer);

    // The arrow over the booster's button; pressing the booster is the next step.
    constexpr const char* kBoosterButtons[] = {"Hammer", "Broom", "KettleBell", "Fan", "Glove"};
    const std::string boosterPath = t.boosterNumber >= 1 && t.boosterNumber <= 5
                                        ? std::string("Booster Bar/") + kBoosterButtons[t.boosterNumber - 1]
                                        : std::string();
    GameObject* booster = boosterPath.empty() ? nullptr : canvas.Find(boosterPath);
    t.arrow = InterfaceArrow(script, canvas, booster ? boosterPath : std::string(), {50, 170},
                             {"RightToLeft", "DownToTop"});
    if (booster) {
        OnPress(booster, [self] {
            if (self) self->ShowBoosterHelpLevel2();
        });
        if (GameObject* count = booster->Find("Badge/Count")) t.boosterCount = count->GetComponent<Text>();
    }
    t.blackPageForBoosters = canvas.Find("Black Page For Boosters");
}

using ScriptBuilder = void (*)(Runtime&, MyGrid&, GameObject& script, GameObject& canvas, const json& level);

// The levels with a tutorial script and what builds it.
const std::pair<int, ScriptBuilder> kScripts[] = {
    {1, BuildLevel1}, {2, BuildLevel2}, {4, BuildLevel4}, {5, BuildLevel5}, {12, BuildLevel12}, {14, BuildLevel14},
};

}  // namespace

void BuildBoardTutorials(Runtime& rt, MyGrid& grid, GameObject& canvas) {
    GameObject& managerObject = canvas.CreateChild("Tutorials");
    auto& manager = managerObject.AddComponent<EventManager>();
    grid.eventManager = manager;

    const std::string name = "data/tutorials.json";
    const auto text = ReadTextAsset(name);
    if (!text) return;
    const json content = json::parse(*text, nullptr, false);
    if (!content.is_object() || !content.value("levels", json()).is_array()) {
        LogWarning("{}: not a table of levels; the levels have no tutorials", name);
        return;
    }
    for (const json& level : content["levels"]) {
        if (!level.is_object() || !level.value("level", json()).is_number_integer()) continue;
        const int number = level["level"].get<int>();
        GameObject& script = managerObject.CreateChild(std::to_string(number));
        script.SetActive(false);
        const auto* entry = std::find_if(std::begin(kScripts), std::end(kScripts),
                                         [number](const auto& e) { return e.first == number; });
        if (entry == std::end(kScripts)) {
            LogWarning("{}: level {} has no tutorial script", name, number);
            continue;
        }
        entry->second(rt, grid, script, canvas, level);
    }
}
