/*
 * Keeps the table of operations that script markers can name, and finds an entry by target and
 * name. The table is built on first use and then kept for the whole run, so a pointer returned by
 * the search stays valid. The character names stand in a list of their own, whose positions serve
 * as character numbers.
 */
#include "story/cutscene_operations.h"

const std::vector<CutsceneOperation>& CutsceneOperations() {
    using T = CutsceneOperation::Target;
    using A = CutsceneOperation::Arg;
    using I = CutsceneOperation::Index;
    // Names are matched letter for letter, so an entry must be spelled exactly as the marker
    // writes it, StartPerviousCutscene included.
    static const std::vector<CutsceneOperation> ops = {
        {"ShowDialogue", T::Sequencer, A::Int, I::Dialogue},
        {"DoObjectFirst", T::Sequencer, A::Int, I::ObjectState},
        {"DoObjectSecond", T::Sequencer, A::Int, I::ObjectState},
        {"JumpCamera", T::Sequencer, A::Int, I::CameraTarget},
        {"ActiveCameraAnimator", T::Sequencer, A::None, I::None},
        {"SetManLocation", T::Sequencer, A::Int, I::NavigationPoint},
        {"ZoomIn", T::Sequencer, A::None, I::None},
        {"ZoomOut", T::Sequencer, A::None, I::None},
        {"DoObjectsManager", T::Sequencer, A::None, I::None},
        {"StartNextCutscene", T::Sequencer, A::None, I::None},
        {"StartPerviousCutscene", T::Sequencer, A::None, I::None},
        {"EndCutscene", T::Sequencer, A::None, I::None},
        {"SetBoolTrue", T::Character, A::Text, I::AnimatorFlag},
        {"SetBoolFalse", T::Character, A::Text, I::AnimatorFlag},
        {"SetTrigger", T::Character, A::Text, I::AnimatorFlag},
        {"WalkTo", T::Character, A::Int, I::NavigationPoint},
        {"WalkWithSuitcaseTo", T::Character, A::Int, I::NavigationPoint},
        {"RunTo", T::Character, A::Int, I::NavigationPoint},
        {"ResetAnimatorParameters", T::Character, A::None, I::None},
        {"Talking", T::Character, A::Int, I::Character},
        {"Agent", T::Character, A::Bool, I::None},
        {"Active", T::Character, A::Bool, I::None},
        {"SetPosition", T::Character, A::Int, I::NavigationPoint},
    };
    return ops;
}

// The target is part of the key: WalkTo is found for Character, but gives null for Sequencer.
const CutsceneOperation* FindCutsceneOperation(CutsceneOperation::Target target, const std::string& name) {
    for (const auto& op : CutsceneOperations())
        if (op.target == target && name == op.name) return &op;
    return nullptr;
}

const std::vector<std::string>& StoryCharacterNames() {
    // The order follows characterType, so girl must stay at position 2.
    static const std::vector<std::string> names = {"man", "woman", "girl", "fatherFriend"};
    return names;
}
