// Reading and sampling the animation clips of data/animations.json.

#include "presentation/animation_clips.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/services.h"

using tav::LogError;
using tav::Problem;
using tav::Problems;
using tav::ReadTextAsset;
using tav::Result;
using tav::Vec2;

namespace {

using nlohmann::json;

// Each curve maps 0 to 0 and 1 to 1, so easing changes the pace between two keys but not the
// values at them. At u = 0.5, In gives 0.25, Out 0.75 and InOut 0.5.
float Eased(Ease ease, float u) {
    switch (ease) {
        case Ease::In: return u * u;
        case Ease::Out: return 1 - (1 - u) * (1 - u);
        case Ease::InOut: return u * u * (3 - 2 * u);
        case Ease::Linear: break;
    }
    return u;
}

float Mix(float a, float b, float u) { return a + (b - a) * u; }
Vec2 Mix(Vec2 a, Vec2 b, float u) { return {Mix(a.x, b.x, u), Mix(a.y, b.y, u)}; }

// No keys gives nullopt, meaning the track leaves this property alone. Outside the keys the
// nearest end value holds. Between two keys the ease of the later one applies: from 0 at 0 s to 10
// at 2 s with Ease::In, t = 1 gives u = 0.5, eased 0.25, so 2.5.
template <class V>
std::optional<V> SampleKeys(const std::vector<Key<V>>& keys, float t) {
    if (keys.empty()) return std::nullopt;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // The first key after t; the keys are in time order.
    auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key<V>& k) { return v < k.time; });
    const Key<V>& b = *next;
    // The two returns above leave t strictly between the first and last times, so next is neither
    // begin nor end and both neighbours exist. Two inner keys of equal time make a jump, as the
    // search steps past both and the later one becomes a.
    const Key<V>& a = *(next - 1);
    const float span = b.time - a.time;
    const float u = span > 0 ? (t - a.time) / span : 1.0f;
    return Mix(a.value, b.value, Eased(b.ease, u));
}

// Reads one clip, noting every problem with where it is.
class ClipReader {
public:
    ClipReader(Problems& problems) : problems_(problems) {}

    // Fail gives up the whole clip, while Problem only notes the fault and reading goes on: a bad
    // "loop" leaves the default in place. A clip without "tracks" is accepted and has a length but
    // no motion.
    std::optional<KeyframeClip> Read(const std::string& name, const json& j) {
        where_ = "clip \"" + name + "\"";
        if (!j.is_object()) return Fail("is not an object");
        KeyframeClip clip;
        clip.name = name;
        const auto length = j.find("length");
        // is_number must come before get, which throws on a value of another type.
        if (length == j.end() || !length->is_number() || length->get<float>() < 0)
            return Fail("needs a length of zero or more seconds");
        clip.length = length->get<float>();
        if (auto loop = j.find("loop"); loop != j.end()) {
            if (loop->is_boolean())
                clip.loop = loop->get<bool>();
            else
                Problem("has a \"loop\" that is neither true nor false");
        }
        if (auto tracks = j.find("tracks"); tracks != j.end()) {
            if (!tracks->is_array()) return Fail("has \"tracks\" that are not a list");
            // A rejected track is left out and the others stay. The index passed is the position
            // in the file, so messages stay right after earlier tracks were dropped.
            for (size_t i = 0; i < tracks->size(); ++i)
                if (auto track = ReadTrack(clip, (*tracks)[i], i)) clip.tracks.push_back(std::move(*track));
        }
        return clip;
    }

private:
    void Problem(const std::string& what) { problems_.Add("animations.json", 0, "", where_ + " " + what); }
    // nullopt_t converts to any optional, so Read and ReadTrack can both return this directly.
    std::nullopt_t Fail(const std::string& what) {
        Problem(what);
        return std::nullopt;
    }

    std::optional<ClipTrack> ReadTrack(const KeyframeClip& clip, const json& j, size_t index) {
        // The prefix is built anew from the clip's name because where_ may still hold the text of
        // the previous track.
        const std::string clipWhere = "clip \"" + clip.name + "\"";
        where_ = clipWhere + ", track " + std::to_string(index);
        if (!j.is_object()) return Fail("is not an object");
        ClipTrack track;
        if (auto path = j.find("path"); path != j.end()) {
            if (!path->is_string()) return Fail("has a path that is not text");
            track.path = path->get<std::string>();
        }
        where_ = clipWhere + ", track \"" + track.path + "\"";
        if (auto hide = j.find("hideAtEnd"); hide != j.end() && hide->is_boolean()) track.hideAtEnd = hide->get<bool>();
        const auto keys = j.find("keys");
        if (keys == j.end() || !keys->is_array() || keys->empty())
            return Fail("has no list of key frames");
        const std::string trackWhere = where_;
        float previous = 0;
        for (size_t k = 0; k < keys->size(); ++k) {
            where_ = trackWhere + ", key frame " + std::to_string(k);
            const json& key = (*keys)[k];
            if (!key.is_object() || !key.contains("time") || !key["time"].is_number()) {
                Problem("has no time");
                continue;
            }
            const float time = key["time"].get<float>();
            // The small tolerance lets a key meant for the very end pass despite rounding: in a 1
            // s clip 1.00005 is accepted and 1.001 is not.
            if (time < 0 || time > clip.length + 1e-4f) {
                Problem("is at " + Number(time) + " s, outside the clip's " + Number(clip.length) + " s");
                continue;
            }
            // Keeps the lists in the time order that SampleKeys searches by. Only accepted times
            // move previous: of 0, 0.5, 0.3 and 0.6, just 0.3 is dropped. Equal times pass.
            if (time < previous) {
                Problem("is at " + Number(time) + " s, before the key frame ahead of it");
                continue;
            }
            previous = time;
            ReadKey(key, time, track);
        }
        // Drops the key frame from the prefix, so that the message below names the track as a
        // whole.
        where_ = trackWhere;
        if (track.offset.empty() && track.scale.empty() && track.rotation.empty() && track.alpha.empty())
            return Fail("animates nothing");
        return track;
    }

    // Spreads one key frame over separate lists, one per property, all with the same time and
    // ease. A property the key frame does not name gets no key there, so it moves straight on
    // between its own neighbours. A bad property is skipped without losing the others.
    void ReadKey(const json& key, float time, ClipTrack& track) {
        Ease ease = Ease::Linear;
        if (auto e = key.find("ease"); e != key.end()) {
            // An ease that is not text becomes an empty name, which ends in the same message as an
            // unknown one. The key frame is still used, with linear ease.
            const std::string name = e->is_string() ? e->get<std::string>() : std::string();
            if (name == "in")
                ease = Ease::In;
            else if (name == "out")
                ease = Ease::Out;
            else if (name == "inOut")
                ease = Ease::InOut;
            else if (name != "linear")
                Problem("has an ease that is not linear, in, out or inOut");
        }
        for (const auto& [property, value] : key.items()) {
            if (property == "time" || property == "ease") continue;
            if (property == "offset" || property == "scale") {
                const auto v = ReadVec2(value, property == "scale");
                if (!v) {
                    Problem("has a " + property + " that is not [x, y]");
                    continue;
                }
                (property == "offset" ? track.offset : track.scale).push_back({time, *v, ease});
            } else if (property == "rotation" || property == "alpha") {
                if (!value.is_number()) {
                    Problem("has a " + property + " that is not a number");
                    continue;
                }
                const float f = value.get<float>();
                if (property == "alpha" && (f < 0 || f > 1)) {
                    Problem("has an alpha outside 0 to 1");
                    continue;
                }
                (property == "rotation" ? track.rotation : track.alpha).push_back({time, f, ease});
            } else {
                Problem("names \"" + property + "\", which is not offset, scale, rotation or alpha");
            }
        }
    }

    // A single number stands for both axes only where allowed: a scale of 2 reads as [2, 2], but
    // an offset must be a pair.
    static std::optional<Vec2> ReadVec2(const json& v, bool uniformAllowed) {
        if (uniformAllowed && v.is_number()) return Vec2{v.get<float>(), v.get<float>()};
        if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
            return Vec2{v[0].get<float>(), v[1].get<float>()};
        return std::nullopt;
    }

    static std::string Number(float f) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
        return buf;
    }

    // Problems go straight into the caller's list, which must outlive the reader.
    Problems& problems_;
    std::string where_;
};

}  // namespace

// A looping clip wraps and any other holds its end: with length 2, a state time of 5 gives 1 when
// looping and 2 otherwise. The first test also keeps fmod from dividing by zero.
float KeyframeClip::LocalTime(float stateTime) const {
    if (length <= 0) return 0;
    if (loop) {
        return std::fmod(std::max(0.0f, stateTime), length);
    }
    return std::clamp(stateTime, 0.0f, length);
}

// The time must already be local to the clip, as from LocalTime; nothing wraps here. Each property
// is sampled on its own, so some fields of the pose may be empty.
Pose Sample(const ClipTrack& track, float time) {
    Pose pose;
    pose.offset = SampleKeys(track.offset, time);
    pose.scale = SampleKeys(track.scale, time);
    pose.rotation = SampleKeys(track.rotation, time);
    pose.alpha = SampleKeys(track.alpha, time);
    return pose;
}

// The library and the problems always come back together: an unusable document gives an empty
// library, and a bad clip is left out while the rest load.
Result<AnimationLibrary> AnimationLibrary::FromJson(const std::string& text) {
    AnimationLibrary library;
    Problems problems;
    const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) {
        problems.Add("animations.json", 0, "", "not a JSON object");
        return {std::move(library), std::move(problems)};
    }
    const auto clips = doc.find("clips");
    if (clips == doc.end() || !clips->is_object()) {
        problems.Add("animations.json", 0, "", "no \"clips\" by name");
        return {std::move(library), std::move(problems)};
    }
    ClipReader reader(problems);
    for (const auto& [name, value] : clips->items())
        if (auto clip = reader.Read(name, value)) library.clips_.push_back(std::move(*clip));
    // Find searches by halves and relies on this order by name.
    std::sort(library.clips_.begin(), library.clips_.end(),
              [](const KeyframeClip& a, const KeyframeClip& b) { return a.name < b.name; });
    return {std::move(library), std::move(problems)};
}

// The asset is read once, on the first call, so overrides or a new asset root set later have no
// effect here. Problems are logged, and the clips that could be read are used all the same.
const AnimationLibrary& AnimationLibrary::Shipped() {
    static const AnimationLibrary shipped = [] {
        const auto text = ReadTextAsset("data/animations.json");
        if (!text) {
            LogError("AnimationLibrary: the asset data/animations.json is missing; nothing will move");
            return AnimationLibrary{};
        }
        Result<AnimationLibrary> library = FromJson(*text);
        library.problems().Log();
        return std::move(*library);
    }();
    return shipped;
}

const KeyframeClip* AnimationLibrary::Find(const std::string& name) const {
    auto it = std::lower_bound(clips_.begin(), clips_.end(), name,
                               [](const KeyframeClip& c, const std::string& n) { return c.name < n; });
    // lower_bound stops at the first name not less than the one sought, so equality must still be
    // checked: seeking "run" among "idle" and "walk" lands on "walk" and gives null. The pointer
    // refers into the library's own list.
    return it != clips_.end() && it->name == name ? &*it : nullptr;
}

// The fallback is for a missing clip only; a clip of length zero gives 0.
float AnimationLibrary::LengthOf(const std::string& name, float fallback) const {
    const KeyframeClip* clip = Find(name);
    return clip ? clip->length : fallback;
}
