// The player store that lives in memory only: tests and autoplay workers.

#include "platform/store.h"
#include "platform/store_values.h"

namespace tav {
namespace {

// Hands reads and writes to the same StoreValues container the SQLite store uses, so both answer
// alike.
class MemoryStore final : public PlayerStore {
public:
    int32_t GetInt(const std::string& key, int32_t def) const override {
        return values_.GetInt(key, def);
    }
    // The result, by which the SQLite store marks keys for its next commit, is dropped: nothing is
    // written out here.
    void SetInt(const std::string& key, int32_t value) override { values_.SetInt(key, value); }
    std::string GetString(const std::string& key) const override {
        return values_.GetString(key);
    }
    void SetString(const std::string& key, const std::string& value) override {
        values_.SetString(key, value);
    }
    bool HasKey(const std::string& key) const override { return values_.HasKey(key); }
    void DeleteKey(const std::string& key) override { values_.DeleteKey(key); }
    std::vector<std::string> Keys() const override { return values_.Keys(); }
    bool HoldsText(const std::string& key) const override { return values_.HoldsText(key); }
    // Nothing to flush; CommitFrame and SavingProblem likewise keep the base class's empty
    // defaults.
    void Save() override {}

private:
    StoreValues values_;
};

}  // namespace

// Each call gives a separate store, owned by the caller, whose values end with it.
std::unique_ptr<PlayerStore> MakeMemoryStore() { return std::make_unique<MemoryStore>(); }

}  // namespace tav
