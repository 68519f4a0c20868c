// The real program draws the level scene without a display: `tavorin screenshot`
// on a level played by the automatic player. The picture must show the board
// where the layout puts it, every cell of it, and the pieces in their colours.
//
// The same scene is run here, headless, with the same seed and the same frames,
// so the test knows where every cell is and which piece lies in it; the picture
// is then read cell by cell.

#include <gtest/gtest.h>

#ifdef TAVORIN_HAVE_SDL

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include <unistd.h>

#include "board/my_grid.h"
#include "level/level_manager.h"
#include "platform/headless/headless.h"
#include "platform/presentation.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/services.h"
#include "platform/store.h"
#include "scenes/match3_scene.h"
#include "scenes/scenes.h"

namespace fs = std::filesystem;
using tav::sdl::RgbaImage;

namespace {

constexpr int kShotWidth = 540, kShotHeight = 960;  // the picture: half the reference layout
constexpr double kFrame = 1.0 / 60;

// What a pixel shows, told apart by hue, saturation and brightness.
enum class Look { Yellow, Red, Pink, Blue, Green, Cell, Frame, Other };
constexpr std::array<const char*, 8> kLookNames = {"yellow", "red", "pink", "blue", "green", "cell", "frame", "other"};

Look Classify(RgbaImage::Pixel p) {
    const float r = p.r / 255.f, g = p.g / 255.f, b = p.b / 255.f;
    const float max = std::max({r, g, b}), min = std::min({r, g, b});
    const float v = max, s = max > 0 ? (max - min) / max : 0;
    float h = 0;
    if (max > min) {
        if (max == r)
            h = 60 * std::fmod((g - b) / (max - min) + 6, 6.f);
        else if (max == g)
            h = 60 * ((b - r) / (max - min) + 2);
        else
            h = 60 * ((r - g) / (max - min) + 4);
    }
    if (s < 0.3f) return Look::Other;
    if (h >= 200 && h <= 235 && v < 0.62f) return Look::Cell;     // the navy cell behind a piece
    if (h >= 165 && h <= 190 && v > 0.4f && s > 0.5f) return Look::Frame;  // the turquoise band
    if (h >= 25 && h <= 60 && v > 0.7f) return Look::Yellow;
    if ((h < 12 || h > 348) && v > 0.45f) return Look::Red;
    if (h >= 290 && h <= 348 && v > 0.6f) return Look::Pink;
    if (h >= 190 && h <= 225 && v > 0.75f) return Look::Blue;
    if (h >= 75 && h <= 160 && v > 0.35f) return Look::Green;
    return Look::Other;
}

struct Counts {
    std::array<int, 8> n{};
    int total = 0;
    int operator[](Look l) const { return n[static_cast<size_t>(l)]; }
    // The piece colour most of the square shows (Other when none does).
    Look Piece() const {
        Look best = Look::Other;
        int most = 0;
        for (Look l : {Look::Yellow, Look::Red, Look::Pink, Look::Blue, Look::Green})
            if ((*this)[l] > most) most = (*this)[l], best = l;
        return most * 10 >= total ? best : Look::Other;  // at least a tenth of the square
    }
};

// The pixels of a square of the picture, centred on `c` (picture pixels), `half` wide each way.
Counts Square(const RgbaImage& image, tav::Vec2 c, float half) {
    Counts counts;
    for (int y = static_cast<int>(c.y - half); y <= static_cast<int>(c.y + half); ++y)
        for (int x = static_cast<int>(c.x - half); x <= static_cast<int>(c.x + half); ++x) {
            ++counts.total;
            ++counts.n[static_cast<size_t>(Classify(image.at(x, y)))];
        }
    return counts;
}

// Runs the scene the way `tavorin screenshot` does: frames of 1/60 s up to the time.
void RunLikeTheScreenshot(tav::Runtime& rt, double seconds) {
    const double target = rt.time().time + seconds - 1e-9;
    do rt.Step(kFrame);
    while (rt.time().time < target);
}

class LevelScreenshot : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tavorin-screenshot-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The program's picture of `level`, played by itself for `seconds`.
    std::optional<RgbaImage> TakeScreenshot(int level, double seconds) {
        const fs::path png = dir_ / ("level" + std::to_string(level) + ".png");
        const std::string cmd = std::string("SDL_VIDEODRIVER=offscreen '") + TAVORIN_BINARY + "' --seed 7 --data-dir '" +
                                dir_.string() + "' screenshot --scene Match3 --level " + std::to_string(level) +
                                " --autoplay --seconds " + std::to_string(seconds) + " --width " +
                                std::to_string(kShotWidth) + " --height " + std::to_string(kShotHeight) + " --out '" +
                                png.string() + "' 2>/dev/null";
        if (std::system(cmd.c_str()) != 0) return std::nullopt;
        return tav::sdl::LoadPng(png.string());
    }

    fs::path dir_;
};

// The same level in this process: the scene, seeded and stepped the same way.
struct Replica {
    tav::HeadlessRuntime rt{tav::MakeMemoryStore()};
    MyGrid* grid = nullptr;
    LevelManager* session = nullptr;

    Replica(int level, double seconds) {
        rt.random().Seed(7);
        RegisterGameScenes(rt);
        rt.store().SetInt("FinalLevel", level);
        rt.RegisterScene("Match3", [level](tav::Runtime& r) {
            BuildMatch3Scene(r, [level](tav::GameObject& o) { PlayLevelByItself(o, level); });
        });
        rt.LoadSceneNow("Match3");
        RunLikeTheScreenshot(rt, seconds);
        grid = rt.FindComponent<MyGrid>();
        session = rt.FindComponent<LevelManager>();
    }

    // Where the centre of cell (x, y) is in the picture.
    tav::Vec2 CellInPicture(int x, int y) const {
        const tav::Camera* camera = tav::Camera::Main(rt);
        const tav::Vec2 screen = camera->WorldToScreen(grid->GetWorldPosition(x, y));  // reference pixels
        return {screen.x * kShotWidth / 1080.f, screen.y * kShotHeight / 1920.f};
    }
    float CellPixels() const {
        const tav::Camera* camera = tav::Camera::Main(rt);
        return kShotHeight / (2 * camera->orthographicSize);
    }
    // The piece lying still in its cell, or null (none, moving, or clearing).
    const MyGamePiece* RestingPiece(int x, int y) const {
        const MyGamePiece* p = MyGrid::Pieces.At(x, y);
        if (!p || p->type != PieceType::Normal || p->matched) return nullptr;
        const tav::Vec2 at = grid->GetWorldPosition(x, y);
        const tav::Vec3 drawn = p->gameObject().position();
        return std::abs(drawn.x - at.x) < 0.02f && std::abs(drawn.y - at.y) < 0.02f ? p : nullptr;
    }
};

Look LookOf(int colour) { return static_cast<Look>(colour); }

}  // namespace

struct ScreenshotCase {
    int level;
    double seconds;
    int expectedMovesPlayed;  // at least
};

class LevelScreenshots : public LevelScreenshot, public testing::WithParamInterface<ScreenshotCase> {};

TEST_P(LevelScreenshots, ShowTheBoardInPlaceWithItsColours) {
    const ScreenshotCase c = GetParam();
    const std::optional<RgbaImage> picture = TakeScreenshot(c.level, c.seconds);
    ASSERT_TRUE(picture.has_value()) << "the program wrote no picture";
    ASSERT_EQ(picture->width, kShotWidth);
    ASSERT_EQ(picture->height, kShotHeight);

    // Not blank: many different colours, and no single one covering most of it.
    std::set<uint32_t> colours;
    for (int y = 0; y < kShotHeight; y += 4)
        for (int x = 0; x < kShotWidth; x += 4) {
            const auto p = picture->at(x, y);
            colours.insert((p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3));
        }
    EXPECT_GT(colours.size(), 500u);

    const Replica replica(c.level, c.seconds);
    ASSERT_NE(replica.grid, nullptr);
    EXPECT_LE(replica.session->CurrentMoveNumber, replica.session->moveNumber - c.expectedMovesPlayed)
        << "the automatic player has played";
    const float cell = replica.CellPixels();
    ASSERT_GT(cell, 30) << "cells large enough to see";

    // Every live cell: its navy background shows where it meets its neighbours on the
    // right and below, and a resting piece shows its colour in its middle.
    std::set<Look> seen;
    int checkedPieces = 0, edges = 0, navyEdges = 0;
    for (int x = 0; x < replica.grid->xDim; ++x)
        for (int y = 0; y < replica.grid->yDim; ++y) {
            if (!replica.grid->IsLive(x, y)) continue;
            const tav::Vec2 centre = replica.CellInPicture(x, y);
            SCOPED_TRACE("cell " + std::to_string(x) + "," + std::to_string(y));
            ASSERT_GT(centre.x, 0);
            ASSERT_LT(centre.x, kShotWidth);
            ASSERT_GT(centre.y, 0);
            ASSERT_LT(centre.y, kShotHeight);
            // (A special piece drawn turned, such as a paper plane, may reach over an edge.)
            for (const tav::Vec2 d : {tav::Vec2{1, 0}, tav::Vec2{0, 1}}) {
                if (!replica.grid->IsLive(x + static_cast<int>(d.x), y + static_cast<int>(d.y))) continue;
                const Counts edge = Square(*picture, {centre.x + d.x * cell / 2, centre.y + d.y * cell / 2}, 1);
                ++edges;
                if (edge[Look::Cell] >= edge.total - 1) ++navyEdges;
            }
            const MyGamePiece* piece = replica.RestingPiece(x, y);
            if (!piece) continue;
            ++checkedPieces;
            const Look shown = Square(*picture, centre, cell * 0.3f).Piece();
            EXPECT_EQ(kLookNames[static_cast<size_t>(shown)], kLookNames[static_cast<size_t>(LookOf(piece->color))]);
            seen.insert(shown);
        }
    EXPECT_GE(navyEdges * 10, edges * 9) << navyEdges << " of " << edges << " edges between cells show the cells";
    EXPECT_GE(checkedPieces, replica.grid->xDim * replica.grid->yDim / 2) << "most pieces lie still";

    // Every colour the level plays with is on the board.
    for (int colour : replica.session->availableNormalPieces)
        EXPECT_TRUE(seen.count(LookOf(colour))) << kLookNames[static_cast<size_t>(colour)] << " is missing";

    // The board is centred across the picture, between the top bar (its lowest part, the
    // level label, ends 575 reference pixels above the middle) and the booster bar (which
    // starts 625 below it).
    const float firstX = replica.CellInPicture(0, 0).x, lastX = replica.CellInPicture(replica.grid->xDim - 1, 0).x;
    EXPECT_NEAR(firstX + lastX, kShotWidth, 1.5f);
    const float scale = kShotHeight / 1920.f;
    EXPECT_GT(replica.CellInPicture(0, 0).y - cell / 2, (960 - 575) * scale);
    EXPECT_LT(replica.CellInPicture(0, replica.grid->yDim - 1).y + cell / 2, (960 + 625) * scale);

    // The frame runs just outside the cells, on all four sides.
    const int midX = replica.grid->xDim / 2, midY = replica.grid->yDim / 2;
    const float band = cell * 0.57f;  // the turquoise of the band, past its gold rim
    const tav::Vec2 left = replica.CellInPicture(0, midY), right = replica.CellInPicture(replica.grid->xDim - 1, midY);
    const tav::Vec2 top = replica.CellInPicture(midX, 0), bottom = replica.CellInPicture(midX, replica.grid->yDim - 1);
    EXPECT_GE(Square(*picture, {left.x - band, left.y}, 1)[Look::Frame], 7) << "left";
    EXPECT_GE(Square(*picture, {right.x + band, right.y}, 1)[Look::Frame], 7) << "right";
    EXPECT_GE(Square(*picture, {top.x, top.y - band}, 1)[Look::Frame], 7) << "top";
    EXPECT_GE(Square(*picture, {bottom.x, bottom.y + band}, 1)[Look::Frame], 7) << "bottom";
}

// Level 1 plays three colours on 7 x 7; level 3 all five on 8 x 8. After 14 s the
// automatic player has made its first move and the board has settled again.
INSTANTIATE_TEST_SUITE_P(Levels, LevelScreenshots,
                         testing::Values(ScreenshotCase{1, 14, 1}, ScreenshotCase{3, 14, 1}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

// A level that is not in the table is an error, not a picture of an empty board.
TEST_F(LevelScreenshot, ALevelThatIsNotInTheTableIsRefused) {
    const std::optional<RgbaImage> picture = TakeScreenshot(999, 1);
    EXPECT_FALSE(picture.has_value());
}

#endif  // TAVORIN_HAVE_SDL
