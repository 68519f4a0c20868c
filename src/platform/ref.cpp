/*
 * Hands out and takes back the table entries behind object handles, separately for each thread.
 * Freed entries form a list linked through nextFree and are reused last freed first; the table
 * grows only when that list is empty. The thread-local pointer and count mirror the vector, so
 * they are refreshed after each growth, which may move its storage.
 */
#include "platform/ref.h"

#include <vector>

namespace tav::detail {
namespace {

// Entry 0 stands for "no object"; generations start at 1, so a default handle
// never matches a live entry.
struct ObjectTable {
    std::vector<ObjectSlot> slots = std::vector<ObjectSlot>(1);
    uint32_t freeHead = 0;
    size_t inUse = 0;
    bool alive = true;
    ~ObjectTable() {
        alive = false;
        t_objectSlots = nullptr;
        t_objectSlotCount = 0;
    }
};
thread_local ObjectTable t_table;

}  // namespace

ObjectId AllocateObjectId(Object& object) {
    ObjectTable& t = t_table;
    uint32_t index = t.freeHead;
    if (index != 0) {
        t.freeHead = t.slots[index].nextFree;
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
        t_objectSlots = t.slots.data();
        t_objectSlotCount = static_cast<uint32_t>(t.slots.size());
    }
    ObjectSlot& s = t.slots[index];
    if (s.generation == 0) s.generation = 1;
    s.object = &object;
    s.nextFree = 0;
    ++t.inUse;
    return {index, s.generation};
}

void FreeObjectId(ObjectId id) {
    ObjectTable& t = t_table;
    if (!t.alive || id.index == 0 || id.index >= t.slots.size()) return;
    ObjectSlot& s = t.slots[id.index];
    // An outdated or repeated id stops here, so an entry cannot join the free list twice.
    if (s.generation != id.generation || !s.object) return;
    s.object = nullptr;
    if (++s.generation == 0) s.generation = 1;  // after 4 billion lives an entry starts over
    s.nextFree = t.freeHead;
    t.freeHead = id.index;
    --t.inUse;
}

size_t ObjectSlotsInUse() { return t_table.inUse; }

}  // namespace tav::detail
