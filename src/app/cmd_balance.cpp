// `tavorin balance`: rates every level from the automatic player's result log,
// prints a table, draws a chart of target and observed difficulty, and with
// --write puts the proposed move limits into the level table.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/app.h"
#include "autoplay/level_balancer.h"
#include "autoplay/result_log.h"
#include "board/level_table.h"
#include "level/match3_content.h"
#include "platform/services.h"
#ifdef TAVORIN_HAVE_SDL
#include "platform/sdl/sdl_backend.h"
#endif

namespace tav {

namespace {

struct BalanceOptions {
    std::string results, levels, chart;
    bool write = false;
    float sensitivity = LevelBalancer{}.kAdjustmentSensitivity;
};
BalanceOptions g_balance;

// What the balancer needs of one table line: number, move limit, difficulty.
struct TableLevel {
    int number = 0, moves = 0, difficulty = 0;
    size_t line = 0;  // index into the table's lines
};

LevelType TypeOf(int difficulty, const Match3Content& content) {
    if (difficulty < 0 || difficulty >= static_cast<int>(content.difficultyLevels.size())) return LevelType::Normal;
    const std::string& name = content.difficultyLevels[difficulty].name;
    if (name == "One Shot") return LevelType::OneShot;
    if (name == "Hard") return LevelType::Hard;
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

constexpr int kChartWidth = 1200, kChartHeight = 500;

// A line chart of tds and cds over the levels.
std::string ChartSvg(const std::vector<LevelData>& levels) {
    const int W = kChartWidth, H = kChartHeight, left = 60, right = 20, top = 40, bottom = 50;
    float lo = 0, hi = 1;
    for (auto& l : levels) lo = std::min({lo, l.tds, l.cds}), hi = std::max({hi, l.tds, l.cds});
    const int first = levels.empty() ? 0 : levels.front().stageNum;
    const int last = levels.empty() ? 1 : std::max(levels.back().stageNum, first + 1);
    auto X = [&](int stage) { return left + (W - left - right) * double(stage - first) / (last - first); };
    auto Y = [&](float v) { return top + (H - top - bottom) * double(hi - v) / (hi - lo); };
    std::ostringstream s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << W << "\" height=\"" << H << "\" viewBox=\"0 0 " << W
      << " " << H << "\" font-family=\"sans-serif\" font-size=\"14\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#fffdf7\"/>\n"
      << "<text x=\"" << left << "\" y=\"24\" font-size=\"18\">Target (tds) and observed (cds) difficulty by level</text>\n";
    for (float v = std::ceil(lo * 10) / 10; v <= hi + 1e-4f; v += 0.1f)
        s << "<line x1=\"" << left << "\" x2=\"" << W - right << "\" y1=\"" << Y(v) << "\" y2=\"" << Y(v)
          << "\" stroke=\"#e5dccb\"/><text x=\"" << left - 8 << "\" y=\"" << Y(v) + 5 << "\" text-anchor=\"end\">"
          << std::round(v * 10) / 10 << "</text>\n";
    for (auto& l : levels)
        if (l.stageNum % 10 == 0 || &l == &levels.front() || &l == &levels.back())
            s << "<text x=\"" << X(l.stageNum) << "\" y=\"" << H - bottom + 20 << "\" text-anchor=\"middle\">"
              << l.stageNum << "</text>\n";
    auto line = [&](const char* colour, auto value, const char* label, int row) {
        s << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"2\" points=\"";
        for (auto& l : levels) s << X(l.stageNum) << "," << Y(value(l)) << " ";
        s << "\"/>\n<rect x=\"" << W - 190 << "\" y=\"" << top + row * 22 << "\" width=\"16\" height=\"4\" fill=\""
          << colour << "\"/><text x=\"" << W - 168 << "\" y=\"" << top + row * 22 + 6 << "\">" << label << "</text>\n";
    };
    line("#1f77b4", [](const LevelData& l) { return l.tds; }, "tds (target)", 0);
    line("#d62728", [](const LevelData& l) { return l.cds; }, "cds (observed)", 1);
    s << "<text x=\"" << (W / 2) << "\" y=\"" << H - 12 << "\" text-anchor=\"middle\">level</text>\n</svg>\n";
    return s.str();
}

int RunBalance(const GlobalOptions&) {
    const BalanceOptions& o = g_balance;
    const std::string resultsPath = o.results.empty() ? AutoplayResultPath() : o.results;
    const std::string tablePath = o.levels.empty() ? AssetRoot() + "/levels.csv" : o.levels;

    auto history = LoadAutoplayHistory(resultsPath);
    if (!history) {
        std::fprintf(stderr, "tavorin balance: the result log is not usable: %s; nothing written.\n",
                     history.Describe().c_str());
        return 1;
    }
    auto tableText = ReadTextFile(tablePath);
    if (!tableText) {
        std::fprintf(stderr, "tavorin balance: cannot read the level table %s\n", tablePath.c_str());
        return 1;
    }

    // The table's lines, keeping their endings so that --write changes nothing else.
    std::vector<std::string> lines;
    {
        size_t start = 0;
        while (start < tableText->size()) {
            size_t nl = tableText->find('\n', start);
            size_t end = nl == std::string::npos ? tableText->size() : nl + 1;
            lines.push_back(tableText->substr(start, end - start));
            start = end;
        }
    }
    const Match3Content content = Match3ContentFromAssets();
    std::map<int, TableLevel> table;  // the last line of a number wins
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string body = lines[i];
        while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
        if (body.empty()) continue;
        const auto fields = SplitFields(body);
        auto number = ParseTableInt(fields[0]);
        LevelLineFault fault;
        auto parsed = ParseLevelLine(fields, fault);
        if (!number || !parsed) {
            std::fprintf(stderr, "tavorin balance: %s line %zu is malformed (field %d); skipped.\n", tablePath.c_str(),
                         i + 1, fault.field);
            continue;
        }
        table[*number] = {*number, parsed->moveNumber, parsed->difficulty, i};
    }

    LevelBalancer balancer;
    balancer.kAdjustmentSensitivity = o.sensitivity;
    for (auto& [number, t] : table) {
        LevelData d;
        d.stageNum = number;
        d.levelType = TypeOf(t.difficulty, content);
        d.currentMoves = t.moves;
        if (auto* plays = history->Find(number))
            for (auto& p : *plays) d.botAttempts.push_back({p.movesUsed, p.won});
        balancer.allLevels.push_back(std::move(d));
    }
    for (auto& [level, plays] : history->levels())
        if (!table.count(level) && !plays.empty())
            std::fprintf(stderr, "tavorin balance: level %d is in the result log but not in the table; skipped.\n", level);
    balancer.RecalculateAllLevels();

    // A level that no play won rates as easy (its cds is w2_wr, about 0.4) although it is
    // the hardest there is, and its proposal would take moves away, so that it is never
    // won. It is proposed as the hardest level instead (cds 1), and gets at least one move.
    std::string neverWon;
    for (auto& l : balancer.allLevels) {
        if (l.botAttempts.empty() || l.wr > 0) continue;
        LevelData hardest = l;
        hardest.cds = 1;
        l.newMoves = std::min(100, std::max(balancer.CalculateNewMoves(hardest), l.currentMoves + 1));
        neverWon += " " + std::to_string(l.stageNum);
    }

    std::printf("%5s  %-9s  %5s  %8s  %6s  %6s  %6s  %5s  %8s\n", "level", "type", "plays", "win rate", "awmr", "cds",
                "tds", "moves", "proposed");
    int near = 0, rated = 0;
    for (auto& l : balancer.allLevels) {
        if (l.botAttempts.empty()) {
            std::printf("%5d  %-9s  %5d  %8s  %6s  %6s  %6.3f  %5d  %8s\n", l.stageNum, TypeName(l.levelType), 0, "-",
                        "-", "-", l.tds, l.currentMoves, "-");
            continue;
        }
        ++rated;
        near += std::fabs(l.cds - l.tds) <= 0.05f;
        std::printf("%5d  %-9s  %5zu  %7.1f%%  %6.3f  %6.3f  %6.3f  %5d  %8d\n", l.stageNum, TypeName(l.levelType),
                    l.botAttempts.size(), 100.0 * l.wr, l.awmr, l.cds, l.tds, l.currentMoves, l.newMoves);
    }
    std::printf("balance: %d of %d rated levels have cds within 0.05 of tds\n", near, rated);
    if (!neverWon.empty())
        std::printf("balance: never won, so proposed with more moves:%s\n", neverWon.c_str());

    const std::string chartPath =
        o.chart.empty() ? (std::filesystem::path(resultsPath).parent_path() / "balance-chart.svg").string() : o.chart;
    {
        std::ofstream chart(chartPath, std::ios::trunc);
        if (chart << ChartSvg(balancer.allLevels))
            std::printf("balance: chart written to %s\n", chartPath.c_str());
        else
            std::fprintf(stderr, "tavorin balance: cannot write the chart %s\n", chartPath.c_str());
    }
#ifdef TAVORIN_HAVE_SDL
    // The same chart as a picture, where the build can draw SVG.
    const std::string pngPath = std::filesystem::path(chartPath).replace_extension(".png").string();
    if (sdl::SvgFileToPng(chartPath, pngPath, kChartWidth, kChartHeight))
        std::printf("balance: chart drawn to %s\n", pngPath.c_str());
#endif

    if (!o.write) return 0;
    // Only levels that were played get a new limit; everything else stays as it was.
    int changed = 0;
    for (auto& l : balancer.allLevels) {
        if (l.botAttempts.empty() || l.newMoves == l.currentMoves) continue;
        std::string& line = lines[table[l.stageNum].line];
        size_t a = line.find(','), b = line.find(',', a + 1);
        line.replace(a + 1, b - a - 1, std::to_string(l.newMoves));
        ++changed;
    }
    const std::string backup = tablePath + ".bak";
    std::error_code ec;
    std::filesystem::copy_file(tablePath, backup, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        std::fprintf(stderr, "tavorin balance: cannot keep a copy of the table (%s); nothing written.\n",
                     ec.message().c_str());
        return 1;
    }
    std::string newTable;
    for (auto& l : lines) newTable += l;
    if (!WriteTextFileAtomically(tablePath, newTable)) {
        std::fprintf(stderr, "tavorin balance: cannot write %s; the table is unchanged.\n", tablePath.c_str());
        return 1;
    }
    std::printf("balance: %d move limits written to %s (old table kept as %s)\n", changed, tablePath.c_str(),
                backup.c_str());
    return 0;
}

SubcommandRegistration balanceCommand(
    "balance", "Rate the levels from the automatic player's results and propose move limits", [](CLI::App& app) {
        app.add_option("--results", g_balance.results, "Result log (default: the data directory's AutoplayResult.csv)");
        app.add_option("--levels", g_balance.levels, "Level table (default: the shipped levels.csv)");
        app.add_option("--chart", g_balance.chart, "Where to write the SVG chart (default: beside the result log)");
        app.add_flag("--write", g_balance.write, "Write the proposed move limits into the level table");
        app.add_option("--sensitivity", g_balance.sensitivity,
                       "How strongly a proposed limit follows the gap between cds and tds (default 0.2)")
            ->check(CLI::Range(0.0f, 5.0f));
        return SubcommandRun(RunBalance);
    });

}  // namespace
}  // namespace tav
