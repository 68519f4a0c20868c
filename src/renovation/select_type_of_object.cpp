/*
 * Runs the style window and the long press that opens it. The opener sets objectsManager and then
 * switches the window on, which makes Fill rebuild the buttons and preview the version in use. A
 * tap goes through SelectObject to the real objects, SubmitObject checks level and payment before
 * applying, and CloseUI asks the place to go back to its stored states. Throughout, a button's
 * position among its siblings, counted from perObject, is its version's index in groupOfObjects.
 */
#include "renovation/select_type_of_object.h"

#include "platform/runtime.h"
#include "platform/services.h"
#include "presentation/persian_digits.h"
#include "progress/player_keys.h"

using tav::Animator;
using tav::Button;
using tav::GameObject;
using tav::Image;
using tav::LogWarning;
using tav::PlayerStore;
using tav::PointerEvent;
using tav::Ref;
using tav::Sprite;
using tav::Text;

namespace {

constexpr const char* kPriceBubble = "Special Mode Dialoug";

GameObject* Background(GameObject& button) {
    return button.children().empty() ? nullptr : button.children().front().get();
}

// Index 0 is the picture, 1 the lock badge, 2 the price bubble. Null when the button has no
// background or too few parts, which the helpers below accept.
GameObject* Part(GameObject& button, size_t index) {
    GameObject* background = Background(button);
    if (!background || background->children().size() <= index) return nullptr;
    return background->children()[index].get();
}

// The name is tried first, so the bubble may stand anywhere under the background; the third part
// is used only when no child has that name.
GameObject* PriceBubble(GameObject& button) {
    if (GameObject* background = Background(button))
        if (GameObject* bubble = background->Find(kPriceBubble)) return bubble;
    return Part(button, 2);
}

void SetBackground(GameObject& button, const Sprite& sprite) {
    if (GameObject* background = Background(button))
        if (auto* image = background->GetComponent<Image>()) image->sprite = sprite;
}

void SetPicture(GameObject& button, const Sprite& sprite) {
    if (GameObject* picture = Part(button, 0))
        if (auto* image = picture->GetComponent<Image>()) image->sprite = sprite;
}

void ShowPart(GameObject* part, bool on) {
    if (part) part->SetActive(on);
}

const ObjectManager* FirstObject(const ObjectsManager::GroupOfObjects& g) {
    return g.objects.empty() ? nullptr : g.objects.front().get();
}

}  // namespace

// ---- The style window -----------------------------------------------------------------

std::vector<GameObject*> SelectTypeOfObject::Buttons() const {
    // Siblings before perObject are skipped, while anything placed after it under the same parent
    // counts as a version button and shifts the indexes of those behind it.
    std::vector<GameObject*> out;
    if (!perObject || !perObject->parent()) return out;
    bool from = false;
    for (const auto& child : perObject->parent()->children()) {
        if (child.get() == perObject.get()) from = true;
        // A button destroyed at this frame's end is no longer one of the versions.
        if (from && !child->markedForDestroy()) out.push_back(child.get());
    }
    return out;
}

// A purchase is recorded under the name of the version's first object, so changing which object
// comes first loses it. A version without objects never counts as bought.
bool SelectTypeOfObject::Bought(int version) const {
    const ObjectManager* first = FirstObject(objectsManager->groupOfObjects[version]);
    return first && GetInt(runtime().store(), keys::IsBought(first->gameObject().name)) == 1;
}

// Tests whether the purchase key exists, not its value, unlike Bought, which needs a 1.
bool SelectTypeOfObject::LockShown(int version) const {
    const ObjectManager* first = FirstObject(objectsManager->groupOfObjects[version]);
    return objectsManager->groupOfObjects[version].isLocked && first &&
           !HasKey(runtime().store(), keys::IsBought(first->gameObject().name));
}

void SelectTypeOfObject::OnEnable() { Fill(); }

void SelectTypeOfObject::Fill() {
    if (!objectsManager || !perObject || objectsManager->groupOfObjects.empty()) {
        LogWarning("SelectTypeOfObject: opened without a place to furnish");
        return;
    }
    PlayerStore& store = runtime().store();
    if (generals) generals->SetActive(false);
    if (PaperMoney) PaperMoney->SetText(PersianNumber(GetInt(store, keys::PaperMoney)));
    const auto& versions = objectsManager->groupOfObjects;
    const int count = static_cast<int>(versions.size());
    // The version in use is the last one whose first object has a stored state: with states for
    // versions 0 and 2 the result is 2. It stays -1 when nothing has been applied yet.
    int applied = -1;
    for (int i = 0; i < count; ++i)
        if (const ObjectManager* first = FirstObject(versions[i]); first && HasKey(store, first->StateKey())) applied = i;

    // Copies from an earlier opening are removed and perObject stays as the first button.
    // Buttons() returns its own list, so destroying while walking it does not disturb the loop.
    for (GameObject* old : Buttons())
        if (old != perObject.get()) runtime().Destroy(old);
    // The buttons folded away by a cancel open again as they rest.
    if (!buttonRest_) buttonRest_ = perObject->transform;
    perObject->transform = *buttonRest_;
    SetBackground(*perObject, backgroundNotSelected);
    ShowPart(Part(*perObject, 1), false);
    ShowPart(PriceBubble(*perObject), false);
    if (auto* animator = perObject->GetComponent<Animator>()) animator->Play("Normal");

    GameObject& parent = *perObject->parent();
    for (int i = 1; i < count; ++i) {
        GameObject& copy = parent.CreateChild("Per Object " + std::to_string(i));
        // The parts must be built before the lines below fill them; on a copy without children the
        // picture, background and badge calls do nothing.
        if (buildVersionButton) buildVersionButton(copy);
        copy.transform = *buttonRest_;
        // Each offset counts from perObject's resting place: with the default spacing of -300,
        // copy 2 stands 600 to the left.
        copy.transform.position.x += buttonSpacing.x * static_cast<float>(i);
        copy.transform.position.y += buttonSpacing.y * static_cast<float>(i);
        SetBackground(copy, backgroundNotSelected);
        ShowPart(PriceBubble(copy), false);
        SetPicture(copy, versions[i].sprite);
        ShowPart(Part(copy, 1), LockShown(i));
        if (auto* button = copy.GetComponent<Button>()) {
            Ref<SelectTypeOfObject> self = *this;
            Ref<GameObject> pressed = copy;
            // The listener passes the button, not its index, and SelectObject works the index out
            // from the sibling order at the time of the tap.
            button->AddListener([self, pressed] {
                if (self && pressed) self->SelectObject(*pressed);
            });
        }
        if (i == applied) {
            SetBackground(copy, backgroundSelected);
            objectsManager->SelectObject(i);
        }
    }
    SetPicture(*perObject, versions[0].sprite);
    ShowPart(Part(*perObject, 1), LockShown(0));
    // Covers both version 0 in use and no version in use (-1), so one version is previewed from
    // the start.
    if (applied <= 0) {
        SetBackground(*perObject, backgroundSelected);
        objectsManager->SelectObject(0);
    }
    // What a confirmation without a tap applies is the version previewed now.
    selectedObjectNumber = applied > 0 ? applied : 0;
    // Tells the place which window to hide once the choice is confirmed or cancelled.
    objectsManager->SelectUI = gameObject();
    objectsManager->SetEnabled(true);
    // A cutscene waiting for the choice goes on only through SubmitObject, which resumes it.
    // CloseUI does not, so cancelling is not offered then.
    if (cancel) cancel->SetActive(!(cutsceneManagerNew && cutsceneManagerNew->selectObjectInTimeline));
}

void SelectTypeOfObject::SelectObject(GameObject& objectThis) {
    if (!objectsManager) return;
    const std::vector<GameObject*> buttons = Buttons();
    int index = -1;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == &objectThis) index = static_cast<int>(i);
    const int count = static_cast<int>(objectsManager->groupOfObjects.size());
    // A button beyond the number of versions, or one that is not in the row, is ignored and the
    // earlier choice stands.
    if (index < 0 || index >= count) return;
    selectedObjectNumber = index;
    for (GameObject* b : buttons) {
        SetBackground(*b, b == &objectThis ? backgroundSelected : backgroundNotSelected);
        if (b != &objectThis) ShowPart(PriceBubble(*b), false);
    }
    objectsManager->SelectObject(index);  // previews it and hides the others with their replacements

    const auto& version = objectsManager->groupOfObjects[index];
    PlayerStore& store = runtime().store();
    // The price shows only when the level is reached and the version is still to be paid for. With
    // FinalLevel 10 and openInLevelNumber 12 there is no bubble; the level notice comes on
    // confirmation instead.
    if (GetInt(store, keys::FinalLevel) >= version.openInLevelNumber && version.price > 0 && !Bought(index)) {
        if (GameObject* bubble = PriceBubble(objectThis)) {
            if (!bubble->children().empty())
                if (auto* label = bubble->children().front()->GetComponent<Text>())
                    label->SetText(PersianNumber(version.price));
            bubble->SetActive(true);
        }
    }
}

// The order matters: level first, then payment, then applying. Each early return leaves the window
// open and the version unapplied.
void SelectTypeOfObject::SubmitObject() {
    if (!objectsManager) return;
    const int s = selectedObjectNumber;
    if (s < 0 || s >= static_cast<int>(objectsManager->groupOfObjects.size())) return;
    const auto& version = objectsManager->groupOfObjects[s];
    PlayerStore& store = runtime().store();
    if (GetInt(store, keys::FinalLevel) < version.openInLevelNumber) {
        if (notEnoughLevel) {
            // Both labels get the same number, the level required.
            for (const char* name : {"Level Number 1", "Level Number 2"}) {
                // "Window/..." below the notice, wherever its window kit puts "Window".
                GameObject* o = notEnoughLevel->Find(std::string("Window/") + name);
                if (!o) o = notEnoughLevel->FindDeep(name);
                if (auto* label = o ? o->GetComponent<Text>() : nullptr)
                    label->SetText(PersianNumber(version.openInLevelNumber));
            }
            windowManager.Open(*notEnoughLevel);
        }
        return;
    }
    const ObjectManager* first = FirstObject(version);
    // Only a locked version is charged. A price on an unlocked one is shown by SelectObject but
    // not taken here.
    if (version.isLocked && first) {
        const NamedIntKey bought = keys::IsBought(first->gameObject().name);
        if (GetInt(store, bought) == 0) {
            const int balance = GetInt(store, keys::PaperMoney);
            // A balance equal to the price is enough: 50 against 50 goes through and leaves 0,
            // while 49 opens the store on its paper money part and takes nothing.
            if (balance < version.price) {
                if (paperMoneyInStore) paperMoneyInStore->SetActive(true);
                if (generalInStore) generalInStore->SetActive(false);
                // `this->` is needed because the local player store hides the member of the same
                // name, which is the shop window.
                if (this->store) this->store->SetActive(true);
                return;
            }
            SetInt(store, keys::PaperMoney, balance - version.price);
            const std::string shown = PersianNumber(balance - version.price);
            if (PaperMoney) PaperMoney->SetText(shown);
            if (paperMoneyInGeneral) paperMoneyInGeneral->SetText(shown);
            // The stored 1 is what makes a later confirmation of this version skip the payment.
            SetInt(store, bought, 1);
        }
    }
    objectsManager->selectedObject = s;  // the version applied is the one checked and paid for
    objectsManager->SubmitObject();
    // In a cutscene's choice the general interface is left to the cutscene, which goes on from
    // here. Otherwise it returns, unless a timeline is still playing.
    if (cutsceneManagerNew && cutsceneManagerNew->selectObjectInTimeline)
        cutsceneManagerNew->ResumeTimeline();
    else if (!(cutsceneManagerNew && cutsceneManagerNew->TimelinePlaying()) && generals)
        generals->SetActive(true);
}

// The buttons fold away with "Reverse" while the place's CloseUI keeps the window up for its half
// second, so the clip has time to be seen.
void SelectTypeOfObject::CloseUI() {
    for (GameObject* b : Buttons())
        if (auto* animator = b->GetComponent<Animator>()) animator->Play("Reverse");
    if (objectsManager) objectsManager->CloseUI();
    if (!(cutsceneManagerNew && cutsceneManagerNew->TimelinePlaying()) && generals) generals->SetActive(true);
}

// ---- Holding a piece of furniture ------------------------------------------------------

bool ChangeObject::AnotherWindowOpen() const {
    const GameObject* canvas = runtime().Find("Canvas");
    // Without a canvas nothing can be in the way, so holding still works.
    if (!canvas) return false;
    for (const auto& child : canvas->children()) {
        // Looks at the child's own switch, so a window counts as open even if the canvas itself is
        // off.
        if (!child->activeSelf()) continue;
        bool exempt = false;
        for (const std::string& name : openWindowExceptions) exempt = exempt || child->name == name;
        if (!exempt) return true;
    }
    return false;
}

void ChangeObject::OnPointerDown(const PointerEvent&) {
    mouseIsDown = true;
    timeAtButtonDown = static_cast<float>(runtime().time().fixedTime);
}

void ChangeObject::Update() {
    // Only while the press that started on this object is held.
    if (runtime().pressedObject() != &gameObject()) return;
    if (AnotherWindowOpen()) return;
    if (!mouseIsDown || (isPanning && isPanning())) return;
    timeAtButtonUp = static_cast<float>(runtime().time().fixedTime);
    timeButtonHeld = timeAtButtonUp - timeAtButtonDown;
    // Held for 0.3 seconds nothing shows, at 0.8 the hourglass stands on the object, and past 1.25
    // the window opens.
    if (timeButtonHeld > kHourglassAfter && timeButtonHeld <= kOpenAfter && glassHour) {
        glassHour->SetPosition(gameObject().position());
        glassHour->SetActive(true);
    }
    if (timeButtonHeld > kOpenAfter) {
        if (generals) generals->SetActive(false);
        if (glassHour) glassHour->SetActive(false);
        if (selectObject) {
            // The place must be handed over before the window is switched on, because switching it
            // on runs Fill, which reads it.
            if (auto* window = selectObject->GetComponent<SelectTypeOfObject>()) window->objectsManager = objectsManager;
            selectObject->SetActive(true);
        }
        // Ends this press, so the window opens once even if the finger stays down.
        mouseIsDown = false;
    }
}

void ChangeObject::OnPointerUp(const PointerEvent&) {
    mouseIsDown = false;
    if (glassHour) glassHour->SetActive(false);
    // Runs after a short tap too. When the hold has just opened the window, the general interface
    // stays hidden behind it.
    if (generals && !(selectObject && selectObject->activeInHierarchy())) generals->SetActive(true);
}
