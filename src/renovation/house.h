#pragma once
// The house on the main page, as content (assets/data/house.json): its rooms and
// garden with their floors, the named points the story's characters walk to, every
// scene object the tasks and cutscenes change, and the places furnished in styles.
//
//   "rooms":   [{"name", "title" (Persian), "center": [x, y], "size": [w, h], "sprite",
//                "floor": [[x, y], ...]}]       the floor: where characters may walk
//   "areas":   [{"name", "polygon": [[x, y], ...]}]   more walkable floor (stairs, paths)
//   "points":  [{"name", "at": [x, y]}]           the navigation points, in order
//   "objects": [{"name", "room", "at", "size", "sprite", "order", "active", "tint",
//                "figure", "states": [{"kind", "animation", "audio", "loop",
//                "replace", "goNext"}]}]
//   "places":  [{"name", "title", "versions": [{"object", "sprite", "locked", "level",
//                "price"}]}]
//
// Places are world units from the house's origin. An object with "states" is a
// renovation object: its picture is its first child "Art" (with the animator that
// plays the kinds' clips), its figure (assets/data/figures.json) the child
// "Skeleton"; an object without states is a plain scene object that cutscenes
// switch. "replace" names another object of the house.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/presentation.h"
#include "platform/problems.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "renovation/objects_manager.h"
#include "renovation/renovation_object.h"

struct HouseContent {
    struct Room {
        std::string name, title;
        tav::Vec2 center, size;
        tav::Sprite sprite;
        std::vector<tav::Vec2> floor;
    };
    struct Area {
        std::string name;
        std::vector<tav::Vec2> polygon;
    };
    struct Point {
        std::string name;
        tav::Vec2 at;
    };
    struct State {
        animationTypes kind = animationTypes::Hide;
        std::string animation, audio, replace;
        bool loop = false, goNext = false;
    };
    struct Object {
        std::string name, room;
        tav::Vec2 at, size{1, 1};
        tav::Sprite sprite;
        int order = 0;
        bool active = true;
        std::optional<tav::Color> tint;
        std::string figure;
        std::vector<State> states;  // empty: a plain scene object
        bool renovation = false;    // has a "states" list (even an empty one)
    };
    struct Version {
        std::string object;
        tav::Sprite sprite;
        bool locked = false;
        int level = 0;
        int price = 0;
    };
    struct Place {
        std::string name, title;
        std::vector<Version> versions;
    };

    std::vector<Room> rooms;
    std::vector<Area> areas;
    std::vector<Point> points;
    std::vector<Object> objects;
    std::vector<Place> places;

    // Every problem is reported with the entry it is in; a bad entry is left out.
    static tav::Result<HouseContent> FromJson(const std::string& text);
    // The shipped house (data/house.json), read once; problems are logged.
    static const HouseContent& Shipped();

    const Object* FindObject(const std::string& name) const;
};

// The house as built in a scene.
struct House {
    tav::Ref<tav::GameObject> root;
    std::map<std::string, tav::Ref<tav::GameObject>> objects;  // every object by name
    std::map<std::string, tav::Ref<ObjectsManager>> places;

    tav::GameObject* Object(const std::string& name) const;
    ObjectManager* Renovation(const std::string& name) const;
    ObjectsManager* Place(const std::string& name) const;
};

// Builds the house under `parent` (a root object when null) at its origin, with
// AllObjectsStates on its root, so every renovation object takes its stored state
// when the house wakes up. Sprites are drawn from `sortingOrder` up.
House BuildHouse(tav::Runtime& rt, tav::GameObject* parent, const HouseContent& content = HouseContent::Shipped(),
                 int sortingOrder = -60);
