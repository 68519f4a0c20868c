#pragma once
// Builds the story's part of the main page from content: the four characters on
// the house's floor, the navigation points, the dialogue window, and the cutscene
// sequencer with one child per cutscene (its dialogues and scripts below it).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/navigation.h"
#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "story/character_behavior_manager.h"
#include "story/character_figure.h"
#include "story/cutscene_manager_new.h"
#include "story/dialogue.h"
#include "story/story_content.h"

// What the story is built into: the page's objects it uses and the house.
struct StoryBindings {
    tav::GameObject* world = nullptr;   // where the characters and points go (the house's root)
    tav::GameObject* canvas = nullptr;  // the interface, for the dialogue window and the new-day title
    tav::Ref<tav::Animator> cameraAnimator;  // on the main camera's object
    tav::Ref<tav::Component> cameraPanZoom;
    tav::Ref<tav::GameObject> generalUI;
    tav::Ref<tav::Button> taskButton;
    tav::Ref<tav::GameObject> help1, help2;
    tav::Ref<tav::Animator> curtain;  // the full-screen curtain ("Close Curtain"), for CS0000_After
    std::vector<tav::FloorPolygon> floors;
    std::vector<tav::Vec2> navigationPoints;
    std::map<std::string, tav::Vec2> rooms;  // camera targets by room name
    std::function<tav::GameObject*(const std::string&)> findObject;  // a house object by name
    std::shared_ptr<RenovationObjects> objects;
    std::function<void(tav::GameObject& place)> openStyleChoice;
    int characterOrder = 0;  // base drawing order of the characters' sprites
    // The furniture the characters pass in front of and behind (none: drawn by where
    // they stand on their floor).
    std::vector<DepthObject> furniture;
    // Builds a character's figure of jointed parts on its "Figure" child (by characterType).
    std::function<void(tav::GameObject& figure, int who)> buildFigure;
};

struct Story {
    tav::Ref<CutsceneManagerNew> sequencer;
    tav::Ref<DialogueManager> dialogue;
    tav::Ref<tav::GameObject> characters[4];
    tav::Ref<tav::NavSurface> floor;
    tav::Ref<tav::GameObject> navigationPoints;
    CharacterBehaviorManager* Character(int who) const {
        return characters[who] ? characters[who]->GetComponent<CharacterBehaviorManager>() : nullptr;
    }
};

// The animator of a story character: its idle, walking, running, suitcase and
// put-down states on the named flags and trigger.
void AddCharacterAnimator(tav::GameObject& character);

// Builds everything; the sequencer's Start then plays what the start table says.
// `runCutscene` and `runLastCutscene` set its testing mode before it starts.
Story BuildStory(tav::Runtime& rt, const StoryContent& content, const StoryBindings& bind, int runCutscene = -1,
                 bool runLastCutscene = false, bool runCutsceneEnable = true);
