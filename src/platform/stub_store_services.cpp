// TEMPORARY stand-ins so that the runtime links before the real store and services
// land. The developer who lands store_*.cpp / services.cpp deletes this file.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/services.h"
#include "platform/store.h"

namespace tav {
namespace {
// Two maps hold the two kinds of value, and a key is in at most one of them because each setter
// first erases it from the other. After SetInt("a", 1) and SetString("a", "x"), GetInt("a", 7)
// gives 7.
class Mem : public PlayerStore {
public:
    int32_t GetInt(const std::string& k, int32_t d) const override {
        auto it = i_.find(k);
        return it == i_.end() ? d : it->second;
    }
    void SetInt(const std::string& k, int32_t v) override { s_.erase(k), i_[k] = v; }
    std::string GetString(const std::string& k) const override {
        auto it = s_.find(k);
        return it == s_.end() ? "" : it->second;
    }
    void SetString(const std::string& k, const std::string& v) override { i_.erase(k), s_[k] = v; }
    bool HasKey(const std::string& k) const override { return i_.count(k) || s_.count(k); }
    void DeleteKey(const std::string& k) override { i_.erase(k), s_.erase(k); }
    void Save() override {}
    std::map<std::string, int32_t> i_;
    std::map<std::string, std::string> s_;
};
LogCapture* g_capture = nullptr;
std::string g_root = TAVORIN_ASSET_DIR;
std::map<std::string, std::string> g_over;
}  // namespace
std::unique_ptr<PlayerStore> MakeMemoryStore() { return std::make_unique<Mem>(); }
std::unique_ptr<PlayerStore> OpenSqliteStore(const std::string&, std::string& e) {
    e = "not yet";
    return nullptr;
}
// While a capture is active it takes lines of every level and nothing is printed. Without one,
// Info lines are dropped and the rest go to stderr.
void Log(LogLevel l, const std::string& line) {
    if (g_capture) g_capture->lines_.push_back(line);
    else if (l != LogLevel::Info) std::fprintf(stderr, "%s\n", line.c_str());
}
void SetLogVerbose(bool) {}
// Captures nest: each remembers the one before it and the destructor puts that back, so they must
// be destroyed in the reverse order of their construction.
LogCapture::LogCapture() : previous_(g_capture) { g_capture = this; }
LogCapture::~LogCapture() { g_capture = previous_; }
bool LogCapture::Contains(const std::string& p) const { return Count(p) > 0; }
// Counts lines, not occurrences: a line that holds the text twice adds one.
size_t LogCapture::Count(const std::string& p) const {
    size_t n = 0;
    for (auto& l : lines_) n += l.find(p) != std::string::npos;
    return n;
}
const std::string& AssetRoot() { return g_root; }
void SetAssetRoot(std::string d) { g_root = std::move(d); }
// An override wins over the file of the same name, which is then not opened. An empty file gives
// an empty string; only one that cannot be opened gives nullopt.
std::optional<std::string> ReadTextAsset(const std::string& name) {
    if (auto it = g_over.find(name); it != g_over.end()) return it->second;
    std::ifstream f(g_root + "/" + name);
    if (!f) return std::nullopt;
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
void OverrideTextAsset(const std::string& n, std::string t) { g_over[n] = std::move(t); }
void ClearTextAssetOverrides() { g_over.clear(); }
// The fixed seed makes every run draw the same sequence until Seed is called.
RandomGenerator::RandomGenerator() : engine_(12345) {}
void RandomGenerator::Seed(uint64_t s) { engine_.seed(s); }
// The upper bound is exclusive: Range(0, 3) gives 0, 1 or 2. The distribution includes both its
// ends, hence b - 1, and it needs a valid interval, hence the early return for an empty range.
int RandomGenerator::Range(int a, int b) {
    if (b <= a) return a;
    return std::uniform_int_distribution<int>(a, b - 1)(engine_);
}
float RandomGenerator::Range(float a, float b) { return std::uniform_real_distribution<float>(a, b)(engine_); }
// The float literals matter: Range(0, 1) would choose the integer overload and always give 0.
float RandomGenerator::Value() { return Range(0.f, 1.f); }
RandomGenerator& Random() {
    static RandomGenerator r;
    return r;
}
static int64_t g_now = 0;
int64_t LocalNow() { return g_now; }
void SetLocalNow(int64_t s) { g_now = s; }
void AdvanceLocalNow(int64_t s) { g_now += s; }
void UseRealClock() {}
static std::string g_data = "/tmp/tavorin-data";
const std::string& DataDirectory() { return g_data; }
void SetDataDirectory(std::string d) { g_data = std::move(d); }
std::string InstallationId() { return "0"; }
const char* ProgramVersion() { return TAVORIN_VERSION; }
}  // namespace tav
