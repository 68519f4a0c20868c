/*
 * Turns the built house and its content into what the story code consumes. BindHouse fills the
 * house part of the StoryBindings that BuildStory later reads, so it has to run first; FactsOf
 * gathers the same house as plain names, counts and a floor test for CheckStoryContent. Both take
 * their floors from HouseFloors, which keeps the walkable floor and the check in agreement. The
 * figure definitions sit in one static library, which the figure builder searches by character
 * name.
 */
#include "story/house_binding.h"

#include <algorithm>
#include <cmath>

#include "platform/services.h"
#include "renovation/renovation_object.h"
#include "story/cutscene_operations.h"

using tav::FloorPolygon;
using tav::GameObject;
using tav::LogError;
using tav::LogWarning;
using tav::NavMesh;
using tav::ReadTextAsset;
using tav::SpriteRenderer;
using tav::Vec2;

// Outlines with fewer than three corners enclose no area and are left out, so a room without a
// drawn floor simply adds nothing.
std::vector<FloorPolygon> HouseFloors(const HouseContent& house) {
    std::vector<FloorPolygon> floors;
    for (const auto& r : house.rooms)
        if (r.floor.size() >= 3) floors.push_back(r.floor);
    for (const auto& a : house.areas)
        if (a.polygon.size() >= 3) floors.push_back(a.polygon);
    return floors;
}

std::shared_ptr<RenovationObjects> HouseRenovationObjects() {
    auto obj = std::make_shared<RenovationObjects>();
    obj->doState = [](GameObject& o, int s) {
        if (auto* m = o.GetComponent<ObjectManager>()) m->DoState(s);
        else LogWarning("story: {} is no renovation object", o.name);
    };
    obj->storedState = [](GameObject& o) {
        auto* m = o.GetComponent<ObjectManager>();
        return m ? m->StoredStateNumber() : 0;
    };
    obj->storeState = [](GameObject& o, int s) {
        if (auto* m = o.GetComponent<ObjectManager>()) m->StoreStateNumber(s);
    };
    obj->hasSkeletalChild = [](GameObject& o) {
        auto* m = o.GetComponent<ObjectManager>();
        return m && m->SkeletalChild() != nullptr;
    };
    obj->replacementOfState = [](GameObject& o, int s) -> GameObject* {
        auto* m = o.GetComponent<ObjectManager>();
        // With three states the numbers 0 to 2 pass and 3 yields null, so a bad number from
        // content cannot index past the list.
        if (!m || s < 0 || s >= int(m->states.size())) return nullptr;
        return m->states[size_t(s)].replaceOtherObject.get();
    };
    return obj;
}

HouseFacts FactsOf(const HouseContent& house) {
    HouseFacts facts;
    for (const auto& o : house.objects) {
        facts.objects.insert(o.name);
        if (o.renovation) facts.renovationStates[o.name] = int(o.states.size());
    }
    for (const auto& p : house.places) {
        facts.places.insert(p.name);
        // Place names count as objects too, because the lookup made in BindHouse falls back from
        // objects to places.
        facts.objects.insert(p.name);
    }
    for (const auto& r : house.rooms) facts.rooms.insert(r.name);
    for (const auto& p : house.points) facts.navigationPoints.push_back(p.at);
    auto mesh = NavMesh::Build(HouseFloors(house));
    if (mesh) {
        std::shared_ptr<NavMesh> m = *mesh;
        // The closure shares ownership of the mesh, which keeps it alive as long as the facts need
        // it. When the build fails onFloor stays empty, and CheckStoryContent then skips its floor
        // tests.
        facts.onFloor = [m](Vec2 p) { return m->OnMesh(p, 0.25f); };
    }
    return facts;
}

const FigureLibrary& StoryFigures() {
    static const FigureLibrary figures = [] {
        const auto text = ReadTextAsset("data/story_figures.json");
        if (!text) {
            LogError("data/story_figures.json is missing");
            return FigureLibrary{};
        }
        auto read = FigureLibrary::FromJson(*text);
        if (!read.problems().empty()) read.problems().Log("story figures: ");
        return read ? *read : FigureLibrary{};
    }();
    return figures;
}

std::function<void(GameObject&, int)> StoryFigureBuilder(int sortingOrder) {
    return [sortingOrder](GameObject& figure, int who) {
        const auto& names = StoryCharacterNames();
        if (who < 0 || who >= int(names.size())) return;
        if (const FigureDefinition* def = StoryFigures().Find(names[size_t(who)])) BuildFigure(figure, *def, sortingOrder);
    };
}

namespace {

// What the object's pictures cover, as built (at rest).
bool Extent(const GameObject& object, DepthObject& out) {
    std::vector<SpriteRenderer*> sprites;
    object.GetComponentsInChildren(sprites);
    bool any = false;
    for (const SpriteRenderer* s : sprites) {
        const GameObject& o = s->gameObject();
        const Vec2 at = o.position().xy(), scale = o.worldScale();
        // Half sizes are absolute because a mirrored sprite has a negative scale: width 2 at scale
        // -0.5 gives 0.5 here, not -0.5, which would swap left and right.
        const float w = std::abs(s->size.x * scale.x) / 2, h = std::abs(s->size.y * scale.y) / 2;
        // The first sprite seeds the box, so whatever `out` held before does not leak into the
        // minimum and maximum below.
        if (!any) out.left = at.x - w, out.right = at.x + w, out.bottom = at.y - h, out.top = at.y + h;
        out.left = std::min(out.left, at.x - w), out.right = std::max(out.right, at.x + w);
        out.bottom = std::min(out.bottom, at.y - h), out.top = std::max(out.top, at.y + h);
        any = true;
    }
    return any;
}

}  // namespace

void BindHouse(StoryBindings& bind, const House& built, const HouseContent& content, int sortingOrder) {
    bind.world = built.root.get();
    bind.floors = HouseFloors(content);
    bind.navigationPoints.clear();
    for (const auto& p : content.points) bind.navigationPoints.push_back(p.at);
    for (const auto& r : content.rooms) bind.rooms[r.name] = r.center;
    // Held by value so that the lookup does not depend on the caller's `built` reference after
    // this returns.
    const House house = built;
    bind.findObject = [house](const std::string& name) -> GameObject* {
        if (GameObject* o = house.Object(name)) return o;
        if (ObjectsManager* p = house.Place(name)) return &p->gameObject();
        return nullptr;
    };
    bind.objects = HouseRenovationObjects();
    // What stands in the rooms and the garden; the rugs, walls and frame (drawn below
    // the furniture's band) lie behind everyone.
    const int band = sortingOrder + 10;
    bind.characterOrder = band;
    bind.furniture.clear();
    for (const auto& o : content.objects) {
        if (o.order < 0) continue;
        GameObject* object = built.Object(o.name);
        DepthObject d;
        if (!object || !Extent(*object, d)) continue;
        d.object = *object;
        // With the default sortingOrder of -60 the band starts at -50, and an object of order 3 is
        // drawn at -47.
        d.order = band + o.order;
        bind.furniture.push_back(d);
    }
}
