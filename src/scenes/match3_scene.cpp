// The "Match3" scene: objects, components and the values that come with them.

#include "scenes/match3_scene.h"

#include <iterator>
#include <string>

#include "autoplay/autoplay_manager.h"
#include "board/my_grid.h"
#include "board/piece_catalog.h"
#include "level/booster_ui.h"
#include "level/level_manager.h"
#include "level/match3_content.h"
#include "presentation/board_camera.h"
#include "presentation/keyframe_player.h"
#include "platform/presentation.h"
#include "platform/runtime.h"
#include "progress/number_counter.h"
#include "progress/settings.h"

namespace tav {

namespace {

// The goal icons by goal type, as the art names them.
constexpr const char* kGoalIcons[] = {
    "yellow", "red", "pink", "blue", "green", "rocket", "bomb", "paper_plane", "lighting", "bubble",
    "stone", "cake_yazdi", "mario_head", "bot_head", "bamie", "badam", "chicken", "popcorn", "sohan", "aghigh",
    "gift_box", "pistachio", "doughnut", "date", "biscuit", "sunflower_seed", "gift_box_empty", "carpet"};
static_assert(std::size(kGoalIcons) == LevelManager::kGoalTypeCount);

// Lengths of the interface's presentations, in seconds.
constexpr float kWindowIn = 0.5f;
constexpr float kCounterStep = 0.01f;  // one step a frame

GameObject& Child(GameObject& parent, const std::string& name, Vec2 at = {}, bool active = true) {
    GameObject& o = parent.CreateChild(name);
    o.transform.position = {at.x, at.y, 0};
    o.SetActive(active);
    return o;
}

Image& AddImage(GameObject& o, const std::string& sprite, Vec2 size) {
    auto& image = o.AddComponent<Image>();
    image.sprite = Sprite{sprite};
    image.size = size;
    return image;
}

Text& AddText(GameObject& o, const std::string& text, float fontSize = 48, Vec2 size = {300, 90}) {
    auto& label = o.AddComponent<Text>();
    label.text = text;
    label.fontSize = fontSize;
    label.size = size;
    return label;
}

Button& AddButton(GameObject& o, const std::string& sprite, Vec2 size, std::function<void()> onClick) {
    AddImage(o, sprite, size);
    auto& button = o.AddComponent<Button>();
    button.AddListener(std::move(onClick));
    return button;
}

// A goal icon with its tick (shown once reached) and its counter.
struct GoalSlot {
    Image* icon;
    Text* counter;
};
GoalSlot AddGoal(GameObject& parent, const std::string& name, Vec2 at) {
    GameObject& o = Child(parent, name, at);
    Image& icon = AddImage(o, "", {110, 110});
    AddImage(Child(o, "Tick", {30, -30}, false), "ui/tick", {60, 60});
    Text& counter = AddText(Child(o, "Counter", {0, -80}), "0", 44, {140, 60});
    return {&icon, &counter};
}

NumberCounter& AddCounter(GameObject& parent, const std::string& name, Vec2 at) {
    GameObject& o = Child(parent, name, at, false);
    AddText(o, "0", 64, {300, 90});
    o.AddComponent<AudioSource>().clip = AudioClip{"counting", 0.1f};
    auto& counter = o.AddComponent<NumberCounter>();
    counter.time = kCounterStep;
    counter.CounterEnd = AudioClip{"counter-end", 0.3f};
    return counter;
}

void ShowObject(const Ref<GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

}  // namespace

void BuildMatch3Scene(Runtime& rt, const std::function<void(GameObject& level)>& configure) {
    const Match3Content content = Match3ContentFromAssets();

    GameObject& cameraObject = rt.CreateObject("Main Camera");
    cameraObject.AddComponent<Camera>().orthographicSize = 8;

    GameObject& backgroundObject = rt.CreateObject("Background");
    auto& background = backgroundObject.AddComponent<SpriteRenderer>();
    background.sortingOrder = -100;
    background.size = {10, 18};

    // ---- The board and its session -----------------------------------------------------
    GameObject& level = rt.CreateObject("Level");
    auto& grid = level.AddComponent<MyGrid>();
    grid.SetEnabled(false);  // the session enables it when the level starts
    PieceCatalog::Shipped().ConfigureBoard(grid);
    auto& session = level.AddComponent<LevelManager>();
    level.AddComponent<AutoplayManager>();
    level.AddComponent<AudioSource>().SetEnabled(false);
    grid.LM = session;

    GameObject& matchAudios = Child(level, "Match Audios", {}, false);
    for (int i = 0; i < 6; ++i)
        matchAudios.CreateChild("Match " + std::to_string(i + 1)).AddComponent<AudioSource>().clip =
            AudioClip{"match-" + std::to_string(i + 1), 0.25f, 1.0f + 0.12f * static_cast<float>(i)};
    grid.MatchAudios = matchAudios;
    session.MatchAudios = matchAudios;
    grid.SpecialPieceCreateAudio = AudioClip{"special-created", 0.4f};
    grid.ClearAllPieceAudio = AudioClip{"clear-all", 0.8f};
    grid.impossibleMove = AudioClip{"refused", 0.2f};

    session.useProgressStore = true;
    session.timeBetweenMoves = content.timeBetweenMoves;
    session.difficultyLevels = content.difficultyLevels;
    session.enableDifficultyLevels = !content.difficultyLevels.empty();
    session.requiredCoinsList = content.requiredCoinsList;
    session.extraMovesFromPurchases = content.extraMovesFromPurchases;
    session.LevelCompleteScoreMultiplier = content.LevelCompleteScoreMultiplier;
    session.movesLeftScoreMultiplier = content.movesLeftScoreMultiplier;
    session.GoalComplete = AudioClip{"goal-complete", 0.6f};
    session.loseSound = AudioClip{"lose", 1.2f};
    session.backgroundObject = background;
    for (const char* name : {"ui/background_garden", "ui/background_night", "ui/background_tiles"})
        session.levelBackgrounds.push_back(Sprite{name});
    for (const char* name : kGoalIcons) session.GoalsTypes.push_back(Sprite{std::string("goals/") + name});

    // ---- The interface ---------------------------------------------------------------------
    GameObject& canvasObject = rt.CreateObject("Canvas");
    canvasObject.AddComponent<Canvas>().sortingOrder = 10;
    auto& canvas = canvasObject.AddComponent<Animator>();
    for (const char* state : {LevelManager::kCompleteLevel, LevelManager::kOutOfMove, LevelManager::kOutOfMoveBack,
                              LevelManager::kOutOfCoin, "Canvas-ExitIn", "Canvas-Exit-Out"})
        canvas.AddState(AnimationClip{state, kWindowIn});

    GameObject& top = Child(canvasObject, "Top Bar", {0, 820});
    session.PanelLeft = AddImage(Child(top, "Panel Left", {-300, 0}), "ui/move_counter", {280, 300});
    session.PanelRight = AddImage(Child(top, "Panel Right", {300, 0}), "ui/goal_panel", {560, 240});
    Text& levelNumber = AddText(Child(top, "Level Number", {-400, 60}), "", 40);
    session.LevelNumberShower = levelNumber;
    GameObject& movesObject = Child(top, "Moves", {-300, -20});
    Text& moves = AddText(movesObject, "0", 80, {200, 110});
    movesObject.AddComponent<Animator>().AddState(AnimationClip{LevelManager::kMoveCounterWarning, 0.4f});
    session.MoveCounter = moves;
    const GoalSlot goal1 = AddGoal(top, "Goal 1", {200, 0});
    const GoalSlot goal2 = AddGoal(top, "Goal 2", {380, 0});
    session.Goal1Sprite = *goal1.icon;
    session.Goal1Counter = *goal1.counter;
    session.Goal2Sprite = *goal2.icon;
    session.Goal2Counter = *goal2.counter;
    session.texts = {Ref<Text>(levelNumber), Ref<Text>(moves), Ref<Text>(goal1.counter), Ref<Text>(goal2.counter)};

    GameObject& quick = Child(canvasObject, "Quick Buttons", {-430, -860});
    session.quickButtonsClose = quick;
    session.SettingsBarClosed = AddImage(Child(quick, "Settings Bar Closed"), "", {140, 140});
    session.SettingsBarOpened = AddImage(Child(quick, "Settings Bar Opened", {}, false), "", {140, 420});

    // The in-game booster bar, its dimming page and the buy window, themed by difficulty;
    // under the end windows and their dimming page.
    const BoosterInterface boosters = BuildBoosterInterface(canvasObject, grid, content);
    GameObject& buyBooster = boosters.buyWindow->gameObject();
    session.BuyBoosterWindow = *buyBooster.GetComponent<Image>();
    session.CloseButtonInBuyBoosterWindow = *buyBooster.Find("Close")->GetComponent<Image>();

    GameObject& blackPage = Child(canvasObject, "Black Page", {}, false);
    AddImage(blackPage, "", {1080, 1920}).color = Color{0, 0, 0, 0.6f};
    session.BlackPage = blackPage;

    // The win window.
    GameObject& award = Child(canvasObject, "Award", {}, false);
    session.AwardWindow = AddImage(award, "ui/win_window", {900, 1100});
    award.AddComponent<AudioSource>().clip = AudioClip{"award", 1.0f};
    NumberCounter& counter1 = AddCounter(award, "Counter1", {120, 160});
    NumberCounter& counter2 = AddCounter(award, "Counter2", {120, 40});
    NumberCounter& counter3 = AddCounter(award, "Counter3", {120, -100});
    counter1.NextCounter = counter2.gameObject();
    counter2.NextCounter = counter3.gameObject();
    session.Counter1 = counter1;
    session.Counter2 = counter2;
    session.Counter3 = counter3;
    session.bigStar2 = AddImage(Child(award, "Big Star 2", {-160, 420}, false), "ui/star", {200, 200});
    session.bigStar3 = AddImage(Child(award, "Big Star 3", {160, 420}, false), "ui/star", {200, 200});
    session.AdWindow = Child(award, "Adv Window", {0, -330}, false);
    AddImage(*session.AdWindow, "ui/button_blue", {600, 160});
    Ref<LevelManager> lm = session;
    AddButton(Child(award, "Submit", {0, -460}), "ui/button_green", {360, 140}, [lm] {
        if (lm) lm->WinBackToMainScene();
    });

    // The out-of-moves window.
    GameObject& outOfMove = Child(canvasObject, "Out Of Move", {}, false);
    session.OutOfMove = outOfMove;
    session.OutOfMoveWindow = AddImage(outOfMove, "ui/out_of_moves_window", {900, 1100});
    auto& panel = outOfMove.AddComponent<OutOfMove>();
    session.Goal1InOutOfMove = AddImage(Child(outOfMove, "Goal 1", {-90, 200}), "", {120, 120});
    session.Goal2InOutOfMove = AddImage(Child(outOfMove, "Goal 2", {90, 200}), "", {120, 120});
    session.RequiredCoinsForThisPurchase = AddText(Child(outOfMove, "Price", {80, -120}), "0", 56);
    session.AdditonalMoves = AddText(Child(outOfMove, "Moves", {0, 40}), "0", 72);
    session.Coin = AddImage(Child(outOfMove, "Coin", {-120, 330}), "ui/coin", {80, 80});
    session.CoinsTotal = AddText(Child(outOfMove, "Coins", {0, 330}), "0", 48);
    session.StarTotal = AddText(Child(outOfMove, "Stars", {250, 330}), "0", 48);
    AddButton(Child(outOfMove, "Buy", {0, -240}), "ui/button_green", {420, 140}, [lm] {
        if (lm) lm->ConvertCoinToMove();
    });
    AddButton(Child(outOfMove, "Leave", {0, -400}), "ui/button_red", {360, 120}, [lm] {
        if (lm) lm->ShowAdvButtonRandomy();
    });
    Ref<OutOfMove> panelRef = panel;
    session.CloseButtonInOutOfMoveWindow =
        *AddButton(Child(outOfMove, "Close", {380, 440}), "", {110, 110}, [panelRef] {
             if (panelRef) panelRef->Exit();
         }).GetComponent<Image>();
    session.CloseButtonInOutOfMoveWindow->sprite = Sprite{"ui/button_red"};
    GameObject& byAdv = Child(outOfMove, "Additional Move By Adv", {0, -40}, false);
    AddImage(byAdv, "ui/button_blue", {600, 160});
    session.additionalMoveByAdv = byAdv;
    panel.additionalMove = byAdv;
    GameObject& outOfCoin = Child(outOfMove, "Out Of Coin", {0, -40}, false);
    AddImage(outOfCoin, "ui/out_of_coins_panel", {600, 300});
    session.OutOfCoin = outOfCoin;

    GameObject& exitWindow = Child(canvasObject, "Exit Window", {}, false);
    session.ExitWindow = AddImage(exitWindow, "", {900, 900});

    // The presentations show and hide their windows.
    Ref<GameObject> awardRef = award, outOfMoveRef = outOfMove, blackRef = blackPage, exitRef = exitWindow;
    Ref<NumberCounter> firstCounter = counter1;
    canvas.OnStateEnter(LevelManager::kCompleteLevel, [awardRef, blackRef, firstCounter] {
        ShowObject(blackRef, true);
        ShowObject(awardRef, true);
        if (firstCounter) firstCounter->gameObject().SetActive(true);
    });
    canvas.OnStateEnter(LevelManager::kOutOfMove, [outOfMoveRef, blackRef] {
        ShowObject(blackRef, true);
        ShowObject(outOfMoveRef, true);
    });
    canvas.OnStateEnter(LevelManager::kOutOfMoveBack, [outOfMoveRef, blackRef] {
        ShowObject(blackRef, false);
        ShowObject(outOfMoveRef, false);
    });
    canvas.OnStateEnter("Canvas-ExitIn", [exitRef, blackRef] {
        ShowObject(blackRef, true);
        ShowObject(exitRef, true);
    });
    canvas.OnStateEnter("Canvas-Exit-Out", [exitRef, blackRef] {
        ShowObject(blackRef, false);
        ShowObject(exitRef, false);
    });

    // ---- Leaving the level -------------------------------------------------------------------
    GameObject& settingsObject = rt.CreateObject("Settings");
    auto& settings = settingsObject.AddComponent<Settings>();
    settings.Grid = grid;
    settings.Canvas = canvas;
    settings.Goal1InExitWindow = AddImage(Child(exitWindow, "Goal 1", {-90, 120}), "", {120, 120});
    settings.Goal2InExitWindow = AddImage(Child(exitWindow, "Goal 2", {90, 120}), "", {120, 120});
    Ref<Settings> settingsRef = settings;
    AddButton(Child(exitWindow, "Leave", {0, -250}), "ui/button_red", {360, 120}, [settingsRef] {
        if (settingsRef) settingsRef->LoadMainPage();
    });
    GameObject& curtainObject = Child(settingsObject, "Curtain", {}, false);
    curtainObject.AddComponent<Animator>().AddState(AnimationClip{Settings::kCloseCurtain, 1.0f});
    curtainObject.AddComponent<AudioSource>().clip = AudioClip{"curtain", 1.0f};
    settings.Curtain = *curtainObject.GetComponent<Animator>();
    session.settings = settings;
    panel.settings = settings;

    // ---- The look ----------------------------------------------------------------------------
    // The camera fits the board between the top bar and the bottom of the screen, and one
    // player shows what every animator of the scene plays.
    auto& fit = cameraObject.AddComponent<BoardCamera>();
    fit.grid = grid;
    fit.background = background;
    fit.area = ReferenceRect{-525, 525, -660, 560};  // below the top bar, above the booster bar
    rt.CreateObject("Animation").AddComponent<KeyframePlayer>();

    if (configure) configure(level);
}

}  // namespace tav
