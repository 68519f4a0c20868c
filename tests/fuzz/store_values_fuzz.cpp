// Feeds the player store arbitrary keys and values, as object names and stored
// texts can be anything: a program of writes, deletes, frame commits and reopens
// of the SQLite store, checked against the same program on plain values.
//
// After every reopen each key reads back exactly as written (integer or text,
// any bytes), a deleted key stays deleted, and a stored count-down end time that
// reads back as a moment writes back as the same text.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/services.h"
#include "platform/store.h"
#include "platform/store_values.h"
#include "progress/count_down_timer.h"

using namespace tav;

namespace {

// A folder of this process's own, in memory where the machine has /dev/shm;
// removed when the fuzzer exits.
const std::string& StoreDir() {
    static const std::string* dir = [] {
        auto* d = new std::string((std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp") +
                                  std::string("/tavorin-store-fuzz-") + std::to_string(getpid()));
        std::filesystem::create_directories(*d);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(StoreDir(), ec);
        });
        return d;
    }();
    return *dir;
}

std::string StorePath() { return StoreDir() + "/player.db"; }

struct Reader {
    const uint8_t* p;
    size_t n;
    bool empty() const { return n == 0; }
    uint8_t Byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    std::string Text() {  // a length byte, then that many bytes
        size_t len = Byte() % 24;
        std::string s;
        while (len-- && n) s.push_back(static_cast<char>(Byte()));
        return s;
    }
    int32_t Int() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
        return static_cast<int32_t>(v);
    }
};

std::unique_ptr<PlayerStore> Open() {
    auto store = OpenSqliteStore(StorePath());
    if (!store) {
        std::fprintf(stderr, "the store cannot be reopened: %s\n", store.Describe().c_str());
        std::abort();
    }
    return std::move(*store);
}

void Compare(const PlayerStore& store, const StoreValues& model, const std::vector<std::string>& keys) {
    for (const std::string& k : keys) {
        if (store.HasKey(k) != model.HasKey(k)) std::abort();
        if (!model.HasKey(k)) continue;
        if (store.GetInt(k, 12345) != model.GetInt(k, 12345)) std::abort();
        const std::string text = store.GetString(k);
        if (text != model.GetString(k)) std::abort();
        if (auto moment = ParseEndTime(text))
            if (FormatEndTime(*moment) != text) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LogCapture quiet;
    std::error_code ec;
    std::filesystem::remove(StorePath(), ec);
    std::filesystem::remove(StorePath() + "-wal", ec);
    std::filesystem::remove(StorePath() + "-shm", ec);

    Reader in{data, size};
    StoreValues model;
    std::vector<std::string> keys;
    auto store = Open();
    int ops = 0;
    while (!in.empty() && ops++ < 64) {
        const uint8_t op = in.Byte() % 6;
        if (op == 4) {
            store->CommitFrame();
            continue;
        }
        if (op == 5) {
            store.reset();
            store = Open();
            Compare(*store, model, keys);
            continue;
        }
        std::string key = in.Text();
        if (in.Byte() & 1) key += "-StateNumber";
        keys.push_back(key);
        switch (op) {
            case 0: {
                const int32_t v = in.Int();
                store->SetInt(key, v);
                model.SetInt(key, v);
                break;
            }
            case 1: {
                const std::string v = in.Text();
                store->SetString(key, v);
                model.SetString(key, v);
                break;
            }
            case 2:
                store->DeleteKey(key);
                model.DeleteKey(key);
                break;
            default: {
                // A count-down's end time, as the timer writes it.
                const int64_t seconds = static_cast<int64_t>(static_cast<uint32_t>(in.Int())) * 8;
                const std::string v = FormatEndTime(seconds);
                if (ParseEndTime(v) != seconds) std::abort();
                store->SetString(key + "EndTime", v);
                model.SetString(key + "EndTime", v);
                keys.push_back(key + "EndTime");
            }
        }
        Compare(*store, model, keys);
    }
    store.reset();
    Compare(*Open(), model, keys);
    return 0;
}
