/*
 * Proposes a move limit for each level from the gap between its observed difficulty (cds) and its
 * target (tds). The recalculation passes over the levels twice: first for the smallest and largest
 * variance of the winning move counts, then for the figures scaled by them. The rule for levels
 * without a win has to run afterwards, since it reads the win rate and target left there and
 * overwrites only the proposal.
 */
#include "autoplay/level_balancer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/services.h"

// Of the runtime.
using tav::LogInfo;

namespace {

constexpr float kTwoPi = 6.2831855f;

std::vector<float> WonMoves(const LevelData& level) {
    std::vector<float> moves;
    for (auto& a : level.botAttempts)
        if (a.won) moves.push_back(static_cast<float>(a.movesUsed));
    return moves;
}

// Shortest text that reads back as the same float ("8", "0.75", "3.4028235E+38").
std::string FloatText(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, ec == std::errc() ? end : buf);
    for (auto& c : s)
        if (c == 'e') c = 'E';
    return s;
}

}  // namespace

// The mean must be complete before the deviations are summed, hence two passes: 8, 10 and 12 have
// mean 10 and squares 4 + 0 + 4, so the result is 8 / 2 = 4. A single value would divide 0 by 0.
float SampleVariance(const std::vector<float>& values) {
    const float n = static_cast<float>(values.size());
    float sum = 0;
    for (float v : values) sum += v;
    const float mean = sum / n;
    float squares = 0;
    for (float v : values) squares += (v - mean) * (v - mean);
    return squares / (n - 1);
}

void LevelBalancer::RecalculateAllLevels() {
    // Starting the wrong way round lets the first variance replace both. If no level has two wins
    // they stay so, and the minMV < maxMV test in CalculateCDS then gives 0.
    float minMV = std::numeric_limits<float>::max();
    float maxMV = -std::numeric_limits<float>::max();
    for (auto& level : allLevels) {
        if (level.botAttempts.size() < 2) continue;
        auto won = WonMoves(level);
        if (won.size() < 2) continue;
        const float v = SampleVariance(won);
        if (v < minMV) minMV = v;
        if (v > maxMV) maxMV = v;
    }
    LogInfo("Calculated Global Min MV: {}, Max MV: {}", FloatText(minMV), FloatText(maxMV));
    for (auto& level : allLevels) {
        // CalculateNewMoves reads the stored tds and cds, so it comes last. Storing the returned
        // cds also puts 0 in a level without plays, where CalculateCDS returns before writing
        // anything.
        level.tds = CalculateTDS(level);
        level.cds = CalculateCDS(level, minMV, maxMV);
        level.newMoves = CalculateNewMoves(level);
    }
    LogInfo("All levels recalculated!");
}

float LevelBalancer::CalculateTDS(const LevelData& level) const {
    float impact = 0;
    switch (level.levelType) {
        case LevelType::Normal: impact = normalImpact; break;
        case LevelType::OneShot: impact = oneShotImpact; break;
        case LevelType::Hard: impact = hardImpact; break;
        case LevelType::SuperHard: impact = superHardImpact; break;
    }
    const float stage = static_cast<float>(level.stageNum);
    // With the default settings stage 10 lies a quarter period past the phase shift, so the sine
    // is 1 and a Normal level gets 0.6 + 0.001 + 0.15 = 0.751.
    const float angle = (stage - phaseShift) * kTwoPi / period;
    const float wave = static_cast<float>(std::sin(static_cast<double>(angle)));
    return initialBaseDifficulty + globalTrendRate * stage + amplitude * wave + impact;
}

float LevelBalancer::CalculateCDS(LevelData& level, float minMV, float maxMV) const {
    if (level.botAttempts.empty()) return 0;
    const auto L = WonMoves(level);
    const float won = static_cast<float>(L.size());
    const float total = static_cast<float>(level.botAttempts.size());
    float sum = 0;
    for (float m : L) sum += m;
    level.awmr = (won > 0 && level.currentMoves != 0) ? (sum / won) / static_cast<float>(level.currentMoves) : 0;
    level.wr = won / total;
    const float mv = L.size() >= 2 ? SampleVariance(L) : 0;
    level.normalisedMv = minMV < maxMV ? (mv - minMV) / (maxMV - minMV) : 0;
    // By the default weights, a limit of 20 with wins in 14 and 16 moves and two losses gives awmr
    // 0.75 and wr 0.5; with a normalisedMv of 0.5, cds is 0.375 + 0.2 + 0.05 = 0.625.
    level.cds = w1_awmr * level.awmr + w2_wr * (1 - level.wr) + w3_mv * level.normalisedMv;
    return level.cds;
}

int LevelBalancer::CalculateNewMoves(const LevelData& level) const {
    // A level harder than its target gains moves, an easier one loses some: cds 0.625 against tds
    // 0.751 turns 20 moves into 19.496, rounded to 19.
    float raw = (kAdjustmentSensitivity * (level.cds - level.tds) + 1) * static_cast<float>(level.currentMoves);
    // A figure that is no number (a weight or sensitivity of NaN or infinity) keeps
    // the level's limit: the clamp below cannot bound a NaN.
    if (!std::isfinite(raw)) raw = static_cast<float>(level.currentMoves);
    raw = std::clamp(raw, 5.0f, 100.0f);
    return static_cast<int>(std::nearbyint(raw));  // halves to the even neighbour
}

std::vector<int> ProposeMoreMovesForNeverWon(LevelBalancer& balancer) {
    std::vector<int> neverWon;
    for (LevelData& l : balancer.allLevels) {
        if (l.botAttempts.empty() || l.wr > 0) continue;
        LevelData hardest = l;
        hardest.cds = 1;
        // The cap is applied last, so a level already at 100 stays there. At 40 moves and tds 0.7
        // the formula gives 42, which beats 40 + 1.
        l.newMoves = std::min(100, std::max(balancer.CalculateNewMoves(hardest), l.currentMoves + 1));
        neverWon.push_back(l.stageNum);
    }
    return neverWon;
}

std::string BalanceRecord(std::string_view log, std::string_view table) {
    // FNV-1a over both texts, apart: a record of which log made which table.
    auto fnv = [](std::string_view text) {
        uint64_t h = 1469598103934665603ull;
        // Reading the bytes as unsigned keeps values above 127 from being sign-extended into the
        // upper bits of h.
        for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
        return h;
    };
    char buf[64];
    std::snprintf(buf, sizeof buf, "log %016llx table %016llx\n", static_cast<unsigned long long>(fnv(log)),
                  static_cast<unsigned long long>(fnv(table)));
    return buf;
}

