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

class CutsceneManagerNew;

class DialogueCreator : public tav::Component {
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
class DialogueManager : public tav::Component {
public:
    struct characterMode {
        std::string name;
        tav::Sprite image;
        tav::Vec2 size{300, 300};  // the picture's own size, reference pixels
    };
    struct characterProperties {
        std::string name;
        std::string persianName;
        std::vector<characterMode> modes;  // by DialogueCreator::characterMode
    };

    tav::Ref<DialogueCreator> dialogue;
    tav::Ref<tav::GameObject> dialoguesInUI;
    tav::Ref<tav::GameObject> dialogueNextInUI;
    tav::Ref<tav::Text> dialoguesTextInUI;
    tav::Ref<tav::Component> isoCamera;  // the camera's pan-and-zoom control
    tav::Ref<CutsceneManagerNew> cutsceneManagerNew;
    bool dialougeInFront = true;
    bool animateHand = true;
    std::vector<characterProperties> characters;  // by characterType
    std::vector<tav::Ref<tav::GameObject>> charactersInUI;  // the portrait slots
    std::vector<tav::Ref<tav::Animator>> characters3d;      // by characterType
    tav::Ref<tav::Animator> anim;
    int textNumber = 0;
    std::vector<int> charactersTypes;
    int currentCharacterInUI = 0;
    bool startClose = false;

    // The animation layer of a 3D figure that its talking plays on.
    static constexpr int kTalkingLayer = 1;
    static constexpr const char* kTalkingLayerName = "Talking";

    void NextText();
    tav::Sequence ShowText();
    tav::Sequence Close();
    void ShowDialougePart();

    // The drawing order last given to each slot (1 behind, 2 in front).
    std::vector<int> slotOrder;

    void OnEnable() override;

private:
    void SetSlotOrder(int slot, int order);
    void ShowPortrait(int slot, const DialogueCreator::dialogue& line);
    tav::Button* WindowButton() const;
};
