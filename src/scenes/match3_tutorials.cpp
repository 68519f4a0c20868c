// The board's tutorials in the level scene: an EventManager whose children, named by
// level, are the tutorial scripts with their pages, boxes and pointers, built from
// data/tutorials.json and switched on when their level starts.

#include "scenes/match3_tutorials.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "board/my_grid.h"
#include "platform/presentation.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "presentation/animation_clips.h"
#include "tutorials/board_tutorial.h"
#include "tutorials/event_manager.h"
#include "tutorials/tutorial_visuals.h"

namespace tav {

namespace {

using nlohmann::json;
using Cells = std::vector<BoardTutorial::Piece>;

constexpr float kDimAlpha = 0.72f;
constexpr int kDimOrder = 40, kPointerOrder = 45;
constexpr Color kBoxText{0.23f, 0.14f, 0.08f, 1};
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

// Builds one tutorial's objects: the script's own object (an interface layer for its
// boxes and buttons) and a world object on the board for its pages and pointers.
class Builder {
public:
    // The board object stays off until the tutorial starts, when the board's size is
    // known and its pieces take their places.
    Builder(Runtime& rt, MyGrid& grid, GameObject& script)
        : grid_(grid), script_(script), board_(rt.CreateObject("Tutorial " + script.name + " Board", &grid.gameObject())) {
        board_.SetActive(false);
        script.AddComponent<Canvas>().sortingOrder = 30;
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
        GameObject& box = script_.CreateChild(name);
        box.SetActive(false);
        box.transform.position = {0, y, 0};
        auto& plate = box.AddComponent<Image>();
        plate.sprite = Sprite{"ui/tutorial_box"};
        plate.size = {900, 300};
        AddClips(box, {"Close"});
        auto& label = box.CreateChild("Text").AddComponent<Text>();
        label.text = text;
        label.fontSize = 46;
        label.size = {780, 200};
        label.color = kBoxText;
        label.bold = true;
        return box;
    }

    // A green button with its word; `y` as for Box.
    GameObject& GreenButton(GameObject& parent, const std::string& name, const std::string& word, float y,
                            std::function<void()> press) {
        GameObject& button = parent.CreateChild(name);
        button.transform.position = {0, y, 0};
        auto& image = button.AddComponent<Image>();
        image.sprite = Sprite{"ui/button_green"};
        image.size = {380, 140};
        button.AddComponent<Button>().AddListener(std::move(press));
        auto& label = button.CreateChild("Label").AddComponent<Text>();
        label.text = word;
        label.fontSize = 54;
        label.size = {320, 100};
        label.bold = true;
        return button;
    }

    // A button page: a press anywhere on the screen takes the step.
    GameObject& ButtonPage(const std::string& name, const std::string& word, std::function<void()> press) {
        GameObject& page = script_.CreateChild(name);
        page.SetActive(false);
        auto& clear = page.AddComponent<Image>();
        clear.size = {1080, 1920};
        clear.color = Color{1, 1, 1, 0};
        page.AddComponent<Button>().AddListener(press);
        GreenButton(page, "Button", word, -420, press);
        return page;
    }

private:
    MyGrid& grid_;
    GameObject& script_;
    GameObject& board_;
};

void BuildLevel1(Runtime& rt, MyGrid& grid, GameObject& script, const json& level) {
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

void BuildLevel2(Runtime& rt, MyGrid& grid, GameObject& script, const json& level) {
    Builder b(rt, grid, script);
    auto& t = script.AddComponent<EventForLevel0002>();
    t.grid = grid;
    t.ownInterface = b.board();
    t.useablePieces0 = ReadCells(level.value("useablePieces0", json::array()));
    t.useablePieces1 = ReadCells(level.value("useablePieces1", json::array()));
    t.useablePieces2 = ReadCells(level.value("useablePieces2", json::array()));
    const BuiltStage s1 = BuildStage(b, ReadPointer(level, "cursor1", t.cursor1Animation), "1");
    const BuiltStage s2 = BuildStage(b, ReadPointer(level, "cursor2", t.cursor2Animation), "2");
    const BuiltStage s3 = BuildStage(b, ReadPointer(level, "cursor3", "RightToLeft"), "3");
    const BuiltStage s4 = BuildStage(b, ReadPointer(level, "cursor4", "DoubleClick"), "4");
    t.cursor1Animation = s1.gesture;
    t.cursor2Animation = s2.gesture;
    t.blackPage1 = s1.page, t.cursor1 = s1.cursor, t.DialougBox1 = s1.box;
    t.blackPage2 = s2.page, t.cursor2 = s2.cursor, t.DialougBox2 = s2.box;
    t.blackPage3 = s3.page, t.cursor3 = s3.cursor, t.DialougBox3 = s3.box;
    t.blackPage4 = s4.page, t.cursor4 = s4.cursor, t.DialougBox4 = s4.box;
}

void BuildLevel4(Runtime& rt, MyGrid& grid, GameObject& script, const json& level) {
    Builder b(rt, grid, script);
    auto& t = script.AddComponent<EventForLevel0004>();
    t.grid = grid;
    t.ownInterface = b.board();
    t.useablePieces0 = ReadCells(level.value("useablePieces0", json::array()));
    t.useablePieces1 = ReadCells(level.value("useablePieces1", json::array()));
    t.useablePieces2Type1 = ReadCells(level.value("useablePieces2Type1", json::array()));
    t.useablePieces2Type2 = ReadCells(level.value("useablePieces2Type2", json::array()));
    const BuiltStage s1 = BuildStage(b, ReadPointer(level, "cursor1", t.cursor1Animation), "1");
    const BuiltStage s2 = BuildStage(b, ReadPointer(level, "cursor2", t.cursor2Animation), "2");
    const BuiltStage s3a = BuildStage(b, ReadPointer(level, "cursor3Type1", "RightToLeft"), "3 Type 1");
    const BuiltStage s3b = BuildStage(b, ReadPointer(level, "cursor3Type2", "RightToLeft"), "3 Type 2");
    const BuiltStage s4 = BuildStage(b, ReadPointer(level, "cursor4", "DoubleClick"), "4");
    t.cursor1Animation = s1.gesture;
    t.cursor2Animation = s2.gesture;
    t.blackPage1 = s1.page, t.cursor1 = s1.cursor, t.DialougBox1 = s1.box;
    t.blackPage2 = s2.page, t.cursor2 = s2.cursor, t.DialougBox2 = s2.box;
    t.blackPage3Type1 = s3a.page, t.cursor3Type1 = s3a.cursor, t.DialougBox3Type1 = s3a.box;
    t.blackPage3Type2 = s3b.page, t.cursor3Type2 = s3b.cursor, t.DialougBox3Type2 = s3b.box;
    t.blackPage4 = s4.page, t.cursor4 = s4.cursor, t.DialougBox4 = s4.box;
}

// The arrow of the interface over `target` (a path under the level's canvas), pointing
// down at it, or up at it from below.
GameObject& InterfaceArrow(GameObject& script, GameObject& canvas, const std::string& target, bool fromBelow,
                           std::initializer_list<const char*> gestures) {
    GameObject& arrow = script.CreateChild("Arrow");
    arrow.SetActive(false);
    // The gestures move by one unit: a hundred reference pixels here.
    arrow.transform.scale = {100, 100};
    if (GameObject* at = canvas.Find(target)) {
        Vec3 p = at->transform.position;
        for (const GameObject* up = at->parent(); up && up != &canvas; up = up->parent()) {
            p.x += up->transform.position.x;
            p.y += up->transform.position.y;
        }
        arrow.transform.position = {p.x, p.y + (fromBelow ? -200.f : 170.f), 0};
    }
    GameObject& picture = arrow.CreateChild("Arrow");
    picture.transform.scale = {0.01f, 0.01f};
    if (fromBelow) picture.transform.rotation = 180;
    auto& image = picture.AddComponent<Image>();
    image.sprite = Sprite{"ui/tutorial_arrow"};
    image.size = {130, 130};
    AddClips(picture, gestures);
    return arrow;
}

void BuildLevel5(Runtime& rt, MyGrid& grid, GameObject& script, GameObject& canvas, const json& level) {
    Builder b(rt, grid, script);
    auto& t = script.AddComponent<EventForLevel0005>();
    t.grid = grid;
    t.ownInterface = b.board();
    t.useablePieces1 = ReadCells(level.value("useablePieces1", json::array()));
    // The opening: the whole screen dimmed, the arrow at the goals, a word and a button.
    const json arrow = level.value("arrow", json::object());
    t.arrowAnimation = arrow.value("gesture", t.arrowAnimation);
    t.blackPage1 = b.Page("Black Page 1", {});
    t.DialougBox1 = b.Box("Dialoug Box 1", ReadText(arrow, "box"), kBoxUnderBoard);
    t.arrow = InterfaceArrow(script, canvas, arrow.value("at", std::string("Top Bar/Panel Right")), true,
                             {"DownToTop", "RightToLeft"});
    Ref<EventForLevel0005> self(t);
    t.buttonPage1 = b.ButtonPage("Button Page 1", ReadText(level, "button"), [self] {
        if (self) self->RunState1();
    });
    const BuiltStage s1 = BuildStage(b, ReadPointer(level, "cursor1", t.cursor1Animation), "2");
    const BuiltStage s2 = BuildStage(b, ReadPointer(level, "cursor2", t.cursor2Animation), "3");
    t.cursor1Animation = s1.gesture;
    t.cursor2Animation = s2.gesture;
    t.blackPage2 = s1.page, t.cursor1 = s1.cursor, t.DialougBox2 = s1.box;
    t.blackPage3 = s2.page, t.cursor2 = s2.cursor, t.DialougBox3 = s2.box;
}

void BuildLevel12(Runtime& rt, MyGrid& grid, GameObject& script, const json& level) {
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
    GameObject& page = script.CreateChild("Black Page");
    auto& dark = page.AddComponent<Image>();
    dark.sprite = Sprite{"ui/tutorial_dim"};
    dark.size = {1080, 1920};
    dark.color = Color{1, 1, 1, kDimAlpha};
    page.SetActive(false);
    t.blackPage1 = page;
    GameObject& window = script.CreateChild("Window");
    window.SetActive(false);
    window.transform.position = {0, 120, 0};
    auto& plate = window.AddComponent<Image>();
    plate.sprite = Sprite{"ui/tutorial_box"};
    plate.size = {960, 420};
    auto& words = window.CreateChild("Text").AddComponent<Text>();
    words.text = ReadText(level, "window");
    words.fontSize = 48;
    words.size = {820, 220};
    words.color = kBoxText;
    words.bold = true;
    words.gameObject().transform.position = {0, 40, 0};
    Ref<EventForLevel0014> self(t);
    b.GreenButton(window, "Button", ReadText(level, "button"), -250, [self] {
        if (self) self->ShowBoosterHelp();
    });
    t.window = window;

    t.blackPage2 = b.Page("Black Page 2", {});
    t.blackPage3 = b.Page("Black Page 3", t.useablePieces);
    t.DialougBox1 = b.Box("Dialoug Box 1", BoxText(level, 0), -260);
    t.DialougBox2 = b.Box("Dialoug Box 2", BoxText(level, 1), -560);
    t.cursor = b.Hand("Cursor", pointer);

    // The arrow over the booster's button; pressing the booster is the next step.
    constexpr const char* kBoosterButtons[] = {"Hammer", "Broom", "KettleBell", "Fan", "Glove"};
    GameObject* booster = t.boosterNumber >= 1 && t.boosterNumber <= 5
                              ? canvas.Find(std::string("Booster Bar/") + kBoosterButtons[t.boosterNumber - 1])
                              : nullptr;
    GameObject& arrow = script.CreateChild("Arrow");
    arrow.SetActive(false);
    // The gestures move by one unit: a hundred reference pixels here.
    arrow.transform.scale = {100, 100};
    if (booster) {
        const Vec3 at = booster->transform.position;
        const GameObject* bar = booster->parent();
        arrow.transform.position = {at.x + (bar ? bar->transform.position.x : 0) + 50,
                                    at.y + (bar ? bar->transform.position.y : 0) + 170, 0};
    }
    GameObject& arrowPicture = arrow.CreateChild("Arrow");
    arrowPicture.transform.scale = {0.01f, 0.01f};
    auto& arrowImage = arrowPicture.AddComponent<Image>();
    arrowImage.sprite = Sprite{"ui/tutorial_arrow"};
    arrowImage.size = {130, 130};
    AddClips(arrowPicture, {"RightToLeft", "DownToTop"});
    t.arrow = arrow;
    if (booster) {
        if (auto* button = booster->GetComponent<Button>())
            button->AddListener([self] {
                if (self) self->ShowBoosterHelpLevel2();
            });
        if (GameObject* count = booster->Find("Badge/Count")) t.boosterCount = count->GetComponent<Text>();
    }
    t.blackPageForBoosters = canvas.Find("Black Page For Boosters");
}

}  // namespace

void BuildBoardTutorials(Runtime& rt, MyGrid& grid, GameObject& canvas) {
    GameObject& managerObject = rt.CreateObject("Tutorials");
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
        switch (number) {
            case 1: BuildLevel1(rt, grid, script, level); break;
            case 2: BuildLevel2(rt, grid, script, level); break;
            case 4: BuildLevel4(rt, grid, script, level); break;
            case 5: BuildLevel5(rt, grid, script, canvas, level); break;
            case 12: BuildLevel12(rt, grid, script, level); break;
            case 14: BuildLevel14(rt, grid, script, canvas, level); break;
            default: LogWarning("{}: level {} has no tutorial script", name, number); break;
        }
    }
}

}  // namespace tav
