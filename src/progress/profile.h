#pragma once
// The profile window: the player's name, typed in a text box (Persian typing, at
// most 30 characters) and kept under "PlayerName"; the next upload carries it.

#include "platform/ref.h"
#include "platform/scene.h"

namespace ui {
class TextInput;
}

class Profile : public tav::Component {
public:
    tav::Ref<ui::TextInput> nameBox;

    // The box shows the stored name (empty when there is none).
    void OnEnable() override;
    // Stores the box's text as it stands.
    void SetPlayerName();
};
