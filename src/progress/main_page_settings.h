#pragma once
// The main page's switchboard: the level and the three balances, the version,
// the feature buttons that open by level, the back key and the exit, coins and
// paper money added from other windows, and the addresses of the maker's games.
//
// After a level the balances count up from the ones the page showed before
// (coins, then stars, then paper money), when the page has counters for them.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"

class EventManager;

class NumberCounter;

class MainPageSettings : public tav::Component {
public:
    tav::Ref<tav::Text> LevelNumberShower, Coins, PaperMoney, Stars, VersionCode;
    tav::Ref<tav::GameObject> exit;  // the exit-confirmation window
    tav::Ref<EventManager> eventManager;
    // The sound switches.
    tav::Ref<tav::AudioSource> MusicPlayer;
    tav::Ref<tav::Image> MusicImage;
    tav::Sprite MusicOn, MusicOff;
    tav::Ref<tav::AudioSource> SFXPlayer;
    tav::Ref<tav::Image> AudioEffectsImage;
    tav::Sprite AudioEffectsOn, AudioEffectsOff;
    bool MusicState = true, AudioEffectsState = true;
    // The feature buttons, shown from the level after these numbers.
    tav::Ref<tav::GameObject> LuckySpin, Adv, leaderboard;
    int AdvShowLevelNumber = 9;
    int LuckSpinShowLevelNumber = 15;
    int leaderboardShowLevelNumber = 6;

    // Counters on the balance labels (optional): coins, then stars, then paper money.
    tav::Ref<NumberCounter> coinsCounter, starsCounter, paperMoneyCounter;
    int counterSteps = 40;  // a count-up takes at most this many steps

    // How windows open and close; switched on and off when the scene sets none.
    std::function<void(tav::GameObject&)> openWindow, closeWindow;
    // Sends the player's summary to the game server; answers an error text on failure.
    std::function<std::optional<std::string>()> playerUpload;

    // The switches start from the stored "Music" and "AudioEffects".
    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void SwitchMusic();
    void SwitchAudioEffects();

    void Exit();
    void AddCoins(int value);
    void AddPaperMoney(int value);
    // Opens the store page of one of the maker's games by its name in
    // data/cross_promotion.json; an unknown name opens nothing.
    void OpenURL(const std::string& gameName);

    // The game names and their addresses (data/cross_promotion.json).
    static std::map<std::string, std::string> CrossPromotionTargets();
    // Opens `url` with the desktop's opener only when it is one of the addresses of
    // data/cross_promotion.json (a game's page or a link of the online windows);
    // anything else is refused with a log line. False when nothing was opened.
    static bool OpenListedAddress(const std::string& url);
    // Forgets the balances shown last, so that the next page shows them at once.
    static void ForgetShownBalances();

private:
    void ShowBalances();
    void ShowFeatureButtons(int level);
};
