// The player store on the game's hot path: reads and writes happen many times a
// frame, a commit once per frame.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/store.h"

namespace {

class BenchDir {
public:
    BenchDir() {
        // mkdtemp writes the chosen name over the X's, so pattern has to be a writable array. The
        // pointer it returns points into that local array, so the name is copied into path_.
        char pattern[] = "/tmp/tavorin-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made ? made : "/tmp";
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::vector<std::string> Keys(int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back("Object" + std::to_string(i) + "-StateNumber");
    return keys;
}

void BM_StoreGetInt(benchmark::State& state) {
    // Declared before the store, so destroyed after it: the store is gone before its directory is
    // removed. The other benchmarks rely on the same order.
    BenchDir dir;
    auto store = std::move(*tav::OpenSqliteStore(dir.File("player.db")));
    const auto keys = Keys(200);
    // The 200 keys are set before timing starts, so the loop asks only for keys that were written.
    for (const auto& k : keys) store->SetInt(k, 1);
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(store->GetInt(keys[i++ % keys.size()], 0));
}
BENCHMARK(BM_StoreGetInt);

void BM_StoreSetInt(benchmark::State& state) {
    BenchDir dir;
    auto store = std::move(*tav::OpenSqliteStore(dir.File("player.db")));
    const auto keys = Keys(200);
    int32_t v = 0;
    size_t i = 0;
    // ++v gives a key a new value at each visit: key 0 gets 1, then 201 after one round of the 200
    // keys.
    for (auto _ : state) store->SetInt(keys[i++ % keys.size()], ++v);
}
BENCHMARK(BM_StoreSetInt);

// A frame that wrote nothing.
void BM_StoreCommitUnchangedFrame(benchmark::State& state) {
    BenchDir dir;
    auto store = std::move(*tav::OpenSqliteStore(dir.File("player.db")));
    store->SetInt("Coins", 1);
    // Commits the write of Coins before the loop, so the timed commits have no new value.
    store->CommitFrame();
    for (auto _ : state) store->CommitFrame();
}
BENCHMARK(BM_StoreCommitUnchangedFrame);

// A frame that changed a few counters, as a won level does.
void BM_StoreCommitFrame(benchmark::State& state) {
    BenchDir dir;
    auto store = std::move(*tav::OpenSqliteStore(dir.File("player.db")));
    const auto keys = Keys(static_cast<int>(state.range(0)));
    int32_t v = 0;
    for (auto _ : state) {
        // A new v changes the value of every key in each frame. The timing covers these writes as
        // well as the commit.
        ++v;
        for (const auto& k : keys) store->SetInt(k, v);
        store->CommitFrame();
    }
    state.counters["keys"] = static_cast<double>(keys.size());
}
BENCHMARK(BM_StoreCommitFrame)->Arg(1)->Arg(5)->Arg(50);

}  // namespace
