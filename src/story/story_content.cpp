// Reading the story's content and proving it against the house.

#include "story/story_content.h"

#include <cmath>
#include <limits>

#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "platform/services.h"
#include "story/cutscene_operations.h"

using tav::LogError;
using tav::Problem;
using tav::Problems;
using tav::ReadTextAsset;
using tav::Result;
using tav::Sprite;
using tav::Vec2;

using nlohmann::json;

namespace {

// Serves both as the asset to load and as the file name in each reported problem, even when
// FromJson is given text from elsewhere.
constexpr const char* kFile = "data/cutscenes.json";

// Reads JSON values into the story's types and gathers problems as it goes, so one run can report
// many mistakes. A helper that rejects a value leaves the target as it was, which lets struct
// defaults stand in for absent or faulty fields.
struct Reader {
    Problems problems;
    void Bad(const std::string& where, const std::string& what) { problems.Add(kFile, 0, where, what); }

    // A number that a float holds (a larger one would read as infinity).
    static bool FitsFloat(const json& v) {
        // The comparison is made as a double, before narrowing: 1e39 is a valid JSON number but
        // exceeds the float limit of about 3.4e38 and is refused.
        return v.is_number() && std::abs(v.get<double>()) <= std::numeric_limits<float>::max();
    }
    // A whole number that an int holds (a larger one would wrap round to another).
    static bool FitsInt(const json& v) {
        // Unsigned values are tested first and in their own type, because a huge one would turn
        // negative as an int64_t. 3000000000 is refused here, as it is above 2147483647.
        if (v.is_number_unsigned()) return v.get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max());
        // Reached by negative whole numbers and by non-integers; 2.0 is stored as a floating-point
        // value and is refused even though it has no fraction.
        return v.is_number_integer() && v.get<int64_t>() >= std::numeric_limits<int>::min() &&
               v.get<int64_t>() <= std::numeric_limits<int>::max();
    }
    bool Vec(const json& v, const std::string& where, Vec2& out) {
        // The size is tested before the elements are touched, so a short list is reported and not
        // indexed.
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
            Bad(where, "must be [x, y]");
            return false;
        }
        if (!FitsFloat(v[0]) || !FitsFloat(v[1])) {
            Bad(where, "must be finite numbers");
            return false;
        }
        out = {v[0].get<float>(), v[1].get<float>()};
        return true;
    }
    // Returns true when the field is read or absent, and false only when it is present with the
    // wrong type or range. In both the absent and the false case `out` keeps its value, so callers
    // set the default first.
    template <class T>
    bool Get(const json& obj, const char* field, const std::string& where, T& out) {
        if (!obj.contains(field)) return true;
        const json& v = obj[field];
        // The check is chosen at compile time from the type of `out`; types other than bool,
        // string and int fall to the float range test.
        if constexpr (std::is_same_v<T, bool>) {
            if (!v.is_boolean()) return Bad(where + "." + field, "must be true or false"), false;
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!v.is_string()) return Bad(where + "." + field, "must be a text"), false;
        } else if constexpr (std::is_same_v<T, int>) {
            if (!FitsInt(v)) return Bad(where + "." + field, "must be a whole number"), false;
        } else {
            if (!FitsFloat(v)) return Bad(where + "." + field, "must be a number"), false;
        }
        out = v.get<T>();
        return true;
    }
    // Wrong entries are reported one by one and left out, while the good names around them are
    // kept in order.
    std::vector<std::string> Names(const json& obj, const char* field, const std::string& where) {
        std::vector<std::string> out;
        if (!obj.contains(field)) return out;
        if (!obj[field].is_array()) {
            Bad(where + "." + field, "must be a list of names");
            return out;
        }
        for (const auto& n : obj[field]) {
            if (!n.is_string()) Bad(where + "." + field, "must be a list of names");
            else out.push_back(n.get<std::string>());
        }
        return out;
    }
    std::vector<std::pair<std::string, int>> Pairs(const json& obj, const char* field, const std::string& where) {
        std::vector<std::pair<std::string, int>> out;
        if (!obj.contains(field)) return out;
        for (const auto& p : obj[field]) {
            // The tests run left to right, so the size is known before indexing and the number is
            // known to fit before it is read as an int. ["Sofa", 2] passes; ["Sofa", -1] is
            // reported.
            if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !FitsInt(p[1]) || p[1].get<int>() < 0)
                Bad(where + "." + field, "must be a list of [object, state number]");
            else out.push_back({p[0].get<std::string>(), p[1].get<int>()});
        }
        return out;
    }

    // The position in the list is the character number, which is why exactly four are demanded. An
    // entry with a missing portrait is reported but still added, so the characters after it keep
    // their numbers.
    void Characters(const json& list, StoryContent& out) {
        if (!list.is_array()) return Bad("characters", "must be a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const json& c = list[i];
            const std::string where = fmt::format("characters[{}]", i);
            if (!c.is_object()) {
                Bad(where, "must be an object");
                continue;
            }
            StoryContent::Character ch;
            Get(c, "name", where, ch.name);
            Get(c, "persianName", where, ch.persianName);
            if (c.contains("portraitSize")) Vec(c["portraitSize"], where + ".portraitSize", ch.portraitSize);
            // This order fixes the meaning of portraits[0] to portraits[2], and BuildStory pairs
            // the same three names with them.
            const char* modes[] = {"smile", "sad", "happy"};
            for (int m = 0; m < 3; ++m) {
                std::string sprite;
                if (c.contains("portraits")) Get(c["portraits"], modes[m], where + ".portraits", sprite);
                if (sprite.empty()) Bad(where + ".portraits." + modes[m], "is missing");
                ch.portraits[size_t(m)] = Sprite{sprite};
            }
            out.characters.push_back(ch);
        }
        // Counted after the loop, so entries skipped for not being objects count as absent: four
        // entries of which one is a number leave three, and both problems are reported.
        if (out.characters.size() != 4) Bad("characters", "must name the four characters in order");
    }

    // Reads one spoken line and reports each fault found, not just the first. "mode" and
    // "talkWith" may be omitted and then mean "smile" and "none"; the speaker and a non-empty text
    // are required. False tells the caller to drop the line.
    bool Line(const json& l, const std::string& where, DialogueCreator::dialogue& out) {
        std::string who, mode = "smile", talk = "none";
        Get(l, "character", where, who);
        Get(l, "mode", where, mode);
        Get(l, "talkWith", where, talk);
        bool ok = true;
        // An omitted speaker leaves `who` empty, so it goes through the same name lookup as a
        // misspelt one.
        if (!DialogueCreator::CharacterFromName(who, out.character)) Bad(where + ".character", "names no character: \"" + who + "\""), ok = false;
        if (!DialogueCreator::ModeFromName(mode, out.mode)) Bad(where + ".mode", "is no expression: \"" + mode + "\""), ok = false;
        if (!DialogueCreator::TalkWithFromName(talk, out.talkingMode)) Bad(where + ".talkWith", "names no character: \"" + talk + "\""), ok = false;
        if (!l.contains("text") || !l["text"].is_string() || l["text"].get<std::string>().empty())
            Bad(where + ".text", "must be a text"), ok = false;
        else out.text = l["text"].get<std::string>();
        return ok;
    }

    // Fills the timeline in list order and demands times that do not go backwards. Equal times are
    // accepted, so several markers may share a moment.
    void Markers(const json& t, const std::string& where, Timeline& out) {
        Get(t, "length", where, out.length);
        if (!t.contains("markers") || !t["markers"].is_array()) return Bad(where + ".markers", "must be a list");
        float last = 0;
        for (size_t i = 0; i < t["markers"].size(); ++i) {
            const json& m = t["markers"][i];
            const std::string w = fmt::format("{}.markers[{}]", where, i);
            if (!m.is_object()) {
                Bad(w, "must be an object");
                continue;
            }
            TimelineMarker mk;
            // The position in the JSON list, so that later messages name the same marker the
            // author of the content sees.
            mk.index = int(i);
            Get(m, "time", w, mk.time);
            Get(m, "target", w, mk.target);
            Get(m, "op", w, mk.operation);
            if (mk.operation.empty()) Bad(w + ".op", "is missing");
            if (mk.time < last) Bad(w + ".time", fmt::format("{} is before the marker ahead of it", mk.time));
            if (mk.time < 0) Bad(w + ".time", "must not be negative");
            // Keeps the latest time so far and not just the previous one: for 1, 3, 2, 2.5 both 2
            // and 2.5 are reported, because the limit stays at 3. Starting from 0, it makes a
            // negative first time fail both tests above.
            last = std::max(last, mk.time);
            if (m.contains("arg")) {
                const json& a = m["arg"];
                // JSON true and false are not numbers, so they reach the second branch and are
                // stored as 1 and 0. That is why CheckStoryContent accepts an Int argument for an
                // operation that wants a bool.
                if (FitsInt(a)) mk.arg = TimelineMarker::Arg::Int, mk.intArg = a.get<int>();
                else if (a.is_boolean()) mk.arg = TimelineMarker::Arg::Int, mk.intArg = a.get<bool>() ? 1 : 0;
                else if (a.is_string()) mk.arg = TimelineMarker::Arg::Text, mk.textArg = a.get<std::string>();
                else Bad(w + ".arg", "must be a whole number, true or false, or a text");
            }
            out.markers.push_back(mk);
        }
        // The timeline is stretched to hold its last marker: length 5 with a marker at 8 becomes
        // 8. A longer length is kept, leaving time after the last marker.
        if (out.length < last) out.length = last;
    }

    void Cutscenes(const json& list, StoryContent& out) {
        if (!list.is_array()) return Bad("cutscenes", "must be a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const json& c = list[i];
            const std::string where = fmt::format("cutscenes[{}]", i);
            if (!c.is_object()) {
                Bad(where, "must be an object");
                continue;
            }
            // The number of problems before this entry; comparing it at the end shows whether
            // anything in the cutscene was faulty, without each helper having to pass a result up.
            const size_t before = problems.size();
            StoryContent::Cutscene cs;
            // The default name comes from the position, so entry 7 is "CS0007" unless it has a
            // "name" of its own.
            cs.name = fmt::format("CS{:04}", i);
            Get(c, "name", where, cs.name);
            const char* who[] = {"man", "woman", "girl", "fatherFriend"};
            for (int k = 0; k < 4; ++k) {
                if (!c.contains(who[k])) continue;
                const json& s = c[who[k]];
                const std::string w = where + "." + who[k];
                auto& setup = cs.characters[size_t(k)];
                // Merely mentioning a character puts them in the cutscene; an explicit "active"
                // can still turn that off.
                setup.active = true;
                Get(s, "active", w, setup.active);
                if (s.contains("point")) {
                    // Read into a local first so that the optional is set only from a valid
                    // number, keeping point 0 distinct from no point.
                    int p = 0;
                    if (Get(s, "point", w, p)) setup.point = p;
                }
                if (s.contains("at")) {
                    Vec2 at;
                    if (Vec(s["at"], w + ".at", at)) setup.at = at;
                }
                Get(s, "yaw", w, setup.yaw);
                Get(s, "defaultState", w, setup.defaultState);
                Get(s, "enableAgent", w, setup.enableAgent);
            }
            if (c.contains("camera") && !c["camera"].is_array()) {
                Bad(where + ".camera", "must be a list of places and room names");
            } else if (c.contains("camera")) {
                for (size_t k = 0; k < c["camera"].size(); ++k) {
                    const json& t = c["camera"][k];
                    StoryContent::CameraTarget target;
                    // A text is a room name, to be resolved when the story is built; anything else
                    // must be a position.
                    if (t.is_string()) target.room = t.get<std::string>();
                    else {
                        Vec2 at;
                        if (!Vec(t, fmt::format("{}.camera[{}]", where, k), at)) continue;
                        target.at = at;
                    }
                    cs.camera.push_back(target);
                }
            }
            Get(c, "fadeIn", where, cs.fadeIn);
            Get(c, "newDay", where, cs.newDay);
            Get(c, "dialogueInFront", where, cs.dialogueInFront);
            Get(c, "dialogueHandAnimate", where, cs.dialogueHandAnimate);
            Get(c, "scriptBefore", where, cs.scriptBefore);
            Get(c, "scriptAfter", where, cs.scriptAfter);
            Get(c, "objectsManager", where, cs.objectsManager);
            cs.objectFocusedFirst = Names(c, "objectFocusedFirst", where);
            cs.objectFocusedSecond = Names(c, "objectFocusedSecond", where);
            if (c.contains("dialogues") && !c["dialogues"].is_array()) {
                Bad(where + ".dialogues", "must be a list of dialogues");
            } else if (c.contains("dialogues")) {
                for (size_t d = 0; d < c["dialogues"].size(); ++d) {
                    const json& lines = c["dialogues"][d];
                    std::vector<DialogueCreator::dialogue> dlg;
                    const std::string w = fmt::format("{}.dialogues[{}]", where, d);
                    if (!lines.is_array() || lines.empty()) {
                        Bad(w, "must be a list of lines");
                    } else {
                        for (size_t l = 0; l < lines.size(); ++l) {
                            DialogueCreator::dialogue line;
                            if (Line(lines[l], fmt::format("{}[{}]", w, l), line)) dlg.push_back(line);
                        }
                    }
                    // Pushed even when lines were dropped or the list was refused, so a dialogue's
                    // number stays its position in the JSON.
                    cs.dialogues.push_back(dlg);
                }
            }
            if (c.contains("timeline")) Markers(c["timeline"], where + ".timeline", cs.timeline);
            else Bad(where + ".timeline", "is missing");
            // Set after reading, so the timeline carries the final name and not the default one.
            cs.timeline.name = cs.name;
            // A faulty cutscene is replaced by an empty one that keeps its name. Dropping it would
            // move the later cutscenes down by one: with entry 3 faulty, entry 4 would become
            // number 3. The replacement has no camera target and no markers, so CheckStoryContent
            // reports it as well.
            if (problems.size() == before) out.cutscenes.push_back(std::move(cs));
            else out.cutscenes.push_back(StoryContent::Cutscene{cs.name, {}, {}, false, false, true, true, {}, {}, {}, {}, {}, {}, Timeline{cs.name, 0, {}}});
        }
    }

    // Scripts are keyed by name, the same text a cutscene gives in "scriptBefore" or
    // "scriptAfter". Unlike a cutscene, a script with faulty entries is kept with whatever could
    // be read.
    void Scripts(const json& map, StoryContent& out) {
        if (!map.is_object()) return Bad("scripts", "must be an object of scripts by name");
        for (auto it = map.begin(); it != map.end(); ++it) {
            const std::string where = "scripts." + it.key();
            StoryContent::Script s;
            s.name = it.key();
            s.on = Names(*it, "on", where);
            s.off = Names(*it, "off", where);
            s.states = Pairs(*it, "states", where);
            s.storeStates = Pairs(*it, "storeStates", where);
            s.replacementsOff = Pairs(*it, "replacementsOff", where);
            if (it->contains("cameraFirstPosition")) {
                Vec2 at;
                if (Vec((*it)["cameraFirstPosition"], where + ".cameraFirstPosition", at)) s.cameraFirstPosition = at;
            }
            out.scripts[s.name] = s;
        }
    }

    void Zoom(const json& v, StoryContent::CameraZoom& out) {
        if (!v.is_object()) return Bad("cameraZoom", "must be an object");
        // Works on a copy, so the settings change together or not at all: a good zoomIn beside a
        // negative zoomOut leaves both at their former values.
        StoryContent::CameraZoom z = out;
        bool ok = Get(v, "zoomIn", "cameraZoom", z.zoomIn) && Get(v, "zoomOut", "cameraZoom", z.zoomOut) &&
                  Get(v, "seconds", "cameraZoom", z.seconds);
        // The range tests run only when the types were right. A view size of 0 is refused, while 0
        // seconds is allowed.
        if (ok && (z.zoomIn <= 0 || z.zoomOut <= 0)) ok = false, Bad("cameraZoom", "view sizes must be above 0");
        if (ok && z.seconds < 0) ok = false, Bad("cameraZoom.seconds", "must not be below 0");
        if (ok) out = z;
    }
};

}  // namespace

// Gathers the object names the script mentions, for checking them against the house. A name used
// in two lists appears twice, and state numbers are dropped.
std::vector<std::string> StoryContent::Script::Objects() const {
    std::vector<std::string> all = on;
    all.insert(all.end(), off.begin(), off.end());
    for (auto* list : {&states, &storeStates, &replacementsOff})
        for (auto& [name, state] : *list) all.push_back(name);
    return all;
}

// Only text that is not a JSON object fails outright. Otherwise the result carries the story
// together with the problems found, so a caller must look at both, as Shipped does.
Result<StoryContent> StoryContent::FromJson(const std::string& text) {
    // The false turns parse exceptions off; malformed text comes back as a discarded value, tested
    // on the next line.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return Problem{kFile, 0, "", "is not a JSON object"};
    Reader r;
    StoryContent out;
    if (doc.contains("characters")) r.Characters(doc["characters"], out);
    else r.Bad("characters", "is missing");
    if (doc.contains("cutscenes")) r.Cutscenes(doc["cutscenes"], out);
    else r.Bad("cutscenes", "is missing");
    // Scripts and the camera zoom may be left out, while characters and cutscenes are required
    // above.
    if (doc.contains("scripts")) r.Scripts(doc["scripts"], out);
    if (doc.contains("cameraZoom")) r.Zoom(doc["cameraZoom"], out.cameraZoom);
    return Result<StoryContent>(std::move(out), std::move(r.problems));
}

const StoryContent& StoryContent::Shipped() {
    // Read on the first call and kept for the life of the program, so the returned reference stays
    // valid. A missing asset gives an empty story, and that result is kept too: later calls do not
    // try again.
    static const StoryContent story = [] {
        const auto text = ReadTextAsset(kFile);
        if (!text) {
            LogError("{} is missing", kFile);
            return StoryContent{};
        }
        auto read = FromJson(*text);
        if (!read.problems().empty()) read.problems().Log("story: ");
        // Problems have been logged by now, but a story that was read with some is still used.
        return read ? *read : StoryContent{};
    }();
    return story;
}

// ---- The content check --------------------------------------------------------------------------

Problems CheckStoryContent(const StoryContent& story, const HouseFacts& house, std::vector<std::string>* unusedScripts) {
    // Problems are gathered over the whole story, and a fault in one place does not stop the
    // checks of the others. Nothing in the story or the house is changed.
    Problems problems;
    auto bad = [&](const std::string& where, const std::string& what) { problems.Add(kFile, 0, where, what); };
    // Names mentioned by any cutscene, so that the last loop can tell which scripts are left over.
    std::set<std::string> usedScripts;
    const int points = int(house.navigationPoints.size());
    for (size_t ci = 0; ci < story.cutscenes.size(); ++ci) {
        const auto& cs = story.cutscenes[ci];
        const std::string where = cs.name;
        auto object = [&](const std::string& name, const std::string& w) {
            if (!house.objects.count(name)) bad(w, "names the object \"" + name + "\", which the house lacks");
        };
        // Stricter than `object`: the name must have a state count, because the focused objects
        // are driven by state number.
        auto renovation = [&](const std::string& name, const std::string& w) {
            if (!house.renovationStates.count(name)) bad(w, "\"" + name + "\" is no renovation object of the house");
        };
        for (int k = 0; k < 4; ++k) {
            const auto& s = cs.characters[size_t(k)];
            const std::string w = where + "." + StoryCharacterNames()[size_t(k)];
            if (s.point && (*s.point < 0 || *s.point >= points)) bad(w + ".point", fmt::format("there is no navigation point {}", *s.point));
            // A house whose floor mesh could not be built has no onFloor, and positions then go
            // unchecked instead of being refused one and all.
            if (s.at && house.onFloor && !house.onFloor(*s.at))
                bad(w + ".at", fmt::format("({}, {}) is not on the floor", s.at->x, s.at->y));
        }
        if (cs.camera.empty()) bad(where + ".camera", "needs at least one camera target");
        for (size_t k = 0; k < cs.camera.size(); ++k)
            if (!cs.camera[k].at && !house.rooms.count(cs.camera[k].room))
                bad(fmt::format("{}.camera[{}]", where, k), "names no room: \"" + cs.camera[k].room + "\"");
        for (auto& n : cs.objectFocusedFirst) renovation(n, where + ".objectFocusedFirst");
        for (auto& n : cs.objectFocusedSecond) renovation(n, where + ".objectFocusedSecond");
        if (!cs.objectsManager.empty() && !house.places.count(cs.objectsManager))
            bad(where + ".objectsManager", "names no place: \"" + cs.objectsManager + "\"");
        for (const std::string* script : {&cs.scriptBefore, &cs.scriptAfter}) {
            if (script->empty()) continue;
            // Recorded before the lookup, so a script counts as used as soon as a cutscene names
            // it.
            usedScripts.insert(*script);
            // BuildScript makes this one from its own component, so it needs no entry in
            // "scripts".
            if (*script == "CS0000_After") continue;
            auto it = story.scripts.find(*script);
            if (it == story.scripts.end()) {
                bad(where, "names the script \"" + *script + "\", which is not in \"scripts\"");
                continue;
            }
            for (auto& n : it->second.Objects()) object(n, where + "." + *script);
            for (auto* list : {&it->second.states, &it->second.replacementsOff}) {
                for (auto& [n, st] : *list) {
                    auto r = house.renovationStates.find(n);
                    // States count from 0, so an object with three states accepts 0 to 2 and 3 is
                    // reported. Negative numbers were already refused when the pairs were read.
                    if (r == house.renovationStates.end()) bad(where + "." + *script, "\"" + n + "\" is no renovation object of the house");
                    else if (st >= r->second) bad(where + "." + *script, fmt::format("\"{}\" has no state {}", n, st));
                }
            }
        }
        // The least number of states among the focused objects bounds DoObject's argument.
        auto fewestStates = [&](const std::vector<std::string>& list) {
            // Starts far above any real count, so names the house lacks do not lower the limit;
            // they were reported earlier. Objects with 4 and 3 states give 3, so the highest
            // argument that suits both is 2.
            int fewest = 1 << 30;
            for (auto& n : list)
                if (auto r = house.renovationStates.find(n); r != house.renovationStates.end()) fewest = std::min(fewest, r->second);
            return fewest;
        };
        bool ends = false;
        bool choosesStyle = false;
        for (const auto& m : cs.timeline.markers) {
            const std::string w = fmt::format("{}.timeline.markers[{}]", where, m.index);
            using T = CutsceneOperation::Target;
            using A = CutsceneOperation::Arg;
            using I = CutsceneOperation::Index;
            // A marker without a target is addressed to the sequencer.
            const bool toCharacter = !m.target.empty();
            if (toCharacter) {
                const auto& names = StoryCharacterNames();
                const auto at = std::find(names.begin(), names.end(), m.target);
                if (at == names.end()) {
                    bad(w + ".target", "names no character: \"" + m.target + "\"");
                    continue;
                }
                // The position in the name list doubles as the index into the cutscene's character
                // setups.
                if (!cs.characters[size_t(at - names.begin())].active)
                    bad(w + ".target", "\"" + m.target + "\" takes no part in this cutscene");
            }
            // The target kind is part of the lookup, so an operation is found only for the kind it
            // belongs to.
            const CutsceneOperation* op = FindCutsceneOperation(toCharacter ? T::Character : T::Sequencer, m.operation);
            if (!op) {
                bad(w + ".op", fmt::format("\"{}\" is no operation of {}", m.operation, toCharacter ? "a character" : "the sequencer"));
                // Without a known operation there is no argument rule to apply, so the rest of
                // this marker is skipped.
                continue;
            }
            // Bool arguments arrive as Int, because the reader stores true as 1 and false as 0.
            const bool wantsInt = op->arg == A::Int || op->arg == A::Bool;
            if (op->arg == A::None && m.arg != TimelineMarker::Arg::None) bad(w + ".arg", std::string(op->name) + " takes no argument");
            if (wantsInt && m.arg != TimelineMarker::Arg::Int) bad(w + ".arg", std::string(op->name) + " needs a number");
            if (op->arg == A::Text && (m.arg != TimelineMarker::Arg::Text || m.textArg.empty()))
                bad(w + ".arg", std::string(op->name) + " needs a name");
            const int n = m.intArg;
            // The operation says what its number refers to, and that choice decides which list
            // bounds it.
            switch (op->index) {
                case I::Dialogue:
                    // An empty dialogue is refused as well as a number out of range, since it has
                    // no line to show.
                    if (n < 0 || n >= int(cs.dialogues.size()) || cs.dialogues[size_t(n)].empty())
                        bad(w + ".arg", fmt::format("there is no dialogue {}", n));
                    break;
                case I::CameraTarget:
                    if (n < 0 || n >= int(cs.camera.size())) bad(w + ".arg", fmt::format("there is no camera target {}", n));
                    break;
                case I::NavigationPoint:
                    // A point is tested against the floor only where a marker uses it, so an
                    // unused point off the floor raises no problem here.
                    if (n < 0 || n >= points) bad(w + ".arg", fmt::format("there is no navigation point {}", n));
                    else if (house.onFloor && !house.onFloor(house.navigationPoints[size_t(n)]))
                        bad(w + ".arg", fmt::format("navigation point {} is not on the floor", n));
                    break;
                case I::Character:
                    if (n < 0 || n >= 4) bad(w + ".arg", fmt::format("there is no character {}", n));
                    break;
                case I::ObjectState: {
                    // The two operations share one kind of index, so the name decides which list
                    // of focused objects limits the state.
                    const auto& list = std::string(op->name) == "DoObjectFirst" ? cs.objectFocusedFirst : cs.objectFocusedSecond;
                    if (list.empty()) bad(w, std::string(op->name) + " with no objects to change");
                    else if (n < 0 || n >= fewestStates(list)) bad(w + ".arg", fmt::format("a focused object has no state {}", n));
                    break;
                }
                default: break;
            }
            if (std::string(op->name) == "DoObjectsManager") {
                // Together with the test after the loop this ties the two both ways: the marker
                // needs a place to offer, and a place needs a marker that offers it.
                choosesStyle = true;
                if (cs.objectsManager.empty()) bad(w, "DoObjectsManager with no objectsManager");
            }
            if (std::string(op->name) == "EndCutscene") ends = true;
        }
        if (!ends) bad(where + ".timeline", "never ends the cutscene (no EndCutscene marker)");
        if (!cs.objectsManager.empty() && !choosesStyle) bad(where + ".objectsManager", "is never offered (no DoObjectsManager marker)");
        for (size_t d = 0; d < cs.dialogues.size(); ++d)
            for (const auto& line : cs.dialogues[d]) {
                // The speaker's enum value is used as the character number, so the enum must keep
                // the order of the setups.
                const int who = int(line.character);
                if (!cs.characters[size_t(who)].active)
                    bad(fmt::format("{}.dialogues[{}]", where, d), std::string(DialogueCreator::CharacterName(line.character)) + " speaks but takes no part");
            }
    }
    // Scripts that no cutscene names are not problems. Those that mention objects the house lacks
    // are listed for a caller who passed a list, each as one text such as "Name: Bed, Lamp"; with
    // a null pointer nothing is recorded.
    for (const auto& [name, script] : story.scripts) {
        if (usedScripts.count(name)) continue;
        std::vector<std::string> missing;
        for (auto& n : script.Objects())
            if (!house.objects.count(n)) missing.push_back(n);
        if (!missing.empty() && unusedScripts) unusedScripts->push_back(name + ": " + fmt::format("{}", fmt::join(missing, ", ")));
    }
    return problems;
}
