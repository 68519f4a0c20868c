#pragma once
// A small house for the story's tests: one long floor with a wall and a door, six
// navigation points, a camera, the page's interface, renovation objects that
// record the states they enter, and the story built on them from content.

#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "platform/services.h"
#include "story/story_builder.h"
#include "story/story_content.h"

namespace tav {

struct StoryWorld {
    HeadlessRuntime rt;
    GameObject* camera = nullptr;
    Animator* cameraAnimator = nullptr;
    Component* panZoom = nullptr;
    GameObject* generalUI = nullptr;
    Button* taskButton = nullptr;
    GameObject* help1 = nullptr;
    GameObject* help2 = nullptr;
    Animator* curtain = nullptr;
    std::map<std::string, GameObject*> objects;
    // Renovation objects: states entered, stored states, which have a skeleton.
    std::map<std::string, std::vector<int>> entered;
    std::map<std::string, int> stored;
    std::set<std::string> skeletal;
    std::vector<std::string> styleChoices;
    Story story;

    // The characters' portraits and a cutscene list; `cutscenes` is the JSON list.
    static std::string Content(const std::string& cutscenes, const std::string& scripts = "{}");
    static const std::vector<Vec2>& Points();

    // Builds the page and the story; the sequencer decides on its first frame.
    void Build(const std::string& contentJson, int runCutscene = -1, bool runLastCutscene = false,
               bool runCutsceneEnable = false);
    CutsceneManagerNew& seq() const { return *story.sequencer; }
    DialogueManager& dialogue() const { return *story.dialogue; }
    GameObject& character(int who) const { return *story.characters[who]; }
    // Taps the dialogue window's button (through its press and release).
    void TapDialogue();
    // Plays until the cutscene has ended, answering dialogues and style choices.
    bool PlayToEnd(double limit = 120);
};

}  // namespace tav
