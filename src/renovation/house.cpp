/*
 * Turns the house's JSON text into checked content and builds that content into scene objects.
 * Reading takes two passes: Reader and the Read functions judge each entry by itself, then
 * CheckReferences drops or repairs entries whose names lead nowhere. BuildHouse relies on the
 * second pass, since it looks up rooms, objects and managers by name without testing the result.
 * It creates the objects before linking their states, then the places that refer to them, and last
 * the component that restores stored states. Problems are collected beside the content, so one bad
 * entry does not cost the rest of the house.
 */
#include "renovation/house.h"

#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/runtime.h"
#include "platform/services.h"
#include "presentation/animation_clips.h"
#include "presentation/skeletal_figure.h"

using tav::Animator;
using tav::AudioClip;
using tav::Color;
using tav::GameObject;
using tav::LogError;
using tav::Problems;
using tav::ReadTextAsset;
using tav::Result;
using tav::Runtime;
using tav::Sprite;
using tav::SpriteRenderer;
using tav::Text;
using tav::Vec2;

namespace {

using json = nlohmann::json;
constexpr const char* kFile = "house.json";

// The animation states every renovation object's art can play.
constexpr const char* kKindClips[] = {"Create",  "FadeInLeft",   "FadeInRight", "Show",
                                      "Destroy", "FadeOutLeft", "FadeOutRight", "Preview"};

// Reads typed fields and reports what is wrong with them. A field reader returns false only after
// a problem has been reported, so callers can chain calls with || or && and give up at the first
// failure without adding a message of their own.
class Reader {
public:
    explicit Reader(Problems& problems) : problems_(problems) {}

    bool Fail(const std::string& field, const std::string& what) {
        problems_.Add(kFile, 0, field, what);
        return false;
    }

    // An absent optional field leaves `out` alone, so the default set by the struct stands: an
    // object without "size" stays 1 by 1.
    bool Vec(const json& o, const char* key, Vec2& out, const std::string& field, bool required) {
        if (!o.contains(key)) return !required || Fail(field, std::string("has no ") + key);
        const json& v = o[key];
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number() ||
            !std::isfinite(v[0].get<float>()) || !std::isfinite(v[1].get<float>()))
            return Fail(field, std::string("has a ") + key + " that is not [x, y]");
        out = {v[0].get<float>(), v[1].get<float>()};
        return true;
    }

    bool Text(const json& o, const char* key, std::string& out, const std::string& field, bool required) {
        if (!o.contains(key)) return !required || Fail(field, std::string("has no ") + key);
        if (!o[key].is_string()) return Fail(field, std::string("has a ") + key + " that is not text");
        out = o[key].get<std::string>();
        // Empty text is accepted in an optional field and refused in a required one; by then `out`
        // is already overwritten.
        return !required || !out.empty() || Fail(field, std::string("has an empty ") + key);
    }

    bool Flag(const json& o, const char* key, bool& out, const std::string& field) {
        if (!o.contains(key)) return true;
        if (!o[key].is_boolean()) return Fail(field, std::string("has a ") + key + " that is not true or false");
        out = o[key].get<bool>();
        return true;
    }

    bool Int(const json& o, const char* key, int& out, const std::string& field, int min) {
        if (!o.contains(key)) return true;
        // The comparison uses long long, so 3000000000 is refused here instead of being narrowed
        // by the int read below. The upper bound of 1000000 applies to every field read this way.
        if (!o[key].is_number_integer() || o[key].get<long long>() < min || o[key].get<long long>() > 1000000)
            return Fail(field, std::string("has a ") + key + " that is not a whole number from " + std::to_string(min));
        out = o[key].get<int>();
        return true;
    }

    bool Polygon(const json& o, const char* key, std::vector<Vec2>& out, const std::string& field) {
        // The list is required wherever this is called: a room without a floor or an area without
        // a polygon is left out.
        if (!o.contains(key) || !o[key].is_array() || o[key].size() < 3)
            return Fail(field, std::string("has no ") + key + " of three corners or more");
        for (const json& p : o[key]) {
            Vec2 v;
            // Each corner is wrapped as {"p": corner} so that Vec can check it like a named field.
            // A bad corner fails the whole polygon, and the corners already added go with the
            // dropped entry.
            if (!Vec(json{{"p", p}}, "p", v, field + "." + key, true)) return false;
            out.push_back(v);
        }
        return true;
    }

    // Reads the list under `key`, handing each element to `read` with a label such as objects[3]
    // for its reports. A missing list is no problem and leaves `out` as it is, while a bad element
    // is skipped and reading goes on, so one load can report a problem in each bad entry.
    template <class T, class F>
    void List(const json& doc, const char* key, std::vector<T>& out, F read) {
        if (!doc.contains(key)) return;
        if (!doc[key].is_array()) {
            Fail(key, "is not a list");
            return;
        }
        for (size_t i = 0; i < doc[key].size(); ++i) {
            const json& e = doc[key][i];
            const std::string field = std::string(key) + "[" + std::to_string(i) + "]";
            // A fresh value for each element keeps half-read fields of a failed entry out of the
            // next one.
            T value;
            if (!e.is_object()) {
                Fail(field, "is not an object");
                continue;
            }
            if (read(e, field, value)) out.push_back(std::move(value));
        }
    }

private:
    Problems& problems_;
};

bool ReadState(Reader& r, const json& e, const std::string& field, HouseContent::State& s) {
    std::string kind;
    if (!r.Text(e, "kind", kind, field, true)) return false;
    if (!AnimationTypeFromName(kind, s.kind)) return r.Fail(field, "has the kind \"" + kind + "\", which is no kind");
    return r.Text(e, "animation", s.animation, field, false) && r.Text(e, "audio", s.audio, field, false) &&
           r.Text(e, "replace", s.replace, field, false) && r.Flag(e, "loop", s.loop, field) &&
           r.Flag(e, "goNext", s.goNext, field);
}

bool ReadObject(Reader& r, const json& e, const std::string& field, HouseContent::Object& o) {
    std::string sprite, tint;
    if (!r.Text(e, "name", o.name, field, true) || !r.Text(e, "room", o.room, field, true) ||
        !r.Vec(e, "at", o.at, field, true) || !r.Vec(e, "size", o.size, field, false) ||
        !r.Text(e, "sprite", sprite, field, false) || !r.Int(e, "order", o.order, field, -50) ||
        !r.Flag(e, "active", o.active, field) || !r.Text(e, "figure", o.figure, field, false) ||
        !r.Text(e, "tint", tint, field, false))
        return false;
    o.sprite = Sprite{sprite};
    if (!tint.empty()) o.tint = Color::FromHex(tint);
    if (e.contains("states")) {
        // With "states": [] the object still gets an ObjectManager in BuildHouse, but
        // CheckReferences refuses it as a version of a place.
        o.renovation = true;
        if (!e["states"].is_array()) return r.Fail(field, "has states that are not a list");
        for (size_t i = 0; i < e["states"].size(); ++i) {
            HouseContent::State s;
            // Leaving out just the bad state would shift the ones after it, and stored state
            // numbers are indexes into this list, so the whole object is rejected.
            if (!ReadState(r, e["states"][i], field + ".states[" + std::to_string(i) + "]", s)) return false;
            o.states.push_back(std::move(s));
        }
    }
    return true;
}

bool ReadVersion(Reader& r, const json& e, const std::string& field, HouseContent::Version& v) {
    std::string sprite;
    if (!r.Text(e, "object", v.object, field, true) || !r.Text(e, "sprite", sprite, field, true) ||
        !r.Flag(e, "locked", v.locked, field) || !r.Int(e, "level", v.level, field, 0) ||
        !r.Int(e, "price", v.price, field, 0))
        return false;
    v.sprite = Sprite{sprite};
    return true;
}

// Names that point at other entries must name one.
void CheckReferences(HouseContent& house, Problems& problems) {
    // The order matters: objects are settled first, then the replacements and places that name
    // them. A replacement or version pointing at an object dropped here is therefore reported too.
    std::set<std::string> rooms, objects;
    for (const auto& room : house.rooms) rooms.insert(room.name);
    std::vector<HouseContent::Object> kept;
    for (auto& o : house.objects) {
        if (!rooms.count(o.room)) {
            problems.Add(kFile, 0, "objects." + o.name, "is in the room \"" + o.room + "\", which is no room");
        } else if (objects.count(o.name)) {
            // The first accepted entry keeps the name. An entry refused earlier never registered
            // its name, so a later one may still use it.
            problems.Add(kFile, 0, "objects." + o.name, "repeats an object's name");
        } else if (!o.figure.empty() && !FigureLibrary::Shipped().Find(o.figure)) {
            problems.Add(kFile, 0, "objects." + o.name, "has the figure \"" + o.figure + "\", which is no figure");
        } else {
            // The name is recorded before the move, which may leave o.name empty.
            objects.insert(o.name);
            kept.push_back(std::move(o));
        }
    }
    house.objects = std::move(kept);
    for (auto& o : house.objects)
        for (auto& s : o.states)
            if (!s.replace.empty() && !objects.count(s.replace)) {
                problems.Add(kFile, 0, "objects." + o.name, "is replaced by \"" + s.replace + "\", which is no object");
                // The state stays, without its swap, so the numbering of the states does not
                // change.
                s.replace.clear();
            }
    std::vector<HouseContent::Place> places;
    for (auto& p : house.places) {
        bool ok = !p.versions.empty();
        if (!ok) problems.Add(kFile, 0, "places." + p.name, "has no versions");
        // The loop goes on after a bad version so that each is reported; one is enough to drop the
        // whole place.
        for (const auto& v : p.versions) {
            const HouseContent::Object* o = house.FindObject(v.object);
            if (!o || o->states.empty()) {
                problems.Add(kFile, 0, "places." + p.name, "has the version \"" + v.object + "\", which is no renovation object");
                ok = false;
            }
        }
        if (ok) places.push_back(std::move(p));
    }
    house.places = std::move(places);
}

}  // namespace

Result<HouseContent> HouseContent::FromJson(const std::string& text) {
    HouseContent house;
    Problems problems;
    // With exceptions off, malformed text gives a discarded value instead of a throw.
    const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) {
        problems.Add(kFile, 0, "", "not a JSON object");
        return {std::move(house), std::move(problems)};
    }
    Reader r(problems);
    r.List(doc, "rooms", house.rooms, [&](const json& e, const std::string& f, Room& room) {
        std::string sprite;
        if (!r.Text(e, "name", room.name, f, true) || !r.Text(e, "title", room.title, f, false) ||
            !r.Vec(e, "center", room.center, f, true) || !r.Vec(e, "size", room.size, f, true) ||
            !r.Text(e, "sprite", sprite, f, false) || !r.Polygon(e, "floor", room.floor, f))
            return false;
        room.sprite = Sprite{sprite};
        return true;
    });
    r.List(doc, "areas", house.areas, [&](const json& e, const std::string& f, Area& a) {
        return r.Text(e, "name", a.name, f, true) && r.Polygon(e, "polygon", a.polygon, f);
    });
    r.List(doc, "points", house.points, [&](const json& e, const std::string& f, Point& p) {
        return r.Text(e, "name", p.name, f, true) && r.Vec(e, "at", p.at, f, true);
    });
    r.List(doc, "objects", house.objects,
           [&](const json& e, const std::string& f, Object& o) { return ReadObject(r, e, f, o); });
    r.List(doc, "places", house.places, [&](const json& e, const std::string& f, Place& p) {
        if (!r.Text(e, "name", p.name, f, true) || !r.Text(e, "title", p.title, f, false)) return false;
        if (!e.contains("versions") || !e["versions"].is_array()) return r.Fail(f, "has no versions");
        for (size_t i = 0; i < e["versions"].size(); ++i) {
            Version v;
            // A bad version rejects its place, so version i of a kept place is element i of its
            // JSON list.
            if (!ReadVersion(r, e["versions"][i], f + ".versions[" + std::to_string(i) + "]", v)) return false;
            p.versions.push_back(std::move(v));
        }
        return true;
    });
    CheckReferences(house, problems);
    return {std::move(house), std::move(problems)};
}

const HouseContent& HouseContent::Shipped() {
    // A function-local static is initialised once, on the first call, and the returned reference
    // stays good until the program ends. Later changes to the asset are not picked up.
    static const HouseContent shipped = [] {
        const auto text = ReadTextAsset("data/house.json");
        if (!text) {
            LogError("HouseContent: the asset data/house.json is missing; the house stays empty");
            return HouseContent{};
        }
        Result<HouseContent> house = FromJson(*text);
        house.problems().Log();
        return std::move(*house);
    }();
    return shipped;
}

const HouseContent::Object* HouseContent::FindObject(const std::string& name) const {
    for (const Object& o : objects)
        if (o.name == name) return &o;
    return nullptr;
}

GameObject* House::Object(const std::string& name) const {
    // find is used because operator[] would add an empty entry for an unknown name, and this
    // method is const.
    auto it = objects.find(name);
    return it == objects.end() ? nullptr : it->second.get();
}

// Null means either that no object has this name or that the object has no ObjectManager, as with
// plain scene objects.
ObjectManager* House::Renovation(const std::string& name) const {
    GameObject* o = Object(name);
    return o ? o->GetComponent<ObjectManager>() : nullptr;
}

ObjectsManager* House::Place(const std::string& name) const {
    auto it = places.find(name);
    return it == places.end() ? nullptr : it->second.get();
}

House BuildHouse(Runtime& rt, GameObject* parent, const HouseContent& content, int sortingOrder) {
    House house;
    GameObject& root = parent ? parent->CreateChild("House") : rt.CreateObject("House");
    house.root = root;
    std::map<std::string, GameObject*> rooms;
    for (const auto& room : content.rooms) {
        // The room's own object is not moved; only the backdrop goes to its center. The objects in
        // the room can so be placed in house coordinates.
        GameObject& r = root.CreateChild(room.name);
        rooms[room.name] = &r;
        if (room.sprite) {
            GameObject& backdrop = r.CreateChild("Backdrop");
            backdrop.transform.position = {room.center.x, room.center.y, 0};
            auto& sprite = backdrop.AddComponent<SpriteRenderer>();
            sprite.sprite = room.sprite;
            sprite.size = room.size;
            sprite.sortingOrder = sortingOrder;
        }
    }
    const AnimationLibrary& clips = AnimationLibrary::Shipped();
    for (const auto& o : content.objects) {
        // at throws for an unknown room, so hand-made content must name its rooms as FromJson
        // requires.
        GameObject& object = rooms.at(o.room)->CreateChild(o.name);
        object.transform.position = {o.at.x, o.at.y, 0};
        house.objects[o.name] = object;
        if (o.sprite) {
            GameObject& art = object.CreateChild("Art");
            auto& sprite = art.AddComponent<SpriteRenderer>();
            sprite.sprite = o.sprite;
            sprite.size = o.size;
            // With the default base of -60 the backdrops are at -60, an object of order 0 at -50
            // and one of order 5 at -45. The figure below uses the same number.
            sprite.sortingOrder = sortingOrder + 10 + o.order;
            if (o.tint) sprite.color = *o.tint;
            auto& animator = art.AddComponent<Animator>();
            for (const char* name : kKindClips) animator.AddState({name, clips.LengthOf(name, 0)});
        }
        if (!o.figure.empty())
            if (const FigureDefinition* figure = FigureLibrary::Shipped().Find(o.figure))
                BuildFigure(object.CreateChild(ObjectManager::kSkeletalChild), *figure, sortingOrder + 10 + o.order);
    }
    // States, once every object they may swap in exists.
    for (const auto& o : content.objects) {
        GameObject& object = *house.objects[o.name];
        if (o.renovation) {
            auto& manager = object.AddComponent<ObjectManager>();
            for (const auto& s : o.states) {
                ObjectManager::state state;
                state.animationType = s.kind;
                state.animationName = s.animation;
                if (!s.audio.empty()) state.audio = AudioClip{s.audio, 0.6f};
                state.loop = s.loop;
                state.goNextState = s.goNext;
                if (!s.replace.empty()) state.replaceOtherObject = house.objects[s.replace];
                manager.states.push_back(std::move(state));
            }
        }
    }
    for (const auto& o : content.objects)
        if (!o.active) house.objects[o.name]->SetActive(false);
    GameObject& places = root.CreateChild("Places");
    for (const auto& p : content.places) {
        auto& manager = places.CreateChild(p.name).AddComponent<ObjectsManager>();
        for (const auto& v : p.versions) {
            ObjectsManager::GroupOfObjects g;
            // Each version becomes a group of one object, so version index and group index agree:
            // the second version of a place is what SelectObject(1) shows. GetComponent finds a
            // manager here because CheckReferences accepts only objects with states.
            g.objects.push_back(house.objects[v.object]->GetComponent<ObjectManager>());
            g.sprite = v.sprite;
            g.isLocked = v.locked;
            g.openInLevelNumber = v.level;
            g.price = v.price;
            manager.groupOfObjects.push_back(std::move(g));
        }
        house.places[p.name] = manager;
    }
    GameObject& points = root.CreateChild("NavigationPoints");
    for (const auto& p : content.points) points.CreateChild(p.name).transform.position = {p.at.x, p.at.y, 0};
    // Last: the restore wakes after every object of the house.
    root.CreateChild("All Objects States").AddComponent<AllObjectsStates>();
    return house;
}
