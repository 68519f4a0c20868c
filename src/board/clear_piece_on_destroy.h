#pragma once
// Clears the special piece of its object when the object is destroyed.

#include "platform/scene.h"

class ClearPieceOnDestroy : public tav::Component {
public:
    void OnDestroy() override;
};
