/*
 * Fills the main page from the player store each time it is enabled, and handles its back key and
 * its web addresses. OnEnable reads the level and lets ShowBalances link the balance counters, so
 * that each one activates the next when it is done. A static record of the balances last shown
 * outlives the page and gives the next page its starting points; AddCoins and AddPaperMoney update
 * it together with the store. Addresses come from one JSON asset, which is read again for each
 * lookup.
 */
#include "progress/main_page_settings.h"

#include <nlohmann/json.hpp>

#include "platform/input.h"
#include "platform/open_url.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "presentation/persian_digits.h"
#include "progress/number_counter.h"
#include "progress/player_keys.h"
#include "tutorials/event_manager.h"

using tav::LogWarning;
using tav::OpenExternalUrl;
using tav::PlayerStore;
using tav::ProgramVersion;
using tav::ReadTextAsset;
using tav::Ref;
using tav::Text;

namespace {

// What the player saw last on a main page of this run: a later page counts up
// from there. Only what was shown; the balances themselves live in the store.
struct ShownBalances {
    // While this is false the three numbers mean nothing, and ShowBalances starts each counter at
    // its target, so the first page does not count up from 0.
    bool known = false;
    int coins = 0, stars = 0, paperMoney = 0;
};
ShownBalances& LastShown() {
    static ShownBalances shown;
    return shown;
}

void SetLabel(const Ref<Text>& label, int value) {
    if (label) label->SetText(PersianNumber(value));
}

}  // namespace

void MainPageSettings::ForgetShownBalances() { LastShown() = ShownBalances{}; }

// One reading of the level serves the label, the event and the feature buttons. A failed upload is
// only logged; the page stays as it is.
void MainPageSettings::OnEnable() {
    PlayerStore& store = runtime().store();
    const int level = GetInt(store, keys::FinalLevel);
    SetLabel(LevelNumberShower, level);
    ShowBalances();
    if (VersionCode) VersionCode->SetText(ToPersianDigits(ProgramVersion()));
    if (eventManager) eventManager->RunEvent(level);
    ShowFeatureButtons(level);
    if (playerUpload)
        if (auto error = playerUpload()) LogWarning("Initial request failed: {}", *error);
}

// The comparison is strict: with the default of 9, Adv is still hidden at level 9 and appears at
// level 10.
void MainPageSettings::ShowFeatureButtons(int level) {
    if (Adv) Adv->SetActive(level > AdvShowLevelNumber);
    if (LuckySpin) LuckySpin->SetActive(level > LuckSpinShowLevelNumber);
    if (leaderboard) leaderboard->SetActive(level > leaderboardShowLevelNumber);
}

void MainPageSettings::ShowBalances() {
    const PlayerStore& store = runtime().store();
    const int coins = GetInt(store, keys::Coins), stars = GetInt(store, keys::Stars),
              paperMoney = GetInt(store, keys::PaperMoney);
    SetLabel(Coins, coins);
    SetLabel(Stars, stars);
    SetLabel(PaperMoney, paperMoney);

    // The counters are chained: each one's object is shown when the one before
    // has finished. They sit on objects of their own, hidden until they count.
    const ShownBalances before = LastShown();
    // Replaced only after the copy above was taken, and also when the page has no counters, so a
    // later page still knows what was shown here.
    LastShown() = {true, coins, stars, paperMoney};
    struct Step {
        Ref<NumberCounter> counter;
        Ref<Text> label;
        int from, to;
    };
    const Step steps[] = {{coinsCounter, Coins, before.coins, coins},
                          {starsCounter, Stars, before.stars, stars},
                          {paperMoneyCounter, PaperMoney, before.paperMoney, paperMoney}};
    NumberCounter* first = nullptr;
    NumberCounter* previous = nullptr;
    for (const Step& s : steps) {
        if (!s.counter) continue;
        NumberCounter& c = *s.counter;
        // A counter starts in its OnEnable, so its object stays off while the fields are set and
        // is switched on when its turn comes.
        c.gameObject().SetActive(false);
        // With 100 shown before, 250 now and 40 steps allowed, the count goes up by 4 and takes 38
        // steps. After a drop from 250 to 100 the counter shows 100 at once.
        c.from = before.known ? s.from : s.to;
        c.num = s.to;
        // Until its turn comes, a counter's label shows where it will count from.
        if (c.from < c.num) SetLabel(s.label, c.from);
        c.maxSteps = counterSteps;
        // The links are rebuilt on each pass: a missing counter is skipped and its neighbours are
        // joined, and the last one keeps null, which ends the chain.
        c.NextCounter = nullptr;
        if (previous) previous->NextCounter = c.gameObject();
        if (!first) first = &c;
        previous = &c;
    }
    if (first) first->gameObject().SetActive(true);
}

// The back key toggles the exit window by its current active state; without an exit window it does
// nothing here.
void MainPageSettings::Update() {
    if (!runtime().input().backPressedThisFrame || !exit) return;
    if (exit->activeSelf()) {
        if (closeWindow)
            closeWindow(*exit);
        else
            exit->SetActive(false);
    } else {
        if (openWindow)
            openWindow(*exit);
        else
            exit->SetActive(true);
    }
}

void MainPageSettings::Exit() { runtime().Quit(); }

// The target must be set before ShowTarget, which copies it to the label. Recording the sum in
// LastShown keeps the next page from counting these coins up a second time.
void MainPageSettings::AddCoins(int value) {
    const int coins = AddInt(runtime().store(), keys::Coins, value);
    if (coinsCounter) {
        coinsCounter->num = coins;
        coinsCounter->ShowTarget();
    }
    SetLabel(Coins, coins);
    LastShown().coins = coins;
}

void MainPageSettings::AddPaperMoney(int value) {
    const int paperMoney = AddInt(runtime().store(), keys::PaperMoney, value);
    if (paperMoneyCounter) {
        paperMoneyCounter->num = paperMoney;
        paperMoneyCounter->ShowTarget();
    }
    SetLabel(PaperMoney, paperMoney);
    LastShown().paperMoney = paperMoney;
}

namespace {

// The addresses of one list of data/cross_promotion.json ("games" or "links"), by name.
std::map<std::string, std::string> ListedAddresses(const char* list) {
    std::map<std::string, std::string> targets;
    const auto text = ReadTextAsset("data/cross_promotion.json");
    if (!text) return targets;
    // With false as the last argument a syntax error gives a discarded value instead of an
    // exception. The checks that follow must precede json[list], because reading a missing key of
    // a const object is undefined.
    const auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.contains(list) || !json[list].is_object()) {
        LogWarning("data/cross_promotion.json: no \"{}\" object; none of them can be opened.", list);
        return targets;
    }
    for (const auto& [name, url] : json[list].items()) {
        if (!url.is_string()) {
            LogWarning("data/cross_promotion.json: the address of \"{}\" is not a text; skipped.", name);
            continue;
        }
        targets[name] = url.get<std::string>();
    }
    return targets;
}

}  // namespace

// Names under "links" are left out, so OpenURL cannot open them by name, while OpenListedAddress
// searches both lists.
std::map<std::string, std::string> MainPageSettings::CrossPromotionTargets() { return ListedAddresses("games"); }

// The whole text has to match: an address that differs from the listed one by a trailing slash is
// refused.
bool MainPageSettings::OpenListedAddress(const std::string& url) {
    for (const char* list : {"games", "links"})
        for (const auto& [name, listed] : ListedAddresses(list))
            if (listed == url) return OpenExternalUrl(url, {"myket"});
    LogWarning("Not opening {}: it is not one of the addresses of data/cross_promotion.json.", url);
    return false;
}

void MainPageSettings::OpenURL(const std::string& gameName) {
    const auto targets = CrossPromotionTargets();
    const auto it = targets.find(gameName);
    if (it == targets.end()) {
        LogWarning("OpenURL: no address for the game \"{}\".", gameName);
        return;
    }
    OpenExternalUrl(it->second);
}
