// The window backend: where things are drawn and in what order, who gets a
// press, Persian labels, the synthesised sounds, and real screenshots drawn
// without a display and read back.
#ifdef TAVORIN_HAVE_SDL

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/presentation.h"
#include "platform/sdl/draw_list.h"
#include "platform/sdl/pointer_router.h"
#include "platform/sdl/rich_text.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/synth.h"
#include "platform/sdl/text_render.h"
#include "platform/services.h"

namespace tav::sdl {
namespace {

namespace fs = std::filesystem;

// ---- Scene building -----------------------------------------------------------------

Camera& AddCamera(Runtime& rt, float orthographicSize, Vec2 at = {}) {
    // The camera sits at z = -10 and looks towards larger z, so in these scenes a larger z means
    // farther away. orthographicSize is half the height of the view: 5 gives a view 10 units high,
    // which is 96 pixels per unit in a window 960 pixels high.
    GameObject& o = rt.CreateObject("Main Camera");
    o.transform.position = {at.x, at.y, -10};
    Camera& cam = o.AddComponent<Camera>();
    cam.orthographicSize = orthographicSize;
    // The screenshot tests look for this colour wherever nothing is drawn: 0.1 * 255 and 0.15 *
    // 255 come out as about (26, 26, 38).
    cam.background = {0.1f, 0.1f, 0.15f, 1};
    return cam;
}

// The position is set after parenting and is local to the parent, so a sprite under a moved or
// turned object lands elsewhere in the world. Returning the renderer lets a test change size,
// visibility or order in the same statement. Passing {} as the colour leaves the art untinted and
// opaque.
SpriteRenderer& AddSprite(Runtime& rt, const std::string& name, const std::string& sprite, Vec3 at, Color color,
                          int order = 0, GameObject* parent = nullptr) {
    GameObject& o = rt.CreateObject(name, parent);
    o.transform.position = at;
    auto& sr = o.AddComponent<SpriteRenderer>();
    sr.sprite = {sprite};
    sr.color = color;
    sr.sortingOrder = order;
    return sr;
}

// The order becomes part of the name, so two canvases in one scene can be told apart in a failure
// message.
GameObject& AddCanvas(Runtime& rt, int order = 0) {
    GameObject& o = rt.CreateObject("Canvas " + std::to_string(order));
    o.AddComponent<Canvas>().sortingOrder = order;
    return o;
}

// Position and size are in reference pixels (a 1080 x 1920 screen) measured from the middle of the
// canvas with y upwards: {0, -500} is 500 reference pixels below the centre.
Image& AddImage(GameObject& parent, const std::string& name, Vec2 at, Vec2 size, Color color) {
    GameObject& o = parent.CreateChild(name);
    o.transform.position = {at.x, at.y, 0};
    auto& img = o.AddComponent<Image>();
    img.size = size;
    img.color = color;
    return img;
}

// Reduces a draw list to object names in drawing order, so a whole ordering can be compared in one
// expectation and a mismatch prints both lists.
std::vector<std::string> Names(const std::vector<DrawItem>& items) {
    std::vector<std::string> out;
    for (auto& i : items) out.push_back(i.object->name);
    return out;
}

// Compares the two axes separately, so a failure shows which one is off. The 0.01 tolerance
// absorbs float rounding from rotations and scaling.
void ExpectNear(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
}

// ---- Layout -------------------------------------------------------------------------

TEST(SdlLayout, PortraitLayoutIsLetterBoxedIntoAnyWindow) {
    // The scale is the smaller of w / 1080 and h / 1920, and what is left over is split evenly.
    // For 1000 x 960 the height decides: 0.5 gives a 540-wide picture, and (1000 - 540) / 2 = 230
    // is the left bar. For 540 x 1200 the width decides, leaving (1200 - 960) / 2 = 120 above.
    struct Case {
        int w, h;
        Viewport want;
    } cases[] = {
        {540, 960, {0, 0, 540, 960}},
        {1000, 960, {230, 0, 540, 960}},     // wide: bars left and right
        {540, 1200, {0, 120, 540, 960}},     // tall: bars above and below
        {1080, 1920, {0, 0, 1080, 1920}},
    };
    for (auto& c : cases) {
        const Viewport vp = Viewport::LetterBox(c.w, c.h);
        EXPECT_FLOAT_EQ(vp.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(vp.y, c.want.y) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(vp.w, c.want.w) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(vp.h, c.want.h) << c.w << "x" << c.h;
    }
}

TEST(SdlLayout, WorldIsPlacedThroughTheCameraLikeItsOwnScreenConversion) {
    HeadlessRuntime rt;
    // An off-centre camera makes a missing camera offset show up; with the camera at (0, 0) that
    // mistake would pass unnoticed.
    Camera& cam = AddCamera(rt, 5, {2, 1});
    AddSprite(rt, "piece", "pieces/red", {3, -1, 0}, {});
    // The reference-sized window: window pixels are the camera's screen pixels.
    const DrawList full = DrawList::Collect(rt, Viewport::LetterBox(1080, 1920));
    ASSERT_TRUE(full.hasCamera);
    // Stops the test here if the sprite was not collected, since the next lines index the first
    // item.
    ASSERT_EQ(full.world.size(), 1u);
    // The sprite is (1, -2) from the camera, at 1920 / 10 = 192 pixels per unit, so both sides
    // should be (540 + 192, 960 + 384) = (732, 1344). World y points up and screen y down, hence
    // the plus.
    ExpectNear(full.world[0].center, cam.WorldToScreen({3, -1}), "sprite centre");
    // Checks the way back from screen to world at a corner, the opposite corner and an uneven
    // point, so a wrong offset and a wrong scale cannot cancel out.
    for (Vec2 p : {Vec2{0, 0}, Vec2{1080, 1920}, Vec2{300, 1200}})
        ExpectNear(full.view.ToWorld(p), cam.ScreenToWorld(p), "screen to world");
    EXPECT_FLOAT_EQ(full.world[0].size.x, 1920.f / 10);  // one unit of a 10-unit-high view

    // A letter-boxed window: the same picture, shifted and scaled.
    const DrawList boxed = DrawList::Collect(rt, Viewport::LetterBox(1000, 960));
    const Vec2 c = boxed.world[0].center;
    // 96 pixels per unit now, with the picture starting at x = 230: the centre is (230 + 270 + 96,
    // 480 + 192) = (596, 672).
    ExpectNear(c, {230 + (540 / 2.f + 1 * 96), 480 + 2 * 96.f}, "letter-boxed centre");
    // Going back must take the left bar off before dividing by the scale, or x would be 230 / 96,
    // about 2.4 units, too large.
    ExpectNear(boxed.view.ToWorld(c), {3, -1}, "back to the world");
}

// Sprites are created out of drawing order on purpose. Order -3 comes first and 2 last; within
// order 1, z = 1 is farthest and goes first, the two at z = 0 keep the order they were created in,
// and z = -1 is nearest and goes last.
TEST(SdlLayout, SpritesDrawByOrderThenFarthestFirstThenSceneOrder) {
    HeadlessRuntime rt;
    AddCamera(rt, 5);
    AddSprite(rt, "front", "a", {0, 0, 0}, {}, 2);
    AddSprite(rt, "near", "a", {0, 0, -1}, {}, 1);
    AddSprite(rt, "far", "a", {0, 0, 1}, {}, 1);
    AddSprite(rt, "first of two", "a", {0, 0, 0}, {}, 1);
    AddSprite(rt, "second of two", "a", {0, 0, 0}, {}, 1);
    AddSprite(rt, "back", "a", {0, 0, 0}, {}, -3);
    // Three separate switches must each keep a sprite out of the list: the renderer's visible
    // flag, the component being disabled and the whole object being inactive.
    AddSprite(rt, "hidden", "a", {}, {}, 0).visible = false;
    AddSprite(rt, "disabled", "a", {}, {}, 0).SetEnabled(false);
    AddSprite(rt, "inactive", "a", {}, {}, 0).gameObject().SetActive(false);
    const DrawList list = DrawList::Collect(rt, Viewport::LetterBox(540, 960));
    EXPECT_EQ(Names(list.world),
              (std::vector<std::string>{"back", "far", "first of two", "second of two", "near", "front"}));
}

TEST(SdlLayout, SpriteFollowsItsParentsPositionRotationScaleAndTurning) {
    HeadlessRuntime rt;
    AddCamera(rt, 5);  // 96 pixels per unit in a 540 x 960 window
    GameObject& board = rt.CreateObject("board");
    board.transform.position = {1, 0, 0};
    board.transform.rotation = 90;
    // The parent's scale applies both to the child's offset and to its size, which is why the
    // expected values below contain 2 twice.
    board.transform.scale = {2, 2};
    SpriteRenderer& sr = AddSprite(rt, "piece", "a", {1, 0, 0}, {}, 0, &board);
    // Unequal sides show that the size stays in the sprite's own axes: it is reported as 192 x 96
    // before turning, and the angle carries the quarter turn.
    sr.size = {1, 0.5f};
    GameObject& turned = rt.CreateObject("turned");
    // A half turn about the vertical axis cannot be seen as depth in a flat picture, so it reaches
    // the draw item as a mirror image.
    turned.transform.yaw = 180;
    AddSprite(rt, "character", "a", {}, {}, 0, &turned);

    const DrawList list = DrawList::Collect(rt, Viewport::LetterBox(540, 960));
    // Both sprites share order and depth, so they keep scene order: the piece is item 0 and the
    // turned character item 1.
    ASSERT_EQ(list.world.size(), 2u);
    const DrawItem& piece = list.world[0];
    // (1, 0) in the board: turned a quarter to (0, 2) and moved by (1, 0).
    ExpectNear(piece.center, {270 + 96, 480 - 2 * 96.f}, "centre");
    ExpectNear(piece.size, {2 * 96.f, 96}, "size");
    EXPECT_FLOAT_EQ(piece.angle, -90);  // counter-clockwise in the world is clockwise-negative on screen
    EXPECT_FALSE(piece.flipX);
    EXPECT_TRUE(list.world[1].flipX);
}

TEST(SdlLayout, InterfaceIsLaidOutInReferencePixelsRelativeToItsCanvas) {
    HeadlessRuntime rt;
    // There is no camera in this scene: the interface is placed from the viewport alone.
    GameObject& canvas = AddCanvas(rt);
    canvas.transform.position = {500, 500, 0};  // a canvas covers the screen wherever it is
    GameObject& panel = canvas.CreateChild("panel");
    panel.transform.position = {100, 0, 0};
    panel.transform.scale = {2, 2};
    panel.transform.rotation = 90;
    // The offset (50, 0) passes through the panel's scale, rotation and position in that order.
    // Scaling after moving would also double the panel's own 100, and the centre would be wrong.
    Image& img = AddImage(panel, "icon", {50, 0}, {100, 50}, {});
    // Above the valid range on purpose, to see it limited to 1 in the draw item.
    img.fillAmount = 1.5f;

    const DrawList list = DrawList::Collect(rt, Viewport::LetterBox(540, 960));  // half the reference size
    ASSERT_EQ(list.interface.size(), 1u);
    const DrawItem& icon = list.interface[0];
    // (50, 0) scaled by 2 and turned a quarter: (0, 100), plus the panel's (100, 0).
    ExpectNear(icon.center, {270 + 100 * 0.5f, 480 - 100 * 0.5f}, "centre");
    // 100 x 50 doubled by the panel is 200 x 100 reference pixels, and half of that in this
    // window: 100 x 50. As with sprites, the size is given before the turn.
    ExpectNear(icon.size, {200 * 0.5f, 100 * 0.5f}, "size");
    EXPECT_FLOAT_EQ(icon.angle, -90);
    EXPECT_FLOAT_EQ(icon.fill, 1);  // clamped
}

TEST(SdlLayout, CanvasesDrawBySortingOrderAndParentsBeforeChildren) {
    HeadlessRuntime rt;
    // The canvas with the higher order is created first, so following scene order alone would put
    // its window at the bottom and fail.
    GameObject& top = AddCanvas(rt, 5);
    GameObject& bottom = AddCanvas(rt, -1);
    AddImage(top, "window", {}, {10, 10}, {});
    Image& frame = AddImage(bottom, "frame", {}, {10, 10}, {});
    // A child is drawn right after its parent and before the parent's next sibling, so the frame's
    // child comes before "after frame" even though both lie deeper in the scene than the canvas.
    AddImage(frame.gameObject(), "frame child", {}, {10, 10}, {});
    AddImage(bottom, "after frame", {}, {10, 10}, {});
    AddImage(bottom, "switched off", {}, {10, 10}, {}).visible = false;
    GameObject& label = bottom.CreateChild("empty label");
    // A label with no words gives no draw item, so its name is missing from the expected list.
    label.AddComponent<Text>();
    const DrawList list = DrawList::Collect(rt, Viewport::LetterBox(540, 960));
    EXPECT_EQ(Names(list.interface), (std::vector<std::string>{"frame", "frame child", "after frame", "window"}));
}

// ---- Who gets a press -------------------------------------------------------------------

// Writes what the pointer did to this object.
class PointerLog : public Component {
public:
    // Points at the fixture's log, so that all targets write into one list and the order of events
    // across objects can be checked. It has to be set before the first event, because the handlers
    // use it without a null check.
    std::vector<std::string>* log = nullptr;
    void OnPointerDown(const PointerEvent&) override { log->push_back(gameObject().name + " down"); }
    void OnPointerEnter(const PointerEvent&) override { log->push_back(gameObject().name + " enter"); }
    // The release is told to the object that was pressed, and e.over names what lay under the
    // pointer at that moment. It may be null when the pointer is over nothing, which is logged as
    // "-".
    void OnPointerUp(const PointerEvent& e) override {
        log->push_back(gameObject().name + " up over " + (e.over ? e.over->name : std::string("-")));
    }
};

struct PointerTest : ::testing::Test {
    // Held by pointer so that Fresh() can destroy it and build another within one test.
    std::unique_ptr<HeadlessRuntime> runtime = std::make_unique<HeadlessRuntime>();
    std::vector<std::string> log;
    PointerRouter router;
    // The 540 x 960 window has the game's own proportions, so there are no bars and At() needs no
    // offset.
    const Viewport vp = Viewport::LetterBox(540, 960);

    HeadlessRuntime& rt() { return *runtime; }
    void SetUp() override { Fresh(); }
    // An empty scene with a camera: 96 pixels per unit, the world's (0, 0) at (270, 480).
    void Fresh() {
        // Assigning the new runtime directly would construct it while the old one was still alive,
        // so the old one is released first.
        runtime.reset();  // one runtime at a time
        runtime = std::make_unique<HeadlessRuntime>();
        // A new router starts with no press in progress, so nothing about the previous runtime's
        // objects is carried into the next scene.
        router = PointerRouter{};
        log.clear();
        AddCamera(rt(), 5);
    }
    // Makes an object answer presses and records what it gets. Returning the object lets calls be
    // nested, as Piece() does.
    GameObject& Target(GameObject& o) {
        o.AddComponent<PointerTarget>();
        o.AddComponent<PointerLog>().log = &log;
        return o;
    }
    // A sprite of the default size, one unit square: a piece at (0, 0) covers -0.5 to 0.5 on both
    // axes, and one at (1, 0) begins where it ends.
    GameObject& Piece(const std::string& name, float x, float y) {
        return Target(AddSprite(rt(), name, "a", {x, y, 0}, {}).gameObject());
    }
    // Turns a world position into a window position for this fixture's camera and viewport only:
    // (1, 2) gives (270 + 96, 480 - 192) = (366, 288). Tests with another window give window
    // pixels directly.
    static Vec2 At(float worldX, float worldY) { return {270 + worldX * 96, 480 - worldY * 96}; }
    // Press and release at one point with no move in between, so a target under it logs one "down"
    // and one "up over" itself.
    void Tap(Vec2 at, const Viewport& where) {
        router.Down(rt(), where, at);
        router.Up(rt(), where, at);
    }
};

TEST_F(PointerTest, SwipeEntersTheNeighbourAndReleaseGoesToThePressedPiece) {
    Piece("A", 0, 0);
    Piece("B", 1, 0);
    // The pressed piece gets no "enter" for itself: the log begins with "A down", and the only
    // "enter" belongs to the neighbour.
    router.Down(rt(), vp, At(0, 0));
    router.Move(rt(), vp, At(0.3f, 0.1f));  // still on A: no enter
    // Crosses from A to B, whose shared edge is at x = 0.5. The next move stays on B, so B must be
    // entered once and not once per move.
    router.Move(rt(), vp, At(1, 0));
    router.Move(rt(), vp, At(1.2f, 0));  // still on B
    router.Up(rt(), vp, At(1.2f, 0));
    // The scene takes a step before the log is read, so the check does not depend on whether
    // handlers run inside the router's call or in the following frame.
    rt().Step();
    EXPECT_EQ(log, (std::vector<std::string>{"A down", "B enter", "A up over B"}));
}

TEST_F(PointerTest, PressEventCarriesReferenceAndWorldPositions) {
    Piece("A", 1, 2);
    router.Down(rt(), vp, At(1, 2));
    // Read without stepping the scene: the router updates the input state during the call itself,
    // and a release clears the held flag just as directly.
    EXPECT_TRUE(rt().input().pointerHeld);
    EXPECT_TRUE(rt().input().pointerDownThisFrame);
    // The window position is (366, 288); divided by the viewport's scale of 0.5 it becomes (732,
    // 576) in reference pixels.
    EXPECT_NEAR(rt().input().pointerScreen.x, 540 + 192, 0.01);  // reference pixels, twice the window's
    EXPECT_NEAR(rt().input().pointerScreen.y, 960 - 384, 0.01);
    router.Up(rt(), vp, At(1, 2));
    EXPECT_FALSE(rt().input().pointerHeld);
}

TEST_F(PointerTest, TheTopmostTargetWins) {
    struct Case {
        const char* name;
        // Builds the case's scene after Fresh() has run. It takes the fixture as an argument, so
        // the lambdas need no capture and can stand in a plain table.
        std::function<void(PointerTest&)> build;
        std::vector<std::string> expected;
    };
    // Each scene puts its objects at the centre of the screen and taps there once, so the only
    // question is which of the overlapping objects answers. An empty expected list means that
    // nobody may.
    const std::vector<Case> cases = {
        {"higher sorting order wins",
         [](PointerTest& t) {
             t.Piece("low", 0, 0);
             // "high" is neither the first nor the last piece created, so a rule based on creation
             // order alone would pick the wrong one.
             t.Piece("high", 0, 0).GetComponent<SpriteRenderer>()->sortingOrder = 1;
             t.Piece("later but lower", 0, 0).GetComponent<SpriteRenderer>()->sortingOrder = -1;
         },
         {"high down", "high up over high"}},
        {"a sprite without a target passes the press to its parent",
         [](PointerTest& t) {
             // The target itself has no picture. The press hits the child sprite and climbs to the
             // nearest parent that can take it.
             GameObject& piece = t.Target(t.rt().CreateObject("piece"));
             AddSprite(t.rt(), "picture", "a", {}, {}, 0, &piece);
         },
         {"piece down", "piece up over piece"}},
        {"a sprite without any target lets the one below have it",
         [](PointerTest& t) {
             t.Piece("below", 0, 0);
             // It lies above the piece, but neither it nor a parent is a target, so the search
             // goes on to what is below. Interface pictures behave differently, as the window case
             // shows.
             AddSprite(t.rt(), "glow", "a", {0, 0, 0}, {}, 5);
         },
         {"below down", "below up over below"}},
        {"a switched-off target is passed over",
         [](PointerTest& t) {
             t.Piece("below", 0, 0);
             // The switched-off piece was created last and lies on top, so it would win the press
             // if interactable were ignored.
             t.Piece("locked", 0, 0).GetComponent<PointerTarget>()->interactable = false;
         },
         {"below down", "below up over below"}},
        {"an interface button is above the world",
         [](PointerTest& t) {
             t.Piece("piece", 0, 0);
             GameObject& canvas = AddCanvas(t.rt());
             // 100 x 100 reference pixels are 50 x 50 in this window, smaller than the 96-pixel
             // piece beneath, yet the button gets the press because the interface is asked before
             // the world.
             t.Target(AddImage(canvas, "button", {}, {100, 100}, {}).gameObject());
         },
         {"button down", "button up over button"}},
        {"a window's picture shields the board",
         [](PointerTest& t) {
             t.Piece("piece", 0, 0);
             // The picture has no target, but a visible interface picture still stops the press,
             // so a board behind an open window cannot be played by accident.
             AddImage(AddCanvas(t.rt()), "window", {}, {600, 600}, {});
         },
         {}},
        {"a see-through picture does not",
         [](PointerTest& t) {
             t.Piece("piece", 0, 0);
             // Same size as the window above; only the zero alpha differs, and that is enough to
             // let the press through.
             AddImage(AddCanvas(t.rt()), "clear", {}, {600, 600}, {1, 1, 1, 0});
         },
         {"piece down", "piece up over piece"}},
        {"a label without a target lets the press through",
         [](PointerTest& t) {
             t.Piece("piece", 0, 0);
             GameObject& label = AddCanvas(t.rt()).CreateChild("label");
             // A label has words but no picture surface to stop a press, unlike the opaque image
             // two cases earlier.
             label.AddComponent<Text>().text = "سلام";
         },
         {"piece down", "piece up over piece"}},
        {"a press goes to the canvas's button that holds the picture",
         [](PointerTest& t) {
             // The button object draws nothing itself, so the hit comes from its icon and climbs
             // to the parent, just as with sprites in the world.
             GameObject& button = t.Target(AddCanvas(t.rt()).CreateChild("button"));
             AddImage(button, "icon", {}, {50, 50}, {});
         },
         {"button down", "button up over button"}},
    };
    for (const Case& c : cases) {
        // Without a new scene the targets and log lines of the previous case would still be there.
        Fresh();
        c.build(*this);
        Tap(At(0, 0), vp);
        rt().Step();
        EXPECT_EQ(log, c.expected) << c.name;
    }
}

TEST_F(PointerTest, PressOnTheBarsBesideTheGameReachesNothing) {
    // The game covers x = 230 to 770 in this window, with a bar of 230 pixels on each side.
    const Viewport wide = Viewport::LetterBox(1000, 960);
    // A wide background sprite reaches under the bars.
    Target(AddSprite(rt(), "background", "a", {}, {}).gameObject()).GetComponent<SpriteRenderer>()->size = {30, 30};
    // x = 100 lies in the left bar. The sprite is 30 * 96 = 2880 pixels wide and reaches under it,
    // so only the viewport's edge can refuse the press. The second press, at x = 500, is inside
    // and proves that the sprite does answer.
    router.Down(rt(), wide, {100, 480});
    router.Up(rt(), wide, {100, 480});
    router.Down(rt(), wide, {500, 480});
    router.Up(rt(), wide, {500, 480});
    rt().Step();
    EXPECT_EQ(log, (std::vector<std::string>{"background down", "background up over background"}));
}

// ---- Rich text -------------------------------------------------------------------------

TEST(SdlRichText, TagsBecomeMarkupAndEverythingElseStaysText) {
    // Sizes in the markup are in 1024ths: 85 * 1024 = 87040. An eight-digit colour has its last
    // two digits as alpha, widened from 8 to 16 bits: hex 80 is 128, and 128 * 257 = 32896. In the
    // crossed case the closing b arrives while the colour tag is innermost, so it stays text; the
    // colour then closes normally, and the opening b, never matched, is shown as text too.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "plain"},
        {"a < b & c > d", "a &lt; b &amp; c &gt; d"},
        {"<color=#FF0000>اینترنت</color> لازمه", "<span foreground=\"#ff0000\">اینترنت</span> لازمه"},
        {"<color=#0eaa00>تبريک</color><br>x", "<span foreground=\"#0eaa00\">تبريک</span>\nx"},
        {"<color=#FF000080>a</color>", "<span foreground=\"#ff0000\" fgalpha=\"32896\">a</span>"},
        {"<color=red>a</color>", "<span foreground=\"#FF0000\">a</span>"},
        {"<size=85>150 سکه</size>", "<span size=\"87040\">150 سکه</span>"},
        {"<b>bold</b> <i>it</i>", "<span weight=\"bold\">bold</span> <span style=\"italic\">it</span>"},
        {"one<br/>two<br />three", "one\ntwo\nthree"},
        {"<color=#FF0000><size=85>2 حرکت</size></color>",
         "<span foreground=\"#ff0000\"><span size=\"87040\">2 حرکت</span></span>"},
        // Whatever is not a known, balanced tag is shown as it is.
        {"<color=#FF0000>never closed", "&lt;color=#FF0000&gt;never closed"},
        {"closed</b> never opened", "closed&lt;/b&gt; never opened"},
        {"<b><color=#FF0000>x</b></color>", "&lt;b&gt;<span foreground=\"#ff0000\">x&lt;/b&gt;</span>"},
        {"<blink>x</blink>", "&lt;blink&gt;x&lt;/blink&gt;"},
        {"<color=#GG0000>x</color>", "&lt;color=#GG0000&gt;x&lt;/color&gt;"},
        {"<size=-4>x</size>", "&lt;size=-4&gt;x&lt;/size&gt;"},
        {"<size=abc>x</size>", "&lt;size=abc&gt;x&lt;/size&gt;"},
        {"<<b>x</b>", "&lt;<span weight=\"bold\">x</span>"},
        {"<b", "&lt;b"},
        {"\"quoted\" 'text'", "&quot;quoted&quot; &apos;text&apos;"},
    };
    for (auto& c : cases) EXPECT_EQ(RichTextToMarkup(c.in), c.out) << c.in;
    // The second argument scales size tags along with the window: 85 * 0.5 * 1024 = 43520.
    EXPECT_EQ(RichTextToMarkup("<size=85>x</size>", 0.5f), "<span size=\"43520\">x</span>");
}

// ---- Persian labels -------------------------------------------------------------------

TEST(SdlText, PersianFontIsFoundThroughFontconfig) {
    // Either family will do, so a machine running this test needs at least one of the two
    // installed. The name that was found is printed on failure.
    EXPECT_TRUE(LabelFontFamily() == "Noto Naskh Arabic" || LabelFontFamily() == "Noto Sans Arabic")
        << LabelFontFamily();
}

TEST(SdlText, PersianLettersJoinAndRunRightToLeftWhileDigitsKeepTheirOrder) {
    // Joined, the same letter takes its initial, middle and final forms.
    const auto joined = ShapeText("ببب", 48);
    // The glyphs are indexed below, so a different count, such as letters merged into one glyph,
    // must end the test here.
    ASSERT_EQ(joined.size(), 3u);
    EXPECT_NE(joined[0].glyph, joined[1].glyph);
    EXPECT_NE(joined[1].glyph, joined[2].glyph);
    EXPECT_NE(joined[0].glyph, joined[2].glyph);
    // Apart, it keeps one isolated form.
    std::vector<unsigned> alone;
    // Each letter takes two bytes in UTF-8 and each space one, so the letters start at bytes 0, 3
    // and 6 and the spaces at 2 and 5.
    for (auto& g : ShapeText("ب ب ب", 48))
        if (g.byteIndex % 3 == 0) alone.push_back(g.glyph);  // the letters, not the spaces
    ASSERT_EQ(alone.size(), 3u);
    EXPECT_EQ(alone[0], alone[1]);
    EXPECT_EQ(alone[1], alone[2]);

    // Finds a glyph by the byte its letter starts at and not by its place in the list, so the
    // checks do not depend on whether glyphs come in reading or in screen order. An unknown byte
    // fails the test and returns 0 so that it can go on.
    auto xOf = [](const std::vector<ShapedGlyph>& glyphs, int byte) {
        for (auto& g : glyphs)
            if (g.byteIndex == byte) return g.centerX;
        ADD_FAILURE() << "no glyph for byte " << byte;
        return 0.f;
    };
    // "سلام ۱۲۳": the word reads from the right, the number from the left.
    const std::string text = "سلام ۱۲۳";
    const auto g = ShapeText(text, 48);
    // Letters and Persian digits take two bytes each: the word fills bytes 0 to 7, the space is
    // byte 8, and the digits start at 9, 11 and 13. Only the first and last letters of the word
    // are looked up, because a font may join the two in the middle into one glyph.
    const int sin = 0, mim = 6, one = 9, three = 13;
    EXPECT_GT(xOf(g, sin), xOf(g, mim));
    EXPECT_LT(xOf(g, one), xOf(g, one + 2));
    EXPECT_LT(xOf(g, one + 2), xOf(g, three));
    EXPECT_LT(xOf(g, three), xOf(g, mim));  // the number follows the word, on its left
    // Plain digits take one byte each, so their offsets are 0, 1 and 2.
    const auto latin = ShapeText("123", 48);
    EXPECT_LT(xOf(latin, 0), xOf(latin, 1));
    EXPECT_LT(xOf(latin, 1), xOf(latin, 2));
}

// The columns that hold visible ink.
std::pair<int, int> InkColumns(const Pixels& px) {
    // A picture without ink returns {width, -1}, so a caller can recognise it by a negative second
    // value. Pixels of half opacity or less are ignored, which keeps soft edges from widening the
    // range.
    int lo = px.width, hi = -1;
    for (int y = 0; y < px.height; ++y)
        for (int x = 0; x < px.width; ++x)
            if ((px.argb[static_cast<size_t>(y) * px.width + x] >> 24) > 128) lo = std::min(lo, x), hi = std::max(hi, x);
    return {lo, hi};
}

TEST(SdlText, AlignmentIsTheSameForPersianLatinAndNumbers) {
    // Left and right mean sides of the box, not the start and end of the line. Persian text
    // aligned left must therefore touch the left edge although it is read from the right.
    for (const char* text : {"سلام دنیا", "Hello", "۱۲۳"}) {
        TextRequest r;
        r.text = text;
        r.fontPixels = 40;
        r.boxWidth = 600;
        r.boxHeight = 80;
        r.align = TextAlign::Left;
        auto [lo, hi] = InkColumns(RenderText(r));
        // Ink rarely starts exactly at the edge, since a glyph has some space around it; 20 of the
        // 600 pixels allow for that on each side.
        EXPECT_LT(lo, 20) << text << " left";
        r.align = TextAlign::Right;
        std::tie(lo, hi) = InkColumns(RenderText(r));
        EXPECT_GT(hi, 580) << text << " right";
        r.align = TextAlign::Center;
        std::tie(lo, hi) = InkColumns(RenderText(r));
        // The middle of the ink is compared with the middle of the box, 600 / 2 = 300, so the
        // width of the text does not matter.
        EXPECT_NEAR((lo + hi) / 2.0, 300, 20) << text << " centre";
    }
}

TEST(SdlText, ColourTagsColourTheirPartAndTallTextGrowsThePictureNotCutIt) {
    TextRequest r;
    // The stretched joining strokes give the red part long solid runs, so enough pixels are fully
    // red and not just blended edges.
    r.text = "<color=#FF0000>ســــــلام</color><br>دنیا<br>دنیا<br>دنیا";
    r.fontPixels = 40;
    r.boxWidth = 400;
    r.boxHeight = 50;
    r.color = {1, 1, 1, 1};
    const Pixels px = RenderText(r);
    EXPECT_EQ(px.width, 400);
    // The box is only 50 high, so a picture of more than 160 shows that it grew to hold all four
    // lines. Its width stays that of the box.
    EXPECT_GT(px.height, 4 * 40);  // four lines
    int red = 0, white = 0;
    for (uint32_t p : px.argb) {
        // Edge pixels are partly transparent and their colour is unreliable, so only nearly opaque
        // ones are counted.
        if ((p >> 24) < 250) continue;
        const int cr = (p >> 16) & 255, cg = (p >> 8) & 255, cb = p & 255;
        if (cr > 200 && cg < 60 && cb < 60) ++red;
        if (cr > 200 && cg > 200 && cb > 200) ++white;
    }
    // Both colours must be present: the tag colours its own word, and the words after the closing
    // tag return to the label's colour.
    EXPECT_GT(red, 50);
    EXPECT_GT(white, 50);
}

// The measure of a label tells words that fit their box from those that do not, and
// agrees with the picture drawn: its ink lies where the measure says.
TEST(SdlText, TheMeasureTellsWordsThatFitTheirBoxFromThoseThatDoNot) {
    struct Case {
        const char* text;
        // wider and taller are what the measure should find: wider when the longest line exceeds
        // boxWidth, taller when ink leaves the box at the top or the bottom.
        int boxWidth, boxHeight;
        bool wider, taller;
    } cases[] = {
        {"فروشگاه", 300, 80, false, false},
        {"فروشگاه", 90, 80, true, false},                // one word longer than the box
        {"سکه‌هایت کافی نیست", 170, 230, false, false},  // three lines, between the words
        {"سکه‌هایت کافی نیست", 170, 80, false, true},    // the same lines in a box of one
        {"دنیا<br>دنیا", 300, 60, false, true},
        {"<size=120>۱۲۳</size>", 300, 60, false, true},  // a size tag grows the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextRequest r;
        r.text = c.text;
        r.fontPixels = 44;
        r.boxWidth = c.boxWidth;
        r.boxHeight = c.boxHeight;
        const TextExtent e = MeasureText(r);
        EXPECT_EQ(e.width > c.boxWidth, c.wider) << e.width;
        // Ink positions count from the top of the box, so a negative top means that the text
        // sticks out above it and inkBottom > boxHeight that it sticks out below. Centred text
        // that is too tall can do both.
        EXPECT_EQ(e.inkTop < 0 || e.inkBottom > c.boxHeight, c.taller) << e.inkTop << ".." << e.inkBottom;
        EXPECT_LT(e.inkTop, e.inkBottom);
        // For a word wider than its box only the measure is checked; the comparison with the drawn
        // rows is for text that fits sideways.
        if (c.wider) continue;
        // The drawn picture is centred on the box: its rows of ink are the measured ones.
        const Pixels px = RenderText(r);
        // Scans all the rows for the first and last with any ink. Rows are visited from top to
        // bottom, so the last assignment to bottom is the lowest row.
        int top = px.height, bottom = -1;
        for (int y = 0; y < px.height; ++y)
            for (int x = 0; x < px.width; ++x)
                if ((px.argb[static_cast<size_t>(y) * px.width + x] >> 24) > 0) top = std::min(top, y), bottom = y;
        // A picture taller than the box sticks out equally above and below. With a box of 60 and a
        // picture of 100 the shift is 20, so picture row 25 is row 5 of the box.
        const int shift = (px.height - c.boxHeight) / 2;
        EXPECT_NEAR(top - shift, e.inkTop, 2);
        // bottom is the last row that has ink, while inkBottom is the edge just past it, hence the
        // + 1.
        EXPECT_NEAR(bottom + 1 - shift, e.inkBottom, 2);
    }
}

TEST(SdlText, BrokenTextStillDraws) {
    // An unclosed tag, stray closing tags, a huge size, bytes that are not UTF-8 and an unknown
    // tag: each must still leave something visible.
    for (const char* text : {"<color=#FF0000>unclosed", "</size></color>", "<size=99999>big</size>", "\xff\xfe bad bytes",
                             "a & b <c>"}) {
        TextRequest r;
        r.text = text;
        const Pixels px = RenderText(r);
        // InkColumns gives -1 as its second value for an empty picture, so this fails if nothing
        // was drawn.
        EXPECT_GT(InkColumns(px).second, 0) << text;
    }
}

// ---- Sounds ------------------------------------------------------------------------------

// The main frequency from the zero crossings of the first tenth of a second.
double Frequency(const std::vector<int16_t>& s, int rate) {
    // Only the start is measured, which is 4410 samples at 44100 Hz. A wave crosses zero twice per
    // cycle, so 105 crossings in 0.1 s give 525 Hz, and one crossing more or less shifts the
    // result by 5 Hz. An empty clip gives a NaN, which fails the comparisons made with it.
    const size_t n = std::min(s.size(), static_cast<size_t>(rate / 10));
    int crossings = 0;
    for (size_t i = 1; i < n; ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    return crossings / 2.0 / (static_cast<double>(n) / rate);
}

TEST(SdlSound, ClipsAreKnownByTheirNames) {
    // Capitals, spaces and underscores make no difference, and extra words around the telling one
    // are allowed, as in "ClearAllPieceAudio". A name that fits no other kind, such as
    // "WindowOpen", becomes a Blip and not an error.
    struct Case {
        const char* name;
        ClipSound kind;
    } cases[] = {
        {"Match 1", ClipSound::MatchNote},         {"match_chain_4", ClipSound::MatchNote},
        {"SpecialPieceCreate", ClipSound::SpecialCreated}, {"impossibleMove", ClipSound::Refusal},
        {"Refusal", ClipSound::Refusal},           {"Clear All", ClipSound::ClearAll},
        {"ClearAllPieceAudio", ClipSound::ClearAll}, {"Goal Complete", ClipSound::GoalComplete},
        {"lose", ClipSound::Lose},                 {"Button", ClipSound::Button},
        {"click", ClipSound::Button},              {"WindowOpen", ClipSound::Blip},
        {"wheel tick", ClipSound::WheelTick},      {"Acceleration", ClipSound::SpinUp},
        {"spin deceleration", ClipSound::SpinDown}, {"not enough coins", ClipSound::Refusal},
        {"", ClipSound::Blip},
    };
    for (auto& c : cases) EXPECT_EQ(ClassifyClip(c.name), c.kind) << c.name;
}

TEST(SdlSound, MatchChainRisesInPitch) {
    const int rate = 44100;
    double previous = 0;
    for (const char* name : {"match 1", "match 2", "match 3", "match 4", "match 5"}) {
        const double f = Frequency(SynthesizeClip(name, 1, rate), rate);
        // Each step must rise by more than 5 percent, a little less than a semitone. That is well
        // above the 5 Hz grain of the measurement, so counting errors cannot pass for a rise.
        EXPECT_GT(f, previous * 1.05) << name;
        previous = f;
    }
    // A name without a number gives the base note. It is measured once and reused below, so the
    // pitch check is a ratio and does not depend on the exact note.
    const double base = Frequency(SynthesizeClip("match", 1, rate), rate);
    EXPECT_NEAR(base, 523, 30);
    // The second argument multiplies the frequency: 1.5 should bring about 523 Hz to about 785 Hz.
    EXPECT_NEAR(Frequency(SynthesizeClip("match", 1.5f, rate), rate) / base, 1.5, 0.05);
}

TEST(SdlSound, EveryClipIsShortAndAudible) {
    const int rate = 22050;
    for (const char* name : {"match 3", "special", "refusal", "clear all", "goal complete", "lose", "button", "wheel tick",
                             "acceleration", "deceleration", "whatever"}) {
        const auto s = SynthesizeClip(name, 1, rate);
        // The limits are 22050 / 50 = 441 samples, or 20 ms, and 44100 samples, or two seconds.
        EXPECT_GT(s.size(), rate / 50u) << name;
        EXPECT_LT(s.size(), rate * 2u) << name;
        int peak = 0;
        for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
        // About a third of the 16-bit full scale of 32767, so a clip cannot be technically present
        // yet too quiet to hear.
        EXPECT_GT(peak, 10000) << name;
        EXPECT_LT(std::abs(s.back()), 2000) << name << " ends without a click";
    }
    const auto wav = MakeWav({1, -1, 2}, rate);
    // A 44-byte header and three samples of two bytes each. "RIFF" opens the file and "WAVE"
    // starts at byte 8, after a four-byte length.
    ASSERT_EQ(wav.size(), 44u + 6);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
}

// Effects that play at once are summed by the mixer, which cuts off what passes full
// scale: the samples of a sum that were cut off, each clip at `gain`.
int ClippedSamples(const std::vector<std::vector<int16_t>>& clips, float gain) {
    // Clips differ in length; the sum runs to the end of the longest, and a shorter one adds
    // nothing after its last sample.
    size_t longest = 0;
    for (const auto& c : clips) longest = std::max(longest, c.size());
    int clipped = 0;
    for (size_t i = 0; i < longest; ++i) {
        // Summed as double, so that the total can pass the 16-bit range and be seen. Two samples
        // of 20000 at gain 1 make 40000 and count as cut off; at gain 0.5 they make 20000 and do
        // not.
        double sum = 0;
        for (const auto& c : clips)
            if (i < c.size()) sum += c[i] * static_cast<double>(gain);
        clipped += std::abs(sum) > 32767;
    }
    return clipped;
}

TEST(SdlSound, SeveralEffectsAtOnceStayBelowFullScale) {
    const int rate = 22050;
    std::vector<std::vector<int16_t>> burst;  // a cascade: a match, a special made, the board cleared, a goal
    for (const char* name : {"match 3", "special", "clear all", "goal complete"})
        burst.push_back(SynthesizeClip(name, 1, rate));
    // Makes sure that the burst really is too loud at full gain. Without this the next check would
    // also pass for clips so quiet that kEffectGain had nothing to do.
    EXPECT_GT(ClippedSamples(burst, 1.0f), 0) << "the burst needs headroom at all";
    EXPECT_EQ(ClippedSamples(burst, kEffectGain), 0);

    // One clip started again at once (five stones hit by one blast) plays once.
    struct Start {
        const char* clip;
        uint32_t at;
        bool plays;
    } starts[] = {
        {"stone", 1000, true}, {"stone", 1000, false}, {"stone", 1000 + kSameClipGapMs - 1, false},
        {"match 3", 1010, true}, {"stone", 1000 + kSameClipGapMs, true}, {"stone", 1000 + kSameClipGapMs + 5, false},
    };
    EffectStarts admitted;
    for (const Start& s : starts) EXPECT_EQ(admitted.Admit(s.clip, s.at), s.plays) << s.clip << " at " << s.at;
}

// ---- Screenshots ---------------------------------------------------------------------------

// A folder of art for the test, in place of the game's.
class ArtFolder {
public:
    // The old asset root is saved before anything changes, so the destructor can put it back. The
    // process id in the folder name keeps test processes that run side by side out of each other's
    // files.
    ArtFolder() : previous_(AssetRoot()) {
        dir_ = fs::temp_directory_path() / ("tavorin_sdl_art_" + std::to_string(getpid()));
        // The folders must exist before Write() is called, because an output stream creates a file
        // but not the folders above it.
        fs::create_directories(dir_ / "art" / "test");
        // White art takes on exactly the tint of its sprite, so the expected colours can be read
        // straight from the scene.
        Write("test/square", R"(<rect width="64" height="64" fill="#fff"/>)");
        // Left half red, right half blue: shows which way a turn goes.
        Write("test/halves", R"(<rect width="32" height="64" fill="#f00"/><rect x="32" width="32" height="64" fill="#00f"/>)");
        SetAssetRoot(dir_.string());
    }
    ~ArtFolder() {
        // The root goes back first, so it no longer points at the folder when that is deleted.
        // Screenshots saved through Png() lie in the same folder and go with it.
        SetAssetRoot(previous_);
        fs::remove_all(dir_);
    }
    std::string Png(const std::string& name) const { return (dir_ / (name + ".png")).string(); }

private:
    void Write(const std::string& name, const std::string& body) {
        // The stream is a temporary that closes at the end of the statement, so the whole file is
        // on disk before anything loads it. "test/square" ends up as art/test/square.svg, and the
        // sprites ask for it without the ending.
        std::ofstream(dir_ / "art" / (name + ".svg"))
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">)" << body
            << "</svg>";
    }
    fs::path dir_;
    std::string previous_;
};

struct PixelRgb {
    int r, g, b;
};

// A tolerance of 12 out of 255 leaves room for rounding and blending. Most probes lie well inside
// a shape, so that smoothed edges do not matter.
void ExpectColor(const RgbaImage& img, int x, int y, PixelRgb want, const char* what) {
    const auto p = img.at(x, y);
    EXPECT_NEAR(p.r, want.r, 12) << what << " at " << x << "," << y;
    EXPECT_NEAR(p.g, want.g, 12) << what << " at " << x << "," << y;
    EXPECT_NEAR(p.b, want.b, 12) << what << " at " << x << "," << y;
}

// At 540 x 960 and orthographic size 5: 96 pixels per unit, the world's origin at (270, 480).
int Px(float x) { return static_cast<int>(270 + x * 96); }
// World y points up and picture rows count down, hence the minus: Py(3) = 480 - 288 = 192, near
// the top.
int Py(float y) { return static_cast<int>(480 - y * 96); }

TEST(SdlScreenshot, ShowsSpritesInOrderTintedTurnedAndTheInterfaceOverThem) {
    ArtFolder art;
    HeadlessRuntime rt;
    AddCamera(rt, 5);
    AddSprite(rt, "red", "test/square", {-1.5f, 3, 0}, {1, 0, 0, 1});
    AddSprite(rt, "green", "test/square", {0, 3, 0}, {0, 1, 0, 1});
    AddSprite(rt, "blue", "test/square", {1.5f, 3, 0}, {0, 0, 1, 1});
    // The sprite meant to be on top is created first in both overlapping pairs, so drawing in
    // scene order would leave the wrong one visible.
    AddSprite(rt, "yellow on top", "test/square", {-1.5f, 1.5f, 0}, {1, 1, 0, 1}, 1);
    AddSprite(rt, "red below", "test/square", {-1.5f, 1.5f, 0}, {1, 0, 0, 1}, 0);
    AddSprite(rt, "near", "test/square", {0, 1.5f, -1}, {1, 1, 1, 1});
    AddSprite(rt, "far", "test/square", {0, 1.5f, 1}, {0, 0, 0, 1});
    // Half white over the background: (255 + 26) / 2 is about 140 and (255 + 38) / 2 about 146,
    // the values expected below.
    AddSprite(rt, "half see-through", "test/square", {1.5f, 1.5f, 0}, {1, 1, 1, 0.5f});
    SpriteRenderer& turned = AddSprite(rt, "turned", "test/halves", {-1.5f, 0, 0}, {});
    turned.transform().rotation = 90;  // a quarter counter-clockwise: the red half goes down
    turned.size = {1, 1};
    // Starts listening before the sprites with missing art are drawn, so the warning lands in this
    // capture.
    LogCapture logs;
    AddSprite(rt, "missing", "test/nothing here", {0, 0, 0}, {});
    AddSprite(rt, "missing again", "test/nothing here", {1.5f, 0, 0}, {});

    GameObject& canvas = AddCanvas(rt);
    // In the picture the panel is 400 x 100 around (270, 480 + 250), so it covers x = 70 to 470
    // and y = 680 to 780. The probe at x = 90 is near its left end, away from the words.
    AddImage(canvas, "panel", {0, -500}, {800, 200}, {0, 0.5f, 0, 1});
    // 200 x 50 in the picture, covering x = 170 to 370. A fill of 0.5 leaves the left half up to x
    // = 270, so the probe at 220 hits the bar and the one at 320 the background.
    AddImage(canvas, "half bar", {0, -800}, {400, 100}, {1, 1, 1, 1}).fillAmount = 0.5f;
    // Created after the panel, so its words are drawn over it in the same place.
    GameObject& label = canvas.CreateChild("label");
    label.transform.position = {0, -500, 0};
    Text& text = label.AddComponent<Text>();
    text.text = "سلام <color=#FF0000>۱۲۳</color>";
    text.fontSize = 80;
    text.size = {800, 200};

    const std::string png = art.Png("scene");
    // Steps the scene to half a second before drawing. Frames have a fixed length, so the time
    // reached is checked only to within one frame of 1/60 s.
    ASSERT_TRUE(RenderScreenshot(rt, 0.5, png, 540, 960));
    EXPECT_NEAR(rt.time().time, 0.5, 1.0 / 60);
    const auto img = LoadPng(png);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 540);
    ASSERT_EQ(img->height, 960);

    ExpectColor(*img, 5, 5, {26, 26, 38}, "camera background");
    ExpectColor(*img, Px(-1.5f), Py(3), {255, 0, 0}, "red");
    ExpectColor(*img, Px(0), Py(3), {0, 255, 0}, "green");
    ExpectColor(*img, Px(1.5f), Py(3), {0, 0, 255}, "blue");
    ExpectColor(*img, Px(-1.5f), Py(1.5f), {255, 255, 0}, "higher sorting order on top");
    ExpectColor(*img, Px(0), Py(1.5f), {255, 255, 255}, "nearer on top");
    ExpectColor(*img, Px(1.5f), Py(1.5f), {140, 140, 146}, "half see-through over the background");
    ExpectColor(*img, Px(-1.5f), Py(-0.3f), {255, 0, 0}, "turned: red half below");
    ExpectColor(*img, Px(-1.5f), Py(0.3f), {0, 0, 255}, "turned: blue half above");
    // Missing art is drawn as a bright magenta square and not left out, so it is noticed on
    // screen.
    ExpectColor(*img, Px(0), Py(0), {255, 0, 255}, "missing art");
    EXPECT_EQ(logs.Count("test/nothing here"), 1u) << "one warning per missing name";

    // The interface: 0.5 window pixels per reference pixel.
    ExpectColor(*img, 270 - 180, 480 + 250, {0, 128, 0}, "panel");
    ExpectColor(*img, 270 - 50, 480 + 400, {255, 255, 255}, "filled half of the bar");
    ExpectColor(*img, 270 + 50, 480 + 400, {26, 26, 38}, "empty half of the bar");
    int red = 0, light = 0;
    // The rows and columns searched are those of the panel, x = 70 to 470 and y = 680 to 780.
    // Exact letter positions depend on the font, so pixels of each colour are counted instead of
    // probing single points.
    for (int y = 480 + 200; y < 480 + 300; ++y)
        for (int x = 270 - 200; x < 270 + 200; ++x) {
            const auto p = img->at(x, y);
            if (p.r > 200 && p.g < 80 && p.b < 80) ++red;  // the red digits
            if (p.r > 200 && p.g > 200 && p.b > 200) ++light;  // the white word
        }
    EXPECT_GT(red, 100);
    EXPECT_GT(light, 100);
}

// A clip area keeps the sprites below it, up to its sorting order, inside its
// rectangle (a board's pieces falling in from above); sprites above that order
// (the board's frame) and outside the area are drawn whole.
TEST(SdlScreenshot, AClipAreaKeepsItsSpritesInsideItsRectangle) {
    ArtFolder art;
    HeadlessRuntime rt;
    AddCamera(rt, 5);
    GameObject& board = rt.CreateObject("Board");
    auto& area = board.AddComponent<ClipArea>();
    // The board stays at the origin without turn or scale, so these limits are the same in the
    // board's units and in the world's.
    area.min = {-1, -1};
    area.max = {1, 1};
    area.maxSortingOrder = 1;
    // One unit high around y = 1, the piece covers 0.5 to 1.5 and the area ends at 1. The probe at
    // 0.75 must show it and the one at 1.25 the background.
    AddSprite(rt, "piece", "test/square", {0, 1, 0}, {1, 0, 0, 1}, 1, &board);  // half above the area
    // It lies entirely outside the area, from x = -2.5 to -1.5, and is a child of the board, so
    // only its order of 3, above the limit of 1, keeps it visible.
    AddSprite(rt, "frame", "test/square", {-2, 1, 0}, {0, 1, 0, 1}, 3, &board);  // drawn over the edge
    // Its order is within the limit but it is not below the board, so the area does not apply to
    // it.
    AddSprite(rt, "elsewhere", "test/square", {2, 1, 0}, {0, 0, 1, 1}, 1);
    const std::string png = art.Png("clip");
    ASSERT_TRUE(RenderScreenshot(rt, 0, png, 540, 960));
    const auto img = LoadPng(png);
    ASSERT_TRUE(img);
    ExpectColor(*img, Px(0), Py(0.75f), {255, 0, 0}, "the piece inside the area");
    ExpectColor(*img, Px(0), Py(1.25f), {26, 26, 38}, "the piece above the area");
    ExpectColor(*img, Px(-2), Py(1.25f), {0, 255, 0}, "a sprite above the area's order");
    ExpectColor(*img, Px(2), Py(1.25f), {0, 0, 255}, "a sprite outside the area");
}

TEST(SdlScreenshot, WideWindowIsLetterBoxed) {
    ArtFolder art;
    HeadlessRuntime rt;
    AddCamera(rt, 5);
    // 50 units are 4800 pixels, far more than the window's 1000, so without clipping to the
    // viewport the white would cover both bars.
    AddSprite(rt, "wide", "test/square", {}, {1, 1, 1, 1}).size = {50, 1};  // reaches past the sides
    const std::string png = art.Png("wide");
    ASSERT_TRUE(RenderScreenshot(rt, 0, png, 1000, 960));
    const auto img = LoadPng(png);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 1000);
    // The game takes x = 230 to 770, so x = 100 and x = 900 lie in the left and the right bar,
    // which are cleared to black and not to the camera's background.
    ExpectColor(*img, 100, 480, {0, 0, 0}, "bar");
    ExpectColor(*img, 900, 480, {0, 0, 0}, "bar");
    ExpectColor(*img, 500, 480, {255, 255, 255}, "game");
    ExpectColor(*img, 500, 100, {26, 26, 38}, "background");
    EXPECT_EQ(rt.time().frameCount, 1u);  // no time asked: one frame
}

// A backdrop goes on where a wide window's bars would be black, a little darker.
TEST(SdlScreenshot, ABackdropFillsTheBarsOfAWideWindow) {
    ArtFolder art;
    HeadlessRuntime rt;
    AddCamera(rt, 5);
    SpriteRenderer& back = AddSprite(rt, "backdrop", "test/square", {}, {0, 0, 1, 1}, -100);
    // 576 pixels wide around x = 500, so it reaches only from 212 to 788. The probes at 40 and 960
    // lie beyond that, and colour there shows that the backdrop was carried on past its own edges.
    back.size = {6, 10};
    back.gameObject().AddComponent<WindowBackdrop>();
    AddSprite(rt, "piece", "test/square", {}, {1, 0, 0, 1});
    const std::string png = art.Png("backdrop");
    ASSERT_TRUE(RenderScreenshot(rt, 0, png, 1000, 960));
    const auto img = LoadPng(png);
    ASSERT_TRUE(img);
    ExpectColor(*img, 500, 480, {255, 0, 0}, "game");
    // Above the small piece in the middle, where the backdrop keeps its full colour.
    ExpectColor(*img, 500, 100, {0, 0, 255}, "the backdrop in the game's part");
    // In the bars the colour is multiplied by 0.8: 255 * 0.8 = 204.
    ExpectColor(*img, 40, 480, {0, 0, 204}, "the backdrop beside the game");
    ExpectColor(*img, 960, 900, {0, 0, 204}, "the backdrop beside the game");
}

TEST(SdlScreenshot, UnwritablePathFailsWithALogLine) {
    HeadlessRuntime rt;
    // The capture has to exist before the call, because it is the log line written during the
    // failure that is checked.
    LogCapture logs;
    // The folder does not exist, so the picture cannot be saved; the call reports this by
    // returning false, and the log names the path. Loading from there gives an empty result in the
    // same way.
    EXPECT_FALSE(RenderScreenshot(rt, 0, "/nonexistent-dir/x.png", 90, 160));
    EXPECT_TRUE(logs.Contains("/nonexistent-dir/x.png"));
    EXPECT_FALSE(LoadPng("/nonexistent-dir/x.png"));
}

}  // namespace
}  // namespace tav::sdl

#endif  // TAVORIN_HAVE_SDL
