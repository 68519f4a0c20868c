#pragma once
// Plays the main page's running cutscene to its end as a player would: taps the
// dialogue window whenever a line waits for it and confirms the style window when
// the cutscene opens it.

#include "platform/headless/headless.h"
#include <utility>
#include <vector>

#include "platform/presentation.h"
#include "progress/main_page_settings.h"
#include "scenes/scenes.h"
#include "story/cutscene_manager_new.h"
#include "story/dialogue.h"

namespace tav {

// Opens the main page on `rt` with the store values of `seed`, as the game would on
// that progress, and runs its first frame; false when the page did not load.
inline bool OpenMainPage(HeadlessRuntime& rt, const std::vector<std::pair<const char*, int>>& seed) {
    for (const auto& [key, value] : seed) rt.store().SetInt(key, value);
    MainPageSettings::ForgetShownBalances();
    RegisterGameScenes(rt);
    const bool loaded = rt.LoadSceneNow("MainPage");
    rt.Step();
    return loaded;
}

struct PageStory {
    HeadlessRuntime& rt;

    CutsceneManagerNew* sequencer() const {
        GameObject* o = rt.Find("House/Story/Cutscenes");
        return o ? o->GetComponent<CutsceneManagerNew>() : nullptr;
    }
    DialogueManager* dialogue() const {
        GameObject* o = rt.Find("House/Story/Dialogue Manager");
        return o ? o->GetComponent<DialogueManager>() : nullptr;
    }
    // A line is shown and the window's button waits for the tap.
    bool LineWaits() const {
        DialogueManager* d = dialogue();
        return d && d->gameObject().activeSelf() && d->dialoguesTextInUI &&
               d->dialoguesTextInUI->gameObject().activeInHierarchy() && !d->startClose;
    }
    // Until `ended` holds (or `limit` seconds): taps the lines, confirms the styles.
    bool PlayUntil(const std::function<bool()>& ended, double limit = 120) {
        const double until = rt.time().time + limit;
        while (rt.time().time < until) {
            if (ended()) return true;
            if (LineWaits()) {
                rt.Tap(*dialogue()->dialoguesInUI);
            }
            GameObject* confirm = rt.Find("Canvas/Select Type Of Object/Confirm");
            CutsceneManagerNew* s = sequencer();
            if (confirm && confirm->activeInHierarchy() && s && s->selectObjectInTimeline && s->PD && s->PD->paused())
                rt.Tap(*confirm);
            rt.RunFor(0.1);
        }
        return ended();
    }
    // Until the running cutscene has ended.
    bool PlayToEnd(double limit = 120) {
        CutsceneManagerNew* s = sequencer();
        if (!s) return false;
        const int ended = s->endedCount;
        Ref<CutsceneManagerNew> ref(*s);
        return PlayUntil([ref, ended] { return !ref || ref->endedCount > ended; }, limit);
    }
};

}  // namespace tav
