// The "MainPage" scene: the garden the camera pans over, the page's interface
// from data/ui/main_page.json, and the wiring of its buttons and windows.

#include "scenes/main_page_scene.h"

#include <string>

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
#include "scenes/main_page_windows.h"
#include "scenes/renovation_windows.h"
#include "progress/award.h"
#include "progress/lucky_spin.h"
#include "progress/message_manager.h"
#include "progress/store.h"
#include "progress/player_keys.h"
#include "progress/test_panel.h"

namespace tav {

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

    auto& backdrop = rt.CreateObject("Backdrop").AddComponent<SpriteRenderer>();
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

void ShowBalances(const Page& page) {
    const PlayerStore& store = page.rt.store();
    const std::string level = PersianNumber(GetInt(store, keys::FinalLevel));
    page.screen.SetText("Generals/Top Bar/Level/Level Number", level);
    page.screen.SetText("Generals/Play", "مرحله " + level);
    page.screen.SetText("Generals/Lives/Count", PersianNumber(GetInt(store, keys::currentLives)));
}

void WireSwitches(const Page& page) {
    // The switches show what the store says and flip it.
    auto showMusic = [page] {
        const bool on = GetInt(page.rt.store(), keys::Music) == 1;
        if (auto* image = page.screen.Get<Image>("Settings Window/Panel/Music"))
            image->sprite = Sprite{on ? "ui/music_on" : "ui/music_off"};
    };
    auto showEffects = [page] {
        const bool on = GetInt(page.rt.store(), keys::AudioEffects) == 1;
        if (auto* image = page.screen.Get<Image>("Settings Window/Panel/Audio Effects"))
            image->sprite = Sprite{on ? "ui/effects_on" : "ui/effects_off"};
    };
    showMusic();
    showEffects();
    page.screen.OnClick("Settings Window/Panel/Music", [page, showMusic] {
        PlayerStore& store = page.rt.store();
        const bool on = GetInt(store, keys::Music) != 1;
        SetInt(store, keys::Music, on ? 1 : 0);
        if (AudioSource* music = page.music.get()) on ? music->Play() : music->Pause();
        showMusic();
    });
    page.screen.OnClick("Settings Window/Panel/Audio Effects", [page, showEffects] {
        PlayerStore& store = page.rt.store();
        SetInt(store, keys::AudioEffects, GetInt(store, keys::AudioEffects) == 1 ? 0 : 1);
        showEffects();
    });
}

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
    Runtime* rt = &page.rt;
    page.screen.OnClick("Exit Window/Panel/Quit", [rt] { rt->Quit(); });
    page.screen.OnClick("Exit Window/Panel/Stay", [page] { page.Close("Exit Window"); });
    WireSwitches(page);
}

void WireMessages(const Page& page) {
    GameObject* window = page.Window("Message Window");
    if (!window) return;
    auto& messages = window->AddComponent<MessageManager>();
    messages.windowManager = page.windows;
    messages.title = page.screen.Get<Text>("Message Window/Panel/Title");
    messages.text = page.screen.Get<Text>("Message Window/Panel/Text");
    Ref<MessageManager> ref(messages);
    for (int i = 0; i < MessageManager::kButtonCount; ++i) {
        const std::string path = "Message Window/Panel/Button " + std::to_string(i);
        messages.buttons.emplace_back(page.screen.Find(path));
        // The buttons that lead elsewhere (the store, a video) do so when those come;
        // until then each one closes the window.
        page.screen.OnClick(path, [ref] {
            if (ref) ref->CloseWindow();
        });
    }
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
            for (const char* chip : {"Generals/Top Bar/Coins", "Generals/Top Bar/Stars", "Generals/Top Bar/Paper Money"})
                if (auto* c = page.screen.Get<ui::BalanceChip>(chip)) c->Refresh();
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
    spin.showAd = nullptr;  // no video on this build yet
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
    Ref<GameObject> spinWindow(spin.gameObject());
    page.screen.OnClick("Generals/Features/Lucky Spin", [page, spinWindow] {
        if (spinWindow && page.windows) page.windows->OpenWindow(*spinWindow);
    });
    ui::Show(Ref<GameObject>(page.screen.Find("Generals/Features/Lucky Spin")),
             GetInt(page.rt.store(), keys::FinalLevel) > 15);
}

// The back key opens the exit window, or closes it when it is open.
class BackKeyToExitWindow : public Component {
public:
    Ref<WindowManager> windows;
    Ref<GameObject> exitWindow;

    void Update() override {
        if (!runtime().input().backPressedThisFrame || !exitWindow || !windows) return;
        if (exitWindow->activeSelf()) windows->CloseWindow(*exitWindow);
        else windows->OpenWindow(*exitWindow);
    }
};

void WirePlayAndLives(const Page& page) {
    const bool livesFull = GetInt(page.rt.store(), keys::currentLives) >= keys::currentLives.absent;
    ui::Show(Ref<GameObject>(page.screen.Find("Generals/Lives/Timer And Add Lives")), !livesFull);
    ui::Show(Ref<GameObject>(page.screen.Find("Generals/Lives/Lives Is Complete")), livesFull);
    page.screen.OnClick("Generals/Play", [page] {
        if (GetInt(page.rt.store(), keys::currentLives) <= 0) {
            page.Open("Refill Window");
            return;
        }
        page.rt.LoadScene("Match3");
    });
    page.screen.OnClick("Generals/Lives/Timer And Add Lives", [page] { page.Open("Refill Window"); });
    page.Closable("Refill Window");
    page.screen.OnClick("No Level/Panel/OK", [page] { page.Close("No Level"); });
    page.Closable("Intro Window");
}

void WireProfile(const Page& page) {
    page.screen.OnClick("Generals/Profile", [page] {
        if (auto* input = page.screen.Get<ui::TextInput>("Profile Window/Panel/Name"))
            input->SetText(GetString(page.rt.store(), keys::PlayerName));
        page.Open("Profile Window");
    });
    page.Closable("Profile Window");
    page.screen.OnClick("Profile Window/Panel/Save", [page] {
        if (auto* input = page.screen.Get<ui::TextInput>("Profile Window/Panel/Name"))
            SetString(page.rt.store(), keys::PlayerName, input->text());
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
    const Renovation renovation = BuildRenovation(page.rt, canvas, nullptr, wiring);
    if (auto* store = wiring.store ? wiring.store->GetComponent<class Store>() : nullptr) {
        store->selectObject = renovation.style->gameObject();
        const Ref<CutsceneSequencer> sequencer = renovation.tasks->cutsceneManager;
        store->selectObjectInTimeline = [sequencer] { return sequencer && sequencer->selectObjectInTimeline; };
    }
    const WindowOpener opener = wiring.windows;
    page.screen.OnClick("Generals/Tasks", [renovation, opener] { renovation.OpenTasks(opener); });
}

void BuildCurtain(Runtime& rt) {
    GameObject& curtain = rt.CreateObject("Curtain");
    curtain.AddComponent<Canvas>().sortingOrder = kCurtainOrder;
    ui::AddImage(curtain, "ui/black_page", {1080, 1920}, Color{1, 1, 1, 0});
    curtain.AddComponent<Animator>().AddState(AnimationClip{"Close Curtain", 1.0f});
    curtain.SetActive(false);
}

// The leaderboard, the version check and the rating window on the page's window
// manager and message window; their addresses go to the desktop's opener.
void WireOnline(const Page& page, GameObject& canvas) {
    OnlineWiring wiring;
    wiring.openUrl = OpenOnlineAddress;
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

    ShowBalances(page);
    WireSettingsAndExit(page);
    WireMessages(page);
    WireShop(page);
    WireTestPanel(page);
    WirePlayAndLives(page);
    WireProfile(page);
    auto& back = canvas.AddComponent<BackKeyToExitWindow>();
    back.windows = windows;
    back.exitWindow = page.screen.Find("Exit Window");

    // The player's summary goes to the game server on every visit; the leaderboard, the
    // version check and the rating window.
    canvas.AddComponent<InitialUpload>();
    WireOnline(page, canvas);
    WireSavingNotice(page, canvas);

    WireRenovation(page, canvas);

    BuildCurtain(rt);
    rt.CreateObject("Animation").AddComponent<KeyframePlayer>();
}

}  // namespace tav
