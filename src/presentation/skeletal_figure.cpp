/*
 * Turns JSON into checked figure definitions, builds one as a tree of scene objects and poses that
 * tree over time. FromJson hands each entry to ReadFigure, whose checks (unique bone names,
 * parents first, tracks that name real bones) are what BuildFigure and Pose rely on. BuildFigure
 * records each bone's resting transform; LateUpdate then turns the player's tracks into clip times
 * and calls Pose, which starts again from rest every time. A SkeletalFigure keeps a pointer to its
 * definition, so the definition must outlive it.
 */
#include "presentation/skeletal_figure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/services.h"
#include "presentation/keyframe_player.h"

using tav::GameObject;
using tav::Image;
using tav::LogError;
using tav::Problem;
using tav::Problems;
using tav::ReadTextAsset;
using tav::Result;
using tav::SkeletonAnimation;
using tav::Sprite;
using tav::SpriteRenderer;
using tav::Transform;
using tav::Vec2;

namespace {

using json = nlohmann::json;
constexpr const char* kFile = "figures.json";

// JSON numbers are read as double first. One beyond this bound, such as 1e39, is a valid double
// but does not fit a float, so it is refused before the conversion.
constexpr double kLargest = std::numeric_limits<float>::max();
constexpr double kOrders = 1'000'000;

bool ReadVec2(const json& v, Vec2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    // Written as a negated <= so that a NaN, which fails every comparison, is refused too.
    if (!(std::abs(v[0].get<double>()) <= kLargest) || !(std::abs(v[1].get<double>()) <= kLargest)) return false;
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
}

// One figure, or the problems that keep it out.
std::optional<FigureDefinition> ReadFigure(const std::string& name, const json& value, Problems& problems) {
    const std::string where = "figures." + name;
    // Reports one problem and yields the empty result, so `return fail(...)` ends the figure at
    // its first bad field.
    auto fail = [&](const std::string& field, const std::string& what) {
        problems.Add(kFile, 0, field, what);
        return std::nullopt;
    };
    if (!value.is_object()) return fail(where, "is not an object");
    FigureDefinition figure;
    figure.name = name;
    const auto bones = value.find("bones");
    if (bones == value.end() || !bones->is_array() || bones->empty()) return fail(where, "has no bones");
    // Names of the bones accepted so far. It serves three checks: no repeated name, a parent
    // listed earlier, and animation tracks that name a bone.
    std::set<std::string> seen;
    for (size_t i = 0; i < bones->size(); ++i) {
        const json& b = (*bones)[i];
        const std::string field = where + ".bones[" + std::to_string(i) + "]";
        if (!b.is_object() || !b.contains("name") || !b["name"].is_string() || b["name"].get<std::string>().empty())
            return fail(field, "has no name");
        FigureBone bone;
        bone.name = b["name"].get<std::string>();
        if (seen.count(bone.name)) return fail(field, "repeats the bone name \"" + bone.name + "\"");
        if (b.contains("parent")) {
            if (!b["parent"].is_string()) return fail(field, "has a parent that is not a name");
            bone.parent = b["parent"].get<std::string>();
            // BuildFigure creates bones in list order and looks the parent up among those already
            // built. A bone's own name enters `seen` only at the end of its pass, so hanging on
            // itself, and so any cycle, is refused as well.
            if (!bone.parent.empty() && !seen.count(bone.parent))
                return fail(field, "hangs on \"" + bone.parent + "\", which is not a bone listed before it");
        }
        if (b.contains("sprite")) {
            if (!b["sprite"].is_string()) return fail(field, "has a sprite that is not a name");
            bone.sprite = Sprite{b["sprite"].get<std::string>()};
        }
        // All three keys are optional; an absent one leaves the default of FigureBone, such as a
        // size of 1 by 1.
        for (auto [key, target] : {std::pair{"size", &bone.size}, {"joint", &bone.joint}, {"pivot", &bone.pivot}})
            if (b.contains(key) && !ReadVec2(b[key], *target))
                return fail(field, std::string("has a ") + key + " that is not [x, y]");
        if (b.contains("rotation")) {
            if (!b["rotation"].is_number() || !(std::abs(b["rotation"].get<double>()) <= kLargest))
                return fail(field, "has a rotation that is not a number");
            bone.rotation = b["rotation"].get<float>();
        }
        if (b.contains("order")) {
            // Added to the figure's base order: far from the ends of an int.
            if (!b["order"].is_number_integer() || b["order"].get<double>() < -kOrders || b["order"].get<double>() > kOrders)
                return fail(field, "has an order that is not a whole number from -1000000 to 1000000");
            bone.order = b["order"].get<int>();
        }
        seen.insert(bone.name);
        figure.bones.push_back(std::move(bone));
    }
    if (const auto animations = value.find("animations"); animations != value.end()) {
        if (!animations->is_object()) return fail(where + ".animations", "is not an object by name");
        // The animations are wrapped as {"clips": ...} and written back to text, so the reader of
        // animation files parses them here too.
        Result<AnimationLibrary> clips = AnimationLibrary::FromJson(json{{"clips", *animations}}.dump());
        // Clip problems are reported again under this figure's name. A single one leaves the whole
        // figure out, not just its clip.
        for (const Problem& p : clips.problems())
            problems.Add(kFile, 0, where + ".animations", p.field.empty() ? p.what : p.field + ": " + p.what);
        if (!clips.problems().empty()) return std::nullopt;
        // Pose matches tracks to bones by name, so a track with a misspelt path would simply move
        // nothing; it is caught here instead.
        for (const KeyframeClip& clip : clips->clips())
            for (const ClipTrack& track : clip.tracks)
                if (!seen.count(track.path))
                    return fail(where + ".animations." + clip.name, "moves \"" + track.path + "\", which is no bone");
        figure.animations = std::move(*clips);
    }
    return figure;
}

}  // namespace

std::map<std::string, float> FigureDefinition::Durations() const {
    std::map<std::string, float> out;
    for (const KeyframeClip& clip : animations.clips()) out[clip.name] = clip.length;
    return out;
}

Result<FigureLibrary> FigureLibrary::FromJson(const std::string& text) {
    FigureLibrary library;
    Problems problems;
    // With exceptions off, malformed text gives a discarded value, which the next test turns into
    // a reported problem and an empty library.
    const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("figures") || !doc["figures"].is_object()) {
        problems.Add(kFile, 0, "", "no \"figures\" by name");
        return {std::move(library), std::move(problems)};
    }
    // ReadFigure adds its problems to the shared list and returns nothing for a bad figure, and
    // the loop goes on with the next.
    for (const auto& [name, value] : doc["figures"].items())
        if (auto figure = ReadFigure(name, value, problems)) library.figures_.push_back(std::move(*figure));
    return {std::move(library), std::move(problems)};
}

const FigureLibrary& FigureLibrary::Shipped() {
    // Built on the first call and kept until the program ends, so pointers from Find into this
    // library stay usable by the figures built from them.
    static const FigureLibrary shipped = [] {
        const auto text = ReadTextAsset("data/figures.json");
        if (!text) {
            LogError("FigureLibrary: the asset data/figures.json is missing; no figure will be built");
            return FigureLibrary{};
        }
        Result<FigureLibrary> library = FromJson(*text);
        library.problems().Log();
        return std::move(*library);
    }();
    return shipped;
}

const FigureDefinition* FigureLibrary::Find(const std::string& name) const {
    for (const FigureDefinition& f : figures_)
        if (f.name == name) return &f;
    return nullptr;
}

// ---- The figure in the scene --------------------------------------------------------

GameObject* SkeletalFigure::Bone(const std::string& name) const {
    for (const BoneState& b : bones_)
        if (b.bone && b.bone->name == name) return b.bone.get();
    return nullptr;
}

// For a clip 0.8 long and a track time of 2.0, a repeating track gives 0.4 and any other gives
// 0.8. A repeating clip of length zero takes the clamp, since fmod by zero is not a number. The
// track time comes back unchanged when the animation is unknown.
float SkeletalFigure::ClipTime(int track, const std::string& animation) const {
    float time = player->TrackTime(track);
    if (const KeyframeClip* clip = figure ? figure->animations.Find(animation) : nullptr) {
        if (player->loop(track) && clip->length > 0)
            time = std::fmod(time, clip->length);
        else
            time = std::clamp(time, 0.0f, clip->length);
    }
    return time;
}

void SkeletalFigure::LateUpdate() {
    if (!player) return;
    const std::string& animation = player->current(0);
    const float time = ClipTime(0, animation);
    const float weight = std::clamp(layerWeight, 0.0f, 1.0f);
    // At weight 0 the layer counts as empty, so a track 1 that still runs unseen does not make the
    // comparison below fail every frame.
    static const std::string none;
    const std::string& layer = weight > 0 ? player->current(1) : none;
    const float layerTime = layer.empty() ? 0 : ClipTime(1, layer);
    // A pose that has come to rest is not set again every frame.
    if (animation == shownAnimation_ && time == shownTime_ && layer == shownLayer_ && layerTime == shownLayerTime_ &&
        weight == shownWeight_)
        return;
    Pose(animation, time, layer, layerTime, weight);
}

namespace {

// Poses `t` and `alpha` by the tracks of `clip` that name `bone`; whether any does.
bool PoseBone(const KeyframeClip* clip, float time, const std::string& bone, Transform& t, float& alpha) {
    // Offsets and rotations add to what `t` holds and scales multiply it, while alpha replaces the
    // value. Several tracks on one bone therefore build on each other, except that the last alpha
    // wins.
    bool named = false;
    if (!clip) return named;
    for (const ClipTrack& track : clip->tracks) {
        if (track.path != bone) continue;
        named = true;
        const ::Pose pose = Sample(track, clip->LocalTime(time));
        if (pose.offset) t.position = {t.position.x + pose.offset->x, t.position.y + pose.offset->y, t.position.z};
        if (pose.rotation) t.rotation += *pose.rotation;
        if (pose.scale) t.scale = {t.scale.x * pose.scale->x, t.scale.y * pose.scale->y};
        if (pose.alpha) alpha = *pose.alpha;
    }
    return named;
}

// Goes from `a` at w = 0 to `b` at w = 1: Mix(10, 30, 0.25) is 15.
float Mix(float a, float b, float w) { return a + (b - a) * w; }

}  // namespace

void SkeletalFigure::Pose(const std::string& animation, float time, const std::string& layer, float layerTime,
                          float weight) {
    // What is shown is remembered here rather than in LateUpdate, so a direct call to Pose counts
    // in its comparison too.
    shownAnimation_ = animation;
    shownTime_ = time;
    shownLayer_ = layer;
    shownLayerTime_ = layerTime;
    shownWeight_ = weight;
    const KeyframeClip* clip = figure ? figure->animations.Find(animation) : nullptr;
    // Stays null when there is no layer to show or its name is unknown; PoseBone then returns
    // false and every bone keeps the base pose.
    const KeyframeClip* over = figure && weight > 0 && !layer.empty() ? figure->animations.Find(layer) : nullptr;
    for (BoneState& b : bones_) {
        if (!b.bone) continue;
        // Starting from rest keeps frames from adding up, and brings a bone back to rest when the
        // new clip does not name it.
        Transform t = b.rest;
        float alpha = b.alpha;
        PoseBone(clip, time, b.bone->name, t, alpha);
        // The layer's pose also starts from rest, not from `t`, so the mix is between two complete
        // poses. With rest at 0, a base rotation of 20 and a layer rotation of 60, weight 0.5
        // gives 40.
        Transform l = b.rest;
        float layerAlpha = b.alpha;
        if (PoseBone(over, layerTime, b.bone->name, l, layerAlpha)) {
            t.position = {Mix(t.position.x, l.position.x, weight), Mix(t.position.y, l.position.y, weight), t.position.z};
            t.rotation = Mix(t.rotation, l.rotation, weight);
            t.scale = {Mix(t.scale.x, l.scale.x, weight), Mix(t.scale.y, l.scale.y, weight)};
            alpha = Mix(alpha, layerAlpha, weight);
        }
        b.bone->transform = t;
        // Alpha goes to the bone's own picture. Bones hung on this one are children of the bone
        // object, not of the picture, and get their own alpha.
        if (b.picture) SetAlpha(*b.picture, alpha);
    }
}

// Reuses a SkeletonAnimation already on the object and overwrites durations of the same name.
// `figure` is kept by address, not copied.
SkeletalFigure& BuildFigure(GameObject& object, const FigureDefinition& figure, int sortingOrder,
                            bool interfaceLayer) {
    auto* skeleton = object.GetComponent<SkeletonAnimation>();
    if (!skeleton) skeleton = &object.AddComponent<SkeletonAnimation>();
    for (const auto& [name, duration] : figure.Durations()) skeleton->animations[name] = duration;
    auto& player = object.AddComponent<SkeletalFigure>();
    player.figure = &figure;
    player.player = *skeleton;
    for (const FigureBone& bone : figure.bones) {
        // The parent is found because it was listed earlier and each pass ends by adding its bone
        // to bones_. A definition made by hand must keep that order, or Bone returns null here.
        GameObject* parent = bone.parent.empty() ? &object : player.Bone(bone.parent);
        GameObject& b = parent->CreateChild(bone.name);
        b.transform.position = {bone.joint.x, bone.joint.y, 0};
        b.transform.rotation = bone.rotation;
        SkeletalFigure::BoneState state;
        state.bone = b;
        // Taken once the joint and resting turn are set, since Pose applies clips on top of this
        // copy.
        state.rest = b.transform;
        if (bone.sprite) {
            GameObject& picture = b.CreateChild("Picture");
            // The pivot shifts the picture away from the point the bone turns about. A leaf 1 wide
            // with joint x -0.5 and pivot x 0.5 is centred on its parent's joint, yet swings about
            // its left edge.
            picture.transform.position = {bone.pivot.x, bone.pivot.y, 0};
            if (interfaceLayer) {
                auto& image = picture.AddComponent<Image>();
                image.sprite = bone.sprite;
                image.size = bone.size;
            } else {
                auto& sprite = picture.AddComponent<SpriteRenderer>();
                sprite.sprite = bone.sprite;
                sprite.size = bone.size;
                // A base of 100 and a bone order of 1 give 101. Interface images take neither
                // number.
                sprite.sortingOrder = sortingOrder + bone.order;
            }
            state.picture = picture;
        }
        player.bones_.push_back(std::move(state));
    }
    return player;
}
