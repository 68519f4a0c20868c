// Posing the scene's objects from the clips their animators play.

#include "presentation/keyframe_player.h"

#include <atomic>

#include "platform/runtime.h"

using tav::Animator;
using tav::GameObject;
using tav::Image;
using tav::Ref;
using tav::Runtime;
using tav::SpriteRenderer;
using tav::Text;
using tav::Transform;

namespace {
constexpr uint64_t kSweepFrames = 120;  // how often bindings of destroyed animators are dropped
}

float AlphaOf(const GameObject& o) {
    if (auto* s = o.GetComponent<SpriteRenderer>()) return s->color.a;
    if (auto* i = o.GetComponent<Image>()) return i->color.a;
    if (auto* t = o.GetComponent<Text>()) return t->color.a;
    return 1;
}

void SetAlpha(GameObject& o, float alpha) {
    if (auto* s = o.GetComponent<SpriteRenderer>()) s->color.a = alpha;
    if (auto* i = o.GetComponent<Image>()) i->color.a = alpha;
    if (auto* t = o.GetComponent<Text>()) t->color.a = alpha;
}

const AnimationLibrary& KeyframePlayer::Library() const { return library ? *library : AnimationLibrary::Shipped(); }

void KeyframePlayer::LateUpdate() { ApplyAll(); }

uint64_t KeyframePlayer::NextSerial() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

void KeyframePlayer::ApplyAll() {
    // By index: posing may wake new animators (a window shown at the end of a clip).
    Runtime& rt = runtime();
    const auto& all = rt.animators();
    const AnimationLibrary& library = Library();
    for (size_t i = 0; i < all.size(); ++i) {
        Animator& animator = *all[i];
        if (animator.gameObject().activeInHierarchy()) ApplyWith(animator, library);
    }
    const uint64_t frame = rt.time().frameCount;
    if (frame - lastSweep_ >= kSweepFrames) {
        lastSweep_ = frame;
        // Only bindings of destroyed animators go, so no live animator points at a freed one.
        std::erase_if(bindings_, [](const auto& entry) { return !entry.second.animator; });
    }
}

KeyframePlayer::Binding& KeyframePlayer::BindingOf(Animator& animator, bool& fresh) {
    if (animator.poseOwner == serial_ && animator.poseRecord) {
        fresh = false;
        return *static_cast<Binding*>(animator.poseRecord);
    }
    Binding& b = bindings_[&animator];
    animator.poseOwner = serial_;
    animator.poseRecord = &b;
    // A new animator at the address of a destroyed one starts afresh.
    fresh = b.animator.get() != &animator;
    if (fresh) {
        b = Binding{};
        b.animator = Ref<Animator>(animator);
    }
    return b;
}

KeyframePlayer::Rest& KeyframePlayer::RestOf(Binding& b, GameObject& object) {
    for (Rest& r : b.rests)
        if (r.object.get() == &object) return r;
    Rest r;
    r.object = Ref<GameObject>(object);
    r.position = object.transform.position;
    r.scale = object.transform.scale;
    r.rotation = object.transform.rotation;
    r.alpha = AlphaOf(object);
    b.rests.push_back(r);
    return b.rests.back();
}

void KeyframePlayer::Apply(Animator& animator) { ApplyWith(animator, Library()); }

void KeyframePlayer::ApplyWith(Animator& animator, const AnimationLibrary& library) {
    bool fresh = false;
    Binding& b = BindingOf(animator, fresh);
    // A stopped animator holds its pose; one never shown yet is shown once as it stands.
    if (!animator.isActiveAndEnabled() && !fresh) return;

    const std::string& state = animator.currentState().empty() ? animator.defaultState : animator.currentState();
    // A library's clips never change: the clip of the state shown last is the one found then.
    const bool known = !fresh && b.library == &library && state == b.state;
    const KeyframeClip* clip = known ? b.clip : library.Find(state);
    // Each entry into a state counts, also into the one it is already in.
    const size_t entries = animator.played.size();
    const bool sameState = !fresh && state == b.state && clip == b.clip && entries == b.entries;
    if (sameState && b.settled) return;

    GameObject& root = animator.gameObject();
    if (!sameState) RestoreUnposed(b, clip, root);
    b.state = state;
    b.clip = clip;
    b.library = &library;
    b.entries = entries;
    if (!clip) {
        b.settled = true;
        return;
    }
    const float stateTime = animator.stateTime();
    const float t = clip->LocalTime(stateTime);
    const bool atEnd = !clip->loop && stateTime >= clip->length;
    for (const ClipTrack& track : clip->tracks) PoseTrack(b, root, track, t, atEnd);
    b.settled = clip->length <= 0 || atEnd;
}

void KeyframePlayer::PoseTrack(Binding& b, GameObject& root, const ClipTrack& track, float time, bool atEnd) {
    GameObject* target = track.path.empty() ? &root : root.Find(track.path);
    if (!target) return;
    Rest& rest = RestOf(b, *target);
    const Pose pose = Sample(track, time);
    Transform& tr = target->transform;
    if (pose.offset) {
        tr.position = {rest.position.x + pose.offset->x, rest.position.y + pose.offset->y, rest.position.z};
        rest.moved = true;
    }
    if (pose.scale) {
        tr.scale = {rest.scale.x * pose.scale->x, rest.scale.y * pose.scale->y};
        rest.scaled = true;
    }
    if (pose.rotation) {
        tr.rotation = rest.rotation + *pose.rotation;
        rest.turned = true;
    }
    if (pose.alpha) {
        SetAlpha(*target, *pose.alpha);
        rest.faded = true;
    }
    if (atEnd && track.hideAtEnd && target->activeSelf()) target->SetActive(false);
}

void KeyframePlayer::RestoreUnposed(Binding& b, const KeyframeClip* clip, GameObject& root) {
    for (Rest& rest : b.rests) {
        GameObject* o = rest.object.get();
        if (!o) continue;
        // What the next clip poses of this object it poses at once; the rest goes back.
        bool offset = false, scale = false, rotation = false, alpha = false;
        if (clip)
            for (const ClipTrack& track : clip->tracks) {
                if ((track.path.empty() ? &root : root.Find(track.path)) != o) continue;
                offset |= !track.offset.empty();
                scale |= !track.scale.empty();
                rotation |= !track.rotation.empty();
                alpha |= !track.alpha.empty();
            }
        if (rest.moved && !offset) {
            o->transform.position = rest.position;
            rest.moved = false;
        }
        if (rest.scaled && !scale) {
            o->transform.scale = rest.scale;
            rest.scaled = false;
        }
        if (rest.turned && !rotation) {
            o->transform.rotation = rest.rotation;
            rest.turned = false;
        }
        if (rest.faded && !alpha) {
            SetAlpha(*o, rest.alpha);
            rest.faded = false;
        }
    }
}
