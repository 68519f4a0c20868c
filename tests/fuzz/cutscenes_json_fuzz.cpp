// Feeds arbitrary text to the story's reader (data/cutscenes.json: the characters,
// the cutscenes with their dialogues and timed scripts, the per-cutscene scripts),
// then proves what was read against the shipped house, as the game's content
// check does, and plays every script read through the sequence player.
//
// Reading never crashes, throws or hangs; the same text reads the same twice;
// whatever is read is usable: every number is finite, a kept script's markers are
// in order of time and its length reaches its last marker, every dialogue line
// names a character, an expression and a listener that exist; the content check
// runs to its end on it; a script played to its length fires each of its markers
// once, in order.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/headless/headless.h"
#include "platform/services.h"
#include "story/house_binding.h"
#include "story/story_content.h"
#include "story/timeline.h"

using namespace tav;

namespace {

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

void CheckRead(const StoryContent& story) {
    for (const auto& c : story.characters)
        if (!Finite(c.portraitSize)) std::abort();
    for (const auto& cs : story.cutscenes) {
        for (const auto& s : cs.characters)
            if (!std::isfinite(s.yaw) || (s.at && !Finite(*s.at))) std::abort();
        for (const auto& t : cs.camera)
            if (t.at && !Finite(*t.at)) std::abort();
        for (const auto& d : cs.dialogues)
            for (const auto& line : d)
                if (int(line.character) < 0 || int(line.character) > 3 || int(line.mode) < 0 || int(line.mode) > 2 ||
                    int(line.talkingMode) < 0 || int(line.talkingMode) > 4 || line.text.empty())
                    std::abort();
        const Timeline& t = cs.timeline;
        if (!std::isfinite(t.length) || t.length < 0) std::abort();
        float last = 0;
        for (const auto& m : t.markers) {
            if (!std::isfinite(m.time) || m.time < last || m.time > t.length) std::abort();
            last = m.time;
        }
    }
    for (const auto& [name, script] : story.scripts) {
        if (name != script.name) std::abort();
        if (script.cameraFirstPosition && !Finite(*script.cameraFirstPosition)) std::abort();
    }
}

bool Same(const StoryContent& a, const StoryContent& b) {
    if (a.characters.size() != b.characters.size() || a.cutscenes.size() != b.cutscenes.size() ||
        a.scripts.size() != b.scripts.size())
        return false;
    for (size_t i = 0; i < a.cutscenes.size(); ++i) {
        const auto &x = a.cutscenes[i], &y = b.cutscenes[i];
        if (x.name != y.name || x.timeline.markers.size() != y.timeline.markers.size() ||
            x.timeline.length != y.timeline.length || x.dialogues.size() != y.dialogues.size() ||
            x.camera.size() != y.camera.size())
            return false;
    }
    return true;
}

// Plays a script to its end at a fixed step: each marker fires once, in order.
// Scripts longer than a few minutes of play are sampled at a coarser step.
void Play(HeadlessRuntime& rt, SequencePlayer& player, const Timeline& timeline) {
    player.fired.clear();
    size_t seen = 0;
    player.onMarker = [&](const TimelineMarker& m) {
        if (seen >= timeline.markers.size() || m.index != timeline.markers[seen].index) std::abort();
        ++seen;
        return true;
    };
    player.Play(std::make_shared<const Timeline>(timeline));
    const double step = std::max(1.0 / 30, double(timeline.length) / 2000);
    rt.time().deltaTime = float(step);
    for (int frame = 0; player.playing() && frame < 2100; ++frame) player.Update();
    if (player.playing() || seen != timeline.markers.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const HouseFacts house = FactsOf(HouseContent::Shipped());
    static HeadlessRuntime* rt = new HeadlessRuntime();
    static SequencePlayer* player = &rt->CreateObject("PD").AddComponent<SequencePlayer>();

    const std::string text(reinterpret_cast<const char*>(data), size);
    LogCapture quiet;
    const Result<StoryContent> a = StoryContent::FromJson(text);
    const Result<StoryContent> b = StoryContent::FromJson(text);
    if (a.problems().size() != b.problems().size() || bool(a) != bool(b)) std::abort();
    if (!a) return 0;
    if (!Same(*a, *b)) std::abort();
    CheckRead(*a);
    std::vector<std::string> unused;
    (void)CheckStoryContent(*a, house, &unused);
    for (const auto& cs : a->cutscenes) Play(*rt, *player, cs.timeline);
    return 0;
}
