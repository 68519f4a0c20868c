// `tavorin export --level N [--table FILE] [--out FILE]`: builds level N's board
// headless from the shipped level table (or FILE) and writes it as one line into
// the export file "Data.csv" of the data directory (or FILE given with --out),
// replacing the level's line there or appending it.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/app.h"
#include "board/level_table.h"
#include "board/level_validation.h"
#include "platform/files.h"
#include "board/my_grid.h"
#include "board/piece_catalog.h"
#include "level/level_manager.h"
#include "platform/headless/headless.h"
#include "platform/services.h"

using tav::EscapeControl;
using tav::GameObject;
using tav::HeadlessRuntime;
using tav::MakeMemoryStore;
using tav::OverrideTextAsset;
using tav::ReadInputFile;
using tav::ReadTextAsset;

namespace {

int g_level = 0;
std::string g_table;
std::string g_out;

int RunExport(const GlobalOptions& global) {
    const std::string tableName = "levels.csv";
    std::string shownName = tableName;
    if (!g_table.empty()) {
        auto text = ReadInputFile(g_table);
        if (!text) {
            std::fprintf(stderr, "export: %s\n", text.Describe().c_str());
            return 1;
        }
        OverrideTextAsset(tableName, std::move(*text));
        shownName = g_table;
    }
    const auto table = ReadTextAsset(tableName);
    if (!table) {
        std::fprintf(stderr, "export: cannot read the level table %s\n", shownName.c_str());
        return 1;
    }
    const auto lines = ReadLevelLines(*table, shownName, g_level);
    if (!lines) return 1;  // the fault was reported with its line and field
    if (lines->empty()) {
        std::fprintf(stderr, "export: level %d is not in %s\n", g_level, shownName.c_str());
        return 1;
    }
    // The checks of validate-levels on the level exported: a board that cannot be
    // built or pieces that cannot be shown are not written as if they were sound.
    bool refused = false;
    for (const LevelProblem& p : ValidateLevelLines(*table)) {
        if (p.level != g_level) continue;
        std::fprintf(stderr, "export: %s: %s\n", shownName.c_str(), EscapeControl(p.Describe()).c_str());
        refused |= !p.warning;
    }
    if (refused) {
        std::fprintf(stderr, "export: level %d is not exported\n", g_level);
        return 1;
    }

    HeadlessRuntime rt(MakeMemoryStore());
    global.SeedRandom(rt.random());
    GameObject& board = rt.CreateObject("Board");
    board.SetActive(false);
    LevelManager& lm = board.AddComponent<LevelManager>();
    MyGrid& grid = board.AddComponent<MyGrid>();
    grid.LM = &lm;
    grid.textFile = tableName;
    PieceCatalog::Shipped().ConfigureBoard(grid);
    lm.levelNumber = g_level;
    grid.LoadLevelProperties(g_level);
    board.SetActive(true);  // builds the board of the level
    rt.Step();

    const std::string out = g_out.empty() ? MyGrid::ExportPath() : g_out;
    const bool written = grid.ExportTo(out);
    MyGrid::Pieces.Clear();
    if (!written) return 1;
    std::printf("export: level %d written to %s\n", g_level, out.c_str());
    return 0;
}

SubcommandRegistration exportCommand("export", "Write a level of the table into the export file (Data.csv)",
                                     [](CLI::App& app) {
                                         app.add_option("--level", g_level, "The level to export")->required();
                                         app.add_option("--table", g_table, "Read this level table instead of the shipped one");
                                         app.add_option("--out", g_out, "Write this file instead of Data.csv in the data directory");
                                         return SubcommandRun(RunExport);
                                     });

}  // namespace