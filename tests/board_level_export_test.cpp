// Writing a level back as a line of the level table, into the export file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "board/my_grid.h"
#include "level/level_manager.h"
#include "platform/headless/headless.h"
#include "platform/services.h"

namespace {

// Sets up a grid and its level manager without a running board. Load sends one table line through
// the reader and back out through BuildExportLine, and the file tests write to Data.csv in a
// directory of their own. previousDataDir is read before the constructor body changes the setting,
// so the destructor can put it back.
struct Exporter {
    tav::HeadlessRuntime rt{tav::MakeMemoryStore()};
    tav::GameObject& object = rt.CreateObject("Board");
    LevelManager* lm = nullptr;
    MyGrid* grid = nullptr;
    std::string previousDataDir = tav::DataDirectory();
    std::filesystem::path dir;

    Exporter() {
        // Switched off before the components are added, so that the grid does not build a board
        // while the tests set its fields by hand.
        object.SetActive(false);
        lm = &object.AddComponent<LevelManager>();
        grid = &object.AddComponent<MyGrid>();
        grid->LM = lm;
        grid->textFile = "export-levels.csv";
        // The test's name and the process id keep tests that run side by side out of one another's
        // Data.csv.
        dir = std::filesystem::path(testing::TempDir()) /
              ("tavorin-export-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        tav::SetDataDirectory(dir.string());
    }
    ~Exporter() {
        // The asset override and the data directory are shared by the whole process, so leaving
        // them set would reach into the next test.
        tav::ClearTextAssetOverrides();
        tav::SetDataDirectory(previousDataDir);
        std::filesystem::remove_all(dir);
    }
    std::string Load(const std::string& line, int level) {
        tav::OverrideTextAsset("export-levels.csv", line);
        grid->LoadLevelProperties(level);
        lm->levelNumber = level;
        return grid->BuildExportLine();
    }
    std::string File() const {
        // Binary mode, as in WriteFile, keeps Windows line ends and a byte-order mark unchanged
        // for the exact comparisons. A file that does not exist reads as an empty string.
        std::ifstream in(dir / "Data.csv", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteFile(const std::string& text) const {
        std::ofstream(dir / "Data.csv", std::ios::binary) << text;
    }
};

}  // namespace

TEST(LevelExport, PlainBoardWritesEveryTailField) {
    Exporter e;
    e.lm->levelNumber = 12;
    e.lm->moveNumber = 25;
    e.lm->Goal1Type = 1;
    e.lm->Goal1Number = 20;
    e.lm->difficulty = 2;
    e.lm->availableNormalPieces = {0, 1, 2, 3, 4};
    e.grid->xDim = 7;
    e.grid->yDim = 8;
    // After the size 7,8 come the counts of deleted cells, obstacles and predefined pieces
    // (0,0,0), then difficulty 2, the count of five colours with the colours themselves, and a
    // carpet count of 0.
    EXPECT_EQ(e.grid->BuildExportLine(), "12,25,False,1,20,0,0,7,8,0,0,0,2,5,0,1,2,3,4,0");
}

TEST(LevelExport, WritesNamesTwoGoalsAndCoordinates) {
    Exporter e;
    e.lm->levelNumber = 3;
    e.lm->moveNumber = 30;
    e.lm->TwoGoals = true;
    e.lm->Goal1Type = 10;
    e.lm->Goal1Number = 4;
    e.lm->Goal2Type = LevelManager::kCarpetGoal;
    e.lm->Goal2Number = 9;
    e.lm->availableNormalPieces = {1, 3};
    e.grid->xDim = 6;
    e.grid->yDim = 5;
    e.grid->DeletedPieces = {{0, 0}, {5, 4}};
    e.grid->ObstaclesPieces = {{PieceType::GiftBox_Empty2, 2, 2}, {PieceType::Stone, 3, 1}};
    e.grid->normalPieces = {{4, 1, 0}};
    e.grid->carpetPieces = {{PieceType::Carpet, 2, 3}};
    // After the counts 2,2 come the deleted cells 0,0 and 5,4, then the obstacles with their
    // names. A predefined piece is stored as colour, x, y but written as x, y, colour, so {4, 1,
    // 0} becomes 1,0,4 behind its count of 1.
    EXPECT_EQ(e.grid->BuildExportLine(),
              "3,30,True,10,4,27,9,6,5,2,2,0,0,5,4,2,2,GiftBox_Empty2,3,1,Stone,1,1,0,4,0,2,1,3,1,2,3");
}

class LevelExportRoundTrip : public testing::TestWithParam<const char*> {};

TEST_P(LevelExportRoundTrip, LoadedLineExportsAsItself) {
    Exporter e;
    const std::string line = GetParam();
    const int level = std::stoi(line.substr(0, line.find(',')));
    EXPECT_EQ(e.Load(line, level), line);
}

// Each line carries the full tail down to the carpet count, because the exporter writes it even
// when the line it read had left it out. A shorter line would not come back as itself.
INSTANTIATE_TEST_SUITE_P(
    Lines, LevelExportRoundTrip,
    testing::Values("12,25,False,1,20,0,0,7,8,2,1,0,0,6,0,3,4,Stone,0,2,4,0,1,2,3,0",
                    "12,25,False,1,20,0,0,7,8,0,0,0,2,5,0,1,2,3,4,0",
                    "3,30,True,10,4,27,9,6,5,2,2,0,0,5,4,2,2,GiftBox_Empty2,3,1,Stone,1,1,0,4,0,2,1,3,1,2,3",
                    "9,32,True,3,30,10,4,9,9,5,4,4,0,4,8,0,4,8,4,4,4,2,2,Stone,6,2,Stone,2,6,Stone,6,6,Stone,0,0,4,0,"
                    "1,2,3,0",
                    "7,25,False,2,18,0,0,7,8,0,0,3,2,7,2,4,7,2,3,6,3,0,4,0,1,2,3,0"));

TEST(LevelExport, ShippedLevelsRoundTrip) {
    const auto table = tav::ReadTextAsset("levels.csv");
    ASSERT_TRUE(table);
    std::istringstream lines(*table);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        // A fresh Exporter for each line keeps the lists of one level out of the next. stoi stops
        // at the first comma and so yields the level number.
        Exporter e;
        EXPECT_EQ(e.Load(line, std::stoi(line)), line);
        ++count;
    }
    EXPECT_EQ(count, 140);
}

TEST(LevelExport, AppendsThenReplacesInPlace) {
    Exporter e;
    e.WriteFile("1,10,False,0,5,0,0,3,3,0,0,0,0,5,0,1,2,3,4,0\n2,20,False,0,5,0,0,3,3,0,0,0,0,5,0,1,2,3,4,0\n");
    // This line ends after its three zero counts. The exporter adds difficulty 0, the five colours
    // and a carpet count of 0, which is the 0,5,0,1,2,3,4,0 at the end of the result.
    e.Load("5,15,False,1,7,0,0,4,4,0,0,0", 5);
    ASSERT_TRUE(e.grid->Export());
    const std::string five = "5,15,False,1,7,0,0,4,4,0,0,0,0,5,0,1,2,3,4,0";
    EXPECT_EQ(e.File(), "1,10,False,0,5,0,0,3,3,0,0,0,0,5,0,1,2,3,4,0\n2,20,False,0,5,0,0,3,3,0,0,0,0,5,0,1,2,3,4,0\n" +
                            five + "\n");
    // A changed move count makes the second export differ, so the check can tell a replaced line
    // from one left alone or added again.
    e.lm->moveNumber = 16;
    ASSERT_TRUE(e.grid->Export());
    EXPECT_EQ(e.File(), "1,10,False,0,5,0,0,3,3,0,0,0,0,5,0,1,2,3,4,0\n2,20,False,0,5,0,0,3,3,0,0,0,0,5,0,1,2,3,4,0\n"
                        "5,16,False,1,7,0,0,4,4,0,0,0,0,5,0,1,2,3,4,0\n");
}

TEST(LevelExport, NewFileGetsOneLine) {
    Exporter e;
    e.Load("5,15,False,1,7,0,0,4,4,0,0,0", 5);
    ASSERT_TRUE(e.grid->Export());
    EXPECT_EQ(e.File(), "5,15,False,1,7,0,0,4,4,0,0,0,0,5,0,1,2,3,4,0\n");
}

TEST(LevelExport, TheLaterOfTwoLinesIsReplaced) {
    Exporter e;
    e.WriteFile("5,1\r\n6,2\r\n5,3\r\n");
    e.Load("5,15,False,1,7,0,0,4,4,0,0,0", 5);
    ASSERT_TRUE(e.grid->Export());
    // The file's Windows line ends are kept (they used to be rewritten as "\n").
    EXPECT_EQ(e.File(), "5,1\r\n6,2\r\n5,15,False,1,7,0,0,4,4,0,0,0,0,5,0,1,2,3,4,0\r\n");
}

TEST(LevelExport, AppendAfterALastLineWithoutBreak) {
    Exporter e;
    // Without a break written first, the new line would run on from the old one as 1,105,15.
    e.WriteFile("1,10");
    e.Load("5,15,False,1,7,0,0,4,4,0,0,0", 5);
    ASSERT_TRUE(e.grid->Export());
    EXPECT_EQ(e.File(), "1,10\n5,15,False,1,7,0,0,4,4,0,0,0,0,5,0,1,2,3,4,0\n");
}

// A byte-order mark belongs to no line: level 1 behind it is replaced, not
// added a second time, and the mark stays.
TEST(LevelExport, AByteOrderMarkIsKeptAndTheFirstLevelBehindItFound) {
    Exporter e;
    // The literal is split because a hex escape takes in all the hex digits that follow it, so
    // \xBF1 would be read as one escape.
    e.WriteFile("\xEF\xBB\xBF" "1,10\n2,20\n");
    e.Load("1,15,False,1,7,0,0,4,4,0,0,0", 1);
    ASSERT_TRUE(e.grid->Export());
    EXPECT_EQ(e.File(), "\xEF\xBB\xBF" "1,15,False,1,7,0,0,4,4,0,0,0,0,5,0,1,2,3,4,0\n2,20\n");
}

// Only a regular file is written: a FIFO used to hang the export, a device to be
// written into.
TEST(LevelExport, WhatIsNotARegularFileIsRefused) {
    Exporter e;
    e.Load("5,15,False,1,7,0,0,4,4,0,0,0", 5);
    const auto fifo = e.dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo.string(), std::string("/dev/null")}) {
        // Each path gets a capture of its own, so the message for the first cannot satisfy the
        // check for the second.
        tav::LogCapture log;
        EXPECT_FALSE(e.grid->ExportTo(path)) << path;
        EXPECT_TRUE(log.Contains("not a file that can be written")) << path;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST(LevelExport, LineChangerReplacesOneLine) {
    Exporter e;
    e.WriteFile("a\nb\nc\n");
    EXPECT_TRUE(MyGrid::lineChanger("B", 1));
    EXPECT_EQ(e.File(), "a\nB\nc\n");
    tav::LogCapture log;
    // Lines count from 0, so 1 was the second line and 3 is one past the last. The final line
    // break does not start a fourth line.
    EXPECT_FALSE(MyGrid::lineChanger("D", 3));
    EXPECT_EQ(e.File(), "a\nB\nc\n");
    EXPECT_TRUE(log.Contains("has no line 3"));
}

TEST(LevelExport, UnwritableFileFailsWithoutWriting) {
    Exporter e;
    e.Load("5,15,False,1,7,0,0,4,4,0,0,0", 5);
    tav::LogCapture log;
    EXPECT_FALSE(e.grid->ExportTo((e.dir / "missing" / "deeper" / "Data.csv").string()));
    EXPECT_TRUE(log.Contains("cannot write"));
}

TEST(LevelExportCommand, ExportsALevelOfAGivenTable) {
    Exporter e;
    const auto table = e.dir / "table.csv";
    std::ofstream(table) << "4,30,False,10,1,0,0,7,8,0,1,1,3,Stone,0,0,5,0,1,2,3,4,0\n5,x\n"
                         << "7,30,False,1,10,0,0,0,0,0,0,0,0,5,0,1,2,3,4\n"      // no cells
                         << "8,30,False,1,10,0,0,7,8,0,1,1,3,Rock,0,0,5,0,1,2,3,4\n";  // no such obstacle
    const auto out = e.dir / "out.csv";
    // Running the built program covers its command line as well. The paths are quoted because the
    // string goes through a shell.
    const std::string base = std::string(TAVORIN_BINARY) + " --data-dir '" + e.dir.string() + "' export --table '" +
                             table.string() + "' --out '" + out.string() + "'";
    ASSERT_EQ(std::system((base + " --level 4 2>/dev/null").c_str()), 0);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "4,30,False,10,1,0,0,7,8,0,1,1,3,Stone,0,0,5,0,1,2,3,4,0");
    EXPECT_NE(std::system((base + " --level 5 2>/dev/null").c_str()), 0);  // malformed
    EXPECT_NE(std::system((base + " --level 6 2>/dev/null").c_str()), 0);  // not in the table
    // Levels validate-levels rejects are refused, and the message names the table given.
    for (const auto& [level, says] : {std::pair{7, "size: 0 x 0 is not between"},
                                      std::pair{8, "\"Rock\" is not an obstacle kind"}}) {
        const auto said = e.dir / "said.txt";
        // system returns a wait status, not the exit code, so WEXITSTATUS takes the code out.
        // Standard error goes to said.txt, where the message can be read back.
        EXPECT_EQ(WEXITSTATUS(std::system((base + " --level " + std::to_string(level) + " 2>'" + said.string() + "'")
                                              .c_str())),
                  1);
        std::ifstream s(said);
        const std::string text(std::istreambuf_iterator<char>(s), {});
        EXPECT_NE(text.find("export: " + table.string() + ": line "), std::string::npos) << text;
        EXPECT_NE(text.find(says), std::string::npos) << text;
    }
    std::ifstream again(out);
    std::string all(std::istreambuf_iterator<char>(again), {});
    EXPECT_EQ(all, "4,30,False,10,1,0,0,7,8,0,1,1,3,Stone,0,0,5,0,1,2,3,4,0\n");  // nothing else written
}
