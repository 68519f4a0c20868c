/*
 * Runs the wheel as two linked machines: DoButton steps buttonMode through start and stop presses,
 * and SpinStep raises the speed, holds it and lets it fall until the wheel rests. StartSpin and
 * StopSpin only prepare the state between them; Update does the turning. At rest, DetermineResult
 * reads the segment from the angle and either hands the prize to presentAward or plays the loss,
 * which moves on to the next tier. The tier is kept in the store, and OnEnable picks it and the
 * matching button mode from the cool-down.
 */
#include "progress/lucky_spin.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime.h"
#include "platform/services.h"
#include "presentation/persian_digits.h"
#include "progress/player_keys.h"

using tav::AudioSource;
using tav::Image;
using tav::LocalNow;
using tav::LogInfo;
using tav::PlayerStore;
using tav::Sequence;
using tav::Sprite;
using tav::Wait;

namespace {

float Normalized(float degrees) {
    // The sign survives fmod, so -90 stays -90 and becomes 270 on the next line. A tiny negative
    // angle can round up to exactly 360, which is turned into 0.
    float a = std::fmod(degrees, 360.f);
    if (a < 0) a += 360.f;
    return a >= 360.f ? 0.f : a;
}

}  // namespace

int LuckySpin::Tier() const { return std::clamp(GetInt(runtime().store(), keys::LevelOfAward), 0, kTopTier); }

float LuckySpin::WheelAngle() const { return wheel ? Normalized(wheel->transform.rotation) : 0.f; }

int LuckySpin::SegmentAt(float wheelAngle) const {
    // With perviousAngle 0, a wheel angle of 100 gives 100 / 45 = 2.2, hence segment 2, which
    // covers 90 up to 135.
    const int segment = static_cast<int>(std::floor(Normalized(perviousAngle + wheelAngle) / kSegmentDegrees));
    return std::clamp(segment, 0, kSegments - 1);
}

void LuckySpin::Awake() {
    if (pointer) pointerInitialRotation = pointer->transform.rotation;
    lastWheelAngle = WheelAngle();
    if (!wheelImage && wheel) wheelImage = wheel->GetComponent<Image>();
}

void LuckySpin::OnEnable() {
    const auto stored = timer ? ReadEndTime(runtime().store(), timer->name) : std::nullopt;
    int tier = 0;
    if (stored && LocalNow() < *stored) {
        // While the cool-down runs, a stored tier of 1 still has its video spin; 0 and 2 both lead
        // to the paid spin.
        if (GetInt(runtime().store(), keys::LevelOfAward) == 1) {
            buttonMode = 1;
            tier = 1;
        } else {
            buttonMode = 3;
            tier = 2;
        }
    } else {
        buttonMode = -1;
        tier = 0;
    }
    SetLevelOfAward(tier);
}

void LuckySpin::OnDisable() {
    if (isSpinning) StopSpin();
}

void LuckySpin::SetLevelOfAward(int level) {
    level = std::clamp(level, 0, kTopTier);
    if (static_cast<size_t>(level) < levelDetails.size()) {
        const LevelDetail& detail = levelDetails[static_cast<size_t>(level)];
        if (wheelImage) wheelImage->sprite = detail.wheelSprite;
        if (quatoBox) {
            quatoBox->SetText(detail.quatoText);
            quatoBox->gameObject().SetActive(true);
        }
        SetButtonSprite(detail.buttonSprite);
    }
    ShowButton(true);
    SetInt(runtime().store(), keys::LevelOfAward, level);
    if (accessoryMessage) accessoryMessage->SetActive(level > 0);
}

void LuckySpin::ShowButton(bool on) {
    if (Button) Button->gameObject().SetActive(on);
}

void LuckySpin::SetButtonSprite(const Sprite& s) {
    if (Button) Button->sprite = s;
}

void LuckySpin::DoButton() {
    if (Button)
        if (auto* click = Button->gameObject().GetComponent<AudioSource>()) click->Play();
    // The switch uses the old mode while the field already holds the next. A press at -1 starts
    // the free spin and leaves 0, the press that stops it leaves 1, and the one after that asks
    // for the video.
    const int s = buttonMode++;
    switch (s) {
        case -1:
            StartSpin();
            if (accelerationSound) accelerationSound->Play();
            if (buttonSprite.size() > 1) SetButtonSprite(buttonSprite[1]);
            break;
        case 0:
        case 2:
            StopSpin();
            if (decelerationSound) decelerationSound->Play();
            break;
        case 1:
            if (showAd)
                showAd(1);
            else
                LogInfo("No rewarded video on this build: the lucky spin's video spin is not offered.");
            // Hidden until VideoPaidOut shows it again; buttonMode is already 2 by then, so the
            // next press stops the video spin.
            ShowButton(false);
            break;
        case 3: {
            PlayerStore& store = runtime().store();
            if (GetInt(store, keys::Coins) >= kPaidSpinCoins) {
                const int balance = AddInt(store, keys::Coins, -kPaidSpinCoins);
                if (coins) coins->SetText(PersianNumber(balance));
                StartSpin();
                if (accelerationSound) accelerationSound->Play();
                if (buttonSprite.size() > 1) SetButtonSprite(buttonSprite[1]);
            } else {
                if (showMessage) showMessage("Not Enough Coin");
                // Undoes the step to 4, or the next press would count as a stop instead of asking
                // for coins again.
                buttonMode = 3;
            }
            break;
        }
        case 4:
            StopSpin();
            if (decelerationSound) decelerationSound->Play();
            // Back to the paid spin's offer by way of the video spin's stop.
            buttonMode = 2;
            DoButton();
            break;
        default:
            break;
    }
}

void LuckySpin::CloseAfterSpining() {
    if (isSpinning || isStopping) return;
    if (sfxManager && PanelOut) sfxManager->PlayOneShot(PanelOut);
    if (isoCamera) isoCamera->SetEnabled(true);
    gameObject().SetActive(false);
}

void LuckySpin::StartSpin() {
    if (isSpinning) return;
    isSpinning = isAccelerating = true;
    isStopping = false;
    currentSpeed = 0;
    lastTickIndex = -1;
    lastWheelAngle = WheelAngle();
    if (quatoBox) quatoBox->gameObject().SetActive(false);
    for (auto& lamp : lights)
        if (lamp) lamp->SetActive(false);
}

void LuckySpin::StopSpin() {
    if (!isSpinning || isStopping) return;
    isStopping = true;
    finalSlowTimer = finalSlowDuration;
    ShowButton(false);
}

void LuckySpin::VideoPaidOut() {
    isSpinning = false;
    StartSpin();
    if (accelerationSound) accelerationSound->Play();
    ShowButton(true);
    if (buttonSprite.size() > 1) SetButtonSprite(buttonSprite[1]);
}

void LuckySpin::Update() {
    const float dt = runtime().time().deltaTime;
    if (isSpinning) SpinStep(dt);
    LightsStep(dt);
    PointerStep(dt);
}

void LuckySpin::SpinStep(float dt) {
    // Acceleration is tested first, so a stop pressed early waits until full speed is reached:
    // from rest, 500 at 200 per second squared takes 2.5 seconds.
    if (isAccelerating) {
        currentSpeed += accelerationRate * dt;
        if (currentSpeed >= maxSpinSpeed) {
            currentSpeed = maxSpinSpeed;
            isAccelerating = false;
        }
    } else if (isStopping) {
        // With the default values, braking from 500 to 50 takes 1.5 seconds. For the next 2
        // seconds the speed is the remaining time times 20, so it falls from about 40 to the floor
        // of 0.1, and the last branch then sets it to 0 in its first step.
        if (currentSpeed > slowThreshold) {
            currentSpeed -= fastDecelerationRate * dt;
        } else if (finalSlowTimer > 0) {
            finalSlowTimer -= dt;
            currentSpeed = std::max(finalSlowTimer * slowDecelerationRate, 0.1f);
        } else {
            currentSpeed = std::max(currentSpeed - slowDecelerationRate * dt, 0.f);
            if (currentSpeed <= 0.1f) {
                currentSpeed = 0;
                isSpinning = isStopping = false;
                // The speed is already 0, so the turn below adds nothing and the angle read here
                // is the final one.
                if (isActiveAndEnabled()) DetermineResult();
            }
        }
    }

    if (wheel) {
        const float angle = WheelAngle();
        const float step = currentSpeed * dt;
        const float newAngle = std::fmod(angle - step, 360.f);
        // Creeping at the very end, the wheel does not go back over an angle it has passed.
        if (!(currentSpeed <= 0.1f && newAngle < lastWheelAngle)) {
            wheel->transform.rotation = Normalized(angle - step);
            lastWheelAngle = WheelAngle();
        }
    }

    const int segment = static_cast<int>(std::floor(WheelAngle() / kSegmentDegrees));
    if (segment != lastTickIndex) {
        lastTickIndex = segment;
        if (tickSound) tickSound->Play();
        if (pointer) pointer->transform.rotation = pointerInitialRotation + pointerBounceAmount;
    }
}

void LuckySpin::LightsStep(float dt) {
    lightTimer += dt;
    if (lightTimer < lightChangeInterval) return;
    if (isSpinning) {
        for (auto& lamp : lights)
            if (lamp) lamp->SetActive(!lamp->activeSelf());
    } else if (!lights.empty()) {
        if (auto& lamp = lights[static_cast<size_t>(currentLightIndex) % lights.size()]) lamp->SetActive(false);
        currentLightIndex = (currentLightIndex + 1) % static_cast<int>(lights.size());
        if (auto& lamp = lights[static_cast<size_t>(currentLightIndex)]) lamp->SetActive(true);
    }
    lightTimer = 0;
}

void LuckySpin::PointerStep(float dt) {
    if (!pointer) return;
    // A reference, so the change below moves the pointer itself. With a dt of 0.02 and a return
    // speed of 10 it covers 0.2 of the gap to rest, 5 degrees becoming 4; the clamp stops a long
    // frame from overshooting.
    float& angle = pointer->transform.rotation;
    if (std::abs(angle + pointerInitialRotation) > 0.1f)
        angle += (pointerInitialRotation - angle) * std::clamp(dt * pointerReturnSpeed, 0.f, 1.f);
}

void LuckySpin::SetTimer() {
    if (timer) timer->SetTimer();
}

void LuckySpin::DetermineResult() {
    const int tier = Tier();
    // Starts the cool-down once the free spin has ended, won or lost; video and paid spins do not
    // restart it.
    if (GetInt(runtime().store(), keys::LevelOfAward) == 0) SetTimer();
    const int segment = SegmentAt(WheelAngle());
    // Stays type 0, a loss, when the tier or segment has no entry in the tables.
    RewardDetail prize;
    if (static_cast<size_t>(tier) < levelDetails.size() &&
        static_cast<size_t>(segment) < levelDetails[static_cast<size_t>(tier)].rewards.size())
        prize = levelDetails[static_cast<size_t>(tier)].rewards[static_cast<size_t>(segment)];
    LogInfo("Lucky spin stopped at {:f} degrees: tier {}, segment {}, prize type {} x {}", WheelAngle(), tier, segment,
            prize.type, prize.count);
    if (prize.type != 0) {
        if (presentAward) presentAward(prize.type, prize.count);
    } else {
        StartSequence(LoseReaction());
    }
}

Sequence LuckySpin::LoseReaction() {
    if (sfxManager && notEnoguhCoins) sfxManager->PlayOneShot(notEnoguhCoins);
    if (character) character->SetAnimation(0, "Lose_Sad", false);
    co_await Wait(4.3);
    if (character) character->SetAnimation(0, "Pointing To Side", true);
    // From tier 0 this goes to 1, and the paid tier 2 stays 2. It also brings back the button that
    // StopSpin hid.
    SetLevelOfAward(std::min(GetInt(runtime().store(), keys::LevelOfAward) + 1, kTopTier));
}
