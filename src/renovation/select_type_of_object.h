#pragma once
// The style window: one button per version of a place with its picture, a preview
// of the version tapped on the real objects of the house, the price of versions
// that cost paper money, and on confirmation the version applied, paid for once.
// It opens from a cutscene (which waits for the choice) or when the player holds a
// piece of furniture that belongs to a place (ChangeObject).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "renovation/cutscene_seam.h"
#include "renovation/objects_manager.h"

class SelectTypeOfObject : public tav::Component {
public:
    tav::Ref<CutsceneSequencer> cutsceneManagerNew;
    WindowOpener windowManager;
    tav::Ref<ObjectsManager> objectsManager;
    tav::Ref<tav::GameObject> perObject;
    tav::Ref<tav::GameObject> notEnoughLevel;
    tav::Ref<tav::GameObject> generals;
    tav::Ref<tav::GameObject> cancel;
    tav::Ref<tav::GameObject> store;
    tav::Ref<tav::GameObject> paperMoneyInStore;
    tav::Ref<tav::GameObject> generalInStore;
    tav::Sprite backgroundSelected, backgroundNotSelected;
    tav::Ref<tav::Text> PaperMoney;
    tav::Ref<tav::Text> paperMoneyInGeneral;
    int selectedObjectNumber = 0;
    // Where each copy of perObject goes from the one before (reference pixels).
    tav::Vec2 buttonSpacing{-300, 0};

    // Builds a version button like perObject (the window's builder sets it): a
    // background image whose children are the picture, the lock badge and the
    // price bubble "Special Mode Dialoug" with its label.
    std::function<void(tav::GameObject& button)> buildVersionButton;

    // Switching the window on fills it.
    void OnEnable() override;
    void SelectObject(tav::GameObject& objectThis);
    void SubmitObject();
    void CloseUI();

    // The version buttons in order (perObject first).
    std::vector<tav::GameObject*> Buttons() const;

private:
    void Fill();
    bool Bought(int version) const;
    // How the first button rests, before any clip of it (its "Reverse") has moved it.
    std::optional<tav::Transform> buttonRest_;
    bool LockShown(int version) const;
};

// On a piece of furniture of a place: holding it opens the style window.
class ChangeObject : public tav::Component {
public:
    float timeAtButtonDown = 0, timeAtButtonUp = 0, timeButtonHeld = 0;
    bool mouseIsDown = false;
    tav::Ref<tav::GameObject> glassHour;
    tav::Ref<tav::GameObject> selectObject;  // the style window
    tav::Ref<ObjectsManager> objectsManager;
    tav::Ref<tav::GameObject> generals;

    // The children of "Canvas" that may be on while the house is used; any other
    // active child is an open window.
    std::vector<std::string> openWindowExceptions{"General", "Events", "Curtain-Full", "Test Panel"};
    // The house camera is being dragged (the camera control's pan flag).
    std::function<bool()> isPanning;

    static constexpr float kHourglassAfter = 0.5f, kOpenAfter = 1.25f;

    void OnPointerDown(const tav::PointerEvent&) override;
    void Update() override;
    void OnPointerUp(const tav::PointerEvent&) override;

private:
    bool AnotherWindowOpen() const;
};
