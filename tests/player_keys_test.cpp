// The store's keys and the three small components that work on the store.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "progress/enable_by_player_state.h"
#include "progress/player_keys.h"
#include "progress/set_player_state.h"
#include "progress/temporary_settings.h"
#include "renovation/renovation_object.h"

using namespace tav;

namespace {

// Every integer key a seeding tool could touch by mistake.
std::vector<std::string> AllIntKeyNames() {
    std::vector<std::string> names;
    // Fixed keys come first, and the numbered families follow through their key builders, so a
    // renamed family is picked up here without an edit. The SetPlayerState test looks at the names
    // returned here and at no others, so a new integer key goes unchecked until it is added. Keys
    // built from an object's name, such as StateNumber, are not in the list.
    for (const IntKey& k :
         {keys::FinalLevel, keys::PlayedTimes, keys::CoinConvertTimes, keys::AdditionalMovement,
          keys::Counter3Multiple, keys::Coins, keys::Stars, keys::PaperMoney, keys::currentLives,
          keys::LevelOfAward, keys::TaskNumber, keys::TaskWindowAdvCsNumber, keys::Day, keys::DayPercent,
          keys::NextCutsceneNumber, keys::Music, keys::AudioEffects, keys::ShowFullCurtain,
          keys::NumberOfEnteries, keys::PlayerPostedCommenting, keys::Nivaro, keys::IsNextAdivery,
          keys::LastPlayedLevel, keys::AutoPlayedTimes, keys::LevelNumber, keys::ContinueToNextLevel})
        names.emplace_back(k.name);
    for (int n = 1; n <= 5; ++n) names.push_back(keys::InGameBoosterCount(n).name);
    // Two names come from one pass, so the result holds 26 fixed names, 5 in-game counts and 6
    // pre-game ones, 37 in total.
    for (int n = 1; n <= 3; ++n) {
        names.push_back(keys::PreGameBooster(n).name);
        names.push_back(keys::UsePreGameBooster(n).name);
    }
    return names;
}

}  // namespace

// A typed key carries its own absent value, which GetInt hands back when nothing is stored: 1 for
// FinalLevel, 5 for currentLives, 0 for Coins. The reads come first so that the loop at the end
// can catch a read that stored its default.
TEST(PlayerKeys, FreshStoreReadsTheStartingPlayer) {
    auto store = MakeMemoryStore();
    EXPECT_EQ(GetInt(*store, keys::FinalLevel), 1);
    EXPECT_EQ(GetInt(*store, keys::Coins), 0);
    EXPECT_EQ(GetInt(*store, keys::Stars), 0);
    EXPECT_EQ(GetInt(*store, keys::PaperMoney), 0);
    EXPECT_EQ(GetInt(*store, keys::currentLives), 5);
    EXPECT_EQ(GetInt(*store, keys::Music), 1);
    EXPECT_EQ(GetInt(*store, keys::AudioEffects), 1);
    EXPECT_EQ(GetInt(*store, keys::Day), 1);
    EXPECT_EQ(GetInt(*store, keys::LevelNumber), 1);
    EXPECT_EQ(GetString(*store, keys::FirstNeedTimeForLive), "");
    // Reading never creates a key.
    for (const auto& name : AllIntKeyNames()) EXPECT_FALSE(store->HasKey(name)) << name;
}

// The store is addressed by these exact strings, so a builder that changed its pattern would no
// longer find progress saved under the old name. Numbers are appended directly. Object names go in
// front, with a dash before StateNumber and IsBought but none before EndTime.
TEST(PlayerKeys, FamilyNames) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {keys::InGameBoosterCount(1).name, "InGameBoosterCount1"},
        {keys::InGameBoosterCount(5).name, "InGameBoosterCount5"},
        {keys::PreGameBooster(3).name, "PreGameBooster3"},
        {keys::UsePreGameBooster(2).name, "UsePreGameBooster2"},
        {keys::EventForMainBasedOnLevel(14).name, "EventForMainBasedOnLevel14"},
        {keys::StateNumber("Table").name, "Table-StateNumber"},
        {keys::IsBought("Sofa1").name, "Sofa1-IsBought"},
        {keys::EndTime("LuckySpin").name, "LuckySpinEndTime"},
    };
    for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

// AddInt starts from the stored value or, if there is none, from the key's absent value, then
// stores the sum and returns it. Starting from 0 would give -1 lives here instead of 5 - 1 = 4.
TEST(PlayerKeys, AddIsReadModifyWriteFromTheAbsentValue) {
    auto store = MakeMemoryStore();
    EXPECT_EQ(AddInt(*store, keys::currentLives, -1), 4);  // from the absent 5
    // The raw read supplies its own fallback of 0 instead of the key's 5, so a 4 here shows that
    // the sum was really stored and not just returned.
    EXPECT_EQ(store->GetInt("currentLives", 0), 4);
    EXPECT_EQ(AddInt(*store, keys::Coins, -1000), -1000);   // balances are not clamped at 0
    EXPECT_EQ(AddInt(*store, keys::InGameBoosterCount(2), 3), 3);
    EXPECT_EQ(store->GetInt("InGameBoosterCount2", 0), 3);
}

// 2'147'483'000 + 1000 is 353 above the largest int, and the result is held at that limit. Signed
// overflow is undefined in C++, so the sum has to be checked or widened before it is narrowed to
// int.
TEST(PlayerKeys, AddStopsAtTheEdgeOfTheIntegerRange) {
    auto store = MakeMemoryStore();
    SetInt(*store, keys::Coins, 2'147'483'000);
    EXPECT_EQ(AddInt(*store, keys::Coins, 1000), 2'147'483'647);
    SetInt(*store, keys::Coins, -2'147'483'000);
    // The lowest int is written as a subtraction because 2'147'483'648 does not fit an int, so
    // negating that literal would give a wider type.
    EXPECT_EQ(AddInt(*store, keys::Coins, -1000), -2'147'483'647 - 1);
}

// ---- SetPlayerState ----------------------------------------------------------------

TEST(SetPlayerStateTest, WritesOnlyTheSettingsSwitchedOn) {
    struct Case {
        const char* name;
        // Runs while the object is still inactive, so it sets up the component before the
        // component acts.
        std::function<void(SetPlayerState&)> choose;
        std::map<std::string, int> expected;  // every key written, with its value
    };
    const std::vector<Case> cases = {
        {"nothing applied", [](SetPlayerState&) {}, {}},
        {"kettle bell and fan share one setting",
         [](SetPlayerState& s) { s.inGameBooster4.apply = true; },
         {{"InGameBoosterCount3", 6}, {"InGameBoosterCount4", 6}}},
        {"level and coins with scene values",
         [](SetPlayerState& s) {
             // The first value in the braces is the apply switch and the second is the amount, so
             // 77 replaces the 1000 coins that the component is made with.
             s.level = {true, 42};
             s.coins = {true, 77};
         },
         {{"FinalLevel", 42}, {"Coins", 77}}},
        {"everything at its made value",
         [](SetPlayerState& s) {
             // Looping over pointers changes the component's own settings; looping over values
             // would switch on copies. These 13 switches produce 14 keys, because inGameBooster4
             // fills counts 3 and 4. PlayedTimes is expected as a stored 0, which is different
             // from not being written.
             for (auto* st : {&s.level, &s.coins, &s.lives, &s.stars, &s.preGameBooster1, &s.preGameBooster2,
                              &s.preGameBooster3, &s.inGameBooster1, &s.inGameBooster2, &s.inGameBooster4,
                              &s.inGameBooster5, &s.Papermoney, &s.PlayedTimes})
                 st->apply = true;
         },
         {{"PaperMoney", 1000},
          {"FinalLevel", 1},
          {"Coins", 1000},
          {"currentLives", 5},
          {"Stars", 10},
          {"PreGameBooster1", 3},
          {"PreGameBooster2", 5},
          {"PreGameBooster3", 7},
          {"InGameBoosterCount1", 3},
          {"InGameBoosterCount2", 4},
          {"InGameBoosterCount3", 6},
          {"InGameBoosterCount4", 6},
          {"InGameBoosterCount5", 7},
          {"PlayedTimes", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessRuntime rt;
        GameObject& obj = rt.CreateObject("Seeder");
        // The object is made inactive before the component is added, because activation is what
        // makes SetPlayerState write. No frame is stepped in this test, so the writes must be done
        // by the time SetActive(true) returns.
        obj.SetActive(false);
        c.choose(obj.AddComponent<SetPlayerState>());
        obj.SetActive(true);
        // Walks the full key list and not just the expected map, so a setting that writes a key it
        // should leave alone fails the case.
        for (const auto& name : AllIntKeyNames()) {
            auto it = c.expected.find(name);
            if (it == c.expected.end()) {
                EXPECT_FALSE(rt.store().HasKey(name)) << name;
            } else {
                EXPECT_TRUE(rt.store().HasKey(name)) << name;
                // The fallback of -999 matches no expected value, so a missing key cannot pass for
                // a stored 0.
                EXPECT_EQ(rt.store().GetInt(name, -999), it->second) << name;
            }
        }
    }
}

// ---- EnableByPlayerState -----------------------------------------------------------

TEST(EnableByPlayerStateTest, HidesUnlessTheKeyIsPresentAndNonZero) {
    struct Case {
        // No value means the key is left out of the store, which is a separate case from a stored
        // 0 even though both lead to hiding.
        std::optional<int> stored;
        bool disableObject, disableAudio;
        bool activeAfter, audioEnabledAfter;
    };
    // A present, non-zero value changes nothing, and -3 counts because the check is for non-zero,
    // not for positive. Otherwise the two switches act independently: disableObject deactivates
    // the object, disableAudio disables its AudioSource, and with both off nothing happens even
    // for a stored 0.
    const std::vector<Case> cases = {
        {std::nullopt, true, false, false, true},  // absent hides, though absent reads as 0 elsewhere
        {0, true, false, false, true},
        {1, true, true, true, true},
        {-3, true, true, true, true},
        {std::nullopt, false, true, true, false},
        {0, true, true, false, false},
        {0, false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << (c.stored ? std::to_string(*c.stored) : "absent")
                                        << " object " << c.disableObject << " audio " << c.disableAudio);
        HeadlessRuntime rt;
        if (c.stored) rt.store().SetInt("GiftSeen", *c.stored);
        GameObject& obj = rt.CreateObject("Badge");
        auto& audio = obj.AddComponent<AudioSource>();
        auto& e = obj.AddComponent<EnableByPlayerState>();
        e.playerStateKey = "GiftSeen";
        e.disableObject = c.disableObject;
        e.disableAudio = c.disableAudio;
        // The key name and switches are filled in after AddComponent on an active object, so the
        // component can decide only later, during this first frame.
        rt.Step();
        EXPECT_EQ(obj.activeSelf(), c.activeAfter);
        EXPECT_EQ(audio.enabled(), c.audioEnabledAfter);
    }
}

TEST(EnableByPlayerStateTest, EffectsSwitchReachesOnlyAudioHolders) {
    HeadlessRuntime rt;
    // A non-zero value keeps the first frame from disabling anything, so changes to the audio
    // after that frame come from SwitchAudioOfAll alone.
    rt.store().SetInt("Key", 1);
    GameObject& a = rt.CreateObject("A");
    auto& audioA = a.AddComponent<AudioSource>();
    audioA.clip = {"chime"};
    a.AddComponent<EnableByPlayerState>().playerStateKey = "Key";
    a.GetComponent<EnableByPlayerState>()->disableAudio = true;
    GameObject& b = rt.CreateObject("B");
    auto& audioB = b.AddComponent<AudioSource>();
    b.AddComponent<EnableByPlayerState>().playerStateKey = "Key";
    rt.Step();

    // The switch acts on components whose disableAudio is set. A has it and B keeps the default,
    // so B's source must stay enabled here and must not be started by the call that turns sound
    // back on.
    EnableByPlayerState::SwitchAudioOfAll(rt, false);
    EXPECT_FALSE(audioA.enabled());
    EXPECT_TRUE(audioB.enabled());
    EnableByPlayerState::SwitchAudioOfAll(rt, true);
    EXPECT_TRUE(audioA.enabled());
    // Stops the test if nothing was played, because back() on an empty vector is undefined.
    ASSERT_FALSE(audioA.played.empty());
    EXPECT_EQ(audioA.played.back(), "chime");
    EXPECT_TRUE(audioB.played.empty());
}

// ---- TemporarySettings ---------------------------------------------------------------

TEST(TemporarySettingsTest, PutsTheFirstTableauAwayOnlyPastLevelTwoFromStateOne) {
    struct Case {
        // No value leaves FinalLevel out of the store, so the fallback used by the component
        // decides the outcome.
        std::optional<int> finalLevel;
        int tableauState;
        bool hide;
        int stateAfter;
        bool activeAfter;
    };
    // Hiding needs three things together: the switch on, a final level above 2 and a state of
    // exactly 1. Level 3 is the first that passes. States 0, 2 and 3 are left as they are, so a
    // tableau that has already moved on is not touched.
    const std::vector<Case> cases = {
        {3, 1, true, 2, false},
        {40, 1, true, 2, false},
        {2, 1, true, 1, true},
        {1, 1, true, 1, true},
        {std::nullopt, 1, true, 1, true},  // read with 0 here, not the usual 1
        {3, 0, true, 0, true},
        {3, 2, true, 2, true},
        {3, 3, true, 3, true},
        {3, 1, false, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << (c.finalLevel ? *c.finalLevel : -1) << " state "
                                        << c.tableauState << " hide " << c.hide);
        HeadlessRuntime rt;
        if (c.finalLevel) rt.store().SetInt("FinalLevel", *c.finalLevel);
        // The key is the object's name plus "-StateNumber", so this string and the name given to
        // CreateObject below must stay the same.
        rt.store().SetInt("Tableau1-StateNumber", c.tableauState);
        GameObject& tableau = rt.CreateObject("Tableau1");
        auto& object = tableau.AddComponent<ObjectManager>();
        GameObject& holder = rt.CreateObject("Temporary Settings");
        auto& t = holder.AddComponent<TemporarySettings>();
        t.HideTableau1 = c.hide;
        t.Tableau1 = object;
        rt.Step();
        EXPECT_EQ(rt.store().GetInt("Tableau1-StateNumber", -1), c.stateAfter);
        EXPECT_EQ(tableau.activeSelf(), c.activeAfter);
    }
}

TEST(TemporarySettingsTest, WashingMachineThatStartedMovesToStateTwo) {
    struct Case {
        std::optional<int> stored;
        std::optional<int> after;
    };
    // A state of 1 or more ends at 2, which also brings a 5 back down to 2. A stored 0 stays 0,
    // and an absent key stays absent.
    const std::vector<Case> cases = {{std::nullopt, std::nullopt}, {0, 0}, {1, 2}, {2, 2}, {5, 2}};
    for (const auto& c : cases) {
        HeadlessRuntime rt;
        if (c.stored) rt.store().SetInt("WashingMachine-StateNumber", *c.stored);
        GameObject& machine = rt.CreateObject("WashingMachine");
        auto& t = rt.CreateObject("Temporary Settings").AddComponent<TemporarySettings>();
        t.washingMachine = machine;
        rt.Step();
        // Checked apart from the value, because an absent key that became a stored 0 would
        // otherwise go unnoticed.
        EXPECT_EQ(rt.store().HasKey("WashingMachine-StateNumber"), c.after.has_value());
        if (c.after) {
            EXPECT_EQ(rt.store().GetInt("WashingMachine-StateNumber", -1), *c.after);
        }
    }
}

TEST(TemporarySettingsTest, MissingObjectsAreLeftAlone) {
    HeadlessRuntime rt;
    // Level 9 is past the tableau's threshold, so the level alone does not stop the component from
    // reaching for the tableau that was not assigned.
    rt.store().SetInt("FinalLevel", 9);
    rt.CreateObject("Temporary Settings").AddComponent<TemporarySettings>();
    rt.Step();  // no tableau, no washing machine: nothing to do, nothing breaks
    EXPECT_EQ(rt.store().GetInt("FinalLevel", 0), 9);
}
