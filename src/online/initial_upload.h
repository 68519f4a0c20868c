#pragma once
// The upload of the player's summary each time the main page is shown.

#include "platform/scene.h"

namespace tav {

// Sends the upload as a sequence of `owner` (the main page's component); a failure
// logs "Initial request failed: " and the reason, and nothing else happens.
SequenceHandle SendInitialUpload(Component& owner);

// The same, as a component of its own for a page that has no other owner for it.
class InitialUpload : public Component {
public:
    void OnEnable() override { SendInitialUpload(*this); }
};

}  // namespace tav
