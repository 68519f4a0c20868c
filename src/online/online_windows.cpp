/*
 * Builds the leaderboard, update and rating windows in code, along with the buttons that open
 * them. Each builder gets a frame from AddWindow, fills its "Background", attaches or connects the
 * component that does the work and leaves the window inactive. Click handlers outlive the
 * builders, so they hold Refs, tested at the click, and their own copy of the wiring. An unset
 * open or close callback falls back to switching the window object on or off. The results are
 * gathered in one OnlineWindows for the caller.
 */
#include "online/online_windows.h"

#include "online/leader_board.h"
#include "online/update_game.h"
#include "platform/open_url.h"
#include "platform/presentation.h"
#include "platform/runtime.h"

using tav::Button;
using tav::Color;
using tav::GameObject;
using tav::Image;
using tav::OpenExternalUrl;
using tav::Ref;
using tav::Sprite;
using tav::Template;
using tav::Text;
using tav::TextAlign;
using tav::Vec2;

namespace {

const Color kDark = Color::FromHex("#3A2A12");
const Color kLight = Color::FromHex("#FFF6E6");

Text& AddText(GameObject& o, const std::string& text, float font, Vec2 box, Color color,
              TextAlign align = TextAlign::Center) {
    auto& t = o.AddComponent<Text>();
    t.text = text;
    t.fontSize = font;
    t.size = box;
    t.color = color;
    t.align = align;
    return t;
}

// The position is relative to the parent, as are the coordinates passed to the builders below.
GameObject& Child(GameObject& parent, const char* name, Vec2 at) {
    GameObject& o = parent.CreateChild(name);
    o.transform.position = {at.x, at.y, 0};
    return o;
}

Image& AddImage(GameObject& o, const char* sprite, Vec2 size) {
    auto& i = o.AddComponent<Image>();
    i.sprite = Sprite{sprite};
    i.size = size;
    return i;
}

GameObject& AddButton(GameObject& parent, const char* name, Vec2 at, const char* sprite, Vec2 size,
                      const std::string& label, std::function<void()> onClick) {
    GameObject& o = Child(parent, name, at);
    AddImage(o, sprite, size);
    o.AddComponent<Button>().AddListener(std::move(onClick));
    // The text box is inset from the button: 420 by 150 leaves 380 by 120. An empty label makes no
    // child, which suits picture buttons.
    if (!label.empty()) AddText(Child(o, "Label", {0, 0}), label, 56, {size.x - 40, size.y - 30}, kLight).bold = true;
    return o;
}

// A null window is ignored, so handlers can pass Ref::get() without a test of their own.
void Open(const OnlineWiring& wiring, GameObject* window) {
    if (!window) return;
    if (wiring.openWindow)
        wiring.openWindow(*window);
    else
        window->SetActive(true);
}

void Close(const OnlineWiring& wiring, GameObject* window) {
    // A window that is already off is skipped, so closeWindow is not called twice for one closing.
    if (!window || !window->activeSelf()) return;
    if (wiring.closeWindow)
        wiring.closeWindow(*window);
    else
        window->SetActive(false);
}

// A dimmed full-screen window with a panel and a title; closed by its close button.
GameObject& AddWindow(GameObject& canvas, const char* name, const char* panel, Vec2 size, const std::string& title,
                      const OnlineWiring& wiring) {
    GameObject& w = Child(canvas, name, {0, 0});
    auto& dim = AddImage(w, "", {1080, 1920});
    dim.color = Color{0, 0, 0, 0.7f};
    GameObject& background = Child(w, "Background", {0, 0});
    AddImage(background, panel, size);
    // Title and close button follow the panel's size: on a 900 by 900 panel they sit at (0, 330)
    // and (410, 410), on a 900 by 1560 one at (0, 660) and (410, 740).
    AddText(Child(background, "Title", {0, size.y / 2 - 120}), title, 60, {520, 100}, kLight).bold = true;
    // The handler is stored inside the window it closes, and `wiring` may be a local of the
    // caller, hence the Ref and the copy.
    Ref<GameObject> self(w);
    AddButton(background, "Close", {size.x / 2 - 40, size.y / 2 - 40}, "ui/close_button", {110, 110}, "",
              [self, wiring] { Close(wiring, self.get()); });
    return w;
}

// ShowRows finds these children by name, and a renamed one is silently left unfilled. The star
// shares its place with the rate background and starts hidden; the first three ranks swap the two.
// The builder function runs for the row objects, so per-row state does not belong here.
Template GamerRow() {
    return Template("GamerPanel", [](GameObject& row) {
        AddImage(row, "ui/gamer_row", {820, 100});
        AddImage(Child(row, "Rate Background", {340, 0}), "ui/rate_background", {84, 84});
        GameObject& star = Child(row, "Star", {340, 0});
        AddImage(star, "ui/rank_star_1", {92, 92});
        star.SetActive(false);
        AddText(Child(row, "Rate", {340, 0}), "", 44, {84, 70}, kLight).bold = true;
        AddText(Child(row, "Name", {90, 0}), "", 44, {380, 80}, kDark, TextAlign::Right);
        AddText(Child(row, "Levels", {-170, 0}), "", 44, {140, 80}, kDark);
        AddText(Child(row, "Coins", {-320, 0}), "", 44, {160, 80}, kDark);
    });
}

LeaderBoard& BuildLeaderboard(GameObject& canvas, const OnlineWiring& wiring) {
    GameObject& w =
        AddWindow(canvas, "Leaderboard", "ui/leaderboard_window", {900, 1560}, "جدول امتیازها", wiring);
    w.SetActive(false);  // its upload and ranking start when it opens, not while it is built
    GameObject& background = *w.Find("Background");
    // The x positions repeat those in GamerRow, so that the headings stand over their columns;
    // change both together.
    GameObject& heads = Child(background, "Headings", {0, 540});
    AddText(Child(heads, "Rate", {340, 0}), "رتبه", 38, {120, 60}, kDark);
    AddText(Child(heads, "Name", {90, 0}), "نام", 38, {380, 60}, kDark, TextAlign::Right);
    AddText(Child(heads, "Levels", {-170, 0}), "مرحله", 38, {140, 60}, kDark);
    AddText(Child(heads, "Coins", {-320, 0}), "سکه", 38, {160, 60}, kDark);
    // The names from "Background" down must spell LeaderBoard::kContentPath, or no rows are built
    // or cleared. Rows start at y 450, below the headings at 540.
    GameObject& content = Child(Child(Child(background, "Memberships", {0, 0}), "Viewport", {0, 0}), "Content", {0, 450});
    // The first child stays when the rows go: the place of the row template.
    Child(content, "GamerPanel", {0, 0}).SetActive(false);

    auto& board = w.AddComponent<LeaderBoard>();
    board.GamerPanel = GamerRow();
    board.currentGamer = Sprite{"ui/gamer_row_self"};
    board.otherGamers = Sprite{"ui/gamer_row"};
    board.TopGamersStars = {Sprite{"ui/rank_star_1"}, Sprite{"ui/rank_star_2"}, Sprite{"ui/rank_star_3"}};
    // These lengths are the row capacity. Left empty, the ranking would parse to no rows; if one
    // column were shorter, it would cut the list to its own length.
    board.IDs.resize(kLeaderboardRows);
    board.Names.resize(kLeaderboardRows);
    board.Levels.resize(kLeaderboardRows);
    board.Coins.resize(kLeaderboardRows);
    // Rows are 100 high, which leaves a gap of 12 between them.
    board.rowSpacing = 112;
    board.currentGamerFontColor = kLight;
    board.message = wiring.message;
    // May be empty, in which case the board activates its window itself.
    board.windowManager = wiring.openWindow;
    w.SetActive(false);
    return board;
}

// The UpdateGame component sits on an object of its own, "Version Check", which stays active,
// while the window it refers to is switched off at the end. On the window itself it would be
// inactive with it. The button is returned through `out` because the return value is the
// component.
UpdateGame& BuildUpdate(GameObject& canvas, GameObject& buttons, OnlineWindows& out, const OnlineWiring& wiring) {
    GameObject& w = AddWindow(canvas, "Update Window", "ui/small_window", {900, 900}, "نسخهٔ تازه", wiring);
    GameObject& background = *w.Find("Background");
    AddText(Child(background, "Text", {0, 80}), "نسخهٔ تازه‌ای از بازی آمده است.", 48, {720, 220}, kDark);
    GameObject& check = Child(canvas, "Version Check", {0, 0});
    auto& update = check.AddComponent<UpdateGame>();
    update.openUrl = wiring.openUrl;
    update.windowManager = wiring.openWindow;
    Ref<UpdateGame> u(update);
    AddButton(background, "Download", {0, -250}, "ui/button_green", {420, 150}, "به‌روزرسانی", [u] {
        if (u) u->DownloadNewVersion();
    });
    Ref<GameObject> window(w);
    GameObject& button = AddButton(buttons, "Update Button", {-320, -880}, "ui/button_blue", {360, 130}, "به‌روزرسانی",
                                   [window, wiring] { Open(wiring, window.get()); });
    // Starts hidden; the component receives it below as updateGameButton, and nothing in this
    // builder shows it again.
    button.SetActive(false);
    update.updateGame = w;
    update.updateGameButton = button;
    out.updateButton = button;
    w.SetActive(false);
    return update;
}

// The Commenting component sits on the window object itself, and the caller relies on that to find
// the window from the returned reference.
Commenting& BuildRating(GameObject& canvas, const OnlineWiring& wiring) {
    GameObject& w = AddWindow(canvas, "Rating Window", "ui/small_window", {900, 900}, "امتیاز شما", wiring);
    GameObject& background = *w.Find("Background");
    AddText(Child(background, "Text", {0, 160}), "بازی را دوست دارید؟ به آن ستاره بدهید.", 44, {720, 140}, kDark);
    auto& rating = w.AddComponent<Commenting>();
    rating.starFull = Sprite{"ui/star_full"};
    rating.StarFree = Sprite{"ui/star_free"};
    rating.openUrl = wiring.openUrl;
    Ref<Commenting> c(rating);
    GameObject& stars = Child(background, "Stars", {0, -20});
    // Five stars, 150 apart, run from x -300 to 300. Names count from 1, but the index given to
    // SwitchStar and used in starsImage counts from 0, so "Star 1" is index 0.
    for (int i = 0; i < 5; ++i) {
        const std::string name = "Star " + std::to_string(i + 1);
        GameObject& star = AddButton(stars, name.c_str(), {-300.f + 150.f * static_cast<float>(i), 0}, "ui/star_free",
                                     {130, 130}, "", [c, i] {
                                         if (c) c->SwitchStar(i);
                                     });
        rating.starsImage[static_cast<size_t>(i)] = star.GetComponent<Image>();
    }
    Ref<GameObject> window(w);
    // The rating is submitted before the window closes. If the component is gone, the click does
    // neither.
    AddButton(background, "Submit", {0, -250}, "ui/button_green", {420, 150}, "ثبت", [c, window, wiring] {
        if (!c) return;
        c->SubmitStar();
        Close(wiring, window.get());
    });
    w.SetActive(false);
    return rating;
}

}  // namespace

void OpenOnlineAddress(const std::string& url) { OpenExternalUrl(url, {"myket"}); }

// Shorthand for callers that have just a way to open addresses: the rest of the wiring keeps its
// defaults. The local `wiring` dies on return, which the handlers survive through their copies.
OnlineWindows BuildOnlineWindows(GameObject& canvas, std::function<void(const std::string&)> openUrl,
                                 GameObject* buttons) {
    OnlineWiring wiring;
    wiring.openUrl = std::move(openUrl);
    return BuildOnlineWindows(canvas, wiring, buttons);
}

OnlineWindows BuildOnlineWindows(GameObject& canvas, const OnlineWiring& wiring, GameObject* buttons) {
    OnlineWindows out;
    // Without a given parent the buttons get their own object at the canvas origin, so their
    // offsets mean the same as on the canvas.
    GameObject& row = buttons ? *buttons : Child(canvas, "Online Buttons", {0, 0});
    LeaderBoard& board = BuildLeaderboard(canvas, wiring);
    out.leaderBoard = board;
    // The button goes through the component rather than Open, so that the connection is checked
    // before the window appears.
    Ref<LeaderBoard> b(board);
    out.leaderboardButton = AddButton(row, "Leaderboard Button", {400, -800}, "ui/leaderboard_button", {150, 150}, "",
                                      [b] {
                                          if (b) b->CheckInternetAndShowLeaderboard();
                                      });
    // Writes out.updateButton as well as returning the component.
    out.updateGame = BuildUpdate(canvas, row, out, wiring);
    Commenting& rating = BuildRating(canvas, wiring);
    out.commenting = rating;
    Ref<GameObject> ratingWindow(rating.gameObject());
    out.ratingButton = AddButton(row, "Rating Button", {400, -640}, "ui/star_full", {130, 130}, "",
                                 [ratingWindow, wiring] { Open(wiring, ratingWindow.get()); });
    return out;
}
