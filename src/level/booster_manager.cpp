#include "level/booster_manager.h"

// The bar offers nothing until the boosters are built.
void BoosterManager::OpenBooster(int /*levelNumber*/) {}
