#pragma once
// The lucky-spin wheel of the main page: eight segments of 45 degrees, each a
// prize or nothing. One press starts the wheel, the next stops it; it slows down
// and the segment under the pointer is the prize. Three tiers, each with its own
// wheel, button and prizes: a free spin, then one paid by a rewarded video, then
// spins for 500 coins, until the free spin's cool-down is over. No random numbers:
// the prize depends only on when the player presses stop.

#include <functional>
#include <string>
#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "progress/count_down_timer.h"

class LuckySpin : public tav::Component {
public:
    struct RewardDetail {
        int type = 0;  // Award.AwardType: 0 Empty, 1 Coin, 2 Star, 3 RocketAndBomb ... 10 Glove
        int count = 0;
    };
    struct LevelDetail {
        tav::Sprite wheelSprite;
        tav::Sprite buttonSprite;
        std::string quatoText;
        int multipleReward = 1;             // not used by the logic
        std::vector<RewardDetail> rewards;  // 8, segment 0 first
    };

    static constexpr int kSegments = 8;
    static constexpr float kSegmentDegrees = 45;
    static constexpr int kPaidSpinCoins = 500;
    static constexpr int kTopTier = 2;

    std::vector<LevelDetail> levelDetails;  // tiers 0, 1, 2
    std::vector<tav::Sprite> buttonSprite;       // entry 1: the button while spinning
    std::vector<tav::Ref<tav::GameObject>> lights;
    std::vector<std::string> rewards;  // not used by the logic
    tav::Ref<tav::GameObject> wheel, pointer;
    tav::Ref<CountDownTimer> timer;
    tav::Ref<tav::Text> quatoBox;  // the caption; its object is the box hidden while spinning
    tav::Ref<tav::Image> Button;   // the spin/stop button (an Image with a Button on its object)
    tav::Ref<tav::Text> coins;
    tav::Ref<tav::AudioSource> tickSound, accelerationSound, decelerationSound;
    tav::Ref<tav::GameObject> accessoryMessage;
    tav::Ref<tav::Image> wheelImage;  // the picture of the wheel; the Image on `wheel` when not set

    float maxSpinSpeed = 500;          // degrees per second
    float accelerationRate = 200;      // degrees per second squared
    float fastDecelerationRate = 300;  // degrees per second squared
    float slowDecelerationRate = 20;
    float slowThreshold = 50;  // degrees per second
    float lightChangeInterval = 0.1f;
    float pointerBounceAmount = 5;  // degrees
    float pointerReturnSpeed = 10;  // per second
    float finalSlowDuration = 2;    // seconds

    tav::Ref<tav::AudioSource> sfxManager;
    tav::AudioClip notEnoguhCoins;

    bool isSpinning = false, isStopping = false, isAccelerating = false;
    float currentSpeed = 0, lastWheelAngle = 0;
    int lastTickIndex = -1;
    int currentLightIndex = 0;
    float lightTimer = 0, pointerInitialRotation = 0, finalSlowTimer = 0;
    float perviousAngle = 0;
    int buttonMode = -1;
    bool deliverPrize = false;  // not used by the logic
    tav::Ref<tav::SkeletonAnimation> character;
    tav::AudioClip PanelOut;
    tav::Ref<tav::Component> isoCamera;  // the house camera's pan and zoom, switched back on at closing

    // Stand-ins for the windows and services this one talks to:
    // the award window's PresentAwardToPlayer(type, count),
    std::function<void(int type, int count)> presentAward;
    // the message window ("Not Enough Coin"),
    std::function<void(const std::string& messageType)> showMessage;
    // and the ad coordinator's ShowAd(index); without one there is no video.
    std::function<void(int index)> showAd;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void SetLevelOfAward(int level);
    void DoButton();
    void CloseAfterSpining();
    void StartSpin();
    void StopSpin();
    // The ad coordinator: the tier-1 video has paid out, so the video spin turns.
    void VideoPaidOut();

    // The wheel's angle in degrees, 0 to 360 (the wheel turns clockwise, so it falls).
    float WheelAngle() const;
    // The segment under the pointer for a wheel angle, with the scene's offset.
    int SegmentAt(float wheelAngle) const;

private:
    void SpinStep(float dt);
    void LightsStep(float dt);
    void PointerStep(float dt);
    void DetermineResult();
    void SetTimer();
    tav::Sequence LoseReaction();
    void ShowButton(bool on);
    void SetButtonSprite(const tav::Sprite& s);
    int Tier() const;
};
