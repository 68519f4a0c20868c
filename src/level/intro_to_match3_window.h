#pragma once
// The level-start window of the main page: the next level's number, goals and
// difficulty theme, the choice of pre-game boosters, two extra moves for a video
// after a failed attempt, and the play button that loads the level behind the
// closing curtains. The component sits on the window's own object (`introUI`
// or below it): showing the window fills it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "level/difficulty_levels.h"
#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/sequence.h"

class EventManager;

class AdvManager;

class IntroToMatch3Window : public tav::Component {
public:
    static constexpr const char* kHalfCurtainReverse = "HalfCurtain-Reverse";
    static constexpr const char* kCloseCurtain = "Close Curtain";
    static constexpr const char* kCloseWindow = "CloseWindow";
    static constexpr const char* kMatch3Scene = "Match3";
    static constexpr double kCurtainDelay = 0.8;  // play pressed, before the full curtain
    static constexpr double kCurtainTime = 2.0;   // the full curtain closing, before the level loads
    static constexpr double kReturnDelay = 0.4;   // close pressed, before the curtain sound

    int lastLevelNumber = 140;
    tav::Ref<tav::Animator> curtain;  // the half curtain
    tav::AudioClip CurtainSound;
    std::vector<tav::Ref<tav::GameObject>> generalUI;  // the main page's interface, hidden while the window is open
    tav::Ref<tav::GameObject> introUI;
    tav::Ref<tav::Component> mainCamera;  // the house view's pan and zoom
    tav::Ref<tav::Text> LevelNumber;
    std::string LevelNumberCaption;  // written before the number ("مرحله ")
    bool TwoGoals = false;
    tav::Ref<tav::Image> Goal1Sprite;
    tav::Ref<tav::Text> Goal1Counter;
    tav::Ref<tav::Image> Goal2Sprite;
    tav::Ref<tav::Text> Goal2Counter;
    std::vector<tav::Sprite> GoalsTypes;        // one icon per goal type
    std::optional<std::string> textFile;  // the level table
    tav::Ref<tav::Animator> curtainFull;             // with its own sound source
    tav::Ref<tav::GameObject> refillLives;
    tav::Ref<EventManager> eventManager;
    tav::Ref<tav::Image> window, closeButton;
    tav::Ref<tav::Text> levelNumber;
    std::vector<DifficultyLevels> difficultyLevels;
    tav::Ref<tav::GameObject> AddMovementByAdvButton;
    bool GoingToMatch3 = false, returning = false;
    tav::Ref<tav::Button> submitButton, blackPage;
    bool enableBoosters = true;
    // Child 0 of each is the count badge, child 1 the "selected" mark.
    tav::Ref<tav::GameObject> booster1, booster2, booster3;
    tav::Ref<tav::Text> booster1Count, booster2Count, booster3Count;
    tav::Ref<tav::GameObject> noLevel, notEnoughStars, taskWindow;

    // The video coordinator asked for the two extra moves.
    tav::Ref<AdvManager> advManager;
    // How windows open (the window manager); switched on when the scene sets none.
    std::function<void(tav::GameObject&)> openWindow;
    // Plays an effect sound when effects are on (the sound-effect player); played
    // on this object's sound source when the scene sets none.
    std::function<void(const tav::AudioClip&)> playSFX;

    // The main page's play button.
    void CheckLevelNumberAndShowIntroWindow();
    void OnEnable() override;
    void LoadLevelProperties(int LevelNumber);
    void ShowBoosters();
    // The booster button `type` (1 to 3): chosen or not for the coming level.
    void UseBooster(int type);
    // The play button of the window.
    void GoMatch3();
    // The close button.
    void ReturnFrom();
    // The extra-moves video button.
    void AskForExtraMovesVideo();

private:
    tav::Sequence LoadLevelAfterDelay();
    tav::Sequence RetrunFromIntro();
    void PlayEffect(const tav::AudioClip& clip);
    tav::Ref<tav::GameObject> BoosterButton(int n) const;
    tav::Ref<tav::Text> BoosterCount(int n) const;
    void ShowChosen(int n, bool chosen);
    void SetWindowOpen(tav::GameObject& o);
    void PlaceGoals(bool twoGoals);

    std::optional<float> goal1X_;  // where goal 1 stands beside goal 2, as built
};
