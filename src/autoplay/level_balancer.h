#pragma once
// The difficulty balancer: rates each level from the automatic player's plays
// (observed difficulty, cds) against where it stands in the game (target
// difficulty, tds) and proposes a move limit that closes the gap. 32-bit floats
// throughout, so that its figures match the designers' spreadsheet.

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene.h"

enum class LevelType { Normal = 0, OneShot = 1, Hard = 2, SuperHard = 3 };

struct LevelAttemptData {
    int movesUsed = 0;
    bool won = false;
};

struct LevelData {
    int stageNum = 0;
    LevelType levelType = LevelType::Normal;
    int currentMoves = 0;
    std::vector<LevelAttemptData> botAttempts;
    float awmr = 0;
    float wr = 0;
    float normalisedMv = 0;
    float cds = 0;
    float tds = 0;
    int newMoves = 0;
};

class LevelBalancer : public tav::Component {
public:
    // Global Balancing Parameters
    float initialBaseDifficulty = 0.6f;
    float globalTrendRate = 0.0001f;
    float amplitude = 0.15f;
    float period = 20;
    float phaseShift = 5;
    float kAdjustmentSensitivity = 0.2f;
    // Level Type Impacts
    float normalImpact = 0;
    float oneShotImpact = 0.05f;
    float hardImpact = 0.15f;
    float superHardImpact = 0.25f;
    // CDS Weights
    float w1_awmr = 0.5f;
    float w2_wr = 0.4f;
    float w3_mv = 0.1f;
    // Level Data
    std::vector<LevelData> allLevels;

    void RecalculateAllLevels();
    float CalculateTDS(const LevelData& level) const;
    float CalculateCDS(LevelData& level, float minMV, float maxMV) const;
    int CalculateNewMoves(const LevelData& level) const;
};

// Sample variance (n - 1 in the denominator) of at least two values.
float SampleVariance(const std::vector<float>& values);

// The balance tool's rule for a level that no play won: by the numbers it rates
// as easy (its cds is about w2_wr, 0.4) although it is the hardest there is, and
// its proposal would take moves away, so that it would never be won. It is
// proposed as the hardest level instead (cds 1), with at least one move more.
// Returns the numbers of the levels so proposed. Call after RecalculateAllLevels.
std::vector<int> ProposeMoreMovesForNeverWon(LevelBalancer& balancer);

// The record that `balance --write` keeps beside the table: which result log made
// which table, so that writing again from the same log changes nothing (the rule
// above would otherwise add a move to a never-won level at every run).
std::string BalanceRecord(std::string_view log, std::string_view table);

