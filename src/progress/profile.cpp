/*
 * Loads the stored name into the text box on enabling; edits reach the store only through
 * SetPlayerName.
 */
#include "progress/profile.h"

#include "platform/runtime.h"
#include "presentation/ui_kit.h"
#include "progress/player_keys.h"

void Profile::OnEnable() {
    if (nameBox) nameBox->SetText(GetString(runtime().store(), keys::PlayerName));
}

void Profile::SetPlayerName() {
    if (nameBox) SetString(runtime().store(), keys::PlayerName, nameBox->text());
}
