#include "renovation/renovation_object.h"

#include "platform/runtime.h"

namespace tav {

int ObjectManager::StoredStateNumber() const { return GetInt(runtime().store(), StateKey()); }

void ObjectManager::StoreStateNumber(int stateNumber) { SetInt(runtime().store(), StateKey(), stateNumber); }

}  // namespace tav
