#pragma once
// The store window: packs of coins, paper money and boosters. Choosing a pack
// credits every amount of it and refreshes the balances shown in the store and on
// the main page. There is no payment provider on this build: BuyProduct goes
// straight to Consume, which is where a provider's confirmation would come in.
//
// The window has a general panel and two opened directly from elsewhere: "Coins
// Complete" and "Paper Money Complete" (the style window opens the latter when a
// style is too dear). While it is open the house camera's pan and zoom are off.

#include <functional>
#include <string>
#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"

class Store : public tav::Component {
public:
    struct Products {
        std::string id;
        int coin = 0;
        int paperMoney = 0;
        int preGameBooster1 = 0, preGameBooster2 = 0, preGameBooster3 = 0;
        int inGameBooster1 = 0, inGameBooster2 = 0, inGameBooster3 = 0, inGameBooster4 = 0, inGameBooster5 = 0;
    };

    tav::Ref<tav::GameObject> Generals;  // the main page's general interface
    tav::AudioClip PanelOut;
    tav::Ref<tav::AudioSource> sfxManager;       // plays PanelOut
    tav::Ref<tav::Component> isometricCamera;    // the house camera's pan and zoom
    tav::Ref<tav::Button> levelsStore, environmentStore;  // made interactable again at closing
    std::vector<Products> products;  // by pack number
    tav::Ref<tav::Text> coinsOnStoreUI, coinsOnGeneralUI, paperMoneyOnStoreUI, paperMoneyOnGeneralUI;
    tav::Ref<tav::Text> consoleText;
    tav::Ref<tav::GameObject> selectObject;  // the style window
    int current_product_number = -1;

    // Stand-in for the cutscene sequencer's selectObjectInTimeline: true while a
    // cutscene waits for a style choice. False until the story comes.
    std::function<bool()> selectObjectInTimeline;

    void OnEnable() override;

    void BuyProduct(int product_number);
    void Consume();
    void Exit();

private:
    tav::Sequence Closing();
    bool CutsceneWaitsForStyle() const;
    void Play(tav::GameObject* o, const char* animation);
};
