#pragma once
// The player state store: text keys mapped to 32-bit integers or texts.
//
// Every write is visible at once to later reads. The SQLite store keeps the values
// in memory and commits what changed in one transaction per frame (CommitFrame),
// and at Save, quit and pause, so a crash loses at most the current frame.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/problems.h"

namespace tav {

class PlayerStore {
public:
    virtual ~PlayerStore() = default;
    virtual int32_t GetInt(const std::string& key, int32_t def = 0) const = 0;
    virtual void SetInt(const std::string& key, int32_t value) = 0;
    virtual std::string GetString(const std::string& key) const = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    // Forces everything written so far onto persistent storage.
    virtual void Save() = 0;
    // Called by the runtime at the end of every frame.
    virtual void CommitFrame() {}
    // Every stored key, sorted, and whether a key holds a text (the store tool).
    virtual std::vector<std::string> Keys() const { return {}; }
    virtual bool HoldsText(const std::string& /*key*/) const { return false; }
    // Why the values written lately are not saved yet (a full disk: the store goes
    // on in memory and saves at the next frame that can), or empty while saving works.
    virtual std::string SavingProblem() const { return {}; }
};

// Values in memory only: tests and autoplay workers.
std::unique_ptr<PlayerStore> MakeMemoryStore();

// Opens (or creates) the SQLite store at `path` for the game, which holds it for
// as long as the store lives: a second copy of the game on the same data is
// refused while the first runs (the lock is the file `path` + ".lock").
// A file that cannot be opened, is not a sound store (an empty file included), or
// cannot be written (so that progress would be lost) is left untouched: the
// problem names the path and what is wrong. A full disk is no such problem: the
// stored progress is read, the game plays on and saves once there is room
// (SavingProblem says so meanwhile; until then other processes cannot read it).
Result<std::unique_ptr<PlayerStore>> OpenSqliteStore(const std::string& path);

// True while a running game holds the store at `path` (tools that change the
// store refuse then; tools that only read it go on).
bool StoreIsHeldByRunningGame(const std::string& path);

}  // namespace tav
