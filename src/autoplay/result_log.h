#pragma once
// The automatic player's result log, "/AutoplayResult.csv" in the data directory.
//
// No header; one line per level in the order levels were first logged: the level
// number, then for each play of that level the moves used and "True" or "False".
//   12,17,True,25,False,20,True

#include <string>
#include <utility>
#include <vector>

#include "platform/problems.h"

struct AutoplayPlay {
    int movesUsed = 0;
    bool won = false;
    friend bool operator==(const AutoplayPlay&, const AutoplayPlay&) = default;
};

// Level number -> its plays, in the order the levels appear in the file.
class AutoplayHistory {
public:
    struct Level {
        int number = 0;
        std::vector<AutoplayPlay> plays;
    };
    // Replaces the plays of a level already present (keeping its place), or appends it.
    void Set(int level, std::vector<AutoplayPlay> plays);
    const std::vector<AutoplayPlay>* Find(int level) const;
    const std::vector<Level>& levels() const { return levels_; }
    size_t size() const { return levels_.size(); }

private:
    std::vector<Level> levels_;
};

std::string AutoplayResultPath();  // DataDirectory() + "/AutoplayResult.csv"

// No play can use more moves than this (the balancer never proposes more than 100).
constexpr int kMostMovesInALog = 1000;

// Appends one play to the level's last line, or a new line for the level.
// The file is rewritten through a temporary file, so a crash never leaves half a
// log; a log that cannot be read whole is left alone (nothing is lost).
bool SaveAutoplayResult(const std::string& path, int levelNumber, int movesUsed, bool win);

// The text of a log with plays appended as the game appends them, one by one:
// each to its level's last line, or as a new line for a level not in it yet.
std::string AppendAutoplayPlays(const std::string& text, const std::vector<std::pair<int, AutoplayPlay>>& plays);

// Reads the whole log. A byte-order mark is skipped; blank lines and lines of
// fewer than three fields are skipped; a later line of a level replaces an
// earlier one. A number or outcome that does not parse, or a move count below 0
// or above kMostMovesInALog, fails the whole read: its problem names the line
// and the field.
tav::Result<AutoplayHistory> LoadAutoplayHistory(const std::string& path);
tav::Result<AutoplayHistory> ParseAutoplayHistory(const std::string& text);

// Rewrites the whole log from a history, one line per level in its order.
bool UpdatAutoplayHistory(const std::string& path, const AutoplayHistory& data);
std::string FormatAutoplayHistory(const AutoplayHistory& data);

