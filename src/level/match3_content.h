#pragma once
// The level scene's values that are content rather than code, read from
// assets/data/match3.json: the idle time before a hint, the difficulty themes
// and rewards, the prices of extra moves and the reward factors, the match
// options, and the in-game boosters' prices and opening levels.

#include <string>
#include <vector>

#include "platform/problems.h"

#include "level/difficulty_levels.h"

struct Match3Content {
    float timeBetweenMoves = 5.0f;
    std::vector<DifficultyLevels> difficultyLevels;
    std::vector<int> requiredCoinsList;
    bool extraMovesFromPurchases = false;
    // How groups of four (five or more) of one colour are classified: restricted,
    // only lines and squares of four (lines, L and T shapes of five) make specials.
    bool restrictFourPieceMatches = false;
    bool restrictFivePieceMatches = false;
    float LevelCompleteScoreMultiplier = 1.0f;
    float movesLeftScoreMultiplier = 1.0f;
    // One entry per in-game booster (hammer, broom, kettle bell, fan, glove): the
    // coins that buy three of it, and the first level whose bar offers it. Empty
    // when the file gives none.
    std::vector<int> boosterPrices;
    std::vector<int> boostersOpeningLevel;
};

// Reads the content from JSON text into `out`. A value of the wrong kind is a
// problem naming the file and the field, logged, and skipped (the value already in
// `out` stays); a text that is not JSON at all gives the defaults. Returns the
// problems: empty when everything was read.
tav::Problems ParseMatch3Content(const std::string& jsonText, Match3Content& out,
                            const std::string& sourceName = "data/match3.json");

// The shipped content ("data/match3.json"); the defaults, with a log line, when
// the asset is missing or broken.
Match3Content Match3ContentFromAssets();

