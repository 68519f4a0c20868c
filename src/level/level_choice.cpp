// Which level the board plays when it is created: the automatic player's range,
// the player's next level from the store, or the configured one; then its line of
// the level table, its tutorial event and its boosters.

#include "autoplay/autoplay_manager.h"
#include "board/my_grid.h"
#include "level/booster_manager.h"
#include "level/level_manager.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "progress/player_keys.h"
#include "tutorials/event_manager.h"

// The order of the cases is their priority: autoPlay, then useProgressStore, then
// continueToNextLevel, then the configured level. Without a LevelManager on the board's object
// nothing is chosen.
void MyGrid::ChooseAndLoadLevel() {
    LM = gameObject().GetComponent<LevelManager>();
    autoplayManager = gameObject().GetComponent<AutoplayManager>();
    if (!LM) return;
    tav::PlayerStore& store = runtime().store();
    auto openBoosters = [&](int level) {
        if (enableIngameBoosters && boosterManager) boosterManager->OpenBooster(level);
    };
    auto startLevel = [&](int level) {
        LoadLevelProperties(level);
        if (eventManager) eventManager->RunEvent(level);
        openBoosters(level);
    };

    if (LM->autoPlay) {
        AutoplayManager* ap = autoplayManager.get();
        // A single automatic level keeps the configured levelNumber and takes precedence over a
        // range.
        if (ap && ap->autoplayThisLevel) {
            openBoosters(LM->levelNumber);
        } else if (ap && ap->autoplayRange) {
            const int last = GetInt(store, keys::LastPlayedLevel);
            const int played = GetInt(store, keys::AutoPlayedTimes);
            int level = 0;
            // 0 means no range run is under way; AutoplayBookkeeping writes it back when the range
            // ends.
            if (last == 0) {
                level = ap->autoplayFrom;
            } else if (ap->autoPlayRepeats > 1) {
                tav::LogInfo("Grid - LastPlayedLevel: {} - AutoPlayedTimes: {}", last, played);
                // With autoPlayRepeats 3, level 12 is replayed while the count is 1 or 2; at 3 the
                // count restarts and level 13 follows.
                if (played < ap->autoPlayRepeats) {
                    level = last;
                } else {
                    SetInt(store, keys::AutoPlayedTimes, 0);
                    level = last + 1;
                }
            } else {
                // AutoplayBookkeeping ends a range when autoPlayRepeats equals the count plus one,
                // so with one attempt per level the count must return to 0.
                SetInt(store, keys::AutoPlayedTimes, 0);
                level = last + 1;
            }
            LoadLevelProperties(level);
            // Set after the table is loaded, so that the custom limit is the one that stays.
            if (ap->useCustomMoveLimit) LM->moveNumber = ap->customMoveLimit;
            openBoosters(level);
            SetInt(store, keys::LevelNumber, level);
        }
    } else if (LM->useProgressStore) {
        startLevel(GetInt(store, keys::FinalLevel));
    } else if (LM->continueToNextLevel && GetInt(store, keys::ContinueToNextLevel) == 1) {
        startLevel(GetInt(store, keys::LastPlayedLevel) + 1);
    } else {
        if (eventManager) eventManager->RunEvent(LM->levelNumber);
        openBoosters(LM->levelNumber);
    }
}
