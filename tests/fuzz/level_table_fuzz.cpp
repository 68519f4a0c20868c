// Feeds arbitrary level tables to the level table loader.
//
// For every level number named in the table: loading either applies the level's
// lines or, when one of them is malformed, leaves the board exactly as it was;
// it never crashes. A loaded level exported and loaded again exports the same line.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "board/level_table.h"
#include "board/my_grid.h"
#include "level/level_manager.h"
#include "platform/headless/headless.h"
#include "platform/services.h"

namespace {

struct Board {
    tav::HeadlessRuntime rt{tav::MakeMemoryStore()};
    tav::GameObject& object = rt.CreateObject("Board");
    LevelManager* lm = nullptr;
    MyGrid* grid = nullptr;
    Board() {
        object.SetActive(false);  // only the loader runs
        lm = &object.AddComponent<LevelManager>();
        grid = &object.AddComponent<MyGrid>();
        grid->LM = lm;
        grid->textFile = "fuzz.csv";
    }
    void Reset() {
        grid->xDim = 3;
        grid->yDim = 4;
        grid->DeletedPieces = {{1, 1}};
        grid->ObstaclesPieces = {{PieceType::Stone, 0, 0}};
        grid->normalPieces = {{1, 2, 2}};
        grid->carpetPieces = {{PieceType::Carpet, 0, 3}};
        lm->moveNumber = 17;
        lm->difficulty = 2;
        lm->availableNormalPieces = {0, 4};
        lm->selections = {true, false, false, false, true};
    }
    std::string State() const {
        std::string s = grid->BuildExportLine();
        for (bool b : lm->selections) s += b ? 'T' : 'F';
        return s;
    }
};

Board& TheBoard() {
    static Board board;
    return board;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string table(reinterpret_cast<const char*>(data), size);
    Board& b = TheBoard();
    tav::LogCapture quiet;
    tav::OverrideTextAsset("fuzz.csv", table);

    int tried = 0;
    for (std::string_view line : SplitLines(table)) {
        if (tried == 8) break;
        const auto level = ParseTableInt(SplitFields(line)[0]);
        if (!level) continue;
        ++tried;
        b.Reset();
        const std::string before = b.State();
        const auto lines = ReadLevelLines(table, "fuzz.csv", *level);
        b.grid->LoadLevelProperties(*level);
        if (!lines || lines->empty()) {
            if (b.State() != before) std::abort();  // a fault or no line must change nothing
            continue;
        }
        // Export, load the exported line and export again: the same line.
        b.lm->levelNumber = *level;
        const std::string exported = b.grid->BuildExportLine();
        tav::OverrideTextAsset("fuzz.csv", exported);
        b.Reset();
        b.grid->LoadLevelProperties(*level);
        if (b.grid->BuildExportLine() != exported) std::abort();
        tav::OverrideTextAsset("fuzz.csv", table);
    }
    return 0;
}
