#pragma once
// The story as content (assets/data/cutscenes.json):
//
//   "characters": [{"name": "man", "persianName": "...", "portraits": {"smile": "story/man_smile", ...},
//                   "portraitSize": [w, h]}]                         by characterType
//   "cutscenes": [{"name": "CS0000",                                 in story order
//       "man": {"active": true, "point": 3 | "at": [x, y], "yaw": 180, "defaultState": "Walking1",
//               "enableAgent": true}, "woman": {...}, "girl": {...}, "fatherFriend": {...},
//       "camera": [[x, y] | "Room name", ...],      camera targets; the first is travelled to first
//       "fadeIn": false, "newDay": false, "dialogueInFront": true, "dialogueHandAnimate": true,
//       "scriptBefore": "CS0000_Before", "scriptAfter": "CS0000_After",
//       "objectFocusedFirst": ["GardenLeaves"], "objectFocusedSecond": [], "objectsManager": "Sofa",
//       "dialogues": [[{"character": "man", "mode": "smile", "talkWith": "woman", "text": "..."}, ...]],
//       "timeline": {"length": 12, "markers": [{"time": 0.5, "target": "man", "op": "WalkTo", "arg": 3}]}}]
//   "cameraZoom": {"zoomIn": 5, "zoomOut": 8, "seconds": 1}   the camera's "ZoomIn" / "ZoomOut" (view sizes)
//   "scripts": {"CS0015_Before": {"on": [...], "off": [...], "states": [["EggOnPan", 2]],
//               "storeStates": [["BreakedTableue", 2]], "replacementsOff": [["BreakedTableue", 1]],
//               "cameraFirstPosition": [x, y]}}
//
// Reading reports every problem with the entry it is in and leaves the entry out;
// CheckStoryContent proves the markers against the house.

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/presentation.h"
#include "platform/problems.h"
#include "story/cutscene_manager_new.h"
#include "story/dialogue.h"
#include "story/timeline.h"

struct StoryContent {
    struct Character {
        std::string name, persianName;
        std::array<tav::Sprite, 3> portraits;  // by characterMode
        tav::Vec2 portraitSize{320, 320};
    };
    struct CharacterSetup {
        bool active = false;
        std::optional<int> point;
        std::optional<tav::Vec2> at;
        float yaw = 0;
        std::string defaultState;
        bool enableAgent = true;
    };
    struct CameraTarget {
        std::optional<tav::Vec2> at;
        std::string room;  // when not given as a place
    };
    struct Cutscene {
        std::string name;
        std::array<CharacterSetup, 4> characters;
        std::vector<CameraTarget> camera;
        bool fadeIn = false, newDay = false, dialogueInFront = true, dialogueHandAnimate = true;
        std::string scriptBefore, scriptAfter;
        std::vector<std::string> objectFocusedFirst, objectFocusedSecond;
        std::string objectsManager;
        std::vector<std::vector<DialogueCreator::dialogue>> dialogues;
        Timeline timeline;
    };
    struct Script {
        std::string name;
        std::vector<std::string> on, off;
        std::vector<std::pair<std::string, int>> states, storeStates, replacementsOff;
        std::optional<tav::Vec2> cameraFirstPosition;
        // Every object it names.
        std::vector<std::string> Objects() const;
    };

    // The sizes of the view the camera's "ZoomIn" and "ZoomOut" ease to, and how long.
    struct CameraZoom {
        float zoomIn = 5, zoomOut = 8, seconds = 1;
    };

    std::vector<Character> characters;
    std::vector<Cutscene> cutscenes;
    CameraZoom cameraZoom;
    std::map<std::string, Script> scripts;

    static tav::Result<StoryContent> FromJson(const std::string& text);
    // The shipped story (data/cutscenes.json), read once; problems are logged.
    static const StoryContent& Shipped();
};

// What the content check needs to know of the house.
struct HouseFacts {
    std::set<std::string> objects;                 // every scene object by name
    std::map<std::string, int> renovationStates;   // renovation objects: their number of states
    std::set<std::string> places;                  // places furnished in styles
    std::set<std::string> rooms;
    std::vector<tav::Vec2> navigationPoints;
    std::function<bool(tav::Vec2)> onFloor;             // a point where a character can stand
};

// Every cutscene's markers name existing operations with fitting arguments, its
// dialogue indexes, camera targets, navigation points, characters, objects and
// scripts exist. `unusedScripts` receives the scripts no cutscene names whose
// objects the house lacks (reported, not failed).
tav::Problems CheckStoryContent(const StoryContent& story, const HouseFacts& house,
                           std::vector<std::string>* unusedScripts = nullptr);
