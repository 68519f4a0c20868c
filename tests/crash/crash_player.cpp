// The game played headless by the automatic player on the real SQLite store, for
// the store's crash trials (tools/crash_trials.sh, `./check crash`).
//
//   tavorin_crash_player play DIR [FRAMES [LOG]]   plays on DIR/player.db; after every frame
//                                                  it appends that frame's values to LOG
//                                                  (DIR/frames.log)
//   tavorin_crash_player verify DIR [LOG [--any-frame]]
//                                                  reopens the store and checks it against
//                                                  the last frame in LOG (or, with
//                                                  --any-frame, an earlier one whole)
//
// For the full-disk trials `play` also takes, after LOG: --filler PATH with
// --fill-at N (before frame N the file PATH is written until the disk is full)
// and --free-at N (before frame N it is removed again), and --kill-at N (the
// process kills itself with SIGKILL before frame N), so that each step falls on
// the same frame in every run.
//
// Every frame also writes witness values: a frame counter, a family of
// "-StateNumber" keys and an "EndTime" text. A frame is complete once its line is
// in frames.log, written after the runtime's end-of-frame commit; a kill at any
// moment must leave at least the values of the last complete frame in the store.
// `play` continues the run the store holds, so each trial also starts the game on
// what the last one left.

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "autoplay/autoplay_manager.h"
#include "level/level_manager.h"
#include "platform/headless/headless.h"
#include "platform/services.h"
#include "platform/store.h"
#include "progress/count_down_timer.h"
#include "progress/player_keys.h"
#include "scenes/match3_scene.h"
#include "scenes/scenes.h"

using namespace tav;

namespace {

constexpr int kSlots = 37;
const char* const kGameKeys[] = {"FinalLevel", "Coins",      "Stars",           "LastPlayedLevel",
                                 "AutoPlayedTimes", "LevelNumber", "PlayedTimes", "CoinConvertTimes"};

std::string Slot(int64_t frame) { return "CrashTrial" + std::to_string(frame % kSlots) + "-StateNumber"; }

// The values a frame leaves, as one line: "frame N KEY=VALUE ...".
std::string FrameLine(const PlayerStore& s, int64_t frame) {
    std::string line = "frame " + std::to_string(frame);
    for (const char* k : kGameKeys)
        if (s.HasKey(k)) line += std::string(" ") + k + "=" + std::to_string(s.GetInt(k, 0));
    return line + "\n";
}

std::unique_ptr<PlayerStore> Open(const std::string& dir) {
    auto store = OpenSqliteStore(dir + "/player.db");
    if (!store) {
        std::fprintf(stderr, "crash player: the store cannot be opened: %s\n", store.Describe().c_str());
        return nullptr;
    }
    return std::move(*store);
}

struct DiskSteps {
    std::string filler;
    long fillAt = 0, freeAt = 0, killAt = 0;
};

// Writes `path` until the file system has no room left.
void FillDisk(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    static char block[65536];
    for (size_t chunk : {sizeof block, size_t{4096}, size_t{512}})
        while (::write(fd, block, chunk) == static_cast<ssize_t>(chunk)) {
        }
    ::close(fd);
}

int Play(const std::string& dir, long frames, const std::string& logPath, const DiskSteps& steps) {
    SetLogVerbose(true);  // the store says when it saves again after failing
    auto opened = Open(dir);
    if (!opened) return 3;
    PlayerStore* store = opened.get();
    HeadlessRuntime rt(std::move(opened));
    RegisterGameScenes(rt);
    rt.RegisterScene("Match3", [](Runtime& r) {
        BuildMatch3Scene(r, [](GameObject& level) {
            auto* session = level.GetComponent<LevelManager>();
            auto* player = level.GetComponent<AutoplayManager>();
            if (!session || !player) return;
            session->autoPlay = true;
            player->autoplayRange = true;
            player->autoplayFrom = 1;
            player->autoplayTo = 140;
            player->autoPlayRepeats = 1000;
            player->timeScale = 8;
        });
    });
    rt.random().Seed(static_cast<uint64_t>(getpid()));
    int64_t frame = store->GetInt("CrashTrialFrame", 0);
    std::FILE* log = std::fopen(logPath.c_str(), "a");
    if (!log) return 3;
    rt.LoadSceneNow("Match3");
    for (long i = 0; frames <= 0 || i < frames; ++i) {
        if (!steps.filler.empty() && i + 1 == steps.fillAt) FillDisk(steps.filler);
        if (!steps.filler.empty() && i + 1 == steps.freeAt) ::unlink(steps.filler.c_str());
        if (i + 1 == steps.killAt) std::raise(SIGKILL);
        ++frame;
        store->SetInt("CrashTrialFrame", static_cast<int32_t>(frame));
        store->SetInt(Slot(frame), static_cast<int32_t>(frame));
        store->SetString("CrashTrialEndTime", FormatEndTime(1'700'000'000 + frame));
        rt.Step();  // commits this frame's writes at its end
        std::fputs(FrameLine(*store, frame).c_str(), log);
        std::fflush(log);
    }
    std::fclose(log);
    return 0;
}

// The last complete line of frames.log, as its frame and values.
bool LastFrame(const std::string& logPath, int64_t& frame, std::map<std::string, int>& values) {
    std::ifstream f(logPath, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(f)), {});
    const size_t end = text.rfind('\n');
    if (end == std::string::npos) return false;
    const size_t start = text.rfind('\n', end - 1);
    const std::string line = text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word != "frame" || !(in >> frame)) return false;
    while (in >> word) {
        const size_t eq = word.find('=');
        if (eq != std::string::npos) values[word.substr(0, eq)] = std::atoi(word.c_str() + eq + 1);
    }
    return true;
}

// `anyFrame`: frames played on a full disk may not be saved; the store must then
// hold an earlier frame whole.
int Verify(const std::string& dir, const std::string& logPath, bool anyFrame) {
    int64_t last = 0;
    std::map<std::string, int> values;
    const bool any = LastFrame(logPath, last, values);
    LogCapture quiet;
    auto store = Open(dir);
    if (!store) return 1;
    const int64_t stored = store->GetInt("CrashTrialFrame", 0);
    auto fail = [&](const std::string& what) {
        std::fprintf(stderr, "crash player: frame %lld complete, store at frame %lld: %s\n",
                     static_cast<long long>(last), static_cast<long long>(stored), what.c_str());
        return 1;
    };
    if (!any) return stored >= 0 ? 0 : fail("no frame");
    // The frame being played when the kill came may have been committed too.
    if (anyFrame ? stored > last + 1 : stored != last && stored != last + 1)
        return fail("the stored frame counter is not the last complete frame");
    int checked = 1;
    for (int64_t f = std::max<int64_t>(1, stored - kSlots + 1); f <= stored; ++f, ++checked)
        if (store->GetInt(Slot(f), -1) != f) return fail(Slot(f) + " lost its value");
    if (ParseEndTime(store->GetString("CrashTrialEndTime")) != 1'700'000'000 + stored)
        return fail("CrashTrialEndTime lost its value");
    ++checked;
    if (stored == last)
        for (const char* k : kGameKeys) {
            auto it = values.find(k);
            if (it == values.end() ? store->HasKey(k) : store->GetInt(k, 0) != it->second)
                return fail(std::string(k) + " differs from the last complete frame");
            ++checked;
        }
    std::printf("%d\n", checked);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string how = argc >= 3 ? argv[1] : "";
    const std::string dir = argc >= 3 ? argv[2] : "";
    if (how == "play") {
        DiskSteps steps;
        bool ok = true;
        for (int i = 5; i < argc; i += 2) {
            const std::string flag = argv[i];
            if (i + 1 >= argc) ok = false;
            else if (flag == "--filler") steps.filler = argv[i + 1];
            else if (flag == "--fill-at") steps.fillAt = std::atol(argv[i + 1]);
            else if (flag == "--free-at") steps.freeAt = std::atol(argv[i + 1]);
            else if (flag == "--kill-at") steps.killAt = std::atol(argv[i + 1]);
            else ok = false;
        }
        if (ok) return Play(dir, argc >= 4 ? std::atol(argv[3]) : 0, argc >= 5 ? argv[4] : dir + "/frames.log", steps);
    }
    if (how == "verify" && argc <= 5) {
        const bool anyFrame = argc == 5 && std::string(argv[4]) == "--any-frame";
        if (argc < 5 || anyFrame) return Verify(dir, argc >= 4 ? argv[3] : dir + "/frames.log", anyFrame);
    }
    std::fprintf(stderr, "usage: tavorin_crash_player play DIR [FRAMES [LOG [--filler PATH --fill-at N --free-at N --kill-at N]]] | verify DIR [LOG [--any-frame]]\n");
    return 2;
}
