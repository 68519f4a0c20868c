// The style window: which version it opens on, previews, prices in paper money,
// level gates, locks bought once, the store when money is short, the cancel that
// puts the house back; and the long press on a piece of furniture that opens it.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "presentation/keyframe_player.h"
#include "renovation/objects_manager.h"
#include "renovation/select_type_of_object.h"

using namespace tav;
using Kind = animationTypes;

namespace {

class FakeSequencer : public CutsceneSequencer {
public:
    bool playing = false;
    int resumed = 0;
    void StartCutscene(int) override {}
    bool TimelinePlaying() const override { return playing; }
    void ResumeTimeline() override { ++resumed; }
};

// A version button: background image with the picture, the lock and the price bubble.
void VersionButton(GameObject& b) {
    // The constructor below calls this for the first button and also hands it to the window as
    // buildVersionButton, so all version buttons share one tree. The child names and nesting must
    // match the paths that Background(), Locked() and Bubble() look up.
    b.AddComponent<Button>();
    b.AddComponent<Animator>();
    GameObject& background = b.CreateChild("Background");
    background.AddComponent<Image>();
    background.CreateChild("Picture").AddComponent<Image>();
    background.CreateChild("Lock").SetActive(false);
    GameObject& bubble = background.CreateChild("Special Mode Dialoug");
    bubble.CreateChild("Price").AddComponent<Text>();
    bubble.SetActive(false);
}

// A headless scene with one sofa place and the style window over it. The raw pointers refer to
// objects made through rt, so they are of use only while the fixture lives. Tests write the store
// first, then call Open(), tap versions, and confirm or cancel through select.
struct StyleWindow {
    HeadlessRuntime rt;
    SelectTypeOfObject* select = nullptr;
    ObjectsManager* place = nullptr;
    GameObject *window = nullptr, *generals = nullptr, *cancel = nullptr, *notEnoughLevel = nullptr, *store = nullptr,
               *paperPage = nullptr, *generalPage = nullptr;
    std::vector<ObjectManager*> sofas;
    FakeSequencer* cutscenes = nullptr;

    // One sofa version as a test describes it: level is compared with the stored FinalLevel and
    // price is in paper money, where 0 means free. A version can have a price without being
    // locked.
    struct Version {
        bool locked;
        int level, price;
    };
    explicit StyleWindow(std::vector<Version> versions) {
        GameObject& canvas = rt.CreateObject("Canvas");
        generals = &canvas.CreateChild("General");
        store = &canvas.CreateChild("Store");
        store->SetActive(false);
        paperPage = &store->CreateChild("Paper Money");
        generalPage = &store->CreateChild("General");
        paperPage->SetActive(false);
        notEnoughLevel = &canvas.CreateChild("Not Enough Level");
        notEnoughLevel->SetActive(false);
        GameObject& w = notEnoughLevel->CreateChild("Window");
        w.CreateChild("Level Number 1").AddComponent<Text>();
        w.CreateChild("Level Number 2").AddComponent<Text>();
        cutscenes = &rt.CreateObject("Cutscenes").AddComponent<FakeSequencer>();

        place = &rt.CreateObject("Sofa Place").AddComponent<ObjectsManager>();
        for (size_t i = 0; i < versions.size(); ++i) {
            // The object's name is also the stem of its store keys: version 2 is kept under
            // Sofa2-StateNumber and Sofa2-IsBought. Renaming the objects here breaks Stored() and
            // the keys the tests write.
            GameObject& o = rt.CreateObject("Sofa" + std::to_string(i));
            o.CreateChild("Art").AddComponent<Animator>();
            auto& m = o.AddComponent<ObjectManager>();
            ObjectManager::state hide, create;
            create.animationType = Kind::Create;
            // The order matters: index 0 is the hidden state and index 1 the one that creates the
            // sofa, which is why a stored state number of 1 means that this version is applied.
            m.states = {hide, create};
            sofas.push_back(&m);
            ObjectsManager::GroupOfObjects g;
            g.objects = {m};
            g.sprite = Sprite{"house/sofa" + std::to_string(i)};
            g.isLocked = versions[i].locked;
            g.openInLevelNumber = versions[i].level;
            g.price = versions[i].price;
            place->groupOfObjects.push_back(g);
        }

        window = &canvas.CreateChild("Select Type Of Object");
        // Hidden before its component is added and its fields are filled, so that the first Open()
        // finds everything in place.
        window->SetActive(false);
        GameObject& buttons = window->CreateChild("Buttons");
        GameObject& first = buttons.CreateChild("Per Object");
        VersionButton(first);
        cancel = &window->CreateChild("Cancel");
        select = &window->AddComponent<SelectTypeOfObject>();
        select->perObject = first;
        select->buildVersionButton = VersionButton;
        select->objectsManager = *place;
        select->generals = *generals;
        select->cancel = *cancel;
        select->notEnoughLevel = *notEnoughLevel;
        select->store = *store;
        select->paperMoneyInStore = *paperPage;
        select->generalInStore = *generalPage;
        select->backgroundSelected = Sprite{"ui/style_button_selected"};
        select->backgroundNotSelected = Sprite{"ui/style_button"};
        select->PaperMoney = window->CreateChild("Paper Money").AddComponent<Text>();
        select->paperMoneyInGeneral = generals->CreateChild("Paper Money").AddComponent<Text>();
        select->cutsceneManagerNew = *cutscenes;
        // VersionButton adds no click listener, so the first button gets its own here. The lambda
        // copies the two Refs because it runs long after the constructor has returned.
        Ref<SelectTypeOfObject> self = *select;
        Ref<GameObject> firstRef = first;
        first.GetComponent<Button>()->AddListener([self, firstRef] { self->SelectObject(*firstRef); });
    }
    void Open() {
        window->SetActive(true);
        rt.Step();  // the old buttons go at the end of the frame
    }
    // Ask for the list again after each Open(): the buttons are rebuilt there, so a pointer kept
    // from an earlier opening may refer to one that is gone. The index is the version number and
    // is not range checked.
    std::vector<GameObject*> Buttons() const { return select->Buttons(); }
    std::string Background(int i) const {
        return Buttons()[i]->Find("Background")->GetComponent<Image>()->sprite.name;
    }
    bool Locked(int i) const { return Buttons()[i]->Find("Background/Lock")->activeSelf(); }
    GameObject* Bubble(int i) const { return Buttons()[i]->Find("Background/Special Mode Dialoug"); }
    // Calls the button's listeners directly, with no pointer or hit test, unlike the long press
    // test below, which goes through rt.Press.
    void Tap(int i) { Buttons()[i]->GetComponent<Button>()->Click(); }
    // Gives 1 for the applied version and -1 when nothing is stored for it.
    int Stored(int i) { return rt.store().GetInt("Sofa" + std::to_string(i) + "-StateNumber", -1); }
    // Reads the sofa's own active flag, so it shows a version being previewed as well as one that
    // is stored.
    bool Shown(int i) const { return sofas[i]->gameObject().activeSelf(); }
};

// Version 0 is free and open, version 1 is open but priced at 150, and version 2 is locked behind
// level 5 and a price of 300.
const std::vector<StyleWindow::Version> kThree = {{false, 0, 0}, {false, 0, 150}, {true, 5, 300}};

}  // namespace

TEST(SelectTypeOfObject, OpensOnTheAppliedVersionOrTheFirst) {
    // -1 stands for a store with no applied version; it must give the same result as version 0
    // applied.
    for (int applied : {-1, 0, 2}) {
        SCOPED_TRACE(applied);
        StyleWindow w(kThree);
        if (applied >= 0) w.rt.store().SetInt("Sofa" + std::to_string(applied) + "-StateNumber", 1);
        w.Open();
        ASSERT_EQ(w.Buttons().size(), 3u);
        EXPECT_EQ(w.Buttons()[1]->name, "Per Object 1");
        const int chosen = applied > 0 ? applied : 0;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(w.Background(i), i == chosen ? "ui/style_button_selected" : "ui/style_button") << i;
            EXPECT_EQ(w.Shown(i), i == chosen) << i;
            EXPECT_EQ(w.Buttons()[i]->Find("Background/Picture")->GetComponent<Image>()->sprite.name,
                      "house/sofa" + std::to_string(i));
        }
        EXPECT_EQ(w.select->selectedObjectNumber, chosen);
        // The lock is expected even in the pass where version 2 is applied, because no
        // Sofa2-IsBought key is stored: an applied state alone does not count as bought.
        EXPECT_EQ(w.Locked(2), true);
        EXPECT_FALSE(w.generals->activeSelf());
        EXPECT_TRUE(w.cancel->activeSelf());
        // Opening again builds the buttons anew, not more of them.
        w.window->SetActive(false);
        w.Open();
        EXPECT_EQ(w.Buttons().size(), 3u);
    }
}

TEST(SelectTypeOfObject, PricesShowOnlyOnVersionsThatCostAndAreOpen) {
    StyleWindow w(kThree);
    // Exactly the level version 2 asks for, so the gate must let an equal level through.
    w.rt.store().SetInt("FinalLevel", 5);
    w.Open();
    w.Tap(0);
    EXPECT_FALSE(w.Bubble(0)->activeSelf());  // free
    w.Tap(1);
    EXPECT_TRUE(w.Bubble(1)->activeSelf());  // unlocked but priced
    // The price is written in Persian digits; this is 150.
    EXPECT_EQ(w.Bubble(1)->Find("Price")->GetComponent<Text>()->text, "۱۵۰");
    EXPECT_TRUE(w.Shown(1));
    EXPECT_FALSE(w.Shown(0));
    w.Tap(2);
    EXPECT_FALSE(w.Bubble(1)->activeSelf());
    EXPECT_TRUE(w.Bubble(2)->activeSelf());
    EXPECT_EQ(w.Background(2), "ui/style_button_selected");
    EXPECT_EQ(w.Background(1), "ui/style_button");
    // Below the version's level its price is not offered.
    w.rt.store().SetInt("FinalLevel", 4);
    // Tapping version 0 first makes the next tap a fresh choice of version 2, so its bubble is
    // decided again with level 4 against the needed 5.
    w.Tap(0);
    w.Tap(2);
    EXPECT_FALSE(w.Bubble(2)->activeSelf());
}

TEST(SelectTypeOfObject, ConfirmingChargesLockedVersionsOnceAndOthersNever) {
    StyleWindow w({{false, 0, 0}, {false, 0, 150}, {true, 0, 300}});
    w.rt.store().SetInt("PaperMoney", 300);
    w.Open();
    w.Tap(1);
    w.select->SubmitObject();  // unlocked with a price: applied free
    EXPECT_EQ(w.rt.store().GetInt("PaperMoney", -1), 300);
    EXPECT_EQ(w.Stored(1), 1);
    EXPECT_FALSE(w.window->activeSelf());
    EXPECT_TRUE(w.generals->activeSelf());

    w.Open();
    // The window reopens on version 1 because the confirmation above stored it as applied.
    EXPECT_EQ(w.select->selectedObjectNumber, 1);
    w.Tap(2);
    w.select->SubmitObject();  // exactly the price
    EXPECT_EQ(w.rt.store().GetInt("PaperMoney", -1), 0);
    EXPECT_EQ(w.rt.store().GetInt("Sofa2-IsBought", -1), 1);
    // A Persian zero: 300 less the price of 300. Both the window's label and the one on the main
    // interface must follow the charge.
    EXPECT_EQ(w.select->PaperMoney->text, "۰");
    EXPECT_EQ(w.select->paperMoneyInGeneral->text, "۰");
    EXPECT_EQ(w.Stored(2), 1);
    EXPECT_EQ(w.Stored(1), -1);  // the others' states are forgotten

    // Back to version 0, then to the bought one again with no money: free.
    w.Open();
    // The group's isLocked is still true; the stored IsBought key is what takes the lock away.
    EXPECT_FALSE(w.Locked(2));
    // Applying version 0 clears version 2's stored state, so confirming version 2 again is a real
    // change. With 0 paper money, a second charge of 300 could not be paid and would open the
    // store, which is checked last.
    w.Tap(0);
    w.select->SubmitObject();
    w.Open();
    w.Tap(2);
    EXPECT_FALSE(w.Bubble(2)->activeSelf());
    w.select->SubmitObject();
    EXPECT_EQ(w.Stored(2), 1);
    EXPECT_EQ(w.rt.store().GetInt("PaperMoney", -1), 0);
    EXPECT_FALSE(w.store->activeSelf());
}

TEST(SelectTypeOfObject, ShortOfLevelOrMoneyNothingIsAppliedOrCharged) {
    // Level: the window tells the level needed.
    StyleWindow w({{false, 0, 0}, {true, 12, 300}});
    w.rt.store().SetInt("FinalLevel", 11);
    // More than the price of 300, so the level, 11 against 12, is the one thing that can stop the
    // confirmation.
    w.rt.store().SetInt("PaperMoney", 1000);
    w.Open();
    w.Tap(1);
    w.select->SubmitObject();
    EXPECT_TRUE(w.notEnoughLevel->activeSelf());
    EXPECT_EQ(w.notEnoughLevel->Find("Window/Level Number 1")->GetComponent<Text>()->text, "۱۲");
    EXPECT_EQ(w.notEnoughLevel->Find("Window/Level Number 2")->GetComponent<Text>()->text, "۱۲");
    EXPECT_EQ(w.rt.store().GetInt("PaperMoney", -1), 1000);
    EXPECT_EQ(w.Stored(1), -1);
    EXPECT_TRUE(w.window->activeSelf());

    // Money: the store opens on its paper-money page.
    StyleWindow m({{false, 0, 0}, {true, 0, 300}});
    // One short of the price, with a level of 0 so that the level gate does not interfere.
    m.rt.store().SetInt("PaperMoney", 299);
    m.Open();
    m.Tap(1);
    m.select->SubmitObject();
    EXPECT_TRUE(m.store->activeSelf());
    EXPECT_TRUE(m.paperPage->activeSelf());
    EXPECT_FALSE(m.generalPage->activeSelf());
    EXPECT_EQ(m.rt.store().GetInt("PaperMoney", -1), 299);
    EXPECT_FALSE(m.rt.store().HasKey("Sofa1-IsBought"));
    EXPECT_EQ(m.Stored(1), -1);
    EXPECT_TRUE(m.window->activeSelf());
}

TEST(SelectTypeOfObject, CancelPutsTheHouseBackAndAChoiceInACutsceneResumesIt) {
    StyleWindow w(kThree);
    w.rt.store().SetInt("Sofa0-StateNumber", 1);
    w.Open();
    w.Tap(1);
    EXPECT_TRUE(w.Shown(1));
    // The cancel restores the house and the interface at once, while the window itself stays for
    // the buttons' Reverse animation: still active after 0.4 s, gone by 0.6 s. The stored state is
    // left as it was.
    w.select->CloseUI();
    EXPECT_TRUE(w.Shown(0));
    EXPECT_FALSE(w.Shown(1));
    EXPECT_EQ(w.Buttons()[1]->GetComponent<Animator>()->currentState(), "Reverse");
    EXPECT_TRUE(w.generals->activeSelf());
    w.rt.RunFor(0.4);
    EXPECT_TRUE(w.window->activeSelf());
    w.rt.RunFor(0.2);
    EXPECT_FALSE(w.window->activeSelf());
    EXPECT_EQ(w.Stored(0), 1);

    // Opened by a cutscene: no cancel, the confirmation resumes its script and the
    // interface stays hidden for the cutscene.
    w.cutscenes->selectObjectInTimeline = true;
    w.cutscenes->playing = true;
    // Hidden by hand, as in a running cutscene, so the last check can tell whether the
    // confirmation wrongly brings the interface back.
    w.generals->SetActive(false);
    w.Open();
    EXPECT_FALSE(w.cancel->activeSelf());
    // No version is tapped, so this confirms the one the window opened on; a choice without a
    // change must resume the script too, and exactly once.
    w.select->SubmitObject();
    EXPECT_EQ(w.cutscenes->resumed, 1);
    EXPECT_FALSE(w.generals->activeSelf());
}

TEST(SelectTypeOfObject, ButtonsFoldedAwayByACancelOpenAgainAtTheirSize) {
    StyleWindow w(kThree);
    // With a KeyframePlayer in the scene the clips really change the buttons' scale; the cancel
    // test above has none and checks just the animator's state name.
    w.rt.CreateObject("Animation").AddComponent<KeyframePlayer>();
    w.Open();
    w.select->CloseUI();
    // Late enough for the buttons to have shrunk below half size, yet before the window closes;
    // the next 0.2 s takes it past the closing.
    w.rt.RunFor(0.45);  // "Reverse" has shrunk them
    EXPECT_LT(w.Buttons()[0]->transform.scale.x, 0.5f);
    w.rt.RunFor(0.2);
    w.Open();
    for (GameObject* b : w.Buttons()) EXPECT_FLOAT_EQ(b->transform.scale.x, 1.0f) << b->name;
    // Neighbours are one spacing apart, so versions 0 and 2 are two apart. This catches a layout
    // upset by the earlier shrinking.
    EXPECT_FLOAT_EQ(w.Buttons()[2]->transform.position.x - w.Buttons()[0]->transform.position.x,
                    2 * w.select->buttonSpacing.x);
}

// ---- The long press ------------------------------------------------------------------

TEST(ChangeObject, HoldingOpensTheStyleWindowOnlyPastItsTime) {
    // hold is in seconds of game time, and hourglassWhileHeld is what must show just before the
    // release.
    struct Case {
        float hold;
        bool hourglassWhileHeld, opened;
        bool otherWindow = false, panning = false;
    };
    // The holds bracket two thresholds: the hourglass appears somewhere between 0.4 and 1.0 s, and
    // the window opens between 1.0 and 1.4 s, when the hourglass goes. The last two cases hold
    // long enough, but another open window or a panning camera must block both.
    const Case cases[] = {
        {0.4f, false, false}, {1.0f, true, false}, {1.4f, false, true},
        {1.4f, false, false, true, false}, {1.4f, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hold << " other " << c.otherWindow << " pan " << c.panning);
        StyleWindow w(kThree);
        w.rt.store().SetInt("Sofa0-StateNumber", 1);
        GameObject& hourglass = w.rt.CreateObject("Hourglass");
        hourglass.SetActive(false);
        GameObject& other = w.rt.Find("Canvas")->CreateChild("Settings Window");
        other.SetActive(c.otherWindow);
        GameObject& sofa = w.sofas[0]->gameObject();
        // Away from the origin, so the hourglass matches this position only if the press has moved
        // it there.
        sofa.transform.position = {3, -1, 0};
        sofa.AddComponent<PointerTarget>();
        auto& press = sofa.AddComponent<ChangeObject>();
        press.glassHour = hourglass;
        press.selectObject = *w.window;
        press.objectsManager = *w.place;
        press.generals = *w.generals;
        press.isPanning = [&c] { return c.panning; };
        // The fixture had already set this; clearing it lets the check at the end show that the
        // press itself hands its place to the window.
        w.select->objectsManager = nullptr;

        w.rt.Press(sofa);
        w.rt.RunFor(c.hold);
        EXPECT_EQ(hourglass.activeSelf(), c.hourglassWhileHeld);
        if (c.hourglassWhileHeld) {
            EXPECT_EQ(hourglass.position(), sofa.position());
        }
        EXPECT_EQ(w.window->activeSelf(), c.opened);
        w.rt.Release();
        w.rt.Step();
        EXPECT_FALSE(hourglass.activeSelf());
        // Compared again after the release, which must neither open the window nor close one that
        // the hold has opened.
        EXPECT_EQ(w.window->activeSelf(), c.opened);
        EXPECT_EQ(w.generals->activeSelf(), !c.opened);
        if (c.opened) {
            EXPECT_EQ(w.select->objectsManager.get(), w.place);
            EXPECT_EQ(w.Buttons().size(), 3u);
        }
    }
}
