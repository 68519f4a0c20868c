// Feeds arbitrary text to the reader of the figures of jointed parts: the house's
// (data/figures.json) and the story characters' (data/story_figures.json) share it,
// each target starting from its own file's seeds.
//
// Reading never crashes or hangs and reads the same twice; a figure kept has
// uniquely named bones whose parents come before them, finite joints, pivots,
// sizes and turns, and animations that move only its bones. Built in a scene
// (at the house's and the story's drawing orders), it gets one object per bone,
// plays every animation, looped and not, frame by frame and skipped to its end.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/headless/headless.h"
#include "platform/services.h"
#include "presentation/skeletal_figure.h"

using namespace tav;

namespace {

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

void CheckRead(const FigureDefinition& figure) {
    std::set<std::string> bones;
    for (const FigureBone& b : figure.bones) {
        if (b.name.empty() || bones.count(b.name) || (!b.parent.empty() && !bones.count(b.parent))) std::abort();
        if (!Finite(b.joint) || !Finite(b.pivot) || !Finite(b.size) || !std::isfinite(b.rotation)) std::abort();
        bones.insert(b.name);
    }
    for (const KeyframeClip& clip : figure.animations.clips())
        for (const ClipTrack& track : clip.tracks)
            if (!bones.count(track.path)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    LogCapture quiet;

    const Result<FigureLibrary> a = FigureLibrary::FromJson(text);
    const Result<FigureLibrary> b = FigureLibrary::FromJson(text);
    if (!a || !b || a->figures().size() != b->figures().size() || a.problems().size() != b.problems().size())
        std::abort();
    for (size_t i = 0; i < a->figures().size(); ++i)
        if (a->figures()[i].name != b->figures()[i].name || a->figures()[i].bones.size() != b->figures()[i].bones.size())
            std::abort();

    HeadlessRuntime rt;
    for (const FigureDefinition& figure : a->figures()) {
        CheckRead(figure);
        if (a->Find(figure.name) == nullptr) std::abort();
        for (const int order : {-60, -45, 0}) {
            GameObject& object = rt.CreateObject(figure.name);
            SkeletalFigure& built = BuildFigure(object, figure, order, order == 0);
            for (const FigureBone& bone : figure.bones)
                if (built.Bone(bone.name) == nullptr) std::abort();
            auto* player = object.GetComponent<SkeletonAnimation>();
            if (!player) std::abort();
            bool loop = order == -45;
            for (const auto& [name, duration] : figure.Durations()) {
                player->SetAnimation(0, name, loop);
                rt.Frames(3);
                player->SkipTo(0, duration);
                rt.Frames(2);
                loop = !loop;
            }
            rt.Destroy(object);
        }
    }
    return 0;
}
