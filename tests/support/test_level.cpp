/*
 * Turns a picture made of letters into a running board and reads the board back as letters, so
 * that tests can state and compare positions as text. FromRows sorts the letters into the grid's
 * starting lists, and switching the board object on builds the level from them, so lists and
 * session values have to be filled in before that. The pieces live in the static MyGrid::Pieces,
 * which all levels share, so only one level can be in use at a time.
 */
#include "test_level.h"

#include <set>
#include <sstream>

#include "board/piece_catalog.h"
#include "platform/services.h"

namespace {

const std::map<char, int>& ColourLetters() {
    static const std::map<char, int> letters = {{'Y', 0}, {'R', 1}, {'P', 2}, {'B', 3}, {'G', 4}};
    return letters;
}

// Case matters: 'P' is a colour and 'p' a paper plane. FromRows handles '.' before it looks here;
// that entry serves Letter, which shows placeholders with it.
const std::map<char, PieceType>& KindLetters() {
    static const std::map<char, PieceType> letters = {
        {'S', PieceType::Stone},      {'O', PieceType::Bubble},     {'X', PieceType::GiftBox},
        {'K', PieceType::CakeYazdi},  {'c', PieceType::Clear_Column}, {'r', PieceType::Clear_Row},
        {'b', PieceType::Bomb},       {'p', PieceType::PaperPlane}, {'l', PieceType::Lighting},
        {'.', PieceType::Empty},
    };
    return letters;
}

}  // namespace

// A moved-from level has no runtime left, so its destructor leaves the shared pieces alone.
TestLevel::TestLevel(TestLevel&&) noexcept = default;
TestLevel& TestLevel::operator=(TestLevel&&) noexcept = default;

TestLevel::~TestLevel() {
    if (runtime_) {
        runtime_.reset();
        // The static grid outlives the runtime, so it is emptied to keep this level's cells from
        // reaching the next test.
        MyGrid::Pieces.Clear();
    }
}

TestLevel TestLevel::FromRows(const std::vector<std::string>& rows, const Options& options) {
    TestLevel level;
    level.runtime_ = std::make_unique<tav::HeadlessRuntime>(tav::MakeMemoryStore());
    tav::HeadlessRuntime& rt = *level.runtime_;
    rt.random().Seed(options.seed);

    tav::GameObject& board = rt.CreateObject("Board");
    board.SetActive(false);  // configured first, then enabled as the scene does
    LevelManager& lm = board.AddComponent<LevelManager>();
    MyGrid& grid = board.AddComponent<MyGrid>();
    level.lm_ = &lm;
    level.grid_ = &grid;

    lm.availableNormalPieces = options.colours;
    // One flag per colour, indexed by its number: colours {0, 3, 4} set flags 0, 3 and 4. Numbers
    // out of range are skipped here, though they stay in availableNormalPieces.
    lm.selections.assign(PieceColor::Count, false);
    for (int c : options.colours)
        if (c >= 0 && c < PieceColor::Count) lm.selections[static_cast<size_t>(c)] = true;
    lm.restrictFourPieceMatches = options.restrictFourPieceMatches;
    lm.restrictFivePieceMatches = options.restrictFivePieceMatches;
    lm.removeOutOfShapePieces = options.removeOutOfShapePieces;
    lm.allowMakingSpecialPieces = options.allowMakingSpecialPieces;
    lm.moveNumber = lm.CurrentMoveNumber = options.moves;
    lm.Goal1Type = options.goal1Type;
    lm.Goal1Number = options.goal1Number;
    lm.TwoGoals = options.twoGoals;
    lm.Goal2Type = options.goal2Type;
    lm.Goal2Number = options.goal2Number;

    grid.textFile.clear();  // the picture is the level; no table is read
    PieceCatalog::Shipped().ConfigureBoard(grid);
    grid.yDim = static_cast<int>(rows.size());
    // The first row sets the width. In a longer row the extra letters are dropped; in a shorter
    // one the missing cells are left to the first fill, like '*'.
    grid.xDim = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    std::vector<std::pair<int, int>> placeholders;
    for (int y = 0; y < grid.yDim; ++y) {
        const std::string& row = rows[static_cast<size_t>(y)];
        if (static_cast<int>(row.size()) != grid.xDim)
            tav::LogError("TestLevel: row {} is not {} wide", y, grid.xDim);
        for (int x = 0; x < grid.xDim && x < static_cast<int>(row.size()); ++x) {
            const char ch = row[static_cast<size_t>(x)];
            if (ch == '#') {
                grid.DeletedPieces.push_back({static_cast<float>(x), static_cast<float>(y)});
            } else if (auto colour = ColourLetters().find(ch); colour != ColourLetters().end()) {
                // The order of these tests decides what a legend may redefine: colour letters,
                // '#', '.' and '*' are taken before it, while the built-in kinds come after it, so
                // a legend entry for 'X' wins over the gift box. As an example, 'B' at the end of
                // row 1 in a board 3 wide is stored as {3, 2, 1}.
                grid.normalPieces.push_back({colour->second, x, y});
            } else if (ch == '.') {
                // Kept aside, because the placeholder can only go in once the first fill is over.
                placeholders.emplace_back(x, y);
            } else if (ch == '*') {
                // left to the first fill
            } else if (auto extra = options.legend.find(ch); extra != options.legend.end()) {
                grid.ObstaclesPieces.push_back({extra->second, x, y});
            } else if (auto kind = KindLetters().find(ch); kind != KindLetters().end()) {
                grid.ObstaclesPieces.push_back({kind->second, x, y});
            } else {
                // The cell is not listed anywhere, so after the message it too is left to the
                // first fill.
                tav::LogError("TestLevel: unknown letter '{}'", ch);
            }
        }
    }

    board.SetActive(true);  // builds the board and first-fills it
    // A '.' cell holds a placeholder, as if its piece had just been cleared.
    for (auto [x, y] : placeholders) {
        // The first fill has put a piece here, which has to go before the placeholder takes the
        // cell.
        if (MyGamePiece* filled = MyGrid::Pieces.At(x, y)) rt.Destroy(&filled->gameObject());
        grid.SpawnNewPiece(x, y, PieceType::Empty);
    }
    // Gives up after 3 seconds without reporting it, so a test that depends on play being enabled
    // should check GamePlayEnable.
    if (options.runUntilPlay) rt.RunUntil([&grid] { return grid.GamePlayEnable; }, 3.0);
    return level;
}

// Cells that are not live give null, which TypeAt turns into PieceType::Count and ColorAt into -1.
MyGamePiece* TestLevel::PieceAt(int x, int y) const {
    if (!grid_ || !grid_->IsLive(x, y)) return nullptr;
    return MyGrid::Pieces.At(x, y);
}

PieceType TestLevel::TypeAt(int x, int y) const {
    const MyGamePiece* p = PieceAt(x, y);
    return p ? p->type : PieceType::Count;
}

int TestLevel::ColorAt(int x, int y) const {
    const MyGamePiece* p = PieceAt(x, y);
    return p ? p->color : -1;
}

// Searches the letter tables backwards. Kinds known only from a test's legend come out as '?',
// since the legend is not kept.
char TestLevel::Letter(PieceType type, int color) {
    if (type == PieceType::Normal) {
        for (const auto& [letter, c] : ColourLetters())
            if (c == color) return letter;
        return '?';
    }
    for (const auto& [letter, kind] : KindLetters())
        if (kind == type) return letter;
    return '?';
}

std::vector<std::string> TestLevel::Rows() const {
    std::vector<std::string> rows;
    for (int y = 0; y < grid_->yDim; ++y) {
        std::string row;
        for (int x = 0; x < grid_->xDim; ++x) {
            if (grid_->IsPieceDeleted(x, y)) {
                row += '#';
                continue;
            }
            const MyGamePiece* p = MyGrid::Pieces.At(x, y);
            // A space marks a live cell without a piece, unlike '.', which is a placeholder piece.
            row += p ? Letter(p->type, p->color) : ' ';
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Returns one message per fault, so an empty list means the grid and its pieces agree.
std::vector<std::string> TestLevel::ConsistencyFaults() const {
    std::vector<std::string> faults;
    const PieceGrid& pieces = MyGrid::Pieces;
    auto cell = [](int x, int y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; };
    if (pieces.width() != grid_->xDim || pieces.height() != grid_->yDim)
        faults.push_back("the grid is " + std::to_string(pieces.width()) + " x " + std::to_string(pieces.height()) +
                         ", the board " + std::to_string(grid_->xDim) + " x " + std::to_string(grid_->yDim));
    // Finds one piece held by two cells. If the piece of (2,1) is also in (2,2), the scan accepts
    // the first cell and reports the second twice: for wrong coordinates and for the repeat.
    std::set<const MyGamePiece*> seen;
    for (int x = 0; x < pieces.width(); ++x) {
        for (int y = 0; y < pieces.height(); ++y) {
            const MyGamePiece* p = pieces.At(x, y);
            if (grid_->IsPieceDeleted(x, y)) {
                if (p) faults.push_back("deleted cell " + cell(x, y) + " holds a piece");
                continue;
            }
            if (!p) {
                faults.push_back("live cell " + cell(x, y) + " holds no piece");
                continue;
            }
            if (p->x != x || p->y != y)
                faults.push_back("the piece in " + cell(x, y) + " thinks it is in " + cell(p->x, p->y));
            if (p->gameObject().markedForDestroy())
                faults.push_back("the piece in " + cell(x, y) + " is being destroyed");
            if (!seen.insert(p).second) faults.push_back("the piece in " + cell(x, y) + " is also in another cell");
        }
    }
    return faults;
}

// Indents each row on a line of its own, for use in failure messages; no rows give an empty
// string.
std::string PrintRows(const std::vector<std::string>& rows) {
    std::ostringstream out;
    for (const std::string& r : rows) out << "  " << r << "\n";
    return out.str();
}
