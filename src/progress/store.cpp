/*
 * Credits packs to the player's stored amounts and runs the store window's opening and closing.
 * Opening switches the camera component off and shows the stored balances; BuyProduct notes a pack
 * number and Consume adds that pack's amounts. Exit starts Closing, a timed sequence that plays
 * the out animations, puts the panels back for the next opening and hides the window last.
 */
#include "progress/store.h"

#include "platform/runtime.h"
#include "platform/services.h"
#include "presentation/persian_digits.h"
#include "progress/player_keys.h"

using tav::Animator;
using tav::GameObject;
using tav::LogWarning;
using tav::PlayerStore;
using tav::Ref;
using tav::Sequence;
using tav::Text;
using tav::Wait;

namespace {

void ShowBalance(const Ref<Text>& label, int value) {
    if (label) label->SetText(PersianNumber(value));
}

}  // namespace

void Store::OnEnable() {
    if (isometricCamera) isometricCamera->SetEnabled(false);
    ShowBalance(coinsOnStoreUI, GetInt(runtime().store(), keys::Coins));
    ShowBalance(paperMoneyOnStoreUI, GetInt(runtime().store(), keys::PaperMoney));
}

void Store::BuyProduct(int product_number) {
    current_product_number = product_number;
    Consume();
}

void Store::Consume() {
    // -1 is the starting value, so a call before a pack has been chosen does nothing. The test
    // also has to precede the cast to size_t, which would turn a negative number into a huge one.
    if (current_product_number < 0) return;
    if (static_cast<size_t>(current_product_number) >= products.size()) {
        LogWarning("Store: there is no pack number {} (the store has {}); nothing credited.", current_product_number,
                   products.size());
        return;
    }
    const Products& pack = products[static_cast<size_t>(current_product_number)];
    PlayerStore& store = runtime().store();
    // AddInt gives back the new total, so both labels show the balance after crediting.
    const int coins = AddInt(store, keys::Coins, pack.coin);
    ShowBalance(coinsOnStoreUI, coins);
    ShowBalance(coinsOnGeneralUI, coins);
    const int paper = AddInt(store, keys::PaperMoney, pack.paperMoney);
    ShowBalance(paperMoneyOnStoreUI, paper);
    ShowBalance(paperMoneyOnGeneralUI, paper);
    const int pre[] = {pack.preGameBooster1, pack.preGameBooster2, pack.preGameBooster3};
    // The booster keys count from 1 and the array from 0: pre[0] goes to PreGameBooster(1).
    for (int i = 0; i < 3; ++i) AddInt(store, keys::PreGameBooster(i + 1), pre[i]);
    const int in[] = {pack.inGameBooster1, pack.inGameBooster2, pack.inGameBooster3, pack.inGameBooster4,
                      pack.inGameBooster5};
    for (int i = 0; i < 5; ++i) AddInt(store, keys::InGameBoosterCount(i + 1), in[i]);
    if (consoleText) consoleText->SetText("Pack " + pack.id + " credited.");
}

// An unset callback counts as no waiting cutscene; calling an empty std::function would throw.
bool Store::CutsceneWaitsForStyle() const { return selectObjectInTimeline && selectObjectInTimeline(); }

// A missing object or animator is passed over, so Closing can name its panels without testing each
// one.
void Store::Play(GameObject* o, const char* animation) {
    if (!o) return;
    if (auto* animator = o->GetComponent<Animator>()) animator->Play(animation);
}

void Store::Exit() { StartSequence(Closing()); }

Sequence Store::Closing() {
    Play(&gameObject(), "StoreOut");
    Play(gameObject().Find("General"), "GeneralPanelOut");
    Play(gameObject().Find("Coins Complete"), "CoinsPanelOut");
    Play(gameObject().Find("Paper Money Complete"), "PaperMoneyPanelOut");
    // The waits set the timetable: the sound at 0.35 s, the general interface at 0.85 s, and the
    // reset and hiding at 1.2 s.
    co_await Wait(0.35);
    if (sfxManager && PanelOut) sfxManager->PlayOneShot(PanelOut);
    co_await Wait(0.5);
    // The general interface stays as it is while the style window is showing or a cutscene waits
    // for a choice.
    const bool styleWindowOpen = selectObject && selectObject->activeInHierarchy();
    if (!CutsceneWaitsForStyle() && !styleWindowOpen && Generals) Generals->SetActive(true);
    co_await Wait(0.35);
    // Reopens on its general panel.
    if (GameObject* general = gameObject().Find("General")) general->SetActive(true);
    if (GameObject* coins = gameObject().Find("Coins Complete")) coins->SetActive(false);
    if (GameObject* paper = gameObject().Find("Paper Money Complete")) paper->SetActive(false);
    if (levelsStore) levelsStore->interactable = true;
    if (environmentStore) environmentStore->interactable = true;
    // Asked afresh, because the answer may have changed during the last wait.
    if (!CutsceneWaitsForStyle() && isometricCamera) isometricCamera->SetEnabled(true);
    // Last: hiding the store ends this sequence.
    gameObject().SetActive(false);
}
