// The "MainPage" scene: the garden the camera pans over, the page's interface
// from data/ui/main_page.json, and the wiring of its buttons and windows.

#include "scenes/main_page_scene.h"

#include <string>

#include "ads/adv_manager.h"
#include "level/goal_icons.h"
#include "level/intro_to_match3_window.h"
#include "level/match3_content.h"
#include "online/initial_upload.h"
#include "online/online_windows.h"
#include "platform/input.h"
#include "platform/services.h"
#include "platform/presentation.h"
#include "platform/runtime.h"
#include "presentation/keyframe_player.h"
#include "presentation/pan_zoom.h"
#include "presentation/persian_digits.h"
#include "presentation/ui_kit.h"
#include "presentation/ui_layout.h"
#include "presentation/window_manager.h"
#include "scenes/intro_window_tutorials.h"
#include "scenes/main_page_ads.h"
#include "scenes/main_page_story.h"
#include "scenes/main_page_tutorials.h"
#include "scenes/main_page_windows.h"
#include "scenes/renovation_windows.h"
#include "progress/award.h"
#include "progress/lives_manager.h"
#include "progress/lucky_spin.h"
#include "progress/main_page_settings.h"
#include "progress/message_manager.h"
#include "progress/number_counter.h"
#include "progress/store.h"
#include "progress/player_keys.h"
#include "progress/profile.h"
#include "progress/test_panel.h"
#include "tutorials/event_manager.h"

using tav::AnimationClip;
using tav::Animator;
using tav::AudioClip;
using tav::AudioSource;
using tav::Button;
using tav::Camera;
using tav::Canvas;
using tav::Color;
using tav::Component;
using tav::GameObject;
using tav::Image;
using tav::PlayerStore;
using tav::ReadTextAsset;
using tav::Ref;
using tav::Runtime;
using tav::Sprite;
using tav::SpriteRenderer;
using tav::Text;
using tav::Vec2;
using tav::WindowBackdrop;

namespace {

// The garden in world units: 24 x 36 around the origin. The camera's centre stays
// inside a box small enough that even the widest view shows garden to its edges.
constexpr Vec2 kGardenSize{24, 36};
constexpr float kCameraSize = 8, kZoomMin = 4, kZoomMax = 10;
constexpr Bounds kCameraBounds{{0, 0}, {12.8f, 16}};
constexpr Vec2 kHousePlot{0, 2};  // where the view opens
constexpr int kCurtainOrder = 1000;

// What the page's parts reach each other by.
struct Page {
    Runtime& rt;
    ui::Screen screen;
    Ref<WindowManager> windows;
    Ref<PanZoom> camera;
    Ref<AudioSource> music;

    GameObject* Window(const char* name) const { return screen.Find(name); }
    void Open(const char* name) const {
        if (GameObject* w = Window(name); w && windows) windows->OpenWindow(*w);
    }
    void Close(const char* name) const {
        if (GameObject* w = Window(name); w && windows && w->activeSelf()) windows->CloseWindow(*w);
    }
    // Every button of the window's panel called "Close" closes it.
    void Closable(const char* name) const {
        const std::string path = std::string(name) + "/Panel/Close";
        if (screen.Find(path)) screen.OnClick(path, [*this, name] { Close(name); });
    }
};

// ---- The world ---------------------------------------------------------------------

Ref<PanZoom> BuildGarden(Runtime& rt) {
    GameObject& cameraObject = rt.CreateObject("Main Camera");
    auto& camera = cameraObject.AddComponent<Camera>();
    camera.orthographicSize = kCameraSize;
    camera.background = Color{0.56f, 0.83f, 0.96f, 1};
    cameraObject.transform.position = {kHousePlot.x, kHousePlot.y, 0};
    auto& panZoom = cameraObject.AddComponent<PanZoom>();
    panZoom.zoomOutMin = kZoomMin;
    panZoom.zoomOutMax = kZoomMax;
    panZoom.EnvironmentBounds = kCameraBounds;

    GameObject& backdropObject = rt.CreateObject("Backdrop");
    backdropObject.AddComponent<WindowBackdrop>();  // a landscape window shows the garden on beside the page
    auto& backdrop = backdropObject.AddComponent<SpriteRenderer>();
    backdrop.sprite = Sprite{"ui/main_page_garden"};
    backdrop.size = kGardenSize;
    backdrop.sortingOrder = -100;
    return panZoom;
}

// ---- Sound -----------------------------------------------------------------------------

Ref<AudioSource> BuildSound(Runtime& rt) {
    GameObject& sfx = rt.CreateObject("SFX");
    sfx.AddComponent<AudioSource>();
    sfx.AddComponent<SFXManager>();

    auto& music = rt.CreateObject("Music").AddComponent<AudioSource>();
    music.clip = AudioClip{"music/main page", 1.0f};
    music.loop = true;
    music.playOnAwake = GetInt(rt.store(), keys::Music) == 1;
    return music;
}

// ---- The interface ----------------------------------------------------------------------

void WireSettingsAndExit(const Page& page) {
    page.screen.OnClick("Generals/Settings", [page] { page.Open("Settings Window"); });
    page.Closable("Settings Window");
    page.screen.OnClick("Settings Window/Panel/Exit", [page] {
        page.Close("Settings Window");
        page.Open("Exit Window");
    });
    page.screen.OnClick("Settings Window/Panel/Test Panel", [page] {
        page.Close("Settings Window");
        page.Open("Test Panel");
    });
    page.screen.OnClick("Exit Window/Panel/Stay", [page] { page.Close("Exit Window"); });
}

Ref<MessageManager> WireMessages(const Page& page) {
    GameObject* window = page.Window("Message Window");
    if (!window) return {};
    auto& messages = window->AddComponent<MessageManager>();
    messages.windowManager = page.windows;
    messages.title = page.screen.Get<Text>("Message Window/Panel/Title");
    messages.text = page.screen.Get<Text>("Message Window/Panel/Text");
    Ref<MessageManager> ref(messages);
    for (int i = 0; i < MessageManager::kButtonCount; ++i) {
        const std::string path = "Message Window/Panel/Button " + std::to_string(i);
        messages.buttons.emplace_back(page.screen.Find(path));
        // Every button closes the window; those that lead elsewhere (the store, a video
        // again) add their own action (WireShop, WireVideos).
        page.screen.OnClick(path, [ref] {
            if (ref) ref->CloseWindow();
        });
    }
    return ref;
}

void WireTestPanel(const Page& page) {
    GameObject* window = page.Window("Test Panel");
    if (!window) return;
    auto& panel = window->AddComponent<TestPanel>();
    panel.starsInUI = page.screen.Get<Text>("Test Panel/Panel/Stars");
    panel.CoinsOnStoreUI = page.screen.Get<Text>("Test Panel/Panel/Coins");
    panel.paperMoneyOnStoreUI = page.screen.Get<Text>("Test Panel/Panel/Paper Money");
    Ref<TestPanel> ref(panel);
    const std::pair<const char*, void (TestPanel::*)()> buttons[] = {
        {"Increase Star", &TestPanel::IncreaseStar},
        {"Decrease Star", &TestPanel::DecreaseStar},
        {"Increase Coin", &TestPanel::IncreaseCoin},
        {"Decrease Coin", &TestPanel::DecreaseCoin},
        {"Increase Papermoney", &TestPanel::IncreasePapermoney},
        {"Decrease Papermoney", &TestPanel::DecreasePapermoney},
        {"Increase Speed", &TestPanel::IncreaseSpeed},
        {"Decrease Cutscene Number", &TestPanel::DecreaseCutsceneNumber},
    };
    for (const auto& button : buttons) {
        const auto op = button.second;
        page.screen.OnClick(std::string("Test Panel/Panel/") + button.first, [ref, op, page] {
            if (ref) (ref.get()->*op)();
            // The page's own balances follow what the panel changed.
            const PlayerStore& store = page.rt.store();
            page.screen.SetText("Generals/Top Bar/Coins", PersianNumber(GetInt(store, keys::Coins)));
            page.screen.SetText("Generals/Top Bar/Stars", PersianNumber(GetInt(store, keys::Stars)));
            page.screen.SetText("Generals/Top Bar/Paper Money", PersianNumber(GetInt(store, keys::PaperMoney)));
        });
    }
    page.Closable("Test Panel");
}

// The lucky spin (from level 16) and the store (from the top bar's pluses and its
// button), in the screen's "Shop" so that the message window comes over them.
void WireShop(const Page& page) {
    GameObject* shop = page.screen.Find("Shop");
    if (!shop) return;
    const SpinStoreContent content = SpinStoreContentFromAssets();
    LuckySpin& spin = BuildLuckySpinWindow(*shop, content);
    class Store& store = BuildStoreWindow(*shop, content);
    store.Generals = page.screen.Find("Generals");
    store.coinsOnGeneralUI = page.screen.Get<Text>("Generals/Top Bar/Coins/Label");
    store.paperMoneyOnGeneralUI = page.screen.Get<Text>("Generals/Top Bar/Paper Money/Label");
    store.isometricCamera = Ref<Component>(page.camera.get());
    spin.isoCamera = Ref<Component>(page.camera.get());
    // The award window of the wheel's prizes refreshes the top bar's balances.
    if (auto* award = page.screen.Get<Award>("Shop/Spin Award")) {
        award->coins = page.screen.Get<Text>("Generals/Top Bar/Coins/Label");
        award->stars = page.screen.Get<Text>("Generals/Top Bar/Stars/Label");
    }
    Ref<MessageManager> messages;
    if (GameObject* w = page.Window("Message Window")) messages = w->GetComponent<MessageManager>();
    spin.showMessage = [messages](const std::string& type) {
        if (messages) messages->ShowMessage(type);
    };
    Ref<class Store> storeRef(store);
    auto open = [storeRef](const char* panel) {
        return [storeRef, panel] {
            if (storeRef) OpenStore(*storeRef, panel);
        };
    };
    page.screen.OnClick("Generals/Top Bar/Coins/Plus", open("Coins Complete"));
    page.screen.OnClick("Generals/Top Bar/Paper Money/Plus", open("Paper Money Complete"));
    page.screen.OnClick("Generals/Store", open("General"));
    // The message window's "buy coins" (under "Not Enough Coin") leads to the coin packs.
    page.screen.OnClick("Message Window/Panel/Button 3", open("Coins Complete"));
    Ref<GameObject> spinWindow(spin.gameObject());
    page.screen.OnClick("Generals/Features/Lucky Spin", [page, spinWindow] {
        if (spinWindow && page.windows) page.windows->OpenWindow(*spinWindow);
    });
    ui::Show(Ref<GameObject>(page.screen.Find("Generals/Features/Lucky Spin")),
             GetInt(page.rt.store(), keys::FinalLevel) > 15);
}

std::function<void(GameObject&)> Opener(const Page& page) {
    Ref<WindowManager> windows = page.windows;
    return [windows](GameObject& w) {
        if (windows) windows->OpenWindow(w);
    };
}
std::function<void(GameObject&)> Closer(const Page& page) {
    Ref<WindowManager> windows = page.windows;
    return [windows](GameObject& w) {
        if (windows && w.activeSelf()) windows->CloseWindow(w);
    };
}

// A counter of a top-bar balance, counting on the chip's label: an object of its own
// (hidden until its turn) under "Balance Counters", outside "Generals", so that showing
// the page's interface again does not count a balance anew from an old target.
Ref<NumberCounter> BalanceCounter(const Page& page, GameObject& counters, const std::string& chip) {
    Text* label = page.screen.Get<Text>(chip + "/Label");
    if (!label) return {};
    GameObject& holder = ui::Child(counters, chip.substr(chip.rfind('/') + 1), {}, false);
    holder.AddComponent<AudioSource>().clip = AudioClip{"counting", 0.1f};
    auto& counter = holder.AddComponent<NumberCounter>();
    counter.label = label;
    counter.CounterEnd = AudioClip{"counter-end", 0.3f};
    return counter;
}

// The switchboard: level, balances counted up after a level, version, the feature
// buttons by level, the sound switches, the back key's exit window.
Ref<MainPageSettings> WireMainPageSettings(const Page& page, GameObject& canvas, Ref<EventManager> events) {
    auto& settings = canvas.AddComponent<MainPageSettings>();
    const ui::Screen& s = page.screen;
    settings.LevelNumberShower = s.Get<Text>("Generals/Top Bar/Level/Level Number");
    settings.Coins = s.Get<Text>("Generals/Top Bar/Coins/Label");
    settings.Stars = s.Get<Text>("Generals/Top Bar/Stars/Label");
    settings.PaperMoney = s.Get<Text>("Generals/Top Bar/Paper Money/Label");
    settings.VersionCode = s.Get<Text>("Generals/Version Code");
    settings.exit = s.Find("Exit Window");
    settings.openWindow = Opener(page);
    settings.closeWindow = Closer(page);
    settings.eventManager = events;
    settings.MusicPlayer = page.music;
    settings.MusicImage = s.Get<Image>("Settings Window/Panel/Music");
    settings.MusicOn = Sprite{"ui/music_on"};
    settings.MusicOff = Sprite{"ui/music_off"};
    // The sound-effect player (SFXManager takes it when it wakes, after the scene is built).
    if (GameObject* sfx = page.rt.Find("SFX")) settings.SFXPlayer = sfx->GetComponent<AudioSource>();
    settings.AudioEffectsImage = s.Get<Image>("Settings Window/Panel/Audio Effects");
    settings.AudioEffectsOn = Sprite{"ui/effects_on"};
    settings.AudioEffectsOff = Sprite{"ui/effects_off"};
    settings.LuckySpin = s.Find("Generals/Features/Lucky Spin");
    settings.Adv = s.Find("Generals/Features/Adv");
    GameObject& counters = ui::Child(canvas, "Balance Counters");
    settings.coinsCounter = BalanceCounter(page, counters, "Generals/Top Bar/Coins");
    settings.starsCounter = BalanceCounter(page, counters, "Generals/Top Bar/Stars");
    settings.paperMoneyCounter = BalanceCounter(page, counters, "Generals/Top Bar/Paper Money");
    Ref<MainPageSettings> ref(settings);
    s.OnClick("Settings Window/Panel/Music", [ref] {
        if (ref) ref->SwitchMusic();
    });
    s.OnClick("Settings Window/Panel/Audio Effects", [ref] {
        if (ref) ref->SwitchAudioEffects();
    });
    s.OnClick("Exit Window/Panel/Quit", [ref] {
        if (ref) ref->Exit();
    });
    // The maker's other games and the game's channel, by their names in the content's list.
    for (const char* name : {"Other Games", "Channel"})
        s.OnClick(std::string("Generals/Links/") + name, [ref, name] {
            if (ref) ref->OpenURL(name);
        });
    return ref;
}

// Lives: the heart with its count and count-down, the refill window.
Ref<LivesManager> WireLives(const Page& page, const Ref<MainPageSettings>& settings) {
    GameObject* livesObject = page.screen.Find("Generals/Lives");
    if (!livesObject) return {};
    const ui::Screen& s = page.screen;
    auto& lives = livesObject->AddComponent<LivesManager>();
    lives.liveOnUI = s.Get<Text>("Generals/Lives/Count");
    lives.liveOnRefillWindow = s.Get<Text>("Refill Window/Panel/Lives");
    lives.timerAndAddLives = s.Find("Generals/Lives/Timer And Add Lives");
    lives.heart = s.Get<Image>("Generals/Lives/Heart");
    lives.livesIsComplete = s.Find("Generals/Lives/Lives Is Complete");
    lives.RefillWindow = s.Find("Refill Window");
    lives.timerOnUI = s.Get<Text>("Generals/Lives/Timer And Add Lives/Timer");
    lives.timerOnRefillWindow = s.Get<Text>("Refill Window/Panel/Timer");
    lives.coinsOnUI = s.Get<Text>("Refill Window/Panel/Coins/Label");
    lives.notEnoughCoin = s.Find("Refill Window/Panel/Not Enough Coin");
    lives.EnvironmentCamera = Ref<Component>(page.camera.get());
    lives.heartIsFull = Sprite{"ui/heart"};
    lives.heartIsNotFull = Sprite{"ui/heart_empty"};
    lives.openWindow = Opener(page);
    lives.closeWindow = Closer(page);
    Ref<LivesManager> ref(lives);
    s.OnClick("Generals/Lives/Timer And Add Lives", [ref] {
        if (ref) ref->OpenRefillWindow();
    });
    s.OnClick("Refill Window/Panel/Refill", [ref, settings] {
        if (!ref) return;
        ref->ConvertCoinsToLives();
        if (settings) settings->AddCoins(0);  // the top bar shows what the refill cost
    });
    page.Closable("Refill Window");
    return ref;
}

// The level-start window: the next level's goals, the booster choice, the extra-moves
// video and the play button that loads the level behind the curtain.
void WireStartWindow(const Page& page, const Ref<LivesManager>& lives, const Ref<AdvManager>& adv,
                     const Ref<Animator>& curtain) {
    GameObject* windowObject = page.Window("Intro Window");
    if (!windowObject) return;
    const ui::Screen& s = page.screen;
    const std::string panel = "Intro Window/Panel/";
    auto& intro = windowObject->AddComponent<IntroToMatch3Window>();
    intro.CurtainSound = AudioClip{"curtain", 1.0f};
    intro.generalUI = {Ref<GameObject>(s.Find("Generals"))};
    intro.introUI = *windowObject;
    intro.mainCamera = Ref<Component>(page.camera.get());
    intro.LevelNumber = s.Get<Text>(panel + "Level Number");
    intro.LevelNumberCaption = "مرحله ";
    intro.Goal1Sprite = s.Get<Image>(panel + "Goal 1");
    intro.Goal1Counter = s.Get<Text>(panel + "Goal 1/Badge/Counter");
    intro.Goal2Sprite = s.Get<Image>(panel + "Goal 2");
    intro.Goal2Counter = s.Get<Text>(panel + "Goal 2/Badge/Counter");
    intro.GoalsTypes = GoalIconSprites();
    intro.textFile = ReadTextAsset("levels.csv");
    intro.curtainFull = curtain;
    intro.refillLives = s.Find("Refill Window");
    intro.window = s.Get<Image>("Intro Window/Panel");
    intro.closeButton = s.Get<Image>(panel + "Close");
    intro.difficultyLevels = Match3ContentFromAssets().difficultyLevels;
    intro.AddMovementByAdvButton = s.Find(panel + "Add Movement By Adv");
    intro.submitButton = s.Get<Button>(panel + "Play");
    intro.noLevel = s.Find("No Level");
    intro.advManager = adv;
    intro.openWindow = Opener(page);
    intro.playSFX = [](const AudioClip& clip) { SFXManager::PlaySFX(clip); };
    GameObject* boosters[3] = {};
    Text* counts[3] = {};
    for (int n = 1; n <= 3; ++n) {
        const std::string path = panel + "Boosters/Booster " + std::to_string(n);
        boosters[n - 1] = s.Find(path);
        if (auto* badge = s.Get<ui::CountBadge>(path + "/Badge")) counts[n - 1] = badge->label.get();
    }
    intro.booster1 = Ref<GameObject>(boosters[0]);
    intro.booster2 = Ref<GameObject>(boosters[1]);
    intro.booster3 = Ref<GameObject>(boosters[2]);
    intro.booster1Count = Ref<Text>(counts[0]);
    intro.booster2Count = Ref<Text>(counts[1]);
    intro.booster3Count = Ref<Text>(counts[2]);
    BuildIntroWindowTutorials(intro);  // the window's own events, over its booster buttons

    Ref<IntroToMatch3Window> ref(intro);
    for (int n = 1; n <= 3; ++n)
        s.OnClick(panel + "Boosters/Booster " + std::to_string(n), [ref, n] {
            if (ref) ref->UseBooster(n);
        });
    s.OnClick(panel + "Play", [ref] {
        if (ref) ref->GoMatch3();
    });
    s.OnClick(panel + "Close", [ref] {
        if (ref) ref->ReturnFrom();
    });
    s.OnClick(panel + "Add Movement By Adv", [ref] {
        if (ref) ref->AskForExtraMovesVideo();
    });
    // The page's play button opens it; with no life left, the refill window instead.
    s.OnClick("Generals/Play", [ref, lives, page] {
        if (GetInt(page.rt.store(), keys::currentLives) <= 0) {
            if (lives) lives->OpenRefillWindow();
            return;
        }
        if (ref) ref->CheckLevelNumberAndShowIntroWindow();
    });
    s.OnClick("No Level/Panel/OK", [page] { page.Close("No Level"); });
}

void WireProfile(const Page& page) {
    GameObject* window = page.Window("Profile Window");
    if (!window) return;
    auto& profile = window->AddComponent<Profile>();
    profile.nameBox = page.screen.Get<ui::TextInput>("Profile Window/Panel/Name");
    Ref<Profile> ref(profile);
    page.screen.OnClick("Generals/Profile", [page] { page.Open("Profile Window"); });
    page.Closable("Profile Window");
    page.screen.OnClick("Profile Window/Panel/Save", [page, ref] {
        if (ref) ref->SetPlayerName();
        page.Close("Profile Window");
    });
}

// The house in the garden and its windows: the task window from the top of the
// page's features, the style window when a piece of furniture is held.
void WireRenovation(const Page& page, GameObject& canvas) {
    RenovationWiring wiring;
    const Ref<WindowManager> windows = page.windows;
    wiring.windows = {[windows](GameObject& w) {
                          if (windows) windows->OpenWindow(w);
                      },
                      [windows](GameObject& w) {
                          if (windows) windows->CloseWindow(w);
                      }};
    wiring.generals = page.screen.Find("Generals");
    wiring.paperMoneyInGeneral = page.screen.Get<Text>("Generals/Top Bar/Paper Money/Label");
    wiring.store = page.screen.Find("Shop/Store");
    wiring.isPanning = [] { return PanZoom::isPainng; };
    // What is on now is the page itself; its windows are built switched off.
    for (const auto& child : canvas.children())
        if (child->activeSelf()) wiring.pageChildren.push_back(child->name);
    // The story stands on the house and plays the bought tasks' cutscenes.
    wiring.house = BuildHouse(page.rt, nullptr);
    const Story story = BuildMainPageStory(page.rt, wiring.house, page.screen, page.camera);
    wiring.sequencer = story.sequencer;
    const Renovation renovation = BuildRenovation(page.rt, canvas, nullptr, wiring);
    WireStoryStyleChoice(page.rt, story, renovation, wiring.windows);
    if (auto* store = wiring.store ? wiring.store->GetComponent<class Store>() : nullptr) {
        store->selectObject = renovation.style->gameObject();
        const Ref<CutsceneSequencer> sequencer = renovation.tasks->cutsceneManager;
        store->selectObjectInTimeline = [sequencer] { return sequencer && sequencer->selectObjectInTimeline; };
    }
    const WindowOpener opener = wiring.windows;
    page.screen.OnClick("Generals/Tasks", [renovation, opener] { renovation.OpenTasks(opener); });
}

// The curtain that closes over the page before a level; its sound with it.
Ref<Animator> BuildCurtain(Runtime& rt) {
    GameObject& curtain = rt.CreateObject("Curtain");
    curtain.AddComponent<Canvas>().sortingOrder = kCurtainOrder;
    ui::AddImage(curtain, "ui/black_page", {1080, 1920}, Color{1, 1, 1, 0});
    auto& animator = curtain.AddComponent<Animator>();
    animator.AddState(AnimationClip{"Close Curtain", 1.0f});
    curtain.AddComponent<AudioSource>().clip = AudioClip{"curtain", 1.0f};
    curtain.SetActive(false);
    return animator;
}

// The leaderboard, the version check and the rating window on the page's window
// manager and message window; their addresses go to the desktop's opener, and only
// those of the content's list.
void WireOnline(const Page& page, GameObject& canvas) {
    OnlineWiring wiring;
    wiring.openUrl = [](const std::string& url) { MainPageSettings::OpenListedAddress(url); };
    Ref<WindowManager> windows = page.windows;
    wiring.openWindow = [windows](GameObject& w) {
        if (windows) windows->OpenWindow(w);
    };
    wiring.closeWindow = [windows](GameObject& w) {
        if (windows) windows->CloseWindow(w);
    };
    Ref<MessageManager> messages;
    if (GameObject* w = page.Window("Message Window")) messages = w->GetComponent<MessageManager>();
    wiring.message = [messages](const std::string& type) {
        if (messages) messages->ShowMessage(type);
    };
    BuildOnlineWindows(canvas, wiring, page.screen.Find("Generals"));
}

// When the player's progress cannot be saved (a full disk), the page says so once a
// visit, in the message window; the game plays on and saves once there is room.
class SavingNotice : public Component {
public:
    Ref<MessageManager> messages;
    bool told = false;
    void Update() override {
        if (told || !messages || runtime().store().SavingProblem().empty()) return;
        told = true;
        messages->ShowMessage(kText);
    }
    static constexpr const char* kText =
        "حافظهٔ دستگاه پر است؛ تا جا باز نشود، پیشرفت بازی ذخیره نمی‌شود.<br>کمی از حافظه را خالی کنید.";
};

void WireSavingNotice(const Page& page, GameObject& canvas) {
    auto& notice = canvas.AddComponent<SavingNotice>();
    if (GameObject* w = page.Window("Message Window")) notice.messages = w->GetComponent<MessageManager>();
}

}  // namespace

void BuildMainPageScene(Runtime& rt) {
    const Ref<PanZoom> camera = BuildGarden(rt);
    const Ref<AudioSource> music = BuildSound(rt);

    auto& windows = rt.CreateObject("Window Manager").AddComponent<WindowManager>();
    windows.panelIn = AudioClip{"panel-in button", 0.1f};
    windows.panelOut = AudioClip{"panel-out button", 0.1f};
    windows.EnvironmentCamera = Ref<Component>(camera.get());

    GameObject& canvas = rt.CreateObject("Canvas");
    canvas.AddComponent<Canvas>().sortingOrder = 10;
    const Page page{rt, ui::BuildScreen(canvas, "main_page"), windows, camera, music};

    // The page's tutorial events (each shown once in the store's life) go below "Tutorials",
    // which the layout puts between the page and its windows: a window opened during an
    // event (the exit window, by the back key) comes over the event's box and hand.
    GameObject* laidOut = page.screen.Find("Tutorials");
    GameObject& tutorials = laidOut ? *laidOut : ui::Child(canvas, "Tutorials", {});
    auto& events = tutorials.AddComponent<EventManager>();
    events.forMainScene = true;
    auto& adv = rt.CreateObject("Adv Manager").AddComponent<AdvManager>();

    WireSettingsAndExit(page);
    const Ref<MessageManager> messages = WireMessages(page);
    adv.showMessage = [messages](const std::string& type) {
        if (messages) messages->ShowMessage(type);
    };
    const Ref<MainPageSettings> settings = WireMainPageSettings(page, canvas, events);
    if (messages)
        messages->addCoins = [settings](int coins) {
            if (settings) settings->AddCoins(coins);
        };
    WireShop(page);
    WireTestPanel(page);
    const Ref<LivesManager> lives = WireLives(page, settings);
    WireStartWindow(page, lives, adv, BuildCurtain(rt));
    WireProfile(page);
    page.screen.SetText("Generals/Play", "مرحله " + PersianNumber(GetInt(rt.store(), keys::FinalLevel)));

    // The player's summary goes to the game server on every visit; the leaderboard, the
    // version check and the rating window.
    canvas.AddComponent<InitialUpload>();
    WireOnline(page, canvas);
    WireSavingNotice(page, canvas);

    WireRenovation(page, canvas);
    // Last: the videos reach into the windows built above (the wheel, the task window).
    WireVideos(rt, page.screen);
    BuildMainPageTutorials(tutorials, page.screen);  // they point at the buttons built above

    rt.CreateObject("Animation").AddComponent<KeyframePlayer>();
}
