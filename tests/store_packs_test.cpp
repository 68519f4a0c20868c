// The store's packs: what choosing one credits, in which order, and how the store
// window closes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "platform/services.h"
#include "presentation/persian_digits.h"
#include "progress/store.h"

using namespace tav;

namespace {

// A memory store that remembers which integer keys were written, in order.
class RecordingStore : public PlayerStore {
public:
    // The list is held by reference and belongs to the caller, so it must outlive this store. That
    // lets a test read and empty it while the runtime owns the store itself.
    explicit RecordingStore(std::vector<std::string>& log) : inner_(MakeMemoryStore()), log_(log) {}
    int32_t GetInt(const std::string& k, int32_t d) const override { return inner_->GetInt(k, d); }
    // Integer writes are the ones recorded, also when the value does not change. Text writes and
    // deletions pass through without a trace in the list.
    void SetInt(const std::string& k, int32_t v) override {
        log_.push_back(k);
        inner_->SetInt(k, v);
    }
    std::string GetString(const std::string& k) const override { return inner_->GetString(k); }
    void SetString(const std::string& k, const std::string& v) override { inner_->SetString(k, v); }
    bool HasKey(const std::string& k) const override { return inner_->HasKey(k); }
    void DeleteKey(const std::string& k) override { inner_->DeleteKey(k); }
    // The values live in memory, so there is nothing to write out.
    void Save() override {}

private:
    std::unique_ptr<PlayerStore> inner_;
    std::vector<std::string>& log_;
};

// An empty component is enough here, since the tests look at nothing but whether the camera is
// enabled.
class CameraStandIn : public Component {};

class StorePacksTest : public testing::Test {
protected:
    // The recording store takes a reference to the list of written keys, so that member is
    // declared before the runtime: it is built first and destroyed last.
    StorePacksTest() : rt(std::make_unique<RecordingStore>(written)) {
        generals = &rt.CreateObject("Generals");
        generalCoins = &generals->CreateChild("Coins").AddComponent<Text>();
        generalPaper = &generals->CreateChild("Paper Money").AddComponent<Text>();
        camera = &rt.CreateObject("House Camera").AddComponent<CameraStandIn>();
        styleWindow = &rt.CreateObject("Select Object");
        styleWindow->SetActive(false);
        levelsButton = &generals->CreateChild("Levels Store").AddComponent<Button>();
        houseButton = &generals->CreateChild("Environment Store").AddComponent<Button>();

        window = &rt.CreateObject("Store");
        // The window stays inactive while its parts are connected. Open() activates it later, when
        // the balances have places to go.
        window->SetActive(false);
        window->AddComponent<Animator>();
        for (const char* panel : {"General", "Coins Complete", "Paper Money Complete"})
            window->CreateChild(panel).AddComponent<Animator>();
        storeCoins = &window->CreateChild("Coins").AddComponent<Text>();
        storePaper = &window->CreateChild("Paper Money").AddComponent<Text>();
        sfx = &window->CreateChild("SFX").AddComponent<AudioSource>();
        store = &window->AddComponent<class Store>();
        store->Generals = *generals;
        store->PanelOut = {"panel out"};
        store->sfxManager = *sfx;
        store->isometricCamera = *camera;
        store->levelsStore = *levelsButton;
        store->environmentStore = *houseButton;
        store->coinsOnStoreUI = *storeCoins;
        store->coinsOnGeneralUI = *generalCoins;
        store->paperMoneyOnStoreUI = *storePaper;
        store->paperMoneyOnGeneralUI = *generalPaper;
        store->selectObject = *styleWindow;
        // The flag is read through the captured fixture at each call, so a test can change it
        // after the window is set up.
        store->selectObjectInTimeline = [this] { return cutsceneWaits; };
        // After the name come coins, paper money, three pre-game boosters and five in-game
        // boosters. The first pack gives each booster a different amount, so two swapped keys
        // would show up in the results.
        store->products = {
            {"coins_and_boosters", 1000, 0, 1, 2, 3, 4, 5, 6, 7, 8},
            {"paper_money", 0, 250, 0, 0, 0, 0, 0, 0, 0, 0},
        };
    }

    void Open(const char* panel = "General") {
        // The main page hides its general interface and opens one panel.
        generals->SetActive(false);
        // The buttons are switched off here so that a test can see that closing the window
        // switches them on again.
        levelsButton->interactable = houseButton->interactable = false;
        for (const char* p : {"General", "Coins Complete", "Paper Money Complete"})
            window->Find(p)->SetActive(std::string(p) == panel);
        // Activation comes last, after the panels are chosen, because it is what fills in the
        // balances and stops the camera.
        window->SetActive(true);
    }
    // This reads the panel's own flag, which still tells which panel is chosen after the window
    // around it is hidden.
    bool Shown(const char* panel) { return window->Find(panel)->activeSelf(); }

    std::vector<std::string> written;
    HeadlessRuntime rt;
    GameObject *generals, *window, *styleWindow;
    Text *generalCoins, *generalPaper, *storeCoins, *storePaper;
    Component* camera;
    Button *levelsButton, *houseButton;
    AudioSource* sfx;
    class Store* store;
    bool cutsceneWaits = false;
};

}  // namespace

TEST_F(StorePacksTest, OpeningShowsTheBalancesAndFreezesTheCamera) {
    // The balance must be stored before the window opens, as the texts are filled in at that
    // moment and no time is run afterwards.
    rt.store().SetInt("Coins", 1234);
    Open();
    EXPECT_FALSE(camera->enabled());
    EXPECT_EQ(storeCoins->text, PersianNumber(1234));
    // A balance that was never stored is shown as zero.
    EXPECT_EQ(storePaper->text, PersianNumber(0));
}

TEST_F(StorePacksTest, APackCreditsEveryAmountInTheOrderOfItsTableEachTimeItIsChosen) {
    rt.store().SetInt("Coins", 10);
    rt.store().SetInt("InGameBoosterCount5", 1);
    Open();
    // Drops the keys recorded while the balances were prepared, so the list holds what the
    // purchase writes.
    written.clear();
    store->BuyProduct(0);
    const std::vector<std::string> order{
        "Coins",          "PaperMoney",          "PreGameBooster1",     "PreGameBooster2",
        "PreGameBooster3", "InGameBoosterCount1", "InGameBoosterCount2", "InGameBoosterCount3",
        "InGameBoosterCount4", "InGameBoosterCount5"};
    // The whole list is compared, so a missing, repeated or misplaced write fails. "PaperMoney" is
    // in it although this pack gives none: amounts of zero are written too.
    EXPECT_EQ(written, order);
    store->BuyProduct(0);  // chosen twice: credited twice
    const struct {
        const char* key;
        int value;
    } after[] = {{"Coins", 2010},          {"PaperMoney", 0},          {"PreGameBooster1", 2},
                 {"PreGameBooster2", 4},   {"PreGameBooster3", 6},     {"InGameBoosterCount1", 8},
                 {"InGameBoosterCount2", 10}, {"InGameBoosterCount3", 12}, {"InGameBoosterCount4", 14},
                 {"InGameBoosterCount5", 17}};
    // Amounts add to what was there: coins 10 + 1000 + 1000 = 2010, and the last booster 1 + 8 + 8
    // = 17. The default of -1 tells a key that is missing from one that holds 0.
    for (const auto& a : after) EXPECT_EQ(rt.store().GetInt(a.key, -1), a.value) << a.key;
    EXPECT_EQ(storeCoins->text, PersianNumber(2010));
    // The main page's text is brought up to date as well, although that page is hidden while the
    // store is open.
    EXPECT_EQ(generalCoins->text, PersianNumber(2010));
    EXPECT_EQ(store->current_product_number, 0);
}

TEST_F(StorePacksTest, APaperMoneyPackWritesTheOtherKeysWithNothingAdded) {
    rt.store().SetInt("Coins", 70);
    Open("Paper Money Complete");
    store->BuyProduct(1);
    EXPECT_EQ(rt.store().GetInt("PaperMoney"), 250);
    // The pack adds 0 coins, so the write leaves the balance of 70 as it was.
    EXPECT_EQ(rt.store().GetInt("Coins"), 70);
    for (const char* key : {"PreGameBooster1", "PreGameBooster3", "InGameBoosterCount1", "InGameBoosterCount5"}) {
        EXPECT_TRUE(rt.store().HasKey(key)) << key;  // created with 0
        EXPECT_EQ(rt.store().GetInt(key, -1), 0) << key;
    }
    EXPECT_EQ(storePaper->text, PersianNumber(250));
    EXPECT_EQ(generalPaper->text, PersianNumber(250));
}

TEST_F(StorePacksTest, NoPackChosenOrNoSuchPackCreditsNothing) {
    Open();
    written.clear();
    // No pack has been chosen in this test yet, so there is nothing to credit and no key may be
    // written.
    store->Consume();  // nothing chosen yet
    LogCapture log;
    // The table has two packs, numbers 0 and 1, so 7 lies past its end and -3 before its start.
    store->BuyProduct(7);
    store->BuyProduct(-3);
    EXPECT_TRUE(written.empty());
    EXPECT_TRUE(log.Contains("no pack number 7"));
}

TEST_F(StorePacksTest, ExitClosesOnItsTimingAndReopensOnTheGeneralPanel) {
    Open("Coins Complete");
    store->Exit();
    // The animations are checked before any time is run, so Exit() must start them within the
    // call. All three panels get theirs, though just one of them was open.
    EXPECT_EQ(window->GetComponent<Animator>()->played.back(), "StoreOut");
    EXPECT_EQ(window->Find("General")->GetComponent<Animator>()->played.back(), "GeneralPanelOut");
    EXPECT_EQ(window->Find("Coins Complete")->GetComponent<Animator>()->played.back(), "CoinsPanelOut");
    EXPECT_EQ(window->Find("Paper Money Complete")->GetComponent<Animator>()->played.back(), "PaperMoneyPanelOut");
    // The checks fall on either side of each step: no sound at 0.3 s but a sound at 0.4 s, the
    // main page hidden at 0.8 s but back at 0.9 s, and the window gone at 1.3 s.
    rt.RunFor(0.3);
    EXPECT_TRUE(sfx->played.empty());
    rt.RunFor(0.1);
    EXPECT_EQ(sfx->played, std::vector<std::string>{"panel out"});
    rt.RunFor(0.4);
    EXPECT_FALSE(generals->activeSelf());
    rt.RunFor(0.1);  // 0.85 s
    EXPECT_TRUE(generals->activeSelf());
    // The main page returns while the window is still on its way out, so for a while both are
    // active.
    EXPECT_TRUE(window->activeSelf());
    rt.RunFor(0.4);  // 1.2 s
    EXPECT_FALSE(window->activeSelf());
    // The panels are reset as the window closes, so the next opening starts on the general panel
    // and not on the one last used.
    EXPECT_TRUE(Shown("General"));
    EXPECT_FALSE(Shown("Coins Complete"));
    EXPECT_FALSE(Shown("Paper Money Complete"));
    EXPECT_TRUE(levelsButton->interactable);
    EXPECT_TRUE(houseButton->interactable);
    EXPECT_TRUE(camera->enabled());
}

TEST_F(StorePacksTest, ClosingWhileAStyleChoiceWaitsLeavesTheMainPageAsItIs) {
    // The two conditions differ in effect: a waiting cutscene keeps both the main page hidden and
    // the camera off, while an open style window keeps the main page hidden but lets the camera
    // run.
    const struct {
        const char* what;
        bool cutsceneWaits, styleWindowOpen;
        bool generalsShown, cameraOn;
    } cases[] = {
        {"a cutscene waits for a style", true, false, false, false},
        {"the style window is open", false, true, false, true},
        {"nothing waits", false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one window and one runtime, so both conditions are set anew each time,
        // and Open() hides the main page again.
        cutsceneWaits = c.cutsceneWaits;
        styleWindow->SetActive(c.styleWindowOpen);
        Open("Paper Money Complete");
        store->Exit();
        // This is past the last step of closing, so the checks see the final state.
        rt.RunFor(1.3);
        EXPECT_FALSE(window->activeSelf());
        EXPECT_EQ(generals->activeSelf(), c.generalsShown);
        EXPECT_EQ(camera->enabled(), c.cameraOn);
        EXPECT_TRUE(Shown("General"));
        // The store buttons come back in each case, even where the main page stays hidden.
        EXPECT_TRUE(levelsButton->interactable);
    }
}
