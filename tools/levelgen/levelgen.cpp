// The level generator: writes Tavorin's level table from a seed.
//
//   tavorin_levelgen [--seed N] [--levels 140] [--moves FILE] [--out FILE]
//
// The bulk of the levels comes from the curriculum below: small open boards and
// one colour goal first, then each obstacle kind introduced on its own level and
// used afterwards, carpet, two goals, cut-out shapes, five colours and the
// difficulty themes spread along the game. Levels that teach something are
// written by hand (hand_levels.csv beside this file) and replace the generated
// line of their number. --moves applies move limits found by balancing with the
// automatic player (a file of "level,moves" lines), so the shipped table is this
// program's output exactly.
//
// The same seed always gives the same table: the generator has its own small
// random generator and never depends on the standard library's distributions.

#include <algorithm>
#include <array>
#include <tuple>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/level_validation.h"

namespace {

// ---- Randomness that reads the same on every machine ------------------------------------
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Range(int lo, int hi) { return hi <= lo ? lo : lo + static_cast<int>(Next() % uint64_t(hi - lo)); }  // [lo, hi)
    bool Chance(int percent) { return Range(0, 100) < percent; }
    template <class T>
    const T& Pick(const std::vector<T>& v) { return v[Range(0, static_cast<int>(v.size()))]; }

private:
    uint64_t state_;
};

// ---- A level being designed -------------------------------------------------------------
enum Goal { Yellow = 0, Red, Pink, Blue, Green, Rocket, BombGoal, PlaneGoal, LightingGoal, CarpetGoal = 27 };
enum Difficulty { Normal = 0, OneShot = 1, Hard = 2, SuperHard = 3 };

struct Obstacle {
    int x, y;
    std::string kind;
};
struct Cell {
    int x, y;
    friend bool operator<(const Cell& a, const Cell& b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); }
};

struct Level {
    int number = 0;
    int moves = 20;
    int w = 7, h = 7;
    std::vector<std::pair<int, int>> goals;  // (type, amount), one or two
    std::set<Cell> cut;
    std::vector<Obstacle> obstacles;
    std::vector<std::array<int, 3>> predefined;  // x, y, colour
    int difficulty = Normal;
    std::vector<int> colours{0, 1, 2, 3};
    std::vector<Cell> carpet;

    bool Live(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && !cut.count({x, y}); }
    bool Free(int x, int y) const {
        if (!Live(x, y)) return false;
        for (auto& o : obstacles)
            if (o.x == x && o.y == y) return false;
        return true;
    }
    int LiveCells() const { return w * h - static_cast<int>(cut.size()); }

    std::string Line() const {
        std::ostringstream s;
        s << number << "," << moves << "," << (goals.size() > 1 ? "True" : "False");
        for (size_t g = 0; g < 2; ++g) {
            auto goal = g < goals.size() ? goals[g] : std::pair{0, 0};
            s << "," << goal.first << "," << goal.second;
        }
        s << "," << w << "," << h << "," << cut.size() << "," << obstacles.size();
        for (auto& c : cut) s << "," << c.x << "," << c.y;
        for (auto& o : obstacles) s << "," << o.x << "," << o.y << "," << o.kind;
        s << "," << predefined.size();
        for (auto& p : predefined) s << "," << p[0] << "," << p[1] << "," << p[2];
        s << "," << difficulty << "," << colours.size();
        for (int c : colours) s << "," << c;
        s << "," << carpet.size();
        for (auto& c : carpet) s << "," << c.x << "," << c.y;
        return s.str();
    }
};

// ---- Shapes: cut-out cells, always mirror-symmetric left to right -------------------------
void MirrorCut(Level& l, int x, int y) {
    l.cut.insert({x, y});
    l.cut.insert({l.w - 1 - x, y});
}

void CutShape(Level& l, int shape) {
    const int W = l.w, H = l.h;
    switch (shape) {
        case 0:  // corners
            MirrorCut(l, 0, 0), MirrorCut(l, 0, H - 1);
            break;
        case 1:  // bigger corners
            MirrorCut(l, 0, 0), MirrorCut(l, 1, 0), MirrorCut(l, 0, 1);
            MirrorCut(l, 0, H - 1), MirrorCut(l, 1, H - 1), MirrorCut(l, 0, H - 2);
            break;
        case 2:  // diamond-ish: trimmed corners on every row near the ends
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2 - y; ++x) MirrorCut(l, x, y), MirrorCut(l, x, H - 1 - y);
            break;
        case 3:  // a notch in the middle of both sides
            for (int y = H / 2 - 1; y <= H / 2; ++y) MirrorCut(l, 0, y);
            break;
        case 4:  // a hole in the centre
            for (int y = H / 2 - 1; y <= H / 2; ++y) MirrorCut(l, (W - 1) / 2, y);
            break;
        case 5:  // hourglass: the middle rows narrow
            MirrorCut(l, 0, H / 2), MirrorCut(l, 0, H / 2 - 1), MirrorCut(l, 1, H / 2);
            break;
        default:  // a gap in the top row's middle
            MirrorCut(l, (W - 1) / 2, 0);
            break;
    }
}

// ---- The curriculum ------------------------------------------------------------------------
// Obstacle kinds in the order they are introduced, each with the level that first shows it.
struct Introduction {
    int level;
    const char* kind;
    int goal;
};
const std::vector<Introduction> kIntroductions = {
    {8, "Stone", 10},          {15, "Bubble", 9},       {22, "GiftBox", 20},      {26, "Chicken", 16},
    {30, "Sohan", 18},         {34, "Popcorn", 17},     {38, "Badam", 15},        {42, "Bamie", 14},
    {46, "CakeYazdi", 11},     {50, "Aghigh", 19},      {54, "Pistachio", 21},    {58, "Doughnut", 22},
    {62, "Date", 23},          {66, "Biscuit", 24},     {70, "SunflowerSeed", 25}, {74, "GiftBox_Empty", 26},
    {78, "MarioHead", 12},     {82, "BotHead", 13},     {86, "GiftBox2", 20},     {90, "Chicken2", 16},
    {94, "Sohan2", 18},        {98, "Popcorn2", 17},    {102, "Badam2", 15},      {106, "Aghigh2", 19},
    {110, "GiftBox3", 20},     {114, "Pistachio2", 21}, {118, "SunflowerSeed2", 25}, {122, "GiftBox_Empty2", 26},
    {126, "Sohan3", 18},       {130, "Chicken3", 16},   {134, "GiftBox4", 20},    {138, "Aghigh3", 19},
};
constexpr int kCarpetIntro = 18;
constexpr int kTwoGoalsIntro = 20;
constexpr int kShapesIntro = 10;
constexpr int kFiveColoursIntro = 25;

// Kinds that stay where they are put (the rest fall with the pieces).
bool Stays(const std::string& kind) {
    return kind == "Stone" || kind == "Bubble" || kind.rfind("GiftBox", 0) == 0;
}

int Layers(const std::string& kind) {
    char last = kind.back();
    return (last >= '2' && last <= '5') ? last - '0' : (kind == "Stone" ? 2 : 1);
}

std::vector<const Introduction*> KnownObstacles(int level) {
    std::vector<const Introduction*> known;
    for (auto& i : kIntroductions)
        if (i.level <= level) known.push_back(&i);
    return known;
}

int DifficultyFor(int n) {
    if (n >= 40 && n % 20 == 0) return SuperHard;
    if (n >= 9 && n % 10 == 9) return Hard;
    if (n >= 22 && n % 15 == 7) return OneShot;
    return Normal;
}

void BoardSize(Level& l, Rng& rng) {
    const int n = l.number;
    if (n < 10) l.w = l.h = 7;
    else if (n < 40) l.w = 8, l.h = rng.Chance(50) ? 8 : 9;
    else {
        static const std::vector<std::pair<int, int>> sizes = {{9, 9}, {8, 9}, {9, 9}, {7, 9}, {9, 8}, {8, 8}};
        auto s = rng.Pick(sizes);
        l.w = s.first, l.h = s.second;
    }
}

// Places `count` obstacles of a kind: kinds that stay go in symmetric blocks low
// on the board, falling kinds in the top rows so they come down through play.
void PlaceObstacles(Level& l, const std::string& kind, int count, Rng& rng) {
    std::vector<Cell> spots;
    const bool stays = Stays(kind);
    const int rowFrom = stays ? l.h / 2 - 1 : 0;
    const int rowTo = stays ? l.h : std::max(2, l.h / 3);
    for (int y = rowFrom; y < rowTo; ++y)
        for (int x = 0; x <= (l.w - 1) / 2; ++x)
            if (l.Free(x, y) && l.Free(l.w - 1 - x, y)) spots.push_back({x, y});
    // Shuffle deterministically, then take mirrored pairs.
    for (size_t i = spots.size(); i > 1; --i) std::swap(spots[i - 1], spots[rng.Range(0, static_cast<int>(i))]);
    int placed = 0;
    for (auto& s : spots) {
        if (placed >= count) break;
        const int mx = l.w - 1 - s.x;
        if (!l.Free(s.x, s.y)) continue;
        l.obstacles.push_back({s.x, s.y, kind});
        ++placed;
        if (mx != s.x && placed < count && l.Free(mx, s.y)) {
            l.obstacles.push_back({mx, s.y, kind});
            ++placed;
        }
    }
}

std::pair<int, int> ColourGoal(const Level& l, Rng& rng) {
    const int n = l.number;
    const int amount = std::min(60, 15 + n / 3 + rng.Range(0, 6));
    return {rng.Pick(l.colours), amount};
}

// Carpet laid on a few cells of the bottom row; the goal covers much of the rest.
void AddCarpetGoal(Level& l, Rng& rng) {
    const int y = l.h - 1;
    const int mid = l.w / 2;
    for (int x = mid - 1; x <= mid; ++x)
        if (l.Live(x, y)) l.carpet.push_back({x, y});
    if (l.carpet.empty())
        for (int x = 0; x < l.w && l.carpet.empty(); ++x)
            if (l.Live(x, y)) l.carpet.push_back({x, y});
    const int open = l.LiveCells() - static_cast<int>(l.carpet.size());
    const int share = 45 + std::min(35, l.number / 4) + rng.Range(0, 8);
    l.goals.push_back({CarpetGoal, std::max(6, open * share / 100)});
}

// A first guess at the move limit; balancing with the automatic player refines it.
int EstimateMoves(const Level& l) {
    double moves = 8;
    for (auto [type, amount] : l.goals) {
        if (type <= Green) moves += amount / 1.6;
        else if (type == CarpetGoal) moves += amount / 2.2;
        else if (type >= 9 && type <= 26) {
            int layers = 0;
            for (auto& o : l.obstacles) layers += Layers(o.kind);
            moves += 2 + layers * 0.9;
        } else
            moves += amount * 2.5;
    }
    if (l.colours.size() > 4) moves += 3;
    if (l.difficulty == Hard) moves -= 2;
    if (l.difficulty == SuperHard) moves -= 3;
    return std::clamp(static_cast<int>(moves + 0.5), 12, 45);
}

Level Generate(int n, uint64_t seed) {
    Rng rng(seed * 1000003ull + static_cast<uint64_t>(n));
    Level l;
    l.number = n;
    l.difficulty = DifficultyFor(n);
    BoardSize(l, rng);
    if (n >= kFiveColoursIntro && !(rng.Chance(20) && l.difficulty == Normal)) l.colours = {0, 1, 2, 3, 4};
    if (n >= kShapesIntro && rng.Chance(55)) CutShape(l, rng.Range(0, 7));

    const auto known = KnownObstacles(n);
    const Introduction* introduced = nullptr;
    for (auto* i : known)
        if (i->level == n) introduced = i;
    const bool carpetLevel = n == kCarpetIntro || (n > kCarpetIntro && rng.Chance(18) && !introduced);

    if (introduced) {
        // A new obstacle: it is the only goal, in a clear amount.
        const int count = Layers(introduced->kind) > 2 ? 6 : 8;
        PlaceObstacles(l, introduced->kind, count, rng);
        l.goals.push_back({introduced->goal, static_cast<int>(l.obstacles.size())});
    } else if (carpetLevel) {
        AddCarpetGoal(l, rng);
        if (n >= kTwoGoalsIntro + 5 && rng.Chance(35)) l.goals.push_back(ColourGoal(l, rng));
    } else if (!known.empty() && rng.Chance(55)) {
        // An obstacle goal with an obstacle met earlier, sometimes two kinds on the board.
        const auto* goal = known[rng.Range(std::max(0, static_cast<int>(known.size()) - 6), static_cast<int>(known.size()))];
        const int count = std::min(14, 6 + n / 15 + rng.Range(0, 3)) / (Layers(goal->kind) > 2 ? 2 : 1);
        PlaceObstacles(l, goal->kind, count, rng);
        int served = static_cast<int>(l.obstacles.size());
        if (served == 0) {
            l.goals.push_back(ColourGoal(l, rng));
        } else {
            l.goals.push_back({goal->goal, served});
            if (known.size() > 1 && rng.Chance(30)) {
                const auto* extra = known[rng.Range(0, static_cast<int>(known.size()))];
                if (extra->goal != goal->goal) PlaceObstacles(l, extra->kind, 4, rng);
            }
            if (n >= kTwoGoalsIntro && rng.Chance(40)) l.goals.push_back(ColourGoal(l, rng));
        }
    } else {
        l.goals.push_back(ColourGoal(l, rng));
        if (n >= kTwoGoalsIntro && rng.Chance(45)) {
            auto second = ColourGoal(l, rng);
            if (second.first != l.goals[0].first) l.goals.push_back(second);
        }
        if (!known.empty() && rng.Chance(35)) PlaceObstacles(l, known[rng.Range(0, static_cast<int>(known.size()))]->kind, 4, rng);
    }
    if (n == kTwoGoalsIntro && l.goals.size() < 2) {
        auto second = ColourGoal(l, rng);
        second.first = l.goals[0].first == Red ? Blue : Red;
        l.goals.push_back(second);
    }

    // Now and then a few predefined pieces of the goal colour, lined up in the middle so
    // that the first move can already make a special piece.
    if (n % 10 == 5 && l.goals[0].first <= Green) {
        const int y = l.h / 2, c = l.goals[0].first;
        for (int x = l.w / 2 - 2; x <= l.w / 2 + 1; ++x)
            if (x != l.w / 2 && l.Free(x, y)) l.predefined.push_back({x, y, c});
    }
    l.moves = EstimateMoves(l);
    return l;
}

// ---- Files ------------------------------------------------------------------------------------
std::map<int, std::string> ReadHandLevels(const std::string& path) {
    std::map<int, std::string> lines;
    std::ifstream f(path);
    for (std::string line; std::getline(f, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        lines[std::stoi(line.substr(0, line.find(',')))] = line;
    }
    return lines;
}

std::map<int, int> ReadMoves(const std::string& path) {
    std::map<int, int> moves;
    std::ifstream f(path);
    for (std::string line; std::getline(f, line);) {
        if (line.empty() || line[0] == '#') continue;
        auto comma = line.find(',');
        if (comma == std::string::npos) continue;
        moves[std::stoi(line.substr(0, comma))] = std::stoi(line.substr(comma + 1));
    }
    return moves;
}

std::string WithMoves(const std::string& line, int moves) {
    auto a = line.find(','), b = line.find(',', a + 1);
    return line.substr(0, a + 1) + std::to_string(moves) + line.substr(b);
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t seed = 1404;
    int count = 140;
    std::string movesFile, out, hand = std::string(TAVORIN_SOURCE_DIR) + "/tools/levelgen/hand_levels.csv";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "levelgen: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--seed") seed = std::stoull(value());
        else if (a == "--levels") count = std::stoi(value());
        else if (a == "--moves") movesFile = value();
        else if (a == "--hand") hand = value();
        else if (a == "--out") out = value();
        else {
            std::fprintf(stderr, "usage: tavorin_levelgen [--seed N] [--levels N] [--moves FILE] [--hand FILE] [--out FILE]\n");
            return 2;
        }
    }
    const auto handLines = ReadHandLevels(hand);
    const auto moves = movesFile.empty() ? std::map<int, int>{} : ReadMoves(movesFile);
    std::string table;
    for (int n = 1; n <= count; ++n) {
        std::string line = handLines.count(n) ? handLines.at(n) : Generate(n, seed).Line();
        if (auto m = moves.find(n); m != moves.end()) line = WithMoves(line, m->second);
        table += line + "\n";
    }
    const auto problems = ValidateLevelTable(table);
    for (auto& p : problems) std::fprintf(stderr, "levelgen: %s\n", p.Describe().c_str());
    if (out.empty())
        std::fputs(table.c_str(), stdout);
    else
        std::ofstream(out, std::ios::binary) << table;
    return problems.empty() ? 0 : 1;
}
