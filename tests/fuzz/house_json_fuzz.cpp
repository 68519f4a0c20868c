// Feeds arbitrary text to the house's reader (data/house.json: rooms, floors,
// navigation points, objects with their states, places in styles), and the house
// arbitrary stored state numbers, as a player's store may hold anything: the input
// is the content, or a first line of whole numbers (any 32-bit value) stored as the
// "-StateNumber" of the renovation objects in the order they are read, followed by
// the content.
//
// Reading never crashes or hangs and reads the same twice; what is read is usable:
// every number is finite, every object is in a room that exists, every
// replacement and every style version names an object of the house. The house
// built from it wakes with its stored states, plays every state of every
// renovation object, previews, submits and cancels every style, and the floors
// give a navigation mesh or a clear reason why not.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "leading_numbers.h"
#include "platform/headless/headless.h"
#include "platform/navigation.h"
#include "platform/services.h"
#include "progress/player_keys.h"
#include "renovation/house.h"
#include "story/house_binding.h"

using namespace tav;

namespace {

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

void CheckRead(const HouseContent& house) {
    std::set<std::string> rooms, objects;
    for (const auto& r : house.rooms) {
        if (!Finite(r.center) || !Finite(r.size) || r.floor.size() < 3) std::abort();
        for (Vec2 p : r.floor)
            if (!Finite(p)) std::abort();
        rooms.insert(r.name);
    }
    for (const auto& a : house.areas)
        for (Vec2 p : a.polygon)
            if (!Finite(p)) std::abort();
    for (const auto& p : house.points)
        if (!Finite(p.at)) std::abort();
    for (const auto& o : house.objects) {
        if (!Finite(o.at) || !Finite(o.size) || !rooms.count(o.room) || !objects.insert(o.name).second) std::abort();
        if (!o.states.empty() && !o.renovation) std::abort();
    }
    for (const auto& o : house.objects)
        for (const auto& s : o.states)
            if (!s.replace.empty() && !objects.count(s.replace)) std::abort();
    for (const auto& p : house.places) {
        if (p.versions.empty()) std::abort();
        for (const auto& v : p.versions) {
            const HouseContent::Object* o = house.FindObject(v.object);
            if (!o || o->states.empty() || v.price < 0 || v.level < 0) std::abort();
        }
    }
}

bool Same(const HouseContent& a, const HouseContent& b) {
    if (a.rooms.size() != b.rooms.size() || a.areas.size() != b.areas.size() || a.points.size() != b.points.size() ||
        a.objects.size() != b.objects.size() || a.places.size() != b.places.size())
        return false;
    for (size_t i = 0; i < a.objects.size(); ++i)
        if (a.objects[i].name != b.objects[i].name || a.objects[i].states.size() != b.objects[i].states.size())
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<int32_t> stored = TakeLeadingNumbers(text, 64);
    LogCapture quiet;

    const Result<HouseContent> a = HouseContent::FromJson(text);
    const Result<HouseContent> b = HouseContent::FromJson(text);
    if (!a || !b || !Same(*a, *b) || a.problems().size() != b.problems().size()) std::abort();
    const HouseContent& content = *a;
    CheckRead(content);

    // The floors, as the story walks them.
    const auto mesh = NavMesh::Build(HouseFloors(content));
    if (!mesh && mesh.problems().empty()) std::abort();  // a failure says why

    HeadlessRuntime rt;
    size_t next = 0;
    for (const auto& o : content.objects)
        if (o.renovation && next < stored.size()) SetInt(rt.store(), keys::StateNumber(o.name), stored[next++]);
    House house = BuildHouse(rt, nullptr, content);
    rt.Frames(2);
    if (house.objects.size() != content.objects.size()) std::abort();

    for (const auto& o : content.objects) {
        ObjectManager* m = house.Renovation(o.name);
        if (o.renovation != (m != nullptr)) std::abort();
        if (!m) continue;
        for (int s = -1; s <= int(o.states.size()); ++s) {
            m->DoState(s);
            rt.Frames(3);
        }
        m->ResetStateNumber();
        for (size_t s = 0; s <= o.states.size(); ++s) m->NextState();
        rt.RunFor(0.5);
    }
    for (const auto& p : content.places) {
        ObjectsManager* place = house.Place(p.name);
        if (!place || place->groupOfObjects.size() != p.versions.size()) std::abort();
        for (int v = -1; v <= int(p.versions.size()); ++v) place->SelectObject(v);
        place->CloseUI();
        place->SelectObject(int(p.versions.size()) - 1);
        place->SubmitObject();
        rt.RunFor(0.5);
    }
    // The house wakes again on what it stored.
    house.root->SetActive(false);
    house.root->SetActive(true);
    rt.Frames(2);
    return 0;
}
