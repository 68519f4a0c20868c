#pragma once
// The operations a cutscene's markers may name: of the sequencer (a marker without
// target) or of a character (target "man", "woman", "girl" or "fatherFriend"), with
// the argument each takes and what that argument indexes, so that the content
// check can prove every marker of every script.

#include <string>
#include <vector>

struct CutsceneOperation {
    enum class Target { Sequencer, Character };
    enum class Arg { None, Int, Text, Bool };
    // What an Int argument counts: a dialogue of the cutscene, a camera target, a
    // navigation point, a state of the focused objects, a character.
    enum class Index { None, Dialogue, CameraTarget, NavigationPoint, ObjectState, Character, AnimatorFlag };
    const char* name;
    Target target;
    Arg arg;
    Index index;
};

const std::vector<CutsceneOperation>& CutsceneOperations();
const CutsceneOperation* FindCutsceneOperation(CutsceneOperation::Target target, const std::string& name);
// The characters' names as markers write them, by characterType.
const std::vector<std::string>& StoryCharacterNames();
