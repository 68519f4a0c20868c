#pragma once
// The upload of the player's summary each time the main page is shown.

#include "platform/scene.h"

// Sends the upload as a sequence of `owner` (the main page's component); a failure
// logs "Initial request failed: " and the reason, and nothing else happens.
tav::SequenceHandle SendInitialUpload(tav::Component& owner);

// The same, as a component of its own for a page that has no other owner for it.
class InitialUpload : public tav::Component {
public:
    void OnEnable() override { SendInitialUpload(*this); }
};
