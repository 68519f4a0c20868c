// `tavorin balance`: rates every level from the automatic player's result log,
// prints a table, draws a chart of target and observed difficulty, and with
// --write puts the proposed move limits into the level table.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>

#include "app/app.h"
#include "autoplay/level_balancer.h"
#include "autoplay/result_log.h"
#include "board/level_table.h"
#include "level/match3_content.h"
#include "platform/files.h"
#include "platform/services.h"
#ifdef TAVORIN_HAVE_SDL
#include "platform/sdl/sdl_backend.h"

using tav::AssetRoot;
using tav::OutputTarget;
using tav::Problem;
using tav::Problems;
using tav::ReadInputFile;
using tav::ReadInputFileIfAny;
using tav::Result;
using tav::WriteOutputFile;
#endif

namespace {

// Joins the result log to the level table, has LevelBalancer rate the levels, then reports the
// ratings and, if asked, writes new limits. Command-line values land in one global options object
// that RunBalance reads after parsing. Control then runs in a fixed order: read both inputs, fill
// the balancer with one record per table level, recalculate, raise proposals for levels never won,
// and only then print, chart and write. The printing, chart and write steps share the balancer's
// level records, so they depend on that calculation having run. Levels without plays stay in the
// records but get no rating and no new limit.
struct BalanceOptions {
    // An empty string stands for the default, which is worked out at run time: the log and table
    // paths in ReadBalanceInputs, the chart path in RunBalance.
    std::string results, levels, chart;
    bool write = false;
    // Taken from a fresh LevelBalancer, so the balancer's own default applies when the option is
    // not given.
    float sensitivity = LevelBalancer{}.kAdjustmentSensitivity;
};
// The registered options write straight into these fields, so the object must outlive the parse.
// It is defined above balanceCommand and so is initialised before it.
BalanceOptions g_balance;

// The table stores difficulty as an index into the content's difficulty list, and the type is
// chosen by the name found there. An index outside the list, or a name not matched below, gives
// Normal, so renaming a difficulty in the content silently turns its levels into Normal ones.
LevelType TypeOf(int difficulty, const Match3Content& content) {
    if (difficulty < 0 || difficulty >= static_cast<int>(content.difficultyLevels.size())) return LevelType::Normal;
    const std::string& name = content.difficultyLevels[difficulty].name;
    if (name == "One Shot") return LevelType::OneShot;
    if (name == "Hard") return LevelType::Hard;
    // Both spellings are accepted; the comparison is exact, including case.
    if (name == "Super Hard" || name == "SuperHard") return LevelType::SuperHard;
    return LevelType::Normal;
}

const char* TypeName(LevelType t) {
    switch (t) {
        case LevelType::OneShot: return "OneShot";
        case LevelType::Hard: return "Hard";
        case LevelType::SuperHard: return "SuperHard";
        default: return "Normal";
    }
}

// Used for the SVG's size and for the PNG drawn from it, so both pictures have the same
// proportions.
constexpr int kChartWidth = 1200, kChartHeight = 500;
// The chart shows difficulties in this range; values outside it sit on its edge.
constexpr float kChartLowest = -0.5f, kChartHighest = 2.0f;

// Plays in the log are the sole test, so a level that was played but never won still counts as
// played.
bool Played(const LevelData& l) { return !l.botAttempts.empty(); }
// The Played test matters: without it a level with no plays and a win rate of 0 would be marked as
// never won.
bool NeverWon(const LevelData& l) { return Played(l) && l.wr <= 0; }

// A line chart of tds and cds over the levels. The observed line has a gap where a
// level was not played; a level never won is marked at the top, not drawn as easy.
// Its size grows with the levels only: the scale is bounded whatever the data.
std::string ChartSvg(const std::vector<LevelData>& levels) {
    const int W = kChartWidth, H = kChartHeight, left = 60, right = 20, top = 40, bottom = 50;
    // NaN and infinities become 0 rather than an edge value, because they would otherwise spoil
    // the scale and put unusable coordinates into the SVG.
    auto bounded = [](float v) { return std::isfinite(v) ? std::clamp(v, kChartLowest, kChartHighest) : 0.0f; };
    // The range starts at 0 to 1 and can only widen, to -0.5 to 2 at most. So hi - lo is at least
    // 1 and Y never divides by zero, even with no levels.
    float lo = 0, hi = 1;
    for (auto& l : levels) {
        // An unplayed level has no observed value, so lo is passed in its place and leaves the
        // minimum as it was; the next line does the same with hi.
        lo = std::min({lo, bounded(l.tds), Played(l) ? bounded(l.cds) : lo});
        hi = std::max({hi, bounded(l.tds), Played(l) ? bounded(l.cds) : hi});
    }
    const int first = levels.empty() ? 0 : levels.front().stageNum;
    // At least one above first, so that X does not divide by zero for a table of one level. Taking
    // front and back as the ends relies on ascending levels, the order in which FillBalancer adds
    // them.
    const int last = levels.empty() ? 1 : std::max(levels.back().stageNum, first + 1);
    // Maps level numbers, not positions in the list, so missing numbers leave room on the axis.
    // The plot is 1200 - 60 - 20 = 1120 wide: with levels 1 to 11, level 6 lands at 60 + 1120 * 5
    // / 10 = 620.
    auto X = [&](int stage) { return left + (W - left - right) * (double(stage) - first) / (double(last) - first); };
    // SVG's y grows downwards, hence hi - v. The plot is 500 - 40 - 50 = 410 high: with a range of
    // 0 to 1, the value 1 is at 40, 0.5 at 245 and 0 at 450.
    auto Y = [&](float v) { return top + (H - top - bottom) * double(hi - bounded(v)) / (hi - lo); };
    std::ostringstream s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << W << "\" height=\"" << H << "\" viewBox=\"0 0 " << W
      << " " << H << "\" font-family=\"sans-serif\" font-size=\"14\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#fffdf7\"/>\n"
      << "<text x=\"" << left << "\" y=\"24\" font-size=\"18\">Target (tds) and observed (cds) difficulty by level</text>\n";
    // Grid lines every tenth, counted in whole tenths so that the loop always ends.
    for (int tenth = static_cast<int>(std::ceil(lo * 10)); tenth <= static_cast<int>(std::floor(hi * 10)); ++tenth) {
        // The bounds are rounded inwards, so no grid line falls outside the plot: a highest value
        // of 1.37 gives 13 as the last tenth, drawn at 1.3.
        const float v = tenth / 10.0f;
        s << "<line x1=\"" << left << "\" x2=\"" << W - right << "\" y1=\"" << Y(v) << "\" y2=\"" << Y(v)
          << "\" stroke=\"#e5dccb\"/><text x=\"" << left - 8 << "\" y=\"" << Y(v) + 5 << "\" text-anchor=\"end\">"
          << v << "</text>\n";
    }
    // About ten level numbers along the bottom, whatever the numbers.
    const long step = std::max(1L, (static_cast<long>(last) - first) / 10);
    // The last level gets a label even when the step misses it. For levels 1 to 48 the step is 47
    // / 10 = 4, which labels 1, 5, 9 up to 45, and then 48 is added.
    for (auto& l : levels)
        if ((static_cast<long>(l.stageNum) - first) % step == 0 || &l == &levels.back())
            s << "<text x=\"" << X(l.stageNum) << "\" y=\"" << H - bottom + 20 << "\" text-anchor=\"middle\">"
              << l.stageNum << "</text>\n";
    auto legend = [&](const char* colour, const char* label, int row) {
        s << "<rect x=\"" << W - 190 << "\" y=\"" << top + row * 22 << "\" width=\"16\" height=\"4\" fill=\"" << colour
          << "\"/><text x=\"" << W - 168 << "\" y=\"" << top + row * 22 + 6 << "\">" << label << "</text>\n";
    };
    // One polyline per run of levels that have a value.
    auto line = [&](const char* colour, auto value, auto shown) {
        // True while a polyline's points attribute is still unfinished. It must be closed at each
        // gap and once more after the loop, or the SVG would be malformed.
        bool open = false;
        for (auto& l : levels) {
            if (!shown(l)) {
                if (open) s << "\"/>\n";
                open = false;
                continue;
            }
            if (!open) s << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"2\" points=\"";
            open = true;
            s << X(l.stageNum) << "," << Y(value(l)) << " ";
        }
        if (open) s << "\"/>\n";
    };
    line("#1f77b4", [](const LevelData& l) { return l.tds; }, [](const LevelData&) { return true; });
    // Never-won levels break this line just as unplayed ones do; the markers below show them
    // instead.
    line("#d62728", [](const LevelData& l) { return l.cds; }, [](const LevelData& l) { return Played(l) && !NeverWon(l); });
    legend("#1f77b4", "tds (target)", 0);
    legend("#d62728", "cds (observed)", 1);
    bool anyNeverWon = false;
    for (auto& l : levels)
        if (NeverWon(l)) {
            anyNeverWon = true;
            s << "<path d=\"M" << X(l.stageNum) - 5 << "," << top - 2 << " h10 l-5,9 z\" fill=\"#7b2d8b\"/>\n";
        }
    // The legend entry sits in the third row and appears only when a marker was drawn.
    if (anyNeverWon)
        s << "<path d=\"M" << W - 190 << "," << top + 40 << " h12 l-6,10 z\" fill=\"#7b2d8b\"/><text x=\"" << W - 168
          << "\" y=\"" << top + 50 << "\">never won</text>\n";
    s << "<text x=\"" << (W / 2) << "\" y=\"" << H - 12 << "\" text-anchor=\"middle\">level</text>\n</svg>\n";
    return s.str();
}

void PrintTable(const std::vector<LevelData>& levels) {
    std::printf("%5s  %-9s  %5s  %8s  %6s  %6s  %6s  %5s  %8s\n", "level", "type", "plays", "win rate", "awmr", "cds",
                "tds", "moves", "proposed");
    // Unplayed levels count in neither number, so the closing line compares close levels with
    // rated ones, not with the whole table.
    int near = 0, rated = 0;
    for (auto& l : levels) {
        if (!Played(l)) {
            // The target and the current limit do not depend on plays and are still shown; the
            // observed columns and the proposal get dashes.
            std::printf("%5d  %-9s  %5d  %8s  %6s  %6s  %6.3f  %5d  %8s\n", l.stageNum, TypeName(l.levelType), 0, "-",
                        "-", "-", l.tds, l.currentMoves, "-");
            continue;
        }
        ++rated;
        // The comparison adds 1 or 0. A cds of 0.52 against a tds of 0.50 counts as near, 0.60
        // does not.
        near += std::fabs(l.cds - l.tds) <= 0.05f;
        std::printf("%5d  %-9s  %5zu  %7.1f%%  %6.3f  %6.3f  %6.3f  %5d  %8d\n", l.stageNum, TypeName(l.levelType),
                    l.botAttempts.size(), 100.0 * l.wr, l.awmr, l.cds, l.tds, l.currentMoves, l.newMoves);
    }
    std::printf("balance: %d of %d rated levels have cds within 0.05 of tds\n", near, rated);
}

// A chart that cannot be written is reported but does not change the exit code or stop a later
// --write. The PNG is drawn from the SVG file on disk, so it is tried only after that file was
// written.
void WriteChart(const std::string& chartPath, const std::vector<LevelData>& levels) {
    if (Problems p = WriteOutputFile(chartPath, ChartSvg(levels)); !p.empty()) {
        std::fprintf(stderr, "tavorin balance: the chart is not written: %s\n", p.Describe().c_str());
        return;
    }
    std::printf("balance: chart written to %s\n", chartPath.c_str());
#ifdef TAVORIN_HAVE_SDL
    // The same chart as a picture, where the build can draw SVG.
    const std::string pngPath = std::filesystem::path(chartPath).replace_extension(".png").string();
    // The target is checked first, and drawing is skipped when it is refused; a failure here
    // prints nothing.
    if (OutputTarget(pngPath) && tav::sdl::SvgFileToPng(chartPath, pngPath, kChartWidth, kChartHeight))
        std::printf("balance: chart drawn to %s\n", pngPath.c_str());
#endif
}

// The first of TABLE.bak, TABLE.bak.2, TABLE.bak.3 ... that does not exist yet:
// every run that changes the table keeps the table it changed.
std::string FreeBackupName(const std::string& tablePath) {
    // With an error code the status query does not throw. It looks at the link itself, so a
    // dangling symbolic link also counts as a taken name.
    std::error_code ec;
    std::string name = tablePath + ".bak";
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(name, ec)); ++n)
        name = tablePath + ".bak." + std::to_string(n);
    return name;
}

// Writes the proposed limits of the played levels into the table; 0, or 1 with a
// message, and then the table is unchanged.
int WriteLimits(const std::string& tablePath, const std::string& tableText, const std::string& logText,
                const std::vector<LevelData>& levels) {
    const std::string recordPath = tablePath + ".balance";
    // The record file sits beside the table and remembers the log and the table as the last
    // --write left them. A record that cannot be read does not stop the run; it only means that no
    // match is found.
    auto record = ReadInputFileIfAny(recordPath);
    if (record && *record == BalanceRecord(logText, tableText)) {
        std::printf("balance: %s already holds the limits proposed from this result log; nothing written\n",
                    tablePath.c_str());
        return 0;
    }
    std::map<int, int> limits;
    // Only limits that really change go into the map, so unplayed levels keep the limit they have.
    for (auto& l : levels)
        if (Played(l) && l.newMoves != l.currentMoves) limits[l.stageNum] = l.newMoves;
    const std::string newTable = WithMoveLimits(tableText, limits);
    if (newTable != tableText) {
        const std::string backup = FreeBackupName(tablePath);
        // The copy must exist before the table is touched. If writing the table then fails, the
        // copy stays, and the next run picks the next free name.
        if (Problems p = WriteOutputFile(backup, tableText); !p.empty()) {
            std::fprintf(stderr, "tavorin balance: cannot keep a copy of the table (%s); nothing written.\n",
                         p.Describe().c_str());
            return 1;
        }
        if (Problems p = WriteOutputFile(tablePath, newTable); !p.empty()) {
            std::fprintf(stderr, "tavorin balance: the table is unchanged: %s\n", p.Describe().c_str());
            return 1;
        }
        std::printf("balance: %zu move limits written to %s (old table kept as %s)\n", limits.size(),
                    tablePath.c_str(), backup.c_str());
    } else {
        std::printf("balance: no move limit to change in %s\n", tablePath.c_str());
    }
    // Made from newTable, not tableText, because the next run compares against the table as it is
    // now. A failure here is only reported: the table has already been dealt with, so the result
    // stays 0.
    if (Problems p = WriteOutputFile(recordPath, BalanceRecord(logText, newTable)); !p.empty())
        std::fprintf(stderr, "tavorin balance: %s (a second --write from this log would change the table again)\n",
                     p.Describe().c_str());
    return 0;
}

// The balancer's records, one per level of the table, with the plays of the log.
void FillBalancer(LevelBalancer& balancer, const std::map<int, TableLevel>& table, const AutoplayHistory& history) {
    // Loaded once, as every level's type is looked up in it.
    const Match3Content content = Match3ContentFromAssets();
    for (auto& [number, t] : table) {
        // Only the inputs are set here. Win rate, cds, tds and the new limit must come from the
        // balancer afterwards.
        LevelData d;
        d.stageNum = number;
        d.levelType = TypeOf(t.level.difficulty, content);
        d.currentMoves = t.level.moveNumber;
        // A level absent from the log gives a null pointer and keeps an empty list of attempts,
        // which Played reads as not played.
        if (auto* plays = history.Find(number))
            for (auto& p : *plays) d.botAttempts.push_back({p.movesUsed, p.won});
        balancer.allLevels.push_back(std::move(d));
    }
}

// The result log and the level table a balance reads, both read whole.
struct BalanceInputs {
    std::string resultsPath, tablePath;
    // The raw texts are kept beside their parsed forms because WriteLimits edits the table's text,
    // backs it up unchanged and builds the record from both.
    std::string logText, tableText;
    AutoplayHistory history;
    std::map<int, TableLevel> table;
};

// Reads the result log and the table; nothing when either cannot be used (a message
// said why). Lines of the table that cannot be read, and levels of the log that are
// not in the table, are left out with a message each.
std::optional<BalanceInputs> ReadBalanceInputs(const BalanceOptions& o) {
    BalanceInputs in;
    in.resultsPath = o.results.empty() ? AutoplayResultPath() : o.results;
    in.tablePath = o.levels.empty() ? AssetRoot() + "/levels.csv" : o.levels;

    auto logText = ReadInputFile(in.resultsPath);
    // A read failure is carried over into the history's result, so one check handles both an
    // unreadable file and an unparsable one.
    auto history = logText ? ParseAutoplayHistory(*logText) : Result<AutoplayHistory>(logText.problems());
    if (!history) {
        std::fprintf(stderr, "tavorin balance: the result log is not usable: %s; nothing written.\n",
                     history.problems().In(in.resultsPath).Describe().c_str());
        return std::nullopt;
    }
    auto tableText = ReadInputFile(in.tablePath);
    if (!tableText) {
        std::fprintf(stderr, "tavorin balance: %s\n", tableText.Describe().c_str());
        return std::nullopt;
    }
    // Unlike the log, a table with faulty lines does not end the run: the problems are printed and
    // the levels that were read are used.
    auto table = ReadLevelTable(*tableText);
    for (const Problem& p : table.problems().In(in.tablePath))
        std::fprintf(stderr, "tavorin balance: %s; skipped.\n", p.Describe().c_str());
    for (auto& [level, plays] : history->levels())
        if (!table->count(level) && !plays.empty())
            std::fprintf(stderr, "tavorin balance: level %d is in the result log but not in the table; skipped.\n", level);
    in.logText = std::move(*logText);
    in.tableText = std::move(*tableText);
    in.history = std::move(*history);
    in.table = std::move(*table);
    return in;
}

int RunBalance(const GlobalOptions&) {
    const BalanceOptions& o = g_balance;
    // A NaN compares false with both ends of a range, so a bounds check alone may let it through,
    // and it would then spread into the proposals. Exit code 2 marks a bad option, 1 an unusable
    // input or a failed write.
    if (!std::isfinite(o.sensitivity)) {
        std::fprintf(stderr, "tavorin balance: --sensitivity wants a number from 0 to 5\n");
        return 2;
    }
    const std::optional<BalanceInputs> in = ReadBalanceInputs(o);
    if (!in) return 1;

    LevelBalancer balancer;
    // Must be set before the recalculation for the option to have an effect.
    balancer.kAdjustmentSensitivity = o.sensitivity;
    FillBalancer(balancer, in->table, in->history);
    balancer.RecalculateAllLevels();
    // Runs after the recalculation, since it needs the win rates, and before the output, so that
    // the table and WriteLimits see the raised proposals.
    const std::vector<int> neverWon = ProposeMoreMovesForNeverWon(balancer);

    PrintTable(balancer.allLevels);
    if (!neverWon.empty()) {
        std::string list;
        for (int level : neverWon) list += " " + std::to_string(level);
        std::printf("balance: never won, so proposed with more moves:%s\n", list.c_str());
    }
    // For a log at data/AutoplayResult.csv the default is data/balance-chart.svg.
    WriteChart(o.chart.empty() ? (std::filesystem::path(in->resultsPath).parent_path() / "balance-chart.svg").string()
                               : o.chart,
               balancer.allLevels);
    return o.write ? WriteLimits(in->tablePath, in->tableText, in->logText, balancer.allLevels) : 0;
}

// Constructed at program start, which registers the subcommand; the lambda binds the options and
// hands back RunBalance as the action to run.
SubcommandRegistration balanceCommand(
    "balance", "Rate the levels from the automatic player's results and propose move limits", [](CLI::App& app) {
        app.add_option("--results", g_balance.results, "Result log (default: the data directory's AutoplayResult.csv)");
        app.add_option("--levels", g_balance.levels,
                       "Level table (default: the shipped levels.csv); a symbolic link is written through to its file");
        app.add_option("--chart", g_balance.chart, "Where to write the SVG chart (default: beside the result log)");
        app.add_flag("--write", g_balance.write,
                     "Write the proposed move limits into the level table, keeping the old table as TABLE.bak "
                     "(then .bak.2, .bak.3, ...); a second --write from the same log changes nothing");
        app.add_option("--sensitivity", g_balance.sensitivity,
                       "How strongly a proposed limit follows the gap between cds and tds (0 to 5, default 0.2)")
            ->check(CLI::Range(0.0f, 5.0f));
        return SubcommandRun(RunBalance);
    });

}  // namespace
