// The curriculum of Tavorin's levels.
//
// Small open boards and one colour goal first; then every obstacle kind gets a
// level of its own where it is the only goal, and is used in later levels; carpet
// comes at 18, mixed goals at 20, cut-out shapes from 10 and five colours from 25.
// Now and then a ready-made move in the middle of the board makes a special piece
// at once (each kind is shown on a level of its own: 16, 28, 36, 48). The
// difficulty themes are spread along the game: Hard every tenth level from 9, Super
// Hard every twentieth from 40 (always two goals) and a One Shot level now and then.
// Goal amounts follow how long each level is meant to take; move limits are first
// guesses here, the balanced ones come from the automatic player through the moves
// file.

#include "level_generator.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

namespace levelgen {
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
    template <class T>
    void Shuffle(std::vector<T>& v) {
        for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[Range(0, static_cast<int>(i))]);
    }

private:
    uint64_t state_;
};

// ---- A level being designed -------------------------------------------------------------
enum Goal { Yellow = 0, Red, Pink, Blue, Green, CarpetGoal = 27 };
enum Difficulty { Normal = 0, OneShot = 1, Hard = 2, SuperHard = 3 };

bool IsColour(int goal) { return goal >= Yellow && goal <= Green; }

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
    int length = 10;  // the moves the level is meant to take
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
        for (auto& p : predefined)
            if (p[0] == x && p[1] == y) return false;
        return true;
    }
    int LiveCells() const { return w * h - static_cast<int>(cut.size()); }
    bool HasGoal(int type) const {
        return std::any_of(goals.begin(), goals.end(), [&](auto& g) { return g.first == type; });
    }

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
constexpr int kShapes = 10;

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
        case 2:  // a rounded board: the corners trimmed in steps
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
        case 6:  // a gap in the top row's middle
            MirrorCut(l, (W - 1) / 2, 0);
            break;
        case 7:  // a cross: a square cut from every corner
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x) MirrorCut(l, x, y), MirrorCut(l, x, H - 1 - y);
            break;
        case 8:  // a funnel: the top rows narrow towards the middle
            MirrorCut(l, 0, 0), MirrorCut(l, 1, 0), MirrorCut(l, 0, 1);
            break;
        default:  // two pillars standing in the lower half
            for (int y = H / 2; y < H - 1; ++y) MirrorCut(l, 2, y);
            break;
    }
}

// ---- Obstacles ---------------------------------------------------------------------------
// Obstacle kinds in the order they are introduced, each with the level that first shows it
// and the goal type it serves.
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

// Levels that show a ready-made special piece on a colour goal, one kind each.
const std::vector<std::pair<int, int>> kSetupShowcases = {{16, 0}, {28, 1}, {36, 2}, {48, 3}};  // level, Setup

constexpr int kCarpetIntro = 18;
constexpr int kMixedGoalsIntro = 20;
constexpr int kShapesIntro = 10;
constexpr int kFiveColoursIntro = 25;
const std::set<int> kOneShotLevels = {23, 37, 53, 67, 83, 97, 113, 127};

// Stones, bubbles and gift boxes stay where they are put; the food falls with the pieces.
bool Stays(const std::string& kind) {
    return kind == "Stone" || kind == "Bubble" || kind.rfind("GiftBox", 0) == 0;
}

// How many hits a kind takes: its number (Sohan3 takes three), two for a stone, else one.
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

// Places up to `count` obstacles of a kind in mirrored pairs (single ones on the middle
// column of an odd-width board), so that the board stays symmetric: kinds that stay go
// low on the board, falling food in the top rows, where it comes down through play.
// Returns how many were placed.
int PlaceObstacles(Level& l, const std::string& kind, int count, Rng& rng) {
    const bool stays = Stays(kind);
    const int rowFrom = stays ? l.h / 2 - 1 : 0;
    int rowTo = stays ? l.h : std::max(2, l.h / 3);
    // Food never fills more than about two thirds of the rows it starts in.
    auto room = [&](int rows) {
        int free = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < l.w; ++x) free += l.Free(x, y);
        return free;
    };
    while (!stays && rowTo < l.h / 2 && room(rowTo) * 2 < count * 3) ++rowTo;
    std::vector<Cell> pairs, middles;
    for (int y = rowFrom; y < rowTo; ++y)
        for (int x = 0; x <= (l.w - 1) / 2; ++x) {
            const int mx = l.w - 1 - x;
            if (mx == x) {
                if (l.Free(x, y)) middles.push_back({x, y});
            } else if (l.Free(x, y) && l.Free(mx, y)) {
                pairs.push_back({x, y});
            }
        }
    rng.Shuffle(pairs);
    rng.Shuffle(middles);
    int placed = 0;
    for (auto& s : pairs) {
        if (placed + 2 > count) break;
        l.obstacles.push_back({s.x, s.y, kind});
        l.obstacles.push_back({l.w - 1 - s.x, s.y, kind});
        placed += 2;
    }
    for (auto& s : middles) {
        if (placed >= count) break;
        l.obstacles.push_back({s.x, s.y, kind});
        ++placed;
    }
    return placed;
}

// ---- Goals -------------------------------------------------------------------------------
// Goal amounts follow how long a level is meant to be: the moves the automatic player
// needs for it, from about 16 on the first levels to about 33 at the end. In one move
// it collects about 4.5 pieces of a colour with four colours in play (2.5 with five),
// breaks about 4.5 obstacle layers (cascades and special pieces do much of it), and
// spreads carpet over about 2 cells (it does not aim at carpet). Special pieces are no
// goal: they leave the board without counting.
constexpr int kColourRate4 = 45, kColourRate5 = 25, kLayerRate = 45, kCarpetRate = 20;  // tenths per move

int ColourAmount(const Level& l, Rng& rng, int sharePercent) {
    const int rate = l.colours.size() > 4 ? kColourRate5 : kColourRate4;
    const int area = std::clamp(l.LiveCells() * 100 / 64, 85, 120);
    const int jitter = rng.Range(90, 111);
    const long amount = long(l.length) * rate * area / 100 * sharePercent / 100 * jitter / 100 / 10;
    return std::clamp(static_cast<int>(amount), 12, 90);
}

int ColourGoalType(const Level& l, Rng& rng) {
    std::vector<int> free;
    for (int c : l.colours)
        if (!l.HasGoal(c)) free.push_back(c);
    return rng.Pick(free);
}

void AddColourGoal(Level& l, Rng& rng, int sharePercent, int type = -1) {
    if (type < 0) type = ColourGoalType(l, rng);
    l.goals.push_back({type, ColourAmount(l, rng, sharePercent)});
}

// A ready-made move in the middle of the board: moving the piece above the gap down
// into it makes the pattern of a special piece (a line of four, a square, a T or a
// line of five), in colour `colour`. The gap holds a piece of another colour.
// Nothing is placed when the cells are taken.
enum Setup { LineOfFour, Square, Cross, LineOfFive };

bool AddSetup(Level& l, Setup setup, int colour) {
    std::vector<std::pair<int, int>> same;  // offsets from the gap
    switch (setup) {
        case LineOfFour: same = {{-2, 0}, {-1, 0}, {1, 0}}; break;
        case Square: same = {{-1, 0}, {-1, 1}, {0, 1}}; break;
        case Cross: same = {{-1, 0}, {1, 0}, {0, 1}, {0, 2}}; break;
        case LineOfFive: same = {{-2, 0}, {-1, 0}, {1, 0}, {2, 0}}; break;
    }
    same.push_back({0, -1});  // the piece that moves down
    const auto at = std::find(l.colours.begin(), l.colours.end(), colour);
    if (at == l.colours.end()) return false;
    const int other = l.colours[(at - l.colours.begin() + 1) % l.colours.size()];
    const int gx = l.w / 2;
    for (int gy : {l.h / 2, l.h / 2 - 1, l.h / 2 + 1, l.h / 2 - 2}) {
        bool free = l.Free(gx, gy);
        for (auto [dx, dy] : same) free = free && l.Free(gx + dx, gy + dy);
        if (!free) continue;
        for (auto [dx, dy] : same) l.predefined.push_back({gx + dx, gy + dy, colour});
        l.predefined.push_back({gx, gy, other});
        std::sort(l.predefined.begin(), l.predefined.end());
        return true;
    }
    return false;
}

// Carpet starts on a few cells and must be spread over a share of the rest.
void AddCarpetGoal(Level& l, Rng& rng, int pattern, int sharePercent) {
    const int odd = l.w % 2;
    const int from = l.w / 2 - 1, to = l.w / 2 - 1 + 1 + odd;  // the middle two or three columns
    auto lay = [&](int x, int y) {
        if (l.Live(x, y) && std::none_of(l.carpet.begin(), l.carpet.end(), [&](auto& c) { return c.x == x && c.y == y; }))
            l.carpet.push_back({x, y});
    };
    switch (pattern) {
        case 0:  // the middle of the bottom row
            for (int x = from; x <= to; ++x) lay(x, l.h - 1);
            break;
        case 1:  // both bottom corners, two cells high
            for (int x = 0; x < l.w && l.carpet.empty(); ++x)
                if (l.Live(x, l.h - 1)) lay(x, l.h - 1), lay(x, l.h - 2), lay(l.w - 1 - x, l.h - 1), lay(l.w - 1 - x, l.h - 2);
            break;
        case 2:  // a patch in the centre
            for (int y = l.h / 2 - 1; y <= l.h / 2; ++y)
                for (int x = from; x <= to; ++x) lay(x, y);
            break;
        default:  // the middle of the top row
            for (int x = from; x <= to; ++x) lay(x, 0);
            break;
    }
    for (int x = 0; x < l.w && l.carpet.empty(); ++x) lay(x, l.h - 1);
    std::sort(l.carpet.begin(), l.carpet.end());
    const int open = l.LiveCells() - static_cast<int>(l.carpet.size());
    const int wanted = l.length * kCarpetRate * sharePercent / 100 * rng.Range(90, 111) / 100 / 10;
    l.goals.push_back({CarpetGoal, std::clamp(wanted, 8, open * 4 / 5)});
}

// The obstacle layers a goal asks to break, and so the moves it takes.
int GoalWork(const Level& l, int goal) {
    int layers = 0;
    for (auto& o : l.obstacles)
        if (std::any_of(kIntroductions.begin(), kIntroductions.end(),
                        [&](auto& i) { return i.goal == goal && o.kind == i.kind; }))
            layers += Layers(o.kind);
    return layers * 10 / kLayerRate;
}

// An obstacle goal with a kind met earlier: the goal counts the obstacles, and on later
// levels with many of them it may leave a couple over (break 12 of 14).
bool AddObstacleGoal(Level& l, const Introduction& kind, int count, Rng& rng) {
    const int placed = PlaceObstacles(l, kind.kind, count, rng);
    if (placed == 0) return false;
    const int surplus = (l.number >= 50 && placed >= 10 && rng.Chance(35)) ? 2 : 0;
    l.goals.push_back({kind.goal, placed - surplus});
    return true;
}

// ---- Level by level ----------------------------------------------------------------------
int DifficultyFor(int n) {
    if (n >= 40 && n % 20 == 0) return SuperHard;
    if (n >= 9 && n % 10 == 9) return Hard;
    if (kOneShotLevels.count(n)) return OneShot;
    return Normal;
}

void BoardSize(Level& l, Rng& rng) {
    const int n = l.number;
    if (n < 10) {
        l.w = l.h = 7;
    } else if (n < 25) {
        l.w = 8, l.h = rng.Chance(50) ? 8 : 7;
    } else if (n < 40) {
        static const std::vector<std::pair<int, int>> sizes = {{8, 8}, {8, 9}, {9, 8}, {8, 8}};
        std::tie(l.w, l.h) = rng.Pick(sizes);
    } else {
        static const std::vector<std::pair<int, int>> sizes = {{9, 9}, {8, 9}, {9, 9}, {7, 9}, {9, 8}, {8, 8}};
        std::tie(l.w, l.h) = rng.Pick(sizes);
    }
}

// The six latest obstacle kinds, leaving out those the level before asked for.
std::vector<const Introduction*> RecentObstacles(const std::vector<const Introduction*>& known,
                                                 const std::vector<int>& previousGoals) {
    std::vector<const Introduction*> recent;
    for (size_t i = known.size() > 6 ? known.size() - 6 : 0; i < known.size(); ++i)
        if (std::find(previousGoals.begin(), previousGoals.end(), known[i]->goal) == previousGoals.end())
            recent.push_back(known[i]);
    return recent;
}

// How long a level is meant to be, in moves of the automatic player; the themed
// levels run a little longer.
int LengthFor(const Level& l, Rng& rng) {
    int length = 16 + l.number / 8 + rng.Range(-1, 3);
    if (l.difficulty == Hard || l.difficulty == SuperHard) length += 2;
    return length;
}

// A first guess at the move limit; balancing with the automatic player replaces it.
int EstimateMoves(const Level& l) { return l.length + l.length / 10 + 1; }

// `previousGoals` are the goal types of the level before, whose obstacle this level
// does not ask for again.
Level Generate(int n, uint64_t seed, const std::vector<int>& previousGoals) {
    Rng rng(seed * 1000003ull + static_cast<uint64_t>(n));
    Level l;
    l.number = n;
    l.difficulty = DifficultyFor(n);
    BoardSize(l, rng);
    l.length = LengthFor(l, rng);

    const auto known = KnownObstacles(n);
    const Introduction* introduced = nullptr;
    for (auto* i : known)
        if (i->level == n) introduced = i;
    int showcase = -1;
    for (auto [level, setup] : kSetupShowcases)
        if (level == n) showcase = setup;

    // A level that introduces an obstacle keeps everything else plain: four colours and,
    // until the middle of the game, no cut-outs.
    const bool fiveColours =
        n >= kFiveColoursIntro && !introduced && (l.difficulty != Normal || rng.Chance(75));
    if (fiveColours) l.colours = {0, 1, 2, 3, 4};
    if (n >= kShapesIntro && (!introduced || n >= 60) && rng.Chance(55)) CutShape(l, rng.Range(0, kShapes));

    const bool secondAllowed = !introduced && n >= kMixedGoalsIntro;
    const bool mustHaveTwo = l.difficulty == SuperHard || n == kMixedGoalsIntro;
    const bool carpetLevel = n == kCarpetIntro || (n > kCarpetIntro && !introduced && showcase < 0 && rng.Chance(16));
    if (introduced) {
        // A new obstacle, plenty of it. It is the only goal on the first levels; later, when
        // the player knows two goals, a colour goes beside it, since the obstacles alone
        // would be broken in a handful of moves.
        const int layers = Layers(introduced->kind);
        const int count = layers > 2 ? 10 : layers > 1 ? 12 : Stays(introduced->kind) ? 20 : 16;
        AddObstacleGoal(l, *introduced, count, rng);
        if (n > kMixedGoalsIntro) AddColourGoal(l, rng, 60);
    } else if (showcase >= 0) {
        // A colour goal, and the ready-made move shows a special piece in the goal's colour.
        AddColourGoal(l, rng, 100);
        AddSetup(l, static_cast<Setup>(showcase), l.goals[0].first);
    } else if (carpetLevel) {
        const bool withColour = secondAllowed && (mustHaveTwo || (n >= kFiveColoursIntro && rng.Chance(35)));
        AddCarpetGoal(l, rng, n == kCarpetIntro ? 0 : rng.Range(0, 4), withColour ? 80 : 100);
        if (withColour) AddColourGoal(l, rng, 60);
    } else if (const auto recent = RecentObstacles(known, previousGoals);
               !recent.empty() && n >= kMixedGoalsIntro && (n == kMixedGoalsIntro || rng.Chance(55))) {
        // From the level that mixes goal kinds on: one of the latest obstacles, sometimes
        // with a second kind on the board, and a colour beside it when breaking them alone
        // would make a short level. (Before it, obstacles stand in the way of colour goals.)
        const auto& goal = *rng.Pick(recent);
        const int layers = Layers(goal.kind);
        const int count = std::min(18, 12 + n / 20 + rng.Range(0, 4)) * (layers > 2 ? 2 : layers > 1 ? 3 : 4) / 4;
        if (AddObstacleGoal(l, goal, count, rng)) {
            if (known.size() > 1 && rng.Chance(30)) {
                const auto& extra = *known[rng.Range(0, static_cast<int>(known.size()))];
                if (extra.goal != goal.goal) PlaceObstacles(l, extra.kind, 4, rng);
            }
            const bool shortLevel = GoalWork(l, goal.goal) * 4 < l.length * 3;
            if (secondAllowed && (mustHaveTwo || shortLevel || rng.Chance(30))) AddColourGoal(l, rng, 70);
        }
    }
    if (l.goals.empty()) {
        const bool two = secondAllowed && (mustHaveTwo || rng.Chance(35));
        AddColourGoal(l, rng, two ? 55 : 100);
        if (two) AddColourGoal(l, rng, 55);
        if (!known.empty() && n > 8 && rng.Chance(n < kMixedGoalsIntro ? 60 : 35))
            PlaceObstacles(l, known[rng.Range(0, static_cast<int>(known.size()))]->kind, 4, rng);
    }

    // Now and then a ready-made special piece in the goal colour, so that the first move
    // already makes one.
    if (!introduced && showcase < 0 && n % 10 == 5 && IsColour(l.goals[0].first))
        AddSetup(l, static_cast<Setup>((n / 10) % 4), l.goals[0].first);

    l.moves = EstimateMoves(l);
    return l;
}

std::string_view StripCr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// Calls `f(line)` for every line of `text` that is not empty and not a comment.
template <class F>
void ForEachLine(std::string_view text, F f) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        auto line = StripCr(text.substr(start, end - start));
        if (!line.empty() && line[0] != '#') f(line);
        start = end + 1;
    }
}

std::optional<int> Number(std::string_view text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string WithMoves(const std::string& line, int moves) {
    auto a = line.find(','), b = line.find(',', a + 1);
    if (a == std::string::npos || b == std::string::npos) return line;
    return line.substr(0, a + 1) + std::to_string(moves) + line.substr(b);
}

}  // namespace

std::string GenerateLevelLine(int level, uint64_t seed) {
    std::vector<int> previous;
    for (int n = 1; n < level; ++n) {
        const Level l = Generate(n, seed, previous);
        previous.clear();
        for (auto& g : l.goals) previous.push_back(g.first);
    }
    return Generate(level, seed, previous).Line();
}

std::map<int, int> ParseMoves(std::string_view text, std::string* problems) {
    std::map<int, int> moves;
    ForEachLine(text, [&](std::string_view line) {
        const auto comma = line.find(',');
        auto level = Number(line.substr(0, comma));
        auto limit = comma == std::string_view::npos ? std::nullopt : Number(line.substr(comma + 1));
        if (level && limit && *limit > 0) moves[*level] = *limit;
        else if (problems) *problems += "not a \"level,moves\" line: " + std::string(line) + "\n";
    });
    return moves;
}

std::map<int, std::string> ParseHandLevels(std::string_view text, std::string* problems) {
    std::map<int, std::string> lines;
    ForEachLine(text, [&](std::string_view line) {
        if (auto level = Number(line.substr(0, line.find(',')))) lines[*level] = std::string(line);
        else if (problems) *problems += "a hand-written line without its level number: " + std::string(line) + "\n";
    });
    return lines;
}

std::string GenerateLevelTable(const GeneratorInput& input) {
    const auto hand = ParseHandLevels(input.handLevels);
    const auto moves = ParseMoves(input.moves);
    std::string table;
    std::vector<int> previous;  // the generated level's goal types, hand lines or not
    for (int n = 1; n <= input.levels; ++n) {
        const Level generated = Generate(n, input.seed, previous);
        previous.clear();
        for (auto& g : generated.goals) previous.push_back(g.first);
        std::string line = hand.count(n) ? hand.at(n) : generated.Line();
        if (auto m = moves.find(n); m != moves.end()) line = WithMoves(line, m->second);
        table += line + "\n";
    }
    return table;
}

}  // namespace levelgen
