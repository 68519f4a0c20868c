#pragma once
// Dialogues of the cutscenes: the lines as data (DialogueCreator) and the window
// that presents them (DialogueManager): the portraits of the speakers, the one
// speaking zoomed with its name plate, the line in Persian, and a tap for the next.

#include <string>
#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/sequence.h"

namespace tav {

class CutsceneManagerNew;

class DialogueCreator : public Component {
public:
    enum class characterType { man, woman, girl, fatherFriend };
    enum class talkWith { none, man, woman, girl, fatherFriend };
    enum class characterMode { smile, sad, happy };
    struct dialogue {
        characterType character = characterType::man;
        characterMode mode = characterMode::smile;
        talkWith talkingMode = talkWith::none;
        std::string text;
    };
    std::vector<dialogue> dialogues;

    // Names as content writes them ("man", "smile", "none"); false for others.
    static bool CharacterFromName(const std::string& name, characterType& out);
    static bool ModeFromName(const std::string& name, characterMode& out);
    static bool TalkWithFromName(const std::string& name, talkWith& out);
    static const char* CharacterName(characterType c);
};

// The presentation of one dialogue; switching its object on starts the dialogue.
class DialogueManager : public Component {
public:
    struct characterMode {
        std::string name;
        Sprite image;
        Vec2 size{300, 300};  // the picture's own size, reference pixels
    };
    struct characterProperties {
        std::string name;
        std::string persianName;
        std::vector<characterMode> modes;  // by DialogueCreator::characterMode
    };

    Ref<DialogueCreator> dialogue;
    Ref<GameObject> dialoguesInUI;
    Ref<GameObject> dialogueNextInUI;
    Ref<Text> dialoguesTextInUI;
    Ref<Component> isoCamera;  // the camera's pan-and-zoom control
    Ref<CutsceneManagerNew> cutsceneManagerNew;
    bool dialougeInFront = true;
    bool animateHand = true;
    std::vector<characterProperties> characters;  // by characterType
    std::vector<Ref<GameObject>> charactersInUI;  // the portrait slots
    std::vector<Ref<Animator>> characters3d;      // by characterType
    Ref<Animator> anim;
    int textNumber = 0;
    std::vector<int> charactersTypes;
    int currentCharacterInUI = 0;
    bool startClose = false;

    // The animation layer of a 3D figure that its talking plays on.
    static constexpr int kTalkingLayer = 1;
    static constexpr const char* kTalkingLayerName = "Talking";

    void NextText();
    Sequence ShowText();
    Sequence Close();
    void ShowDialougePart();

    // The drawing order last given to each slot (1 behind, 2 in front).
    std::vector<int> slotOrder;

    void OnEnable() override;

private:
    void SetSlotOrder(int slot, int order);
    void ShowPortrait(int slot, const DialogueCreator::dialogue& line);
    Button* WindowButton() const;
};

}  // namespace tav
