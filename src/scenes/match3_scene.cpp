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
#include "level/reward_flight.h"
#include "presentation/board_camera.h"
#include "presentation/keyframe_player.h"
#include "presentation/ui_kit.h"
#include "presentation/ui_layout.h"
#include "platform/presentation.h"
#include "platform/runtime.h"
#include "progress/number_counter.h"
#include "progress/player_keys.h"
#include "progress/settings.h"
#include "scenes/match3_ads.h"
#include "scenes/match3_leaving.h"
#include "scenes/match3_tutorials.h"

using tav::AnimationClip;
using tav::Animator;
using tav::AudioClip;
using tav::AudioSource;
using tav::Camera;
using tav::Canvas;
using tav::ClipArea;
using tav::Color;
using tav::GameObject;
using tav::Image;
using tav::PlayerStore;
using tav::Ref;
using tav::Runtime;
using tav::Sprite;
using tav::SpriteRenderer;
using tav::Text;
using tav::Vec2;
using tav::WindowBackdrop;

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

constexpr Color kOnPlate = kTextOnPlate;
constexpr Color kOnRibbon = kTextOnRibbon;

// The level scene is built with the interface kit's helpers.
using ui::AddImage;
using ui::AddText;
using ui::Child;

// A goal icon with its tick (shown once reached) and its counter on the plate below.
struct GoalSlot {
    Image* icon;
    Text* counter;
};
GoalSlot AddGoal(GameObject& parent, const std::string& name, Vec2 at) {
    GameObject& o = Child(parent, name, at);
    Image& icon = AddImage(o, "", {96, 96});
    AddImage(Child(o, "Tick", {34, -30}, false), "ui/tick", {54, 54});
    Text& counter = AddText(Child(o, "Counter", {0, -90}), "0", 38, {150, 48}, kOnPlate);
    return {&icon, &counter};
}

// A counter of the win window: its label from the layout, its counting sound and steps.
NumberCounter& AddCounter(GameObject& o) {
    o.AddComponent<AudioSource>().clip = AudioClip{"counting", 0.1f};
    auto& counter = o.AddComponent<NumberCounter>();
    counter.label = o.GetComponent<Text>();
    counter.time = kCounterStep;
    counter.CounterEnd = AudioClip{"counter-end", 0.3f};
    return counter;
}

void ShowObject(const Ref<GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

// The board, its session and their sounds and content values.
LevelManager& BuildBoardAndSession(Runtime& rt, const Match3Content& content, SpriteRenderer& background) {
    GameObject& level = rt.CreateObject("Level");
    auto& grid = level.AddComponent<MyGrid>();
    grid.SetEnabled(false);  // the session enables it when the level starts
    level.AddComponent<ClipArea>().maxSortingOrder = PieceCatalog::kPieceSortingOrder;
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
    session.restrictFourPieceMatches = content.restrictFourPieceMatches;
    session.restrictFivePieceMatches = content.restrictFivePieceMatches;
    session.LevelCompleteScoreMultiplier = content.LevelCompleteScoreMultiplier;
    session.movesLeftScoreMultiplier = content.movesLeftScoreMultiplier;
    session.GoalComplete = AudioClip{"goal-complete", 0.6f};
    session.loseSound = AudioClip{"lose", 1.2f};
    session.backgroundObject = background;
    for (const char* name : {"ui/background_garden", "ui/background_night", "ui/background_tiles"})
        session.levelBackgrounds.push_back(Sprite{name});
    for (const char* name : kGoalIcons) session.GoalsTypes.push_back(Sprite{std::string("goals/") + name});
    return session;
}

// The canvas with the clips of its presentations.
Animator& BuildCanvas(Runtime& rt) {
    GameObject& canvasObject = rt.CreateObject("Canvas");
    canvasObject.AddComponent<Canvas>().sortingOrder = 10;
    auto& canvas = canvasObject.AddComponent<Animator>();
    // The presentations last as long as their clips in the animation data.
    const AnimationLibrary& clips = AnimationLibrary::Shipped();
    for (const char* state : {LevelManager::kCompleteLevel, LevelManager::kOutOfMove, LevelManager::kOutOfMoveBack,
                              LevelManager::kOutOfCoin, "Canvas-ExitIn", "Canvas-Exit-Out"})
        canvas.AddState(AnimationClip{state, clips.LengthOf(state, kWindowIn)});
    return canvas;
}

// The top bar: the move counter at the left, the goal panel at the right, the level below it.
void BuildTopBar(GameObject& canvasObject, LevelManager& session) {
    const AnimationLibrary& clips = AnimationLibrary::Shipped();
    // Positions follow the pictures: each window or panel names where its plates are.
    GameObject& top = Child(canvasObject, "Top Bar", {0, 775});
    session.PanelLeft = AddImage(Child(top, "Panel Left", {-385, 0}), "ui/move_counter", {280, 320});
    GameObject& movesObject = Child(top, "Moves", {-385, 30});
    Text& moves = AddText(movesObject, "0", 92, {170, 130}, kOnPlate);
    movesObject.AddComponent<Animator>().AddState(
        AnimationClip{LevelManager::kMoveCounterWarning, clips.LengthOf(LevelManager::kMoveCounterWarning, 0.4f)});
    session.MoveCounter = moves;
    AddText(Child(top, "Moves Caption", {-385, -92}), "حرکت", 34, {170, 56}, kOnRibbon);
    session.PanelRight = AddImage(Child(top, "Panel Right", {235, 15}), "ui/goal_panel", {560, 250});
    // Goal 1 takes the panel's right slot: the first thing a right-to-left reader sees.
    const GoalSlot goal1 = AddGoal(top, "Goal 1", {365, 40});
    const GoalSlot goal2 = AddGoal(top, "Goal 2", {105, 40});
    session.Goal1Sprite = *goal1.icon;
    session.Goal1Counter = *goal1.counter;
    session.Goal2Sprite = *goal2.icon;
    session.Goal2Counter = *goal2.counter;
    GameObject& levelLabel = Child(top, "Level", {235, -160});
    AddImage(levelLabel, "ui/level_label", {260, 78});
    AddText(Child(levelLabel, "Caption", {38, 2}), "مرحله", 36, {120, 56}, kOnPlate);
    Text& levelNumber = AddText(Child(levelLabel, "Level Number", {-62, 2}), "", 38, {90, 56}, kOnPlate);
    session.LevelNumberShower = levelNumber;
    // The theme's colour goes to the numbers on the cream plates.
    session.texts = {Ref<Text>(levelNumber), Ref<Text>(moves), Ref<Text>(goal1.counter), Ref<Text>(goal2.counter)};
}

void BuildQuickButtons(GameObject& canvasObject, LevelManager& session) {
    GameObject& quick = Child(canvasObject, "Quick Buttons", {-440, -870});
    session.quickButtonsClose = quick;
    session.SettingsBarClosed = AddImage(Child(quick, "Settings Bar Closed"), "ui/settings_button", {110, 110});
    session.SettingsBarOpened = AddImage(Child(quick, "Settings Bar Opened", {}, false), "", {140, 420});
}

// The win window and its three chained counters; the first counter is returned.
NumberCounter& BuildAwardWindow(const ui::Screen& screen, LevelManager& session) {
    // The win window (900 x 1180, laid out in data/ui/level_windows.json): the title on its
    // ribbon, the goal reward, the moves-left reward and the total on three plates (every row
    // counts coins; the total also holds the level's own coins, shown on a line above the
    // rows), the confirm button below them.
    GameObject& award = *screen.Find("Award");
    session.AwardWindow = award.GetComponent<Image>();
    award.AddComponent<AudioSource>().clip = AudioClip{"award", 1.0f};
    NumberCounter& counter1 = AddCounter(*screen.Find("Award/Counter1"));
    NumberCounter& counter2 = AddCounter(*screen.Find("Award/Counter2"));
    NumberCounter& counter3 = AddCounter(*screen.Find("Award/Counter3"));
    counter1.NextCounter = counter2.gameObject();
    counter2.NextCounter = counter3.gameObject();
    session.Counter1 = counter1;
    session.Counter2 = counter2;
    session.Counter3 = counter3;
    session.BaseRewardText = screen.Get<Text>("Award/Base Reward/Coins");
    // A One Shot level's extra stars stand beside the window's own.
    session.bigStar2 = screen.Get<Image>("Award/Big Star 2");
    session.bigStar3 = screen.Get<Image>("Award/Big Star 3");
    session.AdWindow = screen.Find("Award/Adv Window");
    // The balances above the window, where the credit flies after the confirm.
    auto& flight = award.AddComponent<RewardFlight>();
    flight.coinsBalance = screen.Get<Text>("Award/Coins Balance/Label");
    flight.starsBalance = screen.Get<Text>("Award/Stars Balance/Label");
    flight.coinsFrom = counter3.gameObject();
    flight.starsFrom = screen.Find("Award/Title");
    session.rewardFlight = flight;
    Ref<LevelManager> lm = session;
    screen.OnClick("Award/Submit", [lm] {
        if (lm) lm->WinBackToMainScene();
    });
    return counter1;
}

OutOfMove& BuildOutOfMoveWindow(const ui::Screen& screen, LevelManager& session) {
    Ref<LevelManager> lm = session;
    // The out-of-moves window (900 x 1180): the title, the goals still open (each with how
    // many are missing on a badge at its foot), the moves on offer, the buy button with its
    // price and the leave button; the balance below it, and the offers that come over the
    // moves plate: moves for a video, and not enough coins.
    GameObject& outOfMove = *screen.Find("Out Of Move");
    session.OutOfMove = outOfMove;
    session.OutOfMoveWindow = outOfMove.GetComponent<Image>();
    auto& panel = outOfMove.AddComponent<OutOfMove>();
    session.Goal1InOutOfMove = screen.Get<Image>("Out Of Move/Goal 1");
    session.Goal2InOutOfMove = screen.Get<Image>("Out Of Move/Goal 2");
    session.AdditonalMoves = screen.Get<Text>("Out Of Move/Moves");
    screen.OnClick("Out Of Move/Buy", [lm] {
        if (lm) lm->ConvertCoinToMove();
    });
    session.RequiredCoinsForThisPurchase = screen.Get<Text>("Out Of Move/Buy/Price");
    screen.OnClick("Out Of Move/Leave", [lm] {
        if (lm) lm->ShowAdvButtonRandomy();
    });
    Ref<OutOfMove> panelRef = panel;
    session.CloseButtonInOutOfMoveWindow = screen.Get<Image>("Out Of Move/Close");
    screen.OnClick("Out Of Move/Close", [panelRef] {
        if (panelRef) panelRef->Exit();
    });
    // Coins (hidden once spent on moves) and stars.
    session.Coin = screen.Get<Image>("Out Of Move/Coin");
    session.CoinsTotal = screen.Get<Text>("Out Of Move/Coins");
    session.StarTotal = screen.Get<Text>("Out Of Move/Stars");
    GameObject* byAdv = screen.Find("Out Of Move/Additional Move By Adv");
    session.additionalMoveByAdv = byAdv;
    panel.additionalMove = byAdv;
    GameObject* outOfCoin = screen.Find("Out Of Move/Out Of Coin");
    session.OutOfCoin = outOfCoin;
    panel.outOfCoin = outOfCoin;
    return panel;
}

GameObject& BuildExitWindow(const ui::Screen& screen, LevelManager& session) {
    // The exit window (900 x 1000): the goals given up and what leaving costs.
    GameObject& exitWindow = *screen.Find("Exit Window");
    session.ExitWindow = exitWindow.GetComponent<Image>();
    return exitWindow;
}

// The presentations show and hide their windows.
void WirePresentations(Animator& canvas, GameObject& award, GameObject& outOfMove, GameObject& blackPage,
                       GameObject& exitWindow, NumberCounter& counter1) {
    Ref<GameObject> awardRef = award, outOfMoveRef = outOfMove, blackRef = blackPage, exitRef = exitWindow;
    Ref<NumberCounter> firstCounter = counter1;
    Ref<RewardFlight> flightRef(award.GetComponent<RewardFlight>());
    canvas.OnStateEnter(LevelManager::kCompleteLevel, [awardRef, blackRef, firstCounter, flightRef] {
        ShowObject(blackRef, true);
        ShowObject(awardRef, true);
        if (flightRef) {
            const PlayerStore& store = flightRef->runtime().store();
            flightRef->ShowBalances(GetInt(store, keys::Coins), GetInt(store, keys::Stars));
        }
        if (firstCounter) firstCounter->gameObject().SetActive(true);
    });
    canvas.OnStateEnter(LevelManager::kOutOfMove, [outOfMoveRef, blackRef] {
        ShowObject(blackRef, true);
        ShowObject(outOfMoveRef, true);
    });
    // Back to play: the window goes at once, the dimming lifts with the clip, which then
    // switches the page off.
    canvas.OnStateEnter(LevelManager::kOutOfMoveBack, [outOfMoveRef] { ShowObject(outOfMoveRef, false); });
    canvas.OnStateEnter("Canvas-ExitIn", [exitRef, blackRef] {
        ShowObject(blackRef, true);
        ShowObject(exitRef, true);
    });
    canvas.OnStateEnter("Canvas-Exit-Out", [exitRef, blackRef] {
        ShowObject(blackRef, false);
        ShowObject(exitRef, false);
    });
}

// The settings that leave the level: the exit window's goals and leave button, the curtain.
void BuildLeaving(Runtime& rt, MyGrid& grid, Animator& canvas, GameObject& canvasObject, GameObject& exitWindow,
                  LevelManager& session, OutOfMove& panel) {
    GameObject& settingsObject = rt.CreateObject("Settings");
    auto& settings = settingsObject.AddComponent<Settings>();
    settings.Grid = grid;
    settings.Canvas = canvas;
    const ui::Screen window(exitWindow);
    settings.Goal1InExitWindow = window.Get<Image>("Goal 1");
    settings.Goal2InExitWindow = window.Get<Image>("Goal 2");
    Ref<Settings> settingsRef = settings;
    window.OnClick("Leave", [settingsRef] {
        if (settingsRef) settingsRef->LoadMainPage();
    });
    GameObject& curtainObject = Child(settingsObject, "Curtain", {}, false);
    curtainObject.AddComponent<Animator>().AddState(AnimationClip{Settings::kCloseCurtain, 1.0f});
    curtainObject.AddComponent<AudioSource>().clip = AudioClip{"curtain", 1.0f};
    settings.Curtain = *curtainObject.GetComponent<Animator>();
    session.settings = settings;
    panel.settings = settings;
    AddLevelLeavingButtons(canvasObject, settings);
    // The win window's total counter is built by now, with its video button and the out-of-moves offer.
    if (session.Counter3) AddLevelVideoOffers(rt, session, session.Counter3->gameObject());
}

// The camera fits the board between the top bar and the bottom of the screen, and one
// player shows what every animator of the scene plays.
void BuildLook(Runtime& rt, GameObject& cameraObject, MyGrid& grid, SpriteRenderer& background) {
    auto& fit = cameraObject.AddComponent<BoardCamera>();
    fit.grid = grid;
    fit.background = background;
    fit.area = ReferenceRect{-525, 525, -610, 565};  // below the top bar, above the booster bar
    rt.CreateObject("Animation").AddComponent<KeyframePlayer>();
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
    backgroundObject.AddComponent<WindowBackdrop>();  // a landscape window shows it on beside the game

    LevelManager& session = BuildBoardAndSession(rt, content, background);
    MyGrid& grid = *session.gameObject().GetComponent<MyGrid>();

    // ---- The interface ---------------------------------------------------------------------
    Animator& canvas = BuildCanvas(rt);
    GameObject& canvasObject = canvas.gameObject();
    BuildTopBar(canvasObject, session);
    BuildQuickButtons(canvasObject, session);
    // The in-game booster bar, its dimming page and the buy window, themed by difficulty;
    // under the end windows and their dimming page.
    const BoosterInterface boosters = BuildBoosterInterface(canvasObject, grid, content);
    BuildBoardTutorials(rt, grid, canvasObject);
    GameObject& buyBooster = boosters.buyWindow->gameObject();
    // The shop of a booster opens over a tutorial's box, as the end windows do.
    if (GameObject* shop = canvasObject.Find("Buy Booster")) shop->SetAsLastSibling();
    session.BuyBoosterWindow = *buyBooster.GetComponent<Image>();
    session.CloseButtonInBuyBoosterWindow = *buyBooster.Find("Close")->GetComponent<Image>();

    GameObject& blackPage = Child(canvasObject, "Black Page", {}, false);
    AddImage(blackPage, "ui/black_page", {1080, 1920}).color = Color{1, 1, 1, 0.6f};
    session.BlackPage = blackPage;

    // The end windows, over the dimming page.
    const ui::Screen windows = ui::BuildScreen(canvasObject, "level_windows");
    NumberCounter& counter1 = BuildAwardWindow(windows, session);
    GameObject& award = session.AwardWindow->gameObject();
    OutOfMove& panel = BuildOutOfMoveWindow(windows, session);
    GameObject& exitWindow = BuildExitWindow(windows, session);
    WirePresentations(canvas, award, panel.gameObject(), blackPage, exitWindow, counter1);

    BuildLeaving(rt, grid, canvas, canvasObject, exitWindow, session, panel);
    BuildLook(rt, cameraObject, grid, background);

    AddLevelSoundSwitches(rt, canvasObject, *session.settings);
    if (configure) configure(session.gameObject());
}

void PlayLevelByItself(GameObject& level, int levelNumber) {
    auto* session = level.GetComponent<LevelManager>();
    auto* player = level.GetComponent<AutoplayManager>();
    if (!session || !player) return;
    session->autoPlay = true;
    player->autoplayRange = true;
    player->autoplayFrom = player->autoplayTo = levelNumber;
    player->autoPlayRepeats = 1;
    player->logResult = false;
    player->timeScale = 1;
}
