// The autoplay tool's worker processes: starting them, handing out units of
// plays, following their reports, stopping hung ones, replacing crashed ones,
// drawing the progress bar and merging the workers' result logs.

#include "app/autoplay_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cinttypes>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "autoplay/result_log.h"

using tav::Result;

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The signal that asked the run to stop (SIGINT, SIGTERM); 0 while it goes on.
volatile std::sig_atomic_t g_stopSignal = 0;
extern "C" void OnStopSignal(int signal) { g_stopSignal = signal; }

// While it stands: a worker that has died does not take the tool with it when it is
// written to (SIGPIPE ignored), and SIGINT and SIGTERM ask the run to stop, so that an
// interrupted run keeps what it finished. The signals' earlier handling comes back
// when it goes.
class StopSignals {
public:
    StopSignals() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &previousPipe_);
        g_stopSignal = 0;
        struct sigaction stop {};
        stop.sa_handler = OnStopSignal;
        sigemptyset(&stop.sa_mask);
        sigaction(SIGINT, &stop, &previousInt_);
        sigaction(SIGTERM, &stop, &previousTerm_);
    }
    ~StopSignals() {
        sigaction(SIGPIPE, &previousPipe_, nullptr);
        sigaction(SIGINT, &previousInt_, nullptr);
        sigaction(SIGTERM, &previousTerm_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction previousPipe_ {}, previousInt_ {}, previousTerm_ {};
};

double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::string FormatDouble(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string ThisProgram() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

// The last few lines of a worker's own log, indented, for a failure report.
std::string TailOf(const std::string& path, size_t lines) {
    std::ifstream f(path, std::ios::binary);
    std::deque<std::string> tail;
    for (std::string l; std::getline(f, l);) {
        tail.push_back(l);
        if (tail.size() > lines) tail.pop_front();
    }
    std::string out;
    for (auto& l : tail) out += "    " + l + "\n";
    return out;
}

std::string DescribeExit(int status) {
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const char* name = strsignal(sig);
        return "crashed (signal " + std::to_string(sig) + (name ? std::string(", ") + name : "") + ")";
    }
    if (WIFEXITED(status)) return "ended early (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    return "ended early (status " + std::to_string(status) + ")";
}

// ---- Progress bar ----------------------------------------------------------------------

class ProgressBar {
public:
    explicit ProgressBar(bool on, size_t total) : on_(on), total_(total) {}
    void Draw(size_t done, size_t ended, double elapsed, bool force = false) {
        if (!on_) return;
        if (!force && lastDraw_ >= 0 && elapsed - lastDraw_ < 0.1) return;
        lastDraw_ = elapsed;
        constexpr int kWidth = 30;
        const double fraction = total_ ? static_cast<double>(done) / static_cast<double>(total_) : 1.0;
        const int filled = static_cast<int>(fraction * kWidth);
        std::string bar(static_cast<size_t>(filled), '#');
        bar.resize(kWidth, '.');
        const double rate = elapsed > 0 ? static_cast<double>(ended) / elapsed : 0;
        std::string left = "--";
        if (rate > 0) {
            const double seconds = static_cast<double>(total_ - done) / rate;
            left = FormatDouble(seconds, seconds < 10 ? 1 : 0) + " s left";
        }
        std::fprintf(stderr, "\r[%s] %zu/%zu plays  %s plays/s  %s\033[K", bar.c_str(), done, total_,
                     FormatDouble(rate, 1).c_str(), left.c_str());
        std::fflush(stderr);
        shown_ = true;
    }
    // Clears the bar so that a message can take the line.
    void Clear() {
        if (on_ && shown_) {
            std::fprintf(stderr, "\r\033[K");
            std::fflush(stderr);
        }
        shown_ = false;
    }

private:
    bool on_;
    size_t total_;
    double lastDraw_ = -1;
    bool shown_ = false;
};

// ---- One worker process ------------------------------------------------------------------

struct Worker {
    int id = 0;
    pid_t pid = -1;
    int toWorker = -1;    // its standard input
    int fromWorker = -1;  // its standard output
    std::string dir;      // its data directory (its own result log)
    std::string logPath;  // its standard error
    std::string buffer;   // an incomplete line
    bool exited = false;
    int status = 0;

    // The unit in hand.
    std::optional<PlayUnit> unit;
    std::vector<PlayKey> unitPlays;  // in the order the worker plays them
    size_t accounted = 0;            // plays of the unit ended or given up
    std::optional<PlayKey> current;  // the play begun and not yet ended
    uint64_t currentSeed = 0;
    Clock::time_point activity;      // last report or hand-out

    std::vector<PlayResult> ended;  // every play it logged, in order
};

std::vector<PlayKey> ExpandUnit(const PlayUnit& u) {
    std::vector<PlayKey> plays;
    for (int level = u.from; level <= u.to; ++level)
        for (int i = 0; i < u.count; ++i) plays.push_back({level, u.first + i});
    return plays;
}

class Pool {
public:
    explicit Pool(const AutoplayPoolOptions& o) : opts_(o) {}

    AutoplayPoolOutcome Run();

private:
    void Plan();
    // Hands the plays out and reads the reports until all are done or a stop is asked.
    void PlayAll();
    bool MakeWorkFolder();
    bool StartWorkers();
    void ReadReports();
    void StopHungWorkers();
    void ReleaseIdleWorkers();
    void EndWorkers();
    void StopWorkers();
    bool Spawn();
    void HandOut(Worker& w);
    void Read(Worker& w);
    void HandleLine(Worker& w, const std::string& line);
    void Lost(Worker& w, const std::string& what);
    void Fail(const PlayKey& play, uint64_t seed, const std::string& what, const std::string& detail);
    void Reap(Worker& w, bool block);
    void Merge();
    size_t Busy() const;
    size_t Live() const;

    const AutoplayPoolOptions& opts_;
    std::string base_;
    std::string binary_;
    std::deque<PlayUnit> queue_;
    std::vector<std::unique_ptr<Worker>> workers_;
    int nextId_ = 1;
    size_t total_ = 0, done_ = 0, endedCount_ = 0;
    AutoplayPoolOutcome out_;
    std::optional<ProgressBar> bar_;
    Clock::time_point start_;
    int spawnFailures_ = 0;
};

size_t Pool::Busy() const {
    return static_cast<size_t>(
        std::count_if(workers_.begin(), workers_.end(), [](auto& w) { return !w->exited && w->unit; }));
}
size_t Pool::Live() const {
    return static_cast<size_t>(std::count_if(workers_.begin(), workers_.end(), [](auto& w) { return !w->exited; }));
}

bool Pool::Spawn() {
    auto w = std::make_unique<Worker>();
    w->id = nextId_++;
    w->dir = base_ + "/worker-" + std::to_string(w->id);
    w->logPath = w->dir + "/worker.log";
    std::error_code ec;
    std::filesystem::create_directories(w->dir, ec);
    int in[2], outp[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(outp, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    const AutoplaySettings& s = opts_.settings;
    std::vector<std::string> args = {binary_,        "--data-dir",  w->dir,
                                     "autoplay-worker", "--seed",   std::to_string(s.seed),
                                     "--time-scale", FormatDouble(s.timeScale, 9),
                                     "--custom-moves", std::to_string(s.customMoves),
                                     "--game-limit", FormatDouble(s.gameLimit, 3)};
    if (!opts_.table.empty()) {
        args.push_back("--table");
        args.push_back(opts_.table);
    }
    auto fault = [&](const char* option, PlayKey p) {
        if (p.level < 0) return;
        args.push_back(option);
        args.push_back(std::to_string(p.level) + ":" + std::to_string(p.index + 1));
    };
    fault("--fail-play", opts_.faults.failAt);
    fault("--hang-play", opts_.faults.hangAt);
    if (opts_.faults.interruptAt.level >= 0) {
        fault("--interrupt-play", opts_.faults.interruptAt);
        args.back() += ":" + std::to_string(opts_.faults.interruptSignal);
    }
    args.push_back("--parent");
    args.push_back(std::to_string(getpid()));
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The worker starts with default signal handling (this process ignores SIGPIPE)
    // and nothing blocked; it dies with this process (see the worker's start-up).
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, outp[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, w->logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, binary_.c_str(), &fa, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    close(in[0]);
    close(outp[1]);
    if (rc != 0) {
        close(in[1]);
        close(outp[0]);
        bar_->Clear();
        std::fprintf(stderr, "autoplay: cannot start a worker (%s): %s\n", binary_.c_str(), std::strerror(rc));
        return false;
    }
    w->pid = pid;
    w->toWorker = in[1];
    w->fromWorker = outp[0];
    fcntl(w->fromWorker, F_SETFL, O_NONBLOCK);
    w->activity = Clock::now();
    workers_.push_back(std::move(w));
    return true;
}

void Pool::HandOut(Worker& w) {
    const PlayUnit u = queue_.front();
    queue_.pop_front();
    const std::string line = "unit " + std::to_string(u.from) + " " + std::to_string(u.to) + " " +
                             std::to_string(u.first) + " " + std::to_string(u.count) + "\n";
    w.unit = u;
    w.unitPlays = ExpandUnit(u);
    w.accounted = 0;
    w.current.reset();
    w.activity = Clock::now();
    if (write(w.toWorker, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        // It is gone: the end of its output will tell how, and the unit goes back.
    }
}

void Pool::Fail(const PlayKey& play, uint64_t seed, const std::string& what, const std::string& detail) {
    out_.failures.push_back({play, seed, what, detail});
    ++done_;
    bar_->Clear();
    std::fprintf(stderr, "autoplay: level %d, play %d (seed %" PRIu64 "): %s\n", play.level, play.index + 1, seed,
                 what.c_str());
    if (!detail.empty()) std::fprintf(stderr, "%s", detail.c_str());
}

void Pool::HandleLine(Worker& w, const std::string& line) {
    w.activity = Clock::now();
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "begin") {
        PlayKey p;
        in >> p.level >> p.index >> w.currentSeed;
        w.current = p;
    } else if (kind == "end") {
        PlayResult r;
        int won = 0;
        in >> r.play.level >> r.play.index >> r.moves >> won >> r.gameSeconds;
        r.won = won != 0;
        r.seed = w.currentSeed;
        w.ended.push_back(r);
        w.current.reset();
        ++w.accounted;
        ++done_;
        ++endedCount_;
        out_.gameSeconds += r.gameSeconds;
    } else if (kind == "hung") {
        PlayKey p;
        uint64_t seed = 0;
        double spent = 0;
        in >> p.level >> p.index >> seed >> spent;
        w.current.reset();
        ++w.accounted;
        Fail(p, seed, "did not end within " + FormatDouble(spent, 0) + " s of game time; given up", "");
    } else if (kind == "done") {
        w.unit.reset();
        w.unitPlays.clear();
        w.current.reset();
    }
}

void Pool::Read(Worker& w) {
    char buf[4096];
    for (;;) {
        const ssize_t n = read(w.fromWorker, buf, sizeof buf);
        if (n > 0) {
            w.buffer.append(buf, static_cast<size_t>(n));
            size_t nl;
            while ((nl = w.buffer.find('\n')) != std::string::npos) {
                HandleLine(w, w.buffer.substr(0, nl));
                w.buffer.erase(0, nl + 1);
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        {  // its output closed (or broke): it has ended
            Reap(w, true);
            if (w.unit) Lost(w, "its worker " + DescribeExit(w.status) + " and was replaced");
        }
        return;
    }
}

void Pool::Reap(Worker& w, bool block) {
    if (w.exited) return;
    if (w.fromWorker >= 0) close(w.fromWorker);
    if (w.toWorker >= 0) close(w.toWorker);
    w.fromWorker = w.toWorker = -1;
    int status = 0;
    if (waitpid(w.pid, &status, block ? 0 : WNOHANG) == w.pid) w.status = status;
    w.exited = true;
}

// A worker died or was stopped in the middle of a unit: the play in hand is
// reported, the rest of the unit goes back to the queue.
void Pool::Lost(Worker& w, const std::string& what) {
    if (w.accounted < w.unitPlays.size()) {
        const PlayKey play = w.current.value_or(w.unitPlays[w.accounted]);
        const uint64_t seed = w.current ? w.currentSeed : PlaySeed(opts_.settings.seed, play.level, play.index);
        Fail(play, seed, what, TailOf(w.logPath, 6));
        std::vector<PlayKey> rest(w.unitPlays.begin() + static_cast<std::ptrdiff_t>(w.accounted) + 1,
                                  w.unitPlays.end());
        const std::vector<PlayUnit> units = GroupPlays(rest);
        queue_.insert(queue_.begin(), units.begin(), units.end());
    }
    w.unit.reset();
    w.unitPlays.clear();
    w.current.reset();
}

void Pool::Merge() {
    // Each worker's log holds its plays of a level in the order it reported them.
    std::vector<PlayResult> all;
    for (auto& w : workers_) {
        const std::string path = w->dir + "/AutoplayResult.csv";
        std::optional<Result<AutoplayHistory>> read;
        if (!w->ended.empty()) read = LoadAutoplayHistory(path);
        const AutoplayHistory* log = read && *read ? &**read : nullptr;
        std::map<int, size_t> taken;
        for (const PlayResult& r : w->ended) {
            PlayResult merged = r;
            const std::vector<AutoplayPlay>* plays = log ? log->Find(r.play.level) : nullptr;
            size_t& k = taken[r.play.level];
            if (plays && k < plays->size()) {
                merged.moves = (*plays)[k].movesUsed;
                merged.won = (*plays)[k].won;
            } else if (log) {
                bar_->Clear();
                std::fprintf(stderr, "autoplay: worker %d's result log misses level %d, play %d; taken from its report\n",
                             w->id, r.play.level, r.play.index + 1);
            }
            ++k;
            all.push_back(merged);
        }
        if (!log && !w->ended.empty()) {
            bar_->Clear();
            std::fprintf(stderr, "autoplay: worker %d's result log cannot be read (%s); its reports are used\n",
                         w->id, read ? read->Describe().c_str() : "");
        }
    }
    std::sort(all.begin(), all.end(), [](const PlayResult& a, const PlayResult& b) { return a.play < b.play; });
    out_.results = std::move(all);
    std::sort(out_.failures.begin(), out_.failures.end(),
              [](const PlayFailure& a, const PlayFailure& b) { return a.play < b.play; });
}

bool Pool::MakeWorkFolder() {
    std::error_code tmpError;
    std::string tmpl = (std::filesystem::temp_directory_path(tmpError) / "tavorin-autoplay-XXXXXX").string();
    const char* base = mkdtemp(tmpl.data());
    if (!base) {
        std::fprintf(stderr, "autoplay: cannot make a folder for the workers: %s\n", std::strerror(errno));
        return false;
    }
    base_ = base;
    return true;
}

// Enough workers for the work left, and no more. False when none is left to play.
bool Pool::StartWorkers() {
    const size_t jobs = static_cast<size_t>(std::max(1, opts_.jobs));
    while (queue_.size() > Live() - Busy() && Live() < jobs && spawnFailures_ < 3) {
        if (!Spawn()) {
            ++spawnFailures_;
            break;
        }
    }
    if (Live() > 0) return true;
    out_.started = !workers_.empty();
    // Nobody left to play: what remains is reported as not played.
    while (!queue_.empty()) {
        for (const PlayKey& p : ExpandUnit(queue_.front()))
            Fail(p, PlaySeed(opts_.settings.seed, p.level, p.index), "not played: no worker could start", "");
        queue_.pop_front();
    }
    return false;
}

// Waits up to a tenth of a second for reports and reads those that came.
void Pool::ReadReports() {
    std::vector<pollfd> fds;
    std::vector<Worker*> owners;
    for (auto& w : workers_)
        if (!w->exited) {
            fds.push_back({w->fromWorker, POLLIN, 0});
            owners.push_back(w.get());
        }
    poll(fds.data(), fds.size(), 100);
    for (size_t i = 0; i < fds.size(); ++i)
        if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) Read(*owners[i]);
}

// A play that takes too long in wall time: its worker is stopped.
void Pool::StopHungWorkers() {
    for (auto& w : workers_) {
        if (w->exited || !w->unit || SecondsSince(w->activity) <= opts_.playLimit) continue;
        kill(w->pid, SIGKILL);
        Reap(*w, true);
        Lost(*w, "hung: no end after " + FormatDouble(opts_.playLimit, 0) +
                     " s of wall time; its worker was stopped and replaced");
    }
}

// Idle workers are let go once nothing is left to hand out.
void Pool::ReleaseIdleWorkers() {
    if (!queue_.empty()) return;
    for (auto& w : workers_)
        if (!w->exited && !w->unit && w->toWorker >= 0) {
            close(w->toWorker);
            w->toWorker = -1;
        }
}

// The run is cut short: the reports already sent are read, then every worker is
// stopped; the plays it had in hand are not counted.
void Pool::StopWorkers() {
    for (auto& w : workers_) {
        if (w->exited) continue;
        Read(*w);
        if (w->exited) continue;
        kill(w->pid, SIGKILL);
        Reap(*w, true);
    }
}

// Every worker has its input closed and ends; each is given a moment, then stopped.
void Pool::EndWorkers() {
    for (auto& w : workers_) {
        if (w->exited) continue;
        if (w->toWorker >= 0) {
            close(w->toWorker);
            w->toWorker = -1;
        }
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        int status = 0;
        pid_t ended = 0;
        while ((ended = waitpid(w->pid, &status, WNOHANG)) == 0 && Clock::now() < deadline) usleep(10000);
        if (ended == 0) {
            kill(w->pid, SIGKILL);
            waitpid(w->pid, &status, 0);
        }
        w->status = status;
        w->exited = true;
        if (w->fromWorker >= 0) close(w->fromWorker);
        w->fromWorker = -1;
    }
}

void Pool::Plan() {
    const std::vector<PlayUnit> units =
        opts_.units ? *opts_.units : SplitIntoUnits(opts_.levels, opts_.repeats, std::max(1, opts_.jobs));
    for (const PlayUnit& u : units) total_ += static_cast<size_t>(u.plays());
    out_.planned = total_;
    queue_.assign(units.begin(), units.end());
}

void Pool::PlayAll() {
    const StopSignals signals;
    while ((!queue_.empty() || Busy() > 0) && !g_stopSignal && StartWorkers()) {
        for (auto& w : workers_)
            if (!w->exited && !w->unit && !queue_.empty()) HandOut(*w);
        ReadReports();
        StopHungWorkers();
        ReleaseIdleWorkers();
        bar_->Draw(done_, endedCount_, SecondsSince(start_));
    }
    bar_->Draw(done_, endedCount_, SecondsSince(start_), true);
    if (g_stopSignal) {
        out_.interrupted = g_stopSignal;
        StopWorkers();
    }
    EndWorkers();
    bar_->Clear();
}

AutoplayPoolOutcome Pool::Run() {
    start_ = Clock::now();
    binary_ = opts_.workerBinary.empty() ? ThisProgram() : opts_.workerBinary;
    Plan();
    bar_.emplace(opts_.progress, total_);
    if (!MakeWorkFolder()) {
        out_.started = false;
        return out_;
    }
    PlayAll();
    Merge();
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
    out_.wallSeconds = SecondsSince(start_);
    return out_;
}

}  // namespace

std::vector<PlayUnit> SplitIntoUnits(const std::vector<int>& levels, int repeats, int jobs) {
    if (levels.empty() || repeats < 1) return {};
    const long total = static_cast<long>(levels.size()) * repeats;
    const long target = std::max(1L, (total + 4L * jobs - 1) / (4L * jobs));  // plays per unit
    std::vector<PlayUnit> units;
    if (repeats > target) {
        // Each level's plays cut into pieces.
        for (int level : levels)
            for (int first = 0; first < repeats; first += static_cast<int>(target))
                units.push_back({level, level, first, std::min<int>(static_cast<int>(target), repeats - first)});
        return units;
    }
    // Whole levels, a few in a row.
    const long perUnit = std::max(1L, target / repeats);
    for (int level : levels) {
        if (!units.empty()) {
            PlayUnit& last = units.back();
            if (last.to + 1 == level && last.to - last.from + 1 < perUnit) {
                last.to = level;
                continue;
            }
        }
        units.push_back({level, level, 0, repeats});
    }
    return units;
}

AutoplayPoolOutcome RunAutoplayPool(const AutoplayPoolOptions& options) { return Pool(options).Run(); }
