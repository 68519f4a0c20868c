// The in-game booster bar: which buttons a level offers and their counts.

#include "level/booster_manager.h"

#include "progress/player_keys.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "presentation/persian_digits.h"

namespace {

tav::GameObject* Badge(const tav::GameObject& button) { return button.Find("Badge"); }

}  // namespace

// Zero and negative counts both give "+"; 3 gives the Persian digit for three.
std::string BoosterManager::CountText(int count) { return count <= 0 ? "+" : PersianNumber(count); }

// Walks button, badge, first child; a missing link or an index out of range gives null, so callers
// must test the result.
tav::Text* BoosterManager::CountLabel(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= boosters.size()) return nullptr;
    const tav::GameObject* button = boosters[static_cast<size_t>(index)].get();
    const tav::GameObject* badge = button ? Badge(*button) : nullptr;
    if (!badge || badge->children().empty()) return nullptr;
    return badge->children().front()->GetComponent<tav::Text>();
}

void BoosterManager::OpenBooster(int levelNumber) {
    if (boostersOpeningLevel.size() < boosters.size())
        tav::LogWarning("BoosterManager: {} buttons but {} opening levels; a button without one is offered from the first level", boosters.size(), boostersOpeningLevel.size());
    tav::PlayerStore& store = runtime().store();
    for (size_t i = 0; i < boosters.size(); ++i) {
        tav::GameObject* button = boosters[i].get();
        if (!button) continue;
        tav::GameObject* badge = Badge(*button);
        // A button without an entry gets opening level 0, which any level from 0 up reaches.
        const int opening = i < boostersOpeningLevel.size() ? boostersOpeningLevel[i] : 0;
        const bool offered = levelNumber >= opening;
        button->SetActive(offered);
        if (badge) badge->SetActive(offered);
        // A hidden button's label keeps its old text; it is written again once a level offers the
        // button.
        if (!offered) continue;
        // Store keys count boosters from 1 while the bar counts from 0: the button at index 0
        // reads the count of booster 1.
        const int owned = GetInt(store, keys::InGameBoosterCount(static_cast<int>(i) + 1));
        if (tav::Text* label = CountLabel(static_cast<int>(i))) label->SetText(CountText(owned));
    }
}
